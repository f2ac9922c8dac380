// What the web reader costs: page weight before the issue's bytes (every file of the site but
// the issue: page, scripts, wasm, manifest, service worker, icons); in headless Chromium the
// navigation to the intro's first frame, CPU while the contents page waits, the renderer's
// memory above an empty canvas page's and the real length of the 64-frame shutdown fade, with
// the empty canvas page's first frame beside the reader's as the floor; then the first frame
// and CPU while waiting in every engine the tests drive (Chromium, Firefox, WebKit), CPU
// counted over all of that browser's processes.
//
// Both pages are served as docs/hosting.md asks of a host (HTTP/1.1, kept-alive connections,
// the page's Content-Security-Policy; tests/web/server.mjs), the floor without the policy so
// that its one inline script runs.
//
// The floors, measured in the same run: an empty canvas page (one black frame at its first
// animation frame; beside it, the same page with its script in a file, as the policy has the
// reader load its own), and for memory also that page with what any installable page with a
// toolbar has: a line of text (Chromium's font stack: about 5 MiB of its code paged in) and a
// service worker that keeps its files (run in the page's own renderer).
//
// usage: node bench/web_cost.mjs [--chromium-only] [SITE-FOLDER]   (default build-web/site;
// scripts/web.sh makes it). Needs tests/web's node packages (scripts/setup.sh or npm ci there).
// --chromium-only leaves out the Firefox and WebKit rows (for comparing two builds in turn).
import {mkdirSync, readFileSync, readdirSync, readlinkSync, writeFileSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const {launch} = await import(path.join(here, '../tests/web/browser.mjs'));
const {serveSite} = await import(path.join(here, '../tests/web/server.mjs'));
const {kEngines, openBrowser, poll, sleep} = await import(path.join(here, '../tests/web/engines.mjs'));
const args = process.argv.slice(2);
const chromiumOnly = args.includes('--chromium-only');
const site = path.resolve(args.find(a => !a.startsWith('--')) || path.join(here, '../build-web/site'));
const kIssue = 'zintal01.dat';
const kTicksPerSecond = 100;  // /proc's clock ticks
const kPageSize = 4096;

// The processes under this one (browsers, their drivers and displays), with their command
// lines; Chromium's alone unless `any`.
function chromiumProcesses(any = false) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  const mine = new Set([process.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!mine.has(pid) && mine.has(parent)) {
        mine.add(pid);
        grew = true;
      }
    }
  }
  const found = [];
  for (const pid of mine) {
    try {
      if (pid === process.pid) continue;
      if (!any && !readlinkSync(`/proc/${pid}/exe`).includes('chromium')) continue;
      const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').join(' ');
      found.push({pid, renderer: command.includes('--type=renderer')});
    } catch {}
  }
  return found;
}

function cpuTicks(pid) {
  try {
    const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return Number(fields[11]) + Number(fields[12]);  // utime + stime
  } catch {
    return 0;
  }
}

function residentMiB(pid) {
  const pages = Number(readFileSync(`/proc/${pid}/statm`, 'utf8').split(' ')[1]);
  return pages * kPageSize / 1048576;
}

// The page's renderer: the one that burns CPU while the page runs a short busy loop.
async function pageRenderer(page) {
  const renderers = chromiumProcesses().filter(p => p.renderer);
  const before = renderers.map(p => cpuTicks(p.pid));
  await page.evaluate(() => {
    const end = performance.now() + 400;
    while (performance.now() < end) {}
  });
  const burnt = renderers.map((p, i) => cpuTicks(p.pid) - before[i]);
  return renderers[burnt.indexOf(Math.max(...burnt))].pid;
}

// The page is waited for by asking it (engines.mjs's poll), never with Playwright's
// waitForFunction, which first puts its injected script into the page (about 20 ms of the main
// thread in a trace): on the reader's start-up, but after the floor's single frame. A page
// being timed is asked only once it has had kPageAlone to itself: a driver's script run in it
// every 50 ms from its start would land on the page's own.
const kPageAlone = 1000;  // ms
const kTimeout = 30000;  // ms

// A page being timed (a Playwright page or an engine's tab), asked only after kPageAlone.
async function whenAlone(page, fn) {
  await sleep(kPageAlone);
  await poll(page, fn, null, kTimeout);
}

async function settle(page) {
  await poll(page, () => window.Module?.page?.waitingFor() > 500, null, kTimeout);
}

const kBrowserUp = 1000;  // ms
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const server = await serveSite(site);
const results = {};

