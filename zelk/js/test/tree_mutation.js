'use strict';
// The mutation property of "printTree" and "analyzeTree": small parsed
// programs (test262's parser tests, statements cut from the corpus) are
// turned into the four input arrays, changed as a hostile caller would
// change them (children swapped between slots, subtrees moved into empty
// slots, flag and enum fields set to each other value, texts replaced,
// comments moved), and handed back. Each mutated tree must either be refused
// with "zelk: the tree is malformed" by both functions, or print code that
// our parser and a peer parser read back as that same tree. A tree whose
// name was renamed is refused only where our parser, with its checks,
// reports the code it stands for (and, in TypeScript, TypeScript's parser or
// binder does too).
//
// Not a test file of its own: tree_mutation.test.js runs it at a fixed seed,
// and with ZELK_MUTATION_SECONDS at random seeds (make fuzz).
const fs = require('node:fs');
const path = require('node:path');
const { zelk, modules } = require('./helpers.js');
const { javaScriptFiles, typeScriptFiles } = require('./corpus.js');
const { decode, decodePrintResult, kinds, enums, LAYOUT, NODE_NONE } = require('../decode.js');
const { toInput } = require('../encode.js');
const { bits: BITS } = require('../wire_format.js');
const options = require('../options.js');
const peers = require('./tree_mutation_peers.js');
const typeScriptJudge = require('./typescript_judge.js');

const MALFORMED = 'zelk: the tree is malformed';
// Printed code is UTF-8: a lone surrogate written as its three bytes is no
// character, and a decoder reads three U+FFFD.
const STRICT_UTF8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const PRINT_HEADER = LAYOUT.print_header;
const NODE_WORDS = LAYOUT.node.bytes / 4;
const PAYLOAD_WORD = LAYOUT.node.fields.words / 4;
const START_WORD = LAYOUT.node.fields.start / 4;
const END_WORD = LAYOUT.node.fields.end / 4;
const PAYLOAD_WORDS = (LAYOUT.node.fields.start - LAYOUT.node.fields.words) / 4;
const N = LAYOUT.node.fields;
const COMMENT_WORDS = LAYOUT.comment.bytes / 4;
const C = Object.fromEntries(Object.entries(LAYOUT.comment.fields).map(([name, offset]) => [name, offset / 4]));
const COMMENT_FLAGS = BITS.comment_flags;
const PROGRAM = kinds.findIndex((k) => k.name === 'program');
const HASHBANG_BIT = kinds[PROGRAM].flags.find(([, name]) => name === 'has_hashbang')[2];

const { parseWord, printWord } = options;
const MODULE = parseWord({ sourceType: 'module' });
const CHECKS = parseWord({ runChecks: true });
const ATTACH = parseWord({ attachComments: true });
const LANGUAGE_WORD = {
  js: 0, ts: parseWord({ language: 'ts' }), jsx: parseWord({ language: 'jsx' }),
  tsx: parseWord({ language: 'tsx' }), dts: parseWord({ language: 'dts' }),
};
const PRINT_MODES = [
  { name: 'pretty', word: printWord({ indentWidth: 2, commentMode: 'allComments' }) },
  { name: 'minified', word: printWord({ minifyWhitespace: true, commentMode: 'allComments' }) },
];

// ---------------------------------------------------------------------------
// The tree as objects: each node keeps its kind, its raw flags word and
// payload, and its children as objects, so that a mutation can put any
// subtree anywhere and the arrays are written again children first.

/// The model of the four input arrays: { root, comments }, each node
/// { id, kind, byte1, flags, words, start, end, slots, texts }.
function modelOf(input) {
  const count = input.nodes.length / NODE_WORDS;
  const strings = input.strings;
  const textOf = (start, end) => {
    let text = '';
    for (let i = start; i < end; i++) text += String.fromCharCode(strings[i]);
    return text;
  };
  const nodes = [];
  const nodeView = new DataView(input.nodes.buffer, input.nodes.byteOffset, input.nodes.byteLength);
  for (let i = 0; i < count; i++) {
    const o = i * NODE_WORDS;
    const at = o * 4;
    const words = [];
    for (let w = 0; w < PAYLOAD_WORDS; w++) words.push(input.nodes[o + PAYLOAD_WORD + w] >>> 0);
    nodes.push({
      id: i, kind: nodeView.getUint8(at + N.kind), byte1: nodeView.getUint8(at + N.zero),
      flags: nodeView.getUint16(at + N.flags, true), words,
      start: input.nodes[o + START_WORD] >>> 0, end: input.nodes[o + END_WORD] >>> 0, slots: {}, texts: {},
    });
  }
  const child = (v) => (v === NODE_NONE ? null : nodes[v]);
  for (const node of nodes) {
    for (const [form, word, name] of kinds[node.kind].fields) {
      if (form === 'child' || form === 'maybe') {
        node.slots[name] = child(node.words[word]);
      } else if (form === 'list') {
        const list = [];
        for (let k = 0; k < node.words[word + 1]; k++) list.push(child(input.extra[node.words[word] + k] >>> 0));
        node.slots[name] = list;
      } else if (node.kind !== PROGRAM || ((node.flags >> HASHBANG_BIT) & 1) === 1) {
        // A program without a hashbang holds no text there.
        node.texts[name] = textOf(node.words[word], node.words[word + 1]);
      }
    }
  }
  const comments = [];
  const commentBytes = new Uint8Array(input.comments.buffer, input.comments.byteOffset, input.comments.byteLength);
  for (let c = 0; c < input.comments.length; c += COMMENT_WORDS) {
    comments.push({
      flags: commentBytes[c * 4 + LAYOUT.comment.fields.flags], node: nodes[input.comments[c + C.node]],
      text: textOf(input.comments[c + C.text_start], input.comments[c + C.text_end]),
    });
  }
  return { root: nodes[count - 1], comments };
}

