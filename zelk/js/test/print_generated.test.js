'use strict';
// Generated programs judge the printer (generate.js makes them). Each
// program the peers accept is printed in several modes, and each output
// must read as the same program to @babel/parser and, for TypeScript and
// JSX, to TypeScript's own parser; it must print again to itself; and in
// the modes that keep comments it must keep every comment of the input. A
// failure is shrunk to a small program before it is reported.
//
// What the judgement lets differ, each for its reason:
// - positions, parentheses, and the rewrites of minify syntax (`!0` for
//   true, numbers in another form, quoted names bare where the name means
//   the same member), in both peers' trees (peer.js, tsNormalize);
// - in TypeScript's tree, the order of modifiers (it means nothing), `a as a`
//   in an import or export (it is `a`), and `new A` against `new A()`;
// - `import {} from 'm'` against `import 'm'` in TypeScript, which drops
//   the first from its output and keeps the second: our tree has no place
//   for the difference yet, so the printer cannot keep it (a parser and
//   node-table change; take this out with it);
// - a comment's blanks at either end of its lines (the printer indents it),
//   and a line comment written as a block comment where no line break may
//   stand;
// - a comment @babel/parser leaves out of its list of the input (it loses
//   those inside a generic arrow it reads on a second try) but the output
//   holds as the input wrote it, and one it leaves a hole for in its list
//   of the output (TSX it reads on a second try) that the output holds;
// - in JavaScript, output @babel/parser refuses while acorn (or meriyah)
//   reads it as the same program as the input (`({y = c, s: {p: [!0].r} =
//   x} = a)`).
// The generator leaves out what a peer misreads in the input (generate.js:
// `await` at the top of a TypeScript or JSX module, defaults in signatures).
//
//   node zelk/js/test/print_generated.test.js            the fixed seed (make test)
//   ZELK_GEN_SEED=n ZELK_GEN_COUNT=1 node ...             one program again
//   ZELK_GEN_SECONDS=s ZELK_GEN_SEED=n node ...           random programs for s seconds (make fuzz)
//   ZELK_GEN_STATS=1                                      how many programs the peers refused, and why
//   ZELK_GEN_SHOW=1                                       print every program
const test = require('node:test');
const assert = require('node:assert');
const typescript = require('typescript');
const acorn = require('acorn');
const meriyah = require('meriyah');
const { generateProgram, writeProgram, reductions } = require('./generate.js');
const { peerParse, printWith, difference, keyMayBeBare } = require('./peer.js');
const { zelk } = require('./helpers.js');
const typeScriptJudge = require('./typescript_judge.js');
const { toInput } = require('../encode.js');
const { decode, decodePrintResult, LAYOUT, BITS } = require('../decode.js');
const options = require('../options.js');

const SEED = Number(process.env.ZELK_GEN_SEED ?? 44);
// About 20 s on a loaded machine.
const COUNT = Number(process.env.ZELK_GEN_COUNT ?? 2000);
const SECONDS = Number(process.env.ZELK_GEN_SECONDS ?? 0);
// Reducing is the slow part; past this many distinct faults, or this many
// seconds spent reducing, the rest are listed as found.
const MAX_REDUCED = Number(process.env.ZELK_GEN_MAX_REDUCED ?? (SECONDS ? 1000 : 6));
const REDUCING_SECONDS = SECONDS ? Infinity : 6;

const print = (o) => options.printWord(o);
const INDENT2 = { indentWidth: 2 };
const MODES = [
  { name: 'pretty', word: print(INDENT2) },
  { name: 'pretty, all comments', word: print({ ...INDENT2, commentMode: 'allComments' }) },
  { name: 'minified', word: print({ minifyWhitespace: true }) },
  { name: 'minified, all comments', word: print({ minifyWhitespace: true, commentMode: 'allComments' }) },
  { name: 'minify syntax', word: print({ minifyWhitespace: true, minifySyntax: true }) },
];
// One more mode for each program, in turn.
const TURNS = [
  { name: 'pretty, line comments', word: print({ ...INDENT2, commentMode: 'lineComments' }) },
  { name: 'minified, line comments', word: print({ minifyWhitespace: true, commentMode: 'lineComments' }) },
  { name: 'pretty, block comments', word: print({ ...INDENT2, commentMode: 'blockComments' }) },
  { name: 'pretty, minify syntax, all comments', word: print({ ...INDENT2, minifySyntax: true, commentMode: 'allComments' }) },
  { name: 'minified, legal comments', word: print({ minifyWhitespace: true, commentMode: 'legalComments' }) },
  { name: 'pretty, fewest escapes, indent 8', word: print({ indentWidth: 8, quoteStyle: 'fewestEscapes' }) },
  // A tree may hold a line comment where the source can have only a block
  // comment (a tool's edit): there the printer must keep the line break
  // from changing the program.
  { name: 'tree with line comments, pretty', word: print({ ...INDENT2, commentMode: 'allComments' }), tree: lineComments },
  { name: 'tree with line comments, minified', word: print({ minifyWhitespace: true, commentMode: 'allComments' }), tree: lineComments },
];

