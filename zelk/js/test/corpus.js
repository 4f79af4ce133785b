'use strict';
// The files of the pinned development dependencies that the tests and the
// benchmarks read. Loads no addon: the scripts that compare two builds load
// both themselves.
const fs = require('node:fs');
const path = require('node:path');

const modules = path.join(__dirname, '..', '..', '..', 'node_modules');

// Real-world JavaScript: three.js's modules, the CommonJS builds of lodash,
// React and its scheduler. All of each folder.
const javaScriptFolders = [
  { directory: 'three/src', module: true },
  { directory: 'three/examples/jsm', module: true },
  { directory: 'lodash', module: false },
  { directory: 'react', module: false },
  { directory: 'scheduler', module: false },
];

// Real-world TypeScript, all modules; of TypeScript's own lib only the top
// level, its declaration files.
const typeScriptFolders = [
  { directory: 'typescript/lib', recursive: false },
  { directory: '@tanstack/query-core/src', recursive: true },
  { directory: '@tanstack/react-query/src', recursive: true },
  { directory: 'rxjs/src', recursive: true },
  { directory: 'zod/src', recursive: true },
];

// The benchmark's files, big and typical, each { path, lang, module }.
const benchmarkFiles = [
  ['typescript/lib/typescript.js', 'js', false],
  ['typescript/lib/lib.dom.d.ts', 'dts', true],
  ['three/build/three.module.js', 'js', true],
  ['react-dom/cjs/react-dom-client.development.js', 'js', false],
  ['lodash/lodash.js', 'js', false],
  ['zod/src/v4/core/schemas.ts', 'ts', true],
  ['@tanstack/react-query/src/HydrationBoundary.tsx', 'tsx', true],
].map(([file, lang, module]) => ({ path: path.join(modules, file), lang, module }));

// The regular files (links are not followed) below node_modules/<directory>
// that `keep(name, fullPath)` takes, sorted by path; none when the directory
// is missing, so that a partial setup still runs what it has.
function filesUnder(directory, { recursive = true, keep = () => true } = {}) {
  const top = path.join(modules, directory);
  if (!fs.existsSync(top)) return [];
  const found = [];
  for (const entry of fs.readdirSync(top, { recursive, withFileTypes: true })) {
    const full = path.join(entry.parentPath, entry.name);
    if (entry.isFile() && keep(entry.name, full)) found.push(full);
  }
  return found.sort();
}

// Each { file, module } of the JavaScript folders, folder by folder.
function javaScriptFiles() {
  return javaScriptFolders.flatMap(({ directory, module }) =>
    filesUnder(directory, { keep: (name) => name.endsWith('.js') }).map((file) => ({ file, module })));
}

function typeScriptLanguage(file) {
  if (file.endsWith('.d.ts')) return 'dts';
  return file.endsWith('.tsx') ? 'tsx' : 'ts';
}

// Each { file, lang } of the TypeScript folders, folder by folder.
function typeScriptFiles() {
  return typeScriptFolders.flatMap(({ directory, recursive }) =>
    filesUnder(directory, { recursive, keep: (name) => /\.tsx?$/.test(name) })
      .map((file) => ({ file, lang: typeScriptLanguage(file) })));
}

// The .js files of the given folders of test262-parser-tests, folder by folder.
function test262Files(directories) {
  return directories.flatMap((directory) =>
    filesUnder(`test262-parser-tests/${directory}`, { recursive: false, keep: (name) => name.endsWith('.js') }));
}

// The candidates of the benchmark's workload: every .js file of 1,000 to
// 1,000,000 bytes under node_modules, by path.
function workloadCandidates() {
  return filesUnder('', {
    keep: (name, full) => {
      if (!name.endsWith('.js')) return false;
      const { size } = fs.statSync(full);
      return size >= 1000 && size <= 1000000;
    },
  });
}

module.exports = { modules, benchmarkFiles, javaScriptFiles, typeScriptFiles, test262Files, workloadCandidates };
