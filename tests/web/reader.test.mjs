// The web reader in real browsers, against the headless front end's captures.
//
// usage: node reader.test.mjs ENGINE GROUP --site DIR --native DIR
//   ENGINE: Chromium, Firefox or WebKit; GROUP: one of `groups` below (its cases share one
//   browser, each case in a fresh profile). DIR of --site: scripts/web.sh's site folder; of
//   --native: the native build (zintal01.exe, tools/zintool).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {appendFileSync, closeSync, cpSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync,
        writeSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {PNG} from 'pngjs';

import {Hung, inTime as inTimeFor, openBrowser} from './engines.mjs';
import {kPolicy, serveSite} from './server.mjs';

const kSource = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const kWidth = 640, kHeight = 480, kIssueBytes = 145577;

function option(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return path.resolve(process.argv[i + 1]);
}

// The headless front end's screens after each step of `script`, as RGBA.
function headlessCaptures(native, script) {
  const folder = mkdtempSync(path.join(tmpdir(), 'zintal-web-'));
  try {
    execFileSync(path.join(native, 'tools/zintool'),
                 ['preview', path.join(native, 'zintal01.exe'), '-s', script, '-o', folder]);
    const names = execFileSync('ls', [folder]).toString().trim().split('\n').sort();
    return names.map(name => PNG.sync.read(readFileSync(path.join(folder, name))).data);
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// The page waits for input, nothing queued, for a moment: what it shows is settled.
async function settle(tab) {
  await tab.waitFor(() => window.Module?.page?.waitingFor() > 150);
}

// The canvas's RGB bytes, base64 (small enough for every driver to carry).
async function canvasPixels(tab) {
  return Buffer.from(await tab.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 4) {
      text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    }
    return btoa(text);
  }), 'base64');
}

function assertSameScreen(actual, expected, what) {
  let differing = 0, first = null;
  for (let i = 0; i < kWidth * kHeight; ++i) {
    const same = actual[3 * i] === expected[4 * i] && actual[3 * i + 1] === expected[4 * i + 1] &&
                 actual[3 * i + 2] === expected[4 * i + 2];
    if (!same && differing++ === 0) first = [i % kWidth, Math.floor(i / kWidth)];
  }
  assert.equal(differing, 0, `${what}: ${differing} pixels differ, the first at ${first}`);
}

const text = (tab, id) => tab.evaluate(id => document.getElementById(id).textContent, id);
const shown = (tab, id) => tab.evaluate(id => {
  const element = document.getElementById(id);
  return !element.hidden && element.getClientRects().length > 0;
}, id);
const box = (tab, selector) => tab.evaluate(selector => {
  const r = document.querySelector(selector).getBoundingClientRect();
  return {x: r.x, y: r.y, width: r.width, height: r.height};
}, selector);
const address = tab => tab.evaluate(() => location.href);
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

async function pressAndSettle(tab, key) {
  await tab.press(key);
  await sleep(50);
  await settle(tab);
}

// Screen pixel (x, y) of the canvas in whole viewport CSS pixels (as every driver sends them),
// wherever and however large the canvas is.
async function screenPoint(tab, x, y) {
  const b = await box(tab, '#screen');
  const scale = b.width / kWidth;
  const whole = (start, at) => [Math.round, Math.floor, Math.ceil].map(f => f(start + (at + 0.5) * scale))
      .find(p => Math.floor((p - start) / scale) === at) ?? start + (at + 0.5) * scale;
  return [whole(b.x, x), whole(b.y, y)];
}

// A file given to the page's file input, as a chooser would.
async function chooseFile(tab, name, bytes) {
  await tab.evaluate(([name, base64]) => {
    const bytes = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], name));
    const input = document.getElementById('file');
    input.files = transfer.files;
    input.dispatchEvent(new Event('change'));
  }, [name, Buffer.from(bytes).toString('base64')]);
}

