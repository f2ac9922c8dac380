// The three browser engines the web tests and the cost measurements drive, behind one small
// face: Debian's Chromium through playwright-core, Firefox ESR through puppeteer-core over
// WebDriver BiDi, and WebKitGTK through selenium-webdriver and WebKitWebDriver under Xvfb.
//
// openBrowser(engine) gives {newTab(url, options), close()} (WebKit's also kill(), which ends
// its display, driver and browsers at once); a tab gives evaluate, waitFor, press, click, move,
// goto and close, in CSS pixels of the viewport.
import {spawn} from 'node:child_process';

import {freePort, kChromium, kChromiumFlags} from './browser.mjs';

export const kEngines = ['Chromium', 'Firefox', 'WebKit'];
export const kFirefox = process.env.ZINTAL_FIREFOX || '/usr/bin/firefox-esr';
export const kWebKitDriver = process.env.ZINTAL_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
export const kMiniBrowser = process.env.ZINTAL_MINIBROWSER ||
                            '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

export const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// A browser or driver that stops answering: `promise` given `seconds`, then a Hung error.
export class Hung extends Error {}
export function inTime(promise, seconds, message = `no answer within ${seconds} s`) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Hung(message)), seconds * 1000);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

// Polls `fn(arg)` in the page (a tab, or a Playwright page) until it is truthy.
export async function poll(tab, fn, arg, timeout = 20000) {
  const until = Date.now() + timeout;
  for (;;) {
    let value;
    try {
      value = await tab.evaluate(fn, arg);
    } catch (e) {
      // WebKitWebDriver now and then fails to read a result back while the page is busy
      // starting; the next poll asks again.
      if (!/Could not parse script result/.test(e.message)) throw e;
    }
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${fn.toString().slice(0, 120)}`);
    await sleep(50);
  }
}

// What the browser's console says about the Content-Security-Policy is an error of the page's.
function policyViolation(text, errors) {
  if (/Content[- ]Security[- ]Policy/i.test(text)) errors.push(text);
}

async function chromiumBrowser() {
  const {chromium} = await import('playwright-core');
  const browser = await chromium.launch({executablePath: kChromium,
                                         args: [...kChromiumFlags, '--js-flags=--expose-gc']});
  return {
    async newTab(url, options = {}) {
      const context = await browser.newContext(
          options.context || (options.viewport ? {viewport: options.viewport} : {}));
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', error => errors.push(error.message));
      page.on('console', message => policyViolation(message.text(), errors));
      if (url) await page.goto(url, {waitUntil: 'commit'});
      const tab = {
        page, context, errors,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        waitFor: (fn, arg, timeout) => poll(tab, fn, arg, timeout),
        press: key => page.keyboard.press(key),
        click: (x, y) => page.mouse.click(x, y),
        async move(x, y, steps = 1) { await page.mouse.move(x, y, {steps}); },
        goto: address => page.goto(address, {waitUntil: 'commit'}),
        close: () => context.close(),
      };
      return tab;
    },
    close: () => browser.close(),
  };
}

async function firefoxBrowser() {
  const puppeteer = (await import('puppeteer-core')).default;
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: kFirefox, headless: true,
    extraPrefsFirefox: {'dom.serviceWorkers.testing.enabled': true},
  });
  return {
    async newTab(url, options = {}) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', error => errors.push(error.message));
      page.on('console', message => policyViolation(message.text(), errors));
      if (options.viewport) await page.setViewport(options.viewport);
      let x0 = 0, y0 = 0;
      if (url) await page.goto(url, {waitUntil: 'domcontentloaded'});
      const tab = {
        page, errors,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        waitFor: (fn, arg, timeout) => poll(tab, fn, arg, timeout),
        press: key => page.keyboard.press(key),
        click: (x, y) => page.mouse.click(x, y),
        async move(x, y, steps = 1) {
          for (let i = 1; i <= steps; ++i)
            await page.mouse.move(x0 + (x - x0) * i / steps, y0 + (y - y0) * i / steps);
          [x0, y0] = [x, y];
        },
        goto: address => page.goto(address, {waitUntil: 'domcontentloaded'}),
        close: () => context.close(),
      };
      return tab;
    },
    close: () => browser.close(),
  };
}

// A MiniBrowser that never comes up leaves the driver's new session waiting for ever.
const kSessionStartSeconds = 60;

const kSeleniumKeys = {ArrowDown: '\uE015', ArrowUp: '\uE013', ArrowLeft: '\uE012',
                       ArrowRight: '\uE014', Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004'};

async function webkitBrowser() {
  const {Builder} = await import('selenium-webdriver');
  const port = await freePort();
  // xvfb-run -a finds a free display; the group is ended as one.
  const driverProcess = spawn('xvfb-run', ['-a', '-s', '-screen 0 1400x1000x24',
                                           kWebKitDriver, `--port=${port}`],
                              {stdio: 'ignore', detached: true});
  const stopDriver = () => {
    try {
      process.kill(-driverProcess.pid, 'SIGTERM');
    } catch {}
  };
  const server = `http://127.0.0.1:${port}`;
  for (let i = 0;; ++i) {
    try {
      await fetch(`${server}/status`);
      break;
    } catch {
      if (i > 200) {
        stopDriver();
        throw new Error('WebKitWebDriver did not start');
      }
      await sleep(50);
    }
  }
  const sessions = [];
  return {
    async newTab(url, options = {}) {
      const driver = await inTime(new Builder().usingServer(server).withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': {binary: kMiniBrowser, args: ['--automation']},
      }).build(), kSessionStartSeconds,
          `MiniBrowser did not start within ${kSessionStartSeconds} s`);
      sessions.push(driver);
      if (options.viewport) {
        // The window's size such that the viewport has the size asked for.
        const inner = await driver.executeScript('return [innerWidth, innerHeight]');
        const outer = await driver.manage().window().getRect();
        await driver.manage().window().setRect({
          width: options.viewport.width + outer.width - inner[0],
          height: options.viewport.height + outer.height - inner[1]});
      }
      if (url) await driver.get(url);
      const errors = [];
      const tab = {
        driver, errors,
        evaluate: (fn, arg) => driver.executeScript(
            `return (${fn.toString()})(arguments[0]);`, arg === undefined ? null : arg),
        waitFor: (fn, arg, timeout) => poll(tab, fn, arg, timeout),
        async press(key) {
          const code = kSeleniumKeys[key] || key;
          await driver.actions().keyDown(code).keyUp(code).perform();
        },
        async click(x, y) {
          await driver.actions().move({x: Math.round(x), y: Math.round(y), origin: 'viewport'})
              .press().release().perform();
        },
        async move(x, y, steps = 1) {
          await driver.actions().move({x: Math.round(x), y: Math.round(y), origin: 'viewport',
                                       duration: 20 * steps}).perform();
        },
        goto: address => driver.get(address),
        async close() {
          sessions.splice(sessions.indexOf(driver), 1);
          await driver.quit().catch(() => {});
        },
      };
      return tab;
    },
    async close() {
      for (const driver of sessions.splice(0)) await driver.quit().catch(() => {});
      stopDriver();
    },
    // A driver that stopped answering: its display, driver and browsers end at once.
    kill() {
      sessions.splice(0);
      stopDriver();
      setTimeout(() => {
        try {
          process.kill(-driverProcess.pid, 'SIGKILL');
        } catch {}
      }, 2000).unref();
    },
  };
}

export async function openBrowser(engine) {
  if (engine === 'Chromium') return chromiumBrowser();
  if (engine === 'Firefox') return firefoxBrowser();
  if (engine === 'WebKit') return webkitBrowser();
  throw new Error(`no engine ${engine}: one of ${kEngines.join(', ')}`);
}
