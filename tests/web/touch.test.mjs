// Playing by touch and by pad on the page: every button and slider a thumb's size, a second
// finger on a half takes its stick over, a replay worked by taps, a pad's B resumes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { useSite, load, open, state, running, fingers, fakePad, sleep, screenshot, brightPixels, desktop,
         phoneLandscape, phonePortrait } from './harness.mjs';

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

// CSS pixels of the page per canvas pixel of the game's UI.
async function cssPerCanvas(page) {
  const s = await state(page);
  return s.options.ui_scale_in_use / (await page.evaluate(() => devicePixelRatio));
}

// A walk through every screen a phone player reaches from the menu, by the game's own
// scripted input (each button pressed by its name, at a game time), after a tap past the
// title: SCORES with each tab, the daily screen, OPTIONS, CONTROLS (a touch player lands on
// its TOUCH tab) with the keyboard's cells and their next page, then a game. Held upright
// every row fits: no next page to press.
const steps = [[4.5, 'ScoresButton', 'scores'], [6, 'ScoresTab2', 'scores: world today'],
               [7.5, 'ScoresTab3', 'scores: world all-time'], [9, 'ScoresBackButton', 'menu'],
               [9.5, 'DailyButton', 'daily'], [11, 'DailyBackButton', 'menu'], [11.5, 'OptionsButton', 'options'],
               [13, 'ControlsButton', 'controls: touch'], [14.5, 'BindingsKeyboardTab', 'controls: keyboard'],
               [16, 'BindingsNextPage', 'controls: next page', 'landscape'], [17.5, 'BindingsBackButton', 'options'],
               [18, 'BackButton', 'menu'], [18.5, 'PlayButton', 'hud']];

for (const [name, viewport] of [['landscape', phoneLandscape], ['portrait', phonePortrait]]) {
  test(`on a phone held ${name} every button, slider and tab of every screen is at least 44 CSS pixels across, and no key is hinted`, async () => {
    const context = await site.browser.createBrowserContext();
    const walk = steps.filter((step) => !step[3] || step[3] === name);
    const script = walk.map(([t, button]) => `${t} ui ${button}`).join('\n') + '\n';
    const { page, lines, errors } = await load(context, site.base, '?args=' + encodeURIComponent('--trace - --input /walk.txt'),
                                       viewport);
    await page.evaluate((text) => FS.writeFile('/walk.txt', text), script);
    await page.tap('#play');
    await running(page);
    const { tap } = await fingers(page);
    const smallest = async () => (await state(page)).ui.smallest_target_css_px;
    await sleep(1200);
    await tap(viewport.width / 2, viewport.height * 0.75);  // past the title
    await page.waitForFunction(() => window.layerfallState().ui.smallest_target_css_px > 0, { timeout: 5000 });
    await page.waitForFunction((t) => window.layerfallState().game_time >= t, { timeout: 10000 }, walk[0][0] - 0.3);
    const seen = { menu: await smallest() };
    const menu = await screenshot(page, `phone-${name}-menu.png`);
    // No keys to tell a finger of: the keyboard's hint line at the bottom is not drawn.
    assert.equal(await brightPixels(page, menu, [0.25, 0.95, 0.75, 1]), 0, 'no keyboard hint under the menu');
    for (let i = 0; i + 1 < walk.length; i++) {
      const shownUntil = walk[i + 1][0] - 0.2;
      await page.waitForFunction((t) => window.layerfallState().game_time >= t, { timeout: 10000 }, shownUntil);
      seen[`${walk[i][2]} (after ${walk[i][1]})`] = await smallest();
      if (walk[i][1] === 'ControlsButton') await screenshot(page, `phone-${name}-controls-touch.png`);
    }
    await page.waitForFunction(() => window.layerfallState().scene === 'Main', { timeout: 15000 });
    await sleep(1500);
    seen.hud = await smallest();
    await page.keyboard.press('Escape');  // the pause menu
    await sleep(800);
    seen.pause = await smallest();
    await screenshot(page, `phone-${name}-pause.png`);
    for (const [screen, px] of Object.entries(seen)) assert.ok(px >= 44, `${screen}: smallest target ${px} CSS px`);
    assert.deepEqual(errors.filter((e) => e.startsWith('error:')), [], 'each button of the walk was there to press when its time came');
    assert.ok(lines.some((l) => l.includes('"event":"pause"')), 'the pause menu was shown');
    await context.close();
  });
}

// One of the recorded games the tests keep, watched on the page.
const here = path.dirname(fileURLToPath(import.meta.url));
const recorded = fs.readFileSync(path.join(here, '../scenarios/games/game-over-at-seven-minutes.lfr'));

test('a replay is paused, sped up and left by taps', async () => {
  const context = await site.browser.createBrowserContext();
  const viewport = phoneLandscape;
  const { page } = await load(context, site.base, '?args=' + encodeURIComponent('--replay /watch.lfr'), viewport);
  await page.evaluate((bytes) => FS.writeFile('/watch.lfr', new Uint8Array(bytes)), [...recorded]);
  await page.tap('#play');
  await running(page);
  await page.waitForFunction(() => { const s = window.layerfallState(); return s.replay && s.replay.frames > 30; },
                             { timeout: 15000 });
  const { tap } = await fingers(page);
  // The three buttons down the right edge, 12 canvas pixels in and apart: PAUSE, SPEED, BACK.
  const k = await cssPerCanvas(page);
  const side = Math.ceil(44 / k), width = Math.max(96, side), height = Math.max(30, side);
  const button = (i) => ({ x: viewport.width - (12 + width / 2) * k, y: viewport.height / 2 + (i - 1) * (height + 12) * k });
  const frames = async () => (await state(page)).replay.frames;
  const pace = async () => { const a = await frames(); await sleep(1000); return (await frames()) - a; };

  const normal = await pace();
  assert.ok(normal > 20, `it plays: ${normal} frames a second`);
  await tap(button(0).x, button(0).y);
  await sleep(300);
  assert.equal(await pace(), 0, 'PAUSE holds it');
  await screenshot(page, 'phone-replay-paused.png');
  await tap(button(0).x, button(0).y);
  await sleep(300);
  await tap(button(1).x, button(1).y);
  await sleep(300);
  const fast = await pace();
  assert.ok(fast > normal * 1.5, `SPEED plays it faster: ${fast} frames a second against ${normal}`);
  await tap(button(2).x, button(2).y);
  await page.waitForFunction(() => window.layerfallState().scene === 'MainMenu', { timeout: 5000 });
  await context.close();
});
