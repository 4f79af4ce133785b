'use strict';
// Our parser against TypeScript's, row by row: TypeScript's parser and
// binder (the pinned package, asked at test time) say whether each snippet
// is TypeScript, and our parse with the early-error checks must report an
// error exactly when they do; a snippet both read without an error must
// read back (typescript_judge.js: "printTree" and "analyzeTree" take it, and
// its prints parse again to the same tree, for us and for TypeScript). A
// row marked `own` is one our grammar refuses where only TypeScript's
// checker does: TypeScript's parser and binder must read it, and we must
// report just that message.
//
// Rows are templates: `$w` stands for each word of WORDS, and each row is
// tried in each context of CONTEXTS (script, module, strict code, async
// functions, generators, ambient namespaces, declaration files). A template
// whose word row `x` TypeScript refuses in a context is not tried there.
// The source type is the one TypeScript reads the file as.
//
//   ZELK_TS_ROWS=regexp node zelk/js/test/typescript_verdicts.test.js   only the templates that match
const test = require('node:test');
const assert = require('node:assert');
const judge = require('./typescript_judge.js');

// Placeholders of a template, besides $w: `$d` is "declare " at the top of
// a declaration file, `$a ` "declare " but inside an ambient namespace,
// `$b` a body: ";" in ambient code, "{}" elsewhere.
const CONTEXTS = [
  { name: 'script', wrap: (s) => s, language: 'ts', top: true },
  { name: 'module', wrap: (s) => `${s}\nexport {};`, language: 'ts', top: true },
  { name: 'strict script', wrap: (s) => `"use strict";\n${s}`, language: 'ts', top: true },
  { name: 'async function', wrap: (s) => `async function af() {\n${s}\n}`, language: 'ts' },
  { name: 'generator', wrap: (s) => `function* gf() {\n${s}\n}`, language: 'ts' },
  { name: 'function of a module', wrap: (s) => `export function mf() {\n${s}\n}`, language: 'ts' },
  { name: 'ambient namespace', wrap: (s) => `declare namespace N {\n${s}\n}`, language: 'ts', top: true, ambient: true, inAmbient: true },
  { name: 'ambient namespace of a module', wrap: (s) => `declare namespace N {\n${s}\n}\nexport {};`, language: 'ts', top: true,
    ambient: true, inAmbient: true },
  { name: 'declaration file', wrap: (s) => s, language: 'dts', top: true, ambient: true, declarationTop: true },
  { name: 'declaration module', wrap: (s) => `${s}\nexport {};`, language: 'dts', top: true, ambient: true, declarationTop: true },
  { name: 'tsx module', wrap: (s) => `${s}\nexport {};`, language: 'tsx', top: true },
];

const RESERVED = ['if', 'class', 'default', 'function', 'new', 'import', 'this', 'typeof', 'void', 'null', 'true', 'in',
  'const', 'super', 'enum', 'with', 'var', 'export', 'extends', 'delete', 'false', 'instanceof', 'break'];
const HERITAGE_WORDS = { not: ['implements', 'extends'] };
const DECLARED_WORDS = { not: ['in', 'instanceof', 'extends'] };

const WORDS = [
  'x', 'ab',
  'await', 'yield',
  'let', 'static', 'implements', 'package', 'interface', 'private', 'protected', 'public',
  'eval', 'arguments',
  'if', 'class', 'default', 'function', 'new', 'import', 'this', 'typeof', 'void', 'null', 'true', 'in', 'const', 'super',
  'enum', 'with', 'var', 'export', 'extends', 'delete', 'false',
  'asserts', 'is', 'infer', 'keyof', 'type', 'declare', 'global', 'of', 'async', 'satisfies',
  'string', 'never', 'undefined', 'unique', 'readonly', 'abstract', 'as', 'module', 'namespace', 'out', 'accessor',
  'constructor', 'get', 'set', 'require', 'symbol', 'object', 'intrinsic', 'using', 'assert', 'instanceof', 'break',
];

