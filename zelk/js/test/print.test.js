'use strict';
// "printSource" through Node.js: the print result, its options word, the
// diagnostics, and source-map mappings that point at the right places.
const test = require('node:test');
const assert = require('node:assert');
const { zelk } = require('./helpers.js');
const { decodePrintResult } = require('../decode.js');
const { parseWord, printWord, parseFields, printFields } = require('../options.js');

const MODULE = parseWord({ sourceType: 'module' });
const TYPESCRIPT = parseWord({ language: 'ts' });
const ATTACH = parseWord({ attachComments: true });
const MINIFY_SYNTAX = printWord({ minifySyntax: true });
const MINIFY = printWord({ minifyWhitespace: true });
const SOURCE_MAP = printWord({ sourceMap: true });
const ALL_COMMENTS = printWord({ commentMode: 'allComments' });
const LEGAL = printWord({ commentMode: 'legalComments' });
const INDENT2 = printWord({ indentWidth: 2 });

const print = (source, parseWord, printWord) => decodePrintResult(zelk.printSource(source, parseWord, printWord), source);

test('an empty source is 12 zero bytes', () => {
  const buffer = zelk.printSource('', 0, 0);
  assert.ok(buffer instanceof ArrayBuffer);
  assert.deepStrictEqual([...new Uint8Array(buffer)], new Array(12).fill(0));
});

test('pretty, minified and with mappings', () => {
  assert.strictEqual(print('a;b', 0, MINIFY).code, 'a;b');
  assert.strictEqual(print('a;b', 0, 0).code, 'a;\nb;');
  assert.deepStrictEqual(print('a;b', 0, MINIFY | SOURCE_MAP), { code: 'a;b', mappings: 'AAAA,EAAE', diagnostics: [], byteLength: 24 });
  assert.strictEqual(print('a;b', 0, SOURCE_MAP).mappings, 'AAAA;AAAE');
  assert.strictEqual(print('a;b', 0, 0).mappings, '');
  assert.strictEqual(print('/*! keep */ /* drop */ // drop\nx', ATTACH, MINIFY | LEGAL).code, '/*! keep */\nx');
  assert.strictEqual(print('0; "a\\u0062"; 1000; 0.50; true', 0, MINIFY_SYNTAX | MINIFY).code, '0;"ab";1e3;.5;!0');
  assert.strictEqual(print('a - -b; a + +b; - --a', 0, MINIFY).code, 'a- -b;a+ +b;- --a');
  assert.strictEqual(print('(a ?? b) || c; a ?? (b || c)', 0, MINIFY).code, '(a??b)||c;a??(b||c)');
  assert.strictEqual(print('for (var i = (a in b);;);', 0, MINIFY).code, 'for(var i=(a in b);;);');
  assert.strictEqual(print('{a}', 0, INDENT2).code, '{\n  a;\n}');
  assert.strictEqual(print('x => x', 0, 0).code, '(x) => x;');
  assert.strictEqual(print('x => x', 0, MINIFY).code, '(x)=>x');
  assert.strictEqual(print('({}).x; (function(){})(); () => ({})', 0, MINIFY).code, '({}).x;(function(){})();()=>({})');
  assert.strictEqual(print('import a, {b as c, d as d} from "m"', MODULE, MINIFY).code, 'import a,{b as c,d} from"m"');
});

test('a chain of 100,000 links prints whole', () => {
  for (const [start, link] of [['a', '+a'], ['a', '.b'], ['f', '()']]) {
    const source = start + link.repeat(100000);
    const r = print(source, 0, MINIFY);
    assert.strictEqual(r.diagnostics.length, 0);
    assert.ok(r.code === source, `${start}${link}...`);
  }
});

test('TypeScript and JSX', () => {
  const TSX = parseWord({ language: 'tsx' });
  assert.strictEqual(print('let x: A | (B & C)[] = y as T', TYPESCRIPT, MINIFY).code, 'let x:A|(B&C)[]=y as T');
  assert.strictEqual(print('type T = ((a: string) => void) | undefined', TYPESCRIPT, 0).code, 'type T = ((a: string) => void) | undefined;');
  assert.strictEqual(print('const f = <T,>(x: T) => x', TSX, INDENT2).code, 'const f = <T,>(x: T) => x;');
  assert.strictEqual(print("<a b='x'>&amp;{c}</a>", TSX, MINIFY).code, "<a b='x'>&amp;{c}</a>");
});