// Makes every block comment of one line a line comment.
function lineComments(input) {
  const { comments, strings } = input;
  const F = LAYOUT.comment.fields;
  for (let c = 0; c < comments.length; c += LAYOUT.comment.bytes / 4) {
    let oneLine = true;
    for (let i = comments[c + F.text_start / 4]; i < comments[c + F.text_end / 4]; i++) {
      const u = strings[i];
      if (u === 10 || u === 13 || u === 0x2028 || u === 0x2029) oneLine = false;
    }
    if (oneLine) comments[c + F.flags / 4] &= ~BITS.comment_flags.kind.mask;  // a line comment
  }
}

const ATTACH = options.parseWord({ attachComments: true });
const RUN_CHECKS = options.parseWord({ runChecks: true });

// Prints the tree of `source` after `edit` changed its arrays.
function printEdited(source, parseWord, printWord, edit) {
  const parsed = zelk.parse(source, parseWord | ATTACH);
  const { diagnostics } = decodePrintResult(zelk.printSource(source, parseWord, printWord), source);
  if (diagnostics.length) return { diagnostics };
  const input = toInput(parsed, source);
  edit(input);
  try {
    const buffer = zelk.printTree(input.nodes, input.extra, input.comments, input.strings, source, parseWord, printWord);
    return decodePrintResult(buffer, source);
  } catch (e) {
    // The reader refuses what the early-error checks report (`super()`
    // outside a constructor); a program that shrinks to such code is our
    // parser's to refuse, not the reader's. In TypeScript only where
    // TypeScript's parser or binder reports the code too: what they read,
    // the reader must take.
    const checked = decode(zelk.parse(source, parseWord | RUN_CHECKS), source).diagnostics;
    const unconfirmed = checked.length > 0 ?
      typeScriptJudge.refusalUnconfirmed(source, parseWord, checked.map((d) => d.message)) : null;
    if (unconfirmed !== null) return { diagnostics: [], refused: `${e.message}, and ${unconfirmed}` };
    return { diagnostics: checked, refused: e.message };
  }
}

const COMMENT_MODES = Object.keys(options.printCommentMode);
const commentModeOf = (word) => COMMENT_MODES[options.fieldOf(options.printFields.commentMode, word)];

// ---------------------------------------------------------------------------
// TypeScript's reading of a program, with what may differ between an input
// and its print taken out, as peer.js does for @babel/parser's: positions,
// parentheses, and the rewrites of minify syntax (true and false as !0 and
// !1, numbers in their shortest form, quoted names bare).

const SK = typescript.SyntaxKind;
const NODE_FLAGS = typescript.NodeFlags;
// The flags that change a program: let and const, and whether a member
// access continues an optional chain (`a?.b.c`) or not (`(a?.b).c`).
const MEANINGFUL_FLAGS = NODE_FLAGS.Let | NODE_FLAGS.Const | NODE_FLAGS.Using | NODE_FLAGS.OptionalChain |
  NODE_FLAGS.Namespace | NODE_FLAGS.GlobalAugmentation;
const IDENTIFIER_NAME = /^[\p{ID_Start}$_][\p{ID_Continue}$\u200c\u200d]*$/u;
const OBJECT_MEMBER = new Set([SK.PropertyAssignment, SK.MethodDeclaration, SK.GetAccessor, SK.SetAccessor]);
const CLASS_MEMBER = new Set([SK.MethodDeclaration, SK.GetAccessor, SK.SetAccessor, SK.PropertyDeclaration]);
const TEMPLATE_PARTS = new Set([SK.NoSubstitutionTemplateLiteral, SK.TemplateHead, SK.TemplateMiddle, SK.TemplateTail]);

function unparenthesized(node) {
  while (node.kind === SK.ParenthesizedExpression) node = node.expression;
  return node;
}

function isStatic(node) {
  return (node.modifiers ?? []).some((m) => m.kind === SK.StaticKeyword);
}

// A quoted member name as minify syntax may write it bare, in the terms of
// peer.js's rule for @babel/parser's trees.
function bareName(parent, name) {
  const computed = name.kind === SK.ComputedPropertyName;
  const literal = computed ? unparenthesized(name.expression) : name;
  if (literal.kind !== SK.StringLiteral || !IDENTIFIER_NAME.test(literal.text)) return undefined;
  const inClass = parent.parent && (parent.parent.kind === SK.ClassDeclaration || parent.parent.kind === SK.ClassExpression);
  const asBabel = {
    computed,
    static: isStatic(parent),
    type: inClass && CLASS_MEMBER.has(parent.kind) ? (parent.kind === SK.PropertyDeclaration ? 'ClassProperty' : 'ClassMethod') : 'ObjectProperty',
  };
  return keyMayBeBare(asBabel, literal.text) ? { type: 'Identifier', text: literal.text } : undefined;
}