// Each row: a template, or [template, { where, own, not, ourReading }],
// where `where` holds 'top' (not in a function body) or 'code' (not in
// ambient code); `own` is the message of our own rule the row is refused by
// first (what follows it is its consequence); `not` lists the words the
// template is not tried with, where TypeScript reads the word as another
// construct (`interface in {}` is an expression) or only its checker
// refuses what our grammar holds; `ourReading` marks a row our grammar reads
// where TypeScript's parser refuses it (it must, and we must read the row
// back).
const NAME_ROWS = [
  // The names of types, first of a dotted name or after a dot.
  '$dlet v: $w;', '$dlet v: $w.a;', '$dlet v: a.$w;', '$dlet v: a.$w.b;', '$dlet v: $w<T>;', '$dlet v: $w.a<T>;',
  '$dlet v: $w[];', '$dlet v: A | $w.a;', '$dlet v: A<$w.a>;', 'type A = $w.a;', 'type A = { a: $w.b };',
  // What typeof queries.
  '$dlet v: typeof $w;', '$dlet v: typeof $w.a;', '$dlet v: typeof a.$w;', '$dlet v: typeof $w<T>;',
  '$dlet v: typeof $w[];', '$dlet v: keyof typeof $w;', 'type A = { a: typeof $w };', 'type F = (a: typeof $w.a) => void;',
  // Import types.
  '$dlet v: import("a").$w;', '$dlet v: import("a").$w.b;', '$dlet v: import("a").a.$w;', '$dlet v: import("a").$w<T>;',
  '$dlet v: typeof import("a").$w;',
  // Tuple labels.
  'type A = [$w: T];', 'type A = [$w?: T];', 'type A = [...$w: T[]];', 'type A = [a: T, $w: U];',
  'type A = [a: T, ...$w: U[]];', 'type A = readonly [$w?: T];',
  // Predicates, in return types of functions, methods, arrows, function
  // types and signatures.
  '$dfunction f($w: unknown): $w is T $b', '$dfunction f($w: unknown): asserts $w $b',
  '$dfunction f($w: unknown): asserts $w is T $b', '$a function f($w: unknown): $w is T;',
  '$a function f($w: unknown): asserts $w is T;', '$dclass C { m($w: unknown): $w is T $b }',
  '$dclass C { static m($w: unknown): asserts $w $b }', ['({ m($w: unknown): $w is T { return true; } });', { where: 'code' }],
  ['let f = ($w: unknown): $w is T => true;', { where: 'code' }], ['let f = ($w: unknown): asserts $w => {};', { where: 'code' }],
  'type F = ($w: unknown) => $w is T;', 'type F = ($w: unknown) => asserts $w;', 'type F = ($w: unknown) => asserts $w is T;',
  'interface I { m($w: unknown): $w is T; }', 'type O = { ($w: unknown): asserts $w };', '$dlet f: ($w: unknown) => $w is T;',
  'interface I { ($w: unknown): asserts $w is T; }',
  // Type parameters.
  '$dfunction f<$w>() $b', 'type A<$w> = 1;', 'interface I<$w> {}', '$dclass C<$w> {}', '$dlet f: <$w>() => void;',
  'interface I<out $w> {}', '$dfunction f<const $w>() $b', 'type F = new <$w>() => void;', '$dclass C { m<$w>() $b }',
  'interface I { m<$w>(): void; }',
  // Mapped type keys.
  'type M = { [$w in K]: 1 };', 'type M = { readonly [$w in K]?: 1 };', 'type M = { [$w in K as $w]: 1 };',
  // infer.
  'type I<T> = T extends infer $w ? 1 : 0;', 'type I<T> = T extends infer $w extends string ? 1 : 0;',
  'type I<T> = T extends [infer $w] ? 1 : 0;', 'type I<T> = T extends (infer $w)[] ? 1 : 0;',
  'type I<T> = T extends { a: infer $w } ? 1 : 0;',
  // Parameters of function types, signatures and index signatures, and of
  // functions without a body.
  'type F = ($w: T) => void;', 'type F = new ($w: T) => void;', 'type F = (...$w: T[]) => void;', 'type F = ($w?: T) => void;',
  'type O = { ($w: T): void };', 'type O = { new ($w: T): O };', 'type O = { m($w: T): void };',
  'interface I { m($w: T): void; }', 'type O = { [$w: string]: T };', 'interface I { [$w: string]: T }',
  '$dclass C { [$w: string]: T }', '$dfunction f($w: T): void;', '$a function f($w: T): void;',
  '$dclass C { m($w: T): void; }', '$dclass C { constructor($w: T) $b }', '$dlet f: ($w: T) => void;',
  // Heritage clauses.
  ...['$dclass C implements $w {}', '$dclass C implements $w.I {}', '$dclass C implements a.$w {}',
    '$dclass C implements I, $w.I {}', 'interface I extends $w {}', 'interface I extends $w.I {}',
    'interface I extends a.$w {}', '$dclass C extends $w {}', '$a class C implements $w.I {}',
    '$dabstract class C implements $w.I {}'].map((t) => [t, HERITAGE_WORDS]),
  // A class extends an expression: `new.a` and `import.a` are JavaScript's.
  ['$dclass C extends $w.a {}', { not: ['implements', 'extends', 'new', 'import'] }],
  // The names import = reads.
  ['import A = $w.b;', { where: 'top' }], ['import A = a.$w;', { where: 'top' }], ['import A = a.$w.b;', { where: 'top' }],
  ['import $w = a.b;', { where: 'top' }], ['import A = $w;', { where: 'top' }],
  ['export as namespace $w;', { where: 'top' }],
  // Namespaces.
  ...['$dnamespace a.$w {}', '$dnamespace $w {}', '$dnamespace $w.a {}', '$dmodule a.$w {}', '$a namespace $w {}',
    '$a namespace a.$w {}', '$a module $w.a {}', '$a namespace $w {}\n$dlet v: $w.T;',
    // Declarations, declared or not.
    '$a type $w = 1;', '$a interface $w {}', '$a enum $w {}', '$a const enum $w {}', '$a class $w {}',
    '$a abstract class $w {}', '$a function $w(): void;', '$a const $w: number;', '$a let $w: number;',
    '$a var $w: number;', '$a class C { m($w: T): void; }', '$a class C { constructor($w: T); }',
    '$a function f<$w>(): void;', 'type $w = 1;', 'interface $w {}', '$denum $w {}', '$dclass $w {}',
    '$dfunction $w() $b', '$dlet $w: number;', '$dvar $w: number;', '$denum E { $w }'].map((t) => [t, DECLARED_WORDS]),
  // Names of values beside them, which strict code and modules reserve.
  ['function f() { var $w; }', { where: 'code' }], ['function f() { $w; }', { where: 'code', not: RESERVED }],
  ['let f = ($w) => 1;', { where: 'code' }], ['let f = function ($w: T) {};', { where: 'code' }],
  ['import * as $w from "a";', { where: 'top' }], ['import { a as $w } from "a";', { where: 'top' }],
  ['import $w from "a";', { where: 'top' }], ['import $w = require("a");', { where: 'top' }],
];

