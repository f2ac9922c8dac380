// The shelf's search, and its offline copy. The search reads search/XY.txt, the words that begin
// with XY and the texts that hold them (see tools/zintool/site_search.h), each file the first
// time a word typed needs it: nothing is loaded before the search box is used.
'use strict';

(() => {
  const kDigits = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_';
  const kBlocks = 32, kShown = 60;
  const box = document.getElementById('search');
  const status = document.getElementById('search-status');
  const results = document.getElementById('results');
  const cards = document.getElementsByClassName('issue');

  // Words as the index has them: lower-case ASCII letters and digits, two or more.
  const words = text => text.toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '')
      .replace(/ß/g, 'ss').replace(/æ/g, 'ae').split(/[^a-z0-9]+/).filter(w => w.length >= 2);

  const decode = coded => {
    const documents = [];
    let value = 0, previous = 0;
    for (const c of coded) {
      const digit = kDigits.indexOf(c);
      value = value * 32 + (digit & 31);
      if (digit < 32) {
        previous += value;
        documents.push(previous);
        value = 0;
      }
    }
    return documents;
  };

  const files = new Map();
  function wordsFile(key) {
    if (!files.has(key)) {
      files.set(key, fetch(`search/${key}.txt`).then(response => {
        if (response.status === 404) return '';
        if (!response.ok) throw new Error(`HTTP ${response.status}`);
        return response.text();
      }).then(text => text.split('\n').filter(Boolean).map(line => line.split('\t')),
              error => {
                files.delete(key);
                throw error;
              }));
    }
    return files.get(key);
  }

  // The texts holding every word, each word taken as the beginning of a word.
  async function find(list) {
    let found = null;
    for (const word of list) {
      const holding = new Set();
      for (const [entry, coded] of await wordsFile(word.slice(0, 2))) {
        if (entry.startsWith(word)) decode(coded).forEach(d => holding.add(d));
      }
      found = found ? new Set([...found].filter(d => holding.has(d))) : holding;
      if (!found.size) break;
    }
    return [...found].sort((a, b) => a - b);
  }

  function link(href, text) {
    const a = document.createElement('a');
    a.href = href;
    a.textContent = text;
    return a;
  }

  function show(documents) {
    results.replaceChildren();
    for (const d of documents.slice(0, kShown)) {
      const card = cards[Math.floor(d / kBlocks)], block = d % kBlocks;
      if (!card) continue;
      const name = card.querySelector('h2').textContent;
      const item = document.createElement('li');
      const where = document.createElement('span');
      where.className = 'where';
      if (block === 0) {
        item.append(link(card.dataset.folder + 'text.html', name));
        where.append(' — contents · ', link(card.querySelector('h2 a').href, 'read'));
      } else {
        const title = card.querySelectorAll('.titles a')[block - 1];
        item.append(link(`${card.dataset.folder}text.html#article-${block}`,
                         title.textContent || `Article ${block}`));
        where.append(` — ${name}, article ${block} · `, link(title.href, 'read'));
      }
      item.append(where);
      results.append(item);
    }
    results.hidden = !documents.length;
  }

  let asked = 0;
  async function search() {
    const ask = ++asked;
    const list = words(box.value);
    if (!list.length) {
      show([]);
      status.textContent = box.value.trim() ? 'Type two letters or more.' : '';
      return;
    }
    let documents;
    try {
      documents = await find(list);
    } catch (error) {
      if (ask === asked) status.textContent = `The search index can't be read: ${error.message}`;
      return;
    }
    if (ask !== asked) return;  // a later search is under way
    show(documents);
    status.textContent = !documents.length ? 'Nothing found.'
        : documents.length === 1 ? 'One text found.'
        : documents.length <= kShown ? `${documents.length} texts found.`
        : `${documents.length} texts found; the first ${kShown} shown.`;
  }
  box.addEventListener('input', search);
  if (box.value) search();

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
})();
