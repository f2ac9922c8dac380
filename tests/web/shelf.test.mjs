// A shelf written by `zintool site` in a real Chromium, served with a strict
// Content-Security-Policy (none of its pages may break it): the built-in issue and one made with
// `zintool new` (with an intro and an article of its own) listed under their mastheads with
// covers and titles, the reader opened on the second, its text edition, the search, axe's audit
// of the shelf and a text edition, the shelf offline, and the shelf's reader opened cold at a
// deep link, then offline.
//
// usage: node shelf.test.mjs --site DIR --native DIR
//   DIR of --site: scripts/web.sh's site folder, which the tool must find beside itself; of
//   --native: the native build (zintal01.exe, tools/zintool).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {once} from 'node:events';
import {createReadStream, mkdtempSync, readFileSync, readdirSync, rmSync, statSync,
        writeFileSync} from 'node:fs';
import http from 'node:http';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {PNG} from 'pngjs';

import {launch} from './browser.mjs';

const kPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; " +
                "style-src 'self'; img-src 'self' data: blob:; connect-src 'self'; " +
                "worker-src 'self'; manifest-src 'self'";
const kTypes = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.png': 'image/png', '.json': 'application/json',
                '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8'};
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
                               'utf8');

// The shelf as a host serves it: the policy with every answer, the listing files no-cache and
// the content-addressed ones (issues/*/ but their text editions) kept for a year; with
// `immutable`, everything but the HTML pages and the workers kept for a year.
async function serveShelf(folder, {immutable = false} = {}) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let name = path.join(folder, path.normalize(decodeURIComponent(url.pathname)));
    try {
      if (statSync(name).isDirectory()) name = path.join(name, 'index.html');
      const forever = immutable ? !/(\.html|\/|sw\.js)$/.test(url.pathname)
                                : /^\/issues\/.*\.(png|dat)$/.test(url.pathname);
      response.writeHead(200, {
        'Content-Type': kTypes[path.extname(name)] || 'application/octet-stream',
        'Content-Length': statSync(name).size, 'Content-Security-Policy': kPolicy,
        'Cache-Control': forever ? 'max-age=31536000, immutable' : 'no-cache'});
      createReadStream(name).pipe(response);
    } catch {
      response.writeHead(404, {'Content-Type': 'text/plain', 'Content-Security-Policy': kPolicy});
      response.end('not found');
    }
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return {url: `http://127.0.0.1:${server.address().port}/`,
          stop: () => new Promise(resolve => {
            server.closeAllConnections();
            server.close(resolve);
          })};
}

// Every page records what its policy refused; the test reads them back.
const kWatchPolicy = () => {
  window.refused = [];
  document.addEventListener('securitypolicyviolation',
                            e => window.refused.push(`${e.violatedDirective} ${e.blockedURI}`));
};
async function policyKept(page) {
  assert.deepEqual(await page.evaluate(() => window.refused), [],
                   `what the policy refused on ${page.url()}`);
}

// Waits until `check(arg)`, run in the page, comes true (it may be async, which
// waitForFunction does not wait for).
async function until(page, check, arg, timeout = 20000) {
  for (const end = Date.now() + timeout; !(await page.evaluate(check, arg));) {
    if (Date.now() > end) throw new Error(`timed out waiting on ${page.url()} for ${check}`);
    await new Promise(resolve => setTimeout(resolve, 100));
  }
}

// axe's audit of the page as it stands, target sizes included.
async function audit(page) {
  await page.evaluate(axeSource);
  const {violations} = await page.evaluate(() => window.axe.run(document, {
    runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa',
                                    'best-practice']},
    rules: {'target-size': {enabled: true}}}));
  assert.deepEqual(violations.map(v => `${v.id}: ${v.nodes.map(n => n.target).join(' ')}`), [],
                   `axe on ${page.url()}`);
}

function option(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return path.resolve(process.argv[i + 1]);
}

