'use strict';
// "printTree" and "analyzeTree" through Node.js: a parse result turned into
// the four input arrays (encode.js) prints and analyzes as the source does;
// a tree edited or built in JavaScript prints what it says; malformed arrays
// are refused with the right error.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { zelk, addonPath, modules, javaScriptCorpus } = require('./helpers.js');
const { decode, decodePrintResult, kinds, enums, LAYOUT } = require('../decode.js');
const { toInput } = require('../encode.js');
const { bits: BITS, values } = require('../wire_format.js');
const babel = require('@babel/parser');
const typescript = require('typescript');
const { fieldOf, language, parseFields, parseWord, printWord } = require('../options.js');

const MODULE = parseWord({ sourceType: 'module' });
const TS = parseWord({ language: 'ts' });
const JSX = parseWord({ language: 'jsx' });
const ATTACH = parseWord({ attachComments: true });
const MINIFY_SYNTAX = printWord({ minifySyntax: true });
const MINIFY = printWord({ minifyWhitespace: true });
const SOURCE_MAP = printWord({ sourceMap: true });
const ALL_COMMENTS = printWord({ commentMode: 'allComments' });
const INDENT2 = printWord({ indentWidth: 2 });
const MALFORMED = { message: 'zelk: the tree is malformed' };
const NAPI_FAILED = { message: 'zelk: a Node-API call failed' };
// Node records in the nodes array: bytes, and 32-bit words for its Int32Array.
const NODE_BYTES = LAYOUT.node.bytes;
const NODE_WORDS = NODE_BYTES / 4;
const COMMENT_WORDS = LAYOUT.comment.bytes / 4;
const COMMENT_FLAGS = BITS.comment_flags;
// The flags byte of a comment record.
const commentFlags = (kind, placement, sameLine = 0) =>
  (values.comment_kind.indexOf(kind) << COMMENT_FLAGS.kind.firstBit) |
  (placement << COMMENT_FLAGS.placement.firstBit) | (sameLine << COMMENT_FLAGS.same_line.firstBit);
// A comment record of the input form: flags, attached node, text range.
const commentRecord = (flags, node, [textStart, textEnd]) => {
  const record = new Int32Array(COMMENT_WORDS);
  const F = LAYOUT.comment.fields;
  record[F.flags / 4] = flags;
  record[F.node / 4] = node;
  record[F.text_start / 4] = textStart;
  record[F.text_end / 4] = textEnd;
  return record;
};

const kindOf = (name) => kinds.findIndex((k) => k.name === name);
const inputOf = (source, word) => toInput(zelk.parse(source, word), source);
const printTree = (input, source, word, printWord) =>
  zelk.printTree(input.nodes, input.extra, input.comments, input.strings, source, word, printWord);
const analyzeTree = (input, word) => zelk.analyzeTree(input.nodes, input.extra, input.comments, input.strings, word);

// Appends texts to the strings; returns the [start, end) of each.
const withTexts = (input, ...texts) => {
  const strings = new Uint16Array(input.strings.length + texts.reduce((n, t) => n + t.length, 0));
  strings.set(input.strings);
  let at = input.strings.length;
  const ranges = texts.map((t) => {
    strings.set([...t].map((ch) => ch.charCodeAt(0)), at);
    at += t.length;
    return [at - t.length, at];
  });
  input.strings = strings;
  return ranges;
};
// Sets a node's payload words `word` and `word + 1`, a text's [start, end).
const setWords = (input, node, word, [start, end]) => {
  const first = node * NODE_WORDS + LAYOUT.node.fields.words / 4 + word;
  input.nodes[first] = start;
  input.nodes[first + 1] = end;
};

// What analyze and analyzeTree must agree on: names as text, every index.
const analysisOf = (buffer, source) => decode(buffer, source).analysis;

function assertRoundTrip(source, word, printWords, what) {
  const input = inputOf(source, word | ATTACH);
  for (const printWord of printWords) {
    const expected = new Uint8Array(zelk.printSource(source, word | ATTACH, printWord));
    const got = new Uint8Array(printTree(input, source, word | ATTACH, printWord));
    if (Buffer.compare(got, expected) !== 0) {
      assert.deepStrictEqual(decodePrintResult(got.buffer, source), decodePrintResult(expected.buffer, source), `${what} ${printWord}`);
      assert.fail(`${what} ${printWord}: the bytes differ`);
    }
  }
  assert.deepStrictEqual(analysisOf(analyzeTree(input, word), ''), analysisOf(zelk.analyze(source, word), source), what);
}

