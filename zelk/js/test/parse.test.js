'use strict';
// "parse" through Node.js: exports, arguments, the options word, the result
// buffer's size and header, and positions in UTF-16 units.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { zelk, addonPath } = require('./helpers.js');
const { decode } = require('../decode.js');
const { parseWord, parseFields, fieldOf, language } = require('../options.js');

const examples = path.join(__dirname, '..', '..', '..', 'examples');
const sources = [
  '',
  'let x = 1;',
  '#!/usr/bin/env node\nx',
  '/* a */ f(); // b\n',
  'const s = "caf\u00e9";\r\nlet \u{1d4b3} = 2;',
  fs.readFileSync(path.join(examples, 'hello.js'), 'utf8'),
  fs.readFileSync(path.join(examples, 'shapes.ts'), 'utf8'),
];
const TOKENS = parseWord({ collectTokens: true });
const ATTACH = parseWord({ attachComments: true });
const TS = parseWord({ language: 'ts' });
const MODULE = parseWord({ sourceType: 'module' });
// A value put in a field's bits, past the range parseWord allows.
const inField = (field, value) => value * 2 ** field.firstBit;

test('exports the five functions in order', () => {
  assert.deepStrictEqual(Object.keys(zelk), ['parse', 'analyze', 'printSource', 'printTree', 'analyzeTree']);
});

test('an empty source is one program node in 84 bytes', () => {
  const buffer = zelk.parse('', 0);
  assert.ok(buffer instanceof ArrayBuffer);
  assert.strictEqual(buffer.byteLength, 84);
  assert.deepStrictEqual([...new Uint32Array(buffer, 0, 9)], [1, 0, 0, 0, 0, 0, 0, 0, 0]);
  const { nodes } = decode(buffer, '');
  assert.strictEqual(nodes[0].kind, 'program');
  assert.deepStrictEqual(nodes[0].fields.statements, []);
  assert.deepStrictEqual([nodes[0].start, nodes[0].end], [0, 0]);
});

test('argument failures', () => {
  const napi = { message: 'zelk: a Node-API call failed' };
  const malformed = { message: 'zelk: the tree is malformed' };
  const cases = [
    [[], napi],
    [['a'], napi],
    [[1, 0], napi],
    [[null, 0], napi],
    [['a', 'b'], napi],
    [['a', undefined], napi],
    [['', inField(parseFields.sourceType, 3)], malformed],
    [['', inField(parseFields.language, 5)], malformed],
    [['', inField(parseFields.language, 7)], malformed],
    [['', inField(parseFields.sourceType, 3) + inField(parseFields.language, 7)], malformed],
  ];
  for (const [args, error] of cases) {
    assert.throws(() => zelk.parse(...args), error, JSON.stringify(args));
  }
});

test('ignored and accepted option bits change nothing', () => {
  for (const source of sources) {
    const plain = Buffer.from(zelk.parse(source, 0));
    const unnamed = ~Object.values(parseFields).reduce((bits, f) => bits | f.mask, 0) >>> 0;
    const highest = Object.values(parseFields).reduce((bit, f) => Math.max(bit, f.firstBit + f.bitCount), 0);
    assert.deepStrictEqual(Buffer.from(zelk.parse(source, 2 ** (highest + 3))), plain);
    assert.deepStrictEqual(Buffer.from(zelk.parse(source, unnamed)), plain);
    assert.deepStrictEqual(Buffer.from(zelk.parse(source, 0, 'extra')), plain);
  }
});

test('the buffer length is the size of its sections', () => {
  for (const source of sources) {
    for (const word of [0, MODULE, TS, MODULE | TS, TOKENS, ATTACH, TOKENS | ATTACH | MODULE]) {
      const buffer = zelk.parse(source, word);
      const result = decode(buffer, source);
      assert.strictEqual(result.byteLength, buffer.byteLength, `${JSON.stringify(source.slice(0, 20))} ${word}`);
      assert.strictEqual(result.header.root, result.header.nodeCount - 1);
      assert.strictEqual(result.header.sourceLength, source.length);
      assert.strictEqual(result.header.isTypeScript, fieldOf(parseFields.language, word) === language.ts);
    }
  }
});

