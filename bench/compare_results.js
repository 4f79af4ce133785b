#!/usr/bin/env node
'use strict';
// Compares the results of two builds of the addon, byte for byte, for a
// change that must not change them (a speed-up, a move of code):
//   node bench/compare_results.js BEFORE.node [AFTER.node] [--quick]
// AFTER defaults to build/libzelk.node.
// Every file of the test corpus with every parse options word, plus
// "analyze" (with and without the checks), "analyzeTree" of the tree
// "parse" gave, and "printSource"; the valid,
// invalid and early-error files of test262-parser-tests under four
// languages; and, unless --quick, every .js file of 1 KB to 1 MB in
// node_modules (the benchmark's workload candidates) with three words.
// A call that throws must throw the same message in both. Prints the first
// differences and exits with 1 when there is any.
const fs = require('node:fs');
const path = require('node:path');
const { toInput } = require('../zelk/js/encode.js');

const root = path.join(__dirname, '..');
const args = process.argv.slice(2).filter((a) => !a.startsWith('--'));
if (args.length < 1) {
  console.error('usage: node bench/compare_results.js BEFORE.node [AFTER.node] [--quick]');
  process.exit(2);
}
const [oldPath, newPath = path.join(root, 'build', 'libzelk.node')] = args;
const quick = process.argv.includes('--quick');
const before = require(path.resolve(oldPath));
const after = require(path.resolve(newPath));
const { language: LANGUAGE, parseFields, parseWord } = require('../zelk/js/options.js');
const { modules, javaScriptFiles, typeScriptFiles, test262Files, workloadCandidates } = require('../zelk/js/test/corpus.js');

const MODULE = parseWord({ sourceType: 'module' });
const COMMONJS = parseWord({ sourceType: 'commonjs' });
// Keep parentheses, checks, comment attachment and tokens together.
const EVERY_FLAG = parseWord({ keepParentheses: true, runChecks: true, attachComments: true, collectTokens: true });

// Each entry: a file and the option words it is parsed with; `full` files
// are also analyzed and printed.
const entries = [];
const everyWord = (sourceType, language) => {
  const words = [];
  for (let bits = 0; bits < 16; bits++) {
    for (const type of [sourceType, sourceType === MODULE ? 0 : MODULE]) {
      words.push(type | parseWord({ language }) | (bits * 2 ** parseFields.keepParentheses.firstBit));
    }
  }
  return words;
};
for (const { file, module } of javaScriptFiles()) {
  const sourceType = module ? MODULE : COMMONJS;
  entries.push({ file, base: sourceType, words: everyWord(sourceType, LANGUAGE.js), full: true });
}
for (const { file, lang } of typeScriptFiles()) {
  const language = LANGUAGE[lang];
  entries.push({ file, base: MODULE | parseWord({ language }), words: everyWord(MODULE, language), full: true });
}
for (const [file, base] of [
  ['three/build/three.module.js', MODULE],
  ['react-dom/cjs/react-dom-client.development.js', COMMONJS],
]) {
  entries.push({ file: path.join(modules, file), base, words: everyWord(base, LANGUAGE.js), full: true });
}
for (const file of test262Files(['pass', 'pass-explicit', 'fail', 'early'])) {
  const base = file.endsWith('.module.js') ? MODULE : COMMONJS;
  const words = [base, base | EVERY_FLAG, base | parseWord({ language: 'jsx' }), base | parseWord({ language: 'tsx' })];
  entries.push({ file, base, words, full: true });
}
if (!quick) {
  for (const file of workloadCandidates()) entries.push({ file, base: COMMONJS, words: [COMMONJS, MODULE, COMMONJS | EVERY_FLAG] });
}

let results = 0;
let differ = 0;
function compare(what, call) {
  const outcome = (addon) => {
    try {
      return { bytes: Buffer.from(call(addon)) };
    } catch (e) {
      return { thrown: e.message };
    }
  };
  const a = outcome(before);
  const b = outcome(after);
  results++;
  const same = a.thrown !== undefined || b.thrown !== undefined ? a.thrown === b.thrown : a.bytes.equals(b.bytes);
  if (!same) {
    differ++;
    if (differ <= 20) console.log(`differs: ${what}`);
  }
}

const started = Date.now();
for (const { file, base, words, full } of entries) {
  const source = fs.readFileSync(file, 'utf8');
  for (const word of words) compare(`parse ${file} ${word}`, (z) => z.parse(source, word));
  if (full) {
    compare(`analyze ${file}`, (z) => z.analyze(source, base));
    compare(`analyze with checks ${file}`, (z) => z.analyze(source, base | parseWord({ runChecks: true, attachComments: true })));
    let input = null;
    try {
      input = toInput(after.parse(source, base | parseWord({ attachComments: true })), source);
    } catch {
      input = null;
    }
    if (input !== null) {
      compare(`analyzeTree ${file}`, (z) => z.analyzeTree(input.nodes, input.extra, input.comments, input.strings, base));
    }
    compare(`printSource ${file}`, (z) => z.printSource(source, base, 0));
  }
}
console.log(
  `${entries.length} files, ${results} results, ${differ} differ (${((Date.now() - started) / 1000).toFixed(0)} s)`,
);
process.exit(differ === 0 ? 0 : 1);
