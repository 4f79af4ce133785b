'use strict';
// Checks that a change to the printer or the tree reader changed no output:
// every result of "printSource" and "printTree" of one addon against those of
// another, byte for byte, over the test corpus and the benchmark's files, in
// every print mode below. "printTree" reads back the tree of "parse" with
// comments attached and must also give what "printSource" gives.
//   node bench/compare_prints.js BEFORE.node [AFTER.node] [--quick]
// AFTER defaults to build/libzelk.node; --quick takes every fifth file.
const fs = require('node:fs');
const path = require('node:path');
const { toInput } = require('../zelk/js/encode.js');

const root = path.join(__dirname, '..');
const modules = path.join(root, 'node_modules');
const args = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const quick = process.argv.includes('--quick');
if (args.length < 1) {
  console.error('usage: node bench/compare_prints.js BEFORE.node [AFTER.node] [--quick]');
  process.exit(2);
}
const before = require(path.resolve(args[0]));
const after = require(path.resolve(args[1] ?? path.join(root, 'build', 'libzelk.node')));
const { parseWord, printWord } = require('../zelk/js/options.js');

// The print option words compared.
const modes = [
  {},
  { commentMode: 'allComments', indentWidth: 2 },
  { minifyWhitespace: true },
  { minifyWhitespace: true, minifySyntax: true },
  { sourceMap: true, commentMode: 'allComments', indentWidth: 4 },
  { sourceMap: true, minifyWhitespace: true, minifySyntax: true },
  { quoteStyle: 'doubleQuotes', minifyWhitespace: true },
  { quoteStyle: 'singleQuotes', indentWidth: 2 },
  { quoteStyle: 'fewestEscapes', minifyWhitespace: true, minifySyntax: true, commentMode: 'legalComments' },
  { commentMode: 'lineComments', indentWidth: 2 },
  { commentMode: 'blockComments', minifyWhitespace: true },
].map(printWord);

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
  ['lodash/lodash.js', 'js', false],
];

function languageOf(file, lang) {
  if (lang === 'js') return file.endsWith('.js') ? 'js' : null;
  if (file.endsWith('.d.ts')) return 'dts';
  if (file.endsWith('.tsx')) return 'tsx';
  return file.endsWith('.ts') ? 'ts' : null;
}

const files = [];
for (const [directory, lang, module, recursive] of roots) {
  const walk = (d) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const full = path.join(d, e.name);
      if (e.isDirectory()) {
        if (recursive) walk(full);
      } else if (e.isFile()) {
        const l = languageOf(full, lang);
        if (l !== null) files.push({ path: full, lang: l, module });
      }
    }
  };
  if (fs.existsSync(path.join(modules, directory))) walk(path.join(modules, directory));
}
for (const [file, lang, module] of single) files.push({ path: path.join(modules, file), lang, module });
files.sort((a, b) => (a.path < b.path ? -1 : 1));
const chosen = quick ? files.filter((_, i) => i % 5 === 0) : files;

const same = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
const attempt = (f) => {
  try {
    return f();
  } catch (e) {
    return e.message;
  }
};
const agree = (a, b) => (typeof a === 'string' || typeof b === 'string' ? a === b : same(a, b));

let differences = 0;
let calls = 0;
for (const file of chosen) {
  const source = fs.readFileSync(file.path, 'utf8');
  const word = parseWord({ sourceType: file.module ? 'module' : 'commonjs', language: file.lang, attachComments: true });
  const parsed = attempt(() => after.parse(source, word));
  const input = typeof parsed === 'string' ? null : toInput(parsed, source);
  for (const mode of modes) {
    const a = attempt(() => before.printSource(source, word, mode));
    const b = attempt(() => after.printSource(source, word, mode));
    calls += 2;
    const name = `${path.relative(modules, file.path)} mode 0x${mode.toString(16)}`;
    if (!agree(a, b)) {
      differences++;
      console.log(`printSource differs: ${name}`);
    }
    if (input === null) continue;
    const t = attempt(() => after.printTree(input.nodes, input.extra, input.comments, input.strings, source, word, mode));
    const u = attempt(() => before.printTree(input.nodes, input.extra, input.comments, input.strings, source, word, mode));
    calls += 2;
    if (!agree(t, u)) {
      differences++;
      console.log(`printTree differs from before: ${name}`);
    }
    // The parse's own diagnostics travel only with "printSource".
    const clean = typeof b !== 'string' && new DataView(b).getUint32(8, true) === 0;
    if (clean && !agree(t, b)) {
      differences++;
      console.log(`printTree differs from printSource: ${name}`);
    }
  }
}
console.log(`${chosen.length} files, ${modes.length} modes, ${calls} calls: ${differences} differences`);
process.exit(differences === 0 ? 0 : 1);
