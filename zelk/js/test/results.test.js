'use strict';
// Results kept alive must stay as they were, whatever is parsed, collected
// and reused around them: memory the addon or the engine takes back from
// dropped results must never be memory a live result still holds.
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('node:crypto');
const v8 = require('node:v8');
const vm = require('node:vm');
const { zelk } = require('./helpers.js');
const { parseWord } = require('../options.js');

const MODULE = parseWord({ sourceType: 'module' });

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');
const turn = () => new Promise((resolve) => setImmediate(resolve));

// A source of about `statements` statements whose tree differs with `seed`;
// 3,500 statements make a result of just over 2 MiB.
function source(seed, statements) {
  const lines = [];
  for (let i = 0; i < statements; i++) {
    lines.push(`const v${seed}_${i} = [${seed}, "${'s'.repeat((seed + i) % 40)}", { k${i % 7}: f(${i}) }];`);
  }
  return lines.join('\n');
}

const digest = (buffer) => crypto.createHash('sha1').update(new Uint8Array(buffer)).digest('hex');

test('1,000 results kept alive stay intact while dropped ones are collected and their memory reused', async () => {
  // Large sources made once: building a text costs more than parsing it.
  const dropped = Array.from({ length: 7 }, (_, k) => source(7000 + k, 3500 + k * 300));
  const kept = [];
  for (let i = 0; i < 1000; i++) {
    // Every 100th kept result is a large one, the rest small; each step also
    // makes a large result that is dropped at once, of a size that varies so
    // that memory is reused for other sizes than its first.
    const text = source(i, i % 100 === 0 ? 3500 + (i % 300) * 3 : 3 + (i % 20));
    const buffer = zelk.parse(text, MODULE);
    kept.push({ text, buffer, digest: digest(buffer) });
    zelk.parse(dropped[(i * 3) % dropped.length], MODULE);
    if (i % 25 === 24) {
      gc();
      await turn();
    }
  }
  gc();
  await turn();
  for (let i = 0; i < 20; i++) zelk.parse(dropped[i % dropped.length], MODULE);
  let large = 0;
  for (const [i, k] of kept.entries()) {
    assert.strictEqual(digest(k.buffer), k.digest, `result ${i} changed after it was made`);
    large += k.buffer.byteLength >= 2 * 1024 * 1024 ? 1 : 0;
  }
  assert.strictEqual(large, 10);
  // And each is the tree of its own source.
  for (const i of [0, 1, 100, 500, 999]) {
    assert.strictEqual(digest(zelk.parse(kept[i].text, MODULE)), kept[i].digest, `result ${i}`);
  }
});