test('tokens only with bit 8, attached comments only with bit 7', () => {
  for (const source of sources) {
    assert.strictEqual(decode(zelk.parse(source, 0), source).header.tokenCount, 0);
    const withTokens = decode(zelk.parse(source, TOKENS), source);
    assert.ok(withTokens.header.tokenCount > 0, 'at least the end-of-file token');
    for (const t of withTokens.tokens) assert.ok(t.start <= t.end && t.end <= source.length);

    const collected = decode(zelk.parse(source, 0), source);
    assert.strictEqual(collected.header.commentsAttached, false);
    for (const c of collected.comments) assert.strictEqual(c.node, -1);
    assert.strictEqual(collected.header.hasComments, collected.comments.length > 0);
    const attached = decode(zelk.parse(source, ATTACH), source);
    assert.strictEqual(attached.header.commentsAttached, attached.comments.length > 0);
    for (const c of attached.comments) assert.ok(c.node >= 0 && c.node < attached.header.nodeCount, c.text);
  }
});

test('attached comments: owner, placement and same line', () => {
  // [source, [[comment text, placement, same line, owner kind, owner text]...]]
  const cases = [
    ['/* a */ f(); // b\n', [
      [' a ', 'leading', true, 'expression_statement', 'f();'],
      [' b', 'trailing', true, 'expression_statement', 'f();'],
    ]],
    ['// top\nx;', [[' top', 'leading', false, 'expression_statement', 'x;']]],
    ['x;\n// end', [[' end', 'trailing', false, 'expression_statement', 'x;']]],
    ['a;\n/* 1 */\n/* 2 */\nb;', [
      [' 1 ', 'leading', false, 'expression_statement', 'b;'],
      [' 2 ', 'leading', false, 'expression_statement', 'b;'],
    ]],
    ['a; // one\n// two\nb;', [
      [' one', 'trailing', true, 'expression_statement', 'a;'],
      [' two', 'leading', false, 'expression_statement', 'b;'],
    ]],
    // Inside an empty parameter list: the function owns it.
    ['function f(/* c */) {}', [[' c ', 'dangling', false, 'function', 'function f(/* c */) {}']]],
    ['f(/* c */)', [[' c ', 'trailing', true, 'identifier_reference', 'f']]],
    ['[a, /* c */, b]', [[' c ', 'leading', true, 'identifier_reference', 'b']]],
    ['{ /* in */ }', [[' in ', 'dangling', false, 'block_statement', '{ /* in */ }']]],
    ['`${/* t */ x}`', [[' t ', 'leading', true, 'identifier_reference', 'x']]],
    ['let a = 1, /* mid */ b = 2;', [[' mid ', 'leading', true, 'variable_declarator', 'b = 2']]],
    ['if (x) /* c */ y(); else z();', [[' c ', 'leading', true, 'expression_statement', 'y();']]],
    ['// only', [[' only', 'dangling', false, 'program', '// only']]],
    // Positions in UTF-16 units: the owner's text is sliced from the string.
    ['/* \u{1F600} */ s = "\u{1F601}"; // \u00e9', [
      [' \u{1F600} ', 'leading', true, 'expression_statement', 's = "\u{1F601}";'],
      [' \u00e9', 'trailing', true, 'expression_statement', 's = "\u{1F601}";'],
    ]],
  ];
  for (const [source, expected] of cases) {
    const r = decode(zelk.parse(source, ATTACH), source);
    const got = r.comments.map((c) => {
      const owner = r.nodes[c.node];
      return [c.text, c.placement, c.sameLine, owner.kind, source.slice(owner.start, owner.end)];
    });
    assert.deepStrictEqual(got, expected, JSON.stringify(source));
  }
});

