'use strict';
// TypeScript's verdict on code, beside ours. TypeScript's parser and binder
// (not its checker) say whether code is TypeScript: what they report, our
// parser with its checks must report, and what they read, it must read
// without an error and the tree reader must take back. A few rules of our
// grammar that TypeScript leaves to its checker are ours to report alone
// (OWN_RULES).
//
// Not a test file of its own: typescript_verdicts.test.js, the sweep of the
// pinned TypeScript files, the generated programs and the tree mutation
// test judge by it.
const typescript = require('typescript');
const { zelk } = require('./helpers.js');
const { decode, decodePrintResult } = require('../decode.js');
const { toInput } = require('../encode.js');
const options = require('../options.js');

const CHECKS = options.parseWord({ runChecks: true });
const PRINT_MODES = [
  { name: 'pretty', word: options.printWord({}) },
  { name: 'minified', word: options.printWord({ minifyWhitespace: true }) },
];
const MALFORMED = 'zelk: the tree is malformed';

// Our diagnostics that TypeScript's checker, not its parser or binder,
// reports: the rules of JavaScript's grammar (a module reserves `await` in
// all its code, strict code `eval` and `arguments` as every binding's name,
// `super` and the meta properties stand only where they mean something), and
// a few of our grammar's own. On these alone we report what TypeScript's
// parser reads.
const OWN_RULES = [
  /^'await' is a reserved word in async functions and modules and cannot be used as (an|a binding) identifier$/,
  /^'(eval|arguments)' cannot be used as a binding identifier in strict mode$/,
  /^'let' is not allowed to be used as a name in 'let' or 'const' declarations$/,
  /^'super' can only be referenced in members of derived classes or object literal expressions$/,
  /^'super' can only be referenced in a derived class$/,
  /^Super calls are not permitted outside constructors or in nested functions inside constructors$/,
  /^'.*' is not a valid meta-property for keyword '(new|import)'$/,
  /^'new\.target' is only allowed in functions, class field initializers, and static blocks$/,
  /^Cannot use 'import\.meta' outside a module$/,
  /^'delete' cannot be called on an identifier in strict mode$/,
  /^'super' cannot be the target of a 'new' expression$/,
  /^The operand of an increment or decrement operator must be a variable or a property access$/,
  /^Binding patterns can only contain identifiers and nested patterns$/,
  // What a class implements or an interface extends is a name to us, which
  // TypeScript's parser reads as any expression; what `import A =` binds is
  // a binding's name.
  /^'(true|false|null|new|import|super)' is a reserved word and cannot be used as an identifier$/,
  /^'(this|true|false|null)' is a reserved word and cannot be used as a binding identifier$/,
  /^'declare' modifier can only appear on a property declaration$/,
  // TypeScript reads what follows as another construct.
  /^'implements' begins a clause of its own here$/,
  /^'static' modifier cannot appear on a constructor declaration$/,
  /^A required element cannot follow an optional element$/,
  /^A 'set' accessor cannot have a return type annotation$/,
  /^An implementation cannot be declared in ambient contexts$/,
];

const isOwnRule = (message) => OWN_RULES.some((rule) => rule.test(message));

const SCRIPT_KINDS = { ts: typescript.ScriptKind.TS, tsx: typescript.ScriptKind.TSX, dts: typescript.ScriptKind.TS };
const FILE_NAMES = { ts: 'a.ts', tsx: 'a.tsx', dts: 'a.d.ts' };

/// TypeScript's reading of `code` as `language` ('ts', 'tsx' or 'dts'):
/// { messages, module }, its parser's and binder's diagnostics and whether
/// it read a module. With `module` true the file is a module whatever it
/// holds, as our module source type is; otherwise TypeScript decides by its
/// imports and exports. `fileName` names the file (its extension tells a
/// declaration file).
function typeScriptVerdict(code, language, { module = false, fileName = FILE_NAMES[language] } = {}) {
  const settings = { languageVersion: typescript.ScriptTarget.Latest };
  if (module) settings.setExternalModuleIndicator = (file) => { file.externalModuleIndicator = true; };
  let file;
  try {
    file = typescript.createSourceFile(fileName, code, settings, true, SCRIPT_KINDS[language]);
    typescript.bindSourceFile(file, { target: typescript.ScriptTarget.Latest });
  } catch (e) {
    // Its parser fails an assertion on some inputs: it reads nothing.
    return { messages: [`TypeScript fails: ${e.message}`], module };
  }
  const messages = [...file.parseDiagnostics, ...file.bindDiagnostics]
    .map((d) => typescript.flattenDiagnosticMessageText(d.messageText, ' '));
  return { messages, module: file.externalModuleIndicator !== undefined };
}

