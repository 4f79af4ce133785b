'use strict';
// Decoded values as JavaScript sees them: every string value, template's
// cooked text, object key and JSX text must equal what the engine (or a JSX
// compiler) gives for the same literal, lone surrogates included; texts that
// are not in the source come from the string pool.
const test = require('node:test');
const assert = require('node:assert');
const { zelk } = require('./helpers.js');
const { decode, decodeText } = require('../decode.js');
const { parseWord } = require('../options.js');

const JSX = parseWord({ language: 'jsx' });

// Literals whose escapes build lone surrogates, pairs, and their neighbours.
const strings = [
  '"\\uD800"',
  '"\\uDBFF"',
  '"\\uDC00"',
  '"\\uDFFF"',
  '"\\uD83D\\uDE00"',       // a pair from two escapes
  '"\\uDE00\\uD83D"',       // the same units reversed: two lone surrogates
  '"\\uD800\\u{DC00}"',     // a pair from two kinds of escape
  '"\\u{D800}x"',
  '"a\\uD800\\uD800b"',
  "'\\uD83D' ",
  '"\\uD7FF\\uE000"',       // just outside the surrogates
  '"\\uFEFF"',              // U+FEFF first in a pool text is no byte order mark
  '"\\uFEFF\\uD800\\uFEFF"',
  '"\\u{10FFFF}\\u{FFFF}"',
  '"\\ud800\\x41\\u0042\\n\\t\\0"',
  '"caf\\u00e9 \u00e9 \u{1F600}"', // escapes beside literal non-ASCII
  '"\\\r\nx\\\u2028y"',        // line continuations
  '"\uD800"',                  // a lone surrogate in the source itself (no escape: a slice of it)
  '"plain"',
];

function only(result, kind) {
  return result.nodes.filter((n) => n.kind === kind);
}

test('string values equal eval of the literal', () => {
  for (const literal of strings) {
    const source = `x = ${literal};`;
    const r = decode(zelk.parse(source, 0), source);
    assert.deepStrictEqual(r.diagnostics, [], literal);
    const [node] = only(r, 'string_literal');
    assert.strictEqual(node.fields.value, eval(literal), JSON.stringify(literal));
    assert.strictEqual(node.fields.raw, literal.trim());
  }
});

test('object keys equal the keys eval gives', () => {
  for (const literal of strings) {
    const source = `({${literal}: 1, [${literal}]: 2})`;
    const r = decode(zelk.parse(source, 0), source);
    const keys = only(r, 'object_property').map((p) => r.nodes[p.fields.key].fields.value);
    assert.deepStrictEqual(keys, [eval(literal), eval(literal)], JSON.stringify(literal));
  }
});

test('template cooked texts equal what a tag receives', () => {
  const templates = [
    '`\\uD800`',
    '`a${x}\\uDC00${y}\\uD83D\\uDE00`',
    '`\\u{DBFF}\\n${x}\\uDE00\\uD83D`',
    '`line\r\nbreak \\\r\n`',   // CRLF is cooked as LF
    '`\\unicode ${x} \\xZ`',          // invalid escapes: a tag gets undefined
  ];
  const tag = (cooked) => ({ cooked: [...cooked], raw: [...cooked.raw] });
  for (const literal of templates) {
    const source = `tag${literal};`;
    const r = decode(zelk.parse(source, 0), source);
    assert.deepStrictEqual(r.diagnostics, [], literal);
    const elements = only(r, 'template_element');
    const expected = eval(`const x = 0, y = 0; tag${literal}`);
    const cooked = elements.map((e) => (e.fields.invalid_escape ? undefined : e.fields.cooked));
    assert.deepStrictEqual(cooked, expected.cooked, JSON.stringify(literal));
    // The raw text is a slice of the source: its line breaks are as written,
    // where the engine's raw strings turn CRLF and CR into LF.
    const raw = elements.map((e) => e.fields.raw.replace(/\r\n?/g, '\n'));
    assert.deepStrictEqual(raw, expected.raw, JSON.stringify(literal));
  }
});

