// Where the reader is, in the address and the title, and the address followed back: while
// article N is shown the address ends in #article=N and the title names it; on the contents
// page the fragment goes and the title names the issue. #article=N, at the start or changed
// later, opens article N with the keys a reader would press, so the program decides what is
// shown. The address is replaced, never pushed: Back leaves the page.
import {kFirstArticle, kLastArticle} from './constants.js';
import {pressKey} from './input.js';

const kReaderName = 'zintal reader';
const kContents = -1;  // wanted: the contents page (a fragment taken away)
const kMostSteps = 200;  // keys pressed on the way to a place, at most

export function setAddress(change) {
  const url = new URL(location.href);
  change(url);
  if (url.href !== location.href) history.replaceState(history.state, '', url);
}

// What an address part says, or the part as it stands when it is no valid percent-encoding.
export function decoded(part) {
  try {
    return decodeURIComponent(part.replace(/\+/g, ' '));
  } catch {
    return part;
  }
}

// ?issue= as given; a value that is no valid percent-encoding is ignored, and the hint says so.
export function issueAsked(hint) {
  const raw = location.search.slice(1).split('&').find(part => part.startsWith('issue='));
  if (raw === undefined) return '';
  try {
    return decodeURIComponent(raw.slice('issue='.length).replace(/\+/g, ' '));
  } catch {
    hint.textContent = `?${raw} is not a readable address, so it was ignored.`;
    setAddress(url => url.searchParams.delete('issue'));
    return '';
  }
}

// `issueName()` names the open issue in the title.
export function followAddress({hint, issueName}) {
  let place = null, wanted = 0, stepsLeft = 0;

  function showInAddress() {
    setAddress(url => url.hash = place?.article ? `article=${place.article}` : '');
  }
  // The article the fragment names, 0 for none; one that names no article is ignored, and the
  // hint says so.
  function articleAsked() {
    const match = location.hash.match(/^#article=(.*)$/);
    if (!match) return 0;
    const n = /^\d+$/.test(match[1]) ? Number(match[1]) : NaN;
    if (n >= kFirstArticle && n <= kLastArticle) return n;
    hint.textContent = `#article=${decoded(match[1])} is not an article ` +
                       `(${kFirstArticle}..${kLastArticle}), so it was ignored.`;
    return -2;
  }
  function want(n) {
    wanted = n;
    stepsLeft = kMostSteps;
    stepToward();
  }
  // One key toward the wanted place: out of an article, across the contents pages, down or up
  // to the entry, and into it. Each key changes the place, which brings the next.
  function stepToward() {
    if (!wanted || !place) return;
    if (--stepsLeft < 0) wanted = 0;
    else if (place.article) {
      if (place.article === wanted) wanted = 0;
      else return pressKey('Enter');
    } else if (wanted === kContents) {
      wanted = 0;
    } else {
      const page = place.entries.findIndex(([first, last]) => first <= wanted && wanted <= last) + 1;
      if (!page) wanted = 0;
      else if (page !== place.page) return pressKey(page > place.page ? 'ArrowRight' : 'ArrowLeft');
      else if (place.selected !== wanted) return pressKey(place.selected < wanted ? 'ArrowDown' : 'ArrowUp');
      else return pressKey('Enter');
    }
    showInAddress();
  }

  window.addEventListener('hashchange', () => {
    const n = articleAsked();
    if (n > 0) return want(n);
    if (n === 0 && !location.hash) return want(kContents);
    if (n < 0 || location.hash) {
      wanted = 0;
      showInAddress();
    }
  });
  const first = articleAsked();
  if (first > 0) want(first);
  else if (first < 0) setAddress(url => url.hash = '');

  return {
    // The reader is now at `now` (null: no place, as in the intro).
    setPlace(now) {
      place = now;
      if (!place) return;
      document.title = place.article ? `${place.title} — ${issueName()} — ${kReaderName}`
                                     : `${issueName()} — ${kReaderName}`;
      if (wanted) stepToward();
      else showInAddress();
    },
    where: () => place,
    // A new issue starts: whatever was wanted was for the last one.
    reset() {
      place = null;
    },
  };
}
