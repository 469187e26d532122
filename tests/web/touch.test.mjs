// Playing by touch and by pad on the page: a second finger on a half takes its stick over,
// a pad's B resumes from the pause menu.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSite, open, state, fingers, fakePad, sleep, desktop, phoneLandscape } from './harness.mjs';

const site = useSite('touch');
const game = '?args=' + encodeURIComponent('--scene Main --trace -');

test('a second finger on the left half drives once the first lifts', async () => {
  const context = await site.browser.createBrowserContext();
  const { page, errors } = await open(context, site.base, game, phoneLandscape);
  const { touch } = await fingers(page);
  await sleep(1000);
  const first = { x: 150, y: 260, id: 1 }, second = { x: 230, y: 200, id: 2 };
  await touch('touchStart', [first]);
  for (let i = 1; i <= 6; i++) await touch('touchMove', [{ ...first, x: first.x + 10 * i }]);
  await sleep(800);
  await touch('touchStart', [{ ...first, x: first.x + 60 }, second]);
  await touch('touchEnd', [{ ...first, x: first.x + 60 }]);  // the points that lift: the first
  await sleep(300);
  const handedOver = (await state(page)).player;
  for (let i = 1; i <= 6; i++) await touch('touchMove', [{ ...second, x: second.x - 10 * i }]);
  await sleep(1200);
  const driven = (await state(page)).player;
  await touch('touchEnd', []);
  assert.ok(driven.x < handedOver.x - 0.5, `the second finger drove left: from ${handedOver.x} to ${driven.x}`);
  assert.deepEqual(errors, []);
  await context.close();
});

test("a pad's Start pauses and its B resumes", async () => {
  const context = await site.browser.createBrowserContext();
  const { page, lines } = await open(context, site.base, game, desktop, fakePad);
  await sleep(800);
  const press = async (button) => {
    await page.evaluate((b) => window.fakePad.press(b, true), button);
    await sleep(150);
    await page.evaluate((b) => window.fakePad.press(b, false), button);
    await sleep(400);
  };
  const events = () => lines.filter((l) => /"event":"(un)?pause"/.test(l)).map((l) => JSON.parse(l).event);
  await press(9);  // Start
  assert.deepEqual(events(), ['pause']);
  await press(1);  // B
  assert.deepEqual(events(), ['pause', 'unpause']);
  const s = await state(page);
  assert.equal(s.scene, 'Main');
  await context.close();
});