/// The four input arrays of a model, nodes written children first from the
/// root (nodes no longer reached are left out, with their comments).
function arraysOf(model) {
  const records = [];
  const extra = [];
  const texts = [];
  let units = 0;
  const index = new Map();
  const text = (value) => {
    texts.push(value);
    units += value.length;
    return [units - value.length, units];
  };
  // Children first, without recursion: a frame is a node and whether its
  // children were pushed.
  const stack = [[model.root, false]];
  while (stack.length > 0) {
    const [node, expanded] = stack.pop();
    if (node === null || index.has(node)) continue;
    if (!expanded) {
      stack.push([node, true]);
      const children = childrenOf(node);
      for (let k = children.length - 1; k >= 0; k--) if (children[k] !== null) stack.push([children[k], false]);
      continue;
    }
    const words = node.words.slice();
    for (const [form, word, name] of kinds[node.kind].fields) {
      if (form === 'child' || form === 'maybe') {
        const c = node.slots[name];
        words[word] = c === null || c === undefined ? NODE_NONE : index.get(c);
      } else if (form === 'list') {
        words[word] = extra.length;
        words[word + 1] = node.slots[name].length;
        for (const c of node.slots[name]) extra.push(c === null ? NODE_NONE : index.get(c));
      } else if (node.texts[name] !== undefined) {
        [words[word], words[word + 1]] = text(node.texts[name]);
      }
    }
    index.set(node, records.length);
    records.push({ node, words });
  }
  const nodes = new Int32Array(records.length * NODE_WORDS);
  const nodeView = new DataView(nodes.buffer);
  records.forEach(({ node, words }, i) => {
    const o = i * NODE_WORDS;
    nodeView.setUint8(o * 4 + N.kind, node.kind);
    nodeView.setUint8(o * 4 + N.zero, node.byte1);
    nodeView.setUint16(o * 4 + N.flags, node.flags, true);
    for (let w = 0; w < PAYLOAD_WORDS; w++) nodes[o + PAYLOAD_WORD + w] = words[w];
    nodes[o + START_WORD] = node.start;
    nodes[o + END_WORD] = node.end;
  });
  const kept = model.comments.filter((c) => index.has(c.node));
  const comments = new Int32Array(kept.length * COMMENT_WORDS);
  kept.forEach((c, i) => {
    const [start, end] = text(c.text);
    const o = i * COMMENT_WORDS;
    comments[o + C.flags] = c.flags;
    comments[o + C.node] = index.get(c.node);
    comments[o + C.text_start] = start;
    comments[o + C.text_end] = end;
  });
  const joined = texts.join('');
  const strings = new Uint16Array(joined.length);
  for (let i = 0; i < joined.length; i++) strings[i] = joined.charCodeAt(i);
  return { nodes, extra: new Int32Array(extra), comments, strings };
}

/// A node's children in field order, list entries in place (null for an
/// empty slot or a hole).
function childrenOf(node) {
  const out = [];
  for (const [form, , name] of kinds[node.kind].fields) {
    if (form === 'child' || form === 'maybe') out.push(node.slots[name] ?? null);
    else if (form === 'list') out.push(...node.slots[name]);
  }
  return out;
}

/// Every node below `root` in pre-order, with its parent slot and the
/// pre-order range of its subtree: [{ node, parent, field, index, first, last }].
function walk(root) {
  const out = [];
  const stack = [{ node: root, parent: null, field: null, index: -1 }];
  while (stack.length > 0) {
    const entry = stack.pop();
    if (entry.close) {
      entry.close.last = out.length - 1;
      continue;
    }
    entry.first = out.length;
    out.push(entry);
    stack.push({ close: entry });
    const { node } = entry;
    const slots = [];
    for (const [form, , name] of kinds[node.kind].fields) {
      if (form === 'child' || form === 'maybe') {
        if (node.slots[name]) slots.push({ node: node.slots[name], parent: node, field: name, index: -1 });
      } else if (form === 'list') {
        node.slots[name].forEach((c, k) => {
          if (c !== null) slots.push({ node: c, parent: node, field: name, index: k });
        });
      }
    }
    for (let k = slots.length - 1; k >= 0; k--) stack.push(slots[k]);
  }
  return out;
}

/// A deep copy of a subtree (its comments stay with the original).
function cloneSubtree(node) {
  const copy = { ...node, id: `${node.id}'`, words: node.words.slice(), slots: {}, texts: { ...node.texts } };
  for (const [name, value] of Object.entries(node.slots)) {
    copy.slots[name] = Array.isArray(value) ? value.map((c) => (c === null ? null : cloneSubtree(c)))
      : value === null ? null : cloneSubtree(value);
  }
  return copy;
}


// ---------------------------------------------------------------------------
// The inputs: small programs our parser and the peer read without an error
// and whose unmutated tree prints as itself, so that every fault found is
// the mutation's.

const LONGEST_INPUT = 400;

/// The test262 parser tests' valid programs of at most LONGEST_INPUT units.
function test262Inputs() {
  const root = path.join(modules, 'test262-parser-tests', 'pass');
  if (!fs.existsSync(root)) return [];
  const out = [];
  for (const name of fs.readdirSync(root).sort()) {
    const source = fs.readFileSync(path.join(root, name), 'utf8');
    if (source.length <= LONGEST_INPUT) {
      out.push({ source, word: name.endsWith('.module.js') ? MODULE : 0, origin: `test262 pass/${name}` });
    }
  }
  return out;
}

const STATEMENT_LISTS = new Set(['program', 'block_statement', 'function_body', 'static_block', 'ts_module_block',
  'switch_case', 'class_body', 'ts_interface_body']);

