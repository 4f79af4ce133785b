'use strict';
// Memory kept between calls: after a burst of large parses on four worker
// threads, the process comes back down to what the arena pool (256 MiB)
// may keep in all, instead of keeping every thread's arena.
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const { addonPath } = require('./helpers.js');
const { parseWord, printWord } = require('../options.js');

const MiB = 1 << 20;
const POOL_RETENTION = 256 * MiB;

// Run in a fresh process so that nothing else this suite did is resident.
const burst = `
  const { Worker } = require('node:worker_threads');
  require(process.argv[1]);
  const rss = () => process.memoryUsage().rss;
  const worker = \`
    const { workerData } = require('node:worker_threads');
    const zelk = require(workerData.addonPath);
    const lines = [];
    for (let i = 0; i < 80000; i++) lines.push('function f' + i + '(a, b) { return [a + b * ' + i + ', { k: "v' + i + '" }]; }');
    const source = lines.join('\\\\n');
    // Start together, so that four states are in use at once; the second
    // call fills the blocks the first one left in its state.
    Atomics.add(workerData.ready, 0, 1);
    while (Atomics.load(workerData.ready, 0) < 4) Atomics.wait(workerData.ready, 0, Atomics.load(workerData.ready, 0), 10);
    for (let i = 0; i < 2; i++) zelk.parse(source, 0);
  \`;
  global.gc();
  const before = rss();
  const ready = new Int32Array(new SharedArrayBuffer(4));
  const runs = [0, 1, 2, 3].map(() => new Promise((resolve, reject) => {
    const w = new Worker(worker, { eval: true, workerData: { addonPath: process.argv[1], ready } });
    w.on('error', reject);
    w.on('exit', resolve);
  }));
  Promise.all(runs).then(async () => {
    for (let i = 0; i < 3; i++) {
      global.gc();
      await new Promise((r) => setTimeout(r, 50));
    }
    process.stdout.write(JSON.stringify({ before, after: rss() }));
  });
`;

test('four workers parse large inputs and exit: resident memory returns below the pool cap', () => {
  const out = execFileSync(process.execPath, ['--expose-gc', '-e', burst, addonPath], { encoding: 'utf8' });
  const { before, after } = JSON.parse(out);
  // Each worker's arena would keep about 100 MiB of touched blocks: together
  // far past the cap.
  const kept = after - before;
  assert.ok(kept < POOL_RETENTION, `${(kept / MiB).toFixed(0)} MiB still resident after the burst`);
});

// The peak of one "parse" of dense expression code, one node per byte,
// measured in a fresh process: the tree (52 bytes a node while it is built)
// and its buffer (48) must not both be resident in full, nor a store that
// outgrew its presize beside its copy.
const dense = `
  const zelk = require(process.argv[1]);
  const source = 'x=a' + '+a'.repeat(Number(process.argv[2]) / 2) + ';';
  const before = process.resourceUsage().maxRSS * 1024;
  const nodes = new Uint32Array(zelk.parse(source, ${parseWord({ sourceType: 'module' })}), 0, 1)[0];
  process.stdout.write(JSON.stringify({ nodes, added: process.resourceUsage().maxRSS * 1024 - before }));
`;

test('the peak of a large parse stays near its result: under 80 bytes a node at two sizes', () => {
  for (const bytes of [1e6, 4e6]) {
    const out = execFileSync(process.execPath, ['-e', dense, addonPath, String(bytes)], { encoding: 'utf8' });
    const { nodes, added } = JSON.parse(out);
    assert.ok(nodes >= bytes, `${nodes} nodes`);
    assert.ok(added / nodes < 80, `${(added / nodes).toFixed(0)} bytes a node at ${nodes} nodes`);
  }
});

// The peak of one "printSource" whose output dwarfs its source: statements
// 250 blocks deep, printed with an indentation of 255. The printed text
// grows by copies; the dead copies must not stay resident beside the live
// one, so the peak holds about the text and the result made from it.
const indented = `
  const zelk = require(process.argv[1]);
  const source = '{'.repeat(250) + 'x;'.repeat(Number(process.argv[2])) + '}'.repeat(250);
  const before = process.resourceUsage().maxRSS * 1024;
  const bytes = new Uint32Array(zelk.printSource(source, 0, ${printWord({ indentWidth: 255 })}), 0, 1)[0];
  process.stdout.write(JSON.stringify({ bytes, added: process.resourceUsage().maxRSS * 1024 - before }));
`;

test('the peak of a large print stays near twice its result at two sizes', () => {
  for (const statements of [300, 1000]) {
    const out = execFileSync(process.execPath, ['-e', indented, addonPath, String(statements)], { encoding: 'utf8' });
    const { bytes, added } = JSON.parse(out);
    assert.ok(bytes > statements * 250 * 255, `${bytes} bytes printed`);
    assert.ok(added < 2.25 * bytes + 16 * MiB, `${(added / MiB).toFixed(0)} MiB added for ${(bytes / MiB).toFixed(0)} MiB`);
  }
});
