// The page around the reader: its clock, the input it queues for the program, the canvas the
// screen goes to, the text mirror, and the issue files it is given. The program's side is
// frontends/web/page_host.cpp; it calls Module.page.
'use strict';

var Module = (() => {
  const kWidth = 640, kHeight = 480;
  const kIssueFolder = '/issue', kIssueName = 'zintal01.exe';
  const kBuiltInIssue = 'zintal01.dat';
  const Kind = {key: 1, pointerTo: 2, pointerBy: 3, button: 4, focusLost: 5, newIssue: 6};

  const $ = id => document.getElementById(id);
  const canvas = $('screen'), stage = $('stage'), mirror = $('mirror');
  const context = canvas.getContext('2d', {alpha: false});

  // When the page got going, for measuring: the program ready for an issue, the first issue's
  // bytes in hand, the first frame shown and the first with anything lit.
  const firstFrame = {ready: -1, issue: -1, any: -1, lit: -1};

  // The clock stands still while the tab is hidden, so nothing is owed when it comes back.
  let pausedMs = 0;
  let hiddenAt = document.hidden ? performance.now() : -1;
  let visibleWaiters = [];
  const now = () => (hiddenAt >= 0 ? hiddenAt : performance.now()) - pausedMs;
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (hiddenAt < 0) hiddenAt = performance.now();
    } else if (hiddenAt >= 0) {
      pausedMs += performance.now() - hiddenAt;
      hiddenAt = -1;
      const waiters = visibleWaiters;
      visibleWaiters = [];
      waiters.forEach(resolve => resolve());
    }
  });
  const visible = () => document.hidden ? new Promise(r => visibleWaiters.push(r)) : null;

  async function sleep(ms) {
    const until = now() + ms;
    for (;;) {
      await visible();
      const left = until - now();
      if (left <= 0) return;
      await new Promise(resolve => setTimeout(resolve, left));
    }
  }

  // Input, queued until the program takes it; a waiting program is resumed by the first.
  const events = [];
  let inputWaiter = null, waitingSince = -1;
  function queue(event) {
    const last = events[events.length - 1];
    if (last && last.kind === event.kind && event.kind === Kind.pointerTo) {
      events[events.length - 1] = event;  // only the latest place matters
    } else {
      events.push(event);
    }
    if (inputWaiter) {
      const resolve = inputWaiter;
      inputWaiter = null;
      waitingSince = -1;
      resolve();
    }
  }
  function awaitInput() {
    if (events.length) return null;
    waitingSince = performance.now();
    return new Promise(resolve => inputWaiter = resolve);
  }

  // Issues: the file goes into the program's folder between runs.
  let pendingIssue = null, lastIssue = null, issueWaiter = null, running = false;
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
  async function awaitIssue() {
    if (firstFrame.ready < 0) firstFrame.ready = performance.now();
    running = false;
    while (!pendingIssue) await new Promise(resolve => issueWaiter = resolve);
    lastIssue = pendingIssue;
    pendingIssue = null;
    const FS = Module.FS;
    if (!FS.analyzePath(kIssueFolder).exists) FS.mkdir(kIssueFolder);
    FS.writeFile(`${kIssueFolder}/${kIssueName}`, lastIssue);
    events.length = 0;
    running = true;
    return kIssueFolder;
  }
  async function fetchIssue(address) {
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
      const response = await fetch(url);
      if (!response.ok) {
        return showMessage(`Can't load ${url.href}: HTTP ${response.status} ${response.statusText}`);
      }
      read(new Uint8Array(await response.arrayBuffer()));
    } catch (e) {
      showMessage(`Can't load ${url.href}: ${e.message}`);
    }
  }
  async function openFile(file) {
    if (file) read(new Uint8Array(await file.arrayBuffer()));
  }

  // What the page shows.
  function present(rgba, first, count) {
    context.putImageData(new ImageData(rgba, kWidth, count), 0, first);
    if (firstFrame.any < 0) firstFrame.any = performance.now();
    if (firstFrame.lit < 0) {
      for (let i = 0; i < rgba.length; i += 4) {
        if (rgba[i] | rgba[i + 1] | rgba[i + 2]) {
          firstFrame.lit = performance.now();
          break;
        }
      }
    }
  }
  function setText(text) {
    mirror.textContent = text || '(a picture without text)';
  }
  function showMessage(text, offerAgain = false) {
    $('message-text').textContent = text;
    $('message').hidden = !text;
    $('again').hidden = !offerAgain;
  }
  function ended(code, console) {
    const said = console.trim();
    if (code === 0) {
      showMessage(said ? `The reader has ended.\n${said}` : 'The reader has ended.', true);
    } else {
      showMessage(said || `The reader stopped with exit code ${code}.`, true);
    }
    setText('');
    mirror.textContent = $('message-text').textContent;
    if (lastIssue) $('again').focus();
  }

  // The canvas at the largest whole number of device pixels per screen pixel that fits.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth * ratio / kWidth,
                                                  stage.clientHeight * ratio / kHeight)));
    canvas.style.width = `${kWidth * scale / ratio}px`;
    canvas.style.height = `${kHeight * scale / ratio}px`;
  }
  new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', fit);

  // Keys: the reader's keys lose their default actions; the browser keeps Ctrl and Meta
  // combinations, Tab, and the function keys' own meanings.
  let readerKeys = new Set();
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().then(() => {
        // In fullscreen Esc still goes to the reader; holding it leaves fullscreen.
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']);
      }, () => {});
    }
    canvas.focus();
  }
  function onKey(event, down) {
    if (down && event.code === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (!readerKeys.has(event.code) || event.code === 'Tab') return;
    const onControl = event.target instanceof Element &&
                      event.target.closest('button, input, label, a');
    if (onControl && event.code !== 'Escape') return;
    if (down && (event.ctrlKey || event.metaKey)) return;
    if (!/^F\d+$/.test(event.code)) event.preventDefault();
    if (!event.repeat) queue({kind: Kind.key, a: down ? 1 : 0, code: event.code});
  }
  window.addEventListener('keydown', e => onKey(e, true));
  window.addEventListener('keyup', e => onKey(e, false));
  window.addEventListener('blur', () => queue({kind: Kind.focusLost}));

  // The pointer: over the screen it points where it is; beyond the screen's sides its motion
  // counts as a mouse's would, so pushing against an edge goes on turning pages.
  let carryX = 0, carryY = 0;
  function place(event) {
    const box = canvas.getBoundingClientRect();
    const x = (event.clientX - box.left) * kWidth / box.width;
    const y = (event.clientY - box.top) * kHeight / box.height;
    return {x, y, inside: x >= 0 && x < kWidth && y >= 0 && y < kHeight, scale: box.width / kWidth};
  }
  function point(event) {
    const at = place(event);
    if (at.inside) {
      carryX = carryY = 0;
      queue({kind: Kind.pointerTo, a: Math.floor(at.x), b: Math.floor(at.y)});
      return;
    }
    carryX += event.movementX / at.scale;
    carryY += event.movementY / at.scale;
    const dx = Math.trunc(carryX), dy = Math.trunc(carryY);
    carryX -= dx;
    carryY -= dy;
    if (dx || dy) queue({kind: Kind.pointerBy, a: dx, b: dy});
  }
  const kButtons = [0, 2, 1];  // the page's left, middle, right to the driver's 0, 2, 1
  stage.addEventListener('pointermove', point);
  stage.addEventListener('pointerdown', event => {
    if (event.target !== canvas && event.target !== stage) return;
    event.preventDefault();
    canvas.focus();
    point(event);
    if (event.button <= 2) queue({kind: Kind.button, a: kButtons[event.button], b: 1});
  });
  window.addEventListener('pointerup', event => {
    if (event.button <= 2) queue({kind: Kind.button, a: kButtons[event.button], b: 0});
  });
  stage.addEventListener('contextmenu', event => event.preventDefault());

  // The bar's buttons, and files dropped on the page.
  $('file').addEventListener('change', event => {
    openFile(event.target.files[0]);
    event.target.value = '';
  });
  $('fullscreen').addEventListener('click', toggleFullscreen);
  let saved = 0;
  $('save').addEventListener('click', () => canvas.toBlob(blob => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = `zintal${String(++saved).padStart(3, '0')}.png`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    canvas.focus();
  }, 'image/png'));
  $('text').addEventListener('click', event => {
    const shown = mirror.classList.toggle('hidden') === false;
    event.target.setAttribute('aria-pressed', String(shown));
    fit();
  });
  $('again').addEventListener('click', () => {
    if (lastIssue) read(lastIssue);
    canvas.focus();
  });
  window.addEventListener('dragover', event => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  window.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  window.addEventListener('drop', event => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    openFile(event.dataTransfer.files[0]);
  });

  fit();
  canvas.focus();
  fetchIssue(new URLSearchParams(location.search).get('issue') || kBuiltInIssue);

  return {
    page: {
      now,
      sleep,
      awaitInput,
      // How long the program has been waiting for input with nothing queued; 0 when it runs.
      waitingFor: () => waitingSince < 0 ? 0 : performance.now() - waitingSince,
      awaitIssue,
      nextEvent: () => events.shift(),
      setReaderKeys: codes => readerKeys = new Set(codes.split(' ')),
      present,
      setText,
      ended,
      firstFrame,
      read,
    },
    printErr: text => console.warn(text),
    onAbort: what => showMessage(`The reader failed: ${what}`),
  };
})();
