// The shelf's search, and its offline copy. The search reads search/XY.txt, the words that begin
// with XY and the texts that hold them (or, for a large XY, search/XYZ.txt; see
// tools/shelf/search_index.h), and for the results shown search/issues-N.json, the issues of
// shelf page N; each file the first time it is needed: nothing is loaded before the search box
// is used. It needs of the page only #search, #search-status and #results (templates/shelf.html).
'use strict';

(() => {
  const kDigits = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_';
  const kBlocks = 32, kShown = 60;
  const kPerPage = Number(document.currentScript.dataset.perPage);
  const box = document.getElementById('search');
  const status = document.getElementById('search-status');
  const results = document.getElementById('results');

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
  function load(name, read) {
    if (!files.has(name)) {
      files.set(name, fetch(name).then(response => {
        if (response.status === 404) return null;
        if (!response.ok) throw new Error(`HTTP ${response.status}`);
        return response.text();
      }).then(read, error => {
        files.delete(name);
        throw error;
      }));
    }
    return files.get(name);
  }
  const wordsFile = key => load(`search/${key}.txt`, text =>
      (text || '').split('\n').filter(Boolean).map(line => line.split('\t')));
  // The lines of the words that begin with `word`: from XY.txt, or from the parts it names.
  async function lines(word) {
    const first = await wordsFile(word.slice(0, 2));
    const split = first.find(([entry]) => entry.startsWith('+'));
    if (!split) return first;
    const thirds = word.length > 2 ? [word[2]].filter(c => split[0].includes(c))
                                   : [...split[0].slice(1)];
    const parts = await Promise.all(thirds.map(c => wordsFile(word.slice(0, 2) + c)));
    return first.filter(([entry]) => !entry.startsWith('+')).concat(...parts);
  }
  const issuesFile = page => load(`search/issues-${page}.json`, text => JSON.parse(text));

  // The texts holding every word, each word taken as the beginning of a word.
  async function find(list) {
    let found = null;
    for (const word of list) {
      const holding = new Set();
      for (const [entry, coded] of await lines(word)) {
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

  async function show(documents) {
    const shown = documents.slice(0, kShown);
    const pages = new Map();
    for (const d of shown) {
      const page = Math.floor(Math.floor(d / kBlocks) / kPerPage) + 1;
      if (!pages.has(page)) pages.set(page, issuesFile(page));
    }
    for (const [page, issues] of pages) pages.set(page, await issues);
    const items = [];
    for (const d of shown) {
      const issue = Math.floor(d / kBlocks), block = d % kBlocks;
      const [name, file, folder, data, titles] =
          pages.get(Math.floor(issue / kPerPage) + 1)[issue % kPerPage];
      const reader = `reader/index.html?issue=../${folder}${data}`;
      const item = document.createElement('li');
      const where = document.createElement('span');
      where.className = 'where';
      if (block === 0) {
        item.append(link(`${folder}text.html`, name));
        where.append(` — contents, ${file} · `, link(reader, 'read'));
      } else {
        item.append(link(`${folder}text.html#article-${block}`,
                         titles[block - 1] || `Article ${block}`));
        where.append(` — ${name}, article ${block} · `,
                     link(`${reader}#article=${block}`, 'read'));
      }
      item.append(where);
      items.push(item);
    }
    return () => {
      results.replaceChildren(...items);
      results.hidden = !items.length;
    };
  }

  let asked = 0;
  async function search() {
    const ask = ++asked, started = performance.now();
    const list = words(box.value);
    if (!list.length) {
      results.replaceChildren();
      results.hidden = true;
      status.textContent = box.value.trim() ? 'Type two letters or more.' : '';
      return;
    }
    let documents, draw;
    try {
      documents = await find(list);
      draw = await show(documents);
    } catch (error) {
      if (ask === asked) status.textContent = `The search index can't be read: ${error.message}`;
      return;
    }
    if (ask !== asked) return;  // a later search is under way
    draw();
    // For measuring: from the key to the results on the screen.
    requestAnimationFrame(() => setTimeout(() => {
      performance.measure('shelf-search', {start: started});
    }));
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