function tsNormalize(node, tagged = false) {
  switch (node.kind) {
    case SK.ParenthesizedExpression:
      return tsNormalize(node.expression);
    case SK.ParenthesizedType:
      return tsNormalize(node.type);
    case SK.Identifier:
    case SK.PrivateIdentifier:
      return { type: SK[node.kind], text: typescript.idText(node) };
    case SK.StringLiteral:
    case SK.RegularExpressionLiteral:
      return { type: SK[node.kind], text: node.text };
    case SK.NumericLiteral:
      return { type: 'NumericLiteral', value: Number(node.text.replace(/_/g, '')) };
    case SK.BigIntLiteral:
      return { type: 'BigIntLiteral', value: BigInt(node.text.slice(0, -1).replace(/_/g, '')).toString() };
    case SK.ImportDeclaration: {
      const clause = node.importClause;
      if (clause && !clause.name && !clause.isTypeOnly && clause.namedBindings && clause.namedBindings.kind === SK.NamedImports &&
          clause.namedBindings.elements.length === 0) {
        return { type: 'ImportDeclaration', c: [tsNormalize(node.moduleSpecifier), ...(node.attributes ? [tsNormalize(node.attributes)] : [])] };
      }
      break;
    }
    case SK.ImportSpecifier:
    case SK.ExportSpecifier:
      // `a as a` is `a`.
      if (node.propertyName && node.propertyName.kind === node.name.kind && node.propertyName.text === node.name.text) {
        return { type: SK[node.kind], isTypeOnly: node.isTypeOnly, c: [tsNormalize(node.name)] };
      }
      break;
    case SK.PrefixUnaryExpression: {
      const operand = unparenthesized(node.operand);
      if (node.operator === SK.ExclamationToken && operand.kind === SK.NumericLiteral && (operand.text === '0' || operand.text === '1')) {
        return { type: operand.text === '0' ? 'TrueKeyword' : 'FalseKeyword' };
      }
      break;
    }
    case SK.ElementAccessExpression: {
      const arg = unparenthesized(node.argumentExpression);
      if (arg.kind === SK.StringLiteral && IDENTIFIER_NAME.test(arg.text)) {
        return { type: 'PropertyAccessExpression', ...(node.flags & MEANINGFUL_FLAGS ? { flags: node.flags & MEANINGFUL_FLAGS } : {}), c: [tsNormalize(node.expression), node.questionDotToken ? { type: 'QuestionDotToken' } : undefined, { type: 'Identifier', text: arg.text }].filter(Boolean) };
      }
      break;
    }
    default:
      if (TEMPLATE_PARTS.has(node.kind)) {
        // Only a tag sees the raw text; a raw line end is a line feed.
        return { type: SK[node.kind], text: node.text, raw: tagged ? node.rawText.replace(/\r\n?/g, '\n') : undefined };
      }
  }
  const out = { type: SK[node.kind], c: [] };
  const flags = node.flags & MEANINGFUL_FLAGS;
  if (flags) out.flags = flags;
  if (node.operator !== undefined) out.operator = node.operator;
  for (const field of ['isTypeOnly', 'isTypeOf', 'isExportEquals', 'keywordToken', 'token']) {
    if (node[field] !== undefined && typeof node[field] !== 'object') out[field] = node[field];
  }
  const inTag = node.kind === SK.TaggedTemplateExpression || (tagged && (node.kind === SK.TemplateExpression || node.kind === SK.TemplateSpan));
  const child = (n) => {
    if ((n === node.name && OBJECT_MEMBER.has(node.kind)) || (n === node.name && CLASS_MEMBER.has(node.kind)) ||
        (n === node.propertyName && node.kind === SK.BindingElement)) {
      const bare = bareName(node, n);
      if (bare) return bare;
    }
    return tsNormalize(n, inTag && (n === node.template || n === node.head || n === node.literal || node.kind === SK.TemplateExpression));
  };
  typescript.forEachChild(node, (n) => {
    out.c.push(child(n));
  }, (list) => {
    // The order of modifiers means nothing; decorators keep theirs.
    if (list === node.modifiers) {
      const decorators = list.filter((m) => m.kind === SK.Decorator).map(child);
      const words = list.filter((m) => m.kind !== SK.Decorator).map((m) => m.kind).sort((a, b) => a - b);
      out.c.push([...decorators, ...words.map((kind) => ({ type: SK[kind] }))]);
    } else {
      out.c.push(list.map(child));
    }
  });
  // `new A` is `new A()`.
  if (node.kind === SK.NewExpression && !node.arguments) out.c.push([]);
  if (out.c.length === 0) delete out.c;
  return out;
}

// JSX too: TypeScript's parser reads it as well.
const TS_FILE = {
  ts: ['a.ts', typescript.ScriptKind.TS],
  tsx: ['a.tsx', typescript.ScriptKind.TSX],
  jsx: ['a.jsx', typescript.ScriptKind.JSX],
};

