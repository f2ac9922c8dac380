// A small static server for the web tests, on 127.0.0.1 only, with the few extra answers the
// page's issue fetch is tested against: a redirect to anywhere (/redirect?to=URL), and a large
// issue made as it is sent (/large.exe?mib=N[&chunked]: N MiB of zeros, the built-in issue
// last), with or without a Content-Length. Two servers are two origins.
import {once} from 'node:events';
import {createReadStream, readFileSync, statSync} from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm',
                '.png': 'image/png', '.webmanifest': 'application/manifest+json'};

export async function serveSite(folder) {
  const issue = readFileSync(path.join(folder, 'zintal01.dat'));
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    if (url.pathname === '/redirect') {
      response.writeHead(302, {Location: url.searchParams.get('to')});
      return response.end();
    }
    if (url.pathname === '/large.exe') {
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
          stop: () => new Promise(resolve => {
            server.closeAllConnections();
            server.close(resolve);
          })};
}