// Touch, as a phone's screen gives it (CDP Input.dispatchTouchEvent).
async function swipe(tab, [x0, y0], [x1, y1]) {
  const cdp = await tab.context.newCDPSession(tab.page);
  const at = (x, y) => [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}];
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: at(x0, y0)});
  for (let i = 1; i <= 6; ++i) {
    await cdp.send('Input.dispatchTouchEvent', {
      type: 'touchMove', touchPoints: at(x0 + (x1 - x0) * i / 6, y0 + (y1 - y0) * i / 6)});
  }
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await cdp.detach();
}
const tap = (tab, point) => swipe(tab, point, point);

const kPhone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true,
                hasTouch: true};
const kPhoneLandscape = {...kPhone, viewport: {width: 844, height: 390}};

// The share of the limiting dimension the screen spans.
async function screenShare(tab) {
  const b = await box(tab, '#screen');
  const space = await box(tab, '#stage');
  return Math.max(b.width / space.width, b.height / space.height);
}

// axe-core's findings on the page as it stands, target sizes included, as "rule: element" lines.
const kAxe = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)),
                                    'node_modules/axe-core/axe.min.js'), 'utf8');
async function accessibilityViolations(tab) {
  await tab.evaluate(kAxe);
  return tab.evaluate(async () => {
    const results = await axe.run(document, {rules: {'target-size': {enabled: true}}});
    return results.violations.flatMap(v => v.nodes.map(n => `${v.id}: ${n.target.join(' ')}`));
  });
}

