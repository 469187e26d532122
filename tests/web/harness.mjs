// What the browser tests share: a plain static server over a copy of build/web/ (it sends
// Last-Modified and no Cache-Control, as most static hosts do), Debian's Chromium headless,
// and a page opened past its cover. LAYERFALL_WEB_SHOTS=DIR keeps the screenshots there.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const built = path.resolve(here, '../../build/web');
export const shots = process.env.LAYERFALL_WEB_SHOTS || '';
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json', '.data': 'application/octet-stream' };

// The site is a copy, so that a test may change files as a new release would.
export function copySite(name) {
  assert.ok(fs.existsSync(path.join(built, 'index.html')), 'build/web/index.html: run scripts/build-web.sh first');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `layerfall-site-${name}-`));
  fs.cpSync(built, dir, { recursive: true });
  return dir;
}

// `precompressed`: NAME.br or NAME.gz in place of NAME where the client's Accept-Encoding
// takes it (Content-Encoding set to match), as the boards service and static hosts set up
// for the build's copies send them.
export function serve(root, { precompressed = false } = {}) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(root, name);
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' };
    let sent = file;
    if (precompressed) {
      const accepts = String(req.headers['accept-encoding'] || '');
      const copy = [['.br', 'br'], ['.gz', 'gzip']].find(([ext, coding]) => accepts.includes(coding) &&
                                                                         fs.existsSync(file + ext));
      if (copy) {
        sent = file + copy[0];
        headers['Content-Encoding'] = copy[1];
      }
      headers.Vary = 'Accept-Encoding';
    }
    const stat = fs.statSync(sent);
    res.writeHead(200, { ...headers, 'Content-Length': stat.size, 'Last-Modified': stat.mtime.toUTCString() });
    fs.createReadStream(sent).pipe(res);
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () =>
    done({ server, base: `http://127.0.0.1:${server.address().port}/` })));
}

export function launch(extra = []) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
                '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', ...extra];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root has no sandbox to enter
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
}

// One server and one browser for a test file; `site.base` is the address of the page's folder.
export function useSite(name, launchArgs = []) {
  const site = {};
  before(async () => {
    site.root = copySite(name);
    Object.assign(site, await serve(site.root));
    site.browser = await launch(launchArgs);
  });
  after(async () => {
    if (site.browser) await site.browser.close();
    if (site.server) site.server.close();
    if (site.root) fs.rmSync(site.root, { recursive: true, force: true });
  });
  return site;
}

export const desktop = { width: 1280, height: 720 };
export const phoneLandscape = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
                                isLandscape: true };
export const phonePortrait = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// A page up to its cover (TAP TO PLAY, ready), its console errors and uncaught exceptions
// collected and its console lines (the game's trace when run with --trace -) kept.
export async function load(context, base, query = '', viewport = desktop, setup = null) {
  const page = await context.newPage();
  await page.setViewport(viewport);
  if (setup) await setup(page);
  const errors = [], lines = [], messages = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
    lines.push(m.text());
    messages.push({ type: m.type(), text: m.text() });
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  const start = Date.now();
  await page.goto(base + 'index.html' + query, { waitUntil: 'load' });
  await page.waitForSelector('#cover.ready', { timeout: 60000 });
  return { page, errors, lines, messages, loadMs: Date.now() - start };
}

export const state = (page) => page.evaluate(() => window.layerfallState());
export const running = (page) => page.waitForFunction(() => { const s = window.layerfallState(); return s && s.frames > 0; },
                                                      { timeout: 30000 });

// The page past its cover, the game running: a tap on a touch screen, a click otherwise.
export async function open(context, base, query = '', viewport = desktop, setup = null) {
  const opened = await load(context, base, query, viewport, setup);
  if (viewport.hasTouch) await opened.page.tap('#play');
  else await opened.page.click('#play');
  await running(opened.page);
  return opened;
}

// Touches through the DevTools protocol, as a touch screen sends them.
export async function fingers(page) {
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const tap = async (x, y) => {
    await touch('touchStart', [{ x, y, id: 1 }]);
    await sleep(80);
    await touch('touchEnd', []);
  };
  return { cdp, touch, tap };
}

// A standard gamepad the page sees through navigator.getGamepads; set before the page loads.
// `window.fakePad.press(i, down)` holds button i down or lets it go.
export async function fakePad(page) {
  await page.evaluateOnNewDocument(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
    const pad = { id: 'Fake standard pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                  axes: [0, 0, 0, 0], buttons, timestamp: 0 };
    navigator.getGamepads = () => [pad, null, null, null];
    window.fakePad = {
      pad,
      press(i, down) { buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 }; pad.timestamp++; },
      connect() { const e = new Event('gamepadconnected'); e.gamepad = pad; window.dispatchEvent(e); },
    };
  });
}

// A screenshot's region (fractions of the width and height: x0, y0, x1, y1), decoded and
// measured by the browser itself: 'colours' counts its distinct colours (every seventh
// pixel), 'bright' its bright pixels (text and lines, not the dark floor under the menus).
async function measureRegion(page, png, region, measure) {
  return page.evaluate(async (b64, r, m) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const x0 = Math.floor(r[0] * c.width), y0 = Math.floor(r[1] * c.height);
    const d = g.getImageData(x0, y0, Math.max(1, Math.floor(r[2] * c.width) - x0),
                             Math.max(1, Math.floor(r[3] * c.height) - y0)).data;
    if (m === 'colours') {
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4 * 7) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return seen.size;
    }
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 300) n++;
    return n;
  }, png.toString('base64'), region, measure);
}

// Distinct colours of a screenshot, or of a region of it.
export async function colours(page, png, region = [0, 0, 1, 1]) {
  return measureRegion(page, png, region, 'colours');
}

// How many pixels of a screenshot's region are bright.
export async function brightPixels(page, png, region) {
  return measureRegion(page, png, region, 'bright');
}

export async function screenshot(page, name) {
  const png = await page.screenshot();
  if (shots) fs.writeFileSync(path.join(shots, name), png);
  return png;
}