// Rows without a word.
const FIXED_ROWS = [
  // Literal types and their signs.
  '$dlet v: -1;', '$dlet v: +1;', '$dlet v: -1n;', '$dlet v: +1n;', '$dlet v: - 1;', '$dlet v: -0x1F;', '$dlet v: -1.5e3;',
  '$dlet v: -"a";', '$dlet v: -`a`;', '$dlet v: -(1);', '$dlet v: -true;', '$dlet v: --1;', '$dlet v: -\n1;',
  '$dlet v: -a;', '$dlet v: -1[];', '$dlet v: -1 | -2;', 'type A = [-1, -1n];', '$dlet v: 01;', '$dlet v: -01;',
  '$dlet v: -0b1;', '$dlet v: -1_000;', '$dlet v: -.5;',
  // Tuple members.
  ['type A = [A?, B];', { own: 'A required element cannot follow an optional element' }],
  ['type A = [a?: A, b: B];', { own: 'A required element cannot follow an optional element' }],
  ['type A = [A?, B, C?];', { own: 'A required element cannot follow an optional element' }],
  ['type A = [A?, ...B[], C];', { own: 'A required element cannot follow an optional element' }],
  'type A = [A, B?];', 'type A = [A?, B?];', 'type A = [A?, ...B[]];', 'type A = [...A[], B];', 'type A = [...A[], B?];',
  'type A = [...A[], ...B[]];', 'type A = [...a?: T[]];', 'type A = [...A?];',
  'type A = [...A[]?];', 'type A = [a: T, U];', 'type A = [T, a: U];', 'type A = [a?: T, ...b: U[]];', 'type A = [a: T?];',
  'type A = [a?: T?];', 'type A = [...a: T[], b?: U];', 'type A = [a?: T, b?: U];', 'type A = [];', 'type A = [,];',
  'type A = [A,];', 'type A = readonly [A?, B?];', 'type A = [(A | B)?];', 'type A = [A | B?];',
  'type A = [a: A, b?: B, ...c: C[]];', '$dlet x: [...a?: T[]];', 'type A = [...a: T];',
  ['type A = [a: ...T[]];', { own: "Expected a type, but found '...'" }],
  // Predicates whose parameter is this.
  '$dfunction f(this: unknown): asserts this is T $b', '$dfunction f(): asserts this $b', '$dfunction f(): this is T $b',
  'type A = asserts this;', 'type A = asserts this is T;', '$dclass C { m(): asserts this $b }',
  // Labels named by strict code's words, which ambient code does not reserve.
  'public: x;', 'static: { break static; }', 'l: { interface: while (1) continue interface; }',
  // asserts x alone takes postfix forms; with a type, the type takes them.
  'type A = asserts x[];', 'type A = asserts x[]!;', 'type A = asserts x["a"];', 'type A = asserts x | any;',
  '$dfunction f(x): asserts x[] $b', 'type A = asserts x is T[];', 'type A = asserts this[];',
  'type M = { [K in asserts as | any]: 1 };',
  // this is T in every place of a type.
  'type A = this is T;', 'type A<T> = this is T;', '$dlet v: this is T;', '$dlet v: Array<this is T>;',
  '$dlet v: (this is T)[];', '$dlet v: [this is T];', '$dlet v: [a: this is T];', '$dlet v: { a: this is T };',
  '$dlet v: A | (this is T);', '$dlet v: keyof (this is T);', 'type C<A> = A extends B ? this is T : 0;',
  'type C<A> = A extends (this is T) ? 1 : 0;', 'type M = { [K in A]: this is T };', '$dlet f: () => this is T;',
  '$dlet f: (a: this is T) => void;', '$dfunction f(a: this is T): void $b', '$dclass C { m(): this is T $b }',
  '$dclass C { p: this is T; }', 'interface I { m(): this is T; p: this is T; }', '$dlet v: this is T[];',
  '$dlet v: typeof this;', '$dlet v: typeof this.a;', ['class C { m() { let v = x as this is T; } }', { where: 'code' }],
  '$dlet v: readonly (this is T)[];', 'type F = new () => this is T;',
  // Setters with a return type.
  '$dclass C { set x(v): void $b }', ['({ set x(v): void {} });', { where: 'code' }], '$a class C { set x(v): void; }',
  '$dabstract class C { abstract set x(v): void; }', 'interface I { set x(v): void; }', 'type O = { set x(v): void };',
  '$dclass C { get x(): number $b }', '$dclass C { set x(v: number): number $b }', '$dclass C { static set x(v): void $b }',
  '$dclass C { set [k](v): void $b }', ['({ set x(v): any {} });', { where: 'code' }], '$dclass C { set x(v): asserts v $b }',
  ['class C { set #x(v): void {} }', { where: 'code' }], '$dclass C { declare set x(v): void; }',
  // declare under export default, and its neighbours.
  ['export default declare function f(): void;', { where: 'top' }], ['export default declare class C {}', { where: 'top' }],
  ['export default declare abstract class C {}', { where: 'top' }], ['export default declare interface I {}', { where: 'top' }],
  ['export default declare enum E {}', { where: 'top' }], ['export default declare namespace N {}', { where: 'top' }],
  ['export default declare const x: number;', { where: 'top' }], ['export default function f(): void;', { where: 'top' }],
  ['export default abstract class C {}', { where: 'top' }], ['export default interface I {}', { where: 'top' }],
  ['export default class C {}', { where: 'top' }], ['export declare function f(): void;', { where: 'top' }],
  ['export declare class C {}', { where: 'top' }], ['export default async function f(): Promise<void>;', { where: 'top' }],
  // `declare` stands before a declaration, as our grammar reads it.
  ['declare export function f(): void;', { where: 'top', own: "Expected ';' after the statement, but found 'export'" }], ['export default declare;', { where: 'top' }],
  ['export default declare\nfunction f() {}', { where: 'top code' }], ['export default abstract\nclass C {}', { where: 'top' }],
  ['export default enum E {}', { where: 'top' }],
  // Bodies in ambient code.
  ['declare function f() {}', { where: 'top', own: 'An implementation cannot be declared in ambient contexts' }],
  ['declare class C { m() {} }', { where: 'top' }],
  ['declare namespace M { function f() {} }', { where: 'top', own: 'An implementation cannot be declared in ambient contexts' }],
  // infer and what may follow it.
  'type X<T> = T extends infer U[] ? U : never;', 'type X<T> = T extends infer U! ? U : never;',
  ['x = a < c & infer\nb! > `t`;', { where: 'code' }], 'type X<T> = T extends infer U extends string[] ? U : never;',
  'type X<T> = T extends (infer U)[] ? U : never;', 'type X<T> = T extends infer U | 1 ? U : never;',
  'type X<T> = T extends [infer U?] ? U : never;', 'type X<T> = T extends keyof infer U ? U : never;',
  'type X<T> = T extends infer U? ? U : never;', 'type X<T> = T extends (infer U)! ? U : never;',
  // await and yield in types.
  ['var await; async function f() { let x: typeof await; }', { where: 'top code' }],
  ['function* g() { let x: typeof yield; }', { where: 'code' }],
  ['async function f() { let x: await; }', { where: 'code' }],
  // `await` and `yield` after a dot, where a namespace or `import =` reads
  // names, and in what a declaration declares in async code.
  'import A = a.await;', 'import A = a.yield;', 'namespace a.await {}', '$a namespace a.yield.b {}',
  '$dclass C extends await {}', '$a class C implements await {}',
  // Early errors of JavaScript beside types.
  ['delete (x);', { where: 'code' }], ['delete x;', { where: 'code' }], ['let f = (this) => 1;', { where: 'code' }],
  ['x = super.a;', { where: 'code' }], ['x = new.a;', { where: 'code' }], ['x = import.a;', { where: 'code' }],
  'interface I extends true<T> {}', 'interface I extends a.b<T> {}', '$dclass C implements true {}',
];

