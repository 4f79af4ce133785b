'use strict';
// Checks that a change to the analyzer, the early-error checks or the
// analysis writer changed no result: every buffer of "parse" with the checks,
// "analyze" with and without them and "analyzeTree" of one addon against
// those of another, byte for byte, over the test corpus, the benchmark's
// files and the many-files workload's candidates, with the option bits that
// change what the analysis sees (parentheses kept, comments attached, tokens
// collected).
//   node bench/compare_analyses.js BEFORE.node [AFTER.node] [--quick]
// AFTER defaults to build/libzelk.node; --quick takes every fifth file and
// leaves out the workload.
const fs = require('node:fs');
const path = require('node:path');
const { toInput } = require('../zelk/js/encode.js');

const root = path.join(__dirname, '..');
const modules = path.join(root, 'node_modules');
const args = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const quick = process.argv.includes('--quick');
if (args.length < 1) {
  console.error('usage: node bench/compare_analyses.js BEFORE.node [AFTER.node] [--quick]');
  process.exit(2);
}
const before = require(path.resolve(args[0]));
const after = require(path.resolve(args[1] ?? path.join(root, 'build', 'libzelk.node')));

const MODULE = 1;
const COMMONJS = 2;
const LANGUAGE = { js: 0, ts: 1, jsx: 2, tsx: 3, dts: 4 };
const KEEP_PARENTHESES = 1 << 5;
const CHECKS = 1 << 6;
const ATTACH = 1 << 7;
const TOKENS = 1 << 8;

// [directory below node_modules, language, module, recursive]
const roots = [
  ['three/src', 'js', true, true],
  ['three/examples/jsm', 'js', true, true],
  ['lodash', 'js', false, true],
  ['react', 'js', false, true],
  ['scheduler', 'js', false, true],
  ['typescript/lib', 'ts', true, false],
  ['@tanstack/query-core/src', 'ts', true, true],
  ['@tanstack/react-query/src', 'ts', true, true],
  ['rxjs/src', 'ts', true, true],
  ['zod/src', 'ts', true, true],
];
const single = [
  ['typescript/lib/typescript.js', 'js', false],
  ['three/build/three.module.js', 'js', true],
  ['react-dom/cjs/react-dom-client.development.js', 'js', false],
];

function languageOf(file, base) {
  if (file.endsWith('.d.ts')) return 'dts';
  if (file.endsWith('.tsx')) return 'tsx';
  if (file.endsWith('.ts')) return 'ts';
  return base === 'ts' ? null : 'js';
}

function list(directory, recursive, out) {
  if (!fs.existsSync(directory)) return;
  for (const entry of fs.readdirSync(directory, { withFileTypes: true })) {
    const full = path.join(directory, entry.name);
    if (entry.isDirectory()) {
      if (recursive) list(full, recursive, out);
    } else if (entry.isFile()) {
      out.push(full);
    }
  }
}

const files = [];
for (const [directory, base, module, recursive] of roots) {
  const found = [];
  list(path.join(modules, directory), recursive, found);
  for (const file of found.sort()) {
    const lang = languageOf(file, base);
    if (lang === null || (base === 'js' && !file.endsWith('.js'))) continue;
    files.push({ file, lang, module });
  }
}
for (const [file, lang, module] of single) files.push({ file: path.join(modules, file), lang, module });
if (!quick) {
  // The many-files workload's candidates: every .js file of 1 KB to 1 MB.
  const found = [];
  list(modules, true, found);
  for (const file of found.sort()) {
    if (!file.endsWith('.js')) continue;
    const { size } = fs.statSync(file);
    if (size >= 1000 && size <= 1000000) files.push({ file, lang: 'js', module: false });
  }
}

const same = (a, b) => a.byteLength === b.byteLength && Buffer.from(a).equals(Buffer.from(b));

// One call on both addons: the same buffer, or the same error.
function compare(name, call) {
  let a;
  let b;
  let errorA = null;
  let errorB = null;
  try {
    a = call(before);
  } catch (e) {
    errorA = String(e.message);
  }
  try {
    b = call(after);
  } catch (e) {
    errorB = String(e.message);
  }
  if (errorA !== null || errorB !== null) return errorA === errorB ? null : `${name}: ${errorA} / ${errorB}`;
  return same(a, b) ? null : `${name}: the buffers differ (${a.byteLength} / ${b.byteLength} bytes)`;
}

let compared = 0;
const failures = [];
const step = quick ? 5 : 1;
const seen = new Set();
for (let i = 0; i < files.length; i += step) {
  const { file, lang, module } = files[i];
  if (seen.has(file)) continue;
  seen.add(file);
  const source = fs.readFileSync(file, 'utf8');
  const word = (module ? MODULE : COMMONJS) | (LANGUAGE[lang] << 2);
  const words = [word, word | KEEP_PARENTHESES, word | ATTACH | TOKENS];
  const label = path.relative(modules, file);
  for (const w of words) {
    const checks = [
      [`parse ${w | CHECKS}`, (z) => z.parse(source, w | CHECKS)],
      [`analyze ${w}`, (z) => z.analyze(source, w)],
      [`analyze ${w | CHECKS}`, (z) => z.analyze(source, w | CHECKS)],
    ];
    for (const [name, call] of checks) {
      const failure = compare(`${label} ${name}`, call);
      compared++;
      if (failure !== null) failures.push(failure);
    }
  }
  // "analyzeTree" of the tree "parse" gave (the same input for both).
  let input = null;
  try {
    input = toInput(after.parse(source, word | ATTACH), source);
  } catch {
    input = null;
  }
  if (input !== null) {
    const failure = compare(`${label} analyzeTree`, (z) =>
      z.analyzeTree(input.nodes, input.extra, input.comments, input.strings, word),
    );
    compared++;
    if (failure !== null) failures.push(failure);
  }
  if (failures.length > 20) break;
}
for (const f of failures.slice(0, 20)) console.log(f);
console.log(`${seen.size} files, ${compared} results compared, ${failures.length} differ`);
process.exit(failures.length === 0 ? 0 : 1);