test('the corpus prints and analyzes from its arrays as from its source', () => {
  const files = javaScriptCorpus();
  assert.ok(files.length > 2000, 'the corpus packages are installed (make setup)');
  // Every fourth file and the big ones, with TanStack Query's TypeScript.
  const chosen = files.filter(({ file }, i) => i % 4 === 0 || fs.statSync(file).size > 200000);
  const tanstack = path.join(modules, '@tanstack', 'query-core', 'src');
  for (const entry of fs.readdirSync(tanstack, { recursive: true }).sort()) {
    if (entry.endsWith('.ts')) chosen.push({ file: path.join(tanstack, entry), word: MODULE | TS });
  }
  const printWords = [SOURCE_MAP | ALL_COMMENTS | INDENT2, MINIFY | MINIFY_SYNTAX | SOURCE_MAP];
  for (const { file, word } of chosen) assertRoundTrip(fs.readFileSync(file, 'utf8'), word, printWords, file);
});

test('texts outside ASCII, lone surrogates, comments, hashbang, JSX', () => {
  const cases = [
    ['#!/usr/bin/env node\n// \u00e9\nlet caf\u00e9 = "\u{1F600}\\uD800" /* b */; `a${caf\u00e9}\\u0041`; /[/]\u00e9/u', MODULE],
    ['x = "\\uD800"; y = \'\\uDC00\';', 0],
    ['const a = <div title="&amp; \u00e9" {...p}>text &lt; {x} <b.c/></div>;', MODULE | JSX],
    ['enum E { A = 1, "b" } declare module "m" { export type T<U> = U[] } let v = f<T>(x as any)!;', MODULE | TS],
  ];
  const printWords = [0, MINIFY, SOURCE_MAP | ALL_COMMENTS, MINIFY | MINIFY_SYNTAX | SOURCE_MAP];
  for (const [source, word] of cases) assertRoundTrip(source, word, printWords, JSON.stringify(source));
  // A lone surrogate written as is: the source text has U+FFFD in its place,
  // the strings array keeps the unit itself.
  const lone = 'x = "\uD800";';
  assert.strictEqual(decodePrintResult(zelk.printSource(lone, 0, MINIFY), lone).code, 'x="\uFFFD"');
  assert.strictEqual(decodePrintResult(printTree(inputOf(lone, 0), lone, 0, MINIFY), lone).code, 'x="\\ud800"');
});

test('arrays on a SharedArrayBuffer, or at an offset into a larger one, read the same', () => {
  const source = 'let caf\u00e9 = /* c */ "\u{1F600}";';
  const input = inputOf(source, ATTACH);
  const expected = decodePrintResult(printTree(input, source, ATTACH, SOURCE_MAP), source);
  const place = (array, shared, offset) => {
    const Backing = shared ? SharedArrayBuffer : ArrayBuffer;
    const copy = new array.constructor(new Backing(array.byteLength + offset), offset, array.length);
    copy.set(array);
    return copy;
  };
  for (const [shared, offset] of [[true, 0], [false, 8], [true, 16]]) {
    const moved = {
      nodes: place(input.nodes, shared, offset), extra: place(input.extra, shared, offset),
      comments: place(input.comments, shared, offset), strings: place(input.strings, shared, offset),
    };
    assert.deepStrictEqual(decodePrintResult(printTree(moved, source, ATTACH, SOURCE_MAP), source), expected, `${shared} ${offset}`);
  }
});

test('an edited tree prints what it says', () => {
  const source = 'let a = b + c;';
  const input = inputOf(source, 0);
  const r = decode(zelk.parse(source, 0), source);
  // Rename b: the new text goes at the end of the strings.
  const b = r.nodes.find((n) => n.kind === 'identifier_reference' && n.fields.name === 'b').index;
  setWords(input, b, 0, withTexts(input, 'other')[0]);
  // Change + to /: the operator sits in the flags.
  const plus = r.nodes.find((n) => n.kind === 'binary_expression').index;
  new DataView(input.nodes.buffer).setUint16(plus * NODE_BYTES + LAYOUT.node.fields.flags, enums.BinaryOperator.indexOf('/'), true);
  const printed = decodePrintResult(printTree(input, source, 0, MINIFY), source);
  assert.strictEqual(printed.code, 'let a=other/c');
});