// A digest of a screen's colours: FNV-1a over R, G, B (the page computes the same below).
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
  // The reader page is the one beside the tool, whole but for its issue and its manifest: the
  // shelf's is the one.
  assert.deepEqual(readdirSync(path.join(shelf, 'reader')).sort(),
                   readdirSync(pageFolder).filter(name => !name.endsWith('.dat') &&
                                                          name !== 'manifest.webmanifest').sort());
  return shelf;
})();

// The second issue's intro, fully faded in (frame 100 of 64 + 72 and more), as the reader
// shows it without a window.
const [first, second] = ['zintal01-', 'second-'].map(start =>
    `issues/${readdirSync(path.join(site, 'issues')).find(name => name.startsWith(start))}/`);
const introDigest = (() => {
  const shots = path.join(work, 'shots');
  zintool('preview', path.join(site, second, 'second.dat'), '-f', '100', '-o', shots);
  const name = readdirSync(shots).find(name => name.includes('frame100'));
  return digest(PNG.sync.read(readFileSync(path.join(shots, name))).data);
})();

const server = await serveShelf(site);
const {browser, close} = await launch();
try {
  const page = await browser.newPage();
  await page.addInitScript(kWatchPolicy);
  const errors = [], searchFetches = [];
  page.on('pageerror', error => errors.push(error.message));
  page.on('request', request => {
    if (request.url().includes('/search/')) searchFetches.push(request.url());
  });

  // The shelf lists both under their mastheads, their files' names beneath, with covers and
  // titles.
  await page.goto(server.url + 'index.html');
  const issues = page.locator('.issue');
  assert.equal(await issues.count(), 2);
  for (const [i, [name, file]] of [['PLANE ZERO  -  ISSUE 1  -  DECEMBER 2026', 'zintal01.exe'],
                                   ['MY MAGAZINE  -  ISSUE 1', 'second']].entries()) {
    const issue = issues.nth(i);
    assert.equal(await issue.locator('h2').textContent(), name);
    assert.equal(await issue.locator('.file').textContent(), file);
    const cover = issue.locator('img');
    assert.equal(await cover.getAttribute('alt'), `Cover of ${name}: its intro picture`);
    assert.equal(await cover.getAttribute('loading'), 'lazy');
    await cover.scrollIntoViewIfNeeded();
    await page.waitForFunction(img => img.complete && img.naturalWidth === 160,
                               await cover.elementHandle());
    assert.equal(await issue.locator('.titles li').count(), 31);
  }
  assert.equal(await issues.nth(0).locator('.titles li').first().textContent(),
               'Welcome aboard — editorial');
  assert.equal(await page.title(), 'Issues');
  await audit(page);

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
  assert.equal(await result.getAttribute('href'), `${second}text.html#article-3`);
  assert.match(await page.locator('#search-status').textContent(), /One text found/);
  assert.deepEqual(searchFetches.map(url => url.replace(server.url, '')), ['search/qu.txt', 'search/issues-1.json']);
  // Enter in the box searches on: it leaves the page where it is.
  await page.locator('#search').press('Enter');
  await page.waitForTimeout(200);
  assert.equal(page.url(), server.url + 'index.html');
  assert.equal(await page.locator('#search').inputValue(), 'quokk');
  await policyKept(page);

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
  assert.equal(await page.locator('h1').textContent(), 'MY MAGAZINE  -  ISSUE 1');
  assert.equal(await page.title(), 'MY MAGAZINE - ISSUE 1 — text edition — Issues');
  await policyKept(page);
  await audit(page);

  // A click on the second issue opens the reader on it: its intro comes up.
  await page.setViewportSize({width: 1280, height: 800});
  await page.goto(server.url + 'index.html');
  await issues.nth(1).locator('.links a', {hasText: 'Read in the reader'}).click();
  await page.waitForURL(server.url + `reader/index.html?issue=../${second}second.dat`);
  // (A function, not a string: the policy allows no eval, the test's own included.)
  await page.waitForFunction(want => {
    const rgba = document.getElementById('screen').getContext('2d')
                     .getImageData(0, 0, 640, 480).data;
    let hash = 0x811c9dc5;
    for (let i = 0; i < rgba.length; i += 4) {
      for (let k = 0; k < 3; ++k) hash = Math.imul(hash ^ rgba[i + k], 0x01000193) >>> 0;
    }
    return hash === want;
  }, introDigest, {polling: 'raf', timeout: 20000});

  // Offline, the shelf and what was opened still read: the shelf's service worker kept them.
  await page.goto(server.url + 'index.html');
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.context().setOffline(true);
  await page.reload();
  assert.equal(await issues.count(), 2);
  await page.goto(server.url + `${second}text.html`);
  assert.equal(await page.locator('#article-3 pre').textContent(), kArticle);
  await page.context().setOffline(false);
  await policyKept(page);
  assert.deepEqual(errors, [], 'errors in the pages');

  // The shelf's reader opened cold at a deep link, in a browser that has seen nothing of the
  // site: its worker comes up, and the same link then reads offline.
  const cold = await browser.newContext();
  try {
    const reader = await cold.newPage();
    await reader.addInitScript(kWatchPolicy);
    const pageErrors = [];
    reader.on('pageerror', error => pageErrors.push(error.message));
    const link = server.url + `reader/index.html?issue=../${second}second.dat#article=3`;
    await reader.goto(link);
    await reader.waitForFunction(() => document.getElementById('mirror').textContent
                                           .includes('quokka'), null, {timeout: 20000});
    await reader.evaluate(() => navigator.serviceWorker.ready);
    await until(reader, async () => (await caches.keys()).includes('zintal-issues') &&
                                    (await (await caches.open('zintal-issues')).keys()).length > 0);
    await policyKept(reader);
    await cold.setOffline(true);
    await reader.goto(link);
    await reader.waitForFunction(() => document.getElementById('mirror').textContent
                                           .includes('quokka'), null, {timeout: 20000});
    assert.ok(await reader.locator('#message').isHidden(), 'no message offline');
    // Without an issue in its address, the shelf's first issue (it was kept on install).
    const firstIssue = reader.waitForResponse(response => response.url().endsWith('.dat'));
    await reader.goto(server.url + 'reader/');
    assert.equal((await firstIssue).url(), server.url + `${first}zintal01.dat`);
    assert.ok((await firstIssue).ok());
    await reader.waitForTimeout(1000);
    assert.ok(await reader.locator('#message').isHidden(), 'no message for the first issue');
    await cold.setOffline(false);
    assert.deepEqual(pageErrors, [], 'errors in the reader');
  } finally {
    await cold.close();
  }

  // Two builds under year-long headers: the second build's worker keeps the second build's
  // files, not the first's from the HTTP cache.
  const host = await serveShelf(site, {immutable: true});
  const twice = await browser.newContext();
  try {
    const shelfPage = await twice.newPage();
    const shelfCaches = () => shelfPage.evaluate(async () =>
        (await caches.keys()).filter(name => name.startsWith('zintal-shelf-')));
    await shelfPage.goto(host.url + 'index.html');
    await shelfPage.evaluate(() => navigator.serviceWorker.ready);
    await until(shelfPage, async () => (await caches.keys()).length > 0);
    const [old] = await shelfPage.evaluate(async () =>
        (await caches.keys()).filter(name => name.startsWith('zintal-shelf-')));
    zintool('site', site, path.join(native, 'zintal01.exe'), path.join(work, 'second'),
            '--force', '--title', 'The second build');
    await shelfPage.reload();
    await until(shelfPage, async old => {
      const names = (await caches.keys()).filter(name => name.startsWith('zintal-shelf-'));
      return names.length === 1 && names[0] !== old;
    }, old);
    const [now] = await shelfCaches();
    assert.equal(await shelfPage.evaluate(async name => {
      const kept = await (await caches.open(name)).match('manifest.webmanifest');
      return (await kept.json()).name;
    }, now), 'The second build');
  } finally {
    await twice.close();
    await host.stop();
  }
  console.log('Shelf: passed');
} finally {
  await close();
  await server.stop();
  rmSync(work, {recursive: true, force: true});
}
