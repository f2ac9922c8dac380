// The web reader in a real Chromium, against the headless front end's captures.
//
// usage: node reader.test.mjs CASE --site DIR --native DIR
//   DIR of --site: scripts/web.sh's site folder; of --native: the native build (zintal01.exe,
//   tools/zintool). CASE is one of the names in `cases` below.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {PNG} from 'pngjs';

import {launch, serve} from './browser.mjs';

const kSource = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const kWidth = 640, kHeight = 480;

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
async function settle(page) {
  await page.waitForFunction(() => Module.page.waitingFor() > 150, null, {timeout: 20000});
}

async function canvasPixels(page) {
  return Buffer.from(await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return Array.from(data);
  }));
}

function assertSameScreen(actual, expected, what) {
  let differing = 0, first = null;
  for (let i = 0; i < kWidth * kHeight; ++i) {
    const same = actual[4 * i] === expected[4 * i] && actual[4 * i + 1] === expected[4 * i + 1] &&
                 actual[4 * i + 2] === expected[4 * i + 2];
    if (!same && differing++ === 0) first = [i % kWidth, Math.floor(i / kWidth)];
  }
  assert.equal(differing, 0, `${what}: ${differing} pixels differ, the first at ${first}`);
}

const text = async (page, id) => page.evaluate(id => document.getElementById(id).textContent, id);

async function pressAndSettle(page, key) {
  await page.keyboard.press(key);
  await settle(page);
}

// Clicks screen pixel (x, y) of the canvas, wherever and however large the page shows it.
async function clickScreen(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  const scale = box.width / kWidth;
  await page.mouse.click(box.x + (x + 0.5) * scale, box.y + (y + 0.5) * scale);
}

const cases = {
  async ContentsArticleAndEnd(page, native) {
    const [contents, , article] = headlessCaptures(native, 'Down Enter');
    await settle(page);
    assertSameScreen(await canvasPixels(page), contents, 'the contents page');
    await pressAndSettle(page, 'ArrowDown');
    await pressAndSettle(page, 'Enter');
    assertSameScreen(await canvasPixels(page), article, 'the article page');
    await pressAndSettle(page, 'Escape');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('message').hidden);
    assert.match(await text(page, 'message'), /The reader has ended\./);
    assert.equal(await page.locator('#again').isVisible(), true);
  },

  async ClickOpensArticle(page, native) {
    // Entry 2 is on text row 4 of the contents page: pixel rows 172..187.
    const captures = headlessCaptures(native, 'Point:320,180 Click');
    await settle(page);
    await clickScreen(page, 320, 180);
    await settle(page);
    assertSameScreen(await canvasPixels(page), captures[captures.length - 1], 'article 2');
  },

  async PushingAgainstTheRightSideTurnsThePage(page) {
    await settle(page);
    const first = await text(page, 'mirror');
    // From inside the screen to well beyond its right side: the pointer stops at x 639.
    const box = await page.locator('#screen').boundingBox();
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + box.width - 20, y);
    await page.mouse.move(box.x + box.width + 60, y, {steps: 8});
    await settle(page);
    const turned = await text(page, 'mirror');
    assert.notEqual(turned, first);
    assert.match(turned, /\(selected\)/, 'the new page has its first entry selected');
  },

  async TruncatedIssue(page) {
    const issue = readFileSync(path.join(option('--site'), 'zintal01.dat'));
    await settle(page);
    await page.locator('#file').setInputFiles(
        {name: 'short.exe', mimeType: 'application/octet-stream', buffer: issue.subarray(0, 20000)});
    await page.waitForFunction(() => !document.getElementById('message').hidden);
    assert.match(await text(page, 'message'), /Runtime error 100 at/);
  },

  async TextMirror(page) {
    const article = readFileSync(path.join(kSource, 'content/articles/02.txt'), 'utf8');
    await settle(page);
    assert.match(await text(page, 'mirror'), /▸ Welcome aboard .* \(selected\)/);
    await pressAndSettle(page, 'ArrowDown');
    assert.match(await text(page, 'mirror'), /▸ Keys at a glance .* \(selected\)/);
    await pressAndSettle(page, 'Enter');
    assert.equal((await text(page, 'mirror')).split('\n')[0], article.split('\n')[0]);
    assert.equal(await page.locator('#mirror').getAttribute('aria-live'), 'polite');
  },

  async MissingIssueAddress(page) {
    await page.waitForFunction(() => !document.getElementById('message').hidden);
    assert.match(await text(page, 'message'), /no-such-issue\.exe: HTTP 404/);
  },
};

const kQueries = {MissingIssueAddress: '?issue=no-such-issue.exe'};

const name = process.argv[2];
if (!cases[name]) {
  console.error(`usage: node reader.test.mjs {${Object.keys(cases).join('|')}} --site DIR --native DIR`);
  process.exit(2);
}
const site = await serve(option('--site'));
const {browser, close} = await launch();
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.goto(site.url + (kQueries[name] || ''), {waitUntil: 'commit'});
  await cases[name](page, option('--native'));
  assert.deepEqual(errors, [], 'errors in the page');
  console.log(`${name}: passed`);
} finally {
  await close();
  site.stop();
}
