// A shelf written by `zintool site` in a real Chromium: the built-in issue and one made with
// `zintool new` (with an intro and an article of its own) listed with covers and titles, the
// reader opened on the second, its text edition, the search, and the shelf offline.
//
// usage: node shelf.test.mjs --site DIR --native DIR
//   DIR of --site: scripts/web.sh's site folder, which the tool must find beside itself; of
//   --native: the native build (zintal01.exe, tools/zintool).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {PNG} from 'pngjs';

import {launch, serve} from './browser.mjs';

function option(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return path.resolve(process.argv[i + 1]);
}

// The same digest of a screen's colours in node and in the page: FNV-1a over R, G, B.
function digest(rgba) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < rgba.length; i += 4) {
    for (let k = 0; k < 3; ++k) hash = Math.imul(hash ^ rgba[i + k], 0x01000193) >>> 0;
  }
  return hash;
}

const kArticle = 'Zébulon writes\n╔════════╗\n║ quokka ║\n╚════════╝\nfrom the café.\n';

const native = option('--native'), pageFolder = option('--site');
const zintool = (...args) => execFileSync(path.join(native, 'tools/zintool'), args).toString();
const work = mkdtempSync(path.join(tmpdir(), 'zintal-shelf-'));
const site = await (async () => {
  // The second issue: a block of another colour on its intro, and article 3 of its own.
  const second = path.join(work, 'second');
  zintool('new', second);
  const intro = PNG.sync.read(readFileSync(path.join(second, 'intro.png')));
  const before = digest(intro.data), colour = intro.data.subarray(0, 4);
  for (let y = 200; y < 280; ++y) {
    for (let x = 0; x < 640; ++x) colour.copy(intro.data, (y * 640 + x) * 4);
  }
  assert.notEqual(digest(intro.data), before, 'the second intro differs from the first');
  writeFileSync(path.join(second, 'intro.png'), PNG.sync.write(intro, {colorType: 6}));
  writeFileSync(path.join(second, 'articles/03.txt'), kArticle);
  const shelf = path.join(work, 'shelf');
  zintool('site', shelf, path.join(native, 'zintal01.exe'), second);
  // The reader page is the one beside the tool, whole but for its issue.
  assert.deepEqual(readdirSync(path.join(shelf, 'reader')).sort(),
                   readdirSync(pageFolder).filter(name => !name.endsWith('.dat')).sort());
  return shelf;
})();

// The second issue's intro, fully faded in (frame 100 of 64 + 72 and more), as the reader
// shows it without a window.
const introDigest = (() => {
  const shots = path.join(work, 'shots');
  zintool('preview', path.join(site, 'issues/second/second.dat'), '-f', '100', '-o', shots);
  const name = readdirSync(shots).find(name => name.includes('frame100'));
  return digest(PNG.sync.read(readFileSync(path.join(shots, name))).data);
})();

const server = await serve(site);
const {browser, close} = await launch();
try {
  const page = await browser.newPage();
  const errors = [], searchFetches = [];
  page.on('pageerror', error => errors.push(error.message));
  page.on('request', request => {
    if (request.url().includes('/search/')) searchFetches.push(request.url());
  });

  // The shelf lists both, with covers and titles.
  await page.goto(server.url + 'index.html');
  const issues = page.locator('.issue');
  assert.equal(await issues.count(), 2);
  for (const [i, name] of ['zintal01.exe', 'second'].entries()) {
    const issue = issues.nth(i);
    assert.equal(await issue.locator('h2').textContent(), name);
    const cover = issue.locator('img');
    assert.match(await cover.getAttribute('alt'), new RegExp(`^Cover of ${name}`));
    assert.equal(await cover.getAttribute('loading'), 'lazy');
    await cover.scrollIntoViewIfNeeded();
    await page.waitForFunction(img => img.complete && img.naturalWidth === 160,
                               await cover.elementHandle());
    assert.equal(await issue.locator('.titles li').count(), 31);
  }
  assert.equal(await issues.nth(0).locator('.titles li').first().textContent(),
               'Welcome aboard — editorial');

  // The shelf installs as an app of its own, with the reader's icons.
  const cdp = await page.context().newCDPSession(page);
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  // (The test's browser context is a private one, which no site can install from.)
  assert.deepEqual(installabilityErrors.filter(error => error.errorId !== 'in-incognito'), [],
                   'the shelf is installable');
  const manifest = await (await fetch(server.url + 'manifest.webmanifest')).json();
  assert.equal(manifest.name, 'Issues');
  for (const size of ['192x192', '512x512']) {
    assert.ok(manifest.icons.some(icon => icon.sizes === size && !icon.purpose), `a ${size} icon`);
  }
  for (const icon of manifest.icons) {
    assert.ok((await fetch(new URL(icon.src, server.url))).ok, icon.src);
  }

  // The search finds article 3 of the second by a word of its body; its index only now loads.
  assert.deepEqual(searchFetches, [], 'no search index before the search box is used');
  await page.locator('#search').fill('quokk');
  const result = page.locator('#results li a').first();
  await result.waitFor();
  assert.equal(await result.getAttribute('href'), 'issues/second/text.html#article-3');
  assert.match(await page.locator('#search-status').textContent(), /One text found/);
  assert.deepEqual(searchFetches.map(url => url.replace(server.url, '')), ['search/qu.txt', 'search/issues-1.json']);

  // The text edition of that article, on a phone's width: its words, é and ═ as written, and
  // no sideways scrolling.
  await page.setViewportSize({width: 390, height: 844});
  await result.click();
  await page.waitForURL(/text\.html#article-3$/);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  assert.equal(await page.evaluate(() => document.characterSet), 'UTF-8');
  assert.equal(await page.locator('#article-3 pre').textContent(), kArticle);
  assert.match(await page.locator('#article-3 h2').textContent(), /^3\. Article 03/);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <=
                                      document.documentElement.clientWidth),
            'the text edition wraps to a phone\'s width');
  assert.match(await page.locator('img[src="intro.png"]').getAttribute('alt'), /intro picture/);

  // A click on the second issue opens the reader on it: its intro comes up.
  await page.setViewportSize({width: 1280, height: 800});
  await page.goto(server.url + 'index.html');
  await issues.nth(1).locator('.links a', {hasText: 'Read in the reader'}).click();
  await page.waitForURL(/reader\/index\.html\?issue=\.\.\/issues\/second\/second\.dat$/);
  await page.waitForFunction(`(${digest})(document.getElementById('screen').getContext('2d')
                                 .getImageData(0, 0, 640, 480).data) === ${introDigest}`,
                             null, {polling: 'raf', timeout: 20000});

  // Offline, the shelf and what was opened still read: the shelf's service worker kept them.
  await page.goto(server.url + 'index.html');
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.context().setOffline(true);
  await page.reload();
  assert.equal(await issues.count(), 2);
  await page.goto(server.url + 'issues/second/text.html');
  assert.equal(await page.locator('#article-3 pre').textContent(), kArticle);
  await page.context().setOffline(false);
  assert.deepEqual(errors, [], 'errors in the pages');
  console.log('Shelf: passed');
} finally {
  await close();
  server.stop();
  rmSync(work, {recursive: true, force: true});
}
