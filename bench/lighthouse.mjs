// Lighthouse 12.2.3 on the reader page (and, given a shelf, on the shelf and a text edition),
// served as docs/hosting.md asks (the web tests' server: the strict policy, no-cache for the
// page), in its mobile and desktop runs: the four category scores of each.
//
// usage: node bench/lighthouse.mjs [SITE-FOLDER] [--shelf SHELF-FOLDER]
//   SITE-FOLDER defaults to build-web/site (scripts/web.sh makes it); SHELF-FOLDER is one
//   `zintool site` wrote. Lighthouse 12.2.3 needs Node 20 and is not vendored (146 packages):
//   the first run installs it with npm into ~/.cache/zintal-lighthouse. Against a newer
//   Chromium a few of its diagnostics fail ("frame_sequence"); the scores are still computed.
import {execFileSync, spawn} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync} from 'node:fs';
import {homedir, tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const {serveSite} = await import(path.join(here, '../tests/web/server.mjs'));
const args = process.argv.slice(2);
const shelfAt = args.indexOf('--shelf');
const shelf = shelfAt >= 0 ? path.resolve(args[shelfAt + 1]) : null;
const siteArg = args.find((a, i) => !a.startsWith('--') && (shelfAt < 0 || i !== shelfAt + 1));
const site = path.resolve(siteArg || path.join(here, '../build-web/site'));
const kVersion = '12.2.3';
const tool = path.join(process.env.XDG_CACHE_HOME || path.join(homedir(), '.cache'),
                       'zintal-lighthouse');
const lighthouse = path.join(tool, 'node_modules/.bin/lighthouse');
if (!existsSync(lighthouse)) {
  mkdirSync(tool, {recursive: true});
  execFileSync('npm', ['i', '-E', '--no-audit', '--no-fund', `lighthouse@${kVersion}`],
               {cwd: tool, stdio: 'inherit'});
}

const kCategories = ['performance', 'accessibility', 'best-practices', 'seo'];
async function audit(url, desktop) {
  // Lighthouse may exit with an error for a diagnostic it could not compute: the report counts.
  const output = path.join(mkdtempSync(path.join(tmpdir(), 'zintal-lighthouse-')), 'report.json');
  // Run beside this process's own event loop, which serves the pages.
  const run = spawn(lighthouse, [
    url, '--output=json', `--output-path=${output}`, '--quiet',
    `--only-categories=${kCategories.join(',')}`,
    '--chrome-flags=--headless=new --no-sandbox --disable-gpu',
    ...(desktop ? ['--preset=desktop'] : []),
  ], {env: {...process.env, CHROME_PATH: process.env.ZINTAL_CHROMIUM || '/usr/bin/chromium'},
      stdio: 'ignore', timeout: 300000});
  await new Promise(resolve => run.on('close', resolve));
  if (!existsSync(output)) throw new Error(`Lighthouse wrote no report for ${url}`);
  const out = readFileSync(output, 'utf8');
  rmSync(path.dirname(output), {recursive: true, force: true});
  const report = JSON.parse(out);
  // A page Lighthouse could not load has no scores: say why rather than print zeros.
  if (report.runtimeError) throw new Error(`${url}: ${report.runtimeError.message}`);
  const failed = Object.values(report.audits)
      .filter(a => a.score !== null && a.score < 1 && a.scoreDisplayMode === 'binary')
      .map(a => a.id);
  return {scores: kCategories.map(c => Math.round(100 * report.categories[c].score)), failed};
}

const servers = [await serveSite(site)];
const pages = [['reader page', servers[0].url]];
if (shelf) {
  servers.push(await serveSite(shelf));
  pages.push(['shelf', servers[1].url]);
  const issues = readdirSync(path.join(shelf, 'issues'));
  if (issues.length) pages.push(['text edition', `${servers[1].url}issues/${issues[0]}/text.html`]);
}
console.log(`Lighthouse ${kVersion}: ${kCategories.join(', ')}`);
try {
  for (const [name, url] of pages) {
    for (const desktop of [false, true]) {
      const {scores, failed} = await audit(url, desktop);
      console.log(`${`${name}, ${desktop ? 'desktop' : 'mobile'}`.padEnd(26)} ${scores.join(' / ')}` +
                  (failed.length ? `   (not passed: ${failed.join(', ')})` : ''));
    }
  }
} finally {
  for (const server of servers) await server.stop();
}
