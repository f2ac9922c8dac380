// What the page says over the screen: a failure, an issue that could not be read, the reader's
// end (its own words, with a "Read again" button).
const $ = id => document.getElementById(id);

export function showMessage(text, offerAgain = false) {
  if (text) showToolbar();
  $('message-text').textContent = text;
  $('message').hidden = !text;
  $('again').hidden = !offerAgain;
}

// The toolbar comes after the reader's first frame: the first text a page lays out costs the
// browser its fonts' set-up (tens of milliseconds), which would otherwise come before that
// frame. Until then the stage is not shown either (reader.css): the screen's first frames are
// black, on the page's black, and it appears with the toolbar already in place, so nothing on
// the page moves as the toolbar takes its room. The first lit frame brings the toolbar in the
// same rendering, whatever else has not happened yet; so does anything said over the screen.
export function showToolbar() {
  document.documentElement.classList.remove('starting');
}

// Anything that fails unforeseen is said on the page: never a black screen without a word.
export function sayFailures() {
  const fail = what => showMessage(`The page failed: ${what}`);
  window.addEventListener('error', event => {
    // The browser's note that a layout took two passes is no failure.
    if (/ResizeObserver loop/.test(event.message)) return;
    fail(event.message || String(event.error));
  });
  window.addEventListener('unhandledrejection', event =>
      fail(event.reason?.message || String(event.reason)));
}

// The program ended with `code`, having said `said` (the C++ side adds what it knows about
// the file); `fromDevice` names the file when it came from this device.
export function sayEnded(code, said, fromDevice, mirror) {
  said = said.trim();
  if (fromDevice) said += `${said ? '\n' : ''}(${fromDevice} came from this device.)`;
  if (code === 0) {
    showMessage(said ? `The reader has ended.\n${said}` : 'The reader has ended.', true);
  } else {
    showMessage(said || `The reader stopped with exit code ${code}.`, true);
  }
  mirror.textContent = $('message-text').textContent;
}
