// The toolbar (Open issue…, Fullscreen, Save screen, Text, the Menu they fold into on narrow
// screens), files dropped on the page, and the on-screen keys, shown where the primary pointer
// is coarse or from the first touch on.
import {pressKey} from './input.js';

const $ = id => document.getElementById(id);
const kTouchHint = 'Touch: tap an entry · swipe sideways to turn pages, up or down for ' +
                   'the next or previous article · the on-screen keys are the keyboard\u2019s ' +
                   'arrows, Enter and Esc';

export function toggleFullscreen(canvas) {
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

// `openFile(file)` reads a file given; `again()` reads the last issue again; `fit()` lays the
// page out again. Returns showKeys().
export function listenToToolbar({canvas, mirror, keys, hint, openFile, again, fit}) {
  function showKeys() {
    if (!keys.hidden) return;
    keys.hidden = false;
    hint.textContent = kTouchHint;
    fit();
  }
  keys.addEventListener('click', event => {
    const button = event.target.closest('button');
    if (button) pressKey(button.dataset.code);
  });
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches) showKeys();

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
  $('fullscreen').addEventListener('click', () => toggleFullscreen(canvas));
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
    again();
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
  return showKeys;
}