// Texts and comments a hostile caller puts in the arrays: each tree is
// refused as malformed or prints as code that says what the tree says.
test('a tree from a hostile caller never prints as other code', () => {
  const nodeOf = (source, word, kind) => decode(zelk.parse(source, word), source).nodes.find((n) => n.kind === kind).index;
  const print = (input, source, word) => decodePrintResult(printTree(input, source, word, 0), source).code;
  // What a peer parser reads in printed code: it must read it without error,
  // and find no call where the tree has none.
  const peerCalls = (code, plugins = []) => {
    let calls = 0;
    const visit = (node) => {
      if (node === null || typeof node !== 'object') return;
      if (node.type === 'CallExpression') calls++;
      for (const [key, value] of Object.entries(node)) {
        if (key !== 'loc' && key !== 'start' && key !== 'end') visit(value);
      }
    };
    visit(babel.parse(code, { plugins, errorRecovery: false }).program);
    return calls;
  };

  // A directive whose raw text is no string token: 'x;alert(1);//x'.
  let source = '"use strict"; a';
  let input = inputOf(source, 0);
  const directive = nodeOf(source, 0, 'directive');
  const literal = nodeOf(source, 0, 'string_literal');
  const [text, raw] = withTexts(input, ';alert(1);//', 'x;alert(1);//x');
  setWords(input, directive, 1, text);
  setWords(input, literal, 2, raw);
  assert.throws(() => printTree(input, source, 0, 0), MALFORMED);
  setWords(input, literal, 0, text);
  assert.strictEqual(print(input, source, 0), '";alert(1);//";\na;');
  assert.strictEqual(peerCalls(print(input, source, 0)), 0);

  // A name that is a keyword, or empty.
  source = 'f(1);';
  for (const name of ['if', 'import', 'this', '\\u0069f', '']) {
    input = inputOf(source, 0);
    setWords(input, nodeOf(source, 0, 'identifier_reference'), 0, withTexts(input, name)[0]);
    assert.throws(() => printTree(input, source, 0, 0), MALFORMED, name);
  }

  // A block comment on JSX text is written where it stays a comment.
  source = '<a>text</a>';
  input = inputOf(source, JSX);
  const [comment] = withTexts(input, '{alert(1)}');
  input.comments = commentRecord(commentFlags('block', values.comment_placement.indexOf('trailing')),
    nodeOf(source, JSX, 'jsx_text'), comment);
  const jsx = decodePrintResult(printTree(input, source, JSX, ALL_COMMENTS), source).code;
  assert.strictEqual(jsx, '<a>text{/*{alert(1)}*/}</a>;');
  assert.strictEqual(peerCalls(jsx, ['jsx']), 0);

  // A line comment between `return` and its argument keeps the argument.
  source = 'function f() { return x }';
  input = inputOf(source, 0);
  const [line] = withTexts(input, ' c');
  input.comments = commentRecord(commentFlags('line', values.comment_placement.indexOf('dangling')),
    nodeOf(source, 0, 'return_statement'), line);
  const returned = decodePrintResult(printTree(input, source, 0, ALL_COMMENTS | MINIFY), source).code;
  assert.strictEqual(returned, 'function f(){return/* c*/x}');
  assert.strictEqual(babel.parse(returned).program.body[0].body.body[0].argument.name, 'x');
});