// Page weight: every file of the site but the issue's (the service worker keeps them all).
{
  results.weight = readdirSync(site).filter(name => name !== kIssue)
                       .map(name => [name, readFileSync(path.join(site, name)).length]);
  results.weightBytes = results.weight.reduce((sum, [, bytes]) => sum + bytes, 0);
}

// The floor the page is set against: an empty canvas page, the browser's own start of a page
// that puts one black 640x480 frame on a canvas and does nothing more.
const emptyFolder = mkdtempSync(path.join(tmpdir(), 'zintal-empty-'));
const emptyScript = installable => `const context = document.getElementById('screen').getContext('2d');
const frame = new ImageData(640, 480);
for (let i = 3; i < frame.data.length; i += 4) frame.data[i] = 255;
requestAnimationFrame(() => { context.putImageData(frame, 0, 0); window.firstFrame = performance.now(); });
${installable ? "navigator.serviceWorker.register('sw.js').then(r => r.installing?.addEventListener(" +
           "'statechange', e => window.workerState = e.target.state));" : ''}`;
const emptyPage = (installable, script) => `<!doctype html><title>empty</title>
${installable ? '<p>A line of text, as on a toolbar.</p>' : ''}
<canvas id="screen" width="640" height="480"></canvas>${script}`;
writeFileSync(path.join(emptyFolder, 'index.html'),
              emptyPage(false, `<script>\n${emptyScript(false)}\n</script>`));
mkdirSync(path.join(emptyFolder, 'installable'));
writeFileSync(path.join(emptyFolder, 'installable/index.html'),
              emptyPage(true, `<script>\n${emptyScript(true)}\n</script>`));
writeFileSync(path.join(emptyFolder, 'installable/sw.js'), `
self.addEventListener('install', e => e.waitUntil(caches.open('c').then(c => c.addAll(['./']))));
self.addEventListener('fetch', e => e.respondWith(caches.match(e.request).then(r => r || fetch(e.request))));`);
const empty = await serveSite(emptyFolder, {policy: false});
// The empty canvas page as the reader's policy has a page load its script: from a file of its
// own (one more round trip before the frame), served with the policy.
const fileFolder = path.join(emptyFolder, 'script-in-a-file');
mkdirSync(fileFolder);
writeFileSync(path.join(fileFolder, 'index.html'),
              emptyPage(false, '<script src="frame.js"></script>'));
writeFileSync(path.join(fileFolder, 'frame.js'), emptyScript(false));
const emptyWithFile = await serveSite(fileFolder);

// Navigation to the intro's first frame, and to the empty canvas page's frame (its script inline,
// then in a file of its own), in turn, median of seven fresh browsers each. Each browser is
// given a second to come up before it navigates: its own start (the GPU and network processes,
// the first tab) would otherwise land on the page's load, on either page alike, and on two cores
// that spread the floor alone over 55-290 ms. The first frame is the first the page puts on its
// canvas (black: the intro fades in from black, as the floor's frame is black); the first lit
// one, a few frames into that fade, comes beside it, with the steps before the first frame: the
// page's HTML in hand, the program ready for an issue, the issue's bytes in hand.
{
  const kRuns = 7;
  const steps = {html: [], ready: [], issue: [], any: [], lit: []}, emptyTimes = [], fileTimes = [];
  for (let run = 0; run < kRuns; ++run) {
    let {browser, close} = await launch();
    let page = await browser.newPage();
    await page.waitForTimeout(kBrowserUp);
    await page.goto(server.url);
    await whenAlone(page, () => Module.page.firstFrame.lit >= 0);
    const at = await page.evaluate(() => ({
      ...Module.page.firstFrame,
      html: performance.getEntriesByType('navigation')[0].responseEnd,
    }));
    for (const step of Object.keys(steps)) steps[step].push(at[step]);
    await close();
    for (const [url, times] of [[empty.url, emptyTimes], [emptyWithFile.url, fileTimes]]) {
      ({browser, close} = await launch());
      page = await browser.newPage();
      await page.waitForTimeout(kBrowserUp);
      await page.goto(url);
      await whenAlone(page, () => window.firstFrame >= 0);
      times.push(await page.evaluate(() => window.firstFrame));
      await close();
    }
  }
  results.steps = steps;
  results.emptyFirstFrameRuns = emptyTimes;
  results.fileFirstFrameRuns = fileTimes;
}

