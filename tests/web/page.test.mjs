// The page around the game: its loading bar, full-screen, the install manifest and meta
// tags, the safe area of a notched phone, a page without JavaScript, a browser without
// WebGL, and the build's compressed copies.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { useSite, serve, load, open, state, launch, running, colours, screenshot, sleep, desktop, phoneLandscape } from './harness.mjs';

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

test('the page\'s meta tags hold values the browsers know', () => {
  const html = fs.readFileSync(path.join(site.root, 'index.html'), 'utf8');
  const meta = (name) => {
    const m = new RegExp(`<meta name="${name}" content="([^"]*)"`).exec(html);
    return m && m[1];
  };
  // Safari takes only these three for a page added to the home screen.
  assert.ok(['default', 'black', 'black-translucent'].includes(meta('apple-mobile-web-app-status-bar-style')),
            `apple-mobile-web-app-status-bar-style: ${meta('apple-mobile-web-app-status-bar-style')}`);
  assert.equal(meta('apple-mobile-web-app-capable'), 'yes');
  assert.match(meta('theme-color') || '', /^#[0-9a-f]{6}$/i);
  assert.match(meta('viewport') || '', /viewport-fit=cover/);
});

// The build's .gz and .br copies hold the same bytes as the files beside them, and a page
// served from them (as the boards service and any static host set up for them send them
// to a browser that takes them) loads, shows its bar full and plays.
test('the compressed copies are the files themselves, and the page plays when served by them', async () => {
  const files = ['index.html', 'index.js', 'index.wasm', 'index.data', 'manifest.webmanifest', 'sw.js'];
  for (const f of files) {
    const plain = fs.readFileSync(path.join(site.root, f));
    assert.ok(zlib.gunzipSync(fs.readFileSync(path.join(site.root, f + '.gz'))).equals(plain), `${f}.gz`);
    assert.ok(zlib.brotliDecompressSync(fs.readFileSync(path.join(site.root, f + '.br'))).equals(plain), `${f}.br`);
  }
  const compressed = await serve(site.root, { precompressed: true });
  try {
    const context = await site.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(desktop);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    const wire = {}, encodings = {};
    const names = {};
    cdp.on('Network.responseReceived', (e) => {
      names[e.requestId] = new URL(e.response.url).pathname.slice(1);
      encodings[names[e.requestId]] = e.response.headers['Content-Encoding'] || e.response.headers['content-encoding'];
    });
    cdp.on('Network.loadingFinished', (e) => { if (names[e.requestId]) wire[names[e.requestId]] = e.encodedDataLength; });
    await page.goto(compressed.base + 'index.html', { waitUntil: 'load' });
    await page.waitForSelector('#cover.ready', { timeout: 60000 });
    assert.equal(await page.evaluate(() => parseFloat(document.getElementById('fill').style.width)), 100);
    await page.click('#play');
    await running(page);
    for (const f of ['index.wasm', 'index.data']) {
      // Brotli where the browser takes it (Chromium asks for it on https only), else gzip.
      assert.ok(['br', 'gzip'].includes(encodings[f]), `${f} went as a compressed copy: ${encodings[f]}`);
      assert.ok(wire[f] < 0.7 * fs.statSync(path.join(site.root, f)).size, `${f}: ${wire[f]} bytes on the wire`);
    }
    await context.close();
  } finally {
    compressed.server.close();
  }
});
