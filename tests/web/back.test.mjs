// The browser's back (its button, a phone's back gesture, a script's history.back()) is the
// game's Back, as Escape is: it closes the screen open and returns to the menu, and the page
// stays, ready to catch the next one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSite, open, state, sleep, desktop } from './harness.mjs';

const site = useSite('back');
const trace = '?args=' + encodeURIComponent('--trace -');

// The screens the game showed, in order, from its trace.
const screens = (lines) => lines.filter((l) => l.includes('"event":"screen"')).map((l) => JSON.parse(l).name);
async function shows(lines, name, from) {
  for (let i = 0; i < 100; i++) {
    if (screens(lines).slice(from).includes(name)) return;
    await sleep(100);
  }
  assert.fail(`no "${name}" screen after ${from}: ${screens(lines).join(' ')}`);
}

const ways = [
  { name: "the browser's back button", back: async (page) => {
    // What the toolbar's button does: the entry before the current one.
    const cdp = await page.createCDPSession();
    const { currentIndex, entries } = await cdp.send('Page.getNavigationHistory');
    await cdp.send('Page.navigateToHistoryEntry', { entryId: entries[currentIndex - 1].id });
    await cdp.detach();
  } },
  { name: 'history.back()', back: (page) => page.evaluate(() => history.back()) },
];

for (const way of ways) {
  test(`${way.name} closes SCORES and OPTIONS to the menu, and never leaves the page`, async () => {
    const context = await site.browser.createBrowserContext();
    const { page, lines, errors } = await open(context, site.base, trace, desktop);
    const address = page.url();
    await shows(lines, 'title', 0);
    await page.keyboard.press('Enter');
    await shows(lines, 'menu', 0);
    await sleep(300);
    for (const [screen, downs] of [['scores', 2], ['options', 1]]) {
      for (let i = 0; i < downs; i++) {
        await page.keyboard.press('ArrowDown');
        await sleep(150);
      }
      await page.keyboard.press('Enter');
      const opened = screens(lines).length;
      await shows(lines, screen, opened - 1);
      await sleep(300);
      const at = screens(lines).length;
      await way.back(page);
      await shows(lines, 'menu', at);
      assert.deepEqual(screens(lines).slice(at), ['menu'], `one step back from ${screen}, to the menu`);
      await sleep(300);
      assert.equal(page.url(), address, 'the page stays');
      assert.equal(await page.evaluate(() => history.state && history.state.layerfall), true,
                   'the entry that catches the next Back is back in place');
    }
    // On the menu, Back has nowhere further to go: the game goes on, on the same page.
    const before = await state(page);
    await way.back(page);
    await sleep(800);
    const after = await state(page);
    assert.ok(after && after.frames > before.frames, 'the game still runs');
    assert.equal(page.url(), address);
    assert.equal(screens(lines).at(-1), 'menu');
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test("on the title the browser's back does what Escape does there, and the page stays", async () => {
  const seen = {};
  for (const [name, press] of [['Escape', (page) => page.keyboard.press('Escape')],
                               ['back', (page) => page.evaluate(() => history.back())]]) {
    const context = await site.browser.createBrowserContext();
    const { page, lines, errors } = await open(context, site.base, trace, desktop);
    const address = page.url();
    await shows(lines, 'title', 0);
    await sleep(500);
    await press(page);
    await sleep(1500);
    seen[name] = screens(lines);
    assert.equal(page.url(), address);
    assert.ok((await state(page)).frames > 0, 'the game still runs');
    assert.deepEqual(errors, []);
    await context.close();
  }
  assert.deepEqual(seen.back, seen.Escape);
});
