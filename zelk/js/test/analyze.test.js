'use strict';
// "analyze" through Node.js: the layout of the analysis section after the
// tree buffer, its exact length, the module's import and export records and
// flags as the decoder reads them, names in UTF-16 units, and the same bytes
// from four worker threads as from one.
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { zelk, addonPath, modules, javaScriptCorpus } = require('./helpers.js');
const { decode } = require('../decode.js');
const { parseWord, parseFields } = require('../options.js');

const MODULE = parseWord({ sourceType: 'module' });
const TS = parseWord({ language: 'ts' });
const DTS = parseWord({ language: 'dts' });
const KEEP_PARENS = parseWord({ keepParentheses: true });
const CHECKS = parseWord({ runChecks: true });
const ATTACH = parseWord({ attachComments: true });
const TOKENS = parseWord({ collectTokens: true });
const examples = path.join(__dirname, '..', '..', '..', 'examples');

const analyzed = (source, word) => decode(zelk.analyze(source, word), source);

test('an empty script: the tree buffer, then one global scope', () => {
  const buffer = zelk.analyze('', 0);
  assert.strictEqual(buffer.byteLength, 148);
  const w = new Uint32Array(buffer);
  // Tree part: one node, "default" in the pool, has_analysis set.
  assert.deepStrictEqual([...w.slice(0, 9)], [1, 0, 7, 0, 0, 0, 0, 0, 8]);
  assert.strictEqual(Buffer.from(buffer, 84, 8).toString('latin1'), 'default\0');
  // Header at 92: scopes, symbols, references, declarations, imports,
  // exports, node scopes, flags; then the global scope; then node 0's scope.
  assert.deepStrictEqual([...w.slice(23, 31)], [1, 0, 0, 0, 0, 0, 1, 0]);
  assert.deepStrictEqual([...w.slice(31, 36)], [0, 0xffffffff, 0, 0, 0xffffffff]);
  assert.deepStrictEqual([...w.slice(36)], [0]);
});

test('argument failures are those of parse', () => {
  assert.throws(() => zelk.analyze('a'), { message: 'zelk: a Node-API call failed' });
  assert.throws(() => zelk.analyze(1, 0), { message: 'zelk: a Node-API call failed' });
  assert.throws(() => zelk.analyze('', 3 * 2 ** parseFields.sourceType.firstBit), { message: 'zelk: the tree is malformed' });
  assert.throws(() => zelk.analyze('', 5 * 2 ** parseFields.language.firstBit), { message: 'zelk: the tree is malformed' });
});

test('the decoder reads every section to the end of the buffer', () => {
  const sources = [
    '',
    'let x = 1; x++; function f(a) { return a + y; }',
    '/* a */ import a, {b as c} from "m"; export default a; // b\n export * from "n";',
    'let \u00e9 = "\u{1F600}"; \u00e9 = (1 +;',
    'namespace N { export const x = 1; } enum E { A } interface I<T> { a: T } declare module "m" {}',
    fs.readFileSync(path.join(examples, 'hello.js'), 'utf8'),
    fs.readFileSync(path.join(examples, 'shapes.ts'), 'utf8'),
  ];
  for (const source of sources) {
    for (const word of [0, MODULE, TS, MODULE | TS, MODULE | TOKENS | ATTACH, MODULE | KEEP_PARENS | CHECKS]) {
      const buffer = zelk.analyze(source, word);
      const r = decode(buffer, source);
      const what = `${JSON.stringify(source.slice(0, 30))} ${word}`;
      assert.strictEqual(r.byteLength, buffer.byteLength, what);
      assert.ok(r.header.hasAnalysis, what);
      // The tree part is the bytes of "parse" but for the "default" interned
      // into the pool and the has_analysis bit.
      const parsed = decode(zelk.parse(source, word), source);
      assert.deepStrictEqual(r.nodes, parsed.nodes, what);
      assert.deepStrictEqual(r.diagnostics, parsed.diagnostics, what);

      const a = r.analysis;
      assert.strictEqual(a.nodeScopes.length, r.header.nodeCount, what);
      assert.strictEqual(a.scopes[0].parent, -1, what);
      assert.strictEqual(a.scopes[0].kind, 'global_scope', what);
      for (const s of a.scopes.slice(1)) assert.ok(s.parent >= 0 && s.parent < s.index, what);
      let declarations = 0;
      for (const s of a.symbols) {
        assert.strictEqual(s.firstDeclaration, declarations, `${what}: declarations grouped by symbol`);
        declarations += s.declarationCount;
        for (const d of s.declarations) assert.ok(d < r.header.nodeCount, what);
      }
      assert.strictEqual(declarations, a.counts.declarations, what);
      for (const ref of a.references) {
        assert.ok(ref.resolved >= -1 && ref.resolved < a.symbols.length, what);
        assert.ok(ref.scope < a.scopes.length && ref.node < r.header.nodeCount, what);
      }
    }
  }
});

