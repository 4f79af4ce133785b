'use strict';
// Printed code judged by a peer parser (peer.js): every case of the C++
// print tables and every valid file of the test262 parser tests, in pretty,
// minified and minify-syntax output, must parse to the program of its input.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { modules, addonPath } = require('./helpers.js');
const { judge } = require('./peer.js');

const MODULE = 1;

// The C++ test binary built beside the addon; CTest names it.
const testsBinary = process.env.ZELK_TESTS || path.join(path.dirname(addonPath), 'zelk_tests');

// Sources past this length are the chain and nesting tests' long chains,
// deeper than the peer's recursion goes.
const LONGEST_JUDGED = 30000;

/// The cases the print tables print: { source, parseWord, printWord }.
function printTableCases() {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zelk-cases-')), 'cases.txt');
  try {
    execFileSync(testsBinary, ['--gtest_filter=Print*:-PrintRoundTrip.*:PrintMemory.*', '--gtest_brief=1'], {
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
