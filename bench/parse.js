'use strict';
// Throughput of "parse" (source string in, result buffer in JavaScript's
// hands) on real-world files from pinned development dependencies:
//   node bench/parse.js [more files...]
// Prints MB/s per file (median of timed runs after warm-up) and the number
// of diagnostics, which should be 0 on this corpus once the parser is whole.
const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..');
const zelk = require(process.env.ZELK_ADDON || path.join(root, 'build', 'libzelk.node'));
const { readHeader } = require(path.join(root, 'zelk', 'js', 'decode.js'));

const MODULE = 1;
const COMMONJS = 2;
const TS = 1 << 2;
const DTS = 4 << 2;

const modules = path.join(root, 'node_modules');
const corpus = [
  ['typescript/lib/typescript.js', COMMONJS],
  ['typescript/lib/lib.dom.d.ts', MODULE | DTS],
  ['three/build/three.module.js', MODULE],
  ['react-dom/cjs/react-dom-client.development.js', COMMONJS],
  ['lodash/lodash.js', COMMONJS],
].map(([file, options]) => [path.join(modules, file), options]);

exports.corpus = corpus;

function optionsFor(file) {
  if (file.endsWith('.d.ts')) return MODULE | DTS;
  if (/\.[cm]?tsx?$/.test(file)) return MODULE | (file.endsWith('x') ? 3 << 2 : TS);
  return file.endsWith('.cjs') ? COMMONJS : MODULE;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

function bench(file, options) {
  const source = fs.readFileSync(file, 'utf8');
  const bytes = Buffer.byteLength(source);
  for (let i = 0; i < 3; i++) zelk.parse(source, options);
  const times = [];
  const deadline = process.hrtime.bigint() + 1_000_000_000n;
  while (times.length < 5 || (times.length < 50 && process.hrtime.bigint() < deadline)) {
    const t0 = process.hrtime.bigint();
    zelk.parse(source, options);
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  const ms = median(times);
  const header = readHeader(new DataView(zelk.parse(source, options)));
  return { name: path.relative(modules, file).replace(/^\.\.\//, ''), mb: bytes / 1e6, ms, header };
}

if (require.main !== module) return;
const files = [...corpus.filter(([file]) => fs.existsSync(file)), ...process.argv.slice(2).map((f) => [f, optionsFor(f)])];
if (files.length === 0) {
  console.error('bench: no corpus files (run make setup) and none given');
  process.exit(1);
}
const rows = files.map(([file, options]) => bench(file, options));
const width = Math.max(...rows.map((r) => r.name.length));
console.log(`${'file'.padEnd(width)}  ${'MB'.padStart(6)}  ${'ms'.padStart(8)}  ${'MB/s'.padStart(7)}  ${'nodes'.padStart(9)}  diagnostics`);
for (const r of rows) {
  console.log(
    `${r.name.padEnd(width)}  ${r.mb.toFixed(2).padStart(6)}  ${r.ms.toFixed(2).padStart(8)}  ` +
      `${(r.mb / (r.ms / 1000)).toFixed(0).padStart(7)}  ${String(r.header.nodeCount).padStart(9)}  ${r.header.diagnosticCount}`,
  );
}