// The options of an import type, each in two places.
const IMPORT_OPTIONS = [
  '{ with: { a: "b" } }', '{ with: { "a": "b" } }', '{ with: {} }', '{ with: { a: 1 } }', '{ with: { a: b } }',
  '{ with: { a: "b", } }', '{ with: { a: "b" }, }', '{ assert: { "resolution-mode": "import" } }',
  '{ with: { "resolution-mode": "require" } }', '{ foo: 1 }', '{ with: {}, a: 1 }', '{ a: 1, with: {} }',
  '{ "with": {} }', '{ \'with\': { a: "b" } }', '{ with: 1 }', '{ with: "a" }', '{ with: { ...a } }', '{ ...a }', '{ with }',
  '{ with: { a } }', '{ with: { [a]: 1 } }', '{ with: { a() {} } }', '{ with: { get a() { return 1; } } }', '{}',
  '1', '"a"', 'a', '{ with: { a: -1 } }', '{ with: { a: `t` } }', '{ with: { 1: "a" } }', '{ with: { a: "b", a: "c" } }',
  '{ with: {}, with: {} }', '{ with: { a: "b" }, assert: {} }', '{ assert: {} }', '{ with: [] }',
  '{ with: { a: "b" } } as T', '{ with: { a: "b" + "c" } }', '{ with: { a: "\\u0062" } }', '{ [with]: {} }',
  '{ with: { a: "b" }; }', '{ with: { "a": "b"; } }', '{ with: { a: "b" } }, {}',
];
const IMPORT_ROWS = IMPORT_OPTIONS.flatMap((o) => [`$dlet v: import("a", ${o});`, `type A = typeof import("a", ${o}).b;`])
  .concat(['$dlet v: import();', '$dlet v: import("a", {}, {});']);
