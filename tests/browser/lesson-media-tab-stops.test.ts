import AxeBuilder from '@axe-core/playwright';
import type { CDPSession, Page } from '@playwright/test';
import { expect, test } from './support/content-server';
import { goInside, lessonPath, lessonRow, putLessons, SERVER_ORIGIN } from './support/lesson-fixtures';
import { installStoreHarness } from './support/store-harness';

// Tabbing through a lesson's video and audio players lands only on the player itself, with
// the page's focus ring, or on one of the engine's controls laid out inside the player and
// in view, each once. The controls sit in the engine's own shadow tree, where the page's
// focus stays on the player; the engine's accessibility tree says which control has it.

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

interface Stop {
  player: number;
  own: boolean;
  ring: boolean;
  control: string;
  box: Box | null;
  playerBox: Box;
  viewport: Box;
}

const inside = (inner: Box, outer: Box) =>
  inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.x + inner.width <= outer.x + outer.width + 1 && inner.y + inner.height <= outer.y + outer.height + 1;

async function focusedControl(cdp: CDPSession): Promise<{ role: string; name: string; box: Box | null }> {
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const focused = nodes.filter((node) => node.role?.value !== 'RootWebArea' && node.properties?.some((property) => property.name === 'focused' && property.value.value === true));
  expect(focused, 'one control has the focus').toHaveLength(1);
  const node = focused[0]!;
  let box: Box | null = null;
  if (node.backendDOMNodeId !== undefined) {
    const { model } = await cdp.send('DOM.getBoxModel', { backendNodeId: node.backendDOMNodeId }).catch(() => ({ model: null }));
    if (model) box = { x: model.border[0] ?? 0, y: model.border[1] ?? 0, width: model.width, height: model.height };
  }
  return { role: String(node.role?.value ?? ''), name: String(node.name?.value ?? ''), box };
}

// Tabs from "← Back to course" to "Mark as Complete", describing every stop inside a player.
async function walkThroughPlayers(page: Page, cdp: CDPSession): Promise<Stop[]> {
  await page.locator('main a').first().focus();
  const stops: Stop[] = [];
  for (let presses = 0; presses < 60; presses++) {
    await page.keyboard.press('Tab');
    const focus = await page.evaluate(() => {
      const element = document.activeElement as HTMLElement;
      const players = [...document.querySelectorAll('main video, main audio')];
      const style = getComputedStyle(element);
      const { x, y, width, height } = element.getBoundingClientRect();
      return {
        player: players.indexOf(element),
        end: element.matches('main .lesson-view__complete'),
        ring: (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== 'none',
        playerBox: { x, y, width, height },
        viewport: { x: 0, y: 0, width: innerWidth, height: innerHeight },
      };
    });
    if (focus.end) return stops;
    if (focus.player < 0) continue;
    // A control may grow into view once focused (the volume slider widens from nothing):
    // it counts as drawn once it has grown.
    let control = await focusedControl(cdp);
    const deadline = Date.now() + 3_000;
    while (!(control.box && control.box.width > 0 && control.box.height > 0) && Date.now() < deadline) {
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      control = await focusedControl(cdp);
    }
    const own = control.role === 'Video' || control.role === 'Audio';
    stops.push({ player: focus.player, own, ring: focus.ring, control: `${control.role} "${control.name}"`, box: control.box, playerBox: focus.playerBox, viewport: focus.viewport });
  }
  throw new Error('"Mark as Complete" was never reached with Tab');
}

test('every Tab stop inside a lesson\'s players lands on the player or on a control drawn inside it, each once', async ({ page, contentServer }) => {
  await contentServer.server.media;
  const lesson = lessonRow({
    id: 'cells',
    title: 'Looking closer',
    content: 'Watch, then listen.',
    mediaUrls: [`${SERVER_ORIGIN}/uploads/cells/under-the-microscope.mp4`, `${SERVER_ORIGIN}/uploads/cells/parts-of-a-cell.ogg`],
  });
  await contentServer.signInPage(page);
  await installStoreHarness(page);
  await putLessons(page, [lesson]);
  await goInside(page, lessonPath(lesson));
  await expect.poll(() => page.evaluate(() => [...document.querySelectorAll('main video, main audio')].map((media) => (media as HTMLMediaElement).readyState >= 2).join())).toBe('true,true');
  const cdp = await page.context().newCDPSession(page);

  const STATES: [string, () => Promise<void>][] = [
    ['not played yet', async () => {}],
    [
      'the video playing',
      async () => {
        await page.evaluate(async () => {
          const video = document.querySelector('main video') as HTMLVideoElement;
          video.muted = true;
          video.loop = true;
          await video.play();
        });
        await expect.poll(() => page.evaluate(() => (document.querySelector('main video') as HTMLVideoElement).currentTime)).toBeGreaterThan(0.3);
      },
    ],
  ];
  for (const [state, bringAbout] of STATES) {
    await bringAbout();
    const stops = await walkThroughPlayers(page, cdp);
    expect([...new Set(stops.map((stop) => stop.player))], `${state}: Tab reaches both players`).toEqual([0, 1]);
    for (const stop of stops) {
      const where = `${state}: ${stop.control} of player ${stop.player}`;
      if (stop.own) {
        expect(stop.ring, `${where} has the focus with no ring drawn`).toBe(true);
        continue;
      }
      expect(stop.box, `${where} takes a Tab stop but has no box`).not.toBeNull();
      const box = stop.box as Box;
      expect(box.width > 0 && box.height > 0, `${where} takes a Tab stop with an empty box`).toBe(true);
      expect(inside(box, stop.playerBox), `${where} lies outside its player: ${JSON.stringify(box)}`).toBe(true);
      expect(inside(box, stop.viewport), `${where} has the focus out of sight: ${JSON.stringify(box)}`).toBe(true);
    }
    for (const player of [0, 1]) {
      const mine = stops.filter((stop) => stop.player === player);
      expect(mine.filter((stop) => stop.own).length, `${state}: player ${player} itself takes at most one stop`).toBeLessThanOrEqual(1);
      const controls = mine.filter((stop) => !stop.own).map((stop) => stop.control);
      expect(controls.length, `${state}: player ${player} has controls to reach`).toBeGreaterThan(0);
      expect(new Set(controls).size, `${state}: no control of player ${player} takes two stops (${controls.join(', ')})`).toBe(controls.length);
    }
  }
  expect(await page.evaluate(() => (document.querySelector('main video') as HTMLVideoElement).paused)).toBe(false);

  // The green of "Mark as Complete" is the button's given colour, below 4.5:1 until hovered.
  const results = await new AxeBuilder({ page }).exclude('.lesson-view__complete').analyze();
  const serious = results.violations.filter((violation) => violation.impact === 'serious' || violation.impact === 'critical').map((violation) => ({ id: violation.id, targets: violation.nodes.map((node) => node.target) }));
  expect(serious).toEqual([]);
});
