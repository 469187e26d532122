// The world boards on a phone held sideways, against the real service: scripts/serve.sh on a
// free port with a database of its own serves the page and the boards from one origin. By
// touch alone a new player turns the boards on, types a name on the game's keyboard, plays
// the daily challenge to its game over, sees the run's world rank, finds the run on the daily
// screen's top three and on WORLD TODAY, and watches the top run.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, load, running, state, fingers, sleep, screenshot, brightPixels, built, phoneLandscape } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const service = {};

function freePort() {
  return new Promise((done, fail) => {
    const s = net.createServer();
    s.on('error', fail);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => done(port));
    });
  });
}

async function healthy(base) {
  try {
    return (await fetch(base + 'api/v1/healthz')).ok;
  } catch {
    return false;
  }
}

before(async () => {
  assert.ok(fs.existsSync(path.join(built, 'index.html')), 'build/web/index.html: run scripts/build-web.sh first');
  const port = await freePort();
  service.state = fs.mkdtempSync(path.join(os.tmpdir(), 'layerfall-boards-web-'));
  fs.chmodSync(service.state, 0o755);  // the database's own user (as root) goes through it
  service.log = path.join(service.state, 'serve.log');
  const out = fs.openSync(service.log, 'a');
  // Its own process group: the cluster, the API and the workers all end with it.
  service.process = spawn('bash', [path.join(repo, 'scripts/serve.sh')], {
    cwd: repo, detached: true, stdio: ['ignore', out, out],
    env: { ...process.env, LAYERFALL_PORT: String(port), LAYERFALL_STATE: path.join(service.state, 'service'),
           LAYERFALL_WORKERS: '1' },
  });
  service.ended = new Promise((done) => service.process.on('exit', done));
  service.base = `http://127.0.0.1:${port}/`;
  const deadline = Date.now() + 240000;
  while (!(await healthy(service.base))) {
    if (service.process.exitCode !== null || Date.now() > deadline)
      assert.fail('the service did not come up:\n' + fs.readFileSync(service.log, 'utf8').slice(-3000));
    await sleep(250);
  }
  service.browser = await launch();
});

after(async () => {
  if (service.browser) await service.browser.close();
  if (service.process && service.process.exitCode === null) {
    process.kill(-service.process.pid, 'SIGTERM');
    await Promise.race([service.ended, sleep(20000)]);
  }
  if (service.state) fs.rmSync(service.state, { recursive: true, force: true });
});

// Where a button of that name is on the page (CSS pixels), once it is shown.
async function target(page, name, timeout = 15000) {
  const handle = await page.waitForFunction(
    (n) => JSON.parse(Module.ccall('layerfall_target', 'string', ['string'], [n])), { timeout }, name);
  return handle.jsonValue();
}

