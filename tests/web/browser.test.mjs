// The page in a real browser: Debian's Chromium, headless, driven over the DevTools protocol
// against build/web/ served on 127.0.0.1. Run with `node --test` in this folder (after
// scripts/build-web.sh); LAYERFALL_WEB_SHOTS=DIR keeps the screenshots there.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../../build/web');
const shots = process.env.LAYERFALL_WEB_SHOTS || '';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json', '.data': 'application/octet-stream' };
let server, base, browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(root, 'index.html')), 'build/web/index.html: run scripts/build-web.sh first');
  server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(root, name);
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A page whose console errors and uncaught exceptions are collected, and whose console
// lines (the game's trace when run with --trace -) are kept.
async function open(context, query = '', viewport = { width: 1280, height: 720 }) {
  const page = await context.newPage();
  await page.setViewport(viewport);
  const errors = [], lines = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
    lines.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  const start = Date.now();
  await page.goto(base + 'index.html' + query, { waitUntil: 'load' });
  await page.waitForSelector('#cover.ready', { timeout: 60000 });
  await page.waitForFunction(() => { const s = window.layerfallState(); return s && s.frames > 0; }, { timeout: 30000 });
  return { page, errors, lines, loadMs: Date.now() - start };
}

const state = (page) => page.evaluate(() => window.layerfallState());

// Distinct colours of a screenshot, counted by the browser itself.
async function colours(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 7) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, png.toString('base64'));
}

async function screenshot(page, name) {
  const png = await page.screenshot();
  if (shots) fs.writeFileSync(path.join(shots, name), png);
  return png;
}

test('the page loads with no console error and draws the game', async () => {
  const context = await browser.createBrowserContext();
  const { page, errors, lines, loadMs } = await open(context);
  await sleep(1500);
  assert.ok(!lines.some((l) => l.includes('headless demo')), 'the game draws on the page, not offscreen');
  const png = await screenshot(page, 'web-desktop.png');
  assert.deepEqual(errors, []);
  assert.ok((await colours(page, png)) >= 16, 'the screenshot is not blank');
  const s = await state(page);
  console.log(`load to first frame ${loadMs} ms; frame cost median ${s.frame_ms.median} ms, p99 ${s.frame_ms.p99} ms`);
  await context.close();
});

test('on a phone a tap starts the game, the left stick drives and the right one fires', async () => {
  const context = await browser.createBrowserContext();
  const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
  const { page, errors, lines } = await open(context, '?args=--trace%20-', phone);
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const tap = async (x, y) => {
    await touch('touchStart', [{ x, y, id: 1 }]);
    await sleep(80);
    await touch('touchEnd', []);
  };
  await page.tap('#play');
  await sleep(1500);
  await tap(422, 300);  // the title: "TAP OR PRESS ANY KEY"
  await sleep(2000);
  // PLAY: the main panel's first button, centred, 76 canvas pixels above the panel's centre
  // at 67 % of the height; the canvas is the output pixels over the UI scale the game uses.
  const uiScale = (await state(page)).options.ui_scale_in_use;
  const canvasHeight = 390 * 3 / uiScale;
  await tap(422, (0.67 * canvasHeight - 76) / canvasHeight * 390);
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
  const context = await browser.createBrowserContext();
  let { page } = await open(context);
  await page.click('#play');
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
  await page.waitForFunction(() => { const s = window.layerfallState(); return s && s.frames > 0; });
  await sleep(500);
  assert.equal(await level(), lowered);
  await context.close();
});

test('the service worker serves the game with the network off', async () => {
  const context = await browser.createBrowserContext();
  let { page } = await open(context);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
  });
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  await page.waitForSelector('#cover.ready', { timeout: 60000 });
  await page.waitForFunction(() => { const s = window.layerfallState(); return s && s.frames > 0; }, { timeout: 30000 });
  assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller), 'served by the worker');
  await context.close();
});
