#pragma once

// Injected at document start into both the app and the bare comparison window: logs, as
// epoch milliseconds, when the page's own script first filled #root and when the page
// was first painted. The measuring script reads these lines from standard error.
// It also logs which heading the first frame after the page's scripts shows
// ("startup-probe-heading <JSON text>"): the real-app tests check that it is already the
// view's, not an empty page.

namespace quillorn::bench {

inline constexpr char startup_probe_script[] = R"JS((() => {
  const report = (what, time) => console.log('startup-probe ' + what + ' ' + (performance.timeOrigin + time).toFixed(1));
  let seen = false;
  const observer = new MutationObserver(() => {
    const root = document.getElementById('root');
    if (seen || !root || !root.firstChild) return;
    seen = true;
    observer.disconnect();
    report('script', performance.now());
    // The frame after the one that shows the new content.
    requestAnimationFrame(() => requestAnimationFrame(() => report('frame', performance.now())));
  });
  observer.observe(document, { childList: true, subtree: true, characterData: true });
  // Module scripts and the microtasks they queue have all run before DOMContentLoaded;
  // the next animation frame callback sees what the first frame after them draws.
  document.addEventListener('DOMContentLoaded', () => {
    requestAnimationFrame(() => {
      const heading = document.querySelector('h1');
      console.log('startup-probe-heading ' + JSON.stringify(heading ? heading.textContent : null));
    });
  });
  try {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.name === 'first-contentful-paint') report('paint', entry.startTime);
      }
    }).observe({ type: 'paint', buffered: true });
  } catch {}
})();)JS";

} // namespace quillorn::bench
