// What a game saves in the page (the score table, the run, the preferences) is in the
// browser's IndexedDB once the page says it is stored, and a reload, or a new browser on the
// same profile, shows the same table; a run counts as saved only once IndexedDB has it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { useSite, load, open, state, launch, running, sleep } from './harness.mjs';

const site = useSite('storage');

// The game's files as IndexedDB holds them (the paths below its folder), read by the page.
const stored = (page) => page.evaluate(() => new Promise((done, fail) => {
  const req = indexedDB.open('/libsdl/Layerfall');
  req.onerror = () => fail(req.error);
  req.onsuccess = () => {
    const db = req.result;
    const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
    keys.onsuccess = () => done(keys.result.map((k) => String(k).replace('/libsdl/Layerfall/', '')));
    keys.onerror = () => fail(keys.error);
  };
}));

// A beginner autopilot that dies within half a minute of play, on the desktop as here.
const shortGame = '?args=' + encodeURIComponent('--scene Main --bot --bot-skill 0 --seed 9 --trace -');

async function playToGameOver(context, base) {
  const { page, lines, errors } = await open(context, base, shortGame);
  const t0 = Date.now();
  while (!lines.some((l) => l.includes('"event":"game_over"')) && Date.now() - t0 < 120000) await sleep(250);
  assert.ok(lines.some((l) => l.includes('"event":"game_over"')), 'the game ended within two minutes');
  await page.waitForFunction(() => window.layerfallState().table.entries >= 1, { timeout: 10000 });
  await page.evaluate(() => Module.layerfallStored());
  return { page, errors };
}

test('a game over is in IndexedDB once stored, and the table survives a reload and a new browser', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'layerfall-profile-'));
  let browser = await launch([`--user-data-dir=${profile}`]);
  try {
    const context = browser.defaultBrowserContext();
    const { page, errors } = await playToGameOver(context, site.base);
    const played = (await state(page)).table;
    const files = await stored(page);
    assert.ok(files.includes('scores.json'), `the table is stored: ${files.join(' ')}`);
    assert.ok(files.some((f) => /^runs\/.+\.lfr$/.test(f)), `the run is stored: ${files.join(' ')}`);
    assert.ok(files.includes('prefs.json'), `the preferences are stored: ${files.join(' ')}`);
    assert.deepEqual(errors, []);

    // A reload, then the menu with no game asked for: the same table.
    await page.goto(site.base + 'index.html', { waitUntil: 'load' });
    await page.waitForSelector('#cover.ready', { timeout: 60000 });
    await page.click('#play');
    await running(page);
    assert.deepEqual((await state(page)).table, played);
    await browser.close();

    // The browser closed and started again on the same profile.
    browser = await launch([`--user-data-dir=${profile}`]);
    const again = await open(browser.defaultBrowserContext(), site.base);
    assert.deepEqual((await state(again.page)).table, played);
    assert.ok(played.entries >= 1 && played.runs >= 1, JSON.stringify(played));
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('a save the browser refuses to store is an error on the console, and the promise says so', async () => {
  const context = await site.browser.createBrowserContext();
  const { page, errors } = await load(context, site.base);
  await page.click('#play');
  await running(page);
  const said = await page.evaluate(async () => {
    // The storage full: every write into IndexedDB fails.
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () { throw new DOMException('the disk is full', 'QuotaExceededError'); };
    FS.writeFile('/libsdl/Layerfall/probe.txt', 'x');
    Module.layerfallStore();
    const outcome = await Module.layerfallStored().then(() => 'stored', (e) => 'refused: ' + e);
    IDBObjectStore.prototype.put = put;
    return outcome;
  });
  assert.match(said, /^refused/);
  assert.ok(errors.some((e) => e.includes('storage: the browser did not keep the saved files')), errors.join('\n'));
  await context.close();
});

// A game left two seconds in: its run is written, then refused by IndexedDB (the storage
// full), then stored by the next copy once the browser takes writes again.
const leftSoon = '?args=' + encodeURIComponent('--scene Main --trace - --input /leave.txt');

test('a run counts as saved only once IndexedDB has it, and a refusal is said on the page', async () => {
  const context = await site.browser.createBrowserContext();
  const { page, lines, errors } = await load(context, site.base, leftSoon);
  await page.evaluate(() => {
    FS.writeFile('/leave.txt', '2 ui PauseButton\n2.5 ui QuitToMenuButton\n');
    window.refusing = true;
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (window.refusing) throw new DOMException('the disk is full', 'QuotaExceededError');
      return put.apply(this, args);
    };
  });
  await page.click('#play');
  await running(page);
  await page.waitForFunction(() => window.layerfallState().scene === 'MainMenu', { timeout: 20000 });
  await page.waitForFunction(() => document.getElementById('notice').textContent !== '', { timeout: 5000 });
  await sleep(500);
  const saved = () => lines.filter((l) => l.includes('"event":"run_saved"'));
  assert.deepEqual(saved(), [], 'no run_saved while IndexedDB refuses it');
  assert.equal((await state(page)).run_saved, undefined, 'nor in the report');
  assert.equal((await state(page)).table.runs, 1, 'the run file is written in the page');
  assert.ok(errors.some((e) => /^error: the browser did not store the run runs\//.test(e)), errors.join('\n'));
  assert.match(await page.evaluate(() => document.getElementById('notice').textContent), /did not keep/);

  // The browser takes writes again: the next copy carries the run, and only now is it saved.
  await page.evaluate(() => {
    window.refusing = false;
    Module.layerfallStore();
    return Module.layerfallStored();
  });
  await page.waitForFunction(() => !!window.layerfallState().run_saved, { timeout: 5000 });
  const run = (await state(page)).run_saved;
  assert.equal(saved().length, 1);
  assert.equal(JSON.parse(saved()[0]).path, run);
  assert.ok((await stored(page)).includes(run), `${run} is in IndexedDB`);
  await context.close();
});