test('names and specifiers in UTF-16 units, from the source or the pool', () => {
  const source = 'let \u00e9 = 1, \\u0061b = 2, \u{1D4B3}; \u00e9 + ab + \u{1D4B3};\n' +
    'import x from "\\x6d\u{1F600}"; export { x as "\u00e9x" };';
  const r = analyzed(source, MODULE);
  assert.deepStrictEqual(r.diagnostics, []);
  assert.deepStrictEqual(r.analysis.symbols.map((s) => s.name), ['\u00e9', 'ab', '\u{1D4B3}', 'x']);
  for (const ref of r.analysis.references) {
    const node = r.nodes[ref.node];
    assert.strictEqual(ref.name, node.fields.name);
  }
  assert.deepStrictEqual(r.analysis.references.map((ref) => ref.name), ['\u00e9', 'ab', '\u{1D4B3}', 'x']);
  assert.strictEqual(r.analysis.imports[0].specifier, 'm\u{1F600}');
  assert.strictEqual(r.analysis.exports[0].exported, '\u00e9x');
});

test('import and export records', () => {
  const summary = (r) => ({
    imports: r.analysis.imports.map((i) =>
      [i.kind, i.typeOnly ? 'type' : '', i.imported, i.localSymbol === -1 ? null : r.analysis.symbols[i.localSymbol].name,
        i.specifier, r.nodes[i.node].kind].filter((x) => x !== '' && x !== null).join(' ')),
    exports: r.analysis.exports.map((e) =>
      [e.kind, e.typeOnly ? 'type' : '', e.exported, e.localSymbol === -1 ? null : `=${r.analysis.symbols[e.localSymbol].name}`,
        e.local, e.specifier, r.nodes[e.node].kind].filter((x) => x !== '' && x !== null).join(' ')),
    flags: r.analysis.moduleFlags.value,
  });
  const cases = [
    // Three records in order: the default, b bound to c, the type-only d.
    ['import a, {b as c, type d} from "m"', MODULE | TS, {
      imports: [
        'binding_import default a m import_default_specifier',
        'binding_import b c m import_specifier',
        'binding_import type d d m import_specifier',
      ],
      exports: [],
      flags: 0,
    }],
    ['require("x"); import("y"); import.meta', MODULE, {
      imports: ['require_call x call_expression', 'dynamic_import y import_expression'],
      exports: [],
      flags: 9,
    }],
    ['module.x = 1', 0, { imports: [], exports: [], flags: 2 }],
    ['let module; module.x = 1; exports.y = 2', 0, { imports: [], exports: [], flags: 4 }],
    // The parenthesis collapse leaves the inner call unreferenced: one record.
    ['(require("a"))', 0, { imports: ['require_call a call_expression'], exports: [], flags: 1 }],
    ['(require("a"))', KEEP_PARENS, { imports: ['require_call a call_expression'], exports: [], flags: 1 }],
    ['export {} from "s"', MODULE, { imports: ['side_effect_import s export_named_declaration'], exports: [], flags: 0 }],
    ['export const {a, b: [c, ...d], ...e} = o', MODULE, {
      imports: [],
      exports: ['a', 'c', 'd', 'e'].map((n) => `local_export ${n} =${n} binding_identifier`),
      flags: 0,
    }],
    ['export default class A {} export * as ns from "n"; export {p as q} from "r"', MODULE, {
      imports: [],
      exports: [
        'local_export default =A export_default_declaration',
        'namespace_reexport ns n export_all_declaration',
        'reexport q p r export_specifier',
      ],
      flags: 0,
    }],
    ['declare module "m" {} export import x = require("q"); export = x;', MODULE | TS, {
      imports: ['ambient_module type m ts_module_declaration', 'import_equals x q ts_import_equals_declaration'],
      exports: ['local_export x =x binding_identifier', 'export_assignment =x ts_export_assignment'],
      flags: 0,
    }],
    ['import "s"; import * as ns from "n"; export * from "o"; let a; export { a, a as "\u00e9" }', MODULE, {
      imports: ['side_effect_import s import_declaration', 'namespace_import ns n import_namespace_specifier'],
      exports: ['star_reexport o export_all_declaration', 'local_export a =a export_specifier',
        'local_export \u00e9 =a export_specifier'],
      flags: 0,
    }],
    ['export { "\u00e9" as b, c as "\u{1F600}" } from "m"; export as namespace Lib;', MODULE | DTS, {
      imports: [],
      exports: ['reexport b \u00e9 m export_specifier', 'reexport \u{1F600} c m export_specifier',
        'namespace_export Lib ts_namespace_export_declaration'],
      flags: 0,
    }],
    // A named function or class expression binds its name inside itself.
    ['var named = 1; export default (function named() {})', MODULE, {
      imports: [], exports: ['local_export default export_default_declaration'], flags: 0,
    }],
  ];
  // Every name and specifier is a range of UTF-16 units of the source (or
  // of the pool): after non-ASCII text the byte offsets are further on.
  for (const prefix of ['', '/* \u00e9\u{1F600} */ ', '"\u{10FFFF}\u0800";\n']) {
    for (const [source, word, expected] of cases) {
      const what = JSON.stringify(prefix + source);
      assert.deepStrictEqual(summary(analyzed(prefix + source, word)), expected, what);
    }
  }
});

