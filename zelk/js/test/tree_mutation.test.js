'use strict';
// Trees changed as a hostile caller changes them (tree_mutation.js) are
// refused as malformed or print as code that reads back as themselves, by
// our parser and by a peer's. `make test` runs a fixed set of seeds and
// sets every flag and enum value of the table; `make fuzz` runs random seeds
// for ZELK_MUTATION_SECONDS. One case is replayed with ZELK_MUTATION_SEED=n
// or ZELK_MUTATION_FLAG=spec (as a fault report prints it):
//
//   ZELK_MUTATION_SEED=1234 node zelk/js/test/tree_mutation.test.js
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const crypto = require('node:crypto');
const { zelk } = require('./helpers.js');
const mutation = require('./tree_mutation.js');
const peers = require('./tree_mutation_peers.js');
const { decode } = require('../decode.js');
const { bits: BITS } = require('../wire_format.js');
const { parseWord } = require('../options.js');

const CHECKS = parseWord({ runChecks: true });

const { setField } = mutation;

// A few seconds; `make fuzz` goes further at random seeds.
const FIXED_SEEDS = 30000;
const FLAG_INPUTS_PER_VALUE = 2;

// The edits a hostile caller makes that print as other code where the
// reader lets them through: each is refused, or prints as itself.
const TS = parseWord({ language: 'ts' });
const MODULE = parseWord({ sourceType: 'module' });
const slot = (path) => /^(\w+)(?:\[(\d+)\])?$/.exec(path).slice(1);
const get = (node, path) => {
  const [field, index] = slot(path);
  return index === undefined ? node.slots[field] : node.slots[field][Number(index)];
};
const set = (node, path, value) => {
  const [field, index] = slot(path);
  if (index === undefined) node.slots[field] = value;
  else node.slots[field][Number(index)] = value;
};
const swap = (a, pathA, b, pathB) => {
  const x = get(a, pathA);
  set(a, pathA, get(b, pathB));
  set(b, pathB, x);
  return `${pathA} and ${pathB} traded`;
};
const PLACEMENTS = ['leading', 'trailing', 'dangling'];
const comment = (model, node, kind, placement) => {
  const F = BITS.comment_flags;
  model.comments.push({ node, text: ' c', flags: ((kind === 'block' ? 1 : 0) << F.kind.firstBit) | (PLACEMENTS.indexOf(placement) << F.placement.firstBit) });
  return `a ${kind} comment ${placement}`;
};
const rename = (node, name) => {
  node.texts.name = name;
  return `renamed ${name}`;
};
const EDITS = [
  // Flags whose code means another tree.
  ['async cleared around await (a, b)', 'async function f(){ await (a, b); }', 0, (f) => setField(f('function'), 'async', false)],
  ['async cleared around await [1]', 'async function f(){ await [1]; }', 0, (f) => setField(f('function'), 'async', false)],
  ['async cleared around await /x/g', 'async function f(){ await /x/g; }', 0, (f) => setField(f('function'), 'async', false)],
  ['generator cleared around yield* a', 'function* g(){ yield* a; }', 0, (f) => setField(f('function'), 'generator', false)],
  ['for await in a function that is not async', 'function f(){ for (a of b); }', 0, (f) => setField(f('for_of_statement'), 'await', true)],
  ['an async getter', '({ get a() {} })', 0, (f) => setField(f('function'), 'async', true)],
  ['a generator setter', '({ set a(b) {} })', 0, (f) => setField(f('function'), 'generator', true)],
  ['a getter with a parameter', '({ set a(b) {} })', 0, (f) => setField(f('object_property'), 'kind', 'get')],
  ['a setter without one', 'class C { get a() {} }', 0, (f) => setField(f('method_definition'), 'kind', 'set')],
  ['yield* without an argument', 'function* g(){ yield }', 0, (f) => setField(f('yield_expression'), 'delegate', true)],
  ['an optional getter', 'class C { get a() { return 1; } }', TS, (f) => setField(f('method_definition'), 'optional', true)],
  ['an optional set signature', 'interface I { set a(v: T) }', TS, (f) => setField(f('ts_method_signature'), 'optional', true)],
  ['declare on a class expression', 'x = class {}', TS, (f) => setField(f('class_definition'), 'declare', true)],
  ['const on an infer type parameter', 'type T<X> = X extends infer U ? U : 1', TS, (f) => setField(f('ts_type_parameter', 1), 'const', true)],
  ['in on an infer type parameter', 'type T<X> = X extends infer U ? U : 1', TS, (f) => setField(f('ts_type_parameter', 1), 'in', true)],
  ['a phase on a named import', 'import { a } from "b"', MODULE, (f) => setField(f('import_declaration'), 'has_phase', true)],
  ['a defer phase on a default import', 'import a from "b"', MODULE, (f) => `${setField(f('import_declaration'), 'has_phase', true)}, ${setField(f('import_declaration'), 'phase', 'defer')}`],
  ['an optional binding in let', 'let x: T = 1', TS, (f) => setField(f('binding_identifier'), 'optional', true)],
  ['module "m2" made a namespace', 'declare module "m2" {}', TS, (f) => setField(f('ts_module_declaration'), 'keyword', 'namespace')],
  // Nodes where their context forbids them.
  ['yield moved into a function that is no generator', 'function* g(){ yield a } function f(){ b }', 0,
    (f) => swap(f('expression_statement', 0), 'expression', f('expression_statement', 1), 'expression')],
  ['await moved into a class field key of a module', 'async function f(){ await a } class C { [k] = 1 }', MODULE,
    (f) => swap(f('expression_statement'), 'expression', f('property_definition'), 'key')],
  ['await moved into a class field value of a module', 'async function f(){ await a } class C { k = 1 }', MODULE,
    (f) => swap(f('expression_statement'), 'expression', f('property_definition'), 'value')],
  ['yield moved into a class field key in a generator', 'function* g(){ yield a; class C { [k] = 1 } }', 0,
    (f) => swap(f('expression_statement'), 'expression', f('property_definition'), 'key')],
  ['new.target moved to the top level', 'function f(){ new.target } x', 0,
    (f) => swap(f('expression_statement', 0), 'expression', f('expression_statement', 1), 'expression')],
  ["an assignment's target and value traded", '[...a] = b', 0, (f) => swap(f('assignment_expression'), 'target', f('assignment_expression'), 'value')],
  ['a pattern as the right side of for-of', 'for ([a] of b);', 0, (f) => swap(f('for_of_statement'), 'left', f('for_of_statement'), 'right')],
  ['a pattern as a callee', '[a] = b; c()', 0, (f) => swap(f('assignment_expression'), 'target', f('call_expression'), 'callee')],
  ['a pattern as an array element', '[a] = b; [c]', 0, (f) => swap(f('assignment_expression'), 'target', f('array_expression'), 'elements[0]')],
  ['a pattern as a computed key', '[a] = b; ({ [c]: 1 })', 0, (f) => swap(f('assignment_expression'), 'target', f('object_property'), 'key')],
  ['a pattern as a superclass', '[a] = b; (class extends c {})', 0, (f) => swap(f('assignment_expression'), 'target', f('class_definition'), 'super_class')],
  ['an optional chain as an assignment target', 'a?.b; c = 1', 0,
    (f) => swap(f('expression_statement'), 'expression', f('assignment_expression'), 'target')],
  ['a member moved out of its optional chain', 'a?.b.c; d', 0,
    (f) => swap(f('member_expression', 0), 'object', f('expression_statement', 1), 'expression')],
  ['a default inside a default', 'function f(a = 1, b = 2) {}', 0, (f) => {
    set(f('assignment_pattern', 0), 'left', f('assignment_pattern', 1));
    f('formal_parameters').slots.params.pop();
    return 'the second parameter made the first one\'s target';
  }],
  ['a for-of head\'s declaration traded with a statement\'s', 'for (let a of b); let c = 1;', 0,
    (f) => swap(f('for_of_statement'), 'left', f('program'), 'statements[1]')],
  ['a const without an initializer', 'const a = 1', 0, (f) => {
    f('variable_declarator').slots.init = null;
    return 'initializer removed';
  }],
  ['a class declaration without a name', 'class A {}', 0, (f) => {
    f('class_definition').slots.id = null;
    return 'name removed';
  }],
  // Names.
  ['a name with an escape', 'a', 0, (f) => rename(f('identifier_reference'), '\\u0061')],
  ['a static field named prototype', 'class A { static x = 1 }', 0, (f) => rename(f('identifier_name'), 'prototype')],
  ['implements as a name in a class static block', 'class A { static { var x; } }', 0, (f) => rename(f('binding_identifier', 1), 'implements')],
  ['await as an async arrow\'s parameter', 'async (x) => 1', 0, (f) => rename(f('binding_identifier'), 'await')],
  ['an annotated name as an interface\'s name', 'interface a {} let b: string;', TS,
    (f) => swap(f('ts_interface_declaration'), 'id', f('variable_declarator'), 'id')],
  ['an annotated parameter as a function\'s name', 'function f(a: T) {}', TS, (f) => swap(f('function'), 'id', f('formal_parameter'), 'binding')],
  // TypeScript's types and declarations.
  ['a named tuple member inside a named member', 'type T = [a: string, b: number]', TS, (f) => {
    set(f('ts_named_tuple_member', 0), 'element_type', f('ts_named_tuple_member', 1));
    f('ts_tuple_type').slots.element_types.pop();
    return 'the second member made the first one\'s type';
  }],
  ['an optional type in a union in an optional type', 'type T = [number?, (number | string)?]', TS, (f) => {
    set(f('ts_union_type'), 'types[0]', f('ts_optional_type', 0));
    f('ts_tuple_type').slots.element_types.shift();
    return 'number? moved into the union';
  }],
  ['a number as an enum member\'s name', 'enum E { A = 1 }', TS, (f) => swap(f('ts_enum_member'), 'id', f('ts_enum_member'), 'initializer')],
  // Comments between a modifier and a name, where no line may end.
  ['a line comment between readonly and a defaulted name', 'class A { constructor(readonly x = 0) {} }', TS,
    (f, model) => comment(model, f('binding_identifier', 1), 'line', 'leading')],
  ['a block comment between override and a defaulted name', 'class A { constructor(protected override x: T = 0) {} }', TS,
    (f, model) => comment(model, f('binding_identifier', 1), 'block', 'leading')],
  ['a line comment between static and a field\'s name', 'class A { static x = 1 }', 0,
    (f, model) => comment(model, f('identifier_name'), 'line', 'leading')],
  ['a line comment between async and a method\'s name', 'class A { static async *m() {} }', 0,
    (f, model) => comment(model, f('identifier_name'), 'line', 'leading')],
  ['a line comment between readonly and an index signature', 'class A { static readonly [k: string]: T }', TS,
    (f, model) => comment(model, f('ts_index_signature'), 'line', 'leading')],
  ['a body moved into an ambient namespace', 'declare namespace N { function f(): void; } function g() {}', TS, (f) => {
    set(f('function', 0), 'body', get(f('function', 1), 'body'));
    set(f('function', 1), 'body', null);
    return 'g\'s body given to f';
  }],
];

