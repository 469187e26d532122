// The page in a real browser: Debian's Chromium, headless, driven over the DevTools protocol
// against a copy of build/web/ served on 127.0.0.1. Run with `node --test` in this folder
// (after scripts/build-web.sh); LAYERFALL_WEB_SHOTS=DIR keeps the screenshots there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSite, open, running, state, colours, screenshot, fingers, sleep, phoneLandscape } from './harness.mjs';

const site = useSite('browser');

test('the page loads with no console error and draws the game', async () => {
  const context = await site.browser.createBrowserContext();
  const { page, errors, lines, messages, loadMs } = await open(context, site.base);
  await sleep(1500);
  assert.ok(!lines.some((l) => l.includes('headless demo')), 'the game draws on the page, not offscreen');
  const png = await screenshot(page, 'web-desktop.png');
  assert.deepEqual(errors, []);
  // The game's information lines are plain console lines; warnings and errors say so.
  const said = messages.filter((m) => /^(layers: |drawing with )/.test(m.text));
  assert.equal(said.length, 2, 'the game says what it loaded and how it draws');
  assert.deepEqual(said.map((m) => m.type), ['log', 'log']);
  assert.ok((await colours(page, png)) >= 16, 'the screenshot is not blank');
  const s = await state(page);
  console.log(`load to first frame ${loadMs} ms; frame cost median ${s.frame_ms.median} ms, p99 ${s.frame_ms.p99} ms`);
  await context.close();
});

test('on a phone a tap starts the game, the left stick drives and the right one fires', async () => {
  const context = await site.browser.createBrowserContext();
  const { page, errors, lines } = await open(context, site.base, '?args=--trace%20-', phoneLandscape);
  const { touch, tap } = await fingers(page);
  await sleep(1500);
  await tap(422, 300);  // the title: "TAP OR PRESS ANY KEY"
  await sleep(2000);
  // PLAY: the main panel's first button, centred, two steps above the panel's centre at 67 %
  // of the height; a step is a button (a thumb's 44 CSS pixels here) and 6 canvas pixels,
  // and the canvas is the output pixels over the UI scale the game uses.
  const uiScale = (await state(page)).options.ui_scale_in_use;
  const canvasHeight = 390 * 3 / uiScale, cssPerCanvas = uiScale / 3;
  const step = Math.max(32, Math.ceil(44 / cssPerCanvas)) + 6;
  await tap(422, (0.67 * canvasHeight - 2 * step) * cssPerCanvas);
  await page.waitForFunction(() => window.layerfallState().scene === 'Main', { timeout: 15000 });
  await sleep(1500);
  const before = (await state(page)).player;

  // Both thumbs at once: the left one pushes right, the right one aims right and fires.
  const left = { x: 150, y: 260, id: 2 }, right = { x: 650, y: 260, id: 3 };
  await touch('touchStart', [left]);
  await touch('touchStart', [left, right]);
  for (let i = 1; i <= 10; i++) {
    await touch('touchMove', [{ ...left, x: left.x + 6 * i }, { ...right, x: right.x + 6 * i }]);
    await sleep(30);
  }
  await sleep(1500);
  const driven = (await state(page)).player;
  const png = await screenshot(page, 'web-phone.png');
  await touch('touchEnd', []);

  assert.ok(driven.x - before.x > 0.5, `the vehicle moved right: from ${before.x} to ${driven.x}`);
  const shotsFired = lines.filter((l) => l.includes('"event":"shot"')).length;
  assert.ok(shotsFired > 0, 'the right stick fired');
  assert.ok((await colours(page, png)) >= 16, 'the phone screenshot is not blank');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a changed volume survives a reload', async () => {
  const context = await site.browser.createBrowserContext();
  let { page } = await open(context, site.base);
  await sleep(800);
  await page.keyboard.press('Enter');  // past the title
  await sleep(2000);
  const level = async () => (await state(page)).mixer.SoundVolume;
  const initial = await level();
  for (let i = 0; i < 3; i++) {  // PLAY, DAILY, SCORES, OPTIONS
    await page.keyboard.press('ArrowDown');
    await sleep(300);
  }
  await page.keyboard.press('Enter');
  await sleep(1200);
  for (let i = 0; i < 5; i++) {
    await page.keyboard.press('ArrowLeft');  // the sound slider has the focus
    await sleep(150);
  }
  const lowered = await level();
  assert.ok(lowered < initial, `the sound volume went down: ${initial} dB to ${lowered} dB`);
  await page.keyboard.press('Escape');  // back to the main panel: the options are saved
  await sleep(1500);
  await page.reload({ waitUntil: 'load' });
  await page.waitForSelector('#cover.ready', { timeout: 60000 });
  await page.click('#play');
  await running(page);
  await sleep(500);
  assert.equal(await level(), lowered);
  await context.close();
});

test('the service worker serves the game with the network off', async () => {
  const context = await site.browser.createBrowserContext();
  let { page } = await open(context, site.base);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
  });
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  await page.waitForSelector('#cover.ready', { timeout: 60000 });
  await page.click('#play');
  await running(page);
  assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller), 'served by the worker');
  await context.close();
});
