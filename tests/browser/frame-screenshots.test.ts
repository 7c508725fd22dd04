import { expect, test } from '@playwright/test';
import { storeToken } from './support/session';

// Pictures of the frame for a person to look at; they are kept as artifacts and are
// not compared with anything.
const shots: Array<{ name: string; width: number; openSidebar: boolean }> = [
  { name: 'frame-600-closed', width: 600, openSidebar: false },
  { name: 'frame-600-open', width: 600, openSidebar: true },
  { name: 'frame-1280', width: 1280, openSidebar: false },
];

for (const shot of shots) {
  test(`screenshot ${shot.name}`, async ({ page }) => {
    await page.setViewportSize({ width: shot.width, height: 800 });
    await storeToken(page);
    await page.goto('/progress');
    await expect(page.getByRole('heading', { name: 'Student Portal' })).toBeVisible();
    if (shot.openSidebar) {
      await page.getByRole('button', { name: 'Open sidebar' }).click();
      await page.locator('aside.sidebar').evaluate((element) =>
        Promise.all(element.getAnimations().map((animation) => animation.finished)),
      );
    }
    await page.screenshot({ path: `tests/artifacts/${shot.name}.png` });
  });
}