// The shapes on which TypeScript's verdict is not taken (typeScriptQuirk in
// tree_mutation_peers.js), each beside a twin it still judges. TypeScript's
// parser must still refuse each shape: once it reads one, its row goes.
const TS_MODULE = TS | MODULE;
const readChecked = (code, word) => decode(zelk.parse(code, word | CHECKS), code);
const QUIRKS = [
  ['export type as = 1', 'export declare type as = 1'],
  ['import source x from "m"', 'import defer * as x from "m"'],
  ['const f = <in T,>(x: T) => x', 'const f = <out T,>(x: T) => x'],
  ['new import.meta.url("x")', 'new URL(import.meta.url)'],
];

const print = (arrays, input, word) =>
  Buffer.from(zelk.printTree(arrays.nodes, arrays.extra, arrays.comments, arrays.strings, input.source, input.word, word));

function tally(cases) {
  const log = new mutation.FaultLog();
  const counts = { refused: 0, printed: 0 };
  for (const c of cases) {
    const { verdict, report } = mutation.runCase(c);
    if (report !== null) log.add(report);
    else if (verdict.refused) counts.refused++;
    else counts.printed++;
  }
  return { log, counts };
}

const replaySeed = process.env.ZELK_MUTATION_SEED;
const replayFlag = process.env.ZELK_MUTATION_FLAG;
const fuzzSeconds = Number(process.env.ZELK_MUTATION_SECONDS ?? 0);

