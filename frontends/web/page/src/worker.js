// Installable and offline: the service worker keeps this build's files; a new build's worker
// waits until this page has loaded, then takes over for the next load.
export function startServiceWorker() {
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
