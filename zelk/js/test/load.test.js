'use strict';
// The addon loads into Node.js as a plain require().
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');

const addonPath = process.env.ZELK_ADDON || path.join(__dirname, '..', '..', '..', 'build', 'libzelk.node');

test('the addon loads', () => {
  const zelk = require(addonPath);
  assert.strictEqual(typeof zelk, 'object');
});