/// Statements (and class and interface members) of 8 to LONGEST_INPUT units
/// cut from every `step`-th JavaScript file of the corpus, every third
/// TypeScript file and every TSX file (the corpus's only JSX), at most
/// `perFile` from each file.
function corpusInputs(step, perFile) {
  const COMMONJS = options.parseWord({ sourceType: 'commonjs' });
  const files = [
    ...javaScriptFiles().filter((_, i) => i % step === 0).map(({ file, module }) => ({ file, word: module ? MODULE : COMMONJS })),
    ...typeScriptFiles().filter(({ lang }, i) => lang === 'tsx' || i % 3 === 0)
      .map(({ file, lang }) => ({ file, word: MODULE | LANGUAGE_WORD[lang] })),
  ];
  const out = [];
  for (const { file, word } of files) {
    const source = fs.readFileSync(file, 'utf8');
    if (source.length > 300000) continue;
    const tree = decode(zelk.parse(source, word), source);
    let taken = 0;
    const stack = [tree.nodes[tree.header.root]];
    while (stack.length > 0 && taken < perFile) {
      const node = stack.pop();
      const listed = STATEMENT_LISTS.has(node.kind);
      for (const [form, , field] of kinds.find((k) => k.name === node.kind).fields.slice().reverse()) {
        if (form === 'text') continue;
        for (const i of form === 'list' ? node.fields[field] : [node.fields[field]]) {
          if (i === null) continue;
          const child = tree.nodes[i];
          const length = child.end - child.start;
          if (listed && length >= 8 && length <= LONGEST_INPUT) {
            // A class or interface member stands in a class or interface
            // of its own.
            const text = source.slice(child.start, child.end);
            const wrapped = node.kind === 'class_body' ? `class C { ${text} }` : node.kind === 'ts_interface_body' ? `interface I { ${text} }` : text;
            out.push({ source: wrapped, word, origin: `${path.relative(modules, file)}:${child.start}` });
            taken++;
          } else if (length > LONGEST_INPUT) {
            stack.push(child);
          }
        }
      }
    }
  }
  return out;
}

// Small programs of the shapes whose neighbours the mutations must reach
// (corpus and test262 have few): predicates in return types beside other
// annotations, tuples with optional and rest members, literal and import
// types, keyword-like type names, `export default` of declarations, dotted
// names that `import =`, namespaces and `export as namespace` read, JSX text
// and attribute strings beside comments, decorators and `declare`, async
// and generator declared functions, typed loop heads, private methods.
const TS_MODULE = MODULE | LANGUAGE_WORD.ts;
const SHAPES = [
  ['function f(x): x is T { let y: U = x; return true; }', TS_MODULE],
  ['function g(x: A): asserts x is B {} class C { p: D; m(): this is E { return true; } }', TS_MODULE],
  ['let a: (x: A) => asserts x; let b: { (y): y is B; c: C };', TS_MODULE],
  ['type T = [a: string, b?: number, ...c: boolean[]]; type U = [string, number?, ...boolean[]];', TS_MODULE],
  ['let x: -1; let y: import("m", { with: { a: "b" } }).A<T>;', TS_MODULE],
  ['let x: A.B.C<D> = y as const; let z = <const>w; let v: abstract.u;', TS_MODULE],
  ['export default interface A { b: string; }', TS_MODULE],
  ['export default function f(): void;', TS_MODULE],
  ['declare module "m" { export default function f(): void; export = x; }', TS_MODULE],
  ['import A = B.C.D; export as namespace N;', TS_MODULE],
  ['namespace N.M.O { export const a = 1; } let x: typeof import("m").A<T>; let y: import("m").B.C;', TS_MODULE],
  ['class A { @d(function () { function g() {} }) declare x: T; static #f() {} } @e(() => 1) declare class B {}', TS_MODULE],
  ['declare async function* f(): T; for (const k: string in o); let v!: U;', TS_MODULE],
  ['class C { static #f() {} async *#g() {} static get #h() { return 1; } }', MODULE],
  ['type A = B<C>; type D = intrinsic;', TS_MODULE],
  ['/* a */ x = <a b="c &amp; d">e &lt; f{/* g */}</a>; // h', MODULE | LANGUAGE_WORD.jsx],
  ['"use strict"; // a\nx = `b${c}d`; /e/g;', 0],
].map(([source, word], k) => ({ source, word, origin: `shape ${k}` }));

// Small programs with a name after each modifier: moved between the two, a
// comment must not end the line ("readonly" would become the parameter's
// name, "static" a field's). The corpus has few parameter properties.
const MODIFIER_INPUTS = [
  ['class A { constructor(readonly a = 0, public b?: T, private readonly c: T = 1, protected override d = 2, @f readonly e = 3) {} }', 'ts'],
  ['abstract class A { static accessor a = 1; declare readonly b: T; abstract override c(): void; static async *d() {} get e() { return 1; } set f(v) {} private static g<T>() {} static readonly [k: string]: T; }', 'ts'],
  ['class A { static a = 1; static async *b() {} get c() { return 1; } set d(v) {} accessor e = 1; static get [g]() {} }', 'js'],
  ['({ async a() {}, get b() { return 1; }, set c(v) {}, async *d() {} })', 'js'],
  ['interface I { readonly a: T; get b(): T; set c(v: T); readonly [k: string]: T }', 'ts'],
  ['function f<const T, in out U>() {} declare const a: T; export default async function g() {}', 'ts'],
];

function modifierInputs() {
  return MODIFIER_INPUTS.map(([source, language], i) => ({ source, word: MODULE | LANGUAGE_WORD[language], origin: `modifiers ${i}` }));
}

/// What keeps an input out of the pool: null when it has none, "a
/// diagnostic" when our parser reports one, or else the fault of its
/// unmutated tree (every tree "parse" gives without an error must be
/// taken and print as itself).
function unfit(input) {
  const parsed = zelk.parse(input.source, input.word | CHECKS);
  if (decode(parsed, input.source).diagnostics.length !== 0) return 'a diagnostic';
  input.arrays = toInput(zelk.parse(input.source, input.word | ATTACH), input.source);
  for (const mode of PRINT_MODES) {
    const verdict = judge(modelOf(input.arrays), input, mode);
    if (verdict.refused) return `${input.origin}: the reader refuses ${JSON.stringify(input.source)}`;
    if (verdict.fault) return `${input.origin}: ${verdict.fault} ${verdict.detail ?? ''} in ${JSON.stringify(verdict.code)}`;
  }
  return null;
}

