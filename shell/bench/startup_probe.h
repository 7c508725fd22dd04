#pragma once

// Injected at document start into both the app and the bare comparison window: logs, as
// epoch milliseconds, when the page's own script first filled #root and when the page
// was first painted. The measuring script reads these lines from standard error.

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
  try {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.name === 'first-contentful-paint') report('paint', entry.startTime);
      }
    }).observe({ type: 'paint', buffered: true });
  } catch {}
})();)JS";

} // namespace quillorn::bench
