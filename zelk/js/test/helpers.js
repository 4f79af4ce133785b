'use strict';
// Shared by the addon's tests: where the addon is, loading it once, and the
// JavaScript files of the test corpus.
const fs = require('node:fs');
const path = require('node:path');
const { parseWord } = require('../options.js');

const addonPath = process.env.ZELK_ADDON || path.join(__dirname, '..', '..', '..', 'build', 'libzelk.node');
const modules = path.join(__dirname, '..', '..', '..', 'node_modules');
const MODULE = parseWord({ sourceType: 'module' });
const COMMONJS = parseWord({ sourceType: 'commonjs' });

// Real-world JavaScript from the pinned development dependencies: three.js's
// modules, the CommonJS builds of lodash, React and its scheduler. Each
// { file, word } with the options word it is parsed with, sorted by path.
function javaScriptCorpus() {
  const files = [];
  const collect = (directory, word) => {
    for (const entry of fs.readdirSync(path.join(modules, directory), { recursive: true })) {
      if (entry.endsWith('.js')) files.push({ file: path.join(modules, directory, entry), word });
    }
  };
  collect('three/src', MODULE);
  collect('three/examples/jsm', MODULE);
  collect('lodash', COMMONJS);
  collect('react', COMMONJS);
  collect('scheduler', COMMONJS);
  return files.sort((a, b) => (a.file < b.file ? -1 : 1));
}

module.exports = { addonPath, zelk: require(addonPath), modules, javaScriptCorpus };
