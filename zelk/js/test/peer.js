'use strict';
// A peer parser's opinion of our printed code: @babel/parser reads the input
// and the printed output, and the two trees must be equal once positions,
// parentheses, comments and the rewrites of minify syntax are set aside; for
// TypeScript, TypeScript's parser must accept the output as it accepted the
// input. Our own parser would agree with our printer's mistakes; a peer does
// not.
const babel = require('@babel/parser');
const typescript = require('typescript');
const { zelk } = require('./helpers.js');
const { decodePrintResult } = require('../decode.js');
const options = require('../options.js');

// The names of a parse options word's source type and language.
const SOURCE_TYPES = Object.keys(options.sourceType);
const LANGUAGES = Object.keys(options.language);
const sourceTypeOf = (word) => SOURCE_TYPES[options.fieldOf(options.parseFields.sourceType, word)];
const languageOf = (word) => LANGUAGES[options.fieldOf(options.parseFields.language, word)];
const ATTACH = options.parseWord({ attachComments: true });

// The print options words every input is judged in.
const MINIFY_SYNTAX = options.printWord({ minifySyntax: true });
const MINIFY = options.printWord({ minifyWhitespace: true });
const ALL_COMMENTS = options.printWord({ commentMode: 'allComments' });
const INDENT2 = options.printWord({ indentWidth: 2 });
const MODES = [
  { name: 'pretty with comments', word: INDENT2 | ALL_COMMENTS },
  { name: 'minified', word: MINIFY },
  { name: 'minify syntax', word: MINIFY | MINIFY_SYNTAX },
];

const PLUGINS = {
  js: [],
  jsx: ['jsx'],
  ts: ['typescript'],
  tsx: ['typescript', 'jsx'],
  dts: [['typescript', { dts: true }]],
};
const SHARED_PLUGINS = ['explicitResourceManagement', ['decorators', { version: '2023-11' }], 'decoratorAutoAccessors',
  'deferredImportEvaluation', 'sourcePhaseImports'];

function peerOptions(parseWord) {
  const sourceType = sourceTypeOf(parseWord);
  const language = languageOf(parseWord);
  return {
    sourceType: sourceType === 'module' ? 'module' : 'script',
    allowReturnOutsideFunction: sourceType === 'commonjs',
    attachComment: false,
    // Checks beyond the grammar (an export of an undeclared name) become a
    // list of errors instead of a refusal; the output may have no other.
    errorRecovery: true,
    plugins: [...PLUGINS[language], ...SHARED_PLUGINS],
  };
}

// The errors the peer recovers from with the tree intact: checks beyond the
// grammar, which some inputs of the print tables fail on purpose. After any
// other the input's tree is the peer's guess.
const CHECKS = new Set(['ModuleExportUndefined', 'InvalidPrivateFieldResolution', 'SuperNotAllowed',
  'UnexpectedReservedWord', 'UnsupportedParameterDecorator', 'IncompatibleModifiers',
  'NonAbstractClassHasAbstractMethod', 'OverrideNotInSubClass']);

/// The peer's tree, the errors it recovered from (messages without
/// positions) and the comments, or the message of its refusal.
function peerParse(code, parseWord) {
  try {
    const file = babel.parse(code, peerOptions(parseWord));
    const errors = new Set(file.errors.map((e) => e.message.replace(/ \(\d+:\d+\)$/, '')));
    const guessed = file.errors.find((e) => !CHECKS.has(e.reasonCode));
    return { tree: normalize(file.program), errors, guessed: guessed && guessed.message, comments: file.comments };
  } catch (e) {
    return { error: e.message };
  }
}

// TypeScript's own parser reads TypeScript and JSX output as well: it must
// find no syntax error in it that it did not find in the input. Its JSX
// scanner reads "</" as a closing tag wherever it stands, where
// @babel/parser reads on.
const TS_FILES = {
  ts: ['a.ts', typescript.ScriptKind.TS],
  tsx: ['a.tsx', typescript.ScriptKind.TSX],
  dts: ['a.d.ts', typescript.ScriptKind.TS],
  jsx: ['a.jsx', typescript.ScriptKind.JSX],
};

function typeScriptErrors(code, parseWord) {
  const file = TS_FILES[languageOf(parseWord)];
  if (file === undefined) return new Set();
  const source = typescript.createSourceFile(file[0], code, typescript.ScriptTarget.Latest, false, file[1]);
  return new Set(source.parseDiagnostics.map((d) => typescript.flattenDiagnosticMessageText(d.messageText, ' ')));
}

const DROPPED = new Set(['start', 'end', 'loc', 'range', 'extra', 'leadingComments', 'trailingComments',
  'innerComments', 'comments', 'tokens', 'errors', 'shorthand']);

const IDENTIFIER_NAME = /^[\p{ID_Start}$_][\p{ID_Continue}$\u200c\u200d]*$/u;
const nameOfString = (node) =>
  node && node.type === 'StringLiteral' && IDENTIFIER_NAME.test(node.value) ? node.value : undefined;

const CLASS_MEMBERS = new Set(['ClassMethod', 'ClassPrivateMethod', 'ClassProperty', 'ClassAccessorProperty',
  'TSDeclareMethod', 'TSAbstractMethodDefinition']);
const OBJECT_MEMBERS = new Set(['ObjectProperty', 'ObjectMethod']);

