// How quickly a shelf written by `zintool site` opens in headless Chromium: the first paint of
// index.html, and the time from typing a word into the search box to its first result shown
// (its words file fetched the first time, the results drawn), both as the page measures them.
// Medians of RUNS loads.
//
// usage: node bench/shelf_paint.mjs SHELF-FOLDER WORD [RUNS]
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const {launch, serve} = await import(path.join(here, '../tests/web/browser.mjs'));
const [folder, word, runs = '5'] = process.argv.slice(2);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await serve(path.resolve(folder));
const {browser, close} = await launch();
try {
  const paints = [], searches = [];
  // As at a first visit (no HTTP cache, no service worker), in a renderer already running for
  // the site, so the figures are the page's and not a process start's.
  const context = await browser.newContext({viewport: {width: 1280, height: 800},
                                            serviceWorkers: 'block'});
  const page = await context.newPage();
  await (await context.newCDPSession(page)).send('Network.setCacheDisabled', {cacheDisabled: true});
  for (let run = 0; run < Number(runs); ++run) {
    await page.goto(server.url + 'shelf.css');
    await page.goto(server.url + 'index.html', {waitUntil: 'load'});
    paints.push(await page.evaluate(() => new Promise(resolve => {
      const find = () => performance.getEntriesByName('first-contentful-paint')[0];
      if (find()) return resolve(find().startTime);
      new PerformanceObserver(() => find() && resolve(find().startTime))
          .observe({type: 'paint', buffered: true});
    })));
    await page.locator('#search').fill(word);
    searches.push(await page.evaluate(() => new Promise(resolve => {
      const find = () => performance.getEntriesByName('shelf-search')[0];
      const wait = () => find() ? resolve(find().duration) : setTimeout(wait, 10);
      wait();
    })));
  }
  await context.close();
  console.log(`first paint ${median(paints).toFixed(0)} ms, ` +
              `search result ${median(searches).toFixed(0)} ms` +
              ` (medians of ${runs})`);
} finally {
  await close();
  server.stop();
}
