#!/usr/bin/env node
// Times belvik on synthetic monorepos of 100, 1,000 and 5,000 packages
// against the I/O floor: a process that lists the workspace directories and
// reads every manifest and does nothing else (io_floor.cc, compiled here).
// Reports the median of several runs after a warm-up run, so the page cache
// is hot for both.
//
// Then `--fix --select lowest` on the 5,000 packages, which rewrites nearly
// every manifest, against the write floor: the same reading, then every
// manifest written anew beside itself and renamed over, with nothing flushed
// to the disk (io_floor --write). Each run starts from a fresh copy of the
// repository, flushed to the disk before the clock starts.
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

// belvik refuses to fix inside CI.
function withoutCI() {
  const env = { ...process.env };
  delete env.CI;
  return env;
}

// `prepare`, when given, runs before each run, off the clock.
function time(command, args, cwd, { count = runs, prepare = () => {} } = {}) {
  const env = withoutCI();
  if (count > 1) {
    prepare();
    spawnSync(command, args, { cwd, env, stdio: 'ignore' });  // warm-up
  }
  const samples = [];
  for (let i = 0; i < count; i++) {
    prepare();
    const start = process.hrtime.bigint();
    const result = spawnSync(command, args, { cwd, env, stdio: 'ignore' });
    samples.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (result.error) throw result.error;
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];
}

function run(command, args) {
  const result = spawnSync(command, args, { stdio: 'inherit' });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')} failed`);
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

// The fix: every run on a fresh copy of the 5,000 packages.
const pristine = path.join(scratch, '5000');
const work = path.join(scratch, 'fix-5000');
const fresh = () => {
  require('fs').rmSync(work, { recursive: true, force: true });
  run('cp', ['-a', pristine, work]);
  run('sync', []);
};
// Interleaved, so that a change in the machine's load touches both alike.
const fixCommands = [
  [floorBinary, ['--write', '.', 'packages', 'apps']],
  [path.resolve(belvik), ['--fix', '--select', 'lowest', '--no-install', '.']],
];
const fixSamples = fixCommands.map(() => []);
for (let i = 0; i < 7; i++) {
  fixCommands.forEach(([command, args], k) => fixSamples[k].push(time(command, args, work, { count: 1, prepare: fresh })));
}
const [writeFloor, fix] = fixSamples.map((samples) => samples.sort((a, b) => a - b)[Math.floor(samples.length / 2)]);
// A fix that failed would look fast.
fresh();
const checked = spawnSync(path.resolve(belvik), fixCommands[1][1], {
  cwd: work,
  env: withoutCI(),
  stdio: 'ignore',
});
if (checked.status !== 0) throw new Error(`belvik --fix ended with status ${checked.status}`);
require('fs').rmSync(work, { recursive: true, force: true });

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
console.log(`\n--fix --select lowest on 5000 packages (every manifest rewritten)`);
console.log(`${pad('write floor', 12)}  ${pad('belvik', 10)}  ${pad('ratio', 6)}`);
console.log(
  `${pad(writeFloor.toFixed(2) + ' ms', 12)}  ${pad(fix.toFixed(2) + ' ms', 10)}  ${pad((fix / writeFloor).toFixed(2), 6)}`,
);
