// The cover (TAP TO PLAY) starts the game from any input, a key, a pad's button, a tap or a
// click, and nothing pressed on it reaches the game: the game starts as the cover goes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSite, load, state, running, fakePad, sleep, desktop, phoneLandscape } from './harness.mjs';

const site = useSite('cover');

const coverGone = (page) => page.evaluate(() => document.getElementById('cover').classList.contains('gone'));
const trace = '?args=' + encodeURIComponent('--trace -');

const starts = [
  { name: 'Enter', viewport: desktop, press: (page) => page.keyboard.press('Enter') },
  { name: 'Space', viewport: desktop, press: (page) => page.keyboard.press('Space') },
  { name: 'a letter', viewport: desktop, press: (page) => page.keyboard.press('KeyX') },
  { name: 'Tab to the button, then Enter', viewport: desktop, press: async (page) => {
    await page.evaluate(() => document.getElementById('canvas').focus());  // the element before it
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'play', 'Tab reaches the button');
    await page.keyboard.press('Enter');
  } },
  { name: 'a click beside the button', viewport: desktop, press: (page) => page.mouse.click(40, 40) },
  { name: 'a tap', viewport: phoneLandscape, press: (page) => page.tap('#play') },
  { name: "a pad's A", viewport: desktop, pad: true, press: async (page) => {
    await page.evaluate(() => window.fakePad.press(0, true));
    await sleep(200);
    await page.evaluate(() => window.fakePad.press(0, false));
  } },
  { name: "a pad's Start", viewport: desktop, pad: true, press: async (page) => {
    await page.evaluate(() => window.fakePad.press(9, true));
    await sleep(200);
    await page.evaluate(() => window.fakePad.press(9, false));
  } },
];

for (const s of starts) {
  test(`${s.name} on the cover starts the game, and only the game it shows`, async () => {
    const context = await site.browser.createBrowserContext();
    const { page, lines, errors } = await load(context, site.base, trace, s.viewport, s.pad ? fakePad : null);
    await sleep(500);
    assert.equal(await state(page), null, 'no game runs behind the cover');
    assert.ok(!lines.some((l) => l.includes('"event":"scene"')), 'no scene began behind the cover');
    await s.press(page);
    await running(page);
    assert.ok(await coverGone(page), 'the cover is gone');
    await sleep(1000);
    // The game began at its title: the press that started it went nowhere else.
    const scenes = lines.filter((l) => l.includes('"event":"scene"'));
    assert.ok(scenes.length >= 1 && scenes.every((l) => !l.includes('"Main"')), scenes.join('\n'));
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test('a game asked for in the address plays from its first frame once the cover goes', async () => {
  const context = await site.browser.createBrowserContext();
  const q = '?args=' + encodeURIComponent('--scene Main --trace -');
  const { page, lines } = await load(context, site.base, q, desktop);
  await page.keyboard.press('Enter');
  await running(page);
  await sleep(1500);
  const s = await state(page);
  assert.equal(s.scene, 'Main');
  const pauses = lines.filter((l) => l.includes('"event":"pause"'));
  assert.deepEqual(pauses, [], 'the game does not pause itself as it starts');
  assert.ok(s.game_time > 1, `the game runs: ${s.game_time} s`);
  await context.close();
});