// Our grammar reads a comma after the argument or the options, which
// TypeScript's parser does not.
const IMPORT_COMMA_ROWS = ['$dlet v: import("a",);', '$dlet v: import("a", );',
  '$dlet v: import("a", { with: { a: "b" } }, );', 'type A = typeof import("a", { with: { a: "b" } }, ).b;']
  .map((t) => [t, { ourReading: true }]);

const rowsOf = (list) => list.map((row) => (typeof row === 'string' ? { template: row } : { template: row[0], ...row[1] }));

/// The code of a template in a context, with `word` for $w.
function codeOf(template, context, word) {
  const body = template
    .replaceAll('$d', context.declarationTop ? 'declare ' : '')
    .replaceAll('$a ', context.inAmbient ? '' : 'declare ')
    .replaceAll('$b', context.ambient ? ';' : '{}')
    .replaceAll('$w', word);
  return context.wrap(body);
}

const fits = (row, context) => !(row.where?.includes('top') && !context.top) && !(row.where?.includes('code') && context.ambient);

/// The verdicts of one row: null when we agree with TypeScript, else a
/// disagreement { kind, theirs, ours }.
function disagreement(code, language, own, ourReading = false) {
  const theirs = judge.typeScriptVerdict(code, language);
  const word = judge.wordOf(language, theirs.module);
  const ours = judge.ourVerdict(code, word);
  const first = { theirs: theirs.messages[0] ?? '-', ours: ours.messages[0] ?? '-' };
  if (own !== undefined) {
    if (theirs.messages.length > 0) return { kind: 'TypeScript refuses a row of our own rule', ...first };
    if (ours.messages[0] !== own) return { kind: `we report other than our own rule "${own}"`, ...first };
    return null;
  }
  if (ourReading && theirs.messages.length === 0) return { kind: 'TypeScript reads a row only our grammar reads', ...first };
  if (theirs.messages.length > 0 && ours.messages.length === 0 && !ourReading) {
    return { kind: 'we read what TypeScript refuses', ...first };
  }
  // JavaScript's grammar and our own rules (judge.OWN_RULES) report what
  // only TypeScript's checker does.
  if (theirs.messages.length === 0 && ours.messages.length > 0 && !judge.ownRulesOnly(ours.messages)) {
    return { kind: 'we refuse what TypeScript reads', ...first };
  }
  if (ourReading && ours.messages.length > 0) return { kind: 'we refuse a row our grammar reads', ...first };
  if (ours.messages.length > 0) return null;
  const failure = judge.readBackFailure(code, word, ours.buffer, { typeScript: { language, module: theirs.module } });
  return failure === null ? null : { kind: 'does not read back', ...first, ours: failure };
}

