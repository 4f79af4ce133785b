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
  const { parseWord, printWord, parseFields: P, printFields: Q, sourceType, language, quoteStyle, printCommentMode } = options;
  // The sum of each field's value in its place.
  const sum = (...pairs) => pairs.reduce((word, [field, value]) => word + value * 2 ** field.firstBit, 0);
  const cases = [
    [parseWord({}), 0],
    [parseWord({ sourceType: 'module', language: 'ts' }), sum([P.sourceType, sourceType.module], [P.language, language.ts])],
    [parseWord({ sourceType: 2, language: 'dts', keepParentheses: true, runChecks: true }),
      sum([P.sourceType, 2], [P.language, language.dts], [P.keepParentheses, 1], [P.runChecks, 1])],
    [parseWord({ attachComments: true, collectTokens: true, keepParentheses: false }),
      sum([P.attachComments, 1], [P.collectTokens, 1])],
    [printWord({ minifySyntax: true, minifyWhitespace: true, sourceMap: true }),
      sum([Q.minifySyntax, 1], [Q.minifyWhitespace, 1], [Q.sourceMap, 1])],
    [printWord({ quoteStyle: 'fewestEscapes', commentMode: 'blockComments', indentWidth: 255 }),
      sum([Q.quoteStyle, quoteStyle.fewestEscapes], [Q.commentMode, printCommentMode.blockComments], [Q.indentWidth, 255])],
  ];
  // No two fields share a bit.
  for (const fields of [P, Q]) {
    const masks = Object.values(fields).map((f) => f.mask);
    for (let i = 0; i < masks.length; i++) for (let j = i + 1; j < masks.length; j++) assert.strictEqual(masks[i] & masks[j], 0);
  }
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
