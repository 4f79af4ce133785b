'use strict';
// Every TypeScript file of the pinned development dependencies (.ts, .tsx,
// .mts, .cts and their declaration files) that TypeScript's parser and
// binder read without a diagnostic, our parser reads with its checks
// without one, and its tree reads back: "printTree" and "analyzeTree" take
// it, and the print parses again to the same tree (typescript_judge.js;
// pretty and minified prints by turns, which keeps the time to one print).
// Each file is read as TypeScript reads it: a module when it has imports or
// exports, a declaration file by its name.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { modules } = require('./helpers.js');
const judge = require('./typescript_judge.js');

const TYPESCRIPT = /\.[mc]?tsx?$/;
const DECLARATION = /\.d\.[mc]?ts$/;

/// The TypeScript files under node_modules, by path (links not followed).
function typeScriptFiles() {
  return fs.readdirSync(modules, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile() && TYPESCRIPT.test(entry.name))
    .map((entry) => path.join(entry.parentPath, entry.name))
    .sort();
}

const languageOf = (file) => (DECLARATION.test(file) ? 'dts' : file.endsWith('x') ? 'tsx' : 'ts');

test('the pinned packages\' TypeScript that TypeScript reads, we read and read back', () => {
  const files = typeScriptFiles();
  assert.ok(files.length > 1000, `${files.length} TypeScript files (make setup installs the packages)`);
  const failures = [];
  let read = 0;
  for (const file of files) {
    const code = fs.readFileSync(file, 'utf8');
    const language = languageOf(file);
    const theirs = judge.typeScriptVerdict(code, language, { fileName: path.basename(file) });
    if (theirs.messages.length > 0) continue;
    read++;
    const word = judge.wordOf(language, theirs.module);
    const ours = judge.ourVerdict(code, word);
    const failure = ours.messages.length > 0 ? `we report: ${ours.messages[0]}`
      : judge.readBackFailure(code, word, ours.buffer, { modes: [judge.PRINT_MODES[read % judge.PRINT_MODES.length]] });
    if (failure !== null) failures.push(`${path.relative(modules, file)} (${language}${theirs.module ? ' module' : ''}): ${failure.slice(0, 300)}`);
  }
  assert.ok(read > 1000, `TypeScript reads ${read} of ${files.length} files`);
  assert.deepStrictEqual(failures, [], `${failures.length} of ${read} files:\n${failures.join('\n')}`);
});