test('positions are UTF-16 units of the JavaScript string', () => {
  const cases = [
    'a\uD800b',                    // lone high surrogate
    '\uDC00x',                     // lone low surrogate
    '\u{1F600}\u{1F601}\u{1F602}',  // astral only
    `#!/bin/x \uD83D\n/*\u{1F600}*/ y \u00e9 \u20ac`,
    'x'.repeat(63) + '\u{1F600}' + 'y'.repeat(70),  // a pair across a 64-byte block
  ];
  for (const source of cases) {
    const r = decode(zelk.parse(source, TOKENS), source);
    assert.strictEqual(r.header.sourceLength, source.length, JSON.stringify(source));
    const root = r.nodes[r.header.root];
    assert.strictEqual(root.end, source.length);
    for (const n of r.nodes) {
      assert.ok(n.start <= n.end && n.end <= source.length, `${n.kind} ${n.start}-${n.end}`);
      if (typeof n.fields.name === 'string') assert.strictEqual(source.slice(n.start, n.end), n.fields.name);
    }
    for (const t of r.tokens) assert.ok(t.end <= source.length);
    for (const c of r.comments) {
      assert.ok(['/*', '//'].includes(source.slice(c.start, c.start + 2)), 'a comment starts at its delimiter');
      assert.ok(source.slice(c.start, c.end).includes(c.text));
    }
  }
  const hashbang = decode(zelk.parse('#!a\uD800b\nx', 0), '#!a\uD800b\nx');
  assert.strictEqual(hashbang.nodes.at(-1).fields.hashbang, 'a\uD800b');
});

test('whitespace between tokens is what the engine takes as whitespace', () => {
  // JavaScript's \s is exactly WhiteSpace and LineTerminator; anything else
  // after a number is an error (U+0085 among them).
  const wrong = [];
  for (let cp = 0x80; cp <= 0xffff; cp++) {
    if (cp >= 0xd800 && cp <= 0xdfff) continue;
    const c = String.fromCharCode(cp);
    const source = `1${c}+1`;
    const clean = decode(zelk.parse(source, 0), source).diagnostics.length === 0;
    if (clean !== /\s/.test(c)) wrong.push(cp.toString(16));
  }
  assert.deepStrictEqual(wrong, []);
});

test('token and comment boundaries fall between characters of the JavaScript string', () => {
  const sources = [
    'let \u{1D4B3} = "\u{1F600}\uD800x"; /* \u{1F601} */ f(`\u{1F602}${\u{1D4B3}}`); // \u00e9\u{1F603}\n\u{1D4B3}',
    "'\u{10FFFF}' + '\uDBFF' + \u{1D4B3}\u{1D4B3}; /* \uDC00 */",
  ];
  const insidePair = (s, i) => i > 0 && i < s.length && /[\uD800-\uDBFF]/.test(s[i - 1]) && /[\uDC00-\uDFFF]/.test(s[i]);
  for (const source of sources) {
    const r = decode(zelk.parse(source, TOKENS), source);
    assert.ok(r.tokens.length > 1);
    for (const t of r.tokens) {
      assert.ok(!insidePair(source, t.start) && !insidePair(source, t.end), `token ${t.start}-${t.end}`);
      const text = source.slice(t.start, t.end);
      if (text[0] === '"' || text[0] === "'") assert.strictEqual(text.at(-1), text[0], text);
    }
    for (const c of r.comments) {
      assert.ok(['/*', '//'].includes(source.slice(c.start, c.start + 2)));
      assert.ok(!insidePair(source, c.end));
    }
  }
});

test('four worker threads give the bytes of a single-threaded run', async () => {
  const expected = sources.map((s) => Buffer.from(zelk.parse(s, TOKENS | ATTACH)).toString('base64'));
  const workerCode = `
    const { parentPort, workerData } = require('node:worker_threads');
    const zelk = require(workerData.addonPath);
    let mismatches = 0;
    for (let round = 0; round < workerData.rounds; round++) {
      workerData.sources.forEach((s, i) => {
        const got = Buffer.from(zelk.parse(s, workerData.word)).toString('base64');
        if (got !== workerData.expected[i]) mismatches++;
      });
    }
    parentPort.postMessage(mismatches);
  `;
  const runs = [];
  for (let w = 0; w < 4; w++) {
    runs.push(new Promise((resolve, reject) => {
      const worker = new Worker(workerCode, {
        eval: true,
        workerData: { addonPath, sources, expected, rounds: 1000, word: TOKENS | ATTACH },
      });
      worker.on('message', resolve);
      worker.on('error', reject);
    }));
  }
  assert.deepStrictEqual(await Promise.all(runs), [0, 0, 0, 0]);
});
