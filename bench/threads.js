'use strict';
// Determinism under concurrency: four worker threads parse (or analyze) the
// benchmark corpus again and again, and every result must be byte-identical
// to a single-threaded run.
//   node bench/threads.js [rounds] [parse|analyze]     (default 1000 parse)
const fs = require('node:fs');
const path = require('node:path');
const crypto = require('node:crypto');
const { Worker } = require('node:worker_threads');
const { corpus } = require('./parse.js');
const { parseWord } = require('../zelk/js/options.js');

const addonPath = process.env.ZELK_ADDON || path.join(__dirname, '..', 'build', 'libzelk.node');
const zelk = require(addonPath);
const rounds = Number(process.argv[2] ?? 1000);
const fn = process.argv[3] ?? 'parse';
if (fn !== 'parse' && fn !== 'analyze') throw new Error(`bench: ${fn} is neither parse nor analyze`);
const files = corpus.filter(([file]) => fs.existsSync(file));
const sources = files.map(([file]) => fs.readFileSync(file, 'utf8'));
const options = files.map(([, o]) => o | parseWord({ attachComments: true, collectTokens: true }));
const digest = (buffer) => crypto.createHash('sha256').update(new Uint8Array(buffer)).digest('hex');
const expected = sources.map((s, i) => digest(zelk[fn](s, options[i])));

const workerCode = `
  const { parentPort, workerData: w } = require('node:worker_threads');
  const crypto = require('node:crypto');
  const zelk = require(w.addonPath);
  let mismatches = 0;
  for (let r = 0; r < w.rounds; r++) {
    w.sources.forEach((s, i) => {
      const got = crypto.createHash('sha256').update(new Uint8Array(zelk[w.fn](s, w.options[i]))).digest('hex');
      if (got !== w.expected[i]) mismatches++;
    });
  }
  parentPort.postMessage(mismatches);
`;
const started = Date.now();
Promise.all(
  [0, 1, 2, 3].map(
    () =>
      new Promise((resolve, reject) => {
        const worker = new Worker(workerCode, { eval: true, workerData: { addonPath, sources, options, expected, rounds, fn } });
        worker.on('message', resolve);
        worker.on('error', reject);
      }),
  ),
).then((mismatches) => {
  const total = mismatches.reduce((a, b) => a + b, 0);
  console.log(`${4 * rounds * sources.length} calls of ${fn} on 4 threads in ${((Date.now() - started) / 1000).toFixed(1)} s: ` +
    `${total === 0 ? 'all identical to the single-threaded results' : `${total} differ`}`);
  process.exitCode = total === 0 ? 0 : 1;
});