// Each case: [run(tab, context), page options]; options.query is added to the site's address,
// options.context goes to the browser (Chromium), options.viewport to any engine.
const readerCases = {
  ContentsArticleAndEnd: [async (tab, {native}) => {
    const [contents, , article] = headlessCaptures(native, 'Down Enter');
    await settle(tab);
    assertSameScreen(await canvasPixels(tab), contents, 'the contents page');
    await pressAndSettle(tab, 'ArrowDown');
    await pressAndSettle(tab, 'Enter');
    assertSameScreen(await canvasPixels(tab), article, 'the article page');
    await pressAndSettle(tab, 'Escape');
    await tab.press('Escape');
    await tab.waitFor(() => !document.getElementById('message').hidden);
    assert.match(await text(tab, 'message'), /The reader has ended\./);
    assert.equal(await shown(tab, 'again'), true);
  }],

  ClickOpensArticle: [async (tab, {native}) => {
    // Entry 2 is on text row 4 of the contents page: pixel rows 172..187.
    const captures = headlessCaptures(native, 'Point:320,180 Click');
    await settle(tab);
    await tab.click(...await screenPoint(tab, 320, 180));
    await sleep(50);
    await settle(tab);
    assertSameScreen(await canvasPixels(tab), captures[captures.length - 1], 'article 2');
  }],

  PushingAgainstTheRightSideTurnsThePage: [async tab => {
    await settle(tab);
    const first = await text(tab, 'mirror');
    // From inside the screen to well beyond its right side: the pointer stops at x 639.
    const b = await box(tab, '#screen');
    const y = b.y + b.height / 2;
    await tab.move(b.x + b.width - 20, y);
    await tab.move(b.x + b.width + 60, y, 8);
    await sleep(50);
    await settle(tab);
    const turned = await text(tab, 'mirror');
    assert.notEqual(turned, first);
    assert.match(turned, /\(selected\)/, 'the new page has its first entry selected');
  }, {viewport: {width: 1280, height: 800}}],

  TruncatedIssue: [async (tab, {site}) => {
    const issue = readFileSync(path.join(site, 'zintal01.dat'));
    await settle(tab);
    await chooseFile(tab, 'short.exe', issue.subarray(0, 20000));
    await tab.waitFor(() => !document.getElementById('message').hidden);
    assert.match(await text(tab, 'message'), /Runtime error 100 at/);
    assert.match(await text(tab, 'message'),
                 /short\.exe is 20,000 bytes, shorter than an issue \(its data alone are 145,577 bytes\)/);
    assert.doesNotMatch(await address(tab), /issue=/);
  }, {query: '?issue=zintal01.dat'}],

  TextMirror: [async tab => {
    const article = readFileSync(path.join(kSource, 'content/articles/02.txt'), 'utf8');
    await settle(tab);
    assert.match(await text(tab, 'mirror'), /▸ Welcome aboard .* \(selected\)/);
    await pressAndSettle(tab, 'ArrowDown');
    assert.match(await text(tab, 'mirror'), /▸ Keys at a glance .* \(selected\)/);
    await pressAndSettle(tab, 'Enter');
    assert.equal((await text(tab, 'mirror')).split('\n')[0], article.split('\n')[0]);
    assert.equal(await tab.evaluate(() => document.getElementById('mirror')
                                              .getAttribute('aria-live')), 'polite');
  }],

  MissingIssueAddress: [async tab => {
    await tab.waitFor(() => !document.getElementById('message').hidden);
    assert.match(await text(tab, 'message'), /no-such-issue\.exe: HTTP 404/);
  }, {query: '?issue=no-such-issue.exe'}],

  // Fullscreen and the Keyboard Lock where the engine has them; the reader goes on either way.
  Fullscreen: [async (tab, {engine}) => {
    await settle(tab);
    const lock = await tab.evaluate(() => Boolean(navigator.keyboard?.lock));
    if (!lock) console.log(`${engine}: no Keyboard Lock API, so Esc in fullscreen is not checked`);
    await tab.evaluate(() => document.getElementById('fullscreen').click());
    await sleep(300);
    await tab.evaluate(() => document.fullscreenElement && document.exitFullscreen());
    await pressAndSettle(tab, 'ArrowDown');
    assert.match(await text(tab, 'mirror'), /▸ Keys at a glance .* \(selected\)/);
  }],

  // #article=N opens article N with the reader's own keys; the address and the title follow.
  ArticleAddress: [async tab => {
    const entries = await tab.evaluate(() => history.length);
    await tab.waitFor(() => /#article=5$/.test(location.href) && document.title.startsWith('S'));
    await settle(tab);
    assert.match(await text(tab, 'mirror'), /^SIXTEEN COLOURS, FOUR PLANES\n/);
    assert.equal(await tab.evaluate(() => document.title),
                 'SIXTEEN COLOURS, FOUR PLANES — zintal01.dat — zintal reader');
    assert.match(await address(tab), /\?issue=zintal01\.dat#article=5$/);
    await pressAndSettle(tab, 'ArrowDown');
    assert.match(await address(tab), /#article=6$/);
    await pressAndSettle(tab, 'Escape');
    assert.match(await address(tab), /\?issue=zintal01\.dat$/);
    assert.equal(await tab.evaluate(() => document.title), 'zintal01.dat — zintal reader');
    assert.equal(await tab.evaluate(() => history.length), entries, 'no history entries added');
  }, {query: '?issue=zintal01.dat#article=5'}],

  // The address followed back: a fragment changed while the page is open opens that article
  // with the reader's keys, across the contents pages; one out of range is ignored with the
  // hint; no fragment goes back to the contents.
  AddressFollowedBack: [async tab => {
    const firstLine = n => readFileSync(
        path.join(kSource, `content/articles/${String(n).padStart(2, '0')}.txt`), 'utf8').split('\n')[0];
    const reached = async n => {
      await tab.waitFor(n => location.hash === `#article=${n}` && document.getElementById('mirror')
          .textContent.startsWith(document.title.split(' — ')[0]), n);
      await settle(tab);
      assert.equal((await text(tab, 'mirror')).split('\n')[0], firstLine(n), `article ${n}`);
      assert.equal(await tab.evaluate(() => document.title.split(' — ')[0]), firstLine(n));
    };
    await reached(2);
    for (const n of [1, 25, 16, 15]) {
      await tab.evaluate(n => location.hash = `#article=${n}`, n);
      await reached(n);
    }
    await tab.evaluate(() => location.hash = '#article=40');
    await tab.waitFor(() => /#article=40 is not an article/.test(document.getElementById('hint').textContent));
    await settle(tab);
    assert.match(await address(tab), /#article=15$/);
    assert.equal((await text(tab, 'mirror')).split('\n')[0], firstLine(15));
    await tab.evaluate(() => location.hash = '');
    await tab.waitFor(() => / \(selected\)$/m.test(document.getElementById('mirror').textContent));
    await settle(tab);
    assert.doesNotMatch(await address(tab), /#/);
    assert.equal(await tab.evaluate(() => document.title), 'zintal01.dat — zintal reader');
  }, {query: '?issue=zintal01.dat#article=2'}],
};

const phoneCases = {
  // Portrait: the screen at full width, the keys below it; a tap opens the entry under it,
  // a left swipe turns the page, the on-screen Esc goes back.
  PhonePortrait: [async tab => {
    await settle(tab);
    assert.ok(await screenShare(tab) >= 0.9, `the screen spans ${await screenShare(tab)}`);
    assert.equal(await shown(tab, 'keys'), true);
    const keys = await tab.evaluate(() => [...document.querySelectorAll('#keys button')]
        .map(b => [b.getBoundingClientRect().width, b.getBoundingClientRect().height]));
    for (const [w, h] of keys) assert.ok(w >= 44 && h >= 44, `a key of ${w}x${h}`);
    const screen = await box(tab, '#screen'), keyRow = await box(tab, '#keys');
    assert.ok(keyRow.y >= screen.y + screen.height, 'the keys are below the screen');
    assert.match(await text(tab, 'hint'), /Touch/);
    assert.equal(await shown(tab, 'tools'), false, 'the toolbar is folded into the menu');

    // Entry 5, four below the selected one, on text row 9: pixel rows 252..267.
    await tap(tab, await screenPoint(tab, 320, 260));
    await tab.waitFor(() => /#article=5$/.test(location.href));
    await settle(tab);
    assert.match(await text(tab, 'mirror'), /^SIXTEEN COLOURS, FOUR PLANES/);
    const first = await text(tab, 'mirror');
    await swipe(tab, await screenPoint(tab, 500, 300), await screenPoint(tab, 150, 310));
    await tab.waitFor(first => document.getElementById('mirror').textContent !== first, first);
    await settle(tab);
    await swipe(tab, await screenPoint(tab, 320, 400), await screenPoint(tab, 320, 150));
    await tab.waitFor(() => /#article=6$/.test(location.href));
    await settle(tab);
    // A swipe that starts beside the screen does nothing.
    const before = await text(tab, 'mirror');
    const below = await box(tab, '#keys');
    await swipe(tab, [380, below.y + below.height + 20], [40, below.y + below.height + 25]);
    await sleep(300);
    assert.equal(await text(tab, 'mirror'), before);
    await tab.page.click('#keys button[data-code=Escape]');
    await tab.waitFor(() => !location.hash && / \(selected\)$/m.test(
        document.getElementById('mirror').textContent));
  }, {context: kPhone}],

  // On a phone with the on-screen keys shown, in either orientation: no accessibility
  // violation, the keys and the toolbar clear of the notch and the home indicator.
  PhoneAccessibility: [async tab => {
    await settle(tab);
    assert.equal(await shown(tab, 'keys'), true);
    assert.deepEqual(await accessibilityViolations(tab), []);
    await tab.page.setViewportSize({width: 844, height: 390});
    await sleep(200);
    assert.deepEqual(await accessibilityViolations(tab), []);
    const padding = await tab.evaluate(() => getComputedStyle(document.body).paddingLeft);
    assert.equal(padding, '0px', 'no safe area without a notch');
  }, {context: kPhone}],

  // A swipe is a gesture, not a pointer move: the bar stays where the keys put it.
  SwipeLeavesTheBar: [async tab => {
    await settle(tab);
    const first = await text(tab, 'mirror');
    await pressAndSettle(tab, 'ArrowRight');
    const turned = await text(tab, 'mirror');
    await pressAndSettle(tab, 'ArrowLeft');
    // Upright on the contents page: nothing; sideways from entry 5's row: the page turns, with
    // its first entry selected.
    await swipe(tab, await screenPoint(tab, 320, 260), await screenPoint(tab, 330, 420));
    await sleep(300);
    await settle(tab);
    assert.equal(await text(tab, 'mirror'), first);
    await swipe(tab, await screenPoint(tab, 500, 260), await screenPoint(tab, 150, 270));
    await tab.waitFor(first => document.getElementById('mirror').textContent !== first, first);
    await sleep(300);
    await settle(tab);
    assert.equal(await text(tab, 'mirror'), turned);
  }, {context: kPhone}],

  PhoneLandscape: [async tab => {
    await settle(tab);
    const screen = await box(tab, '#screen'), stage = await box(tab, '#stage');
    assert.ok(screen.height / stage.height >= 0.9, `the screen spans ${screen.height / stage.height}`);
    const keyColumn = await box(tab, '#keys');
    assert.ok(keyColumn.x >= screen.x + screen.width, 'the keys are beside the screen');
  }, {context: kPhoneLandscape}],

  // The narrowest phones: every key whole on the screen and still a finger wide; the hint says
  // what the keys are.
  PhoneNarrow: [async tab => {
    await settle(tab);
    assert.ok(await screenShare(tab) >= 0.9, `the screen spans ${await screenShare(tab)}`);
    const keys = await tab.evaluate(() => [...document.querySelectorAll('#keys button')]
        .map(b => b.getBoundingClientRect()).map(r => [r.left, r.right, r.width, r.height]));
    for (const [left, right, w, h] of keys) {
      assert.ok(left >= 0 && right <= 320, `a key from ${left} to ${right}`);
      assert.ok(w >= 44 && h >= 44, `a key of ${w}x${h}`);
    }
    assert.match(await text(tab, 'hint'), /keyboard’s arrows, Enter and Esc$/);
  }, {context: {...kPhone, viewport: {width: 320, height: 568}}}],

  PhoneArticleAddress: [async tab => {
    await tab.waitFor(() => /#article=31$/.test(location.href) && document.title !== 'zintal reader');
    await settle(tab);
    assert.match(await tab.evaluate(() => document.title), / — zintal01\.exe — zintal reader$/);
  }, {context: kPhone, query: '#article=31'}],
};

// Desktop windows: the screen fills the space, and the text never cuts it.
const windowCases = {
  Windows: [async tab => {
    await settle(tab);
    // Whole multiples where they fill 85 % of the space, else all of it.
    for (const [width, height, least] of [[1366, 768, 0.9], [1280, 800, 0.9], [1920, 1080, 0.9],
                                          [800, 600, 0.85]]) {
      await tab.page.setViewportSize({width, height});
      await sleep(100);
      const share = await screenShare(tab);
      assert.ok(share >= least, `${width}x${height}: the screen spans ${share}`);
    }
    await tab.page.setViewportSize({width: 1280, height: 800});
    await settle(tab);
    await tab.page.click('#text');
    await sleep(100);
    const screen = await box(tab, '#screen'), mirror = await box(tab, '#mirror');
    assert.ok(screen.y >= 0 && screen.y + screen.height <= 800, 'the screen is not cut');
    assert.ok(screen.width >= 800, `the screen keeps ${screen.width} pixels of width`);
    assert.ok(mirror.x >= screen.x + screen.width || mirror.y >= screen.y + screen.height,
              'the text is beside or below the screen');
    assert.match(await text(tab, 'mirror'), /Welcome aboard/);
  }, {context: {viewport: {width: 1366, height: 768}}}],

  // Tab reaches every control in order, Open issue first, each showing its focus.
  TabOrder: [async tab => {
    await settle(tab);
    await tab.evaluate(() => {  // focus from the top of the page
      document.body.tabIndex = -1;
      document.body.focus();
      document.body.removeAttribute('tabindex');
    });
    const order = [];
    for (let i = 0; i < 6; ++i) {
      await tab.press('Tab');
      order.push(await tab.evaluate(() => {
        const element = document.activeElement;
        const outline = getComputedStyle(element).outlineStyle;
        return `${element.id || element.textContent}${outline === 'none' ? ' (no focus ring)' : ''}`;
      }));
    }
    assert.deepEqual(order.slice(0, 5), ['open', 'fullscreen', 'save', 'text', 'screen']);
    await tab.evaluate(() => document.getElementById('text').focus());
    await tab.press('Space');
    assert.equal(await tab.evaluate(() => document.getElementById('text')
                                              .getAttribute('aria-pressed')), 'true');
    await tab.press('Enter');
    assert.equal(await tab.evaluate(() => document.getElementById('text')
                                              .getAttribute('aria-pressed')), 'false');
  }],

  // On a desktop once the contents page is up: no accessibility violation, target sizes
  // included; so too with the text beside the screen.
  Accessibility: [async tab => {
    await settle(tab);
    assert.deepEqual(await accessibilityViolations(tab), []);
    await tab.page.click('#text');
    await settle(tab);
    assert.deepEqual(await accessibilityViolations(tab), []);
  }, {context: {viewport: {width: 1280, height: 800}}}],

  // The page under the strict policy the server sends (tests/web/server.mjs, as
  // docs/hosting.md asks): nothing it does is refused, and a refusal would be seen.
  StrictPolicy: [async (tab, {url}) => {
    const response = await fetch(url);
    assert.equal(response.headers.get('Content-Security-Policy'), kPolicy);
    await settle(tab);
    await pressAndSettle(tab, 'Enter');
    await tab.page.click('#text');
    await tab.page.click('#save');
    await pressAndSettle(tab, 'Escape');
    await tab.waitFor(() => navigator.serviceWorker.ready.then(() => true));
    assert.deepEqual(tab.errors, [], 'policy violations');
    await tab.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.inline = true';
      document.body.append(script);
    });
    await tab.waitFor(() => true);
    await sleep(200);
    assert.equal(await tab.evaluate(() => window.inline), undefined);
    assert.match(tab.errors.join('\n'), /Content Security Policy/);
    tab.errors.length = 0;
  }, {context: {acceptDownloads: true}}],

  // An address part that names no article, or cannot be decoded at all, is ignored and the
  // hint says so; the built-in issue opens as without it.
  BadAddresses: [async (tab, {url}) => {
    for (const [query, said] of [
      ['#article=32', /^#article=32 is not an article \(1\.\.31\), so it was ignored\.$/],
      ['#article=%', /^#article=% is not an article \(1\.\.31\)/],
      ['#article=%E0%A4%A', /^#article=%E0%A4%A is not an article \(1\.\.31\)/],
      ['?issue=%E0%A4%A', /^\?issue=%E0%A4%A is not a readable address, so it was ignored\.$/],
      ['?issue=%#article=%', /^\?issue=% is not a readable address/],
    ]) {
      await tab.goto('about:blank');
      await tab.goto(url + query);
      await settle(tab);
      assert.match(await text(tab, 'hint'), said, query);
      assert.match(await text(tab, 'mirror'), /\(selected\)/, query);
      assert.equal(await shown(tab, 'message'), false, query);
      assert.doesNotMatch(await address(tab), /issue=|#/, query);
    }
    // Whatever else fails, uncaught, is said on the page.
    await tab.evaluate(() => {
      setTimeout(() => { throw new Error('an error on purpose'); });
      Promise.reject(new Error('a rejection on purpose'));
    });
    await tab.waitFor(() => /on purpose/.test(
        document.getElementById('message').textContent));
    assert.match(await text(tab, 'message'), /^The page failed: .*on purpose/);
    tab.errors.length = 0;
  }, {blank: true}],
};

const offlineCases = {
  // After one visit the page reads offline, with the built-in issue and an issue read by address.
  Offline: [async (tab, {url}) => {
    await settle(tab);
    await tab.waitFor(() => navigator.serviceWorker.controller ||
                            navigator.serviceWorker.ready.then(() => true));
    await tab.goto(`${url}?issue=large.exe%3Fmib%3D1`);
    await settle(tab);
    await tab.context.setOffline(true);
    for (const query of ['', '?issue=large.exe%3Fmib%3D1']) {
      await tab.goto(url + query);
      await tab.waitFor(() => window.Module?.page?.firstFrame.lit > 0);
      await settle(tab);
      assert.match(await text(tab, 'mirror'), /\(selected\)/, `offline ${query}`);
    }
    await tab.context.setOffline(false);
  }],

  // Two builds served under year-long immutable headers, one after the other at one address:
  // the new build's cache holds the new build's bytes only, though the browser's HTTP cache
  // still holds the old ones.
  TwoBuilds: [async (tab, {site, scratch}) => {
    const next = path.join(scratch, 'next-build');
    cpSync(site, next, {recursive: true});
    const kMark = '\n// the next build\n';
    for (const name of ['reader.js', 'zintal.js', 'reader.css']) appendFileSync(path.join(next, name), kMark);
    const worker = readFileSync(path.join(next, 'sw.js'), 'utf8');
    const build = worker.match(/const kBuild = '([0-9a-f]+)'/)[1];
    writeFileSync(path.join(next, 'sw.js'), worker.replace(`'${build}'`, `'${build}next'`));
    const server = await serveSite(site, {immutable: true});
    try {
      await tab.goto(server.url);
      await settle(tab);
      await tab.waitFor(() => navigator.serviceWorker.ready.then(() => true));
      server.setFolder(next);
      await tab.goto(server.url);
      await settle(tab);
      const name = `zintal-page-${build}next`;
      await tab.waitFor(name => caches.has(name), name, 30000);
      const kept = await tab.evaluate(async name => {
        const cache = await caches.open(name);
        const files = {};
        for (const file of ['reader.js', 'zintal.js', 'reader.css']) {
          files[file] = await (await cache.match(file)).text();
        }
        return files;
      }, name);
      for (const [file, text] of Object.entries(kept)) {
        assert.ok(text.endsWith(kMark), `${file} in the new cache is the old build's`);
      }
    } finally {
      await server.stop();
    }
  }, {blank: true}],

  FromDisk: [async (tab, {site}) => {
    await tab.goto(pathToFileURL(path.join(site, 'index.html')).href);
    await tab.waitFor(() => !document.getElementById('message').hidden);
    assert.match(await text(tab, 'message'), /must be served.*scripts\/web\.sh serve/s);
  }, {blank: true}],
};

const kLargeFile = 2 * 1024 * 1024 * 1024;
const kSmallHeap = 8 * 1048576;  // more than the built-in issue's page may take, in bytes

// The page's JS heap once its garbage is collected (Chromium runs with --expose-gc here).
async function heapUsed(tab) {
  return tab.evaluate(async () => {
    for (let i = 0; i < 3; ++i) {
      await new Promise(resolve => setTimeout(resolve, 50));
      gc();
    }
    return performance.memory.usedJSHeapSize;
  });
}

const fetchCases = {
  // A redirect to another origin is refused; to the same one it is followed.
  Redirects: [async (tab, {url, other}) => {
    const away = encodeURIComponent(`redirect?to=${encodeURIComponent(`${other}zintal01.dat`)}`);
    await tab.goto(`${url}?issue=${away}`);
    await tab.waitFor(() => !document.getElementById('message').hidden);
    assert.match(await text(tab, 'message'), /Can't load .*redirect.*another site/);
    const here = encodeURIComponent(`redirect?to=${encodeURIComponent('/zintal01.dat')}`);
    await tab.goto(`${url}?issue=${here}`);
    await settle(tab);
    assert.match(await text(tab, 'mirror'), /\(selected\)/);
  }, {blank: true}],

  // Large issues by address: read as they come, only their tail kept; past 64 MiB refused.
  LargeIssues: [async (tab, {url}) => {
    await tab.goto(url);
    await settle(tab);
    const builtIn = await heapUsed(tab);
    await tab.goto(`${url}?issue=${encodeURIComponent('large.exe?mib=60&chunked')}`);
    await settle(tab);
    assert.match(await text(tab, 'mirror'), /\(selected\)/);
    const sixty = await heapUsed(tab);
    assert.ok(sixty < builtIn + kSmallHeap, `60 MiB: ${sixty} bytes of heap, ${builtIn} built in`);
    for (const query of ['large.exe?mib=200', 'large.exe?mib=200&chunked']) {
      await tab.goto(`${url}?issue=${encodeURIComponent(query)}`);
      await tab.waitFor(() => !document.getElementById('message').hidden, null, 60000);
      assert.match(await text(tab, 'message'), /larger than 64 MiB/, query);
      const heap = await heapUsed(tab);
      assert.ok(heap < builtIn + kSmallHeap, `${query}: ${heap} bytes of heap`);
    }
  }, {blank: true}],

  // A 2 GiB file chosen from disk whose tail is an issue opens; only its tail is read.
  LargeChosenFile: [async (tab, {site, scratch}) => {
    const file = path.join(scratch, 'large.exe');
    const issue = readFileSync(path.join(site, 'zintal01.dat'));
    const fd = openSync(file, 'w');
    writeSync(fd, issue, 0, issue.length, kLargeFile - issue.length);  // sparse before it
    closeSync(fd);
    await settle(tab);
    await tab.page.locator('#file').setInputFiles(file);
    await tab.waitFor(() => /large\.exe/.test(document.title), null, 60000);
    await settle(tab);
    assert.match(await text(tab, 'mirror'), /\(selected\)/);
    await tab.press('Escape');
    await tab.waitFor(() => !document.getElementById('message').hidden);
    assert.match(await text(tab, 'message'), /large\.exe came from this device/);
  }],
};

const groups = {Reader: readerCases, Phone: phoneCases, Windows: windowCases,
                Offline: offlineCases, Fetch: fetchCases};

const [engine, group] = process.argv.slice(2, 4);
if (!groups[group]) {
  console.error(`usage: node reader.test.mjs ENGINE {${Object.keys(groups).join('|')}} ` +
                '--site DIR --native DIR');
  process.exit(2);
}
const site = option('--site');
const server = await serveSite(site), other = await serveSite(site);
const scratch = mkdtempSync(path.join(tmpdir(), 'zintal-web-'));
// A case whose browser stops answering (a driver's command that never returns) is run once
// more in a fresh browser, and fails if that one hangs too.
const kCaseSeconds = 120;
const inTime = promise => inTimeFor(promise, kCaseSeconds);
let browser = await openBrowser(engine);
async function freshBrowser() {
  if (browser.kill) browser.kill();
  else await inTime(browser.close()).catch(() => {});
  browser = await openBrowser(engine);
}
let failed = 0;
try {
  for (const [name, [run, options = {}]] of Object.entries(groups[group])) {
    for (let attempt = 1;; ++attempt) {
      let tab = null;
      try {
        await inTime((async () => {
          tab = await browser.newTab(options.blank ? '' : server.url + (options.query || ''),
                                     options);
          await run(tab, {native: option('--native'), site, url: server.url, other: other.url,
                          scratch, engine});
          assert.deepEqual(tab.errors, [], 'errors in the page');
          await tab.close();
        })());
        console.log(`${engine} ${name}: passed`);
      } catch (e) {
        // WebKit's driver gives up on a page whose process is slow to answer (a loaded
        // machine) as on one that crashed: either way the case is run once more, in a fresh
        // browser, like a browser that stopped answering.
        if (/page crash or hang/.test(e.message)) e = new Hung(e.message);
        if (e instanceof Hung && attempt === 1) {
          console.log(`${engine} ${name}: the browser stopped answering (${e.message}); ` +
                      'once more in a fresh browser');
          await freshBrowser();
          continue;
        }
        ++failed;
        console.log(`${engine} ${name}: FAILED\n${e.stack}`);
        if (e instanceof Hung) await freshBrowser();
        else if (tab) await inTime(tab.close()).catch(() => {});
      }
      break;
    }
  }
} finally {
  await inTime(browser.close()).catch(() => browser.kill?.());
  await server.stop();
  await other.stop();
  rmSync(scratch, {recursive: true, force: true});
}
if (engine !== 'Chromium') {
  console.log(`${engine}: the touch, window, offline and fetch groups run in Chromium only ` +
              '(touch emulation, a network cut and the JS heap are its driver\'s)');
}
process.exit(failed ? 1 : 0);
