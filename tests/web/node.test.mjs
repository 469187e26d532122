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

// The desktop's pinned hash of the golden run: the node run must give the same trace.
function goldenHash() {
  const source = fs.readFileSync(path.resolve(here, '../scenarios/golden_run_test.cpp'), 'utf8');
  const m = /kGoldenTraceHash = (0x[0-9a-f]+)ull/.exec(source);
  assert.ok(m, 'kGoldenTraceHash in golden_run_test.cpp');
  return BigInt(m[1]);
}

function fnv(bytes) {
  let h = 1469598103934665603n;
  for (const c of bytes) {
    h ^= BigInt(c);
    h = (h * 1099511628211n) & 0xffffffffffffffffn;
  }
  return h;
}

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

test('the golden run under node gives the desktop\'s trace, byte for byte', () => {
  const dir = scratch('golden');
  const first = goldenRun('node', [game], dir, 1), second = goldenRun('node', [game], dir, 2);
  assert.ok(first.length > 0);
  assert.ok(first.equals(second), 'the same seed and input give the same trace');
  const pinned = goldenHash();
  if (pinned !== 0n) assert.equal('0x' + fnv(first).toString(16), '0x' + pinned.toString(16));
  if (fs.existsSync(desktop)) {
    const theirs = goldenRun(desktop, [], dir, 3);
    const a = first.toString().split('\n'), b = theirs.toString().split('\n');
    const at = a.findIndex((line, i) => line !== b[i]);
    assert.equal(at, -1, `first difference at line ${at + 1}:\n  node    ${a[at]}\n  desktop ${b[at]}`);
    assert.equal(a.length, b.length);
  }
  fs.rmSync(dir, { recursive: true, force: true });
});
