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
const { LAYOUT } = require('../zelk/js/decode.js');

const root = path.join(__dirname, '..');
const { modules, javaScriptFiles, typeScriptFiles, benchmarkFiles } = require('../zelk/js/test/corpus.js');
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

// The corpus folders, and the benchmark's JavaScript files.
const files = [
  ...javaScriptFiles().map(({ file, module }) => ({ path: file, lang: 'js', module })),
  ...typeScriptFiles().map(({ file, lang }) => ({ path: file, lang, module: true })),
  ...benchmarkFiles.filter((f) => f.lang === 'js'),
];
files.sort((a, b) => (a.path < b.path ? -1 : 1));
const chosen = quick ? files.filter((_, i) => i % 5 === 0) : files;

const DIAGNOSTIC_COUNT = LAYOUT.print_header.fields.diagnostic_count;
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
    const clean = typeof b !== 'string' && new DataView(b).getUint32(DIAGNOSTIC_COUNT, true) === 0;
    if (clean && !agree(t, b)) {
      differences++;
      console.log(`printTree differs from printSource: ${name}`);
    }
  }
}
console.log(`${chosen.length} files, ${modes.length} modes, ${calls} calls: ${differences} differences`);
process.exit(differences === 0 ? 0 : 1);
