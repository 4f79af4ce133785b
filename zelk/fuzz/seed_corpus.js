#!/usr/bin/env node
// Seeds the fuzz corpora: small pieces of real sources (examples/ and the
// large packages in node_modules), cut at line breaks, each prefixed with
// the option byte that matches its language. Deterministic, so repeated
// runs give the same seeds.
'use strict';
const fs = require('fs');
const path = require('path');

const [root, nodeModules, out] = process.argv.slice(2);
const parseDir = path.join(out, 'parse');
const lexDir = path.join(out, 'lex');
const treeDir = path.join(out, 'tree');
fs.mkdirSync(parseDir, { recursive: true });
fs.mkdirSync(lexDir, { recursive: true });
fs.mkdirSync(treeDir, { recursive: true });

// Mirrors decodeOptions in fuzz_options.h.
function optionByte({ language = 0, sourceType = 0, keepParens = 0, comments = 0, tokens = 0 }) {
  let rest = (tokens & 1) * 3 + (comments % 3);
  rest = (rest << 1) | (keepParens & 1);
  rest = rest * 3 + (sourceType % 3);
  return rest * 5 + (language % 5);
}

let seed = 12345;
function random(n) {
  seed = (seed * 1103515245 + 12345) & 0x7fffffff;
  return seed % n;
}

const languageOf = (file) =>
  file.endsWith('.d.ts') ? 4 : file.endsWith('.tsx') ? 3 : file.endsWith('.jsx') ? 2 : file.endsWith('.ts') ? 1 : 0;

let count = 0;
function write(language, text) {
  const body = Buffer.from(text);
  const options = optionByte({
    language,
    sourceType: random(3),
    keepParens: random(2),
    comments: random(3),
    tokens: random(2),
  });
  fs.writeFileSync(path.join(parseDir, `seed-${count}`), Buffer.concat([Buffer.from([options]), body]));
  fs.writeFileSync(path.join(lexDir, `seed-${count}`), Buffer.concat([Buffer.from([random(8)]), body]));
  // The tree fuzzer: the same options, no damage yet (its mutations add it).
  fs.writeFileSync(path.join(treeDir, `seed-${count}`), Buffer.concat([Buffer.from([options, 0]), body]));
  ++count;
}

function cut(file, pieces) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch {
    return;
  }
  const lines = text.split('\n');
  const language = languageOf(file);
  if (text.length < 2000) write(language, text);
  for (let i = 0; i < pieces && lines.length > 0; ++i) {
    const start = random(lines.length);
    const piece = lines.slice(start, start + 3 + random(30)).join('\n');
    if (piece.length > 0 && piece.length < 3000) write(language, piece);
  }
}

function walk(dir, visit) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory() && entry.name !== 'node_modules') walk(full, visit);
    else if (entry.isFile()) visit(full);
  }
}

walk(path.join(root, 'examples'), (file) => {
  if (/\.(m?js|ts|tsx|jsx)$/.test(file)) cut(file, 20);
});
for (const file of [
  'lodash/lodash.js',
  'react-dom/cjs/react-dom-client.development.js',
  'react-dom/cjs/react-dom-server.node.development.js',
  'three/build/three.module.js',
  'typescript/lib/typescript.js',
  'typescript/lib/typescript.d.ts',
  'typescript/lib/lib.dom.d.ts',
  'typescript/lib/lib.es5.d.ts',
]) {
  cut(path.join(nodeModules, file), 250);
}

// Forms the packages above do not show: JSX, TypeScript in .ts/.tsx files.
const extra = [
  [2, 'const a = <div className="x" {...p}>{items.map((i) => <Item key={i} />)}&amp; text</div>;'],
  [2, 'function F() { return <><a.b.c d="e" f={<g/>}></a.b.c></>; }'],
  [3, 'const f = <T,>(x: T): JSX.Element => <div<string>>{x as any}</div>;'],
  [1, 'abstract class A<T extends object = {}> implements B { private readonly x?: T; constructor(public y: number) { super(); } }'],
  [1, 'enum E { a = 1, b } namespace N.M { export declare const z: typeof import("x"); } type T = { [K in keyof U]-?: U[K] extends (infer R)[] ? R : never };'],
  [1, 'let x = <number>y; let z = y satisfies Q as unknown as string[]; function f(this: Window, ...a: [b?: string]): asserts a is string {}'],
  [4, 'declare module "m" { export function f<T>(a: T): void; export default class {} } declare global { interface Array<T> { x: T } }'],
  [0, 'a: for (const [x, {y = 1, ...z}] of q) { if (x) continue a; else break; } label: { `t${`u${v}`}` }'],
  [0, 'class C extends (D) { static #p = 1; static { this.#p++; } get [k]() { return super.x?.(...a); } async *g() { yield* await 1; } }'],
  [0, '/* c */ // d\n<!-- e\n--> f\nx = /re[/]g/dgimsuyv; y = 0x1_0n + .5e-3 + 0o7 + 0b1;'],
];
for (const [language, text] of extra) write(language, text);
console.log(`seeded ${count} inputs into ${out}`);
