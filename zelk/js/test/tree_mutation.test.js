'use strict';
// Trees changed as a hostile caller changes them (tree_mutation.js) are
// refused as malformed or print as code that reads back as themselves, by
// our parser and by a peer's. `make test` runs a fixed set of seeds and
// sets every flag and enum value of the table; `make fuzz` runs random seeds
// for ZELK_MUTATION_SECONDS. One case is replayed with ZELK_MUTATION_SEED=n
// or ZELK_MUTATION_FLAG=spec (as a fault report prints it):
//
//   ZELK_MUTATION_SEED=1234 node zelk/js/test/tree_mutation.test.js
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const crypto = require('node:crypto');
const { zelk } = require('./helpers.js');
const mutation = require('./tree_mutation.js');

// Enough for every kind of mutation to find each fault class the random
// runs have found so far, in a few seconds.
const FIXED_SEEDS = 30000;
const FLAG_INPUTS_PER_VALUE = 2;

const print = (arrays, input, word) =>
  Buffer.from(zelk.printTree(arrays.nodes, arrays.extra, arrays.comments, arrays.strings, input.source, input.word, word));

function tally(cases) {
  const log = new mutation.FaultLog();
  const counts = { refused: 0, printed: 0 };
  for (const c of cases) {
    const { verdict, report } = mutation.runCase(c);
    if (report !== null) log.add(report);
    else if (verdict.refused) counts.refused++;
    else counts.printed++;
  }
  return { log, counts };
}

const replaySeed = process.env.ZELK_MUTATION_SEED;
const replayFlag = process.env.ZELK_MUTATION_FLAG;
const fuzzSeconds = Number(process.env.ZELK_MUTATION_SECONDS ?? 0);

if (replaySeed !== undefined || replayFlag !== undefined) {
  test('the case replayed', () => {
    const pool = mutation.inputPool().inputs;
    const c = replaySeed !== undefined ? mutation.seededCase(Number(replaySeed), pool) : mutation.flagCase(replayFlag, pool);
    const { verdict, report } = mutation.runCase(c);
    console.log(`input (${c.input.origin}): ${JSON.stringify(c.input.source)}`);
    for (const m of c.mutations) console.log(`mutation: ${m.what}`);
    console.log(verdict.refused ? 'refused as malformed' : `printed (${c.mode.name}): ${JSON.stringify(verdict.code)}`);
    assert.strictEqual(report, null, report?.text);
  });
} else if (fuzzSeconds > 0) {
  // Random seeds until the time is up. The seed about to run is written to
  // ZELK_MUTATION_STATE first, so that a crash can be replayed; every
  // fault's seed goes to ZELK_MUTATION_LOG.
  test(`random seeds for ${fuzzSeconds}s`, () => {
    const pool = mutation.inputPool().inputs;
    const state = process.env.ZELK_MUTATION_STATE;
    const logFile = process.env.ZELK_MUTATION_LOG;
    if (logFile) fs.writeFileSync(logFile, '');
    const log = new mutation.FaultLog();
    const counts = { refused: 0, printed: 0 };
    const end = Date.now() + fuzzSeconds * 1000;
    let cases = 0;
    while (Date.now() < end) {
      for (let k = 0; k < 100; k++, cases++) {
        const seed = crypto.randomInt(2 ** 32 - 1);
        if (state) fs.writeFileSync(state, String(seed));
        const { verdict, report } = mutation.runCase(mutation.seededCase(seed, pool));
        if (report !== null) {
          log.add(report);
          if (logFile) fs.appendFileSync(logFile, `ZELK_MUTATION_SEED=${seed}: ${report.key}\n`);
        } else if (verdict.refused) {
          counts.refused++;
        } else {
          counts.printed++;
        }
      }
    }
    if (state) fs.rmSync(state, { force: true });
    console.log(`${cases} cases: ${counts.printed} printed, ${counts.refused} refused, ${log.count} faults`);
    assert.strictEqual(log.count, 0, log.summary());
  });
} else {
  test('the arrays written from a model read as those they were read from', () => {
    const { inputs, candidates } = mutation.inputPool();
    assert.ok(inputs.length > 5000, `${inputs.length} of ${candidates} inputs (make setup installs the corpus)`);
    const word = mutation.PRINT_MODES[0].word;
    for (const input of inputs) {
      const again = mutation.arraysOf(mutation.modelOf(input.arrays));
      assert.ok(print(again, input, word).equals(print(input.arrays, input, word)), input.origin);
    }
  });

  test('every flag and enum value of every kind, set on the smallest inputs that have it', () => {
    const { log, counts } = tally(mutation.flagCases(mutation.inputPool().inputs, FLAG_INPUTS_PER_VALUE));
    assert.ok(counts.printed > 100 && counts.refused > 100, JSON.stringify(counts));
    assert.strictEqual(log.count, 0, log.summary());
  });

  test(`${FIXED_SEEDS} seeded mutations`, () => {
    const pool = mutation.inputPool().inputs;
    const cases = function* () {
      for (let seed = 1; seed <= FIXED_SEEDS; seed++) yield mutation.seededCase(seed, pool);
    };
    const { log, counts } = tally(cases());
    // Most mutations make trees the reader must refuse; enough must print.
    assert.ok(counts.printed > FIXED_SEEDS / 4, JSON.stringify(counts));
    assert.strictEqual(log.count, 0, log.summary());
  });
}
