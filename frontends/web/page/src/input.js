// Input, queued until the program takes it (a waiting program is resumed by the first), steps
// given as a reader presses keys, and the keyboard.
import {Kind, kReaderKeys} from './constants.js';

const events = [];
let inputWaiter = null, waitingSince = -1;
export function queue(event) {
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
export const nextEvent = () => events.shift();
// How long the program has been waiting for input with nothing queued; 0 when it runs.
export const waitingFor = () => waitingSince < 0 ? 0 : performance.now() - waitingSince;

// Steps given one at a time, each when the program has taken the last and waits again: an
// array of events, or a generator of such arrays that may look at where the reader is between
// them. Anything queued while the program pauses is taken in that pause.
let script = [];
function nextStep() {
  while (script.length) {
    const head = script[0];
    if (Array.isArray(head)) return script.shift();
    const {value, done} = head.next();
    if (!done) return value;
    script.shift();
  }
  return null;
}
export function follow(...steps) {
  script.push(...steps);
  if (inputWaiter && !events.length) nextStep()?.forEach(queue);
}
export function awaitInput() {
  if (!events.length) nextStep()?.forEach(queue);
  if (events.length) return null;
  waitingSince = performance.now();
  return new Promise(resolve => inputWaiter = resolve);
}
// A new run starts: nothing queued is for it.
export function clearInput() {
  events.length = 0;
  script = [];
}

// A key as the keyboard gives it: pressed, then released.
export const keyEvents = code => [{kind: Kind.key, a: 1, code}, {kind: Kind.key, a: 0, code}];
export const pressKey = code => keyEvents(code).forEach(queue);

// The keyboard: the reader's keys lose their default actions; the browser keeps Ctrl and Meta
// combinations, Tab, and the function keys' own meanings. Alt+Enter is `toggleFullscreen`.
export function listenToKeys(toggleFullscreen) {
  function onKey(event, down) {
    // The screen shows its focus once Tab has moved it, not when the page gives it focus.
    if (down && event.code === 'Tab') document.body.classList.add('tabbing');
    if (down && event.code === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (!kReaderKeys.has(event.code) || event.code === 'Tab') return;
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
}