function typeScriptReading(code, language) {
  const [name, kind] = TS_FILE[language];
  let file;
  try {
    file = typescript.createSourceFile(name, code, typescript.ScriptTarget.Latest, true, kind);
  } catch (e) {
    // Its parser fails an assertion on some inputs (`@r await`): it reads
    // nothing.
    return { errors: [`TypeScript's parser fails: ${e.message}`] };
  }
  const errors = file.parseDiagnostics.map((d) => typescript.flattenDiagnosticMessageText(d.messageText, ' '));
  let statements = 0;
  const count = (node) => {
    if (node.kind === SK.ExpressionStatement) statements += 1;
    node.forEachChild(count);
  };
  count(file);
  return { errors, tree: errors.length ? undefined : tsNormalize(file), statements };
}

/// How many expression statements and directives @babel/parser's reading
/// holds, which TypeScript's reading counts alike as expression statements.
function babelExpressionStatements(node) {
  if (Array.isArray(node)) return node.reduce((sum, n) => sum + babelExpressionStatements(n), 0);
  if (node === null || typeof node !== 'object') return 0;
  let sum = node.type === 'ExpressionStatement' || node.type === 'Directive' ? 1 : 0;
  for (const key of Object.keys(node)) sum += babelExpressionStatements(node[key]);
  return sum;
}

// ---------------------------------------------------------------------------
// Comments: each printed comment of the input must be in the output once,
// with its lines as they were (blanks at either end of a line aside; a line
// comment may become a block comment where no line break may stand).

