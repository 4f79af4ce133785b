'use strict';
// Printed code judged by a peer parser (peer.js): every case of the C++
// print tables and every valid file of the test262 parser tests, in pretty,
// minified and minify-syntax output, must parse to the program of its input.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const babel = require('@babel/parser');
const { zelk, modules, addonPath } = require('./helpers.js');
const { judge } = require('./peer.js');
const { kinds, decode, decodePrintResult, LAYOUT } = require('../decode.js');
const { toInput } = require('../encode.js');
const { parseWord, printWord } = require('../options.js');

const MODULE = parseWord({ sourceType: 'module' });
const JSX = parseWord({ language: 'jsx' });
const MINIFY_SYNTAX = printWord({ minifySyntax: true });
const MINIFY = printWord({ minifyWhitespace: true });
const INDENT2 = printWord({ indentWidth: 2 });
// An input node record's size and where its payload words start.
const NODE_WORDS = LAYOUT.node.bytes / 4;
const PAYLOAD_WORD = LAYOUT.node.fields.words / 4;

// The C++ test binary built beside the addon; CTest names it.
const testsBinary = process.env.ZELK_TESTS || path.join(path.dirname(addonPath), 'zelk_tests');

// Sources past this length are the chain and nesting tests' long chains,
// deeper than the peer's recursion goes.
const LONGEST_JUDGED = 30000;

/// The cases the print tables print: { source, parseWord, printWord }.
function printTableCases() {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-cases-')), 'cases.txt');
  try {
    // Whether the tables' own expectations hold is the C++ tests' business.
    spawnSync(testsBinary, ['--gtest_filter=Print*:-PrintRoundTrip.*:PrintMemory.*', '--gtest_brief=1'], {
      env: { ...process.env, ZELK_PRINT_CASES: file },
      stdio: 'ignore',
    });
    return fs.readFileSync(file, 'utf8').split('\n').filter((line) => line !== '').map((line) => {
      const [parseWord, printWord, hex] = line.split(' ');
      const bytes = Buffer.from(hex, 'hex');
      return { source: bytes.toString('utf8'), bytes, parseWord: Number(parseWord), printWord: Number(printWord) };
    });
  } finally {
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
  }
}

test('every case of the print tables prints to the program it was', () => {
  assert.ok(fs.existsSync(testsBinary), `the C++ tests are built (${testsBinary})`);
  const cases = printTableCases();
  assert.ok(cases.length > 500, `the print tables gave ${cases.length} cases`);
  const faults = [];
  let judged = 0;
  const seen = new Set();
  for (const c of cases) {
    // Only what a JavaScript string can carry, once per source and word.
    if (c.bytes.length > LONGEST_JUDGED || !Buffer.from(c.source, 'utf8').equals(c.bytes)) continue;
    const key = `${c.parseWord} ${c.printWord} ${c.source}`;
    if (seen.has(key)) continue;
    seen.add(key);
    const verdict = judge(c.source, c.parseWord, [c.printWord]);
    if (verdict.skipped) continue;
    judged += 1;
    for (const fault of verdict.faults) faults.push(`${JSON.stringify(c.source)} (parse ${c.parseWord}): ${fault}`);
  }
  assert.ok(judged > 500, `${judged} cases judged`);
  assert.deepStrictEqual(faults, []);
});

test('the valid files of the test262 parser tests print to the programs they were', () => {
  const root = path.join(modules, 'test262-parser-tests');
  const faults = [];
  let files = 0;
  for (const directory of ['pass', 'pass-explicit']) {
    for (const name of fs.readdirSync(path.join(root, directory)).sort()) {
      const source = fs.readFileSync(path.join(root, directory, name), 'utf8');
      const verdict = judge(source, name.endsWith('.module.js') ? MODULE : 0);
      files += 1;
      if (verdict.skipped) faults.push(`${directory}/${name}: ${verdict.skipped}`);
      else for (const fault of verdict.faults) faults.push(`${directory}/${name}: ${fault}`);
    }
  }
  assert.ok(files > 3900, `${files} files (make setup installs the package)`);
  assert.deepStrictEqual(faults, []);
});

