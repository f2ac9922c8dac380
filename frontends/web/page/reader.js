// The page around the reader: its clock, the input it queues for the program, the canvas the
// screen goes to, the text mirror, and the issue files it is given. The program's side is
// frontends/web/page_host.cpp; it calls Module.page.
'use strict';

var Module = (() => {
  const kWidth = 640, kHeight = 480;
  const kIssueFolder = '/issue', kIssueName = 'zintal01.exe';
  const kBuiltInIssue = 'zintal01.dat', kBuiltInName = 'zintal01.exe';
  const kReaderName = 'zintal reader';
  // The reader takes an issue's last bytes; more than the cap is not read at all.
  const kIssueBytes = 145577, kMostBytes = 64 * 1024 * 1024;
  const kIssueCache = 'zintal-issues';
  const kFirstArticle = 1, kLastArticle = 31, kGridRows = 20;
  const Kind = {key: 1, pointerTo: 2, pointerBy: 3, button: 4, focusLost: 5, newIssue: 6};

  const $ = id => document.getElementById(id);
  const canvas = $('screen'), stage = $('stage'), view = $('view'), mirror = $('mirror');
  const keys = $('keys'), hint = $('hint');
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
  // Steps given one at a time, each when the program has taken the last and waits again, as a
  // reader presses keys: anything queued while the program pauses is taken in that pause.
  let script = [];
  function follow(steps) {
    script.push(...steps);
    if (inputWaiter && !events.length) script.shift().forEach(queue);
  }
  function awaitInput() {
    if (!events.length && script.length) script.shift().forEach(queue);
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
    script = [];
    running = true;
    return kIssueFolder;
  }
  // Where the open issue came from: its file name, and whether it came from this device.
  let issueName = kBuiltInName, fromDevice = false;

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
  function setAddress(change) {
    const url = new URL(location.href);
    change(url);
    if (url.href !== location.href) history.replaceState(history.state, '', url);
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
      const bytes = await readTail(response.body);
      issueName = name || decodeURIComponent(url.pathname.split('/').pop()) || url.href;
      fromDevice = false;
      read(bytes);
      keepForOffline(url, bytes);
    } catch (e) {
      const why = e.name === 'TypeError' && e.message.match(/fetch|network/i)
                      ? `${e.message} (not reachable, or sent on to another site)` : e.message;
      showMessage(`Can't load ${url.href}: ${why}`);
    }
  }
  // An issue read by address reads offline afterwards: its tail goes into a cache of its own.
  function keepForOffline(url, bytes) {
    if (!window.caches || url.pathname.endsWith(`/${kBuiltInIssue}`)) return;
    caches.open(kIssueCache)
        .then(cache => cache.put(url.href, new Response(bytes, {
          headers: {'Content-Type': 'application/octet-stream'}})))
        .catch(() => {});
  }
  async function openFile(file) {
    if (!file) return;
    try {
      const bytes = new Uint8Array(await file.slice(Math.max(0, file.size - kIssueBytes)).arrayBuffer());
      issueName = file.name || 'an issue file';
      fromDevice = true;
      setAddress(url => {
        url.searchParams.delete('issue');
        url.hash = '';
      });
      read(bytes);
    } catch (e) {
      showMessage(`Can't read ${file.name}: ${e.message}`);
    }
  }

  // What the page shows.
  let frameShown;
  const shown = new Promise(resolve => frameShown = resolve);
  function present(rgba, first, count, lit) {
    context.putImageData(new ImageData(rgba, kWidth, count), 0, first);
    if (firstFrame.any < 0) {
      firstFrame.any = performance.now();
      frameShown();
    }
    if (lit && firstFrame.lit < 0) firstFrame.lit = performance.now();
  }
  function setText(text) {
    mirror.textContent = text || '(a picture without text)';
  }
  function showMessage(text, offerAgain = false) {
    $('message-text').textContent = text;
    $('message').hidden = !text;
    $('again').hidden = !offerAgain;
  }
  const kReadPastEnd = 100;  // the run-time error of a read past a file's end
  function ended(code, console) {
    let said = console.trim();
    // The page read all of a file shorter than an issue, so it knows the file's size.
    if (code === kReadPastEnd && lastIssue && lastIssue.length < kIssueBytes) {
      const bytes = n => n.toLocaleString('en-US');
      said += `${said ? '\n' : ''}${issueName} is ${bytes(lastIssue.length)} ` +
              `byte${lastIssue.length === 1 ? '' : 's'}, shorter than an issue (its data alone are ` +
              `${bytes(kIssueBytes)} bytes): not an issue, or one cut short`;
    }
    if (fromDevice) said += `${said ? '\n' : ''}(${issueName} came from this device.)`;
    if (code === 0) {
      showMessage(said ? `The reader has ended.\n${said}` : 'The reader has ended.', true);
    } else {
      showMessage(said || `The reader stopped with exit code ${code}.`, true);
    }
    setText('');
    mirror.textContent = $('message-text').textContent;
    if (lastIssue) $('again').focus();
  }

  // The screen at the largest 4:3 size the stage leaves it: whole device pixels per screen
  // pixel where the largest whole multiple fills at least kWholeEnough of the space, else all
  // of it (still nearest-neighbour). The keys and the text take their room first: the keys
  // below the screen when the stage is tall, beside it when wide; the text beside the screen
  // or below it, whichever leaves the screen larger.
  const kWholeEnough = 0.85, kTextWidth = 340, kTextHeight = 150, kGap = 8;
  function screenScale(width, height) {
    const ratio = window.devicePixelRatio || 1;
    const most = Math.min(width * ratio / kWidth, height * ratio / kHeight);
    const whole = Math.floor(most);
    return (whole >= 1 && whole / most >= kWholeEnough ? whole : most) / ratio;
  }
  function fit() {
    let width = stage.clientWidth, height = stage.clientHeight;
    const tall = height > width;
    stage.classList.toggle('tall', tall);
    if (!keys.hidden) {
      if (tall) height -= keys.offsetHeight + kGap;
      else width -= keys.offsetWidth + kGap;
    }
    const textShown = !mirror.classList.contains('hidden');
    let stacked = false, scale = screenScale(width, height);
    if (textShown) {
      const beside = screenScale(width - kTextWidth - kGap, height);
      const below = screenScale(width, height - kTextHeight - kGap);
      stacked = below > beside;
      scale = Math.max(beside, below);
    }
    scale = Math.max(scale, 0.1);
    view.classList.toggle('stacked', stacked);
    const screenWidth = kWidth * scale, screenHeight = kHeight * scale;
    canvas.style.width = `${screenWidth}px`;
    canvas.style.height = `${screenHeight}px`;
    if (textShown) {
      mirror.style.width = stacked ? `${Math.max(screenWidth, Math.min(width, 640))}px`
                                   : `${Math.max(kTextWidth, width - screenWidth - kGap)}px`;
      mirror.style.height = stacked ? `${Math.max(kTextHeight, height - screenHeight - kGap)}px`
                                    : `${screenHeight}px`;
    } else {
      mirror.style.width = mirror.style.height = '';
    }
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
    // The screen shows its focus once Tab has moved it, not when the page gives it focus.
    if (down && event.code === 'Tab') document.body.classList.add('tabbing');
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
  stage.addEventListener('pointermove', event => {
    if (event.pointerType !== 'touch') point(event);
  });
  stage.addEventListener('pointerdown', event => {
    document.body.classList.remove('tabbing');
    if (event.target !== canvas && event.target !== stage && event.target !== view) return;
    if (event.pointerType === 'touch') return touchStart(event);
    event.preventDefault();
    canvas.focus();
    point(event);
    if (event.button <= 2) queue({kind: Kind.button, a: kButtons[event.button], b: 1});
  });
  window.addEventListener('pointerup', event => {
    if (event.pointerType === 'touch') return touchEnd(event);
    if (event.button <= 2) queue({kind: Kind.button, a: kButtons[event.button], b: 0});
  });
  window.addEventListener('pointercancel', () => touch = null);
  stage.addEventListener('contextmenu', event => event.preventDefault());

  // A key as the keyboard gives it: pressed, then released.
  const keyEvents = code => [{kind: Kind.key, a: 1, code}, {kind: Kind.key, a: 0, code}];
  function pressKey(code) {
    keyEvents(code).forEach(queue);
  }

  // Touch: a tap is the left button where it lands; a sideways swipe over the screen turns the
  // page (a left swipe is Right), an upright one in an article steps to the next article (an
  // up swipe is Down). A touch that starts beside the screen does nothing.
  const kSwipe = 30;  // CSS pixels a finger moves before it is a swipe
  let touch = null;
  function touchStart(event) {
    showKeys();
    const at = place(event);
    if (!at.inside || touch) return;
    event.preventDefault();
    touch = {id: event.pointerId, x: event.clientX, y: event.clientY, at};
    // The reader's pointer goes where the finger is, as a mouse would hover there first.
    queue({kind: Kind.pointerTo, a: Math.floor(at.x), b: Math.floor(at.y)});
  }
  function touchEnd(event) {
    if (!touch || touch.id !== event.pointerId) return;
    const dx = event.clientX - touch.x, dy = event.clientY - touch.y;
    touch = null;
    if (Math.abs(dx) < kSwipe && Math.abs(dy) < kSwipe) {
      // The bar moves one entry at each poll: the pointer stays put for as many polls as it
      // may need to reach the entry under the finger before the button goes down.
      follow([...Array(kGridRows).fill([{kind: Kind.pointerBy, a: 0, b: 0}]),
              [{kind: Kind.button, a: 0, b: 1}, {kind: Kind.button, a: 0, b: 0}]]);
      canvas.focus();
    } else if (Math.abs(dx) >= Math.abs(dy)) {
      pressKey(dx < 0 ? 'ArrowRight' : 'ArrowLeft');
    } else if (onScreen.article) {
      pressKey(dy < 0 ? 'ArrowDown' : 'ArrowUp');
    }
  }

  // The on-screen keys: where the primary pointer is coarse, or from the first touch on.
  function showKeys() {
    if (!keys.hidden) return;
    keys.hidden = false;
    hint.textContent = kTouchHint;
    fit();
  }
  const kTouchHint = 'Touch: tap an entry · swipe sideways to turn pages, up or down for ' +
                     'the next or previous article · the on-screen keys are the keyboard\u2019s ' +
                     'arrows, Enter and Esc';
  keys.addEventListener('click', event => {
    const button = event.target.closest('button');
    if (button) pressKey(button.dataset.code);
  });
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches) showKeys();

  // The bar's buttons, and files dropped on the page.
  $('file').addEventListener('change', event => {
    openFile(event.target.files[0]);
    event.target.value = '';
  });
  $('open').addEventListener('click', () => $('file').click());
  $('menu').addEventListener('click', event => {
    const open = $('tools').classList.toggle('open');
    event.currentTarget.setAttribute('aria-expanded', String(open));
    fit();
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

  // Where the reader is, in the address and the title: #article=N while article N is shown,
  // no fragment on the contents page; ?issue= stays while that issue is open.
  const onScreen = {article: 0, contents: false};
  let wantedArticle = 0;
  function setPlace(article, detail) {
    onScreen.article = article;
    onScreen.contents = !article && / \(selected\)$/m.test(mirror.textContent);
    if (article) {
      document.title = `${detail} — ${issueName} — ${kReaderName}`;
      if (!wantedArticle) setAddress(url => url.hash = `article=${article}`);
    } else if (onScreen.contents) {
      document.title = `${issueName} — ${kReaderName}`;
      if (wantedArticle) {
        goToArticle(wantedArticle, detail);
        wantedArticle = 0;
      } else {
        setAddress(url => url.hash = '');
      }
    }
  }
  // Opens article n from the contents page as it first appears (its first page, entry 1
  // selected) with the keys a reader would press: Right to its page, Down to it, Enter.
  function goToArticle(n, pages) {
    const page = pages.split(' ').map(range => range.split('-').map(Number))
                     .findIndex(([first, last]) => first && first <= n && n <= last);
    if (page < 0) return;
    const first = Number(pages.split(' ')[page].split('-')[0]);
    follow([...Array(page).fill(keyEvents('ArrowRight')),
            ...Array(n - first).fill(keyEvents('ArrowDown')), keyEvents('Enter')]);
  }
  function articleAsked() {
    const match = location.hash.match(/^#article=(.*)$/);
    if (!match) return 0;
    const n = /^\d+$/.test(match[1]) ? Number(match[1]) : NaN;
    if (n >= kFirstArticle && n <= kLastArticle) return n;
    hint.textContent = `#article=${decodeURIComponent(match[1])} is not an article ` +
                       `(${kFirstArticle}..${kLastArticle}), so it was ignored.`;
    setAddress(url => url.hash = '');
    return 0;
  }

  // Installable and offline: the service worker keeps this build's files; a new build's worker
  // waits until this page has loaded, then takes over for the next load.
  function startServiceWorker() {
    if (!navigator.serviceWorker) return;
    navigator.serviceWorker.register('sw.js').then(registration => {
      const activate = () => registration.waiting?.postMessage('activate');
      activate();
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker?.addEventListener('statechange', () => {
          if (worker.state === 'installed') activate();
        });
      });
    }, e => console.warn(`The page works online only: ${e.message}`));
  }

  // The program's code compiles while its script loads and the issue downloads; the service
  // worker starts once the first frame is out, so its copying never delays that frame.
  let compiled = null;
  if (location.protocol === 'file:') {
    showMessage('This page must be served by a web server, not opened from disk: run ' +
                'scripts/web.sh serve, or start any static web server in this folder ' +
                '(python3 -m http.server, say) and open the address it gives.');
  } else {
    compiled = compileProgram();
    const program = document.createElement('script');
    program.src = 'zintal.js';
    program.async = true;
    document.body.append(program);
    wantedArticle = articleAsked();
    const asked = new URLSearchParams(location.search).get('issue');
    fetchIssue(asked || kBuiltInIssue, asked ? '' : kBuiltInName);
    const loaded = new Promise(resolve => window.addEventListener('load', resolve));
    const kNoFrameMs = 3000;  // an issue that does not open must not keep the page from working offline
    Promise.all([loaded, Promise.race([shown, new Promise(r => setTimeout(r, kNoFrameMs))])])
        .then(startServiceWorker);
  }
  fit();
  canvas.focus();

  function compileProgram() {
    const kCode = 'zintal.wasm';
    const bytes = () => fetch(kCode, {credentials: 'same-origin'}).then(response => {
      if (!response.ok) throw new Error(`${kCode}: HTTP ${response.status}`);
      return response.arrayBuffer();
    });
    // Streaming needs the server to call the file application/wasm; else it is read whole.
    const streamed = WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(fetch(kCode, {credentials: 'same-origin'}))
        : Promise.reject(new Error('no streaming compilation'));
    return streamed.catch(() => bytes().then(code => WebAssembly.compile(code)));
  }
  // The program's instantiation, from the module compiled above.
  function instantiateWasm(imports, receiveInstance) {
    compiled.then(module => WebAssembly.instantiate(module, imports)
                                .then(instance => receiveInstance(instance, module)))
        .catch(e => showMessage(`The reader failed: its code did not load (${e.message})`));
    return {};
  }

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
      setPlace,
      ended,
      firstFrame,
      read,
    },
    instantiateWasm,
    printErr: text => console.warn(text),
    onAbort: what => showMessage(`The reader failed: ${what}`),
  };
})();