// Names replaced and comments moved at random in the arrays of real code:
// whatever "printTree" does not refuse, a peer parser reads without error
// (TypeScript's for TypeScript, which takes any word as a type's name).
test('edited trees that print are code a peer parser reads', () => {
  const NAMES = ['if', 'this', 'yield', 'await', 'let', 'static', 'async', '', 'x', '\\u0069f', 'constructor', 'string'];
  const TEXTS = [' c ', '\n', '*/', '{alert(1)}', '</a>'];
  const sources = [
    ['function* g(a) { yield a; return b } l: for (;;) { if (a) break l; continue l; } x++; a.b!;', TS],
    ['const e = <div a="1">text{x}<b.c /></div>; class C { async m() {} static s = 1 }', JSX | MODULE],
    [fs.readFileSync(path.join(modules, 'lodash', 'debounce.js'), 'utf8'), 0],
    ["class C extends B { static #p = 1; accessor q; async *m() { yield* super.m(); } get g() { return new.target; } static { s: 1; } } o = { async f() {}, get x() {}, [k]: 1, v }; ({ v, w = 2 } = o); a?.b?.(c)[d]; x++; --y.z; new F; label: while (0) continue label;", 0],
    ["export class D { async run() { await using r = f(); for await (const x of y) {} } } export * as ns from 'n'; import.meta.url; export default async function* () {} export async function q() {}", MODULE],
    ["abstract class T<in out U> extends Z { declare readonly a?: U; private static override b!: number; protected abstract c(): void; constructor(public readonly d: string) { super(); } } function g(x: unknown): asserts x is string {} let h = <T,>(a: T): T => a; let i = f<string>(j)!.k as const; let l = m<T>; type M = typeof import('n').N<O>; declare module 'p' { export = q; } declare global { var r: any; }", TS | MODULE],
    ["'use strict'; \"a\\x41\"; function f() { 'b'; return 1; } a = /re[/]x/giu; b = `a\\n${c}\\u{41}`; d = 1_000n; f = tag`\\unicode`;", 0],
  ];
  let state = 35;
  const random = (n) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % n;
  };
  let printed = 0;
  for (const [source, word] of sources) {
    const tree = decode(zelk.parse(source, word | ATTACH), source);
    const names = tree.nodes.filter((n) => 'name' in n.fields && n.kind !== 'jsx_identifier').map((n) => n.index);
    const plugins = ['jsx', 'explicitResourceManagement', 'decoratorAutoAccessors'];
    for (let round = 0; round < 150; round++) {
      const input = inputOf(source, word | ATTACH);
      const ranges = withTexts(input, ...NAMES, ...TEXTS);
      const node = names[random(names.length)];
      setWords(input, node, 0, ranges[random(NAMES.length)]);
      const comments = new Int32Array(COMMENT_WORDS * 2);
      for (let c = 0; c < 2; c++) {
        // Any kind and line, a placement the reader takes.
        const flags = random(8) & ~COMMENT_FLAGS.placement.mask | (random(3) << COMMENT_FLAGS.placement.firstBit);
        comments.set(commentRecord(flags, random(tree.nodes.length), ranges[NAMES.length + random(TEXTS.length)]), COMMENT_WORDS * c);
      }
      input.comments = comments;
      let code;
      try {
        code = decodePrintResult(printTree(input, source, word, ALL_COMMENTS | INDENT2), source).code;
      } catch (error) {
        assert.deepStrictEqual({ message: error.message }, MALFORMED);
        continue;
      }
      printed++;
      if (fieldOf(parseFields.language, word) === language.ts) {
        const file = typescript.createSourceFile('a.ts', code, typescript.ScriptTarget.Latest);
        assert.deepStrictEqual(file.parseDiagnostics.map((d) => d.messageText), [], code);
      } else {
        assert.doesNotThrow(() => babel.parse(code, { sourceType: word & MODULE ? 'module' : 'script', plugins }), code);
      }
    }
  }
  assert.ok(printed > 100, `${printed} printed`);
});

// Right-nested assignments a = a = ... = v, made in JavaScript: the reader
// reads them without recursion, the printer stops at its nesting limit.
function deepAssignments(count) {
  const records = 2 * count + 3;
  const nodes = new Int32Array(NODE_WORDS * records);
  const bytes = new Uint8Array(nodes.buffer);
  let next = 0;
  const add = (kind, words) => {
    bytes[next * NODE_BYTES + LAYOUT.node.fields.kind] = kindOf(kind);
    words.forEach((w, i) => { nodes[next * NODE_WORDS + LAYOUT.node.fields.words / 4 + i] = w; });
    return next++;
  };
  // Each name its own text: texts that share units could outgrow the pool.
  let names = 0;
  const name = () => add('identifier_reference', [names, ++names]);
  let value = name();
  for (let i = 0; i < count; i++) {
    const target = name();
    value = add('assignment_expression', [target, value]);
  }
  const statement = add('expression_statement', [value]);
  add('program', [0, 1]);
  const strings = new Uint16Array(names).fill(0x61);
  return { nodes, extra: new Int32Array([statement]), comments: new Int32Array(0), strings };
}

test('3,000 nested assignments print with one nesting diagnostic', () => {
  const input = deepAssignments(3000);
  const r = decodePrintResult(printTree(input, '', 0, MINIFY), '');
  assert.strictEqual(r.diagnostics.length, 1);
  assert.ok(r.code.length > 0);
  assert.strictEqual(analysisOf(analyzeTree(input, 0), '').references.length, 3001);
});

