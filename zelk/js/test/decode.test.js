'use strict';
// The decoder's own pieces: the generated tables and line numbering.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const { generate, outPath } = require('../tools/gen-node-kinds.js');
const wireFormat = require('../tools/gen-wire-format.js');
const decoder = require('../decode.js');

const { lineIndex, kinds } = decoder;

test('node_kinds.js matches the node-kind table', () => {
  assert.strictEqual(fs.readFileSync(outPath, 'utf8'), generate(),
    'stale: run node zelk/js/tools/gen-node-kinds.js');
  assert.strictEqual(kinds.length, 171);
  assert.strictEqual(kinds[74].name, 'program');
});

test('wire_format.js matches the wire-format table', () => {
  assert.strictEqual(fs.readFileSync(wireFormat.outPath, 'utf8'), wireFormat.generate(),
    'stale: run node zelk/js/tools/gen-wire-format.js');
});

test('line and column of UTF-16 positions', () => {
  const source = 'ab\ncd\r\nef\rg\u2028h\u2029i';
  const at = lineIndex(source);
  const cases = [
    [0, 1, 1], [2, 1, 3], [3, 2, 1], [5, 2, 3], [7, 3, 1], [10, 4, 1], [12, 5, 1], [14, 6, 1], [15, 6, 2],
  ];
  for (const [pos, line, column] of cases) assert.deepStrictEqual(at(pos), { line, column }, `at ${pos}`);
});