const selected = process.env.ZELK_TS_ROWS ? new RegExp(process.env.ZELK_TS_ROWS) : null;
const chosen = (rows) => rows.filter((row) => selected === null || selected.test(row.template));

/// Every row of `rows` in every context it fits: { rows, skipped, groups }
/// where groups maps "template | context | kind" to the disagreeing words
/// and the first row's messages.
function judgeRows(rows, words) {
  const groups = new Map();
  let count = 0;
  let skipped = 0;
  for (const row of chosen(rows)) {
    for (const context of CONTEXTS) {
      if (!fits(row, context)) continue;
      if (words !== null && judge.typeScriptVerdict(codeOf(row.template, context, 'x'), context.language).messages.length > 0) {
        skipped++;
        continue;
      }
      for (const word of words ?? ['']) {
        if (row.not?.includes(word)) continue;
        const code = codeOf(row.template, context, word);
        count++;
        const found = disagreement(code, context.language, row.own, row.ourReading);
        if (found === null) continue;
        const key = `${row.template} | ${context.name} | ${found.kind}`;
        if (!groups.has(key)) groups.set(key, { ...found, code, template: row.template, context: context.name, words: [] });
        groups.get(key).words.push(word);
      }
    }
  }
  return { count, skipped, groups };
}

/// The disagreements, compact: one entry per template, kind and list of
/// words, with the contexts it holds in, the code of the first and its
/// messages.
function report({ count, skipped, groups }) {
  const merged = new Map();
  for (const g of groups.values()) {
    const key = `${g.template} | ${g.kind} | ${g.words.join(' ')}`;
    if (merged.has(key)) merged.get(key).contexts.push(g.context);
    else merged.set(key, { ...g, contexts: [g.context] });
  }
  const disagreeing = [...groups.values()].reduce((n, g) => n + g.words.length, 0);
  const lines = [`${disagreeing} of ${count} rows disagree with TypeScript` +
    ` (${skipped} template contexts skipped, TypeScript refusing their row of x)`];
  for (const g of merged.values()) {
    const words = g.words.length === 1 && g.words[0] === '' ? '' : ` words [${g.words.join(' ')}]`;
    lines.push(`${g.kind}: ${JSON.stringify(g.code)}${words} in [${g.contexts.join(', ')}]` +
      `\n    TypeScript: ${g.theirs}\n    ours: ${g.ours}`);
  }
  return lines.join('\n');
}

