// Issues: read by address (only their last kIssueBytes bytes kept, refused past kMostBytes or
// when sent on to another site), from a file of this device, or again; each goes into the
// program's file system between runs, and one read by address is kept for reading offline.
import {Kind, kIssueBytes, kIssueName} from './constants.js';
import {firstFrame} from './clock.js';
import {clearInput, queue} from './input.js';

const kMostBytes = 64 * 1024 * 1024;
const kWholeBytes = 1024 * 1024;  // read in one piece up to this length
const kIssueCache = 'zintal-issues';

// The issue the page opens without ?issue=: the page names it (<meta name="zintal-issue">, so a
// copy of the page elsewhere can point at another), else the one beside it.
export const defaultIssue = () =>
    document.querySelector('meta[name="zintal-issue"]')?.content || 'zintal01.dat';

// `showMessage(text)` says what failed ('' takes the message away); `started()` is called as
// each issue starts, `chosen()` when a file of this device is about to be read.
export function issues({showMessage, started, chosen}) {
  let pendingIssue = null, lastIssue = null, issueWaiter = null, running = false;
  // Where the open issue came from: its file name, and whether it came from this device.
  let issueName = kIssueName, fromDevice = false;

  function read(bytes) {
    if (firstFrame.issue < 0) firstFrame.issue = performance.now();
    pendingIssue = bytes;
    showMessage('');
    if (issueWaiter) {
      const resolve = issueWaiter;
      issueWaiter = null;
      resolve();
    } else if (running) {
      queue({kind: Kind.newIssue});
    }
  }
  // The program asks for the next issue; it then takes its bytes (issue()).
  async function awaitIssue() {
    if (firstFrame.ready < 0) firstFrame.ready = performance.now();
    running = false;
    while (!pendingIssue) await new Promise(resolve => issueWaiter = resolve);
    lastIssue = pendingIssue;
    pendingIssue = null;
    clearInput();
    started();
    running = true;
  }

  const lastBytes = bytes => bytes.slice(Math.max(0, bytes.length - kIssueBytes));

  // The last kIssueBytes of a stream, keeping no more than that; refused past kMostBytes.
  async function readTail(body) {
    const tail = new Uint8Array(kIssueBytes);
    let total = 0;
    const reader = body.getReader();
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      total += value.length;
      if (total > kMostBytes) {
        reader.cancel().catch(() => {});
        throw new Error(`it is larger than ${kMostBytes / 1048576} MiB`);
      }
      const chunk = value.length > kIssueBytes ? value.subarray(value.length - kIssueBytes) : value;
      tail.copyWithin(0, chunk.length);
      tail.set(chunk, kIssueBytes - chunk.length);
    }
    return tail.slice(kIssueBytes - Math.min(total, kIssueBytes));
  }

  // An issue read by address reads offline afterwards: its tail goes into a cache of its own
  // (the page's own issue is kept by the service worker already).
  function keepForOffline(url, bytes) {
    if (!window.caches || url.href === new URL(defaultIssue(), location.href).href) return;
    caches.open(kIssueCache)
        .then(cache => cache.put(url.href, new Response(bytes, {
          headers: {'Content-Type': 'application/octet-stream'}})))
        .catch(() => {});
  }

  async function fetchIssue(address, name) {
    let url;
    try {
      url = new URL(address, location.href);
    } catch {
      return showMessage(`Can't read the issue address ${address}`);
    }
    if (url.origin !== location.origin) {
      return showMessage(`Issues are read from this site only, not from ${url.href}`);
    }
    try {
      // Same-site to the end: a redirect to another site fails the fetch, and the final
      // address is checked again.
      const response = await fetch(url, {mode: 'same-origin'});
      if (new URL(response.url || url.href).origin !== location.origin) {
        response.body?.cancel().catch(() => {});
        return showMessage(`Can't load ${url.href}: it was sent on to another site`);
      }
      if (!response.ok) {
        return showMessage(`Can't load ${url.href}: HTTP ${response.status} ${response.statusText}`);
      }
      const length = Number(response.headers.get('Content-Length'));
      if (length > kMostBytes) {
        response.body?.cancel().catch(() => {});
        return showMessage(`Can't load ${url.href}: it is larger than ${kMostBytes / 1048576} MiB`);
      }
      // A body of a known, small length, sent as it is, comes in one piece: the page is not
      // woken for each part of it while the program starts. Any other is read as a stream.
      const whole = length > 0 && length <= kWholeBytes && !response.headers.has('Content-Encoding');
      const bytes = whole ? lastBytes(new Uint8Array(await response.arrayBuffer()))
                          : await readTail(response.body);
      let last = url.pathname.split('/').pop();
      try {
        last = decodeURIComponent(last);
      } catch {}
      issueName = name || last || url.href;
      fromDevice = false;
      read(bytes);
      keepForOffline(url, bytes);
    } catch (e) {
      const why = e.name === 'TypeError' && e.message.match(/fetch|network/i)
                      ? `${e.message} (not reachable, or sent on to another site)` : e.message;
      showMessage(`Can't load ${url.href}: ${why}`);
    }
  }

  // A file of this device: only its tail is read, whatever its size.
  async function openFile(file) {
    if (!file) return false;
    try {
      const bytes = new Uint8Array(await file.slice(Math.max(0, file.size - kIssueBytes)).arrayBuffer());
      issueName = file.name || 'an issue file';
      fromDevice = true;
      chosen();
      read(bytes);
      return true;
    } catch (e) {
      showMessage(`Can't read ${file.name}: ${e.message}`);
      return false;
    }
  }

  return {
    read, awaitIssue, fetchIssue, openFile,
    again: () => lastIssue && read(lastIssue),
    hasIssue: () => Boolean(lastIssue),
    issueName: () => issueName,
    issueBytes: () => lastIssue ? lastIssue.length : 0,
    issue: () => lastIssue,
    fromDevice: () => fromDevice,
  };
}