if (replaySeed !== undefined || replayFlag !== undefined) {
  test('the case replayed', () => {
    const pool = mutation.inputPool().inputs;
    const c = replaySeed !== undefined ? mutation.seededCase(Number(replaySeed), pool) : mutation.flagCase(replayFlag, pool);
    const { verdict, report } = mutation.runCase(c);
    console.log(`input (${c.input.origin}): ${JSON.stringify(c.input.source)}`);
    for (const m of c.mutations) console.log(`mutation: ${m.what}`);
    console.log(verdict.refused ? 'refused as malformed' : `printed (${c.mode.name}): ${JSON.stringify(verdict.code)}`);
    assert.strictEqual(report, null, report?.text);
  });
} else if (fuzzSeconds > 0) {
  // Random seeds until the time is up. The seed about to run is written to
  // ZELK_MUTATION_STATE first, so that a crash can be replayed; every
  // fault's seed goes to ZELK_MUTATION_LOG.
  test(`random seeds for ${fuzzSeconds}s`, () => {
    const pool = mutation.inputPool().inputs;
    const state = process.env.ZELK_MUTATION_STATE;
    const logFile = process.env.ZELK_MUTATION_LOG;
    if (logFile) fs.writeFileSync(logFile, '');
    const log = new mutation.FaultLog();
    const counts = { refused: 0, printed: 0 };
    const end = Date.now() + fuzzSeconds * 1000;
    let cases = 0;
    while (Date.now() < end) {
      for (let k = 0; k < 100; k++, cases++) {
        const seed = crypto.randomInt(2 ** 32 - 1);
        if (state) fs.writeFileSync(state, String(seed));
        const { verdict, report } = mutation.runCase(mutation.seededCase(seed, pool));
        if (report !== null) {
          log.add(report);
          if (logFile) fs.appendFileSync(logFile, `ZELK_MUTATION_SEED=${seed}: ${report.key}\n`);
        } else if (verdict.refused) {
          counts.refused++;
        } else {
          counts.printed++;
        }
      }
    }
    if (state) fs.rmSync(state, { force: true });
    console.log(`${cases} cases: ${counts.printed} printed, ${counts.refused} refused, ${log.count} faults`);
    assert.strictEqual(log.count, 0, log.summary());
  });
} else {
  test('the error-free inputs print as themselves, also from arrays written from a model', () => {
    const { inputs, candidates, unaccepted } = mutation.inputPool();
    assert.deepStrictEqual(unaccepted, []);
    assert.ok(inputs.length > 5000, `${inputs.length} of ${candidates} inputs (make setup installs the corpus)`);
    const word = mutation.PRINT_MODES[0].word;
    for (const input of inputs) {
      const again = mutation.arraysOf(mutation.modelOf(input.arrays));
      assert.ok(print(again, input, word).equals(print(input.arrays, input, word)), input.origin);
    }
  });

  test('edits that print as other code where the reader lets them through', () => {
    const faults = [];
    for (const [name, source, word, edit] of EDITS) {
      for (const mode of mutation.PRINT_MODES) {
        const { report } = mutation.runCase(mutation.editedCase(source, word, edit, mode));
        if (report !== null) faults.push(`${name}:\n${report.text}`);
      }
    }
    assert.deepStrictEqual(faults, []);
  });

  // The judge itself: one that compared no trees would pass every case, and
  // at the fixed seeds there is nothing to find. Through a printer that
  // writes another program, each of these is a fault.
  test('the judge reports a print that reads back as another tree', () => {
    const cases = [
      ['a + b', 'a - b'],
      ['x', 'y'],
      ['f(a)', 'f(a, b)'],
      ['async function f() {}', 'function f() {}'],
      ['if (a) b;', 'if (a) b; else c;'],
    ];
    const printTree = zelk.printTree;
    let printedAs;
    try {
      for (const [source, other] of cases) {
        const c = mutation.editedCase(source, 0, () => 'none');
        assert.ok(mutation.judge(c.model, c.input, c.mode).printed, source);
        printedAs = other;
        zelk.printTree = (nodes, extra, comments, strings, text, word, printWord) => zelk.printSource(printedAs, word, printWord);
        const verdict = mutation.judge(c.model, c.input, c.mode);
        zelk.printTree = printTree;
        assert.strictEqual(verdict.fault, 'our parser reads another tree', `${source} printed as ${other}`);
      }
    } finally {
      zelk.printTree = printTree;
    }
  });

  // Where a peer draws a tree otherwise than ours, the facts are drawn
  // alike rather than left out: both readings of each shape hold the facts
  // named, so the judge compares them, and an unmutated shape is no fault.
  test('the peers\' trees drawn as ours: dotted namespaces, typeof import, private methods', () => {
    const rows = [
      ['namespace N.M.O {}', TS_MODULE, ['ts_qualified_name@10-13', 'ts_qualified_name@10-15', 'ts_module_declaration:namespace@0-18']],
      ['declare module N.M { namespace P.Q {} }', TS_MODULE, ['ts_qualified_name@15-18', 'ts_qualified_name@31-34']],
      ['let x: typeof import("m").A<T>;', TS_MODULE, ['ts_type_query@7-30', 'ts_import_type@14-30']],
      ['let x: typeof import("m");', TS_MODULE, ['ts_type_query@7-25', 'ts_import_type@14-25']],
      ['let x: import("m").A;', TS_MODULE, ['ts_import_type@7-20']],
      ['class C { static #f() {} }', MODULE, ['method:method:true:false:false:false@10-24']],
      ['class C { async *#f() {} }', MODULE, ['method:method:false:false:true:true@10-24']],
      ['class C { static #f() {} }', TS_MODULE, ['method:method:true:false:false:false@10-24']],
    ];
    for (const [code, word, wanted] of rows) {
      const result = readChecked(code, word);
      assert.deepStrictEqual(result.diagnostics, [], code);
      assert.strictEqual(peers.judgePeer(code, word, result), null, code);
      const ts = word & TS;
      const ours = ts ? peers.typeScriptView(peers.ourFacts(result)) : peers.ourFacts(result);
      const theirs = ts ? peers.typeScriptView(peers.typeScriptReading(code, 'ts', true).facts)
        : peers.babelReading(code, { module: true }).facts;
      for (const fact of wanted) {
        assert.ok(ours.includes(fact), `${code}: ours lack ${fact} (${ours})`);
        assert.ok(theirs.includes(fact), `${code}: the peer's lack ${fact} (${theirs})`);
      }
    }
  });

  test('TypeScript\'s verdict is set aside only on the shapes its parser refuses', () => {
    const typescript = require('typescript');
    const refused = (code) => typescript.createSourceFile('a.ts', code, typescript.ScriptTarget.Latest, true,
      typescript.ScriptKind.TS).parseDiagnostics.length > 0;
    const read = (code) => decode(zelk.parse(code, TS_MODULE | CHECKS), code);
    for (const [shape, twin] of QUIRKS) {
      assert.deepStrictEqual(read(shape).diagnostics, [], shape);
      assert.notStrictEqual(peers.typeScriptQuirk(read(shape)), null, shape);
      assert.ok(refused(shape), `TypeScript's parser reads ${shape}`);
      assert.strictEqual(peers.typeScriptQuirk(read(twin)), null, twin);
      assert.strictEqual(peers.judgePeer(twin, TS_MODULE, read(twin)), null, twin);
    }
  });

  test('@babel/parser\'s verdict is set aside only on JSX names outside the BMP, which it refuses', () => {
    const JSX = parseWord({language: 'jsx'});
    const read = (code) => decode(zelk.parse(code, JSX | CHECKS), code);
    const shape = 'x = <a \u{1d49c}="b" />;';
    const twin = 'x = <a \u00e9="b" />;';
    assert.deepStrictEqual(read(shape).diagnostics, [], shape);
    assert.notStrictEqual(peers.babelQuirk(read(shape)), null, shape);
    assert.throws(() => require('@babel/parser').parse(shape, {plugins: ['jsx']}), shape);
    assert.strictEqual(peers.babelQuirk(read(twin)), null, twin);
    assert.strictEqual(peers.judgePeer(twin, JSX, read(twin)), null, twin);
  });

  test('every flag and enum value of every kind, set on the smallest inputs that have it', () => {
    const { log, counts } = tally(mutation.flagCases(mutation.inputPool().inputs, FLAG_INPUTS_PER_VALUE));
    assert.ok(counts.printed > 100 && counts.refused > 100, JSON.stringify(counts));
    assert.strictEqual(log.count, 0, log.summary());
  });

  // What the reader refuses, it refuses where our parser reports the code:
  // a third of the names of every input renamed to a word some code
  // reserves or reads as another form.
  test('a renamed name is refused only where our parser reports the code', () => {
    const log = new mutation.FaultLog();
    const random = mutation.randomSource(1);
    for (const input of mutation.inputPool().inputs) {
      for (const report of mutation.renameFaults(input, random, 1 / 3)) log.add(report);
    }
    assert.strictEqual(log.count, 0, log.summary());
  });

  // The rename judge itself: in TypeScript, a refusal our parser reports
  // stands only where TypeScript's parser or binder reports the code too.
  // Through a stand-in TypeScript that reads everything, each refused rename
  // of a TypeScript input is a fault, and of a JavaScript input none is.
  test('the rename judge reports a refusal where TypeScript reads the code', () => {
    const typeScriptJudge = require('./typescript_judge.js');
    const { toInput } = require('../encode.js');
    const ATTACH = parseWord({ attachComments: true });
    const inputOf = (source, word) => ({ source, word, origin: 'the judge\'s case', arrays: toInput(zelk.parse(source, word | ATTACH), source) });
    // Every name renamed to if.
    const everyName = { chance: () => true, pick: () => 'if', below: () => 0 };
    const typeScript = inputOf('let x = a!;', TS_MODULE);
    const javaScript = inputOf('let x = a;', MODULE);
    assert.deepStrictEqual(mutation.renameFaults(typeScript, everyName, 1), []);
    const verdict = typeScriptJudge.typeScriptVerdict;
    try {
      typeScriptJudge.typeScriptVerdict = (code, language, settings) => ({ ...verdict(code, language, settings), messages: [] });
      const keys = mutation.renameFaults(typeScript, everyName, 1).map((f) => f.key);
      assert.deepStrictEqual(keys, ['binding_identifier', 'identifier_reference']
        .map((kind) => `the reader and our parser refuse what TypeScript reads: ${kind} named if`));
      assert.deepStrictEqual(mutation.renameFaults(javaScript, everyName, 1), []);
    } finally {
      typeScriptJudge.typeScriptVerdict = verdict;
    }
  });

  test(`${FIXED_SEEDS} seeded mutations`, () => {
    const pool = mutation.inputPool().inputs;
    const cases = function* () {
      for (let seed = 1; seed <= FIXED_SEEDS; seed++) yield mutation.seededCase(seed, pool);
    };
    const { log, counts } = tally(cases());
    // Most mutations make trees the reader must refuse; enough must print.
    assert.ok(counts.printed > FIXED_SEEDS / 4, JSON.stringify(counts));
    assert.strictEqual(log.count, 0, log.summary());
  });
}
