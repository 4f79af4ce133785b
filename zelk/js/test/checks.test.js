'use strict';
// "parse" and "analyze" with bit 6: the early errors after the parser's
// diagnostics, with their hints and labels, in UTF-16 positions; without the
// bit nothing changes.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { zelk } = require('./helpers.js');
const { decode } = require('../decode.js');
const { parseWord } = require('../options.js');

const MODULE = parseWord({ sourceType: 'module' });
const TS = parseWord({ language: 'ts' });
const CHECKS = parseWord({ runChecks: true });
const TOKENS = parseWord({ collectTokens: true });
const ATTACH = parseWord({ attachComments: true });

const diagnosticsOf = (source, word) =>
  decode(zelk.parse(source, word), source).diagnostics.map((d) => ({
    message: d.message,
    hint: d.hint,
    text: source.slice(d.start, d.end),
    labels: d.labels.map((l) => [l.text, source.slice(l.start, l.end)]),
  }));

test('bit 6 appends the early errors after the parser diagnostics', () => {
  // An astral character first: positions are UTF-16 units of the string.
  const source = '/* \u{1F600} */ let a; let a; with (o) {} f(';
  const without = diagnosticsOf(source, 0);
  assert.strictEqual(without.length, 1);
  assert.match(without[0].message, /^Expected '\)'/);
  const withChecks = diagnosticsOf(source, CHECKS);
  assert.deepStrictEqual(withChecks.slice(0, without.length), without);
  assert.deepStrictEqual(withChecks.slice(without.length), [
    {
      message: "Cannot redeclare block-scoped variable 'a'",
      hint: "Rename or remove this declaration of 'a'",
      text: 'a',
      labels: [["'a' was first declared as a variable here", 'a'], ['cannot be redeclared here', 'a']],
    },
  ]);
  // In a module the `with` is an error too.
  const moduleChecks = diagnosticsOf(source, MODULE | CHECKS).slice(without.length);
  assert.deepStrictEqual(moduleChecks.map((d) => [d.message, d.text]), [
    ["Cannot redeclare block-scoped variable 'a'", 'a'],
    ["'with' statements are not allowed in strict mode", 'with (o) {}'],
  ]);
});

test('without bit 6 an invalid program gives the bytes it always gave', () => {
  const sources = ['let a; let a;', '010; with (o) {}', 'export { missing };', 'a: { continue a; }'];
  for (const source of sources) {
    for (const word of [MODULE, MODULE | TS, MODULE | TOKENS | ATTACH]) {
      const plain = decode(zelk.parse(source, word), source);
      assert.deepStrictEqual(plain.diagnostics, [], `${source} ${word}`);
      const checked = decode(zelk.parse(source, word | CHECKS), source);
      assert.ok(checked.diagnostics.length > 0, `${source} ${word}`);
      // Only the diagnostics section differs.
      assert.deepStrictEqual(checked.nodes, plain.nodes);
      assert.deepStrictEqual(checked.tokens, plain.tokens);
      assert.deepStrictEqual(checked.comments, plain.comments);
    }
  }
});

test('a valid program gives the same bytes with and without bit 6', () => {
  const examples = path.join(__dirname, '..', '..', '..', 'examples');
  const sources = [
    ['function f(a, b) { "use strict"; return a + b; } class A extends B { #x; m() { super.m(this.#x); } }', 0],
    [fs.readFileSync(path.join(examples, 'hello.js'), 'utf8'), 0],
    [fs.readFileSync(path.join(examples, 'shapes.ts'), 'utf8'), MODULE | TS],
  ];
  for (const [source, word] of sources) {
    for (const extra of [0, TOKENS | ATTACH]) {
      assert.deepStrictEqual(
        Buffer.from(zelk.parse(source, word | extra | CHECKS)),
        Buffer.from(zelk.parse(source, word | extra)),
        source.slice(0, 40),
      );
    }
  }
});

test('analyze with bit 6 gives the early errors of parse and the same analysis', () => {
  const source = 'export const a = 1; export { a }; let b; { var b; } import.meta; x: { continue x; }';
  const duplicate = "Duplicate export 'a'";
  const others = [
    "Cannot redeclare block-scoped variable 'b'",
    "A 'continue' statement can only jump to a label of an enclosing iteration statement",
  ];
  // TypeScript judges the exports at the end, where declarations have merged.
  for (const [word, messages] of [[MODULE, [duplicate, ...others]], [MODULE | TS, [...others, duplicate]]]) {
    const checked = decode(zelk.analyze(source, word | CHECKS), source);
    const plain = decode(zelk.analyze(source, word), source);
    assert.deepStrictEqual(plain.diagnostics, []);
    assert.deepStrictEqual(checked.diagnostics, decode(zelk.parse(source, word | CHECKS), source).diagnostics);
    assert.deepStrictEqual(checked.diagnostics.map((d) => d.message), messages);
    assert.deepStrictEqual(checked.analysis, plain.analysis);
  }
});

test('printSource ignores bit 6', () => {
  const source = 'let a; let a;';
  assert.deepStrictEqual(Buffer.from(zelk.printSource(source, CHECKS, 0)), Buffer.from(zelk.printSource(source, 0, 0)));
});