const isLegal = (text) => /^[!*]/.test(text) || /^\s*[#@]/.test(text) || /@license|@preserve|@cc_on/.test(text);
const COMMENT_FILTER = {
  allComments: () => true,
  lineComments: (c) => c.type === 'CommentLine',
  blockComments: (c) => c.type === 'CommentBlock',
  legalComments: (c) => c.type === 'CommentBlock' && isLegal(c.value),
};
const commentText = (c) => c.value.split(/\r\n?|\n|\u2028|\u2029/).map((l) => l.trim()).join('\n').trim();

// What is in `a` and not in `b`, counting repeats.
function without(a, b) {
  const rest = [...b];
  return a.filter((x) => {
    const i = rest.indexOf(x);
    if (i < 0) return true;
    rest.splice(i, 1);
    return false;
  });
}

const holds = (text, id) => new RegExp(`\\b${id}\\b`).test(text);

function commentDifference(input, output, mode, source, code) {
  const keep = COMMENT_FILTER[mode];
  const want = input.filter(keep).map(commentText).sort();
  // @babel/parser leaves holes in its list of the output's comments where
  // it reads TSX on a second try (an element before `a<` and a comment); a
  // comment lost to a hole is not lost when the output holds it.
  const listed = output.filter(() => true);
  const got = listed.map(commentText).sort();
  const lost = without(want, got).filter((t) => {
    const id = /\bc\d+\b/.exec(t);
    return listed.length === output.length || !(id && holds(code, id[0]));
  });
  // @babel/parser loses the comments of a generic arrow function it reads
  // on a second try (`<T>(a) => { a /* c */ = b }` in TypeScript); a
  // generated comment the source holds as it is printed was not added.
  const added = without(got, want).filter((t) => {
    const id = /\bc\d+\b/.exec(t);
    return !(id && holds(source, id[0]));
  });
  if (lost.length || added.length) {
    const shape = lost.length && added.length ? 'changed' : lost.length || want.length > got.length ? 'lost' : 'added';
    return { shape, message: `comments ${JSON.stringify(want)} became ${JSON.stringify(got)}` };
  }
  return undefined;
}

// ---------------------------------------------------------------------------
// The judgement of one program.

/// { rejected } when a peer refuses the input, else { faults: [{ mode,
/// kind, message, output }] }; a program the peers read and our parser
/// refuses is a fault too.
function judgeSource(source, language, sourceType, modes) {
  const parseWord = options.parseWord({ language, sourceType });
  const input = peerParse(source, parseWord);
  if (input.error || input.guessed) return { rejected: `babel: ${input.error || input.guessed}` };
  const inputTs = TS_FILE[language] ? typeScriptReading(source, language) : undefined;
  if (inputTs && inputTs.errors.length) return { rejected: `typescript: ${inputTs.errors[0]}` };
  // @babel/parser ends a statement after type arguments at a line end
  // (`a < b<c>⏎[d] > (e)`), where TypeScript reads on: the peers read
  // another program, and neither judges ours.
  if (inputTs && babelExpressionStatements(input.tree) !== inputTs.statements) {
    return { rejected: 'the peers count its statements differently' };
  }
  const faults = [];
  for (const mode of modes) {
    const printed = mode.tree ? printEdited(source, parseWord, mode.word, mode.tree) : printWith(source, parseWord, mode.word);
    if (printed.diagnostics.length !== 0) {
      return { faults: [{ mode: mode.name, word: mode.word, tree: mode.tree, output: '', kind: 'our parser refuses the input', message: printed.diagnostics[0].message }] };
    }
    if (printed.refused) {
      faults.push({ mode: mode.name, word: mode.word, tree: mode.tree, output: '', kind: 'printTree refuses the tree', message: printed.refused });
      continue;
    }
    const fault = judgeOutput(printed.code, { source, language, sourceType, parseWord, mode, input, inputTs });
    if (fault) faults.push({ mode: mode.name, word: mode.word, tree: mode.tree, output: printed.code, ...fault });
  }
  return { faults };
}

function judgeOutput(code, { source, language, sourceType, parseWord, mode, input, inputTs }) {
  const output = peerParse(code, parseWord);
  const error = output.error ?? [...output.errors].find((e) => !input.errors.has(e));
  if (error !== undefined) {
    if (language !== 'js' || !acornReadsAlike(source, code, sourceType)) return { kind: 'babel refuses the output', message: error };
    return again(code, parseWord, mode);
  }
  if (inputTs) {
    const outputTs = typeScriptReading(code, language);
    if (outputTs.errors.length) return { kind: 'typescript refuses the output', message: outputTs.errors[0] };
    const d = difference(inputTs.tree, outputTs.tree);
    if (d !== undefined) return { kind: 'typescript reads another program', message: d };
  }
  const d = difference(input.tree, output.tree);
  if (d !== undefined) return { kind: 'babel reads another program', message: d };
  const commentMode = commentModeOf(mode.word);
  if (commentMode !== 'noComments') {
    const c = commentDifference(input.comments, output.comments, commentMode, source, code);
    if (c !== undefined) return { kind: 'comments change', ...c };
  }
  return again(code, parseWord, mode);
}

/// The fault of an output that does not print again to itself.
function again(code, parseWord, mode) {
  const second = printWith(code, parseWord, mode.word);
  if (second.diagnostics.length) return { kind: 'our parser refuses the output', message: second.diagnostics[0].message };
  if (second.code !== code) return { kind: 'not idempotent', again: second.code, message: `prints again as ${JSON.stringify(second.code)}` };
  return undefined;
}

// ---------------------------------------------------------------------------
// A third opinion for JavaScript: @babel/parser refuses some valid output
// (`({y = c, s: {p: [!0].r} = x} = a)`, which it reads with `true`); when
// acorn (meriyah where there are decorators, which acorn does not read)
// reads input and output as the same program, the refusal is the peer's.
// Normalised as for the others: positions, raw texts, !0 and !1, quoted
// names bare.

const ESTREE_MEMBERS = { Property: 'ObjectProperty', MethodDefinition: 'ClassMethod', PropertyDefinition: 'ClassProperty' };
const ESTREE_DROPPED = new Set(['start', 'end', 'loc', 'range', 'raw']);

function estreeNormalize(node) {
  if (Array.isArray(node)) return node.map(estreeNormalize);
  if (node === null || typeof node !== 'object') return node;
  if (node.type === 'UnaryExpression' && node.operator === '!' && node.argument.type === 'Literal' && (node.argument.value === 0 || node.argument.value === 1)) {
    return { type: 'Literal', value: node.argument.value === 0 };
  }
  const out = {};
  for (const key of Object.keys(node)) if (!ESTREE_DROPPED.has(key)) out[key] = estreeNormalize(node[key]);
  if (node.type === 'TemplateElement') out.value = { cooked: node.value.cooked };
  if (node.type === 'TaggedTemplateExpression') out.quasi.quasis = node.quasi.quasis.map((q) => ({ ...estreeNormalize(q), value: { raw: q.value.raw.replace(/\r\n?/g, '\n') } }));
  const bare = (key) => key && key.type === 'Literal' && typeof key.value === 'string' && IDENTIFIER_NAME.test(key.value) ? key.value : undefined;
  if (node.type === 'MemberExpression' && node.computed && bare(node.property) !== undefined) {
    out.computed = false;
    out.property = { type: 'Identifier', name: node.property.value };
  }
  if (ESTREE_MEMBERS[node.type] && bare(node.key) !== undefined &&
      keyMayBeBare({ type: ESTREE_MEMBERS[node.type], computed: node.computed, static: node.static }, node.key.value)) {
    out.computed = false;
    out.key = { type: 'Identifier', name: node.key.value };
  }
  return out;
}

function acornReadsAlike(source, code, sourceType) {
  const module = sourceType === 'module';
  const readers = [
    (text) => acorn.parse(text, { ecmaVersion: 'latest', sourceType: module ? 'module' : 'script' }),
    (text) => meriyah.parse(text, { module, next: true }),
  ];
  for (const read of readers) {
    try {
      return difference(estreeNormalize(read(source)), estreeNormalize(read(code))) === undefined;
    } catch {
      // The next reader.
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Reduction: the smallest tree (by repeated one-step reductions) whose
// source still shows a fault of the same kind in the same mode.

function reduce(program, fault) {
  const mode = { name: fault.mode, word: fault.word, tree: fault.tree };
  const failsAlike = () => {
    let source;
    try {
      source = writeProgram(program);
    } catch {
      return undefined;
    }
    const verdict = judgeSource(source, program.language, program.sourceType, [mode]);
    return verdict.faults && verdict.faults.find((f) => f.kind === fault.kind);
  };
  let last = fault;
  let progress = true;
  let tries = 0;
  while (progress && tries < 20000) {
    progress = false;
    const edits = reductions(program);
    for (let i = 0; i < edits.length; i++) {
      tries += 1;
      const undo = edits[i].apply();
      const found = failsAlike();
      if (found) {
        last = found;
        progress = true;
        break;
      }
      edits[i].undo(undo);
    }
  }
  return { source: writeProgram(program), fault: last };
}

// ---------------------------------------------------------------------------
// Runs.

/// A short name for a fault's cause, so that one cause is reduced once.
function signature(f) {
  const mask = (text) => text.replace(/c\d+/g, 'c').replace(/[\p{ID_Start}$_][\p{ID_Continue}$]*/gu, 'a').replace(/\d+/g, '0');
  let detail;
  if (f.kind.endsWith('another program')) {
    detail = f.message.split(':')[0].replace(/\.\d+/g, '.N').split('.').slice(-3).join('.');
  } else if (f.kind === 'comments change') {
    detail = f.shape;
  } else if (f.kind === 'not idempotent') {
    // What the second print puts in place of what.
    const [a, b] = [f.output, f.again];
    let i = 0;
    while (i < a.length && a[i] === b[i]) i++;
    let j = 0;
    while (j < a.length - i && j < b.length - i && a[a.length - 1 - j] === b[b.length - 1 - j]) j++;
    detail = `${mask(a.slice(i, a.length - j)).slice(0, 40)} -> ${mask(b.slice(i, b.length - j)).slice(0, 40)}`;
  } else {
    detail = f.message.replace(/\(\d+:\d+\)/g, '').slice(0, 120);
  }
  return `${f.kind} | ${f.mode} | ${detail}`;
}

function run({ seed, count, seconds }) {
  const started = Date.now();
  const stats = { programs: 0, judged: 0, rejected: new Map() };
  const found = new Map(); // signature -> { reduced, seeds, program }
  let reducing = 0;
  const reports = [];
  const count1 = (map, key) => map.set(key, (map.get(key) ?? 0) + 1);
  for (let i = 0; seconds ? Date.now() - started < seconds * 1000 : i < count; i++) {
    const programSeed = (seed + i) >>> 0;
    // A program both peers refuse is drawn again from the same seed's
    // stream, so that the seed still names the program judged.
    let judged;
    let program;
    let source;
    let attempt = 0;
    for (; attempt < 20; attempt++) {
      program = generateProgram(programSeed, attempt);
      source = writeProgram(program);
      stats.programs += 1;
      const turn = TURNS[programSeed % TURNS.length];
      const verdict = judgeSource(source, program.language, program.sourceType, [...MODES, turn]);
      if (verdict.rejected) {
        count1(stats.rejected, verdict.rejected.replace(/\(\d+:\d+\)/, '').slice(0, 90));
        continue;
      }
      judged = verdict;
      break;
    }
    if (process.env.ZELK_GEN_SHOW) console.log(`--- seed ${programSeed} (${program.language} ${program.sourceType})\n${source}`);
    if (!judged) continue;
    stats.judged += 1;
    // One fault seen in several modes is most often one cause: it is
    // reduced in the first and the others are named beside it.
    const byKind = new Map();
    for (const f of judged.faults) {
      if (byKind.has(f.kind)) byKind.get(f.kind).alsoIn.push(f.mode);
      else byKind.set(f.kind, { ...f, alsoIn: [] });
    }
    for (const f of byKind.values()) {
      const key = signature(f);
      const entry = found.get(key);
      if (entry) {
        entry.seeds.push(programSeed);
        continue;
      }
      const next = { seeds: [programSeed], fault: f, alsoIn: f.alsoIn, source, language: program.language, sourceType: program.sourceType };
      found.set(key, next);
      if (found.size <= MAX_REDUCED && reducing < REDUCING_SECONDS * 1000) {
        const before = Date.now();
        const reduced = reduce(program, f);
        reducing += Date.now() - before;
        next.source = reduced.source;
        next.fault = reduced.fault;
        next.reduced = true;
      }
      const report = describe(next);
      reports.push(report);
      if (seconds) console.log(report);
      // Reduction edits the tree; draw it again for the other faults.
      program = generateProgram(programSeed, attempt);
    }
  }
  return { stats, found, reports, elapsed: (Date.now() - started) / 1000 };
}

function describe(entry) {
  const f = entry.fault;
  return [
    `${f.kind} (${entry.language} ${entry.sourceType}, ${f.mode}${entry.alsoIn.length ? `; also ${entry.alsoIn.join(', ')}` : ''}); seed ${entry.seeds[0]}: ZELK_GEN_SEED=${entry.seeds[0]} ZELK_GEN_COUNT=1 node zelk/js/test/print_generated.test.js`,
    `  ${entry.reduced ? 'reduced input' : 'input'}: ${JSON.stringify(entry.source)}`,
    `  output: ${JSON.stringify(f.output)}`,
    `  ${f.message}`,
  ].join('\n');
}

function printStats({ stats, found, elapsed }) {
  const lines = [`${stats.judged} programs judged of ${stats.programs} drawn in ${elapsed.toFixed(1)} s`];
  const sorted = (map) => [...map].sort((a, b) => b[1] - a[1]);
  for (const [reason, n] of sorted(stats.rejected)) lines.push(`  refused by a peer ${n}x: ${reason}`);
  for (const [key, entry] of found) lines.push(`  fault ${entry.seeds.length}x: ${key}`);
  console.log(lines.join('\n'));
}

module.exports = { judgeSource, MODES, TURNS };
// Required by another script, the file only lends its judgement.
if (require.main !== module) return;

// The judges themselves: a normaliser that stopped telling operators apart
// would pass every program. Each judge reads these pairs as different
// programs, and the rewrites the printer may make as the same.
test('each judge tells programs apart and lets the printer\'s rewrites pass', () => {
  const ts = options.parseWord({ language: 'ts' });
  const judges = {
    typescript: { read: (code) => typeScriptReading(code, 'ts').tree, typescript: true },
    babel: { read: (code) => peerParse(code, ts).tree, typescript: true },
    acorn: { read: (code) => estreeNormalize(acorn.parse(code, { ecmaVersion: 'latest' })), typescript: false },
  };
  const differ = [
    ['a - b', 'a + b'], ['a += b', 'a -= b'], ['a && b', 'a || b'], ['a ?? b', 'a || b'], ['a < b', 'a > b'],
    ['a in b', 'a instanceof b'], ['-a', '+a'], ['!a', '~a'], ['a++', 'a--'], ['++a', '--a'], ['a ** b', 'a * b'],
    ['let x: A | B', 'let x: A & B', 'ts'], ['let x: keyof A[]', 'let x: readonly A[]', 'ts'],
  ];
  const alike = [['(a + b) * (c)', '(a + b) * c'], ['x = true', 'x = !0'], ["o['p']", 'o.p']];
  for (const [name, judge] of Object.entries(judges)) {
    const both = (a, b) => {
      const trees = [judge.read(a), judge.read(b)];
      assert.ok(trees[0] && trees[1], `${name} reads ${a} and ${b}`);
      return trees;
    };
    for (const [a, b, language] of differ) {
      if (language === 'ts' && !judge.typescript) continue;
      assert.notStrictEqual(difference(...both(a, b)), undefined, `${name}: ${a} reads as ${b}`);
    }
    for (const [a, b] of alike) assert.strictEqual(difference(...both(a, b)), undefined, `${name}: ${a} against ${b}`);
  }
  // The peers' counts of statements agree, but where they read apart.
  const statements = (code) => [babelExpressionStatements(peerParse(code, ts).tree), typeScriptReading(code, 'ts').statements];
  assert.deepStrictEqual(statements('"use strict"; a; if (b) { c; }'), [3, 3]);
  assert.deepStrictEqual(statements('a < b<c>\n[d] > (e);'), [2, 1]);
});

// The judge of a tree the reader refuses: our parser's report of the code
// makes the refusal our parser's, and in TypeScript only where TypeScript's
// parser or binder reports the code too (or our report is of JavaScript's
// grammar or our own rules alone). Through a reader that refuses every
// tree, a type named by a word strict code reserves (which @babel/parser
// reads, and our checks report) is our parser's refusal where a stand-in
// TypeScript reports it, and the reader's fault where TypeScript reads it;
// a bare super() is our parser's refusal, by JavaScript's grammar, and so in
// JavaScript.
test('a refused tree whose code TypeScript reads is the reader\'s fault', () => {
  const mode = TURNS.find((t) => t.tree);
  const kinds = (language, source = '"use strict"; let v: package;') =>
    judgeSource(source, language, 'script', [mode]).faults.map((f) => f.kind);
  const printTree = zelk.printTree;
  const verdict = typeScriptJudge.typeScriptVerdict;
  const reporting = (messages) => (code, language, settings) => ({ ...verdict(code, language, settings), messages });
  try {
    zelk.printTree = () => {
      throw new Error('zelk: the tree is malformed');
    };
    typeScriptJudge.typeScriptVerdict = reporting(['a stand-in report']);
    assert.deepStrictEqual(kinds('ts'), ['our parser refuses the input']);
    typeScriptJudge.typeScriptVerdict = reporting([]);
    assert.deepStrictEqual(kinds('ts'), ['printTree refuses the tree']);
    assert.deepStrictEqual(kinds('ts', 'super();'), ['our parser refuses the input']);
    assert.deepStrictEqual(kinds('js', 'super();'), ['our parser refuses the input']);
  } finally {
    zelk.printTree = printTree;
    typeScriptJudge.typeScriptVerdict = verdict;
  }
});

/// Judges each TypeScript source that both peers read: none may print, in
/// any mode, to another program; at least `least` are judged.
function expectFormsPrintBack(sources, least) {
  const faults = [];
  let judged = 0;
  for (const source of sources) {
    const result = judgeSource(source, 'ts', 'module', MODES);
    if (result.rejected) continue;
    judged++;
    for (const f of result.faults) faults.push(`${JSON.stringify(source)} (${f.mode}): ${f.kind}: ${JSON.stringify(f.output)} ${f.message}`);
  }
  assert.ok(judged >= least, `${judged} forms judged`);
  assert.deepStrictEqual(faults, []);
}

// A type assertion that a try at type arguments after "<" or "<<" reaches:
// what TypeScript reads of it turns on the type's shape, the operand's
// first token and the parentheses around either.
test('type assertions a try at type arguments reaches print to the programs they were', () => {
  const types = ['`${any}`', '`a${b}`', 'readonly [null]', 'readonly A[]', 'any["t"]', 'A["t"]["u"]', 'T<1>', 'T<A>',
    '{a: 1}', '[a]', '"s"', '1', 'A', 'keyof A', 'A[]', 'A | B', '() => A', 'new () => A', 'typeof a', 'unique symbol',
    'A extends B ? C : D', '-1', 'null', 'this', 'A.B', 'import("a")', '{[K in A]: B}', 'asserts x', 'asserts x is A',
    '[a: A]', '(A)', 'void', 'infer U', 'keyof A[]', 'A!', '?A', 'symbol', 'readonly [a: A]', '`${A}`[]', 'out', 'in',
    'const', '(`${any}` | any) & number', '(A | B)[]', '(`${any}` | any)[]', '(() => A)[]', '(new () => A) | B',
    'T<out<any>, any>', 'T<A<B>, C<D>>', 'T<A, B>', 'T<A[], B>', 'T<A.B<C>, D>'];
  const sources = [];
  for (const op of ['<', '<<']) {
    for (const t of types) {
      for (const e of ['/[/]/', '``', '(x)', 'x', '`a${b}`']) {
        sources.push(`a ${op} (<${t}>${e}).q;`, `a ${op} (<(${t})>${e}).q;`, `a ${op} ((<${t}>${e})).q;`,
          `a ${op} <${t}>${e};`, `a ${op} <(${t})>${e};`, `f(a ${op} (<(${t})>${e}).q, c > (d));`);
      }
    }
  }
  expectFormsPrintBack(sources, 500);
});

// `new` with type arguments where such a try reaches it: TypeScript reads
// "new (" as a constructor type's parameters.
test('constructions with type arguments a try at type arguments reaches print to the programs they were', () => {
  const places = [(x) => `a < [${x} ? y : s];`, (x) => `a < (${x} < b), c > (d);`, (x) => `a << [${x}, c > (d)];`,
    (x) => `a << (${x}).q > (z);`, (x) => `a < [(${x}), c > (d)];`];
  const sources = [];
  for (const place of places) {
    for (const targs of ['<T>', '<A & B>', '<A | B>', '<1>', '<A[]>', '<A<B>>', '<A.B>']) {
      for (const callee of ['x', 'x.y', 'this', '(x)', '((x))']) {
        for (const args of ['()', '(z)', '']) sources.push(place(`new ${callee}${targs}${args}`));
      }
    }
  }
  expectFormsPrintBack(sources, 100);
});

// An object literal after "<<", which such a try reads as a pattern among
// parameters or, in two pairs of parentheses, as a type literal, with a
// comparison for a value and a ">" in a later computed key.
test('object literals a try at type arguments reaches print to the programs they were', () => {
  const rights = ['``', 'b', '1', 'b.c', 'f()', 'f(x)', 'a.b()', 'new F()', 'b[c]', 'b!', '-b', '!b', 'typeof b', 'b++',
    '(() => b)', '/r/', 'this', 'null', 'true', 'f()()', 'f()[0]', 'f()!', 'import("x")', '[b]', '(b, c)'];
  const sources = [];
  for (const r of rights) {
    for (const value of [`(y < ${r})`, `y < ${r}`, `(y << ${r})`]) {
      sources.push(`d << ({of: ${value}, [t > (c >>= a)]: k} << a);`, `d << (({of: ${value}, [t > (c >>= a)]: k}) << a);`,
        `d << ({of: ${value}, [t > \`\`]: k});`);
    }
  }
  expectFormsPrintBack(sources, 50);
});

test('generated programs print to the programs they were', () => {
  const result = run({ seed: SEED, count: COUNT, seconds: SECONDS });
  if (process.env.ZELK_GEN_STATS || SECONDS) printStats(result);
  const { stats, reports } = result;
  // The generator stays useful: most of what it draws is judged.
  assert.ok(stats.judged >= stats.programs * 0.7, `${stats.judged} of ${stats.programs} programs judged`);
  if (SECONDS) assert.strictEqual(reports.length, 0, `${reports.length} faults, each printed above with its seed`);
  else assert.deepStrictEqual(reports, []);
});