test('the same inside a Worker', async () => {
  const workerCode = `
    const { parentPort, workerData: w } = require('node:worker_threads');
    const zelk = require(w.addonPath);
    const i = w.input;
    const buffer = zelk.printTree(i.nodes, i.extra, i.comments, i.strings, '', 0, w.minify);
    parentPort.postMessage(new DataView(buffer).getUint32(w.diagnosticCountAt, true));
  `;
  const count = await new Promise((resolve, reject) => {
    const worker = new Worker(workerCode, { eval: true, workerData: { addonPath, input: deepAssignments(3000), minify: MINIFY, diagnosticCountAt: LAYOUT.print_header.fields.diagnostic_count } });
    worker.on('message', resolve);
    worker.on('error', reject);
  });
  assert.strictEqual(count, 1);
});

test('malformed arrays and arguments', () => {
  const source = 'x; /* c */ y';
  const good = inputOf(source, ATTACH);
  const places = ['nodes', 'extra', 'comments', 'strings'];
  const withPlace = (place, value) => ({ ...good, [place]: value });
  const empty = { nodes: new Int32Array(0), extra: new Int32Array(0), comments: new Int32Array(0), strings: new Uint16Array(0) };
  assert.throws(() => printTree(empty, '', 0, 0), MALFORMED);
  assert.throws(() => analyzeTree(empty, 0), MALFORMED);
  for (const place of places) {
    for (const bad of [new Float64Array(6), new Uint8Array(48), new Uint32Array(12)]) {
      assert.throws(() => printTree(withPlace(place, bad), source, 0, 0), MALFORMED, `${place} ${bad.constructor.name}`);
      assert.throws(() => analyzeTree(withPlace(place, bad), 0), MALFORMED, `${place} ${bad.constructor.name}`);
    }
    assert.throws(() => printTree(withPlace(place, [...good[place]]), source, 0, 0), NAPI_FAILED, `${place} plain array`);
  }
  // A node array viewed as 24 u16 per record reads the same.
  const asU16 = new Uint16Array(good.nodes.buffer);
  assert.strictEqual(decodePrintResult(printTree(withPlace('nodes', asU16), source, 0, MINIFY), source).code, 'x;y');
  assert.throws(() => printTree(withPlace('nodes', asU16.subarray(1)), source, 0, 0), MALFORMED);
  // A view at an odd byte offset.
  const shifted = new Uint8Array(good.strings.byteLength + 1);
  assert.throws(() => printTree(withPlace('strings', new Uint16Array(shifted.buffer, 0, 0)), source, 0, 0), MALFORMED);

  const edited = (edit) => {
    const copy = { nodes: good.nodes.slice(), extra: good.extra.slice(), comments: good.comments.slice(), strings: good.strings.slice() };
    edit(copy);
    return copy;
  };
  // A comment attached to no node.
  assert.throws(() => printTree(edited((c) => { c.comments[1] = -1; }), source, ATTACH, 0), MALFORMED);
  // An operator byte out of range: the binary operator 22.
  const sum = inputOf('a + b', 0);
  const plus = decode(zelk.parse('a + b', 0), 'a + b').nodes.findIndex((n) => n.kind === 'binary_expression');
  new DataView(sum.nodes.buffer).setUint16(plus * NODE_BYTES + LAYOUT.node.fields.flags, 22, true);
  assert.throws(() => printTree(sum, 'a + b', 0, 0), MALFORMED);
  // A statement listed twice: one node, two parents.
  assert.throws(() => printTree(edited((c) => { c.extra[1] = c.extra[0]; }), source, 0, 0), MALFORMED);
  // A root that is not a program: printTree prints it, analyzeTree refuses it.
  const noProgram = edited((c) => { c.nodes = c.nodes.slice(0, c.nodes.length - NODE_WORDS); });
  assert.strictEqual(decodePrintResult(printTree({ ...noProgram, comments: new Int32Array(0) }, source, 0, MINIFY), source).code, 'y');
  assert.throws(() => analyzeTree({ ...noProgram, comments: new Int32Array(0) }, 0), MALFORMED);

  // Source type 3 and language 5 are past their fields' largest values.
  const sourceType3 = 3 * 2 ** parseFields.sourceType.firstBit;
  const language5 = 5 * 2 ** parseFields.language.firstBit;
  assert.throws(() => printTree(good, source, sourceType3, 0), MALFORMED);
  assert.throws(() => printTree(good, source, language5, 0), MALFORMED);
  assert.throws(() => analyzeTree(good, sourceType3), MALFORMED);
  assert.throws(() => zelk.printTree(good.nodes, good.extra, good.comments, good.strings, source, 0), NAPI_FAILED);
  assert.throws(() => zelk.analyzeTree(good.nodes, good.extra, good.comments, good.strings), NAPI_FAILED);
  assert.throws(() => printTree(good, 1, 0, 0), NAPI_FAILED);
});

