import { expect, test, type Page } from '@playwright/test';
import { storeToken } from './support/session';

// Lesson markup arrives as arbitrary HTML inside the content area; the base styles must
// turn it into plain blocks of text. The probe stands in for such markup.
async function insertProbe(page: Page) {
  await page.locator('main').evaluate((main) => {
    const probe = document.createElement('div');
    probe.id = 'probe';
    probe.style.color = 'rgb(31, 41, 55)';
    probe.innerHTML = `
      <h2>Heading</h2>
      <ul><li>First</li><li>Second</li></ul>
      <ol><li>One</li></ol>
      <p>Text with <a href="#x">a link</a>.</p>
      <blockquote>Quote</blockquote>
      <img alt="" src="data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='2000' height='10'/%3E">
      <button type="button">Press</button>
      <button type="button" disabled>Off</button>
      <div class="no-print" style="display: block">Frame</div>`;
    main.appendChild(probe);
  });
}

test('base styles turn lesson markup into plain blocks of text', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await storeToken(page);
  await page.goto('/courses');
  await insertProbe(page);

  await expect(page.locator('body')).toHaveCSS('margin', '0px');
  await expect(page.locator('body')).toHaveCSS('background-color', 'rgb(249, 250, 251)');
  await expect(page.locator('body')).toHaveCSS('color', 'rgb(17, 24, 39)');
  await expect(page.locator('body')).toHaveCSS('line-height', '24px');
  expect(await page.locator('body').evaluate((body) => getComputedStyle(body).fontFamily)).toMatch(/^Inter, system-ui, Avenir, Helvetica, Arial, sans-serif$/);

  const heading = page.locator('#probe h2');
  await expect(heading).toHaveCSS('font-size', '16px');
  await expect(heading).toHaveCSS('font-weight', '400');
  await expect(heading).toHaveCSS('margin', '0px');

  for (const list of ['#probe ul', '#probe ol']) {
    await expect(page.locator(list)).toHaveCSS('list-style-type', 'none');
    await expect(page.locator(list)).toHaveCSS('padding-left', '0px');
    await expect(page.locator(list)).toHaveCSS('margin', '0px');
  }
  await expect(page.locator('#probe blockquote')).toHaveCSS('margin', '0px');
  await expect(page.locator('#probe p')).toHaveCSS('margin', '0px');

  const link = page.locator('#probe a');
  await expect(link).toHaveCSS('color', 'rgb(31, 41, 55)');
  await expect(link).toHaveCSS('text-decoration-line', 'none');

  const image = page.locator('#probe img');
  await image.evaluate((element: HTMLImageElement) => element.decode());
  await expect(image).toHaveCSS('display', 'block');
  const imageBox = await image.boundingBox();
  const probeBox = await page.locator('#probe').boundingBox();
  expect(imageBox!.width).toBeLessThanOrEqual(probeBox!.width);
  // Proportions kept: 2000 x 10 scaled down to the container's width.
  expect(imageBox!.height).toBeCloseTo((probeBox!.width / 2000) * 10, 0);

  const button = page.locator('#probe button').first();
  await expect(button).toHaveCSS('background-color', 'rgba(0, 0, 0, 0)');
  await expect(button).toHaveCSS('padding', '0px');
  await expect(button).toHaveCSS('cursor', 'pointer');
  await expect(button).toHaveCSS('font-size', '16px');
  await expect(page.locator('#probe button[disabled]')).toHaveCSS('cursor', 'default');
  await expect(page.locator('#probe')).toHaveCSS('box-sizing', 'border-box');
  await expect(page.locator('#probe')).toHaveCSS('border-top-style', 'solid');
  await expect(page.locator('#probe')).toHaveCSS('border-top-width', '0px');
});

test('printing hides every element marked "no-print", whatever else applies to it', async ({ page }) => {
  await storeToken(page);
  await page.goto('/courses');
  await insertProbe(page);
  const marked = page.locator('#probe .no-print');
  await expect(marked).toBeVisible();
  await page.emulateMedia({ media: 'print' });
  await expect(marked).toBeHidden();
  await expect(page.locator('#probe p')).toBeVisible();
  await page.emulateMedia({ media: 'screen' });
  await expect(marked).toBeVisible();
});

test('the frame uses the palette, type and motion it is drawn with', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await storeToken(page);
  await page.goto('/courses/abc');

  const brand = page.getByText('Quillorn', { exact: true });
  await expect(brand).toHaveCSS('color', 'rgb(37, 99, 235)');
  await expect(brand).toHaveCSS('font-size', '20px');
  await expect(brand).toHaveCSS('line-height', '28px');
  await expect(brand).toHaveCSS('font-weight', '700');

  const title = page.getByRole('heading', { name: 'Student Portal' });
  await expect(title).toHaveCSS('font-size', '14px');
  await expect(title).toHaveCSS('font-weight', '600');
  await expect(title).toHaveCSS('color', 'rgb(55, 65, 81)');

  const active = page.getByRole('link', { name: 'Courses', exact: true });
  const inactive = page.getByRole('link', { name: 'Progress', exact: true });
  await expect(active).toHaveCSS('background-color', 'rgb(239, 246, 255)');
  await expect(active).toHaveCSS('color', 'rgb(37, 99, 235)');
  await expect(inactive).toHaveCSS('color', 'rgb(55, 65, 81)');
  await expect(inactive).toHaveCSS('transition-duration', '0.15s');
  await expect(inactive).toHaveCSS('transition-timing-function', 'cubic-bezier(0.4, 0, 0.2, 1)');
  await inactive.hover();
  await expect(inactive).toHaveCSS('background-color', 'rgb(243, 244, 246)');

  const signOut = page.getByRole('button', { name: 'Sign out' });
  await expect(signOut).toHaveCSS('color', 'rgb(107, 114, 128)');
  await signOut.hover();
  await expect(signOut).toHaveCSS('color', 'rgb(220, 38, 38)');
  // Keyboard focus, on this and every other control: keyboard-focus.test.ts.
});
