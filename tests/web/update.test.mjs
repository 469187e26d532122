// A new release reaches a copy already installed: served by a plain static server (no
// Cache-Control, old Last-Modified dates, so the browser's HTTP cache holds the last build's
// files as fresh), the new worker still caches the new files, and the next start shows them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { useSite, load, sleep, desktop } from './harness.mjs';

const site = useSite('update');

function age(root, days) {
  const then = new Date(Date.now() - days * 86400e3);
  for (const f of fs.readdirSync(root)) fs.utimesSync(path.join(root, f), then, then);
}

// The build's version, as the worker names its cache.
const version = (root) => /const VERSION = '([^']+)'/.exec(fs.readFileSync(path.join(root, 'sw.js'), 'utf8'))[1];

test('an update reaches an installed copy at its next start, and the old cache goes', async () => {
  age(site.root, 10);
  const context = await site.browser.createBrowserContext();
  const first = await load(context, site.base, '', desktop);
  await first.page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
  });
  await first.page.reload({ waitUntil: 'load' });  // the HTTP cache now holds every file, fresh for a day
  await sleep(500);
  await first.page.close();

  // The release: a new page and a new worker of another build.
  const old = version(site.root);
  const html = path.join(site.root, 'index.html'), sw = path.join(site.root, 'sw.js');
  fs.writeFileSync(html, fs.readFileSync(html, 'utf8').replace(/<title>[^<]*<\/title>/, '<title>Layerfall next</title>'));
  fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(`const VERSION = '${old}'`, "const VERSION = 'next'"));
  age(site.root, 10);

  // The next start finds the new worker; it takes over before the player has started, and
  // the page then shows the new build. A later start is the new build from the first byte.
  const next = await load(context, site.base, '', desktop);
  await next.page.waitForFunction(() => document.title === 'Layerfall next', { timeout: 20000 });
  const caches = await next.page.evaluate(() => caches.keys());
  assert.deepEqual(caches, ['layerfall-next']);
  await next.page.close();
  const later = await load(context, site.base, '', desktop);
  assert.equal(await later.page.title(), 'Layerfall next');
  await context.close();
});