// The forms a caller's edit makes that TypeScript or @babel/parser reads as
// another tree, and texts with a lone surrogate: each is refused, or prints
// as UTF-8 that our parser and TypeScript's (or @babel/parser for
// JavaScript) read back as the tree, and that @babel/parser reads too.
test('edited TypeScript forms and lone surrogates are refused or read back by the peers', () => {
  const mutation = require('./tree_mutation.js');
  const TS_MODULE = TS | MODULE;
  const rename = (kind, n, name) => (find) => {
    find(kind, n).texts.name = name;
    return `renamed ${name}`;
  };
  const setText = (kind, field, text) => (find) => {
    find(kind).texts[field] = text;
    return `${field} ${JSON.stringify(text)}`;
  };
  const swap = (kind, field, a, b) => (find) => {
    const list = find(kind).slots[field];
    [list[a], list[b]] = [list[b], list[a]];
    return `${field} ${a} and ${b} traded`;
  };
  // The type of the return annotation moved to the last annotation.
  const movePredicate = (find, model) => {
    const annotations = mutation.walk(model.root).filter((e) => kinds[e.node.kind].name === 'ts_type_annotation');
    const ret = find('function').slots.ret;
    annotations.at(-1).node.slots.type = ret.slots.type;
    find('function').slots.ret = null;
    return 'the return type moved';
  };
  const rows = [
    // [name, source, word, edit, printed code or null when refused]
    ['a string', 'a = "b"', 0, setText('string_literal', 'value', '\ud800'), 'a = "\\ud800";'],
    ['JSX text', 'x = <a>b</a>', JSX, setText('jsx_text', 'value', 'c\udc00'), 'x = <a>c&#56320;</a>;'],
    ['a JSX attribute', 'x = <a b="c" />', JSX, setText('string_literal', 'value', '\ud800'), 'x = <a b="&#55296;" />;'],
    ['a directive', '"a"; b', 0, (find) => {
      find('directive').texts.text = '\ud800';
      find('string_literal').texts.value = '\ud800';
      return 'lone';
    }, null],
    ['a comment', 'a', 0, (find, model) => {
      model.comments.push({ flags: 0, node: find('expression_statement'), text: '\ud800' });
      return 'lone';
    }, null],
    ['a type named number', 'let x: T', TS, rename('identifier_reference', 0, 'number'), null],
    ['a type named in', 'let x: T', TS, rename('identifier_reference', 0, 'in'), 'let x: in;', 'reads no reserved word as a type'],
    ['a type named void', 'let x: T', TS, rename('identifier_reference', 0, 'void'), null],
    ['a type argument named in', 'let x: A<T>', TS, rename('identifier_reference', 1, 'in'), null],
    ['a type named abstract', 'let x: T', TS, rename('identifier_reference', 0, 'abstract'), 'let x: \\u0061bstract;'],
    ['keyof before a dot', 'let x: A.B', TS, rename('identifier_reference', 0, 'keyof'), null],
    ['const after as', 'x as T', TS, rename('identifier_reference', 1, 'const'), 'x as const;'],
    ['export as namespace default', 'export as namespace A', TS_MODULE, rename('identifier_name', 0, 'default'), null],
    ['import A = B.in', 'import A = B.C', TS, rename('identifier_name', 0, 'in'), null],
    ['+1 as a type', 'let x: -1', TS, (find) => mutation.setField(find('unary_expression'), 'operator', '+'), null],
    ['import options of two properties', 'let x: import("m", { with: {}, a: 1 })', TS, () => 'none', null],
    ['import options holding a number', 'let x: import("m", { with: { a: 1 } })', TS, () => 'none',
      'let x: import("m", { with: { a: 1 } });'],
    ['import options of one property not with', 'let x: import("m", { a: { b: "c" } })', TS, () => 'none', null],
    ['import options of strings', 'let x: import("m", { with: { a: "b" } })', TS, () => 'none',
      'let x: import("m", { with: { a: "b" } });'],
    ['an optional member first', 'type T = [string, number?]', TS, swap('ts_tuple_type', 'element_types', 0, 1), null],
    ['a rest first', 'type T = [number?, ...string[]]', TS, swap('ts_tuple_type', 'element_types', 0, 1),
      'type T = [...string[], number?];'],
    ['a reserved label', 'type T = [a: string]', TS, rename('identifier_name', 0, 'if'), null],
    ['export default declare function', 'export default function f(): void;', TS_MODULE,
      (find) => mutation.setField(find('function'), 'declare', true), null],
    ['asserts this in a variable', 'function f(): asserts this {} let y: U', TS, movePredicate,
      'function f() {}\nlet y: asserts this;', 'reads asserts in a return type only'],
    ['x is T in a function type', 'function f(x): x is T {} type F = (y) => U', TS, movePredicate,
      'function f(x) {}\ntype F = (y) => x is T;'],
    ['this is T in a variable', 'function f(): this is T {} let y: U', TS, movePredicate, 'function f() {}\nlet y: this is T;'],
    ['x is T named is', 'function f(x): x is T {}', TS, rename('identifier_name', 0, 'is'), 'function f(x): is is T {}'],
    ['asserts x named is', 'function f(x): asserts x {}', TS, rename('identifier_name', 0, 'is'), null],
    // Strict code reserves its words in the names a namespace reads, and
    // in `import =` the first only.
    ['import A = B.let in a module', 'import A = B.C', TS_MODULE, rename('identifier_name', 0, 'let'), 'import A = B.let;',
      'reserves strict words after the dot of import ='],
    ['import A = let.B in a module', 'import A = B.C', TS_MODULE, rename('identifier_reference', 0, 'let'), null],
    ['namespace A.let in a module', 'namespace A.B {}', TS_MODULE, rename('identifier_name', 0, 'let'), null],
    ['namespace A.let in a script', 'namespace A.B {}', TS, rename('identifier_name', 0, 'let'), 'namespace A.let {}'],
    ['typeof static in a module', 'let x: typeof a', TS_MODULE, rename('identifier_reference', 0, 'static'), null],
    ['static bound in ambient code', 'declare let x: T', TS_MODULE, rename('binding_identifier', 0, 'static'),
      'declare let static: T;'],
    // What a declaration declares is ambient code but its decorators, and a
    // declared field is none.
    ['a declared field\'s decorator declaring a function', 'class A { @d(function () { function g() {} }) declare x: T }',
      TS_MODULE, () => 'none', 'class A {\n  @d(function() {\n    function g() {}\n  })\n  declare x: T;\n}'],
    ['declare on a class whose method declares a function', 'class A { m() { function g() {} } }', TS,
      (find) => mutation.setField(find('class_definition'), 'declare', true), null],
    // Flags TypeScript reads on a declared function, and not in a loop head.
    ['a declared async generator', 'declare function f(): void;', TS, (find) =>
      `${mutation.setField(find('function'), 'async', true)}, ${mutation.setField(find('function'), 'generator', true)}`,
    'declare async function* f(): void;', 'reads no declare async'],
    ['a definite name in a for-in head', 'for (const k: T in o);', TS,
      (find) => mutation.setField(find('variable_declarator'), 'definite', true), null],
  ];
  const plugins = (word) => [...(fieldOf(parseFields.language, word) === language.ts ? ['typescript'] : []),
    ...(word & JSX ? ['jsx'] : [])];
  // A sixth entry says why @babel/parser refuses a print TypeScript's parser
  // reads (the mutation judge's peer for TypeScript): it is held to refuse it.
  for (const [name, source, word, edit, printed, babelRefuses] of rows) {
    const c = mutation.editedCase(source, word, edit);
    const { verdict, report } = mutation.runCase(c);
    assert.strictEqual(report, null, `${name}: ${report?.text}`);
    if (printed === null) {
      assert.ok(verdict.refused, `${name}: ${verdict.code}`);
      continue;
    }
    assert.strictEqual(verdict.code, printed, name);
    const read = () => babel.parse(verdict.code,
      { sourceType: word & MODULE ? 'module' : 'script', plugins: [...plugins(word), ['decorators', { version: '2023-11' }]] });
    if (babelRefuses) assert.throws(read, name);
    else assert.doesNotThrow(read, name);
  }
});
