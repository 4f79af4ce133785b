'use strict';
// The decoder's own pieces: the generated kind table and line numbering.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { generate, outPath } = require('../tools/gen-node-kinds.js');
const decoder = require('../decode.js');
const { addonPath } = require('./helpers.js');

const { lineIndex, kinds } = decoder;

test('node_kinds.js matches the node-kind table', () => {
  assert.strictEqual(fs.readFileSync(outPath, 'utf8'), generate(),
    'stale: run node zelk/js/tools/gen-node-kinds.js');
  assert.strictEqual(kinds.length, 171);
  assert.strictEqual(kinds[74].name, 'program');
});

// The build's own tables, written by the C++ test WireTables.WrittenForTheDecoder.
test('the decoder\'s records, kinds and flags match the build', () => {
  const testsBinary = process.env.ZELK_TESTS || path.join(path.dirname(addonPath), 'zelk_tests');
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-wire-')), 'tables.json');
  try {
    const run = spawnSync(testsBinary, ['--gtest_filter=WireTables.WrittenForTheDecoder', '--gtest_brief=1'], {
      env: { ...process.env, ZELK_WIRE_TABLES: file },
      encoding: 'utf8',
    });
    assert.strictEqual(run.status, 0, run.stdout + run.stderr);
    const built = JSON.parse(fs.readFileSync(file, 'utf8'));
    assert.deepStrictEqual(decoder.LAYOUT, built.layouts);
    assert.deepStrictEqual(decoder.BITS, built.bits);
    assert.deepStrictEqual(decoder.SCOPE_KINDS, built.scope_kinds);
    assert.deepStrictEqual(decoder.SYMBOL_FLAGS, built.symbol_flags);
    assert.deepStrictEqual(decoder.REFERENCE_MEANINGS, built.reference_meanings);
    assert.deepStrictEqual(decoder.IMPORT_KINDS, built.import_kinds);
    assert.deepStrictEqual(decoder.EXPORT_KINDS, built.export_kinds);
  } finally {
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
  }
});

test('line and column of UTF-16 positions', () => {
  const source = 'ab\ncd\r\nef\rg\u2028h\u2029i';
  const at = lineIndex(source);
  const cases = [
    [0, 1, 1], [2, 1, 3], [3, 2, 1], [5, 2, 3], [7, 3, 1], [10, 4, 1], [12, 5, 1], [14, 6, 1], [15, 6, 2],
  ];
  for (const [pos, line, column] of cases) assert.deepStrictEqual(at(pos), { line, column }, `at ${pos}`);
});