test('a source with a syntax error prints what was parsed and says so', () => {
  const r = print('a +', 0, 0);
  assert.strictEqual(r.code, '');
  assert.strictEqual(r.diagnostics.length, 1);
  assert.strictEqual(r.diagnostics[0].message, 'Expected an expression, but found end of file');
  assert.deepStrictEqual([r.diagnostics[0].line, r.diagnostics[0].column], [1, 4]);
  // Nested too deeply to parse: an empty program and the parse diagnostic.
  const deep = print('['.repeat(1000), 0, 0);
  assert.strictEqual(deep.code, '');
  assert.deepStrictEqual(deep.diagnostics.map((d) => d.message), ['Code is nested too deeply to parse']);
});

test('argument and option failures', () => {
  const napi = { message: 'zelk: a Node-API call failed' };
  const malformed = { message: 'zelk: the tree is malformed' };
  const cases = [
    [[], napi],
    [['a', 0], napi],
    [['a', 0, 'x'], napi],
    [['a', 3 * 2 ** parseFields.sourceType.firstBit, 0], malformed],
    [['a', 0, 5 * 2 ** printFields.commentMode.firstBit], malformed],
    [['a', 0, 7 * 2 ** printFields.commentMode.firstBit], malformed],
  ];
  for (const [args, error] of cases) assert.throws(() => zelk.printSource(...args), error, JSON.stringify(args));
  // Bits outside the options are ignored.
  const unnamed = ~Object.values(printFields).reduce((bits, f) => bits | f.mask, 0) >>> 0;
  assert.strictEqual(print('a;b', 0, unnamed).code, 'a;\nb;');
});

// Decodes a "mappings" text into [generated line, generated column, source
// line, source column] segments.
function decodeMappings(text) {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  const segments = [];
  let line = 0;
  const state = [0, 0, 0, 0];
  for (const group of text.split(';')) {
    state[0] = 0;
    if (group !== '') {
      for (const segment of group.split(',')) {
        const values = [];
        let value = 0;
        let shift = 0;
        for (const ch of segment) {
          const digit = alphabet.indexOf(ch);
          value += (digit & 31) << shift;
          if (digit & 32) {
            shift += 5;
          } else {
            values.push(value & 1 ? -(value >>> 1) : value >>> 1);
            value = 0;
            shift = 0;
          }
        }
        assert.strictEqual(values.length, 4, segment);
        for (let i = 0; i < 4; i++) state[i] += values[i];
        segments.push([line, state[0], state[2], state[3]]);
      }
    }
    line++;
  }
  return segments;
}

test('every mapping ties a name in the output to the same name in the source', () => {
  const sources = [
    'let \u{1D4B3} = "\u{1F600}\u00e9", b = 1;\r\nif (\u{1D4B3}) {\n  x = a + b;\u2028} else y = [c, , ...d] = e;\n',
    "/* \u{1F601} */ for (const k in o) { switch (k) { case 'a': break; default: z = k ** 2 } }",
    'label: while (a) { try { b } catch ({ c, d: [e] }) { continue label } finally { f = g ? h : i } }',
    '\u{1D4B3}\u00e9;\r\nb\n/* \u{1F601} */ c; // \u{1F600}\rd\u2028e\u2029f;\n\n\n\u{1D4B3}',
    '#!/usr/bin/env \u{1F600}\n/** \u00e9\n * a\n */\na; b; c; d; e; f',
  ];
  const name = /^[\p{ID_Start}$_][\p{ID_Continue}$\u200c\u200d]*/u;
  for (const source of sources) {
    const sourceLines = source.split(/\r\n|[\n\r\u2028\u2029]/);
    for (const word of [SOURCE_MAP, SOURCE_MAP | MINIFY, SOURCE_MAP | INDENT2]) {
      const r = print(source, ATTACH, word | ALL_COMMENTS);
      assert.deepStrictEqual(r.diagnostics, []);
      const outputLines = r.code.split(/\r\n|[\n\r\u2028\u2029]/);
      const segments = decodeMappings(r.mappings);
      assert.ok(segments.length > 5);
      let checked = 0;
      for (const [gl, gc, sl, sc] of segments) {
        const at = sourceLines[sl].slice(sc).match(name);
        if (!at) continue;
        assert.strictEqual(outputLines[gl].slice(gc, gc + at[0].length), at[0], `${gl}:${gc} <- ${sl}:${sc} in ${r.code}`);
        checked++;
      }
      assert.ok(checked > 5);
      // Segments move forward within a line.
      for (let i = 1; i < segments.length; i++) {
        const [a, b] = [segments[i - 1], segments[i]];
        assert.ok(a[0] < b[0] || (a[0] === b[0] && a[1] < b[1]));
      }
    }
  }
});
