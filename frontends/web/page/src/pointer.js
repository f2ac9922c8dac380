// The pointer and touch. Over the screen the pointer points where it is; beyond the screen's
// sides its motion counts as a mouse's would, so pushing against an edge goes on turning pages.
// A tap is the left button where it lands; a sideways swipe over the screen turns the page (a
// left swipe is Right), an upright one in an article steps to the next article (an up swipe is
// Down). A swipe is a gesture: it never moves the reader's pointer. A touch that starts beside
// the screen does nothing.
import {Kind} from './constants.js';
import {follow, pressKey, queue} from './input.js';

const kWidth = 640, kHeight = 480;
const kSwipe = 30;  // CSS pixels a finger moves before it is a swipe
const kButtons = [0, 2, 1];  // the page's left, middle, right to the driver's 0, 2, 1

// `where()` is the reader's place (null, an article's or a contents page's); `touched()` is
// called at every touch.
export function listenToPointer({canvas, stage, view, where, touched}) {
  function place(event) {
    const box = canvas.getBoundingClientRect();
    const x = (event.clientX - box.left) * kWidth / box.width;
    const y = (event.clientY - box.top) * kHeight / box.height;
    return {x, y, inside: x >= 0 && x < kWidth && y >= 0 && y < kHeight, scale: box.width / kWidth};
  }
  let carryX = 0, carryY = 0;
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

  let touch = null;
  function touchStart(event) {
    touched();
    const at = place(event);
    if (!at.inside || touch) return;
    event.preventDefault();
    touch = {id: event.pointerId, x: event.clientX, y: event.clientY, at};
  }
  // A tap: the pointer goes where the finger was, as a mouse would hover there first, and
  // stays put while the bar moves toward it (one entry a poll); then the button.
  function* tap(x, y) {
    yield [{kind: Kind.pointerTo, a: x, b: y}];
    for (let before = where()?.selected; ; before = where()?.selected) {
      yield [{kind: Kind.pointerBy, a: 0, b: 0}];
      if (where()?.selected === before) break;
    }
    yield [{kind: Kind.button, a: 0, b: 1}, {kind: Kind.button, a: 0, b: 0}];
  }
  function touchEnd(event) {
    if (!touch || touch.id !== event.pointerId) return;
    const dx = event.clientX - touch.x, dy = event.clientY - touch.y, {at} = touch;
    touch = null;
    if (Math.abs(dx) < kSwipe && Math.abs(dy) < kSwipe) {
      follow(tap(Math.floor(at.x), Math.floor(at.y)));
      canvas.focus();
    } else if (Math.abs(dx) >= Math.abs(dy)) {
      pressKey(dx < 0 ? 'ArrowRight' : 'ArrowLeft');
    } else if (where()?.article) {
      pressKey(dy < 0 ? 'ArrowDown' : 'ArrowUp');
    }
  }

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
}