test('names in every place TypeScript reads one, in every context, as TypeScript reads them', () => {
  const result = judgeRows(rowsOf(NAME_ROWS), WORDS);
  assert.ok(selected !== null || result.count > 20000, `${result.count} rows`);
  assert.strictEqual(result.groups.size, 0, report(result));
});

test('literal types, tuple members, predicates, setters, export default and infer, as TypeScript reads them', () => {
  const result = judgeRows(rowsOf(FIXED_ROWS), null);
  assert.strictEqual(result.groups.size, 0, report(result));
});

test('the options of import types, as TypeScript reads them', () => {
  const result = judgeRows(rowsOf([...IMPORT_ROWS, ...IMPORT_COMMA_ROWS]), null);
  assert.strictEqual(result.groups.size, 0, report(result));
});

// The judgement itself: a row TypeScript reads that we refuse, or the
// reverse, or a tree that does not read back, is each a disagreement.
test('the judgement tells each way of disagreeing', () => {
  assert.strictEqual(disagreement('let v: T;', 'ts'), null);
  assert.strictEqual(disagreement('type A = [A?, B];', 'ts', 'A required element cannot follow an optional element'), null);
  // Our own rules excuse a report of theirs alone, in a row not marked too.
  assert.strictEqual(disagreement('type A = [A?, B];', 'ts'), null);
  assert.strictEqual(disagreement('let v: T;', 'ts', 'A required element cannot follow an optional element').kind,
    'we report other than our own rule "A required element cannot follow an optional element"');
  // A row only our grammar reads.
  assert.strictEqual(disagreement('let v: import("a",);', 'ts', undefined, true), null);
  assert.strictEqual(disagreement('let v: T;', 'ts', undefined, true).kind, 'TypeScript reads a row only our grammar reads');
  assert.strictEqual(disagreement('let v: import("a", 1,);', 'ts', undefined, true).kind,
    'we refuse a row our grammar reads');
  const verdict = judge.typeScriptVerdict;
  const parse = judge.ourVerdict;
  try {
    judge.typeScriptVerdict = (code, language) => ({ ...verdict(code, language), messages: ['stand-in'] });
    assert.strictEqual(disagreement('let v: T;', 'ts').kind, 'we read what TypeScript refuses');
    judge.typeScriptVerdict = verdict;
    judge.ourVerdict = (code, word) => ({ ...parse(code, word), messages: ['stand-in'] });
    assert.strictEqual(disagreement('let v: T;', 'ts').kind, 'we refuse what TypeScript reads');
  } finally {
    judge.typeScriptVerdict = verdict;
    judge.ourVerdict = parse;
  }
  // A print that reads as another tree.
  const { zelk } = require('./helpers.js');
  const printTree = zelk.printTree;
  try {
    zelk.printTree = (nodes, extra, comments, strings, text, word, printWord) => zelk.printSource('let v: U;', word, printWord);
    assert.strictEqual(disagreement('let v: T;', 'ts').kind, 'does not read back');
  } finally {
    zelk.printTree = printTree;
  }
});