/// Whether minify syntax may write this quoted key as a bare name: a name
/// that means the same member either way.
function keyMayBeBare(node, name) {
  if (!node.computed) return true;
  if (OBJECT_MEMBERS.has(node.type)) return name !== '__proto__';
  if (CLASS_MEMBERS.has(node.type)) {
    if (name === 'constructor') return node.static && node.type === 'ClassMethod';
    if (name === 'prototype') return !node.static;
    return true;
  }
  return false;
}

function normalizeFields(node) {
  const out = {};
  for (const key of Object.keys(node)) {
    if (!DROPPED.has(key)) out[key] = normalize(node[key]);
  }
  return out;
}

/// The tree with what may differ between an input and its print taken out.
function normalize(node) {
  if (Array.isArray(node)) return node.map(normalize);
  if (node === null || typeof node !== 'object') return node;
  switch (node.type) {
    case 'TSParenthesizedType':
      return normalize(node.typeAnnotation);
    case 'ParenthesizedExpression':
      return normalize(node.expression);
    case 'UnaryExpression':
      // Minify syntax writes true and false as !0 and !1.
      if (node.operator === '!' && node.argument.type === 'NumericLiteral' && (node.argument.value === 0 || node.argument.value === 1)) {
        return { type: 'BooleanLiteral', value: node.argument.value === 0 };
      }
      break;
    case 'TemplateElement':
      // Only a tag sees the raw text (minify syntax escapes "</script" in
      // the raw text of the others); a raw line end is always a line feed.
      return { type: node.type, tail: node.tail, value: { cooked: node.value.cooked } };
    case 'TaggedTemplateExpression': {
      const out = normalizeFields(node);
      out.quasi.quasis = node.quasi.quasis.map((q) => ({ ...normalize(q), raw: q.value.raw.replace(/\r\n?/g, '\n') }));
      return out;
    }
    default:
      break;
  }
  const out = normalizeFields(node);
  // A quoted name as a member or key reads as the bare name.
  if ((node.type === 'MemberExpression' || node.type === 'OptionalMemberExpression') && node.computed) {
    const name = nameOfString(node.property);
    if (name !== undefined) {
      out.computed = false;
      out.property = { type: 'Identifier', name };
    }
  }
  if ((CLASS_MEMBERS.has(node.type) || OBJECT_MEMBERS.has(node.type)) && node.key) {
    const name = nameOfString(node.key);
    if (name !== undefined && keyMayBeBare(node, name)) {
      out.computed = false;
      out.key = { type: 'Identifier', name };
    }
  }
  return out;
}

/// The first place where two normalized trees differ, as a path and the two
/// values there (cut short), or undefined.
function difference(a, b, path = '') {
  // A field the peer leaves out is one it sets to null elsewhere.
  if (a === b || (a == null && b == null)) return undefined;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) {
    return `${path}: ${JSON.stringify(a)} vs ${JSON.stringify(b)}`.slice(0, 300);
  }
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const key of keys) {
    const d = difference(a[key], b[key], `${path}.${key}${a.type && key !== 'type' ? `<${a.type}>` : ''}`);
    if (d !== undefined) return d;
  }
  return undefined;
}

function printWith(source, parseWord, printWord) {
  const attach = options.fieldOf(options.printFields.commentMode, printWord) !== 0 ? ATTACH : 0;
  return decodePrintResult(zelk.printSource(source, parseWord | attach, printWord), source);
}

/// Judges one input in every mode (and in `extraWords`, print words of its
/// own). Returns { skipped } when the input is not one both parsers accept,
/// else { faults }: one line for each mode whose output the peer refuses,
/// reads as another program, or that does not print again to itself.
function judge(source, parseWord, extraWords = []) {
  const input = peerParse(source, parseWord);
  if (input.error || input.guessed) return { skipped: `the peer refuses the input: ${input.error || input.guessed}` };
  const inputTypeScriptErrors = typeScriptErrors(source, parseWord);
  const faults = [];
  const modes = [...MODES, ...extraWords.filter((w) => !MODES.some((m) => m.word === w)).map((w) => ({ name: `word ${w}`, word: w }))];
  for (const { name, word } of modes) {
    const printed = printWith(source, parseWord, word);
    if (printed.diagnostics.length !== 0) return { skipped: `our parser reports ${printed.diagnostics[0].message}` };
    const output = peerParse(printed.code, parseWord);
    const error = output.error ?? [...output.errors].find((e) => !input.errors.has(e));
    if (error !== undefined) {
      faults.push(`${name}: the peer refuses ${JSON.stringify(printed.code)}: ${error}`);
      continue;
    }
    const tsError = [...typeScriptErrors(printed.code, parseWord)].find((e) => !inputTypeScriptErrors.has(e));
    if (tsError !== undefined) {
      faults.push(`${name}: TypeScript refuses ${JSON.stringify(printed.code)}: ${tsError}`);
      continue;
    }
    const d = difference(input.tree, output.tree);
    if (d !== undefined) {
      faults.push(`${name}: ${JSON.stringify(printed.code)} reads as another program at ${d}`);
      continue;
    }
    const again = printWith(printed.code, parseWord, word).code;
    // Comments may move once to a neighbour; then the text settles.
    const settled = options.fieldOf(options.printFields.commentMode, word) !== 0 ? printWith(again, parseWord, word).code : printed.code;
    if (again !== settled) faults.push(`${name}: ${JSON.stringify(printed.code)} prints again as ${JSON.stringify(again)}`);
  }
  return { faults };
}

module.exports = { judge, peerParse, printWith, difference, keyMayBeBare };