// Memory: the renderer of the empty canvas page, then of the reader on its contents page; CPU
// over 10 s of waiting on the contents page; the shutdown fade's length from its presented
// frames.
{
  const rss = async url => {
    const {browser, close} = await launch();
    const page = await browser.newPage();
    await page.goto(url);
    if (url === server.url) await settle(page);
    if (url.endsWith('installable/')) {
      await poll(page, () => window.workerState === 'activated', null, kTimeout);
    }
    await page.waitForTimeout(2000);
    const mib = residentMiB(await pageRenderer(page));
    await close();
    return mib;
  };
  const emptyRuns = [], installableRuns = [], readerRuns = [];
  for (let run = 0; run < 5; ++run) {
    emptyRuns.push(await rss(empty.url));
    installableRuns.push(await rss(`${empty.url}installable/`));
    readerRuns.push(await rss(server.url));
  }
  results.emptyMiB = median(emptyRuns);
  results.installableMiB = median(installableRuns);
  results.readerMiB = median(readerRuns);
  results.readerMiBRuns = readerRuns;

  const {browser, close} = await launch();
  const page = await browser.newPage();
  await page.goto(server.url);
  await settle(page);
  const renderer = await pageRenderer(page);
  await page.waitForTimeout(1000);
  const all = chromiumProcesses();
  const before = all.map(p => cpuTicks(p.pid));
  const rendererBefore = cpuTicks(renderer);
  const start = performance.now();
  await sleep(10000);
  const seconds = (performance.now() - start) / 1000;
  results.rendererCpu = 100 * (cpuTicks(renderer) - rendererBefore) / kTicksPerSecond / seconds;
  results.browserCpu = 100 * all.reduce((sum, p, i) => sum + cpuTicks(p.pid) - before[i], 0) /
                       kTicksPerSecond / seconds;

  await page.evaluate(() => {
    const present = Module.page.present;
    window.presented = [];
    // A frame may come in several bands of rows, put one after the other in one task: a put
    // more than 4 ms after the last one (frames are 16.7 ms apart) begins a new frame.
    let last = -Infinity;
    Module.page.present = (...args) => {
      const now = performance.now();
      if (now - last > 4) window.presented.push(now);
      last = now;
      present(...args);
    };
  });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('message').hidden);
  const times = await page.evaluate(() => window.presented);
  // The fade's frames are the presents before the last one (the switch to text mode). Its 64
  // frames step the colours from level 63 down to 0 one frame apart; the first step shows
  // nothing new (level 63 is the screen as it was), so the 63 presented frames span 62 of the
  // fade's 64 frame times.
  const fade = times.slice(0, -1);
  results.fadeFrames = fade.length;
  results.fadeSeconds = (fade[fade.length - 1] - fade[0]) / 1000 * 64 / (fade.length - 1);
  await close();
}
// Every engine: the first frame and an empty canvas page's, in turn (medians of five fresh
// profiles each), and the CPU of all of the browser's processes over 10 s while the contents
// page waits.
results.engines = {};
for (const engine of chromiumOnly ? [] : kEngines) {
  let browser;
  try {
    browser = await openBrowser(engine);
    const times = [], litTimes = [], floorTimes = [];
    for (let run = 0; run < 5; ++run) {
      let tab = await browser.newTab(server.url);
      await whenAlone(tab, () => window.Module?.page?.firstFrame.lit >= 0);
      const {any, lit} = await tab.evaluate(() => Module.page.firstFrame);
      times.push(any);
      litTimes.push(lit);
      await tab.close();
      tab = await browser.newTab(empty.url);
      await whenAlone(tab, () => window.firstFrame >= 0);
      floorTimes.push(await tab.evaluate(() => window.firstFrame));
      await tab.close();
    }
    // CPU over 10 s with the reader waiting on its contents page: of the page's own process
    // (the one that burns CPU while the page runs a 400 ms busy loop) and of all the browser's
    // processes; then of all of them with an empty page, for the browser's own share.
    const cpuOver10s = async pageProcess => {
      await sleep(1000);
      const all = chromiumProcesses(true);
      const before = all.map(p => cpuTicks(p.pid));
      const pageBefore = cpuTicks(pageProcess);
      const start = performance.now();
      await sleep(10000);
      const seconds = (performance.now() - start) / 1000;
      const share = ticks => 100 * ticks / kTicksPerSecond / seconds;
      return {all: share(all.reduce((sum, p, i) => sum + cpuTicks(p.pid) - before[i], 0)),
              page: share(cpuTicks(pageProcess) - pageBefore)};
    };
    const tab = await browser.newTab(server.url);
    await tab.waitFor(() => window.Module?.page?.waitingFor() > 1500, null, kTimeout);
    const processes = chromiumProcesses(true);
    const busyBefore = processes.map(p => cpuTicks(p.pid));
    await tab.evaluate(() => {
      const end = performance.now() + 400;
      while (performance.now() < end) {}
    });
    const burnt = processes.map((p, i) => cpuTicks(p.pid) - busyBefore[i]);
    const pageProcess = processes[burnt.indexOf(Math.max(...burnt))].pid;
    await tab.waitFor(() => window.Module?.page?.waitingFor() > 1500, null, kTimeout);
    const cpu = await cpuOver10s(pageProcess);
    await tab.goto('about:blank');
    const emptyCpu = (await cpuOver10s(pageProcess)).all;
    await tab.close();
    results.engines[engine] = {firstFrameMs: median(times), runs: times, litMs: median(litTimes),
                               floorMs: median(floorTimes), floorRuns: floorTimes, cpu, emptyCpu};
  } catch (e) {
    results.engines[engine] = {skipped: e.message.split('\n')[0]};
  } finally {
    await browser?.close().catch(() => {});
  }
}
await server.stop();
await empty.stop();
await emptyWithFile.stop();
rmSync(emptyFolder, {recursive: true, force: true});

