// A small static server for the web tests, on 127.0.0.1 only, sending what docs/hosting.md
// asks of a host: the strict Content-Security-Policy with every answer, no-cache for the page
// and its worker (with `immutable`, a year for everything else, as a host may). Beside the site
// it has the few extra answers the page's issue fetch is tested against: a redirect to anywhere
// (/redirect?to=URL), and a large issue made as it is sent (/large.exe?mib=N[&chunked]: N MiB
// of zeros, the built-in issue last), with or without a Content-Length. Two servers are two
// origins; setFolder() puts another build in the site's place. The cost measurements serve a
// page of their own without the policy ({policy: false}).
import {once} from 'node:events';
import {createReadStream, readFileSync, statSync} from 'node:fs';
import http from 'node:http';
import path from 'node:path';

export const kPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; " +
                       "style-src 'self'; img-src 'self' data: blob:; connect-src 'self'; " +
                       "worker-src 'self'; manifest-src 'self'";
const kTypes = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm',
                '.png': 'image/png', '.webmanifest': 'application/manifest+json'};

export async function serveSite(folder, {immutable = false, policy = true} = {}) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    if (policy) response.setHeader('Content-Security-Policy', kPolicy);
    const fresh = /(^|\/)(index\.html|sw\.js)?$/.test(url.pathname);
    response.setHeader('Cache-Control', fresh ? 'no-cache'
                                              : immutable ? 'max-age=31536000, immutable' : 'no-cache');
    if (url.pathname === '/redirect') {
      response.writeHead(302, {Location: url.searchParams.get('to')});
      return response.end();
    }
    if (url.pathname === '/large.exe') {
      const issue = readFileSync(path.join(folder, 'zintal01.dat'));
      const total = Number(url.searchParams.get('mib')) * 1048576;
      const headers = {'Content-Type': 'application/octet-stream'};
      if (!url.searchParams.has('chunked')) headers['Content-Length'] = String(total);
      response.writeHead(200, headers);
      const zeros = Buffer.alloc(1048576);
      let left = total - issue.length;
      const more = () => {
        while (left > 0) {
          const n = Math.min(left, zeros.length);
          left -= n;
          if (!response.write(zeros.subarray(0, n))) return response.once('drain', more);
        }
        response.end(issue);
      };
      response.on('error', () => {});
      request.socket.on('close', () => left = 0);
      return more();
    }
    const file = path.join(folder, path.normalize(decodeURIComponent(url.pathname)));
    let name = file;
    try {
      if (statSync(name).isDirectory()) name = path.join(name, 'index.html');
      const size = statSync(name).size;
      response.writeHead(200, {'Content-Type': kTypes[path.extname(name)] ||
                                   'application/octet-stream', 'Content-Length': size});
      createReadStream(name).pipe(response);
    } catch {
      response.writeHead(404, {'Content-Type': 'text/plain'});
      response.end('not found');
    }
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return {url: `http://127.0.0.1:${server.address().port}/`,
          setFolder: other => folder = other,
          stop: () => new Promise(resolve => {
            server.closeAllConnections();
            server.close(resolve);
          })};
}
