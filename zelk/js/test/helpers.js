'use strict';
// Shared by the addon's tests: where the addon is, loading it once, and the
// JavaScript files of the test corpus.
const path = require('node:path');
const { parseWord } = require('../options.js');
const { modules, javaScriptFiles } = require('./corpus.js');

const addonPath = process.env.ZELK_ADDON || path.join(__dirname, '..', '..', '..', 'build', 'libzelk.node');
const MODULE = parseWord({ sourceType: 'module' });
const COMMONJS = parseWord({ sourceType: 'commonjs' });

// The corpus's real-world JavaScript, each { file, word } with the options
// word it is parsed with, sorted by path.
function javaScriptCorpus() {
  return javaScriptFiles()
    .map(({ file, module }) => ({ file, word: module ? MODULE : COMMONJS }))
    .sort((a, b) => (a.file < b.file ? -1 : 1));
}

module.exports = { addonPath, zelk: require(addonPath), modules, javaScriptCorpus };