const line = (what, value, target) => console.log(`${what.padEnd(48)} ${value.padEnd(18)} ${target}`);
console.log('page weight:', results.weight.map(([n, b]) => `${n} ${b}`).join(', '));
line('page weight before the issue (bytes)', String(results.weightBytes), '<= 220,000');
const runs = times => times.map(t => t.toFixed(0)).join(' ');
const spread = times => `${Math.min(...times).toFixed(0)}-${Math.max(...times).toFixed(0)}`;
const steps = results.steps;
const emptyFirst = median(results.emptyFirstFrameRuns);
line('navigation to the intro\'s first frame (ms)', median(steps.any).toFixed(0),
     `<= floor + 50 = ${(emptyFirst + 50).toFixed(0)}   (runs: ${runs(steps.any)}; floor, an ` +
     `empty canvas page: ${emptyFirst.toFixed(0)}, runs: ${runs(results.emptyFirstFrameRuns)})`);
const fileFirst = median(results.fileFirstFrameRuns);
line('  above the empty canvas page with its script in a file (ms)',
     (median(steps.any) - fileFirst).toFixed(0),
     `(that page, as the policy has the reader load its script: ${fileFirst.toFixed(0)}, ` +
     `runs: ${runs(results.fileFirstFrameRuns)})`);
line('  its first lit frame (ms)', median(steps.lit).toFixed(0), `(runs: ${runs(steps.lit)})`);
line('  steps: HTML in hand, program ready, issue in hand (ms)',
     ['html', 'ready', 'issue'].map(step => median(steps[step]).toFixed(0)).join(', '),
     `(spreads: ${['html', 'ready', 'issue'].map(step => spread(steps[step])).join(', ')})`);
line('renderer CPU while the contents page waits', `${results.rendererCpu.toFixed(2)} %`,
     `< 0.5 %  (all browser processes: ${results.browserCpu.toFixed(2)} %)`);
line('renderer RSS above an empty canvas page\'s (MiB)', (results.readerMiB - results.emptyMiB).toFixed(1),
     `<= 20    (${results.readerMiB.toFixed(1)} vs ${results.emptyMiB.toFixed(1)}; medians of ` +
     `5 in turn; reader runs: ${results.readerMiBRuns.map(m => m.toFixed(1)).join(' ')})`);
line('  above it with a line of text and a service worker',
     (results.readerMiB - results.installableMiB).toFixed(1),
     `(that floor: ${results.installableMiB.toFixed(1)} MiB)`);
line('shutdown fade (s)', `${results.fadeSeconds.toFixed(4)} (${results.fadeFrames} frames)`,
     `64/60 = 1.0667 +- 2 %`);
for (const [engine, r] of Object.entries(results.engines)) {
  if (r.skipped) {
    console.log(`${engine}: not measured (${r.skipped})`);
    continue;
  }
  line(`${engine}: first frame (ms)`, r.firstFrameMs.toFixed(0),
       `(runs: ${runs(r.runs)}; the first lit frame: ${r.litMs.toFixed(0)}; an empty canvas ` +
       `page: ${r.floorMs.toFixed(0)}, runs: ${runs(r.floorRuns)})`);
  line(`${engine}: CPU while waiting, the page's process`, `${r.cpu.page.toFixed(2)} %`,
       `< 0.5 %  (all its processes: ${r.cpu.all.toFixed(2)} %; ` +
       `with an empty page: ${r.emptyCpu.toFixed(2)} %)`);
}