// A tree handed back may hold U+2028 and U+2029 in its texts; the peer reads
// the printed text back, and each must still be the character it was, not
// the other one.
test('U+2028 and U+2029 keep their meaning in strings, templates and JSX text', () => {
  // Sets the named text fields of every node of the kind to `text`, and
  // those named in `emptied` to the empty text.
  function withText(source, word, kind, fieldNames, text, emptied = []) {
    const input = toInput(zelk.parse(source, word), source);
    const info = kinds.find((k) => k.name === kind);
    const strings = new Uint16Array(input.strings.length + text.length);
    strings.set(input.strings);
    for (let i = 0; i < text.length; i++) strings[input.strings.length + i] = text.charCodeAt(i);
    const setRange = (node, name, start, end) => {
      const [, payloadWord] = info.fields.find(([form, , field]) => form === 'text' && field === name);
      input.nodes[node.index * NODE_WORDS + PAYLOAD_WORD + payloadWord] = start;
      input.nodes[node.index * NODE_WORDS + PAYLOAD_WORD + 1 + payloadWord] = end;
    };
    for (const node of decode(zelk.parse(source, word), source).nodes.filter((n) => n.kind === kind)) {
      for (const name of fieldNames) setRange(node, name, input.strings.length, input.strings.length + text.length);
      for (const name of emptied) setRange(node, name, 0, 0);
    }
    input.strings = strings;
    return input;
  }

  // (The reader refuses a line end in a pattern; the printer's escape for
  // one is tested on trees built in C++.)
  const places = [
    { source: 'x = "a";', word: 0, kind: 'string_literal', fields: ['value'], read: (t) => t.StringLiteral.value },
    { source: 'x = `a`;', word: 0, kind: 'template_element', fields: ['cooked', 'raw'], read: (t) => t.TemplateElement.value.cooked },
    { source: 'x = `a`;', word: 0, kind: 'template_element', fields: ['cooked'], emptied: ['raw'], read: (t) => t.TemplateElement.value.cooked },
    { source: 'x = t`a`;', word: 0, kind: 'template_element', fields: ['cooked', 'raw'], read: (t) => t.TemplateElement.value.raw },
    { source: 'x = <a>a</a>;', word: JSX, kind: 'jsx_text', fields: ['value'], read: (t) => t.JSXText.value },
    { source: 'x = <a b="a"/>;', word: JSX, kind: 'string_literal', fields: ['value'], read: (t) => t.StringLiteral.value },
  ];
  // The first node of each type in the peer's tree.
  const firstOfEach = (node, found = {}) => {
    if (Array.isArray(node)) node.forEach((n) => firstOfEach(n, found));
    else if (node !== null && typeof node === 'object') {
      if (typeof node.type === 'string' && !(node.type in found)) found[node.type] = node;
      for (const key of Object.keys(node)) if (key !== 'loc') firstOfEach(node[key], found);
    }
    return found;
  };
  const faults = [];
  for (const text of ['\u2028', '\u2029', 'a\u2028b\u2029c', '\u2029\u2028']) {
    for (const place of places) {
      const input = withText(place.source, place.word, place.kind, place.fields, text, place.emptied);
      for (const printWord of [INDENT2, MINIFY, MINIFY | MINIFY_SYNTAX]) {
        const buffer = zelk.printTree(input.nodes, input.extra, input.comments, input.strings, place.source, place.word, printWord);
        const { code } = decodePrintResult(buffer, place.source);
        const what = `${place.kind} ${place.fields} ${JSON.stringify(text)} ${printWord}: ${JSON.stringify(code)}`;
        let tree;
        try {
          tree = babel.parse(code, { plugins: place.word === JSX ? ['jsx'] : [] });
        } catch (e) {
          faults.push(`${what}: the peer refuses it: ${e.message}`);
          continue;
        }
        const value = place.read(firstOfEach(tree.program));
        if (value !== text) faults.push(`${what} reads as ${JSON.stringify(value)}`);
      }
    }
  }
  assert.deepStrictEqual(faults, []);
});