/// The parse word of a language and source type.
const wordOf = (language, module) => options.parseWord({ language, sourceType: module ? 'module' : 'script' });

/// Our parse of `code` with the early-error checks: { buffer, messages }.
function ourVerdict(code, word) {
  const buffer = zelk.parse(code, word | CHECKS);
  return { buffer, messages: decode(buffer, code).diagnostics.map((d) => d.message) };
}

/// Whether our report is of a rule TypeScript leaves to its checker: the
/// first of our messages is (what follows it is its consequence).
const ownRulesOnly = (messages) => messages.length > 0 && isOwnRule(messages[0]);

/// Whether our parser's report of code the reader refuses stands: for
/// TypeScript, TypeScript's parser or binder reports the code too, or our
/// report is of our own rules alone. Null when it stands, else why not.
function refusalUnconfirmed(code, word, ourMessages) {
  const language = Object.keys(options.language)[options.fieldOf(options.parseFields.language, word)];
  if (!(language in SCRIPT_KINDS) || ownRulesOnly(ourMessages)) return null;
  const module = options.fieldOf(options.parseFields.sourceType, word) === options.sourceType.module;
  const theirs = exports.typeScriptVerdict(code, language, { module });
  if (theirs.messages.length > 0) return null;
  return `our parser reports "${ourMessages[0]}" where TypeScript's parser and binder read the code`;
}

/// Whether a clean parse reads back: "printTree" and "analyzeTree" take its
/// four arrays, and each print mode's code parses again, with the checks,
/// without a diagnostic to the same tree; with `typeScript` ({ language,
/// module }) TypeScript reads the printed code without a diagnostic too.
/// Null when it does, else what failed. `modes` defaults to pretty and
/// minified.
function readBackFailure(code, word, buffer, { typeScript = null, modes = PRINT_MODES } = {}) {
  // Required here: tree_mutation.js requires this file.
  const { modelOf, compareTrees } = require('./tree_mutation.js');
  const input = toInput(buffer, code);
  const base = word & ~CHECKS;
  const call = (f) => {
    try {
      return { value: f() };
    } catch (e) {
      return { error: e.message };
    }
  };
  const printed = modes.map((mode) =>
    call(() => zelk.printTree(input.nodes, input.extra, input.comments, input.strings, code, base, mode.word)));
  const analyzed = call(() => zelk.analyzeTree(input.nodes, input.extra, input.comments, input.strings, base));
  const refusals = [...(printed[0].error ? [`printTree: ${printed[0].error}`] : []),
    ...(analyzed.error ? [`analyzeTree: ${analyzed.error}`] : [])];
  if (refusals.length > 0) return refusals.join('; ');
  const root = modelOf(input).root;
  for (let m = 0; m < modes.length; m++) {
    const mode = modes[m];
    if (printed[m].error) return `printTree (${mode.name}): ${printed[m].error}`;
    const result = decodePrintResult(printed[m].value, code);
    if (result.diagnostics.length > 0) return `the printer reports (${mode.name}): ${result.diagnostics[0].message}`;
    const again = decode(zelk.parse(result.code, base | CHECKS), result.code);
    if (again.diagnostics.length > 0) {
      return `our parser reports the print (${mode.name}) ${JSON.stringify(result.code)}: ${again.diagnostics[0].message}`;
    }
    const difference = compareTrees(root, again);
    if (difference !== null) return `the print (${mode.name}) ${JSON.stringify(result.code)} reads as another tree: ${difference}`;
    if (typeScript !== null) {
      const theirs = exports.typeScriptVerdict(result.code, typeScript.language, { module: typeScript.module });
      if (theirs.messages.length > 0) {
        return `TypeScript reports the print (${mode.name}) ${JSON.stringify(result.code)}: ${theirs.messages[0]}`;
      }
    }
  }
  return null;
}

exports.MALFORMED = MALFORMED;
exports.OWN_RULES = OWN_RULES;
exports.PRINT_MODES = PRINT_MODES;
exports.typeScriptVerdict = typeScriptVerdict;
exports.wordOf = wordOf;
exports.ourVerdict = ourVerdict;
exports.ownRulesOnly = ownRulesOnly;
exports.isOwnRule = isOwnRule;
exports.refusalUnconfirmed = refusalUnconfirmed;
exports.readBackFailure = readBackFailure;