test('on a phone, by touch: boards on, a name typed, the daily played, its world rank, WORLD TODAY, the top run watched',
     async () => {
  const context = await service.browser.createBrowserContext();
  const viewport = phoneLandscape;
  const { page, lines, errors } = await load(context, service.base, '?args=' + encodeURIComponent('--trace -'),
                                             viewport);
  await page.tap('#play');
  await running(page);
  const { tap: tapAt } = await fingers(page);
  const tap = async (name) => {
    const r = await target(page, name);
    await tapAt(r.x + r.w / 2, r.y + r.h / 2);
    await sleep(250);
  };
  const world = async () => (await state(page)).world;
  const until = (test, timeout, what) =>
    page.waitForFunction(test, { timeout, polling: 200 }).catch(() => assert.fail('waited in vain for ' + what));

  await sleep(1000);
  await tapAt(viewport.width / 2, viewport.height * 0.75);  // past the title
  await tap('OptionsButton');
  // OPTIONS fits the screen, every target a thumb's size.
  const back = await target(page, 'BackButton');
  assert.ok(back.y + back.h <= viewport.height, `BACK ends at ${back.y + back.h} of ${viewport.height} CSS px`);
  const panelTop = (await target(page, 'SFXSlider')).y;
  assert.ok(panelTop > 20, `the first slider starts ${panelTop} CSS px down: room for the title above it`);
  assert.ok((await state(page)).ui.smallest_target_css_px >= 44);
  assert.equal((await world()).on, false, 'boards are off until the player turns them on');
  await screenshot(page, 'boards-1-options.png');

  await tap('WorldBoardsButton');
  for (const key of ['KeyP', 'KeyH', 'KeyO', 'KeyN', 'KeyE']) await tap(key);
  await screenshot(page, 'boards-2-name-keyboard.png');
  assert.ok((await state(page)).ui.smallest_target_css_px >= 44, 'the keyboard\'s keys are a thumb\'s size');
  await tap('KeyOk');
  await until(() => { const w = window.layerfallState().world; return w.on && w.player; }, 15000,
              'the player to be made');
  assert.equal((await world()).name, 'PHONE');
  await screenshot(page, 'boards-3-options-on.png');
  await tap('BackButton');

  // The daily challenge, played until it is over: a thumb drives a little, then lets go.
  await tap('DailyButton');
  await tap('DailyPlayButton');
  await page.waitForFunction(() => window.layerfallState().scene === 'Main', { timeout: 15000 });
  const { touch } = await fingers(page);
  await touch('touchStart', [{ x: 150, y: 260, id: 1 }]);
  for (let i = 1; i <= 5; i++) await touch('touchMove', [{ x: 150 + 12 * i, y: 260 - 6 * i, id: 1 }]);
  await sleep(1500);
  await touch('touchEnd', []);
  const over = () => lines.some((l) => l.includes('"event":"game_over"'));
  for (let t = 0; !over(); t++) {
    assert.ok(t < 1800, 'the daily game ended within three minutes');
    await sleep(100);
  }
  const overAt = Date.now();
  // The run goes in the background, the service plays it again, and its rank comes back.
  await until(() => { const l = window.layerfallState().world.last; return l && l.status === 'ranked'; }, 60000,
              'the run to be ranked');
  const last = (await world()).last;
  assert.ok(last.daily_rank >= 1 && last.all_time_rank >= 1, JSON.stringify(last));
  assert.ok(lines.some((l) => l.includes('"event":"upload"') && l.includes('"status":"accepted"')), 'the run was sent');
  await sleep(Math.max(0, overAt + 6000 - Date.now()));  // the overlay's lines come one by one, its rank last
  await screenshot(page, 'boards-4-game-over.png');

  // Back to the menu (a tap plays again; that game is left at once), SCORES, WORLD TODAY.
  const scenes = () => lines.filter((l) => l.includes('"event":"scene"')).length;
  const before = scenes();
  await tapAt(viewport.width / 2, viewport.height / 2);
  for (let t = 0; scenes() === before; t++) {
    assert.ok(t < 100, 'a tap on the game over plays again');
    await sleep(100);
  }
  await sleep(1000);
  await tap('PauseButton');
  await tap('QuitToMenuButton');
  // A daily game ends on the daily screen, the day's world top three on it.
  await until(() => { const b = window.layerfallState().world.boards;
                      return b && b.today && b.today.top.some((e) => e.own); }, 30000, 'the day\'s world board');
  await sleep(500);
  await screenshot(page, 'boards-5-daily.png');
  await tap('DailyBackButton');
  await tap('ScoresButton');
  await tap('ScoresTab2');
  await until(() => { const b = window.layerfallState().world.boards;
                      return b && b.today && b.today.top.some((e) => e.own); }, 30000, 'WORLD TODAY with the run');
  const today = (await world()).boards.today;
  assert.equal(today.top.filter((e) => e.own).length, 1, JSON.stringify(today));
  assert.equal(today.top.find((e) => e.own).name, 'PHONE');
  await sleep(500);
  await screenshot(page, 'boards-6-world-today.png');

  await tap('WatchButton1');
  await until(() => { const s = window.layerfallState(); return s.scene === 'Main' && s.replay && s.replay.frames > 60; },
              30000, 'the top run to play');
  const watching = await screenshot(page, 'boards-7-watching.png');
  // The buttons beside the replay's bar work it: no keys are hinted on its second line.
  assert.equal(await brightPixels(page, watching, [0.32, 0.95, 0.68, 0.985]), 0, 'no key is hinted under the replay');
  // Chromium's note on a synthetic touch it would not let be cancelled is the browser's, not the game's.
  assert.deepEqual(errors.filter((e) => !e.startsWith('Ignored attempt to cancel a touch')), []);
  await context.close();
});
