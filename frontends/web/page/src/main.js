// The page around the reader: the wiring of its parts. The program's side is
// frontends/web/page_host.cpp; it calls Module.page.
import {followAddress, issueAsked, setAddress} from './address.js';
import {firstFrame, firstLit, now, presenter, shown, sleep} from './clock.js';
import {awaitInput, listenToKeys, nextEvent, waitingFor} from './input.js';
import {kIssueName} from './constants.js';
import {defaultIssue, issues} from './issue.js';
import {layOut} from './layout.js';
import {sayEnded, sayFailures, showMessage, showToolbar} from './messages.js';
import {listenToPointer} from './pointer.js';
import {loadProgram, startProgram} from './program.js';
import {listenToToolbar, toggleFullscreen} from './toolbar.js';
import {startServiceWorker} from './worker.js';

sayFailures();
const $ = id => document.getElementById(id);
const canvas = $('screen'), stage = $('stage'), view = $('view'), mirror = $('mirror');
const keys = $('keys'), hint = $('hint');
const served = location.protocol !== 'file:';

// First what the first frame waits for: the program's code starts compiling, and the issue
// downloads meanwhile (only from a served page); then what the program asks of the page, and
// the controls last.
const instantiateWasm = served ? loadProgram(showMessage) : null;
const issue = issues({
  showMessage,
  started: () => place.reset(),
  // A file of this device leaves no address behind.
  chosen: () => setAddress(url => {
    url.searchParams.delete('issue');
    url.hash = '';
  }),
});
const place = followAddress({hint, issueName: issue.issueName});
if (served) {
  const asked = issueAsked(hint);
  issue.fetchIssue(asked || defaultIssue(), asked ? '' : kIssueName);
}
const page = {
  now, sleep, awaitInput, waitingFor, nextEvent, firstFrame,
  awaitIssue: issue.awaitIssue,
  issueName: issue.issueName,
  issueBytes: issue.issueBytes,
  issue: issue.issue,
  read: issue.read,
  present: presenter(canvas),
  setText: text => mirror.textContent = text || '(a picture without text)',
  setPlace: place.setPlace,
  ended(code, said) {
    sayEnded(code, said, issue.fromDevice() ? issue.issueName() : '', mirror);
    if (issue.hasIssue()) $('again').focus();
  },
};
if (served) {
  window.Module = {
    page,
    instantiateWasm,
    printErr: text => console.warn(text),
    onAbort: what => showMessage(`The reader failed: ${what}`),
  };
  startProgram();
} else {
  showMessage('This page must be served by a web server, not opened from disk: run ' +
              'scripts/web.sh serve, or start any static web server in this folder ' +
              '(python3 -m http.server, say) and open the address it gives.');
}

const fit = layOut({stage, view, canvas, mirror, keys});
listenToKeys(() => toggleFullscreen(canvas));
const showKeys = listenToToolbar({canvas, mirror, keys, hint, fit, openFile: issue.openFile,
                                  again: issue.again});
listenToPointer({canvas, stage, view, where: place.where, touched: showKeys});
// The toolbar and the service worker come once the first frame is out (the toolbar once it is
// on the screen, or with the first lit frame if that comes sooner), so neither delays that
// frame; an issue that does not open must not keep the page from working offline.
const kNoFrameMs = 3000;
const framed = Promise.race([shown, new Promise(resolve => setTimeout(resolve, kNoFrameMs))]);
framed.then(() => requestAnimationFrame(() => setTimeout(showToolbar)));
firstLit.then(showToolbar);
if (served) {
  const loaded = new Promise(resolve => window.addEventListener('load', resolve));
  Promise.all([loaded, framed]).then(startServiceWorker);
}
// The stage's observer lays the screen out at the first rendering (and whenever it resizes),
// so nothing here makes the browser lay the page out before the program has started.
canvas.focus({preventScroll: true});
