import { expect, test } from '@playwright/test';

// The host document admits its own bundle through the hash in the policy header and
// nothing else: a script the page injects inline must be refused.
test('the bundle runs under the policy and an injected inline script does not', async ({ page }) => {
  const violations: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'error') violations.push(message.text());
  });
  const response = await page.goto('/courses/abc');
  expect(response?.status()).toBe(200);
  const policy = response?.headers()['content-security-policy'] ?? '';
  expect(policy).toMatch(/script-src 'self' 'sha256-[A-Za-z0-9+/]+=*'/);

  // Proof that the bundle ran: it renders into the otherwise empty root.
  await expect(page.locator('#root > *').first()).toBeVisible();

  // page.evaluate itself is exempt from the policy, so let it add an inline script
  // element, which the page's policy must then refuse to run.
  const ran = await page.evaluate(async () => {
    const blocked = new Promise<string>((resolve) =>
      document.addEventListener('securitypolicyviolation', (event) => resolve(event.violatedDirective), { once: true }),
    );
    const script = document.createElement('script');
    script.textContent = 'window.__inlineRan = true;';
    document.body.appendChild(script);
    const directive = await blocked;
    return { directive, inlineRan: (window as unknown as { __inlineRan?: boolean }).__inlineRan === true };
  });
  expect(ran.inlineRan).toBe(false);
  expect(ran.directive).toMatch(/^script-src/);
});
