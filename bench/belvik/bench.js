#!/usr/bin/env node
// Times belvik on synthetic monorepos of 100, 1,000 and 5,000 packages
// against the I/O floor: a process that lists the workspace directories and
// reads every manifest and does nothing else (io_floor.cc, compiled here).
// Reports the median of several runs after a warm-up run, so the page cache
// is hot for both.
//
// usage: node bench.js <path to belvik> [scratch directory]
'use strict';

const { spawnSync } = require('child_process');
const os = require('os');
const path = require('path');

const [belvik, scratchArg] = process.argv.slice(2);
if (!belvik) {
  console.error('usage: node bench.js <path to belvik> [scratch directory]');
  process.exit(2);
}
const scratch = scratchArg || path.join(os.tmpdir(), 'belvik-bench');
const sizes = [100, 1000, 5000];
const runs = 15;

function time(command, args, cwd) {
  spawnSync(command, args, { cwd, stdio: 'ignore' });  // warm-up
  const samples = [];
  for (let i = 0; i < runs; i++) {
    const start = process.hrtime.bigint();
    const result = spawnSync(command, args, { cwd, stdio: 'ignore' });
    samples.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (result.error) throw result.error;
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];
}

const floorBinary = path.join(scratch, 'io_floor');
require('fs').mkdirSync(scratch, { recursive: true });
const compiled = spawnSync('c++', ['-O2', '-std=c++20', '-o', floorBinary, path.join(__dirname, 'io_floor.cc')], {
  stdio: 'inherit',
});
if (compiled.status !== 0) process.exit(1);

const rows = [];
for (const size of sizes) {
  const dir = path.join(scratch, String(size));
  spawnSync(process.execPath, [path.join(__dirname, 'generate.js'), dir, String(size)], { stdio: 'inherit' });
  const floor = time(floorBinary, ['.', 'packages', 'apps'], dir);
  const lint = time(path.resolve(belvik), ['.'], dir);
  rows.push({ size, floor, lint });
}

// Wall times on a busy machine stretch with its load: say what it was.
const load = os.loadavg()[0];
console.log(`load average ${load.toFixed(1)} on ${os.cpus().length} cores`);
const pad = (text, width) => String(text).padStart(width);
console.log(`${pad('packages', 8)}  ${pad('I/O floor', 10)}  ${pad('belvik', 10)}  ${pad('ratio', 6)}`);
for (const { size, floor, lint } of rows) {
  console.log(
    `${pad(size, 8)}  ${pad(floor.toFixed(2) + ' ms', 10)}  ${pad(lint.toFixed(2) + ' ms', 10)}  ${pad((lint / floor).toFixed(2), 6)}`,
  );
}
