// The page's clock, which stands still while the tab is hidden (so nothing is owed when it
// comes back), and the frames the program puts on the canvas.
const kWidth = 640;

let pausedMs = 0;
let hiddenAt = document.hidden ? performance.now() : -1;
let visibleWaiters = [];
export const now = () => (hiddenAt >= 0 ? hiddenAt : performance.now()) - pausedMs;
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

export async function sleep(ms) {
  const until = now() + ms;
  for (;;) {
    await visible();
    const left = until - now();
    if (left <= 0) return;
    await new Promise(resolve => setTimeout(resolve, left));
  }
}

// When the page got going, for measuring: the program ready for an issue, the first issue's
// bytes in hand, the first frame shown and the first with anything lit.
export const firstFrame = {ready: -1, issue: -1, any: -1, lit: -1};
let frameShown, litShown;
export const shown = new Promise(resolve => frameShown = resolve);
export const firstLit = new Promise(resolve => litShown = resolve);

// Rows first..first+count-1 of the screen, RGBA.
export function presenter(canvas) {
  const context = canvas.getContext('2d', {alpha: false});
  return (rgba, first, count, lit) => {
    context.putImageData(new ImageData(rgba, kWidth, count), 0, first);
    if (firstFrame.any < 0) {
      firstFrame.any = performance.now();
      frameShown();
    }
    if (lit && firstFrame.lit < 0) {
      firstFrame.lit = performance.now();
      litShown();
    }
  };
}
