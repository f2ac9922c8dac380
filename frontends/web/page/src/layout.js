// The screen at the largest 4:3 size the stage leaves it: whole device pixels per screen pixel
// where the largest whole multiple fills at least kWholeEnough of the space, else all of it
// (still nearest-neighbour). The keys and the text take their room first: the keys below the
// screen when the stage is tall, beside it when wide; the text beside the screen or below it,
// whichever leaves the screen larger.
const kWidth = 640, kHeight = 480;
const kWholeEnough = 0.85, kTextWidth = 340, kTextHeight = 150, kGap = 8;

function screenScale(width, height) {
  const ratio = window.devicePixelRatio || 1;
  const most = Math.min(width * ratio / kWidth, height * ratio / kHeight);
  const whole = Math.floor(most);
  return (whole >= 1 && whole / most >= kWholeEnough ? whole : most) / ratio;
}

// Returns fit(), which lays the stage out again; it runs by itself whenever the stage resizes.
export function layOut({stage, view, canvas, mirror, keys}) {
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
  // The toolbar's arrival (the page's classes change) shrinks the stage as the stage is first
  // shown: laid out at once, before that rendering, so the screen appears where it stays.
  new MutationObserver(fit).observe(document.documentElement, {attributeFilter: ['class']});
  return fit;
}