test('four worker threads give the bytes of a single-threaded run', async () => {
  const files = javaScriptCorpus();
  assert.ok(files.length > 2000, 'the corpus packages are installed (make setup)');
  // Every fourth file keeps the run short; the big files stay in. TanStack
  // Query's sources add TypeScript's records.
  const chosen = files.filter(({ file }, i) => i % 4 === 0 || fs.statSync(file).size > 200000);
  const tanstack = path.join(modules, '@tanstack', 'query-core', 'src');
  for (const entry of fs.readdirSync(tanstack, { recursive: true }).sort()) {
    if (entry.endsWith('.ts')) chosen.push({ file: path.join(tanstack, entry), word: MODULE | TS });
  }
  const sources = chosen.map(({ file }) => fs.readFileSync(file, 'utf8'));
  const words = chosen.map(({ word }) => word | ATTACH);
  const digest = (buffer) => crypto.createHash('sha256').update(new Uint8Array(buffer)).digest('hex');
  const expected = sources.map((s, i) => digest(zelk.analyze(s, words[i])));
  const workerCode = `
    const { parentPort, workerData: w } = require('node:worker_threads');
    const crypto = require('node:crypto');
    const zelk = require(w.addonPath);
    let mismatches = 0;
    for (let round = 0; round < 2; round++) {
      w.sources.forEach((s, i) => {
        const got = crypto.createHash('sha256').update(new Uint8Array(zelk.analyze(s, w.words[i]))).digest('hex');
        if (got !== w.expected[i]) mismatches++;
      });
    }
    parentPort.postMessage(mismatches);
  `;
  const runs = [];
  for (let t = 0; t < 4; t++) {
    runs.push(new Promise((resolve, reject) => {
      const worker = new Worker(workerCode, { eval: true, workerData: { addonPath, sources, words, expected } });
      worker.on('message', resolve);
      worker.on('error', reject);
    }));
  }
  assert.deepStrictEqual(await Promise.all(runs), [0, 0, 0, 0]);
});
