import { expect, test } from '@playwright/test';
import { storeToken } from './support/session';

// Pictures of the frame for a person to look at, kept as artifacts. Each test first checks
// that the page is in the state its picture is named for (sidebar out of sight, slid in over
// the dimmed page, or standing beside the content), so a picture never shows something else.
const shots = [
  { name: 'frame-600-closed', width: 600, openSidebar: false, sidebarLeft: -224, overlay: false },
  { name: 'frame-600-open', width: 600, openSidebar: true, sidebarLeft: 0, overlay: true },
  { name: 'frame-1280', width: 1280, openSidebar: false, sidebarLeft: 0, overlay: false },
];

for (const shot of shots) {
  test(`screenshot ${shot.name}`, async ({ page }) => {
    await page.setViewportSize({ width: shot.width, height: 800 });
    await storeToken(page);
    await page.goto('/progress');
    await expect(page.getByRole('heading', { name: 'Student Portal' })).toBeVisible();
    const sidebar = page.locator('aside.sidebar');
    if (shot.openSidebar) {
      await page.getByRole('button', { name: 'Open sidebar' }).click();
      await sidebar.evaluate((element) => Promise.all(element.getAnimations().map((animation) => animation.finished)));
    }
    expect((await sidebar.boundingBox())?.x).toBe(shot.sidebarLeft);
    await expect(page.locator('.app-frame__overlay')).toHaveCount(shot.overlay ? 1 : 0);

    await page.screenshot({ path: `tests/artifacts/${shot.name}.png` });
  });
}
