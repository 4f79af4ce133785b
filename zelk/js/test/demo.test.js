'use strict';
// The demo `make demo` runs: it must run on the examples, and its renaming
// through the analysis must reach every use of the name.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { addonPath } = require('./helpers.js');

const root = path.join(__dirname, '..', '..', '..');

test('the demo renames a symbol at its declaration and every reference', () => {
  const run = spawnSync(process.execPath, [path.join(root, 'zelk/js/demo.js'), 'examples/hello.js', 'examples/shapes.ts'], {
    cwd: root, env: { ...process.env, ZELK_ADDON: addonPath }, encoding: 'utf8',
  });
  assert.strictEqual(run.status, 0, run.stderr);
  assert.match(run.stdout, /printTree with Kind renamed everywhere: export enum KindRenamed\{.*<T extends KindRenamed=KindRenamed>/);
  assert.match(run.stdout, /import\{readFile as readFileRenamed\}/);
});
