'use strict';
// The option words as zelk/js/options.js builds them: current with the
// table, and every field's range as the addon enforces it.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const { generate, outPath } = require('../tools/gen-options.js');
const options = require('../options.js');
const { zelk } = require('./helpers.js');

test('options.js matches the option table', () => {
  assert.strictEqual(fs.readFileSync(outPath, 'utf8'), generate(), 'stale: run node zelk/js/tools/gen-options.js');
});

test('words from named fields', () => {
  const { parseWord, printWord } = options;
  const cases = [
    [parseWord({}), 0],
    [parseWord({ sourceType: 'module', language: 'ts' }), 1 | (1 << 2)],
    [parseWord({ sourceType: 2, language: 'dts', keepParentheses: true, runChecks: true }), 2 | (4 << 2) | (3 << 5)],
    [parseWord({ attachComments: true, collectTokens: true, keepParentheses: false }), (1 << 7) | (1 << 8)],
    [printWord({ minifySyntax: true, minifyWhitespace: true, sourceMap: true }), 0b1110],
    [printWord({ quoteStyle: 'fewestEscapes', commentMode: 'blockComments', indentWidth: 255 }), (3 << 4) | (4 << 6) | (255 << 9)],
  ];
  for (const [got, want] of cases) assert.strictEqual(got, want);
  const refused = [
    () => parseWord({ sourceType: 3 }),
    () => parseWord({ language: 'coffee' }),
    () => parseWord({ minifySyntax: true }),
    () => printWord({ commentMode: 5 }),
    () => printWord({ indentWidth: 256 }),
    () => printWord({ indentWidth: 1.5 }),
  ];
  for (const call of refused) assert.throws(call, RangeError);
});

// Each field at its largest value is accepted and one past it (where the
// bits can hold it) refused: the table and the addon's decoding agree.
test('the addon accepts each field up to its largest value', () => {
  const malformed = { message: 'zelk: the tree is malformed' };
  for (const [word, fields] of [['parse', options.parseFields], ['print', options.printFields]]) {
    for (const [name, f] of Object.entries(fields)) {
      const run = (value) => {
        const w = value * 2 ** f.firstBit;
        return word === 'parse' ? zelk.printSource('a', w, 0) : zelk.printSource('a', 0, w);
      };
      assert.doesNotThrow(() => run(f.max), `${word} ${name} = ${f.max}`);
      if (f.max + 1 < 2 ** f.bitCount) assert.throws(() => run(f.max + 1), malformed, `${word} ${name} = ${f.max + 1}`);
    }
  }
});
