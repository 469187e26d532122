// The page around the game: its loading bar, full-screen, the install manifest, the safe
// area of a notched phone, a page without JavaScript, and a browser without WebGL.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { useSite, load, open, state, launch, colours, screenshot, sleep, desktop, phoneLandscape } from './harness.mjs';

const site = useSite('page');

test('the loading bar follows every byte the game needs', async () => {
  const context = await site.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phoneLandscape);
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  // About 8 Mbit/s: the game's 2.6 MB take some three seconds.
  await cdp.send('Network.emulateNetworkConditions',
                 { offline: false, latency: 20, downloadThroughput: 1e6, uploadThroughput: 1e6 });
  let bytes = 0;
  cdp.on('Network.dataReceived', (e) => { bytes += e.dataLength; });
  await page.goto(site.base + 'index.html', { waitUntil: 'domcontentloaded' });
  const samples = [];
  for (let i = 0; i < 200; i++) {
    const s = await page.evaluate(() => ({ fill: parseFloat(document.getElementById('fill').style.width) || 0,
                                           ready: document.getElementById('cover').classList.contains('ready') }));
    samples.push({ ...s, bytes });
    if (s.ready) break;
    await sleep(50);
  }
  const total = ['index.js', 'index.wasm', 'index.data'].reduce((n, f) => n + fs.statSync(path.join(site.root, f)).size, 0);
  assert.ok(samples.at(-1).ready && samples.at(-1).fill === 100, 'full when ready');
  for (const s of samples.filter((x) => !x.ready)) {
    assert.ok(s.fill < 100 || s.bytes >= total, `full only once every byte came: ${JSON.stringify(s)}`);
    // Never ahead of the bytes that came (with a tenth's margin for the page's own files).
    assert.ok(s.fill / 100 <= s.bytes / total + 0.1, `at ${s.fill}% with ${s.bytes} of ${total} bytes received`);
  }
  const fills = samples.map((s) => s.fill);
  assert.deepEqual(fills, [...fills].sort((a, b) => a - b), 'it only moves on');
  assert.ok(fills.filter((f) => f > 5 && f < 95).length >= 3, `it moves on the way: ${fills.join(' ')}`);
  await context.close();
});

test('full-screen is the whole page, and the OPTIONS label says what it is', async () => {
  const context = await site.browser.createBrowserContext();
  const { page } = await open(context, site.base, '', { width: 1280, height: 720 });
  await page.keyboard.press('Enter');  // past the title
  await sleep(1500);
  const before = await state(page);
  assert.equal(before.options.fullscreen, false);
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => document.fullscreenElement === document.documentElement, { timeout: 5000 });
  await sleep(500);
  const full = await state(page);
  assert.equal(full.options.fullscreen, true, 'the game knows the page is full-screen');
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    return { w: c.width, h: c.height, vw: innerWidth, vh: innerHeight };
  });
  assert.deepEqual([size.w, size.h], [size.vw, size.vh], 'the canvas fills the page');
  await page.evaluate(() => document.exitFullscreen());
  await sleep(500);
  assert.equal((await state(page)).options.fullscreen, false, 'leaving it the browser\'s way is seen too');
  await context.close();
});

test('a phone plays full-screen from the first tap, and the game says so', async () => {
  const context = await site.browser.createBrowserContext();
  const { page } = await open(context, site.base, '', phoneLandscape);
  await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 5000 });
  await sleep(300);
  assert.equal((await state(page)).options.fullscreen, true);
  await context.close();
});

test('the manifest makes the page installable, with an id, a maskable icon and screenshots', async () => {
  const context = site.browser.defaultBrowserContext();  // a private window installs nothing
  const { page } = await open(context, site.base);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const manifest = JSON.parse(fs.readFileSync(path.join(site.root, 'manifest.webmanifest'), 'utf8'));
  assert.ok(manifest.id, 'an id');
  const images = [...manifest.icons.filter((i) => /maskable/.test(i.purpose || '')), ...(manifest.screenshots || [])];
  assert.ok(manifest.icons.some((i) => /maskable/.test(i.purpose || '')), 'a maskable icon');
  assert.ok(['wide', 'narrow'].every((f) => (manifest.screenshots || []).some((s) => s.form_factor === f)),
            'screenshots for wide and narrow screens');
  for (const image of images) {  // each is there, a PNG of the size it says
    const [w, h] = image.sizes.split('x').map(Number);
    const got = await page.evaluate(async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      return [img.naturalWidth, img.naturalHeight];
    }, image.src);
    assert.deepEqual(got, [w, h], image.src);
  }
  await page.close();
});

test('the canvas keeps to the safe area of a notched phone', async () => {
  const context = await site.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phoneLandscape);
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { left: 44, right: 44, top: 0, bottom: 21 } });
  await page.goto(site.base + 'index.html', { waitUntil: 'load' });
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom];
  });
  assert.deepEqual(box, [44, 0, 844 - 44, 390 - 21]);
  await context.close();
});

test('without JavaScript the page says what it needs', async () => {
  const context = await site.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(site.base + 'index.html', { waitUntil: 'load' });
  const png = await page.screenshot();
  await page.setJavaScriptEnabled(true);  // to read the page (it does not run the page's scripts now)
  const text = await page.evaluate(() => document.body.innerText);
  assert.match(text, /needs JavaScript/);
  assert.ok((await colours(page, png, [0.3, 0.3, 0.7, 0.7])) >= 2, 'the message is drawn where the game would be');
  await context.close();
});

test('without WebGL, on a high-density screen, the picture fills the whole canvas', async () => {
  const browser = await launch(['--disable-webgl', '--disable-3d-apis']);
  try {
    const context = await browser.createBrowserContext();
    const { page } = await open(context, site.base, '', { width: 800, height: 450, deviceScaleFactor: 3 });
    assert.equal(await page.evaluate(() => !!document.createElement('canvas').getContext('webgl')), false);
    await page.keyboard.press('Enter');  // the title, to the menu: drawn across the whole canvas
    await sleep(2500);
    const png = await screenshot(page, 'web-no-webgl.png');
    // The menu's buttons and hints lie below the middle and right of it: drawn, not blank.
    assert.ok((await colours(page, png, [0.5, 0.5, 1, 1])) >= 8, 'the bottom-right quarter is drawn');
    assert.ok((await colours(page, png, [0.34, 0.34, 1, 1])) >= 8, 'the part beyond a third is drawn');
    await context.close();
  } finally {
    await browser.close();
  }
});
