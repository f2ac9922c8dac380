// Debian's Chromium driven by playwright-core, and the site served from a local port: what the
// web tests and the cost measurements share.
import {spawn} from 'node:child_process';
import {once} from 'node:events';
import net from 'node:net';
import {chromium} from 'playwright-core';

export const kChromium = process.env.ZINTAL_CHROMIUM || '/usr/bin/chromium';
export const kChromiumFlags = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

export async function freePort() {
  const server = net.createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const {port} = server.address();
  server.close();
  return port;
}

// Serves `folder` on 127.0.0.1; resolves once the server answers.
export async function serve(folder) {
  const port = await freePort();
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1',
                                   '--directory', folder], {stdio: 'ignore'});
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; ++i) {
    try {
      await fetch(url);
      return {url, stop: () => server.kill()};
    } catch {
      await new Promise(resolve => setTimeout(resolve, 50));
    }
  }
  server.kill();
  throw new Error(`the server on port ${port} did not start`);
}

// A fresh browser: playwright gives it a new profile of its own.
export async function launch() {
  const browser = await chromium.launch({executablePath: kChromium, args: kChromiumFlags});
  return {browser, close: () => browser.close()};
}
