import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { RunningApp } from './harness.mjs';

let app;
before(async () => {
  app = await RunningApp.launch();
});
after(async () => {
  await app?.end();
});

// WebDriver scripts run in the page's own world, so what they try is held to the
// page's policy exactly as the portal's own code would be.
test('the policy header lets the bundle run and refuses inline script and eval', async () => {
  // Only the bundle puts anything into the host document's empty root.
  const bundleRendered = await app.session.execute('return document.getElementById("root").childElementCount > 0');
  assert.equal(bundleRendered, true);

  const result = await app.session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const violations = [];
    document.addEventListener('securitypolicyviolation', (event) => violations.push(event.violatedDirective));

    const inline = document.createElement('script');
    inline.textContent = 'window.__inlineRan = true;';
    document.body.appendChild(inline);

    let evalOutcome;
    try { evalOutcome = eval('1 + 1'); } catch (error) { evalOutcome = error.name; }
    let functionOutcome;
    try { functionOutcome = new Function('return 2')(); } catch (error) { functionOutcome = error.name; }

    const button = document.createElement('button');
    button.setAttribute('onclick', 'window.__handlerRan = true');
    document.body.appendChild(button);
    button.click();

    // Refusals are reported by events that come after the fact: wait for as many as the
    // checks below ask for, or give up after 5 s and let them say what was missing.
    const giveUpAt = Date.now() + 5_000;
    const report = () => done({
      inlineRan: window.__inlineRan === true,
      handlerRan: window.__handlerRan === true,
      evalOutcome,
      functionOutcome,
      violations,
    });
    const reportOnceRefused = () => (violations.length >= 3 || Date.now() > giveUpAt ? report() : setTimeout(reportOnceRefused, 20));
    reportOnceRefused();
  `);
  assert.equal(result.inlineRan, false);
  assert.equal(result.handlerRan, false);
  assert.equal(result.evalOutcome, 'EvalError');
  assert.equal(result.functionOutcome, 'EvalError');
  assert.ok(result.violations.length >= 3, JSON.stringify(result.violations));
  for (const directive of result.violations) assert.match(directive, /^script-src/);
});
