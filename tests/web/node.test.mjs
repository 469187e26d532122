// The node build (build/web-node) plays the same game as the desktop: the headless report,
// and the whole-game golden run of tests/scenarios/golden_run_test.cpp under node.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const game = path.resolve(here, '../../build/web-node/layerfall.js');
const desktop = path.resolve(here, '../../build/release/layerfall');

// Under node the game's float trigonometry comes from the web toolchain's C library, whose
// sinf, cosf and atan2f differ from glibc's in the last bit for some arguments: the run is the
// same game (the same events in the same frames, the same score), but some positions differ in
// the sixth digit. So the node run is held to the desktop's run, event by event, with positions
// within a small tolerance, rather than to a hash of its own that every change of behaviour
// would have to renew twice.
const kPositionTolerance = 1e-4;

function scratch(name) {
  const dir = path.join(os.tmpdir(), `layerfall-web-${name}-${process.pid}`);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

test('the headless report: 300 frames, no error', () => {
  const dir = scratch('report');
  const report = path.join(dir, 'report.json');
  execFileSync('node', [game, '--headless', '--scene', 'Main', '--seconds', '5', '--report', report,
                        '--prefs', dir], { stdio: 'pipe', timeout: 120000 });
  const r = JSON.parse(fs.readFileSync(report, 'utf8'));
  assert.equal(r.frames, 300);
  assert.equal(r.errors, 0);
  assert.equal(r.scene, 'Main');
  fs.rmSync(dir, { recursive: true, force: true });
});

function goldenRun(command, prefix, dir, index) {
  const script = path.join(dir, 'drive.txt');
  fs.writeFileSync(script, '0.5 stick left 1 0\n2.0 stick left 0 1\n3.0 stick right 1 0\n' +
                           '6.0 stick left -1 -1\n8.0 stick right 0 -1\n10.0 press Pause\n11.0 press Pause\n');
  const trace = path.join(dir, `trace${index}.jsonl`), prefs = path.join(dir, `prefs${index}`);
  fs.mkdirSync(prefs, { recursive: true });
  execFileSync(command, [...prefix, '--headless', '--scene', 'Main', '--seed', '7', '--seconds', '14', '--input', script,
                         '--trace', trace, '--prefs', prefs, '--report', path.join(dir, `report${index}.json`)],
               { stdio: 'pipe', timeout: 180000, env: { ...process.env, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'dummy' } });
  return fs.readFileSync(trace);
}

test('the golden run under node is the desktop\'s golden run', { skip: !fs.existsSync(desktop) && 'no desktop build' }, () => {
  const dir = scratch('golden');
  const first = goldenRun('node', [game], dir, 1), second = goldenRun('node', [game], dir, 2);
  assert.ok(first.length > 0);
  assert.ok(first.equals(second), 'the same seed and input give the same trace');
  const ours = first.toString().trim().split('\n').map((l) => JSON.parse(l));
  const theirs = goldenRun(desktop, [], dir, 3).toString().trim().split('\n').map((l) => JSON.parse(l));
  assert.equal(ours.length, theirs.length, 'as many events');
  let differing = 0;
  ours.forEach((event, i) => {
    const other = theirs[i];
    assert.deepEqual(Object.keys(event), Object.keys(other), `line ${i + 1}: the same fields`);
    for (const key of Object.keys(event)) {
      const a = event[key], b = other[key];
      if ((key === 'x' || key === 'y') && typeof a === 'number' && typeof b === 'number') {
        assert.ok(Math.abs(a - b) <= kPositionTolerance * Math.max(1, Math.abs(b)),
                  `line ${i + 1}: ${key} ${a} on node, ${b} on the desktop`);
        if (a !== b) differing++;
      } else {
        assert.deepEqual(a, b, `line ${i + 1}: ${key}`);
      }
    }
  });
  const report = (i) => JSON.parse(fs.readFileSync(path.join(dir, `report${i}.json`)));
  assert.equal(report(1).score, report(3).score);
  assert.equal(report(1).frames, report(3).frames);
  console.log(`golden run: ${ours.length} events, ${differing} positions differ from the desktop's (within ${kPositionTolerance})`);
  fs.rmSync(dir, { recursive: true, force: true });
});