// Long bodies are copied in blocks between escapes: put each escape, line
// continuation and line break at every offset around a block's edges.
test('escapes at every offset of a long literal decode as eval gives them', () => {
  const escapes = ['\\n', '\\x41', '\\u00e9', '\\uD83D\\uDE00', '\\uD800', '\\\r\n', '\\\r', '\\101', '\\\\', '\\"'];
  for (const escape of escapes) {
    for (let before = 0; before <= 40; before++) {
      const body = `${'a'.repeat(before)}${escape}${'b'.repeat(40 - before)}${escape}`;
      const literal = `"${body}"`;
      const source = `x = ${literal};`;
      const r = decode(zelk.parse(source, 0), source);
      assert.deepStrictEqual(r.diagnostics, [], literal);
      // Indirect: sloppy mode, where octal escapes are allowed.
      assert.strictEqual(only(r, 'string_literal')[0].fields.value, (0, eval)(literal), JSON.stringify(literal));
      // A template cooks a raw CR or CRLF as LF besides its escapes.
      if (escape === '\\101') continue;  // invalid in a template
      const template = `\`${body}\r\n${'c'.repeat(before)}\r${'d'.repeat(before)}\``;
      const t = decode(zelk.parse(`tag${template};`, 0), `tag${template};`);
      assert.deepStrictEqual(t.diagnostics, [], template);
      const tag = (cooked) => cooked[0];
      assert.strictEqual(only(t, 'template_element')[0].fields.cooked, eval(`tag${template}`), JSON.stringify(template));
    }
  }
});

test('JSX character references give the code unit they name', () => {
  const cases = [
    ['<a>&#xD83D;</a>', '\uD83D'],
    ['<a>&#55357;x</a>', '\uD83Dx'],
    ['<a>&#xDE00;&#xD83D;</a>', '\uDE00\uD83D'],
    ['<a>&#xD83D;&#xDE00;</a>', '\u{1F600}'],
    ['<a>&#x1F600; &amp; &lt;</a>', '\u{1F600} & <'],
    ['<a b="&#xDFFF;x" />', '\uDFFFx'],
    ['<a b="&#x41;&hellip;" />', 'A\u2026'],
  ];
  for (const [source, expected] of cases) {
    const r = decode(zelk.parse(source, JSX), source);
    assert.deepStrictEqual(r.diagnostics, [], source);
    const [text] = [...only(r, 'jsx_text'), ...only(r, 'string_literal')];
    assert.strictEqual(text.fields.value, expected, source);
  }
});

test('escaped identifiers and texts outside the source come from the string pool', () => {
  const source = 'var \\u0061b\\u{63} = "\\x41", d = "B"; ab\\u0063; `\\u0043${d}`;';
  const r = decode(zelk.parse(source, 0), source);
  assert.deepStrictEqual(r.diagnostics, []);
  const names = r.nodes.filter((n) => n.kind.endsWith('identifier') || n.kind === 'identifier_reference').map((n) => n.fields.name);
  assert.deepStrictEqual(names.sort(), ['abc', 'abc', 'd', 'd']);
  // Each decoded text is in the pool; texts equal to their source stay in it.
  for (const text of ['abc', 'A', 'C']) assert.ok(r.strings.includes(text), text);
  assert.ok(!r.strings.includes('B'));
  assert.strictEqual(only(r, 'string_literal').find((n) => n.fields.raw === '"B"').fields.value, 'B');
});

test('the pool decoder reads surrogate sequences and leaves real UTF-8 alone', () => {
  const bytes = (...b) => new Uint8Array(b);
  const cases = [
    [bytes(0xed, 0xa0, 0x80), '\uD800'],
    [bytes(0x61, 0xed, 0xbf, 0xbf, 0x62), 'a\uDFFFb'],
    [bytes(0xed, 0xa0, 0xbd, 0xed, 0xb8, 0x80), '\uD83D\uDE00'],
    [bytes(0xed, 0x9f, 0xbf), '\uD7FF'],               // a real character that starts with ED
    [bytes(0xf0, 0x9f, 0x98, 0x80, 0xed, 0xa0, 0x80), '\u{1F600}\uD800'],
    [bytes(0xed, 0xa0), '\uFFFD\uFFFD'],                // cut short: not a surrogate
    [bytes(0xc3, 0xa9), '\u00e9'],
  ];
  for (const [input, expected] of cases) assert.strictEqual(decodeText(input), expected, [...input].join(' '));
});