let poolCache = null;
/// The inputs, smallest first: { inputs: [{ source, word, origin, arrays }],
/// candidates: how many were tried, unaccepted: the faults of error-free
/// inputs whose unmutated tree is refused or prints as another }.
function inputPool() {
  if (poolCache !== null) return poolCache;
  const seen = new Set();
  const all = [...SHAPES, ...test262Inputs(), ...corpusInputs(12, 12), ...modifierInputs()].filter((input) => {
    const key = `${input.word} ${input.source}`;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
  const inputs = [];
  const unaccepted = [];
  for (const input of all) {
    const reason = unfit(input);
    if (reason === null) inputs.push(input);
    else if (reason !== 'a diagnostic') unaccepted.push(reason);
  }
  inputs.sort((a, b) => a.source.length - b.source.length || (a.origin < b.origin ? -1 : 1));
  poolCache = { inputs, candidates: all.length, unaccepted };
  return poolCache;
}

// ---------------------------------------------------------------------------
// The judgement of one mutated tree.

const flagValue = (flags, [, , bit, width]) => (flags >> bit) & ((1 << width) - 1);

/// The first difference between a model subtree and our parse of its
/// printed code (decode.js's result), as a path and what differs, or null.
function compareTrees(root, result) {
  const nodes = result.nodes;
  const stack = [[root, nodes[result.header.root], 'program']];
  while (stack.length > 0) {
    const [m, d, where] = stack.pop();
    if ((m === null) !== (d === null)) return `${where}: ${m === null ? 'an empty slot' : kinds[m.kind].name} became ${d === null ? 'an empty slot' : d.kind}`;
    if (m === null) continue;
    const kind = kinds[m.kind];
    if (kind.name !== d.kind) return `${where}: ${kind.name} became ${d.kind}`;
    for (const flag of kind.flags) {
      const [, field, , , type] = flag;
      // An import's phase is read only with its has_phase bit: without it
      // the import has none, whatever the phase bit says.
      if (field === 'phase' && flagValue(m.flags, kind.flags.find(([, f]) => f === 'has_phase')) === 0) continue;
      const a = flagValue(m.flags, flag);
      const b = flagValue(d.flags, flag);
      if (a !== b) {
        const show = (v) => (type ? `${JSON.stringify(enums[type][v])} (${v})` : `${v}`);
        return `${where}: ${field} ${show(a)} became ${show(b)}`;
      }
    }
    const at = (i) => (i === null ? null : nodes[i]);
    for (const [form, , field] of kind.fields) {
      if (form === 'child' || form === 'maybe') {
        stack.push([m.slots[field] ?? null, at(d.fields[field]), `${where}.${field}`]);
      } else if (form === 'list') {
        let a = m.slots[field];
        let b = d.fields[field].map(at);
        if (kind.name === 'jsx_element' || kind.name === 'jsx_fragment') {
          // The printer writes a comment among JSX children as "{/* c */}",
          // which reads back as a child of its own.
          a = a.filter((c) => !isCommentContainer(c, (x) => kinds[x.kind].name, (x) => x.slots.expression));
          b = b.filter((c) => !isCommentContainer(c, (x) => x.kind, (x) => at(x.fields.expression)));
        }
        if (a.length !== b.length) return `${where}.${field}: ${a.length} entries became ${b.length}`;
        for (let k = a.length - 1; k >= 0; k--) stack.push([a[k], b[k], `${where}.${field}[${k}]`]);
      } else if (m.texts[field] !== undefined) {
        const a = m.texts[field];
        const b = d.fields[field];
        if (!sameText(kind.name, field, a, b)) return `${where}.${field}: ${JSON.stringify(a)} became ${JSON.stringify(b)}`;
      }
    }
  }
  return null;
}

const isCommentContainer = (node, kindName, expression) =>
  node !== null && kindName(node) === 'jsx_expression_container' && expression(node) !== null && kindName(expression(node)) === 'jsx_empty_expression';

function sameText(kind, field, a, b) {
  if (a === b) return true;
  // The quotes and escapes of a string are the printer's choice; its value
  // is compared.
  if (kind === 'string_literal' && field === 'raw') return true;
  // JSX text is compared by its value; the raw text's entities are the
  // printer's choice.
  if (kind === 'jsx_text' && field === 'raw') return true;
  if (kind === 'template_element' && field === 'raw') {
    // A template's raw line ends read back as line feeds; an element
    // without raw text is written from its cooked text, which is compared.
    return a.replace(/\r\n?/g, '\n') === b || a === '';
  }
  return false;
}

// The early errors of names among their scope's or list's other names:
// declared twice, or never declared. The reader holds each node to its
// context; these are the analyzer's to find, and "parse" (without its
// checks) gives such trees without an error, so the reader takes them.
const NAME_RULES = [/^Cannot redeclare /, /^Duplicate identifier /, /^Duplicate export /, /^Cannot export '.*' because it is not declared/,
  /^Duplicate private name /, /^Private field '.*' must be declared in an enclosing class/, /^Multiple constructor implementations/,
  /^Duplicate '__proto__' /, /^Duplicate import attribute /];

/// The verdict on one mutated model: { refused }, { printed, code }, or
/// { fault, detail, code }.
function judge(model, input, mode) {
  const arrays = arraysOf(model);
  const call = (f) => {
    try {
      return { value: f() };
    } catch (e) {
      return { error: e.message };
    }
  };
  const printed = call(() => zelk.printTree(arrays.nodes, arrays.extra, arrays.comments, arrays.strings, input.source, input.word, mode.word));
  const analyzed = call(() => zelk.analyzeTree(arrays.nodes, arrays.extra, arrays.comments, arrays.strings, input.word));
  for (const [name, outcome] of [['printTree', printed], ['analyzeTree', analyzed]]) {
    if (outcome.error !== undefined && outcome.error !== MALFORMED) return { fault: `${name} throws "${outcome.error}"` };
  }
  if (printed.error !== undefined && analyzed.error !== undefined) return { refused: true };
  if (printed.error !== undefined) return { fault: 'printTree refuses a tree analyzeTree takes' };
  if (analyzed.error !== undefined) return { fault: 'analyzeTree refuses a tree printTree takes' };
  const result = decodePrintResult(printed.value, input.source);
  const code = result.code;
  const codeBytes = new Uint8Array(printed.value, PRINT_HEADER.bytes,
    new DataView(printed.value).getUint32(PRINT_HEADER.fields.code_bytes, true));
  try {
    STRICT_UTF8.decode(codeBytes);
  } catch {
    return { fault: 'the printed code is not UTF-8', code };
  }
  if (result.diagnostics.length !== 0) return { fault: 'the printer reports', detail: result.diagnostics[0].message, code };

  const again = decode(zelk.parse(code, input.word | CHECKS), code);
  const diagnostic = again.diagnostics.find((d) => !NAME_RULES.some((rule) => rule.test(d.message)));
  if (diagnostic !== undefined) return { fault: 'our parser reports', detail: diagnostic.message, code };
  const difference = compareTrees(model.root, again);
  if (difference !== null) return { fault: 'our parser reads another tree', detail: difference, code };

  const peer = peers.judgePeer(code, input.word, again);
  if (peer !== null) return { ...peer, code };
  return { printed: true, code };
}

// ---------------------------------------------------------------------------
// Mutations. Each takes the model and a random source, changes the model and
// says what it did, or returns null when the tree offers no place for it.

/// A seeded source of random integers below n (mulberry32).
function randomSource(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const below = (n) => Math.floor(next() * n);
  return { below, pick: (list) => list[below(list.length)], chance: (p) => next() < p };
}

const kindName = (node) => kinds[node.kind].name;
const slotName = (entry) => `${kindName(entry.parent)}.${entry.field}${entry.index >= 0 ? `[${entry.index}]` : ''}`;
const nodeName = (node) => `${kindName(node)} #${node.id}`;
const contains = (outer, inner) => outer.first <= inner.first && inner.last <= outer.last;

function setSlot(entry, value) {
  if (entry.index >= 0) entry.parent.slots[entry.field][entry.index] = value;
  else entry.parent.slots[entry.field] = value;
}

function fieldForm(kind, field) {
  return kinds[kind].fields.find(([, , name]) => name === field)[0];
}

/// Two subtrees, neither inside the other, trade places.
function swapChildren(model, random) {
  const entries = walk(model.root).slice(1);
  if (entries.length < 2) return null;
  const a = random.pick(entries);
  const others = entries.filter((b) => b !== a && !contains(a, b) && !contains(b, a));
  if (others.length === 0) return null;
  const b = random.pick(others);
  setSlot(a, b.node);
  setSlot(b, a.node);
  return { op: 'swap', what: `${nodeName(a.node)} from ${slotName(a)} and ${nodeName(b.node)} from ${slotName(b)} trade places`,
    where: `${slotName(a).replace(/\[\d+\]/, '[]')} <-> ${slotName(b).replace(/\[\d+\]/, '[]')}` };
}

/// A subtree moves (or, from a slot that must stay filled, is copied) into
/// an empty optional slot, a hole or a new place in a list.
function moveIntoEmptySlot(model, random) {
  const entries = walk(model.root);
  const empty = [];
  for (const entry of entries) {
    const { node } = entry;
    for (const [form, , field] of kinds[node.kind].fields) {
      if (form === 'maybe' && !node.slots[field]) empty.push({ parent: node, field, index: -1, owner: entry });
      if (form === 'list') {
        const list = node.slots[field];
        list.forEach((c, k) => {
          if (c === null) empty.push({ parent: node, field, index: k, owner: entry });
        });
        empty.push({ parent: node, field, insert: random.below(list.length + 1), owner: entry });
      }
    }
  }
  if (empty.length === 0) return null;
  const target = random.pick(empty);
  const sources = entries.slice(1).filter((e) => !contains(e, target.owner));
  if (sources.length === 0) return null;
  const source = random.pick(sources);
  const removable = source.index >= 0 || fieldForm(source.parent.kind, source.field) === 'maybe';
  const copy = !removable || random.chance(0.3);
  const moved = copy ? cloneSubtree(source.node) : source.node;
  if (!copy) {
    if (source.index >= 0) {
      const list = source.parent.slots[source.field];
      list.splice(list.indexOf(source.node), 1);
    } else {
      source.parent.slots[source.field] = null;
    }
  }
  let place;
  if (target.insert !== undefined) {
    const list = target.parent.slots[target.field];
    list.splice(Math.min(target.insert, list.length), 0, moved);
    place = `${kindName(target.parent)}.${target.field} at ${target.insert}`;
  } else {
    setSlot(target, moved);
    place = slotName(target);
  }
  return { op: copy ? 'copy' : 'move', what: `${nodeName(source.node)} from ${slotName(source)} ${copy ? 'copied' : 'moved'} into ${place}`,
    where: `${kindName(source.node)} -> ${place.replace(/\[\d+\]| at \d+/, '[]')}` };
}

/// A flag or enum field of a node set to another value its bits can hold.
function setFlag(model, random) {
  const flagged = walk(model.root).filter((e) => kinds[e.node.kind].flags.length > 0);
  if (flagged.length === 0) return null;
  const { node } = random.pick(flagged);
  const flag = random.pick(kinds[node.kind].flags);
  const count = 1 << flag[3];
  const value = (flagValue(node.flags, flag) + 1 + random.below(count - 1)) % count;
  return applyFlag(node, flag, value);
}

function applyFlag(node, flag, value) {
  const [, field, bit, width, type] = flag;
  const before = flagValue(node.flags, flag);
  const mask = ((1 << width) - 1) << bit;
  node.flags = (node.flags & ~mask) | (value << bit);
  const show = (v) => (type ? `${JSON.stringify(enums[type][v] ?? null)} (${v})` : `${v}`);
  return { op: 'flag', what: `${nodeName(node)}.${field} ${show(before)} -> ${show(value)}`, where: `${kindName(node)}.${field} -> ${show(value)}` };
}

const KEYWORDS = ['if', 'this', 'yield', 'await', 'let', 'static', 'async', 'of', 'get', 'set', 'constructor', 'arguments',
  'eval', 'implements', 'package', 'enum', 'super', 'new', 'target', 'meta', 'prototype', '__proto__', 'undefined',
  'null', 'true', 'default', 'as', 'satisfies', 'type', 'declare', 'abstract', 'readonly', 'infer', 'keyof', 'is',
  'asserts', 'never', 'string', 'in', 'instanceof', 'typeof', 'void', 'delete', 'function', 'class', 'import', 'export',
  'from', 'using', 'accessor', 'global', 'module', 'namespace', 'require', 'unique', 'out', 'const', 'var', 'break'];
const ODD_NAMES = ['', 'a b', '1a', 'a-b', '\\u0061', '\\u{61}', 'x\\u0079', '\\u0069f', '#x', 'a.b', '\u00e9', '\u{1d49c}',
  '\u200c', 'a\u2028', 'x', '$', '_', 'a:b', '-', 'a/*', '\ud800', 'a\udc00'];
// Words a type may be named by, or that TypeScript reads as a keyword type
// or another type form.
const TYPE_WORDS = ['any', 'unknown', 'number', 'bigint', 'boolean', 'symbol', 'object', 'undefined', 'unique',
  'intrinsic', 'abstract', 'const', 'enum', 'with', 'default', 'class'];
const TEXTS = {
  name: [...KEYWORDS, ...ODD_NAMES, ...TYPE_WORDS],
  'string_literal.value': ['', '"', "'", '\\', '\n', '\r\n', '\u2028', '</script>', 'use strict', '\ud800', '${a}', 'a'],
  'string_literal.raw': ['"a"', "'b'", '"\\x41"', '"a', 'a', '"\n"', "'\\u{110000}'", '"\\08"', '""', "'\"'", '"\\\n"', '`a`',
    '"\ud800"', "'a\udc00'"],
  'numeric_literal.raw': ['0', '1e3', '0x1F', '0o7', '0b1', '08', '010', '1_000', '.5', '5.', '1n', '', 'x', '0x', '1__0',
    '-1', 'Infinity', '1e', '0.0000001', '9007199254740993', '0.5e-3', '0_1', '1.e2', '1\ud800'],
  'bigint_literal.raw': ['1n', '0x1n', '1', '1.5n', 'n', '08n', '0n', '1_0n', '\udc00'],
  'regexp_literal.pattern': ['a', '', '/', '[/]', 'a\n', '(', '\\', '*', '(?<a>x)\\k<a>', '[', 'a/b', '\\/', ']', '{1}', 'a*/',
    'a\ud800', '\\ud800'],
  'regexp_literal.flags': ['g', 'gimsuyd', 'gg', 'x', 'uv', '', 'u', 'v', 'd', '\ud800'],
  'template_element.cooked': ['', '`', '${', '\\', 'a\r\nb', '$', 'a', '\u2028', '\ud800'],
  'template_element.raw': ['', '`', '${', '\\', '\\u', 'a\r\nb', '$', '\\`', '\\${', 'a', '\\x', '$\\{', '\ud800',
    '\\ud800'],
  'directive.text': ['use strict', 'use asm', "a'b", 'a"b', '\\x41', '', '\\', 'a\nb', '\\07', '\ud800', '\\udc00'],
  'jsx_text.value': ['<', '{', '}', '>', '&amp;', 'a b', '', '\n  ', 'a', '\ud800', 'a\udc00&'],
  'jsx_text.raw': ['<', '{', '}', '>', '&amp;', 'a b', '', '&lt;', 'a', '\ud800', '&#xD800;'],
  'program.hashbang': ['/usr/bin/env node', '\n', '*/', '', 'a\u2028b', '\ud800'],
};
const NAME_KINDS = new Set(['identifier_reference', 'binding_identifier', 'identifier_name', 'label_identifier',
  'private_identifier', 'jsx_identifier']);

/// A text replaced: by a text kept for its field, another text of the
/// tree, or an odd one; a string's value and raw text together or apart.
function replaceText(model, random) {
  const entries = walk(model.root);
  const places = [];
  const used = [];
  for (const { node } of entries) {
    for (const [field, text] of Object.entries(node.texts)) {
      places.push([node, field]);
      used.push(text);
    }
  }
  if (places.length === 0) return null;
  const [node, field] = random.pick(places);
  const kind = kindName(node);
  const table = TEXTS[NAME_KINDS.has(kind) ? 'name' : `${kind}.${field}`] ?? TEXTS.name;
  const roll = random.below(10);
  const text = roll < 6 ? random.pick(table) : roll < 9 ? random.pick(used) : random.pick(TEXTS['string_literal.value']);
  const before = node.texts[field];
  node.texts[field] = text;
  let what = `${nodeName(node)}.${field} ${JSON.stringify(before)} -> ${JSON.stringify(text)}`;
  if (kind === 'string_literal' && field === 'value' && random.chance(0.5)) {
    // The raw text written to match, as a caller who edits a value does.
    node.texts.raw = random.chance(0.5) ? JSON.stringify(text) : `'${text}'`;
    what += ` with raw ${JSON.stringify(node.texts.raw)}`;
  }
  return { op: 'text', what, where: `${kind}.${field}` };
}

const COMMENT_TEXTS = [' c ', '', '*/', '\n', ' a\nb ', '@license x', '#__PURE__', '</script>', '{alert(1)}', 'x\u2028y',
  '*', '/', ' */ x /* ', '\r', '\ud800', '\ud83d\ude00'];
const PLACEMENTS = ['leading', 'trailing', 'dangling', 'unknown'];

// A modifier word right before a node's text (the model's source), where
// no line may end between the two.
const MODIFIER_BEFORE = /(?:^|[^\w$])(?:readonly|public|private|protected|override|static|async|get|set|declare|abstract|accessor|const|in|out)\s+$/;

/// A comment moved to another node (or a new one added), with another
/// placement, kind or text; often after a modifier, where the source has
/// one.
function moveComment(model, random) {
  const nodes = walk(model.root).map((e) => e.node);
  const source = model.source ?? '';
  const afterModifier = nodes.filter((n) => n.start <= source.length && MODIFIER_BEFORE.test(source.slice(Math.max(0, n.start - 12), n.start)));
  let comment;
  if (model.comments.length > 0 && random.chance(0.5)) {
    comment = random.pick(model.comments);
  } else {
    comment = { flags: 0, node: null, text: random.pick(COMMENT_TEXTS) };
    model.comments.push(comment);
  }
  const node = afterModifier.length > 0 && random.chance(0.3) ? random.pick(afterModifier) : random.pick(nodes);
  const block = random.chance(0.5) ? 1 : 0;
  // Placement 3 is no placement: the reader refuses it.
  const placement = random.chance(0.02) ? 3 : random.below(3);
  const sameLine = random.chance(0.3) ? 1 : 0;
  comment.node = node;
  comment.flags = (block << COMMENT_FLAGS.kind.firstBit) | (placement << COMMENT_FLAGS.placement.firstBit) |
    (sameLine << COMMENT_FLAGS.same_line.firstBit);
  if (random.chance(0.3)) comment.text = random.pick(COMMENT_TEXTS);
  return { op: 'comment', what: `${block ? 'block' : 'line'} comment ${JSON.stringify(comment.text)} ${PLACEMENTS[placement]}${sameLine ? ' same line' : ''} on ${nodeName(node)}`,
    where: `${block ? 'block' : 'line'} ${PLACEMENTS[placement]} on ${kindName(node)}` };
}

const MUTATIONS = [[swapChildren, 30], [moveIntoEmptySlot, 15], [setFlag, 25], [replaceText, 20], [moveComment, 10]];
const MUTATION_WEIGHT = MUTATIONS.reduce((n, [, w]) => n + w, 0);

function pickMutation(random) {
  let roll = random.below(MUTATION_WEIGHT);
  for (const [mutation, weight] of MUTATIONS) {
    if (roll < weight) return mutation;
    roll -= weight;
  }
  return MUTATIONS[0][0];
}

// ---------------------------------------------------------------------------
// Cases: a seed picks an input (the smaller of two), one or two mutations and
// a print mode.

function seededCase(seed, pool) {
  const random = randomSource(seed);
  // A third of the cases draw from one parse word's inputs, so that the
  // few TSX and declaration-file inputs are mutated too, and a few from
  // the inputs with modifiers, where comments are moved more often.
  const roll = random.below(1000);
  const modifiers = roll >= 300 && roll < 330 && modifierGroup(pool);
  const group = modifiers || (roll < 300 ? random.pick(groupsOf(pool)) : pool);
  const input = group[Math.min(random.below(group.length), random.below(group.length))];
  const model = modelOf(input.arrays);
  model.source = input.source;
  const mutations = [];
  const count = random.chance(0.2) ? 2 : 1;
  for (let tries = 0; mutations.length < count && tries < 8; tries++) {
    const done = (modifiers && random.chance(0.5) ? moveComment : pickMutation(random))(model, random);
    if (done !== null) mutations.push(done);
  }
  return { input, model, mutations, mode: random.pick(PRINT_MODES), replay: `ZELK_MUTATION_SEED=${seed}` };
}

const modifierGroups = new WeakMap();
/// The pool's inputs with modifiers (MODIFIER_INPUTS), or false when it
/// holds none.
function modifierGroup(pool) {
  if (!modifierGroups.has(pool)) {
    const found = pool.filter((input) => input.origin.startsWith('modifiers '));
    modifierGroups.set(pool, found.length > 0 && found);
  }
  return modifierGroups.get(pool);
}

const groups = new WeakMap();
/// The pool's inputs by parse word, each group smallest first.
function groupsOf(pool) {
  if (!groups.has(pool)) {
    const byWord = new Map();
    for (const input of pool) {
      if (!byWord.has(input.word)) byWord.set(input.word, []);
      byWord.get(input.word).push(input);
    }
    groups.set(pool, [...byWord.values()]);
  }
  return groups.get(pool);
}

/// One case per flag and enum value of every kind in the pool: each value
/// set on the first node of the kind in the `perValue` smallest inputs that
/// hold one with another value.
function flagCases(pool, perValue) {
  // Each input's nodes by kind, in walk order: [id, flags].
  const byKind = pool.map((input) => {
    const found = new Map();
    for (const { node } of walk(modelOf(input.arrays).root)) {
      if (!found.has(node.kind)) found.set(node.kind, []);
      found.get(node.kind).push([node.id, node.flags]);
    }
    return found;
  });
  const cases = [];
  for (let k = 0; k < kinds.length; k++) {
    for (const flag of kinds[k].flags) {
      for (let value = 0; value < 1 << flag[3]; value++) {
        let found = 0;
        for (let i = 0; i < pool.length && found < perValue; i++) {
          const hit = (byKind[i].get(k) ?? []).find(([, flags]) => flagValue(flags, flag) !== value);
          if (hit === undefined) continue;
          const model = modelOf(pool[i].arrays);
          const entry = walk(model.root).find((e) => e.node.id === hit[0]);
          found++;
          cases.push({
            input: pool[i], model, mutations: [applyFlag(entry.node, flag, value)], mode: PRINT_MODES[found % PRINT_MODES.length],
            replay: `ZELK_MUTATION_FLAG=${i}:${entry.node.id}:${kinds[k].name}.${flag[1]}=${value}`,
          });
        }
      }
    }
  }
  return cases;
}

/// The flag case a ZELK_MUTATION_FLAG value names.
function flagCase(spec, pool) {
  const [, i, id, kind, field, value] = /^(\d+):(\d+):(\w+)\.(\w+)=(\d+)$/.exec(spec);
  const input = pool[Number(i)];
  const model = modelOf(input.arrays);
  const node = walk(model.root).find((e) => e.node.id === Number(id)).node;
  const flag = kinds[node.kind].flags.find(([, name]) => name === field);
  if (kinds[node.kind].name !== kind) throw new Error(`node ${id} is no ${kind}`);
  return { input, model, mutations: [applyFlag(node, flag, Number(value))], mode: PRINT_MODES[0], replay: `ZELK_MUTATION_FLAG=${spec}` };
}

/// A case of its own: `source` parsed with `word`, then `edit(find, model)`
/// changes it, where find(kind, n = 0) is the n-th node of the kind.
function editedCase(source, word, edit, mode = PRINT_MODES[0]) {
  const input = { source, word, origin: 'a case of the table', arrays: toInput(zelk.parse(source, word | ATTACH), source) };
  const model = modelOf(input.arrays);
  const entries = walk(model.root);
  const find = (kind, n = 0) => entries.filter((e) => kindName(e.node) === kind)[n].node;
  const what = edit(find, model);
  return { input, model, mutations: [{ op: 'edit', what, where: what }], mode, replay: '(a case of the table)' };
}

/// Sets a named flag or enum field of a node (a value or its enum name).
function setField(node, field, value) {
  const flag = kinds[node.kind].flags.find(([, name]) => name === field);
  const number = typeof value === 'number' ? value : typeof value === 'boolean' ? Number(value) : enums[flag[4]].indexOf(value);
  return applyFlag(node, flag, number).what;
}

/// Judges a case: { verdict, report } where report is null unless it is a
/// fault, and otherwise says everything needed to see and replay it.
function runCase(c) {
  const verdict = judge(c.model, c.input, c.mode);
  if (!verdict.fault) return { verdict, report: null };
  const ops = c.mutations.map((m) => m.op).join('+');
  const report = {
    key: `${verdict.fault}: ${c.mutations.map((m) => `${m.op} ${m.where}`).join(' + ')}`,
    group: `${verdict.fault} after ${ops}`,
    text: [
      `${verdict.fault}${verdict.detail ? `: ${verdict.detail}` : ''}`,
      `  input (${c.input.origin}, parse word ${c.input.word}): ${JSON.stringify(c.input.source)}`,
      ...c.mutations.map((m) => `  mutation: ${m.what}`),
      `  printed (${c.mode.name}): ${verdict.code === undefined ? '-' : JSON.stringify(verdict.code)}`,
      `  replay: ${c.replay} node zelk/js/test/tree_mutation.test.js`,
    ].join('\n'),
    size: c.input.source.length,
  };
  return { verdict, report };
}

/// Faults grouped: each group's count, its kinds of mutation and its
/// smallest example.
class FaultLog {
  constructor() {
    this.groups = new Map();
    this.count = 0;
  }

  add(report) {
    this.count++;
    const group = this.groups.get(report.key) ?? { count: 0, example: report };
    group.count++;
    if (report.size < group.example.size) group.example = report;
    this.groups.set(report.key, group);
  }

  summary(limit = 40) {
    const sorted = [...this.groups.values()].sort((a, b) => b.count - a.count || a.example.size - b.example.size);
    const lines = [`${this.count} faults in ${this.groups.size} classes`];
    for (const { count, example } of sorted.slice(0, limit)) lines.push(`\n[${count}] ${example.key}\n${example.text}`);
    if (sorted.length > limit) lines.push(`\n... and ${sorted.length - limit} more classes`);
    return lines.join('\n');
  }
}

// ---------------------------------------------------------------------------
// Refusals judged: a name renamed to a word that some code reserves (or
// reads as another form) must be refused only where our parser, with its
// checks, reports the code that tree stands for, and in TypeScript only
// where TypeScript's parser or binder reports it too. The tree is printed with a
// placeholder name, and the word is put in its place in the printed code.

const RENAME_WORDS = [...new Set([...KEYWORDS, ...TYPE_WORDS, 'implements', 'package', 'interface', 'private',
  'protected', 'public', 'is', 'keyof', 'infer', 'asserts', 'satisfies', 'accessor', 'override', 'out', 'intrinsic',
  'global', 'require', 'undefined', 'null', 'true', 'enum', 'super', 'new'])];
// TypeScript reads a declaration's word before `in` or `instanceof` as a
// name in an expression (`interface in {}`): so renamed, the code is
// another program, not one to judge a refusal of.
const TYPESCRIPT_RENAME_WORDS = RENAME_WORDS.filter((w) => w !== 'in' && w !== 'instanceof');
const TYPESCRIPT_LANGUAGES = new Set([options.language.ts, options.language.tsx, options.language.dts]);
const PLACEHOLDER = 'zq9placeholder';

/// The faults of refused renames in `input`: each name node, with chance
/// `share`, renamed to a word picked by `random`. Returns the reports, as
/// runCase does.
function renameFaults(input, random, share) {
  const faults = [];
  const model = modelOf(input.arrays);
  const names = walk(model.root).filter((e) => NAME_KINDS.has(kindName(e.node)) && kindName(e.node) !== 'jsx_identifier' &&
    random.chance(share));
  const word = PRINT_MODES[0].word;
  for (const { node } of names) {
    const before = node.texts.name;
    const typescript = TYPESCRIPT_LANGUAGES.has(options.fieldOf(options.parseFields.language, input.word));
    const renamed = random.pick(typescript ? TYPESCRIPT_RENAME_WORDS : RENAME_WORDS);
    node.texts.name = PLACEHOLDER;
    let code;
    try {
      const arrays = arraysOf(model);
      code = decodePrintResult(zelk.printTree(arrays.nodes, arrays.extra, arrays.comments, arrays.strings, input.source,
        input.word, word), input.source).code;
    } catch {
      code = null;
    }
    node.texts.name = renamed;
    if (code !== null && code.split(PLACEHOLDER).length === 2) {
      const arrays = arraysOf(model);
      let refused = false;
      try {
        zelk.printTree(arrays.nodes, arrays.extra, arrays.comments, arrays.strings, input.source, input.word, word);
      } catch (e) {
        refused = e.message === MALFORMED;
      }
      const source = code.replace(PLACEHOLDER, renamed);
      const parsed = decode(zelk.parse(source, input.word | CHECKS), source);
      if (refused && parsed.diagnostics.length === 0 && compareTrees(model.root, parsed) === null) {
        faults.push({
          key: `the reader refuses what our parser reads: ${kindName(node)} named ${renamed}`,
          text: [`the reader refuses what our parser reads without an error: ${JSON.stringify(source)}`,
            `  input (${input.origin}, parse word ${input.word}): ${JSON.stringify(input.source)}`,
            `  mutation: ${nodeName(node)} renamed ${renamed}`].join('\n'),
          size: source.length,
        });
      }
      // What TypeScript's parser and binder read, our parser must not
      // refuse for the reader: the refusal stands only where they report
      // the code too.
      const unconfirmed = refused && parsed.diagnostics.length > 0 ?
        typeScriptJudge.refusalUnconfirmed(source, input.word, parsed.diagnostics.map((d) => d.message)) : null;
      if (unconfirmed !== null) {
        faults.push({
          key: `the reader and our parser refuse what TypeScript reads: ${kindName(node)} named ${renamed}`,
          text: [`the reader refuses, and ${unconfirmed}: ${JSON.stringify(source)}`,
            `  input (${input.origin}, parse word ${input.word}): ${JSON.stringify(input.source)}`,
            `  mutation: ${nodeName(node)} renamed ${renamed}`].join('\n'),
          size: source.length,
        });
      }
    }
    node.texts.name = before;
  }
  return faults;
}

module.exports = {
  modelOf, arraysOf, walk, judge, inputPool, PRINT_MODES, seededCase, flagCases, flagCase, runCase, FaultLog,
  editedCase, setField, renameFaults, randomSource, compareTrees,
};
