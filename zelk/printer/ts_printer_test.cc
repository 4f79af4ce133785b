// The printer on TypeScript: types and their parentheses, declarations and
// signatures, the expressions that carry a type, the module forms, in
// pretty and minified output.
#include <gtest/gtest.h>

#include <vector>

#include "zelk/printer/printer.h"
#include "zelk/testing/print_cases.h"

namespace zelk {
namespace {

using testing::expectPrettyAndMinified;
using testing::expectPrinted;
using testing::moduleIn;
using testing::PrettyAndMinified;

constexpr uint32_t kPretty = printIndent(2);
constexpr uint32_t kMinified = print_minify_whitespace;
constexpr uint32_t kMinifiedSyntax = print_minify_whitespace | print_minify_syntax;
constexpr uint32_t kAllComments = print_all_comments;
constexpr uint32_t kLineComments = printComments(PrintCommentMode::line_comments);
constexpr uint32_t kBlockComments = printComments(PrintCommentMode::block_comments);
constexpr uint32_t kLegalComments = printComments(PrintCommentMode::legal_comments);

/// Every case as TypeScript in pretty output (indent 2) and minified output.
void expectBoth(const std::vector<PrettyAndMinified>& cases, Language language = Language::ts) {
  expectPrettyAndMinified(cases, moduleIn(language));
}

TEST(PrintTypeScriptTypes, ParenthesesByTypeLevel) {
  expectBoth({
      {"let x: A | (B & C)[] = y as T", "let x: A | (B & C)[] = y as T;", "let x:A|(B&C)[]=y as T"},
      {"type T = ((a: string) => void) | undefined", "type T = ((a: string) => void) | undefined;",
       "type T=((a:string)=>void)|undefined"},
      {"type T = (A | B)[] | T[][]", "type T = (A | B)[] | T[][];", "type T=(A|B)[]|T[][]"},
      // The array binds tighter than keyof.
      {"type T = keyof T[] | (keyof T)[]", "type T = keyof T[] | (keyof T)[];", "type T=keyof T[]|(keyof T)[]"},
      {"type T = A & (B | C) | A | B & C", "type T = A & (B | C) | A | B & C;", "type T=A&(B|C)|A|B&C"},
      {"type T = A & (B & C) & (() => D)", "type T = A & (B & C) & (() => D);", "type T=A&(B&C)&(()=>D)"},
      {"type T = keyof (A | B) | keyof keyof T | readonly string[] | unique symbol",
       "type T = keyof (A | B) | keyof keyof T | readonly string[] | unique symbol;",
       "type T=keyof(A|B)|keyof keyof T|readonly string[]|unique symbol"},
      // A lone member keeps its operator.
      {"type T = | A", "type T = | A;", "type T=|A"},
      {"type T = & A", "type T = & A;", "type T=&A"},
      {"type T = (new () => A)[] | (infer U)[]", "type T = (new () => A)[] | (infer U)[];",
       "type T=(new()=>A)[]|(infer U)[]"},
      // A predicate with a type reads it on; `asserts x` alone is primary.
      {"type T = (asserts x is A)[] | (asserts y)[] | (asserts z) | A",
       "type T = (asserts x is A)[] | asserts y[] | "
       "asserts z | A;",
       "type T=(asserts x is A)[]|asserts y[]|asserts z|A"},
  });
}

TEST(PrintTypeScriptTypes, ConditionalTypes) {
  expectBoth({
      {"type T = A extends B ? C : D", "type T = A extends B ? C : D;", "type T=A extends B?C:D"},
      // Nested in the check or extends position it is parenthesized; in the
      // false branch it chains.
      {"type T = (A extends B ? C : D) extends (E extends F ? G : H) ? I : J extends K ? L : M",
       "type T = (A extends B ? C : D) extends (E extends F ? G : H) ? I : J extends K ? L : M;",
       "type T=(A extends B?C:D) extends(E extends F?G:H)?I:J extends K?L:M"},
      {"type T = A extends infer U ? U : never", "type T = A extends (infer U) ? U : never;",
       "type T=A extends(infer U)?U:never"},
      {"type T = A extends [infer U extends string] ? U : B", "type T = A extends [infer U extends string] ? U : B;",
       "type T=A extends[infer U extends string]?U:B"},
      {"type T = A | B extends C ? D : E", "type T = A | B extends C ? D : E;", "type T=A|B extends C?D:E"},
      // The constraint of an infer type ends at the next "extends".
      {"type T = A extends [infer U extends (B extends C ? D : E)] ? U : F",
       "type T = A extends [infer U extends (B extends C ? D : E)] ? U : F;",
       "type T=A extends[infer U extends(B extends C?D:E)]?U:F"},
      {"type T = A extends [infer U extends B extends C ? D : E] ? U : F",
       "type T = A extends [(infer U extends B) extends C ? D : E] ? U : F;",
       "type T=A extends[(infer U extends B) extends C?D:E]?U:F"},
  });
}

TEST(PrintTypeScriptTypes, InferConstraintsHoldNoBareConditionalTypes) {
  // An infer constraint is read without conditional types up to the next
  // bracket: in the parameters and type parameters of a function type in it
  // too, not in its return type, type arguments, tuples or type literals.
  expectBoth({
      {"type A<T> = T extends (infer U extends ((x: A extends B ? C : D) => void)) ? U : 0",
       "type A<T> = T extends (infer U extends (x: (A extends B ? C : D)) => void) ? U : 0;",
       "type A<T>=T extends(infer U extends(x:(A extends B?C:D))=>void)?U:0"},
      {"type A<T> = T extends [infer U extends new (x?: B extends C ? D : E, ...y: F) => void] ? U : 0",
       "type A<T> = T extends [infer U extends new (x?: (B extends C ? D : E), ...y: F) => void] ? U : 0;",
       "type A<T>=T extends[infer U extends new(x?:(B extends C?D:E),...y:F)=>void]?U:0"},
      {"type A<T> = T extends [infer U extends (...y: B extends C ? D : E) => void] ? U : 0",
       "type A<T> = T extends [infer U extends (...y: (B extends C ? D : E)) => void] ? U : 0;",
       "type A<T>=T extends[infer U extends(...y:(B extends C?D:E))=>void]?U:0"},
      {"type A<T> = T extends [infer U extends <Q extends (B extends C ? D : E)>() => F extends G ? H : I] ? U : 0",
       "type A<T> = T extends [infer U extends <Q extends (B extends C ? D : E)>() => F extends G ? H : I] ? U : 0;",
       "type A<T>=T extends[infer U extends<Q extends(B extends C?D:E)>()=>F extends G?H:I]?U:0"},
      {"type A<T> = T extends [infer U extends <Q = (B extends C ? D : E)>() => F] ? U : 0",
       "type A<T> = T extends [infer U extends <Q = (B extends C ? D : E)>() => F] ? U : 0;",
       "type A<T>=T extends[infer U extends<Q=(B extends C?D:E)>()=>F]?U:0"},
      {"type A<T> = T extends [infer U extends (x: [B extends C ? D : E], y: X[F extends G ? H : I]) => J] ? U : 0",
       "type A<T> = T extends [infer U extends (x: [B extends C ? D : E], y: X[F extends G ? H : I]) => J] ? U : 0;",
       "type A<T>=T extends[infer U extends(x:[B extends C?D:E],y:X[F extends G?H:I])=>J]?U:0"},
      {"type A<T> = T extends [infer U extends (x: X<B extends C ? D : E>) => J] ? U : 0",
       "type A<T> = T extends [infer U extends (x: X<B extends C ? D : E>) => J] ? U : 0;",
       "type A<T>=T extends[infer U extends(x:X<B extends C?D:E>)=>J]?U:0"},
      {"type A<T> = T extends [infer U extends (x: A | (A extends B ? C : D)) => void] ? U : 0",
       "type A<T> = T extends [infer U extends (x: A | (A extends B ? C : D)) => void] ? U : 0;",
       "type A<T>=T extends[infer U extends(x:A|(A extends B?C:D))=>void]?U:0"},
      // Outside an infer constraint nothing changes.
      {"type A = <Q extends A extends B ? C : D>(x: A extends B ? C : D) => A extends B ? C : D",
       "type A = <Q extends A extends B ? C : D>(x: A extends B ? C : D) => A extends B ? C : D;",
       "type A=<Q extends A extends B?C:D>(x:A extends B?C:D)=>A extends B?C:D"},
  });
}

TEST(PrintTypeScriptTypes, AReferenceNamedAssertsBeforeAWord) {
  // "asserts" with a word after it on the line begins an assertion
  // predicate (an escape does not stop that): such a type is parenthesized,
  // and the name is written plainly everywhere.
  expectBoth({
      {"let y: asserts; y = (y as asserts) as T", "let y: asserts;\ny = y as (asserts) as T;",
       "let y:asserts;y=y as(asserts) as T"},
      {"x = (y satisfies A | asserts) satisfies T", "x = y satisfies (A | asserts) satisfies T;",
       "x=y satisfies(A|asserts) satisfies T"},
      {"x = (y as asserts) in z", "x = y as (asserts) in z;", "x=y as(asserts) in z"},
      {"x = y as asserts; z = y as asserts.b", "x = y as (asserts);\nz = y as asserts.b;",
       "x=y as(asserts);z=y as asserts.b"},
      {"type A = (asserts) extends B ? 1 : 2", "type A = (asserts) extends B ? 1 : 2;",
       "type A=(asserts) extends B?1:2"},
      {"type A = B extends asserts ? asserts : asserts", "type A = B extends asserts ? asserts : asserts;",
       "type A=B extends asserts?asserts:asserts"},
      {"type A = { [K in (asserts) as X]: 1 }", "type A = { [K in (asserts) as X]: 1; };",
       "type A={[K in(asserts) as X]:1}"},
      {"type A = { [K in asserts]: asserts }", "type A = { [K in asserts]: asserts; };",
       "type A={[K in asserts]:asserts}"},
      {"function f(): asserts {}", "function f(): asserts {}", "function f():asserts{}"},
  });
}

TEST(PrintTypeScriptTypes, MappedTypesOverFunctionTypesStandInParentheses) {
  // Where "({" or "([" could begin an arrow function's parameters,
  // TypeScript misreads a mapped type over a function or constructor type,
  // also deep in a type literal; in parentheses of its own it does not. A
  // mapped type without a value type reads alike with and without ";".
  testing::expectThreeModesPrintAgain(
      {
          {"({p: a as { [K in (v: T) => T] }}); x = [a satisfies { [K in new (v: T) => T as X]?: 1 }];",
           "({ p: a as ({ [K in (v: T) => T]; }) });\nx = [a satisfies ({ [K in new (v: T) => T as X]?: 1; })];",
           "({p:a as({[K in(v:T)=>T]})});x=[a satisfies({[K in new(v:T)=>T as X]?:1})]",
           "({p:a as({[K in(v:T)=>T]})});x=[a satisfies({[K in new(v:T)=>T as X]?:1})]"},
          {"() => ({ p: a as { q: { [K in <U>(v: U) => U] } } });",
           "() => ({ p: a as {\n  q: ({ [K in <U>(v: U) => U]; });\n} });", "()=>({p:a as{q:({[K in<U>(v:U)=>U]})}})",
           "()=>({p:a as{q:({[K in<U>(v:U)=>U]})}})"},
          {"type A = { [K in () => X] }; type B = { [K in X] } | { -readonly [K in X]-? };",
           "type A = ({ [K in () => X]; });\ntype B = { [K in X]; } | { -readonly [K in X]-?; };",
           "type A=({[K in()=>X]});type B={[K in X]}|{-readonly[K in X]-?}",
           "type A=({[K in()=>X]});type B={[K in X]}|{-readonly[K in X]-?}"},
      },
      moduleIn(Language::ts));
  // Its comments stand outside its parentheses, where they read back as its
  // own, also those that wait before it.
  testing::expectThreeModesPrintAgain(
      {
          {"new z /* c */< { readonly [K in () => unknown] }>; type Q = A | ( /* d */ { [K in () => unknown] } /* e */ "
           ");",
           "new z< /* c */ ({ readonly [K in () => unknown]; })>();\ntype Q = A | /* d */ ({ [K in () => unknown]; }) "
           "/* e "
           "*/;",
           "new z</* c */({readonly[K in()=>unknown]})>();type Q=A|/* d */({[K in()=>unknown]})/* e */;",
           "new z</* c */({readonly[K in()=>unknown]})>();type Q=A|/* d */({[K in()=>unknown]})/* e */;"},
      },
      moduleIn(Language::ts, kAllComments));
}

TEST(PrintTypeScriptTypes, TuplesMappedTypesAndOthers) {
  expectBoth({
      {"type T = [string?, name?: string, ...T[], (A | B)?, ...rest: A[]]",
       "type T = [string?, name?: string, ...T[], (A | B)?, ...rest: A[]];",
       "type T=[string?,name?:string,...T[],(A|B)?,...rest:A[]]"},
      {"type T = []", "type T = [];", "type T=[]"},
      {"type T = { readonly [K in keyof T]?: T[K] }", "type T = { readonly [K in keyof T]?: T[K]; };",
       "type T={readonly[K in keyof T]?:T[K]}"},
      {"type T = { +readonly [K in T as `a${K}`]+?: V }", "type T = { +readonly [K in T as `a${K}`]+?: V; };",
       "type T={+readonly[K in T as`a${K}`]+?:V}"},
      {"type T = { -readonly [K in T]-?: V }", "type T = { -readonly [K in T]-?: V; };",
       "type T={-readonly[K in T]-?:V}"},
      {"type T = { [K in T]? }", "type T = { [K in T]?; };", "type T={[K in T]?}"},
      {"type T = A<B<C>>", "type T = A<B<C>>;", "type T=A<B<C>>"},
      {"type T = typeof x<T> | typeof a.b", "type T = typeof x<T> | typeof a.b;", "type T=typeof x<T>|typeof a.b"},
      {"type T = import('a').B.C<D>", "type T = import('a').B.C<D>;", "type T=import('a').B.C<D>"},
      {"type T = typeof import('a')", "type T = typeof import('a');", "type T=typeof import('a')"},
      {"type T = true | -1 | 1n | 'a' | `a${B}c` | null | this | void",
       "type T = true | -1 | 1n | 'a' | `a${B}c` | null | this | void;",
       "type T=true|-1|1n|'a'|`a${B}c`|null|this|void"},
      {"type T = new (x: number) => Foo", "type T = new (x: number) => Foo;", "type T=new(x:number)=>Foo"},
      {"type T = abstract new <T>(...a: T[]) => T", "type T = abstract new <T>(...a: T[]) => T;",
       "type T=abstract new<T>(...a:T[])=>T"},
      {"type T = <T>(a?: T, [b]?: U) => void", "type T = <T>(a?: T, [b]?: U) => void;",
       "type T=<T>(a?:T,[b]?:U)=>void"},
      {"let a: ?string, b: string?, c: !T, d: T! = e, f: ?", "let a: ?string, b: string?, c: !T, d: T! = e, f: ?;",
       "let a:?string,b:string?,c:!T,d:T! =e,f:?"},
      // A postfix mark takes its type as T[] does.
      {"let a: (() => T)!, b: (new () => T)?, c: (A | B)!, d: (keyof T)?, e: (A extends B ? C : D)!",
       "let a: (() => T)!, b: (new () => T)?, c: (A | B)!, d: (keyof T)?, e: (A extends B ? C : D)!;",
       "let a:(()=>T)!,b:(new()=>T)?,c:(A|B)!,d:(keyof T)?,e:(A extends B?C:D)!"},
  });
}

TEST(PrintTypeScriptTypes, TypeParameters) {
  expectBoth({
      {"interface I<in out T extends U = V, W = X> {}", "interface I<in out T extends U = V, W = X> {}",
       "interface I<in out T extends U=V,W=X>{}"},
      {"interface I { m<const T>(): T }", "interface I {\n  m<const T>(): T;\n}", "interface I{m<const T>():T}"},
      // A modifier's word named before `extends` on its line is read as a
      // modifier: a line end keeps it the name.
      {"type U<accessor\nextends string, out\nextends T, in out\nextends V> = 1",
       "type U<accessor\nextends string, out\nextends T, in out\nextends V> = 1;",
       "type U<accessor\nextends string,out\nextends T,in out\nextends V>=1"},
      {"class A<async\n/* c */ extends B, readonly> {}", "class A<async\nextends B, readonly> {}",
       "class A<async\nextends B,readonly>{}"},
  });
}

TEST(PrintTypeScriptTypes, MinifySyntaxKeepsBooleanLiteralTypes) {
  // The literal type true stays a word, the expression becomes !0; numbers
  // are shortened in types as everywhere.
  expectPrinted("let a: true | 1.50 = true", "let a:true|1.5=!0", moduleIn(Language::ts, kMinifiedSyntax));
  expectPrinted("type T = [1000, false]", "type T=[1e3,false]", moduleIn(Language::ts, kMinifiedSyntax));
  // In a member's computed key @babel/parser reads a template as a template
  // literal type, where ${true} is a type and ${!0} none: the key keeps its
  // text.
  expectPrinted("interface I {new: number // c\n[`{${true}`]; [`${a[\"b\"]}`](): void} type T = {[`${false}`]: 1}",
                "interface I{new:number;[`{${true}`];[`${a[\"b\"]}`]():void}type T={[`${false}`]:1}",
                moduleIn(Language::ts, kMinifiedSyntax));
}

TEST(PrintTypeScriptTypes, ArrowTypeParameterListsGetATrailingComma) {
  // <T>(x) => x would read as a JSX tag in TSX; <T,> cannot. The arrow
  // printer asks for the comma in every language.
  std::vector<PrettyAndMinified> cases = {
      {"<T>(x: T) => x", "<T,>(x: T) => x;", "<T,>(x:T)=>x"},
      {"<T = unknown>() => 1", "<T = unknown,>() => 1;", "<T=unknown,>()=>1"},
      {"<const T>() => 1", "<const T,>() => 1;", "<const T,>()=>1"},
      {"<T extends object>(x: T) => x", "<T extends object>(x: T) => x;", "<T extends object>(x:T)=>x"},
      {"<T, U>() => 1", "<T, U>() => 1;", "<T,U>()=>1"},
      {"function f<T>() {}", "function f<T>() {}", "function f<T>(){}"},
  };
  expectBoth(cases);
  // In TSX <T> and <const T> open tags: the sources there need the comma.
  cases[0].source = "<T,>(x: T) => x";
  cases[2].source = "<const T,>() => 1";
  expectBoth(cases, Language::tsx);
}

TEST(PrintTypeScriptTypes, ArrowReturnTypesThatWereParenthesised) {
  // `(` after an arrow's `:` opened a type, not parameters: the type prints
  // without its parentheses. A function type there keeps its own `=>`.
  expectBoth({
      {"var v6 = (): ([(string)]) => asserts;", "var v6 = (): [string] => asserts;", "var v6=():[string]=>asserts"},
      {"switch (a) { case (): undefined is ([1n]) => a: }", "switch (a) {\ncase (): undefined is [1n] => a:\n}",
       "switch(a){case():undefined is[1n]=>a:}"},
      {"f((): ({ a: (b) }) => x)", "f((): {\n  a: b;\n} => x);", "f(():{a:b}=>x)"},
      {"async (x): ([a.b] | C) => x", "async (x): [a.b] | C => x;", "async(x):[a.b]|C=>x"},
      {"(): ([a, b]) => x => y", "(): ([a, b]) => x => y;", "():([a,b])=>x=>y"},
  });
}

TEST(PrintTypeScriptDeclarations, AliasesInterfacesAndSignatures) {
  expectBoth({
      // A reference named intrinsic at the left edge would read back as the
      // keyword type.
      {"type T = intrinsic", "type T = intrinsic;", "type T=intrinsic"},
      {"type T = intrinsic[] | A", "type T = (intrinsic[] | A);", "type T=(intrinsic[]|A)"},
      {"type T = A | intrinsic", "type T = A | intrinsic;", "type T=A|intrinsic"},
      {"type T = intrinsic<A>", "type T = (intrinsic<A>);", "type T=(intrinsic<A>)"},
      {"declare type T<A> = A", "declare type T<A> = A;", "declare type T<A>=A"},
      {"interface A extends B, C<T> { }", "interface A extends B, C<T> {}", "interface A extends B,C<T>{}"},
      {"declare interface A { a: string; readonly b?: number; [c]: d; 'e-f'(): void; [g](): h }",
       "declare interface A {\n  a: string;\n  readonly b?: number;\n  [c]: d;\n  'e-f'(): void;\n  [g](): h;\n}",
       "declare interface A{a:string;readonly b?:number;[c]:d;'e-f'():void;[g]():h}"},
      {"interface A { (x: A, ...rest: B[]): void; new <T>(x: T): Foo; new (): Bar }",
       "interface A {\n  (x: A, ...rest: B[]): void;\n  new <T>(x: T): Foo;\n  new (): Bar;\n}",
       "interface A{(x:A,...rest:B[]):void;new<T>(x:T):Foo;new():Bar}"},
      {"interface A { get x(): T; set x(v: T); get(): void; m?<U>(a?: U): asserts a is U }",
       "interface A {\n  get x(): T;\n  set x(v: T);\n  get(): void;\n  m?<U>(a?: U): asserts a is U;\n}",
       "interface A{get x():T;set x(v:T);get():void;m?<U>(a?:U):asserts a is U}"},
      {"interface A { f(): this is B; g(x): asserts x; readonly [k: string]: T, [k: number]: U }",
       "interface A {\n  f(): this is B;\n  g(x): asserts x;\n  readonly [k: string]: T;\n  [k: number]: U;\n}",
       "interface A{f():this is B;g(x):asserts x;readonly[k:string]:T;[k:number]:U}"},
      {"let a: { b: string, c(): void }", "let a: {\n  b: string;\n  c(): void;\n};", "let a:{b:string;c():void}"},
      {"let a: {}", "let a: {};", "let a:{}"},
  });
}

TEST(PrintTypeScriptDeclarations, EnumsAndNamespaces) {
  expectBoth({
      {"declare const enum E { A, B = 1, 'c' = (1, 2), ['d'] = 3 }",
       "declare const enum E {\n  A,\n  B = 1,\n  'c' = (1, 2),\n  ['d'] = 3\n}",
       "declare const enum E{A,B=1,'c'=(1,2),['d']=3}"},
      {"enum E {}", "enum E {}", "enum E{}"},
      {"declare module 'm' { var a: number }", "declare module 'm' {\n  var a: number;\n}",
       "declare module'm'{var a:number}"},
      {"declare module 'm'; a", "declare module 'm';\na;", "declare module'm';a"},
      {"namespace A.B.C { } module D {}", "namespace A.B.C {}\nmodule D {}", "namespace A.B.C{}module D{}"},
      {"declare global { interface W { a: b } }", "declare global {\n  interface W {\n    a: b;\n  }\n}",
       "declare global{interface W{a:b}}"},
  });
  // An enum member's string id follows the quote style.
  expectPrinted("enum E { 'a' }", "enum E{\"a\"}",
                moduleIn(Language::ts, kMinified | printQuotes(QuoteStyle::double_quotes)));
}

TEST(PrintTypeScriptDeclarations, AmbientInitializersKeepTheirWords) {
  // Where only literals may initialize, minify syntax writes no "!0".
  struct AmbientCase {
    const char* source;
    const char* expected;
    Language language;
  };
  const AmbientCase cases[] = {
      {"declare const a = true, b = false;", "declare const a=true,b=false", Language::ts},
      {"export declare class C { static readonly x = true }", "export declare class C{static readonly x=true}",
       Language::ts},
      {"declare namespace N { const b = false; namespace M { const c = true } }",
       "declare namespace N{const b=false;namespace M{const c=true}}", Language::ts},
      {"declare module 'm' { export const a = true }", "declare module'm'{export const a=true}", Language::ts},
      {"declare global { const g = true }", "declare global{const g=true}", Language::ts},
      {"export const a = true; export declare const b = false;", "export const a=true;export declare const b=false",
       Language::dts},
      // Outside them the words shorten as anywhere.
      {"namespace N { const b = true; declare const c = true; x = !b }",
       "namespace N{const b=!0;declare const c=true;x=!b}", Language::ts},
      {"declare class C { static readonly x = true } let y = true", "declare class C{static readonly x=true}let y=!0",
       Language::ts},
  };
  for (const AmbientCase& c : cases) expectPrinted(c.source, c.expected, moduleIn(c.language, kMinifiedSyntax));
}

TEST(PrintTypeScriptExpressions, ParenthesesAndBlanks) {
  expectBoth({
      {"a as B as C; a + (b as C); x = y as T; (a, b) as T", "a as B as C;\na + (b as C);\nx = y as T;\n(a, b) as T;",
       "a as B as C;a+(b as C);x=y as T;(a,b) as T"},
      {"a satisfies B; (a satisfies B) satisfies C", "a satisfies B;\na satisfies B satisfies C;",
       "a satisfies B;a satisfies B satisfies C"},
      {"for (var i = (a in b) as T;;);", "for (var i = (a in b) as T;;) ;", "for(var i=(a in b) as T;;);"},
      // TypeScript reads a `for` head's array literals with no `in`, under
      // a cast too; an object literal, a call or a "?" lets it in again.
      {"for ([y = (a in b) satisfies any, ...[z = (c in d)]] in a); for ([y = [(a in b)] as any] of a);",
       "for ([y = (a in b) satisfies any, ...[z = (c in d)]] in a) ;\nfor ([y = [(a in b)] as any] of a) ;",
       "for([y=(a in b) satisfies any,...[z=(c in d)]] in a);for([y=[(a in b)] as any] of a);"},
      {"for (x = [(a in b), ...(c in d), () => (e in f), g ? h : (i in j)];;); for ([{p: y = a in b}] of a);",
       "for (x = [(a in b), ...(c in d), () => (e in f), g ? h : (i in j)];;) ;\nfor ([{ p: y = a in b }] of a) ;",
       "for(x=[(a in b),...(c in d),()=>(e in f),g?h:(i in j)];;);for([{p:y=a in b}] of a);"},
      // So are an object literal's spreads and the parameters of a function
      // or method there.
      {"for ({q(v = (a in b)) {}, ...(c in d)};;); for (function(v = (a in b)) {};;); for (x = async (v = (a in b), "
       "...[w = (c in d)]) => 1;;);",
       "for ({ q(v = (a in b)) {}, ...(c in d) };;) ;\nfor (function(v = (a in b)) {};;) ;\nfor (x = async (v = (a "
       "in b), ...[w = (c in d)]) => 1;;) ;",
       "for({q(v=(a in b)){},...(c in d)};;);for(function(v=(a in b)){};;);for(x=async(v=(a in b),...[w=(c in "
       "d)])=>1;;);"},
      {"(a as any) = 1; (<T>a) = 2; a! = 3", "(a as any) = 1;\n(<T>a) = 2;\na! = 3;", "(a as any)=1;(<T>a)=2;a! =3"},
      // A cast target keeps its parentheses in patterns too, also before a
      // default.
      {"[(a as b) = c] = d; ({x: (a satisfies b) = c} = d); [(<T>a) = c] = d",
       "[(a as b) = c] = d;\n({ x: (a satisfies b) = c } = d);\n[(<T>a) = c] = d;",
       "[(a as b)=c]=d;({x:(a satisfies b)=c}=d);[(<T>a)=c]=d"},
      {"[...(a as b)] = c; ({...(a as b)} = c); for ((a as T) of b);",
       "[...a as b] = c;\n({ ...a as b } = c);\nfor ((a as T) of b) ;",
       "[...a as b]=c;({...a as b}=c);for((a as T) of b);"},
      {"-<T>x; <(a: T) => U>f; < <T>(a: T) => T>f", "-<T>x;\n<(a: T) => U>f;\n< <T>(a: T) => T>f;",
       "-<T>x;<(a:T)=>U>f;< <T>(a:T)=>T>f"},
      {"<abstract new <T>() => T>g", "<abstract new <T>() => T>g;", "<abstract new<T>()=>T>g"},
      {"a!; a!!; (a as T)!; x = (a as T)!", "a!;\na!!;\n(a as T)!;\nx = (a as T)!;", "a!;a!!;(a as T)!;x=(a as T)!"},
      {"f<T>; x = f<T>; (f<T>)<U>", "f<T>;\nx = f<T>;\n(f<T>)<U>;", "f<T>;x=f<T>;(f<T>)<U>"},
      // A ">" after a "<" comparison could close type arguments.
      {"a < (b as T) > c; (a as T) < b", "(a < (b as T)) > c;\n(a as T) < b;", "(a<(b as T))>c;(a as T)<b"},
  });
  // Beside member accesses, calls and `new`.
  expectBoth({
      {"(a as B).c; (a satisfies B)(); (<T>x).y; -<T>x.y", "(a as B).c;\n(a satisfies B)();\n(<T>x).y;\n-<T>x.y;",
       "(a as B).c;(a satisfies B)();(<T>x).y;-<T>x.y"},
      {"a!.b; a![0]; a!(); (a?.b)!; a?.b!.c; (a?.b)!.c", "a!.b;\na![0];\na!();\n(a?.b)!;\na?.b!.c;\n(a?.b)!.c;",
       "a!.b;a![0];a!();(a?.b)!;a?.b!.c;(a?.b)!.c"},
      {"(f<T>)(); (f<T>).x; (f<T>)!; f<T>?.(); new A<T>()", "(f<T>)();\n(f<T>).x;\n(f<T>)!;\nf<T>?.();\nnew A<T>();",
       "(f<T>)();(f<T>).x;(f<T>)!;f<T>?.();new A<T>()"},
      // new (f())!(): the call stays out of the callee's arguments.
      {"new (f()!)(); new (a.b!)()", "new (f())!();\nnew a.b!();", "new(f())!();new a.b!()"},
      {"class A extends (f<T>) implements B<C>, D.E {}", "class A extends (f<T>) implements B<C>, D.E {}",
       "class A extends(f<T>) implements B<C>,D.E{}"},
  });
  // The operand's trailing comment follows the keyword.
  expectPrinted("a /* c */ as T", "a as /* c */ T;", moduleIn(Language::ts, kPretty | kAllComments));
}

TEST(PrintTypeScriptExpressions, ForHeadsAreReadWithNoInUpToABracket) {
  // TypeScript reads a `for` head with no `in` into everything but
  // parentheses, arguments, computed names, templates, bodies, property
  // values and class fields: down a member access, call, tag, `new`, "!",
  // type arguments and prefix operators too, into a class's method
  // parameters and an element's expressions.
  testing::expectThreeModesPrintAgain(
      {
          {"for (({...(a in a)})``;;); for ([(a in c)]!.default of c); for ([(a in b)].x in c);",
           "for ({ ...(a in a) }``;;) ;\nfor ([(a in c)]!.default of c) ;\nfor (([(a in b)].x) in c) ;",
           "for({...(a in a)}``;;);for([(a in c)]!.default of c);for(([(a in b)].x) in c);",
           "for({...(a in a)}``;;);for([(a in c)]!.default of c);for(([(a in b)].x) in c);"},
          {"for (![(a in b)], new [(c in d)](), [(e in f)]()``, [(g in h)]<T>, <T>[(i in j)];;);",
           "for (![(a in b)], new [(c in d)](), [(e in f)]()``, [(g in h)]<T>, <T>[(i in j)];;) ;",
           "for(![(a in b)],new[(c in d)](),[(e in f)]()``,[(g in h)]<T>,<T>[(i in j)];;);",
           "for(![(a in b)],new[(c in d)](),[(e in f)]()``,[(g in h)]<T>,<T>[(i in j)];;);"},
          {"for (x = class extends [(a in b)] { constructor(private v = (c in d)) {} m(w = (e in f)) {} p = g in h; [i "
           "in j]() {} };;);",
           "for (x = class extends [(a in b)] {\n  constructor(private v = (c in d)) {}\n  m(w = (e in f)) {}\n  p = g "
           "in h;\n  [i in j]() {}\n};;) ;",
           "for(x=class extends[(a in b)]{constructor(private v=(c in d)){}m(w=(e in f)){}p=g in h;[i in j](){}};;);",
           "for(x=class extends[(a in b)]{constructor(private v=(c in d)){}m(w=(e in f)){}p=g in h;[i in j](){}};;);"},
          {"for (x = [class { set m(v = (a in b)) {} }], y = f(class { m(v = a in b) {} });;);",
           "for (x = [class {\n  set m(v = (a in b)) {}\n}], y = f(class {\n  m(v = a in b) {}\n});;) ;",
           "for(x=[class{set m(v=(a in b)){}}],y=f(class{m(v=a in b){}});;);",
           "for(x=[class{set m(v=(a in b)){}}],y=f(class{m(v=a in b){}});;);"},
      },
      moduleIn(Language::ts));
  // TypeScript's parser reads JSX so too, where the language would not.
  for (Language language : {Language::jsx, Language::tsx}) {
    testing::expectThreeModesPrintAgain(
        {
            {"for (x = <a b={(c in d)} {...(e in f)}>{(g in h)}{...(i in j)}<k l={[(m in n)]} /></a>;;);",
             "for (x = <a b={(c in d)} {...(e in f)}>{(g in h)}{...(i in j)}<k l={[(m in n)]} /></a>;;) ;",
             "for(x=<a b={(c in d)} {...(e in f)}>{(g in h)}{...(i in j)}<k l={[(m in n)]}/></a>;;);",
             "for(x=<a b={(c in d)} {...(e in f)}>{(g in h)}{...(i in j)}<k l={[(m in n)]}/></a>;;);"},
            {"for (x = <a b={f(c in d)} />, y = [(<a b={c in d} />)];;);",
             "for (x = <a b={f(c in d)} />, y = [<a b={(c in d)} />];;) ;",
             "for(x=<a b={f(c in d)}/>,y=[<a b={(c in d)}/>];;);",
             "for(x=<a b={f(c in d)}/>,y=[<a b={(c in d)}/>];;);"},
            {"for (x = [(a in b)].c, y = class { m(v = (c in d)) {} };;);",
             "for (x = [(a in b)].c, y = class {\n  m(v = (c in d)) {}\n};;) ;",
             "for(x=[(a in b)].c,y=class{m(v=(c in d)){}};;);", "for(x=[(a in b)].c,y=class{m(v=(c in d)){}};;);"},
        },
        moduleIn(language));
  }
  // JavaScript itself lets `in` in again there.
  testing::expectThreeModes(
      {{"for (x = [(a in b)].c, y = class { m(v = (c in d)) {} };;);",
        "for (x = [a in b].c, y = class {\n  m(v = c in d) {}\n};;) ;", "for(x=[a in b].c,y=class{m(v=c in d){}};;);",
        "for(x=[a in b].c,y=class{m(v=c in d){}};;);"}},
      moduleIn(Language::js));
}

TEST(PrintTypeScriptExpressions, WhatATypeWouldTakeFollowsItInParentheses) {
  // The type of `as` or `satisfies` would take a "|" or "&" after it as a
  // union or intersection, and a "?" as a nullable type; whatever the
  // operand ends with.
  testing::expectThreeModes(
      {
          {"x = (a as any) | 0", "x = (a as any) | 0;", "x=(a as any)|0", "x=(a as any)|0"},
          {"x = (a satisfies T) & b", "x = (a satisfies T) & b;", "x=(a satisfies T)&b", "x=(a satisfies T)&b"},
          {"x = (a as any) & -c", "x = (a as any) & -c;", "x=(a as any)&-c", "x=(a as any)&-c"},
          {"x = (a as T) | (b as U)", "x = (a as T) | b as U;", "x=(a as T)|b as U", "x=(a as T)|b as U"},
          {"x = b | (a as T)", "x = b | a as T;", "x=b|a as T", "x=b|a as T"},
          {"x = (b == a as T) | c", "x = (b == a as T) | c;", "x=(b==a as T)|c", "x=(b==a as T)|c"},
          {"x = (-a as T) | b", "x = (-a as T) | b;", "x=(-a as T)|b", "x=(-a as T)|b"},
          {"x = (a as T) ^ b; y = (a as T) || b; z = (a as T) ?? b",
           "x = a as T ^ b;\ny = a as T || b;\nz = a as T ?? b;", "x=a as T^b;y=a as T||b;z=a as T??b",
           "x=a as T^b;y=a as T||b;z=a as T??b"},
          {"x = (a as T) <= b; y = (a as T) << b; z = (a as T) > b",
           "x = (a as T) <= b;\ny = (a as T) << b;\nz = a as T > b;", "x=(a as T)<=b;y=(a as T)<<b;z=a as T>b",
           "x=(a as T)<=b;y=(a as T)<<b;z=a as T>b"},
          {"(a as any) ? --i : 0", "(a as any) ? --i : 0;", "(a as any)?--i:0", "(a as any)?--i:0"},
          {"(a satisfies T) ? b : c", "(a satisfies T) ? b : c;", "(a satisfies T)?b:c", "(a satisfies T)?b:c"},
          {"(a || b as T) ? c : d", "(a || b as T) ? c : d;", "(a||b as T)?c:d", "(a||b as T)?c:d"},
          {"(b == a as T) ? +c : d", "(b == a as T) ? +c : d;", "(b==a as T)?+c:d", "(b==a as T)?+c:d"},
          {"a ? b as T : c as U", "a ? b as T : c as U;", "a?b as T:c as U", "a?b as T:c as U"},
      },
      moduleIn(Language::ts));
}

TEST(PrintTypeScriptExpressions, TypeArgumentsBeforeAnOperatorThatStartsWithLessThan) {
  // "<" after type arguments would open more; in TSX @babel/parser reads
  // any "<" there as the start of an element, "<=" and "<<" too, also where
  // the type arguments end an operand.
  testing::expectThreeModesPrintAgain(
      {
          {"x = (a<T>) < b; y = (a<T>) <= b; z = (a<T>) << b", "x = (a<T>) < b;\ny = a<T> <= b;\nz = a<T> << b;",
           "x=(a<T>)<b;y=a<T><=b;z=a<T><<b", "x=(a<T>)<b;y=a<T><=b;z=a<T><<b"},
      },
      moduleIn(Language::ts));
  testing::expectThreeModesPrintAgain(
      {
          {"x = (a<T>) < b; y = (a<T>) <= b; z = (a<T>) << b", "x = (a<T>) < b;\ny = (a<T>) <= b;\nz = (a<T>) << b;",
           "x=(a<T>)<b;y=(a<T>)<=b;z=(a<T>)<<b", "x=(a<T>)<b;y=(a<T>)<=b;z=(a<T>)<<b"},
          {"x = (-a<T>) <= b; y = (c + a<T>) << b; z = c <= (a<T>) << b",
           "x = -(a<T>) <= b;\ny = c + (a<T>) << b;\nz = c <= (a<T>) << b;",
           "x=-(a<T>)<=b;y=c+(a<T>)<<b;z=c<=(a<T>)<<b", "x=-(a<T>)<=b;y=c+(a<T>)<<b;z=c<=(a<T>)<<b"},
          {"x = (a<T>) >= b; y = (a<T>) >> b; z = b <= a<T>", "x = (a<T>) >= b;\ny = (a<T>) >> b;\nz = b <= a<T>;",
           "x=(a<T>)>=b;y=(a<T>)>>b;z=b<=a<T>", "x=(a<T>)>=b;y=(a<T>)>>b;z=b<=a<T>"},
      },
      moduleIn(Language::tsx));
}

TEST(PrintTypeScriptExpressions, UpdateOperandsOfAssertionsAndTypeArguments) {
  // x! and f<T> take a left-hand side expression: b++! does not parse and
  // ++b! asserts b.
  testing::expectThreeModes(
      {
          {"(b++)!; (b--)!; (++b)!; (--b)!", "(b++)!;\n(b--)!;\n(++b)!;\n(--b)!;", "(b++)!;(b--)!;(++b)!;(--b)!",
           "(b++)!;(b--)!;(++b)!;(--b)!"},
          {"(b++)<T>; (--b)<T>", "(b++)<T>;\n(--b)<T>;", "(b++)<T>;(--b)<T>", "(b++)<T>;(--b)<T>"},
          {"(-b)!; (typeof b)!; (!b)<T>; (<T>b)!; (void b)<T>",
           "(-b)!;\n(typeof b)!;\n(!b)<T>;\n(<T>b)!;\n(void b)<T>;", "(-b)!;(typeof b)!;(!b)<T>;(<T>b)!;(void b)<T>",
           "(-b)!;(typeof b)!;(!b)<T>;(<T>b)!;(void b)<T>"},
          {"(await b)!; (await b)<T>", "(await b)!;\n(await b)<T>;", "(await b)!;(await b)<T>",
           "(await b)!;(await b)<T>"},
          {"(b!)++; ++b!; (b<T>).c++", "b!++;\n++b!;\n(b<T>).c++;", "b!++;++b!;(b<T>).c++", "b!++;++b!;(b<T>).c++"},
      },
      moduleIn(Language::ts));
}

TEST(PrintTypeScriptExpressions, PostfixOperatorsStayOnTheirOperandsLine) {
  // `as`, `satisfies`, `!`, "++" and the arrow of a typed arrow function may
  // not start a line: a line comment at the end of the operand follows them.
  struct CommentCase {
    const char* source;
    const char* expected;
  };
  const CommentCase cases[] = {
      {"(a + (b // c\n)) as T;", "a + b as // c\nT;"},
      {"x = (a + (b // c\n)) satisfies T;", "x = a + b satisfies // c\nT;"},
      {"x = (a // c\n) as T;", "x = a as // c\nT;"},
      {"x = (a // c\n)!;", "x = a! // c\n;"},
      {"x = (a.b // c\n)!;", "x = a.b! // c\n;"},
      {"x = (a /* c\n */)!;", "x = a! /* c\n */;"},
      {"x = (a /* c */)!;", "x = a! /* c */;"},
      {"x = (a as (T // c\n)) as U;", "x = a as T as // c\nU;"},
      {"x = (a as (T | U // c\n)) as V;", "x = a as T | U as // c\nV;"},
      {"x = (a as (() => T // c\n)) as U;", "x = a as () => T as // c\nU;"},
      {"f = (a): (T | U // c\n) => a;", "f = (a): T | U => // c\na;"},
      {"f = (): x is (T | U // c\n) => a;", "f = (): x is T | U => // c\na;"},
      {"(a.b // c\n)++;", "a.b++ // c\n;"},
      {"(a[b.c // c\n])++;", "a[b.c // c\n]++;"},
  };
  for (const CommentCase& c : cases)
    expectPrinted(c.source, c.expected, moduleIn(Language::ts, kPretty | kAllComments));
}

TEST(PrintTypeScriptExpressions, TrailingCommentsWhereTheyReadBack) {
  // As in JavaScript, a trailing comment goes where parsing the output
  // attaches it to what prints it at the same place again.
  testing::expectThreeModesPrintAgain(
      {
          // Moved onto a line of its own, a documentation comment's "*" lines
          // line up under it there.
          {"for ({static: x = /*\n   c7\n  */ a[readonly /**\n * c2\n */< // c6\n any>()]} of a) ;",
           "for ({ static: x = /*\n   c7\n  */ a[readonly<\n/**\n * c2\n */\n// c6\nany>()] } of a) ;",
           "for({static:x=/*\n   c7\n  */a[readonly<\n/**\n * c2\n */\n// c6\nany>()]} of a);",
           "for({static:x=/*\n   c7\n  */a[readonly<\n/**\n * c2\n */\n// c6\nany>()]} of a);"},
          // After "<" no node stands before them: they read back as the first
          // type's leading comments and are written as those are.
          {"export class C69 extends (+ d) // c74\n< any> {}", "export class C69 extends (+d)<\n// c74\nany> {}",
           "export class C69 extends(+d)<\n// c74\nany>{}", "export class C69 extends(+d)<\n// c74\nany>{}"},
          {"let {[a]: v1 = a?.declare // c2\n< boolean>()} = using;",
           "let { [a]: v1 = a?.declare<\n// c2\nboolean>() } = using;",
           "let{[a]:v1=a?.declare<\n// c2\nboolean>()}=using", "let{[a]:v1=a?.declare<\n// c2\nboolean>()}=using"},
          {"var [v18 = namespace[d] /*\n c19\n */< // c23\n () => any>] = a;",
           "var [v18 = namespace[d]<\n/*\n c19\n */\n// c23\n() => any>] = a;",
           "var[v18=namespace[d]<\n/*\n c19\n */\n// c23\n()=>any>]=a",
           "var[v18=namespace[d]<\n/*\n c19\n */\n// c23\n()=>any>]=a"},
          {"let v36 = (unique as (() => undefined /* c40 */))< any>();",
           "let v36 = (unique as () => undefined)< /* c40 */ any>();",
           "let v36=(unique as()=>undefined)</* c40 */any>()", "let v36=(unique as()=>undefined)</* c40 */any>()"},
          // A parameter list is no node of its parent's: before "(" they stay the
          // name's.
          {"function v30(v0: {\nset \"'\" // c37\n(v38);\n}) ;",
           "function v30(v0: {\n  set \"'\" // c37\n  (v38);\n});", "function v30(v0:{set\"'\"// c37\n(v38)})",
           "function v30(v0:{set\"'\"// c37\n(v38)})"},
          // No line may end before "?", "!", "]" of T[] or "++": the comments
          // follow it.
          {"interface I1 { (): undefined is [module /* c2 */?]; }",
           "interface I1 {\n  (): undefined is [module? /* c2 */];\n}",
           "interface I1{():undefined is[module?/* c2 */]}", "interface I1{():undefined is[module?/* c2 */]}"},
          {"class C { x? // c\n; y! // d\n: T; }", "class C {\n  x? // c\n  ;\n  y! // d\n  : T;\n}",
           "class C{x?// c\n;y!// d\n:T}", "class C{x?// c\n;y!// d\n:T}"},
          {"var v29 = /** c31 */ (/** c30 */ false())!;", "var v29 = /** c31 */ /** c30 */ false()!;",
           "var v29=/** c31 */ /** c30 */false()!", "var v29=/** c31 */ /** c30 */false()!"},
          {"type A = (B // c\n)[];", "type A = B[] // c\n;", "type A=B[]// c\n;", "type A=B[]// c\n;"},
          {"a< [e28: (B // c29\n) /* c30 */]>();", "a<[e28: B // c29\n/* c30 */\n]>();",
           "a<[e28:B// c29\n/* c30 */\n]>()", "a<[e28:B// c29\n/* c30 */\n]>()"},
          // Nor before "=>", "as" or type arguments: no parentheses are needed to
          // hold them, which would make a type predicate refused.
          {"const v45 = (): undefined is symbol | (any | number // c54\n) => {};",
           "const v45 = (): undefined is symbol | (any | number // c54\n) => {};",
           "const v45=():undefined is symbol|(any|number// c54\n)=>{}",
           "const v45=():undefined is symbol|(any|number// c54\n)=>{}"},
          {"export let v0 = (module ^ ! z // c4\n) /* c5 */;", "export let v0 = module ^ !z // c4\n/* c5 */\n;",
           "export let v0=module^!z// c4\n/* c5 */\n;", "export let v0=module^!z// c4\n/* c5 */\n;"},
          // A computed key keeps its comments inside the brackets.
          {"class C5 {\nset [(/*\n c2\n */ (d.prototype)!)++](v4) {}\n}",
           "class C5 {\n  set [ /*\n c2\n */ d.prototype!++](v4) {}\n}",
           "class C5{set[/*\n c2\n */d.prototype!++](v4){}}", "class C5{set[/*\n c2\n */d.prototype!++](v4){}}"},
          {"class C10 { [(// c9\n (1_0n)!).set]; }", "class C10 {\n  [\n  // c9\n  1_0n!.set];\n}",
           "class C10{[\n// c9\n1_0n!.set]}", "class C10{[\n// c9\n1_0n!.set]}"},
          {"if (< any extends any ? number : (new () => 1 /* c17 */)>a) ;",
           "if (<(any extends any ? number : new () => 1)> /* c17 */ a) ;",
           "if(<(any extends any?number:new()=>1)>/* c17 */a);", "if(<(any extends any?number:new()=>1)>/* c17 */a);"},
          {"let v46 = b << this // c47\n > a; x = c < < 1.5 // c25\n>a;",
           "let v46 = (b << this) // c47\n > a;\nx = c < <1.5 // c25\n>a;",
           "let v46=(b<<this)// c47\n>a;x=c< <1.5// c25\n>a", "let v46=(b<<this)// c47\n>a;x=c< <1.5// c25\n>a"},
          {"c < < 1.5 // c25\n>a; x = c < <T>/**\n */ a;", "c < <1.5 // c25\n>a;\nx = c < <T /**\n */ >a;",
           "c< <1.5// c25\n>a;x=c< <T/**\n */>a", "c< <1.5// c25\n>a;x=c< <T/**\n */>a"},
          // No line end may follow a ">" after "<": the right operand's
          // comments go before the operator.
          {"x = a < (0xAB // c41\n > b);", "x = a < (0xAB // c41\n > b);", "x=a<(0xAB// c41\n>b)",
           "x=a<(0xAB// c41\n>b)"},
          // So do those of the nodes down the operand's left spine, through
          // parentheses too, which read back as the operand's.
          {"y = <any>(// c\n x)!; z = <any>(// c2\n (1.5)!)[a];", "y = <any\n// c\n>x!;\nz = <any\n// c2\n>1.5![a];",
           "y=<any\n// c\n>x!;z=<any\n// c2\n>1.5![a]", "y=<any\n// c\n>x!;z=<any\n// c2\n>1.5![a]"},
          {"for (; ; y >= (/**\n * c9\n */ a()())!) ;", "for (;; y /**\n * c9\n */ >= a()()!) ;",
           "for(;;y/**\n * c9\n */>=a()()!);", "for(;;y/**\n * c9\n */>=a()()!);"},
          // A line end in a comment kept "a < b" from type arguments; once it
          // moves, parentheses do: a later item starts with ">".
          {"a < b /*\n */[c], d > ``; f(a < b /*\n */[c], d > (e)); x = [a < b, d >= (e)];",
           "(a < b[ /*\n */ c]), d > ``;\nf((a < b[ /*\n */ c]), d > e);\nx = [(a < b), d >= e];",
           "(a<b[/*\n */c]),d>``;f((a<b[/*\n */c]),d>e);x=[(a<b),d>=e]",
           "(a<b[/*\n */c]),d>``;f((a<b[/*\n */c]),d>e);x=[(a<b),d>=e]"},
          {"if (<object>(// c7\n /re/[a])++) ;", "if (<object\n// c7\n>/re/[a]++) ;", "if(<object\n// c7\n>/re/[a]++);",
           "if(<object\n// c7\n>/re/[a]++);"},
          {"const v17 = (a as T /*\n c18\n */) /**\n * c19\n */ >= ((// c20\n f()) as any);",
           "const v17 = a as T /*\n c18\n */\n/**\n * c19\n */\n// c20\n >= (f() as any);",
           "const v17=a as T/*\n c18\n */\n/**\n * c19\n */\n// c20\n>=(f() as any)",
           "const v17=a as T/*\n c18\n */\n/**\n * c19\n */\n// c20\n>=(f() as any)"},
          {"y = <any>((// c13\n ``[c]) as any); a >= ((/* c1\n */ \"\xc3\xa9\"[z]) as any);",
           "y = <any\n// c13\n>(``[c] as any);\na /* c1\n */ >= (\"\xc3\xa9\"[z] as any);",
           "y=<any\n// c13\n>(``[c] as any);a/* c1\n */>=(\"\xc3\xa9\"[z] as any)",
           "y=<any\n// c13\n>(``[c] as any);a/* c1\n */>=(\"\xc3\xa9\"[z] as any)"},
          {"for (< any>/* c11 */ (// c10\n b![a])!; ; ) ; for (< (module /**\n * c1\n */)[]>(b ^ d); ; ) ;",
           "for (<any\n/* c11 */\n// c10\n>b![a]!;;) ;\nfor (<module[] /**\n * c1\n */ >(b ^ d);;) ;",
           "for(<any\n/* c11 */\n// c10\n>b![a]!;;);for(<module[]/**\n * c1\n */>(b^d);;);",
           "for(<any\n/* c11 */\n// c10\n>b![a]!;;);for(<module[]/**\n * c1\n */>(b^d);;);"},
          {"<object>((// c32\n f()), y); a > (// c3\n b ? c : d);",
           "<object\n// c32\n>(f(), y);\na // c3\n > (b ? c : d);", "<object\n// c32\n>(f(),y);a// c3\n>(b?c:d)",
           "<object\n// c32\n>(f(),y);a// c3\n>(b?c:d)"},
          {"const v0 = (global, (< number>d /* c1 */))(a);", "const v0 = (global, <number>d)( /* c1 */ a);",
           "const v0=(global,<number>d)(/* c1 */a)", "const v0=(global,<number>d)(/* c1 */a)"},
          {"while (class C23 { declare: (of /*\n c21\n */) = a; }) ;",
           "while (class C23 {\n  declare: of = /*\n c21\n */ a;\n}) ;", "while(class C23{declare:of=/*\n c21\n */a});",
           "while(class C23{declare:of=/*\n c21\n */a});"},
          {"type A3 = // c4\n asserts;", "type A3 = // c4\nasserts;", "type A3=// c4\nasserts",
           "type A3=// c4\nasserts"},
          {"type A16 = /** c18\n * x\n */ // c17\n any[number];", "type A16 = /** c18\n * x\n */\n// c17\nany[number];",
           "type A16=/** c18\n * x\n */\n// c17\nany[number]", "type A16=/** c18\n * x\n */\n// c17\nany[number]"},
          {"{ /** c27\n * x\n */ (// c26\n (() => x) as any); }",
           "{\n  /** c27\n   * x\n   */\n  // c26\n  (() => x) as any;\n}",
           "{\n/** c27\n * x\n */\n// c26\n(()=>x) as any}", "{\n/** c27\n * x\n */\n// c26\n(()=>x) as any}"},
          {"(class {\noverride of<T30 = // c31\n []>() {}\n});",
           "(class {\n  override of<T30 = // c31\n  []>() {}\n});", "(class{override of<T30=// c31\n[]>(){}})",
           "(class{override of<T30=// c31\n[]>(){}})"},
          // Once a line ends before ">", every comment down the operand's
          // spine goes ahead too: after it, it would read back as the
          // operand's own, which goes ahead.
          {"x = <T>(// c\n(/* c */ \"s\")!);", "x = <T // c\n/* c */ >\"s\"!;", "x=<T// c\n/* c */>\"s\"!",
           "x=<T// c\n/* c */>\"s\"!"},
          {"x = <T>(/* a */ (// b\n (/* c */ x)!));", "x = <T /* a */ // b\n/* c */ >x!;",
           "x=<T/* a */ // b\n/* c */>x!", "x=<T/* a */ // b\n/* c */>x!"},
          {"x = a > (/* a */ (// b\n (/* c */ x)!));", "x = a /* a */ // b\n/* c */ > x!;",
           "x=a/* a */ // b\n/* c */>x!", "x=a/* a */ // b\n/* c */>x!"},
          {"x = a >= (// b\n (/* c */ x)[0]);", "x = a // b\n/* c */ >= x[0];", "x=a// b\n/* c */>=x[0]",
           "x=a// b\n/* c */>=x[0]"},
          // The owner's comments after the last parameter read back as its
          // trailing ones, at the level a line comment raised it to.
          {"function v1(v16: {\nnew /*\n   c18\n  */(v19, // c21\n v20);\n}) ;",
           "function v1(v16: {\n  new (v19, // c21\n    v20\n    /*\n   c18\n  */\n  );\n});",
           "function v1(v16:{new(v19,// c21\nv20\n/*\n   c18\n  */\n)})",
           "function v1(v16:{new(v19,// c21\nv20\n/*\n   c18\n  */\n)})"},
          {"type F = new /*\n c */ (a, // c\n b) => T;", "type F = new (a, // c\n  b\n  /*\n c */\n) => T;",
           "type F=new(a,// c\nb\n/*\n c */\n)=>T", "type F=new(a,// c\nb\n/*\n c */\n)=>T"},
          // An operand in parentheses of its own under "<" or "<<": before
          // its ")" they would read back as the next operand's; they follow
          // the token after it, as they do unwrapped.
          {"x = a < (z /* c1 */! ? z : z< unknown>());", "x = a < ((z!) ? /* c1 */ z : z<unknown>());",
           "x=a<((z!)?/* c1 */z:z<unknown>())", "x=a<((z!)?/* c1 */z:z<unknown>())"},
          {"x = a << ((a satisfies any) /* c11 */! as <T15>() => any);",
           "x = a << ((((a) satisfies any)!) as /* c11 */ <T15>() => any);",
           "x=a<<((((a) satisfies any)!) as/* c11 */<T15>()=>any)",
           "x=a<<((((a) satisfies any)!) as/* c11 */<T15>()=>any)"},
          {"x = a < (z // c1\n, b, z< unknown>());", "x = a < ((z), // c1\n  b, z<unknown>());",
           "x=a<((z),// c1\nb,z<unknown>())", "x=a<((z),// c1\nb,z<unknown>())"},
          {"if (({} /* c */) ? z : import.meta) {}", "if (({}) ? /* c */ z : import.meta) {}",
           "if(({})?/* c */z:import.meta){}", "if(({})?/* c */z:import.meta){}"},
      },
      moduleIn(Language::ts, kAllComments));
}

TEST(PrintTypeScriptExpressions, CommentsAroundAssertionsPrintAgainInEveryMode) {
  // Comments on both sides of the ">" of a type assertion, before a
  // parenthesized operand, in type arguments, before a return type that
  // keeps its parentheses and after a bodiless module's name: in each mode
  // the comments it keeps read back where they were printed.
  struct ModeRows {
    uint32_t mode;
    std::vector<testing::ThreeModes> rows;
  };
  const ModeRows modes[] = {
      {kAllComments,
       {{"<any>// c\n(/*! c */ d[a]!)!;", "<any // c\n/*! c */ >d[a]!!;", "<any// c\n/*! c */>d[a]!!",
         "<any// c\n/*! c */>d[a]!!"},
        {"a << (import(a) /* c */ as // c\nas<any>);", "a << ((import(a)) as /* c */ // c\nas<any>);",
         "a<<((import(a)) as/* c */ // c\nas<any>)", "a<<((import(a)) as/* c */ // c\nas<any>)"},
        {"x = <T /*! a */>/* b */ y;", "x = <T> /*! a */ /* b */ y;", "x=<T>/*! a */ /* b */y",
         "x=<T>/*! a */ /* b */y"},
        {"x = <T // a\n>/*! b */ y;", "x = <T // a\n/*! b */ >y;", "x=<T// a\n/*! b */>y", "x=<T// a\n/*! b */>y"},
        {"x = <any /*! a */>(/* b */ y)(z);", "x = <any> /*! a */ /* b */ y(z);", "x=<any>/*! a */ /* b */y(z)",
         "x=<any>/*! a */ /* b */y(z)"},
        {"x = <any // a\n>(/*! b */ y);", "x = <any // a\n/*! b */ >y;", "x=<any// a\n/*! b */>y",
         "x=<any// a\n/*! b */>y"},
        {"f<T, // c\nU /*! d */>();", "f<T, // c\n  U /*! d */>();", "f<T,// c\nU/*! d */>()",
         "f<T,// c\nU/*! d */>()"},
        {"type F = () // b\n  => (readonly is[]);", "type F = () => (\n// b\nreadonly is[]);",
         "type F=()=>(\n// b\nreadonly is[])", "type F=()=>(\n// b\nreadonly is[])"},
        {"declare module 'm' /*! e */ // f\n ; a", "declare module 'm' /*! e */ // f\n;\na;",
         "declare module'm'/*! e */ // f\n;a", "declare module'm'/*! e */ // f\n;a"}}},
      {kLineComments,
       {{"<any>// c\n(/*! c */ d[a]!)!;", "<any // c\n>d[a]!!;", "<any// c\n>d[a]!!", "<any// c\n>d[a]!!"},
        {"a << (import(a) /* c */ as // c\nas<any>);", "a << ((import(a)) as // c\nas<any>);",
         "a<<((import(a)) as// c\nas<any>)", "a<<((import(a)) as// c\nas<any>)"},
        {"x = <T /*! a */>/* b */ y;", "x = <T>y;", "x=<T>y", "x=<T>y"},
        {"x = <T // a\n>/*! b */ y;", "x = <T // a\n>y;", "x=<T// a\n>y", "x=<T// a\n>y"},
        {"x = <any /*! a */>(/* b */ y)(z);", "x = <any>y(z);", "x=<any>y(z)", "x=<any>y(z)"},
        {"x = <any // a\n>(/*! b */ y);", "x = <any // a\n>y;", "x=<any// a\n>y", "x=<any// a\n>y"},
        {"f<T, // c\nU /*! d */>();", "f<T, // c\n  U>();", "f<T,// c\nU>()", "f<T,// c\nU>()"},
        {"type F = () // b\n  => (readonly is[]);", "type F = () => (\n// b\nreadonly is[]);",
         "type F=()=>(\n// b\nreadonly is[])", "type F=()=>(\n// b\nreadonly is[])"},
        {"declare module 'm' /*! e */ // f\n ; a", "declare module 'm' // f\n;\na;", "declare module'm'// f\n;a",
         "declare module'm'// f\n;a"}}},
      {kBlockComments,
       {{"<any>// c\n(/*! c */ d[a]!)!;", "<any> /*! c */ d[a]!!;", "<any>/*! c */d[a]!!", "<any>/*! c */d[a]!!"},
        {"a << (import(a) /* c */ as // c\nas<any>);", "a << ((import(a)) as /* c */ as<any>);",
         "a<<((import(a)) as/* c */as<any>)", "a<<((import(a)) as/* c */as<any>)"},
        {"x = <T /*! a */>/* b */ y;", "x = <T> /*! a */ /* b */ y;", "x=<T>/*! a */ /* b */y",
         "x=<T>/*! a */ /* b */y"},
        {"x = <T // a\n>/*! b */ y;", "x = <T> /*! b */ y;", "x=<T>/*! b */y", "x=<T>/*! b */y"},
        {"x = <any /*! a */>(/* b */ y)(z);", "x = <any> /*! a */ /* b */ y(z);", "x=<any>/*! a */ /* b */y(z)",
         "x=<any>/*! a */ /* b */y(z)"},
        {"x = <any // a\n>(/*! b */ y);", "x = <any> /*! b */ y;", "x=<any>/*! b */y", "x=<any>/*! b */y"},
        {"f<T, // c\nU /*! d */>();", "f<T, U /*! d */>();", "f<T,U/*! d */>()", "f<T,U/*! d */>()"},
        {"type F = () // b\n  => (readonly is[]);", "type F = () => (readonly is[]);", "type F=()=>(readonly is[])",
         "type F=()=>(readonly is[])"},
        {"declare module 'm' /*! e */ // f\n ; a", "declare module 'm' /*! e */;\na;", "declare module'm'/*! e */;a",
         "declare module'm'/*! e */;a"}}},
      {kLegalComments,
       {{"<any>// c\n(/*! c */ d[a]!)!;", "<any> /*! c */ d[a]!!;", "<any>/*! c */d[a]!!", "<any>/*! c */d[a]!!"},
        {"a << (import(a) /* c */ as // c\nas<any>);", "a << ((import(a)) as as<any>);", "a<<((import(a)) as as<any>)",
         "a<<((import(a)) as as<any>)"},
        {"x = <T /*! a */>/* b */ y;", "x = <T> /*! a */ y;", "x=<T>/*! a */y", "x=<T>/*! a */y"},
        {"x = <T // a\n>/*! b */ y;", "x = <T> /*! b */ y;", "x=<T>/*! b */y", "x=<T>/*! b */y"},
        {"x = <any /*! a */>(/* b */ y)(z);", "x = <any> /*! a */ y(z);", "x=<any>/*! a */y(z)", "x=<any>/*! a */y(z)"},
        {"x = <any // a\n>(/*! b */ y);", "x = <any> /*! b */ y;", "x=<any>/*! b */y", "x=<any>/*! b */y"},
        {"f<T, // c\nU /*! d */>();", "f<T, U /*! d */>();", "f<T,U/*! d */>()", "f<T,U/*! d */>()"},
        {"type F = () // b\n  => (readonly is[]);", "type F = () => (readonly is[]);", "type F=()=>(readonly is[])",
         "type F=()=>(readonly is[])"},
        {"declare module 'm' /*! e */ // f\n ; a", "declare module 'm' /*! e */;\na;", "declare module'm'/*! e */;a",
         "declare module'm'/*! e */;a"}}},
  };
  for (const ModeRows& m : modes) testing::expectThreeModesPrintAgain(m.rows, moduleIn(Language::ts, m.mode));
}

TEST(PrintTypeScriptExpressions, CommentsWhereNoLineMayEnd) {
  // A signature's key comments go before its modifiers, a property name's
  // before the dot; between "<" and ">" a line comment stays one, and a
  // documentation comment keeps its lines, so each prints again the same.
  testing::expectThreeModes(
      {
          {"interface I { readonly /* c */ x: number }", "interface I {\n  /* c */ readonly x: number;\n}",
           "interface I{/* c */readonly x:number}", "interface I{/* c */readonly x:number}"},
          {"type T = { get /* c */ y(): number; readonly /* a */ /* b */ z?: 1 }",
           "type T = {\n  /* c */ get y(): number;\n  /* a */ /* b */ readonly z?: 1;\n};",
           "type T={/* c */get y():number;/* a */ /* b */readonly z?:1}",
           "type T={/* c */get y():number;/* a */ /* b */readonly z?:1}"},
          {"x = a.\n// c\nb", "x = a\n// c\n.b;", "x=a\n// c\n.b", "x=a\n// c\n.b"},
          {"x = a?.\n/* c */ b", "x = a /* c */ ?.b;", "x=a/* c */?.b", "x=a/* c */?.b"},
      },
      moduleIn(Language::ts, kAllComments));
  // The leading comments of type arguments go after the "<", where they may
  // keep their lines; a line may end after the ">" of a call's.
  testing::expectThreeModes(
      {
          {"a<symbol>(// c1\n z);", "a<symbol>( // c1\nz);", "a<symbol>(// c1\nz)", "a<symbol>(// c1\nz)"},
          {"let v0 = (a >> y) /**\n * c48\n */<any>;", "let v0 = (a >> y)< /**\n * c48\n */ any>;",
           "let v0=(a>>y)</**\n * c48\n */any>", "let v0=(a>>y)</**\n * c48\n */any>"},
          {"x = f /* c */ <T>; let y: A /* c */ <T>", "x = f< /* c */ T>;\nlet y: A< /* c */ T>;",
           "x=f</* c */T>;let y:A</* c */T>", "x=f</* c */T>;let y:A</* c */T>"},
          {"new A /* a */ <B>(); new A<B> // c\n();", "new A< /* a */ B>();\nnew A<B>( // c\n);",
           "new A</* a */B>();new A<B>(// c\n)", "new A</* a */B>();new A<B>(// c\n)"},
      },
      moduleIn(Language::ts, kAllComments));
  testing::expectThreeModes(
      {
          {"f<A, // c\nB>()", "f<A, // c\n  B>();", "f<A,// c\nB>()", "f<A,// c\nB>()"},
          {"let x: X<A, // c\nB>", "let x: X<A, // c\n  B>;", "let x:X<A,// c\nB>", "let x:X<A,// c\nB>"},
          {"f<A // c\n>()", "f<A // c\n>();", "f<A// c\n>()", "f<A// c\n>()"},
          {"new A<B, // c\nC>()", "new A<B, // c\n  C>();", "new A<B,// c\nC>()", "new A<B,// c\nC>()"},
          {"x = f<A, // c\nB>", "x = f<A, // c\n  B>;", "x=f<A,// c\nB>", "x=f<A,// c\nB>"},
          {"x = a.\n// c\nb.c", "x = a\n// c\n.b.c;", "x=a\n// c\n.b.c", "x=a\n// c\n.b.c"},
      },
      moduleIn(Language::ts, kLineComments));
  testing::expectThreeModes(
      {
          {"let x: X</**\n * doc\n */ A>", "let x: X< /**\n * doc\n */ A>;", "let x:X</**\n * doc\n */A>",
           "let x:X</**\n * doc\n */A>"},
          {"f</**\n * doc\n */ A>()", "f< /**\n * doc\n */ A>();", "f</**\n * doc\n */A>()", "f</**\n * doc\n */A>()"},
      },
      moduleIn(Language::ts, kBlockComments));
}

TEST(PrintTypeScriptTypes, CommentsInQualifiedNamesGoBeforeTheDot) {
  // "A.\nB extends" reads as "A." with its name missing to TypeScript, and a
  // line may end before a dot wherever a name is dotted: a line comment
  // there stays one, also where no line may end after the whole name (before
  // type arguments, after `namespace`), and prints again the same.
  testing::expectThreeModesPrintAgain(
      {
          {"type C = React. // c\nX<Y>;", "type C = React // c\n.X<Y>;", "type C=React// c\n.X<Y>",
           "type C=React// c\n.X<Y>"},
          {"let x: A // c\n.B<T>;", "let x: A // c\n.B<T>;", "let x:A// c\n.B<T>", "let x:A// c\n.B<T>"},
          {"let x: A. // a\nB // b\n.C<T>;", "let x: A // a\n.B // b\n.C<T>;", "let x:A// a\n.B// b\n.C<T>",
           "let x:A// a\n.B// b\n.C<T>"},
          {"type T = A // c\n.B extends C ? D : E;", "type T = A // c\n.B extends C ? D : E;",
           "type T=A// c\n.B extends C?D:E", "type T=A// c\n.B extends C?D:E"},
          {"class C implements A // c\n.B<T> {}", "class C implements A // c\n.B<T> {}",
           "class C implements A// c\n.B<T>{}", "class C implements A// c\n.B<T>{}"},
          {"class C extends A. // c\nB<T> {}", "class C extends A // c\n.B<T> {}", "class C extends A// c\n.B<T>{}",
           "class C extends A// c\n.B<T>{}"},
          {"interface I extends A // c\n.B<T> {}", "interface I extends A // c\n.B<T> {}",
           "interface I extends A// c\n.B<T>{}", "interface I extends A// c\n.B<T>{}"},
          // After `typeof` a line may end.
          {"let x: typeof // c\na.b<T>;", "let x: typeof\n// c\na.b<T>;", "let x:typeof\n// c\na.b<T>",
           "let x:typeof\n// c\na.b<T>"},
          {"let x: typeof a // c\n.b<T>;", "let x: typeof a // c\n.b<T>;", "let x:typeof a// c\n.b<T>",
           "let x:typeof a// c\n.b<T>"},
          {"let x: import(\"m\" // c\n).A<T>;", "let x: import(\"m\"). // c\nA<T>;", "let x:import(\"m\").// c\nA<T>",
           "let x:import(\"m\").// c\nA<T>"},
          {"let x: import(\"m\").A // c\n.B<T>;", "let x: import(\"m\").A // c\n.B<T>;",
           "let x:import(\"m\").A// c\n.B<T>", "let x:import(\"m\").A// c\n.B<T>"},
          {"namespace N // c\n.M {}", "namespace N // c\n.M {}", "namespace N// c\n.M{}", "namespace N// c\n.M{}"},
          {"declare module N. // c\nM.O {}", "declare module N // c\n.M.O {}", "declare module N// c\n.M.O{}",
           "declare module N// c\n.M.O{}"},
          {"import A = B // c\n.C;", "import A = B // c\n.C;", "import A=B// c\n.C", "import A=B// c\n.C"},
      },
      moduleIn(Language::ts, kLineComments));
  testing::expectThreeModesPrintAgain(
      {
          {"type C = React /* a */ . /* b */ X<Y>;", "type C = React /* a */ /* b */ .X<Y>;",
           "type C=React/* a */ /* b */.X<Y>", "type C=React/* a */ /* b */.X<Y>"},
          {"let x: A // a\n/* b */ . /* c */ // d\nB<T>;", "let x: A // a\n/* b */\n/* c */\n// d\n.B<T>;",
           "let x:A// a\n/* b */\n/* c */\n// d\n.B<T>", "let x:A// a\n/* b */\n/* c */\n// d\n.B<T>"},
          {"let x: typeof /* a */ a // b\n.b<T>;", "let x: typeof /* a */ a // b\n.b<T>;",
           "let x:typeof/* a */a// b\n.b<T>", "let x:typeof/* a */a// b\n.b<T>"},
          // No line may end after `namespace`: the name's own comment stays on
          // the line.
          {"namespace /* a */ N /* b */ . // c\nM {}", "namespace /* a */ N /* b */ // c\n.M {}",
           "namespace/* a */N/* b */ // c\n.M{}", "namespace/* a */N/* b */ // c\n.M{}"},
      },
      moduleIn(Language::ts, kAllComments));
}

TEST(PrintTypeScriptExpressions, StatementsThatWouldReadAsDeclarations) {
  // A statement that begins with a word such as module or using and another
  // word reads as a declaration; after "=" it does not. The word alone goes
  // in parentheses: (out satisfies T) would read as an arrow's parameters.
  // TypeScript reads a decorated class at the start of an arrow's body as a
  // block.
  testing::expectThreeModes(
      {
          {"(using as symbol);", "(using) as symbol;", "(using) as symbol", "(using) as symbol"},
          {"(module as any) as T;", "(module) as any as T;", "(module) as any as T", "(module) as any as T"},
          {"export default (module as any);", "export default (module) as any;", "export default(module) as any",
           "export default(module) as any"},
          {"x = (module as any);", "x = module as any;", "x=module as any", "x=module as any"},
          {"(namespace satisfies T);", "(namespace) satisfies T;", "(namespace) satisfies T",
           "(namespace) satisfies T"},
          {"(type as any); (interface as any); (declare as any);",
           "(type) as any;\n(interface) as any;\n(declare) as any;",
           "(type) as any;(interface) as any;(declare) as any", "(type) as any;(interface) as any;(declare) as any"},
          {"out satisfies T; (readonly satisfies T); (override) satisfies T;",
           "(out) satisfies T;\n(readonly) satisfies T;\n(override) satisfies T;",
           "(out) satisfies T;(readonly) satisfies T;(override) satisfies T",
           "(out) satisfies T;(readonly) satisfies T;(override) satisfies T"},
          {"const f = () => (@x class C {});", "const f = () => (@x\nclass C {});", "const f=()=>(@x class C{})",
           "const f=()=>(@x class C{})"},
          // `await using` and a word reads as a declaration too, and so do
          // `let`, `using` and `await using` at the start of a for head.
          {"((await using) as any); (await using) satisfies T; x = await using as T;",
           "(await using) as any;\n(await using) satisfies T;\nx = await using as T;",
           "(await using) as any;(await using) satisfies T;x=await using as T",
           "(await using) as any;(await using) satisfies T;x=await using as T"},
          {"for ((using satisfies any);;); for ((await using) as any;;); for (x = using as T;;);",
           "for ((using) satisfies any;;) ;\nfor ((await using) as any;;) ;\nfor (x = using as T;;) ;",
           "for((using) satisfies any;;);for((await using) as any;;);for(x=using as T;;);",
           "for((using) satisfies any;;);for((await using) as any;;);for(x=using as T;;);"},
          // After a member's "[" a modifier word and another word read as an
          // index signature; an array's "[" is not told apart, harmlessly.
          {"class C { [(declare) satisfies null]; [(async) as T]; [(abstract as T)]() {} [(x) as T]; }",
           "class C {\n  [(declare) satisfies null];\n  [(async) as T];\n  [(abstract) as T]() {}\n  [x as T];\n}",
           "class C{[(declare) satisfies null];[(async) as T];[(abstract) as T](){}[x as T]}",
           "class C{[(declare) satisfies null];[(async) as T];[(abstract) as T](){}[x as T]}"},
          {"interface I { [(readonly) as T]: 1 } x = [declare as T];",
           "interface I {\n  [(readonly) as T]: 1;\n}\nx = [(declare) as T];",
           "interface I{[(readonly) as T]:1}x=[(declare) as T]", "interface I{[(readonly) as T]:1}x=[(declare) as T]"},
      },
      moduleIn(Language::ts));
  // ... and so do comments between "[" or "(" and the word.
  testing::expectThreeModesPrintAgain(
      {
          {"let v21 = (/*! c29 */ (accessor) satisfies any, async); f(/* a */ /* b */ (out) satisfies T);",
           "let v21 = ( /*! c29 */ (accessor) satisfies any, async);\nf( /* a */ /* b */ (out) satisfies T);",
           "let v21=(/*! c29 */(accessor) satisfies any,async);f(/* a */ /* b */(out) satisfies T)",
           "let v21=(/*! c29 */(accessor) satisfies any,async);f(/* a */ /* b */(out) satisfies T)"},
          {"class C { [/* c */ (declare) as T]; } interface I { [/* c */ (readonly) satisfies T](): void }",
           "class C {\n  [ /* c */ (declare) as T];\n}\ninterface I {\n  [ /* c */ (readonly) satisfies T](): void;\n}",
           "class C{[/* c */(declare) as T]}interface I{[/* c */(readonly) satisfies T]():void}",
           "class C{[/* c */(declare) as T]}interface I{[/* c */(readonly) satisfies T]():void}"},
      },
      moduleIn(Language::ts, kAllComments));
}

TEST(PrintTypeScriptExpressions, WordsAndTypeArgumentsThatPeersMisread) {
  testing::expectThreeModes(
      {
          // Type arguments of an optional call after an instantiation.
          {"(c<symbol>)?.<bigint>(); f<T>?.();", "(c<symbol>)?.<bigint>();\nf<T>?.();",
           "(c<symbol>)?.<bigint>();f<T>?.()", "(c<symbol>)?.<bigint>();f<T>?.()"},
          // After "(" a modifier word and `satisfies` read as parameters;
          // with `as` they do not. An argument list's "(" counts too.
          {"x = ((override) satisfies any)[a]; f((readonly as any)); x = ((out) satisfies T).a; (b as any)(out "
           "satisfies T);",
           "x = ((override) satisfies any)[a];\nf(readonly as any);\nx = ((out) satisfies T).a;\n(b as any)((out) "
           "satisfies T);",
           "x=((override) satisfies any)[a];f(readonly as any);x=((out) satisfies T).a;(b as any)((out) satisfies T)",
           "x=((override) satisfies any)[a];f(readonly as any);x=((out) satisfies T).a;(b as any)((out) satisfies T)"},
          {"(readonly in a); (module instanceof b); x = readonly in a;",
           "(readonly in a);\n(module instanceof b);\nx = readonly in a;",
           "(readonly in a);(module instanceof b);x=readonly in a",
           "(readonly in a);(module instanceof b);x=readonly in a"},
          {"x = (a<any>) % a;", "x = (a<any>) % a;", "x=(a<any>)%a", "x=(a<any>)%a"},
          // "({} ? z : import.meta)) {" reads as an arrow missing its "=>":
          // "({}?" as an optional parameter.
          {"for (b of (({} ? z : import.meta).prototype)) {} x = ([a] ? this : import.meta)!; y = {} ? z : "
           "import.meta; if (({} ? z : import.meta.a)) {}",
           "for (b of (({}) ? z : import.meta).prototype) {}\nx = (([a]) ? this : import.meta)!;\ny = {} ? z : "
           "import.meta;\nif (({}) ? z : import.meta.a) {}",
           "for(b of(({})?z:import.meta).prototype){}x=(([a])?this:import.meta)!;y={}?z:import.meta;if(({})?z:"
           "import.meta.a){}",
           "for(b of(({})?z:import.meta).prototype){}x=(([a])?this:import.meta)!;y={}?z:import.meta;if(({})?z:"
           "import.meta.a){}"},
          // "<T extends" reads as a generic arrow's type parameters.
          {"for (<any extends any ? (() => any) : any>a; ; ) ;", "for (<(any extends any ? () => any : any)>a;;) ;",
           "for(<(any extends any?()=>any:any)>a;;);", "for(<(any extends any?()=>any:any)>a;;);"},
          {"class A extends ({})<T> {}", "class A extends ({})<T> {}", "class A extends({})<T>{}",
           "class A extends({})<T>{}"},
          // No heritage starts with a decorator or "{".
          {"class A extends ({}[a]) {} class B extends ({}) {}", "class A extends ({}[a]) {}\nclass B extends ({}) {}",
           "class A extends({}[a]){}class B extends({}){}", "class A extends({}[a]){}class B extends({}){}"},
          {"while (class extends (@a class {}) {}) ;", "while (class extends (@a\nclass {}) {}) ;",
           "while(class extends(@a class{}){});", "while(class extends(@a class{}){});"},
          {"class A extends (@d class {})<T> {} class B extends (@d class {}).b {}",
           "class A extends (@d\nclass {})<T> {}\nclass B extends (@d\nclass {}.b) {}",
           "class A extends(@d class{})<T>{}class B extends(@d class{}.b){}",
           "class A extends(@d class{})<T>{}class B extends(@d class{}.b){}"},
          // TypeScript tries type arguments after "<" and "<<" (reading "<<" as "<"
          // and a generic function type), leniently, up to a ">" that a "(", a
          // template or a line end follows.
          {"x = (a < b) > (c, d); y = (a << b) > `x`;", "x = (a < b) > (c, d);\ny = (a << b) > `x`;",
           "x=(a<b)>(c,d);y=(a<<b)>`x`", "x=(a<b)>(c,d);y=(a<<b)>`x`"},
          // A "|" or "&" type would carry the attempt on to a later ">".
          {"x = (a < b[c]) | d > `t`; y = (a === a < b) & c > (d); z = (a + b < c[d]) | e | f > (g); w = a < b | c;",
           "x = (a < b[c]) | d > `t`;\ny = (a === a < b) & c > d;\nz = (a + b < c[d]) | e | f > g;\nw = (a < b) | c;",
           "x=(a<b[c])|d>`t`;y=(a===a<b)&c>d;z=(a+b<c[d])|e|f>g;w=(a<b)|c",
           "x=(a<b[c])|d>`t`;y=(a===a<b)&c>d;z=(a+b<c[d])|e|f>g;w=(a<b)|c"},
          // After "<<" what has type arguments, and a parenthesized <T>x,
          // stands in two pairs of parentheses ("(f)<typeof y>()" and
          // "(<T>(x))" would still be read on), an optional chain as a whole;
          // a bare <T>x stays bare, its ">" the end of a generic function
          // type's parameters to TypeScript.
          {"x = a << new ((from)<boolean>); y = a << ((y< any>)[a]); z = a << c< (-1)>;",
           "x = a << (new ((from<boolean>))());\ny = a << (((y<any>))[a]);\nz = a << ((c<-1>));",
           "x=a<<(new((from<boolean>))());y=a<<(((y<any>))[a]);z=a<<((c<-1>))",
           "x=a<<(new((from<boolean>))());y=a<<(((y<any>))[a]);z=a<<((c<-1>))"},
          {"x = a << (<T = unknown>() => {}); y = z << y< (() => any)>;",
           "x = a << ((<T = unknown,>() => {}));\ny = z << ((y<() => any>));",
           "x=a<<((<T=unknown,>()=>{}));y=z<<((y<()=>any>))", "x=a<<((<T=unknown,>()=>{}));y=z<<((y<()=>any>))"},
          {"let v34 = x << < any>``; d << < number>(() => {}); a << [z< typeof y>, f<typeof y>(), f<typeof y>``];",
           "let v34 = x << <any>``;\nd << <number>(() => {});\na << [((z<typeof y>)), ((f<typeof "
           "y>())), ((f<typeof y>``))];",
           "let v34=x<< <any>``;d<< <number>(()=>{});a<<[((z<typeof y>)),((f<typeof y>())),((f<typeof "
           "y>``))]",
           "let v34=x<< <any>``;d<< <number>(()=>{});a<<[((z<typeof y>)),((f<typeof y>())),((f<typeof "
           "y>``))]"},
          {"x << a?.b<T>().c; x << (<any>x)!; x << [f<T>()<U>()];",
           "x << ((a?.b<T>().c));\nx << ((<any>x))!;\nx << [((f<T>()<U>()))];",
           "x<<((a?.b<T>().c));x<<((<any>x))!;x<<[((f<T>()<U>()))]",
           "x<<((a?.b<T>().c));x<<((<any>x))!;x<<[((f<T>()<U>()))]"},
          {"x = a << ((true) ? new b< any> : d); y = c < (a ? (this) : b as B<symbol>);",
           "x = a << ((true) ? new ((b))<any>() : d);\ny = c < ((a) ? this : (b) as B<symbol>);",
           "x=a<<((true)?new((b))<any>():d);y=c<((a)?this:(b) as B<symbol>)",
           "x=a<<((!0)?new((b))<any>():d);y=c<((a)?this:(b) as B<symbol>)"},
          // After "<" a dotted name before type arguments stands bare.
          {"a < [new x.y<A & B>() ? b : c];", "a < [(new x.y<A & B>()) ? b : c];", "a<[(new x.y<A&B>())?b:c]",
           "a<[(new x.y<A&B>())?b:c]"},
          {"if (d < new ((\"a\") satisfies any)< []>) ;", "if (d < new (((\"a\") satisfies any))<[]>()) ;",
           "if(d<new(((\"a\") satisfies any))<[]>());", "if(d<new(((\"a\") satisfies any))<[]>());"},
          {"x = [(c << a), b<d[]>]; namespace((c << a), < {}>``); var {v: v = (c << a), w = new a< any>} = x;",
           "x = [(c << a), b<d[]>];\nnamespace((c << a), <{}>``);\nvar { v: v = (c << a), w = new a<any>() } = x;",
           "x=[(c<<a),b<d[]>];namespace((c<<a),<{}>``);var{v:v=(c<<a),w=new a<any>()}=x",
           "x=[(c<<a),b<d[]>];namespace((c<<a),<{}>``);var{v:v=(c<<a),w=new a<any>()}=x"},
          {"for ([b = (x < infer), [<``>(a?.().r)[a]]] of a); let [c = (x < y), d = <T>z] = a; [e = (x < y), ...[f = "
           "g<T>()]] = a;",
           "for ([b = (x < infer), [(<``>(a?.().r)[a])]] of a) ;\nlet [c = (x < y), d = <T>z] = a;\n[e = (x < y), "
           "...[f = g<T>()]] = a;",
           "for([b=(x<infer),[(<``>(a?.().r)[a])]] of a);let[c=(x<y),d=<T>z]=a;[e=(x<y),...[f=g<T>()]]=a",
           "for([b=(x<infer),[(<``>(a?.().r)[a])]] of a);let[c=(x<y),d=<T>z]=a;[e=(x<y),...[f=g<T>()]]=a"},
          // A word and "is" read as a type predicate in a return type.
          {"type F = () => (readonly is[]); function f(): (keyof is) {}",
           "type F = () => (readonly is[]);\nfunction f(): (keyof is) {}",
           "type F=()=>(readonly is[]);function f():(keyof is){}",
           "type F=()=>(readonly is[]);function f():(keyof is){}"},
          {"type F<T> = T extends () => (infer is) ? 1 : 0", "type F<T> = T extends (() => (infer is)) ? 1 : 0;",
           "type F<T>=T extends(()=>(infer is))?1:0", "type F<T>=T extends(()=>(infer is))?1:0"},
          {"interface I { m(): keyof (is.B); } function f(): & keyof is.B & any {}",
           "interface I {\n  m(): (keyof is.B);\n}\nfunction f(): (keyof is.B & any) {}",
           "interface I{m():(keyof is.B)}function f():(keyof is.B&any){}",
           "interface I{m():(keyof is.B)}function f():(keyof is.B&any){}"},
          // async(...a) reads as the head of an async arrow function.
          {"x = (async)(...a); async(a, ...b);", "x = (async)(...a);\nasync(a, ...b);", "x=(async)(...a);async(a,...b)",
           "x=(async)(...a);async(a,...b)"},
      },
      moduleIn(Language::ts));
  // Under minify syntax a quoted name's comments go before the dot too.
  testing::expectThreeModes(
      {
          {"a.class /*\n c6\n */[\"b\"];", "a.class[ /*\n c6\n */ \"b\"];", "a.class[/*\n c6\n */\"b\"]",
           "a.class/*\n c6\n */.b"},
          {"for (meta[u] /** c17 */[\"r\"] in a) ;", "for (meta[u][ /** c17 */ \"r\"] in a) ;",
           "for(meta[u][/** c17 */\"r\"] in a);", "for(meta[u]/** c17 */.r in a);"},
      },
      moduleIn(Language::ts, kAllComments));
}

TEST(PrintTypeScriptExpressions, LessThanAndALaterGreaterThan) {
  // After "<" and "<<" TypeScript tries type arguments, reads on leniently
  // (through unions, members, brackets, arrows and templates, past commas
  // and missing closers) up to a ">", and takes them when "(", a template
  // or an operator follows: a "<" the input keeps apart from a later ">"
  // stands in parentheses where the printer would join them.
  testing::expectThreeModes(
      {
          // A "<" that ends a list element, a ">" in a later one.
          {"f((a < b), c | d > (e, g)); x = [(a << b), c & d > `t`]; y = ((a < b), c.d[e] > /r/); new F((a < b), [c "
           "> (d, g)], y);",
           "f((a < b), c | d > (e, g));\nx = [(a << b), c & d > `t`];\ny = ((a < b), c.d[e] > /r/);\nnew F((a < b), [c "
           "> (d, g)], y);",
           "f((a<b),c|d>(e,g));x=[(a<<b),c&d>`t`];y=((a<b),c.d[e]>/r/);new F((a<b),[c>(d,g)],y)",
           "f((a<b),c|d>(e,g));x=[(a<<b),c&d>`t`];y=((a<b),c.d[e]>/r/);new F((a<b),[c>(d,g)],y)"},
          {"f((a < b), (e) => d > `t`); x = [(a < b), `a${d > (e, g)}b`]; y = [(a < b), c[d >> (e, g)]]; z = [(x = a "
           "< b), !c > `t`];",
           "f((a < b), (e) => d > `t`);\nx = [(a < b), `a${d > (e, g)}b`];\ny = [(a < b), c[d >> (e, g)]];\nz = [x = "
           "(a < b), !c > `t`];",
           "f((a<b),(e)=>d>`t`);x=[(a<b),`a${d>(e,g)}b`];y=[(a<b),c[d>>(e,g)]];z=[x=(a<b),!c>`t`]",
           "f((a<b),(e)=>d>`t`);x=[(a<b),`a${d>(e,g)}b`];y=[(a<b),c[d>>(e,g)]];z=[x=(a<b),!c>`t`]"},
          // In an object literal only a computed key reads on.
          {"x = {p: (a < b), [c > (d, g)]: e}; y = {p: (a < b), get [c | d > `t`]() {}}; z = {p: a < b, q: c > (d, "
           "g)};",
           "x = { p: (a < b), [c > (d, g)]: e };\ny = { p: (a < b), get [c | d > `t`]() {} };\nz = { p: a < b, q: c > "
           "(d, g) };",
           "x={p:(a<b),[c>(d,g)]:e};y={p:(a<b),get[c|d>`t`](){}};z={p:a<b,q:c>(d,g)}",
           "x={p:(a<b),[c>(d,g)]:e};y={p:(a<b),get[c|d>`t`](){}};z={p:a<b,q:c>(d,g)}"},
          // Common code keeps its form.
          {"assert(a < b, m); if (a < b && c > d) {} x = [a < b, c]; f(i < n, () => {}); w = [a < b, c | d];",
           "assert(a < b, m);\nif (a < b && c > d) {}\nx = [a < b, c];\nf(i < n, () => {});\nw = [a < b, c | d];",
           "assert(a<b,m);if(a<b&&c>d){}x=[a<b,c];f(i<n,()=>{});w=[a<b,c|d]",
           "assert(a<b,m);if(a<b&&c>d){}x=[a<b,c];f(i<n,()=>{});w=[a<b,c|d]"},
          // A line break before the second "<" kept b from taking "<c>" as
          // its type arguments.
          {"a < b\n< c >> (d, e); x = f<A\n<B>> `t`; y = a << b\n< c >>> `t`;",
           "(a < b) < c >> (d, e);\nx = (f < A) < B >> `t`;\ny = (a << b) < c >>> `t`;",
           "(a<b)<c>>(d,e);x=(f<A)<B>>`t`;y=(a<<b)<c>>>`t`", "(a<b)<c>>(d,e);x=(f<A)<B>>`t`;y=(a<<b)<c>>>`t`"},
          // After "<<" the words read on as type parameters; right after a
          // ">" parentheses would close them.
          {"x = a << b\n<< (c >> as); y = a < (b > c << d << e); z = a < (b >= c << d << e); b(((c < "
           "<any>import.meta)), z > (() => a));",
           "x = (a << b) << (c >> as);\ny = a < (b > c << d << e);\nz = a < (b >= c << d << e);\nb(((c < "
           "<any>import.meta)), z > (() => a));",
           "x=(a<<b)<<(c>>as);y=a<(b>c<<d<<e);z=a<(b>=c<<d<<e);b(((c< <any>import.meta)),z>(()=>a))",
           "x=(a<<b)<<(c>>as);y=a<(b>c<<d<<e);z=a<(b>=c<<d<<e);b(((c< <any>import.meta)),z>(()=>a))"},
          // After "<<" a "?" reads as a nullable type, and the attempt goes
          // on into the consequent; after "<" it ends there.
          {"x = (a << b) ? <T[]>(c) : d; y = (a & b << c) ? d | e > (f, g) : h; z = a < b ? <T[]>(c) : d; w = a << b "
           "? c : <T[]>(d);",
           "x = (a << b) ? <T[]>c : d;\ny = a & (b << c) ? d | e > (f, g) : h;\nz = a < b ? <T[]>c : d;\nw = a << b ? "
           "c : <T[]>d;",
           "x=(a<<b)?<T[]>c:d;y=a&(b<<c)?d|e>(f,g):h;z=a<b?<T[]>c:d;w=a<<b?c:<T[]>d",
           "x=(a<<b)?<T[]>c:d;y=a&(b<<c)?d|e>(f,g):h;z=a<b?<T[]>c:d;w=a<<b?c:<T[]>d"},
          {"x = ((<any>({})) & ((new C()) << (c))) ? (<T[]>((b++) as typeof x<(global)>)) : d;",
           "x = <any>{} & (new C() << c) ? <T[]>(b++ as typeof x<global>) : d;",
           "x=<any>{}&(new C()<<c)?<T[]>(b++ as typeof x<global>):d",
           "x=<any>{}&(new C()<<c)?<T[]>(b++ as typeof x<global>):d"},
          // Under "<<" "(b as" reads as parameters up to a ">" after it.
          {"if (((((1) as T)()) satisfies `x${((keyof A)[])}y`) << ((([]) as 1) > (/r/))) ; x << (y >> 1); x << new "
           "c(c > ``);",
           "if (((1 as T)() satisfies `x${(keyof A)[]}y`) << (([]) as 1 > /r/)) ;\nx << (y >> 1);\nx << new c(c > "
           "``);",
           "if(((1 as T)() satisfies`x${(keyof A)[]}y`)<<(([]) as 1>/r/));x<<(y>>1);x<<new c(c>``)",
           "if(((1 as T)() satisfies`x${(keyof A)[]}y`)<<(([]) as 1>/r/));x<<(y>>1);x<<new c(c>``)"},
          // Parentheses the printer would add after a ">" could close them
          // too: true stays a word where "!0" needs them, a "<<" in a cast's
          // operand after which TypeScript reads the words on as type
          // parameters stands in them, and so does no "<<" after a ">".
          {"x = a < (b > true()); y = [(a < b), c > false.d]; z = (a << b) as T<U>; w = [d[(a << d) as "
           "satisfies<0x10>]]; v = abstract < (d > d << z << z);",
           "x = a < (b > true());\ny = [(a < b), c > false.d];\nz = (a << b) as T<U>;\nw = [d[(a << d) as "
           "satisfies<0x10>]];\nv = abstract < (d > d << z << z);",
           "x=a<(b>true());y=[(a<b),c>false.d];z=(a<<b) as T<U>;w=[d[(a<<d) as satisfies<0x10>]];v=abstract<(d>d<<z<<"
           "z)",
           "x=a<(b>true());y=[(a<b),c>false.d];z=(a<<b) as T<U>;w=[d[(a<<d) as satisfies<0x10>]];v=abstract<(d>d<<z<<"
           "z)"},
          // `infer b` takes no "!": TypeScript reads two statements.
          {"x = a < c & infer\nb! > `t`;", "x = (a < c) & infer;\nb! > `t`;", "x=(a<c)&infer;b!>`t`",
           "x=(a<c)&infer;b!>`t`"},
          // After "<<" TypeScript reads "<T>" as the type parameters of a
          // generic function type: a type assertion that starts the operand
          // stays bare, or stands in one pair where its type closes a "<" of
          // its own and the try meets a second ">"; in two pairs where it
          // needs parentheses.
          {"a << < (() => unknown)[any]>/\\//i; b << (<A<B>>/r/); c << (<A<B>>/r/).y; d << ((<T>/r/)).y; e << (< () => "
           "bigint>a< any> as any);",
           "a << <(((() => unknown)[any]))>/\\//i;\nb << <((A<B>))>/r/;\nc << (<A<B>>/r/).y;\nd << ((<T>/r/)).y;\ne << "
           "((<() => bigint>a<any>) as any);",
           "a<< <(((()=>unknown)[any]))>/\\//i;b<< "
           "<((A<B>))>/r/;c<<(<A<B>>/r/).y;d<<((<T>/r/)).y;e<<((<()=>bigint>a<any>) as any)",
           "a<< <(((()=>unknown)[any]))>/\\//i;b<< "
           "<((A<B>))>/r/;c<<(<A<B>>/r/).y;d<<((<T>/r/)).y;e<<((<()=>bigint>a<any>) as any)"},
          {"b << < out< any> | any>a; c << (<A<B>>x).y; d << (<A<B>>`t`)!;",
           "b << <((out<any> | any))>a;\nc << ((<A<B>>x)).y;\nd << (<A<B>>`t`)!;",
           "b<< <((out<any>|any))>a;c<<((<A<B>>x)).y;d<<(<A<B>>`t`)!",
           "b<< <((out<any>|any))>a;c<<((<A<B>>x)).y;d<<(<A<B>>`t`)!"},
          // A bare one takes its type in two pairs where it reads as no
          // type parameters and the operand opens with "(", a template or
          // "/", or the type has a ">" of its own: the try reads the first
          // "(" as parameters and the second as a type, after which ")" ends
          // it. Starting a conditional's test it counts as in parentheses.
          {"throw a << (< declare< undefined>>`` ? satisfies : meta); b << (<T>/r/ ? s : m); y << < ({ [K38 in "
           "object]? })>/ /; z < <((T[]))>/r/; w << <T>x;",
           "throw a << (<declare<undefined>>`` ? satisfies : meta);\nb << ((<T>/r/) ? s : m);\ny << <(({ [K38 in "
           "object]?; }))>/ /;\nz < <((T[]))>/r/;\nw << <T>x;",
           "throw a<<(<declare<undefined>>``?satisfies:meta);b<<((<T>/r/)?s:m);y<< <(({[K38 in object]?}))>/ /;z< "
           "<((T[]))>/r/;w<< <T>x",
           "throw a<<(<declare<undefined>>``?satisfies:meta);b<<((<T>/r/)?s:m);y<< <(({[K38 in object]?}))>/ /;z< "
           "<((T[]))>/r/;w<< <T>x"},
          // In parentheses of its own one whose type reads as type
          // parameters stands in two pairs, others in one; a name before "<"
          // where the try starts stands in parentheses whatever follows.
          {"as << (< [e2: any]>/[\\]]*/).of; a << (< { [K24 in undefined]-? }>/[/]/).declare; c << ((<keyof T>`t`)).z; "
           "const v1 = b < (abstract // c8\n< a >> (<T7>() => a));",
           "as << (<[e2: any]>/[\\]]*/).of;\na << (<{ [K24 in undefined]-?; }>/[/]/).declare;\nc << ((<keyof "
           "T>`t`)).z;\nconst v1 = b < ((abstract)\n< a >> ((<T7,>() => a)));",
           "as<<(<[e2:any]>/[\\]]*/).of;a<<(<{[K24 in undefined]-?}>/[/]/).declare;c<<((<keyof T>`t`)).z;const "
           "v1=b<((abstract)\n<a>>((<T7,>()=>a)))",
           "as<<(<[e2:any]>/[\\]]*/).of;a<<(<{[K24 in undefined]-?}>/[/]/).declare;c<<((<keyof T>`t`)).z;const "
           "v1=b<((abstract)\n<a>>((<T7,>()=>a)))"},
          // After "<" one in parentheses of its own keeps its type in one
          // pair where that type reads as no type parameters and the
          // operand opens with "(", a template or "/"; after "<<" infer U
          // and asserts x read as type parameters, as keyof T does.
          {"a < (<(`${A}`)>/r/).q; b < (<(readonly [a: A])>``).q; c < (<(A[\"t\"])>`${x}`).q; d << ((<infer U>``)).q; "
           "e << ((<asserts x>/r/)).q; f < (<A>/r/).q;",
           "a < (<(`${A}`)>/r/).q;\nb < (<(readonly [a: A])>``).q;\nc < (<(A[\"t\"])>`${x}`).q;\nd << ((<infer "
           "U>``)).q;\ne << ((<asserts x>/r/)).q;\nf < (<A>/r/).q;",
           "a<(<(`${A}`)>/r/).q;b<(<(readonly[a:A])>``).q;c<(<(A[\"t\"])>`${x}`).q;d<<((<infer U>``)).q;e<<((<asserts "
           "x>/r/)).q;f<(<A>/r/).q",
           "a<(<(`${A}`)>/r/).q;b<(<(readonly[a:A])>``).q;c<(<(A[\"t\"])>`${x}`).q;d<<((<infer U>``)).q;e<<((<asserts "
           "x>/r/)).q;f<(<A>/r/).q"},
          // out, in and const read as type parameters too; a type whose
          // text opens with "(" of a member's stands in two pairs too.
          // After "<<" T<A<B>, C> stands in two pairs, T<A, B> in one.
          {"a << ((<T<A<B>, C>>``)).q; b << (<T<A, B>>``).q;", "a << ((<T<A<B>, C>>``)).q;\nb << (<T<A, B>>``).q;",
           "a<<((<T<A<B>,C>>``)).q;b<<(<T<A,B>>``).q", "a<<((<T<A<B>,C>>``)).q;b<<(<T<A,B>>``).q"},
          {"a << ((<out>``)).q; b << ((<(`${A}` | B) & C>/r/)).q; c < (<(`${A}` | B)[]>``).q;",
           "a << ((<out>``)).q;\nb << ((<(`${A}` | B) & C>/r/)).q;\nc < (<(`${A}` | B)[]>``).q;",
           "a<<((<out>``)).q;b<<((<(`${A}`|B)&C>/r/)).q;c<(<(`${A}`|B)[]>``).q",
           "a<<((<out>``)).q;b<<((<(`${A}`|B)&C>/r/)).q;c<(<(`${A}`|B)[]>``).q"},
          // So does one whose type stands in parentheses of its own.
          {"for ((asserts << (< { +readonly [K10 in () => bigint]-? }>``).constructor).readonly in a) ;",
           "for ((asserts << ((<({ +readonly [K10 in () => bigint]-?; })>``)).constructor).readonly in a) ;",
           "for((asserts<<((<({+readonly[K10 in()=>bigint]-?})>``)).constructor).readonly in a);",
           "for((asserts<<((<({+readonly[K10 in()=>bigint]-?})>``)).constructor).readonly in a);"},
          // One whose operand opens with no such token stands in two pairs
          // too; in braces a try reads as a type literal, the type keeps one
          // pair at most.
          {"let v0 = c << ((< override< any> | any>\\u0063)).set; const v1 = z < {let: 0b101 < < B< any>>a}; const v2 "
           "= z < [0b101 < <((B<any>))>/r/];",
           "let v0 = c << ((<override<any> | any>c)).set;\nconst v1 = z < { let: 0b101 < <B<any>>a };\nconst v2 = z < "
           "[0b101 < <((B<any>))>/r/];",
           "let v0=c<<((<override<any>|any>c)).set;const v1=z<{let:0b101< <B<any>>a};const v2=z<[0b101< "
           "<((B<any>))>/r/]",
           "let v0=c<<((<override<any>|any>c)).set;const v1=z<{let:0b101< <B<any>>a};const v2=z<[0b101< "
           "<((B<any>))>/r/]"},
          // Inside the try a name before "<" or "<<" would take type
          // arguments of its own, through parentheses, brackets and braces;
          // "(x) <" ends it; a line break before "<" in the source stays.
          {"x = [v0 = y < (x\n< out >> (a & a))]; y = a < [(c\n<< out) ? y > `` : d]; for (; a << (({declare: (y << "
           "a), [y > ``]: keyof}) << a); );",
           "x = [v0 = y < ((x)\n< out >> (a & a))];\ny = a < [((c)\n<< out) ? y > `` : d];\nfor (; a << (({ declare: "
           "((y) << a), [y > ``]: keyof }) << a);) ;",
           "x=[v0=y<((x)\n<out>>(a&a))];y=a<[((c)\n<<out)?y>``:d];for(;a<<(({declare:((y)<<a),[y>``]:keyof})<<a););",
           "x=[v0=y<((x)\n<out>>(a&a))];y=a<[((c)\n<<out)?y>``:d];for(;a<<(({declare:((y)<<a),[y>``]:keyof})<<a););"},
          // In a list the try takes "<" as the start of the next type, a
          // generic function type: a "<" that ends a conditional's test
          // stands in parentheses, and a name before one whose right operand
          // opens with "(" and holds type syntax stays bare.
          {"y = b < [(a\n< x) ? w > `` : v]; z = q < [a < (f<T>).y] > (w); q < ((a) < <(() => T)[K]>/r/);",
           "y = b < [((a)\n< x) ? w > `` : v];\nz = (q < [a < (f<T>).y]) > w;\nq < ((a) < <(((() => T)[K]))>/r/);",
           "y=b<[((a)\n<x)?w>``:v];z=(q<[a<(f<T>).y])>w;q<((a)< <(((()=>T)[K]))>/r/)",
           "y=b<[((a)\n<x)?w>``:v];z=(q<[a<(f<T>).y])>w;q<((a)< <(((()=>T)[K]))>/r/)"},
          // After "<<" the try reads "({" as a pattern among parameters up to
          // the ">" of a computed key, "(({" as a type literal; in braces "<"
          // starts a member, and a name before it keeps its text.
          {"do ; while (from << (({constructor: c.let, [z > (() => a)]: asserts}) << a)); v = a << (({new: (a\n< d), "
           "[y > ``]: a} as boolean) > a); w = z < [(type // c2\n< b) ? y > `` : a];",
           "do ; while (from << (({ constructor: c.let, [z > (() => a)]: asserts }) << a));\nv = a << ((({ new: (a\n< "
           "d), [y > ``]: a })) as boolean > a);\nw = z < [((type)\n< b) ? y > `` : a];",
           "do;while(from<<(({constructor:c.let,[z>(()=>a)]:asserts})<<a));v=a<<((({new:(a\n<d),[y>``]:a})) as "
           "boolean>a);w=z<[((type)\n<b)?y>``:a]",
           "do;while(from<<(({constructor:c.let,[z>(()=>a)]:asserts})<<a));v=a<<((({new:(a\n<d),[y>``]:a})) as "
           "boolean>a);w=z<[((type)\n<b)?y>``:a]"},
          // Right after a ">" a "<<" that ends a conditional's test keeps no
          // parentheses; a literal before "<<" takes them as a name does, "<<"
          // reading as the type arguments of a missing one; the word as
          // opens an operand as "(" does.
          {"const v22 = c < (x > z << a) ? as >> c : c; x << (false\n<< (namespace >> /[\\]]*/)); class C12 { "
           "__proto__ = y << < (('s')[])>as; }",
           "const v22 = c < (x > z << a) ? as >> c : c;\nx << ((false)\n<< (namespace >> /[\\]]*/));\nclass C12 {\n  "
           "__proto__ = y << <(('s'[]))>as;\n}",
           "const v22=c<(x>z<<a)?as>>c:c;x<<((false)\n<<(namespace>>/[\\]]*/));class C12{__proto__=y<< <(('s'[]))>as}",
           "const v22=c<(x>z<<a)?as>>c:c;x<<((!1)\n<<(namespace>>/[\\]]*/));class C12{__proto__=y<< <(('s'[]))>as}"},
          // A value that is a comparison reads on in a type literal: there
          // the braces keep no parentheses of their own.
          {"a << ({in: c < (async()), [a > ``]: abstract} << y);",
           "a << ({ in: (c < async()), [a > ``]: abstract } << y);", "a<<({in:(c<async()),[a>``]:abstract}<<y)",
           "a<<({in:(c<async()),[a>``]:abstract}<<y)"},
          {"do ; while (from << (({constructor: (c < d), [z > (() => a)]: asserts}) << a)); x = using << ({p: (y\n< "
           ".5), [meta > /a+b/g]: a} << abstract);",
           "do ; while (from << (({ constructor: (c < d), [z > (() => a)]: asserts }) << a));\nx = using << (({ p: "
           "(y\n< .5), [meta > /a+b/g]: a }) << abstract);",
           "do;while(from<<(({constructor:(c<d),[z>(()=>a)]:asserts})<<a));x=using<<(({p:(y\n<.5),[meta>/a+b/"
           "g]:a})<<abstract)",
           "do;while(from<<(({constructor:(c<d),[z>(()=>a)]:asserts})<<a));x=using<<(({p:(y\n<.5),[meta>/a+b/"
           "g]:a})<<abstract)"},
          // true and !0 count alike, so the print prints again to itself.
          {"unique << ({static: (a < true), [y > satisfies]: c} << b); c << ({await: c << false, [x > a]: a} << z);",
           "unique << (({ static: (a < true), [y > satisfies]: c }) << b);\nc << (({ await: ((c) << false), [x > a]: a "
           "}) << z);",
           "unique<<(({static:(a<true),[y>satisfies]:c})<<b);c<<(({await:((c)<<false),[x>a]:a})<<z)",
           "unique<<(({static:(a< !0),[y>satisfies]:c})<<b);c<<(({await:((c)<< !1),[x>a]:a})<<z)"},
          // Only inside the try does a ">" keep the printer from opening
          // parentheses after it.
          {"v = d > d << z\n<< (z >> / /); w = a < (b > !c.d << e << f); u = a < (b > x < y);",
           "v = d > (d << z) << (z >> / /);\nw = a < (b > !c.d << e << f);\nu = a < ((b > x) < y);",
           "v=d>(d<<z)<<(z>>/ /);w=a<(b>!c.d<<e<<f);u=a<((b>x)<y)",
           "v=d>(d<<z)<<(z>>/ /);w=a<(b>!c.d<<e<<f);u=a<((b>x)<y)"},
          // There a "<<" after a chain that ends with "<<" keeps a line break
          // before it where its right operand holds a ">": a name takes no
          // type arguments across one.
          {"x = abstract < (d > d << z\n<< (z >> / /)); y = a < (b > c << d << e);",
           "x = abstract < (d > d << z\n<< (z >> / /));\ny = a < (b > c << d << e);",
           "x=abstract<(d>d<<z\n<<(z>>/ /));y=a<(b>c<<d<<e)", "x=abstract<(d>d<<z\n<<(z>>/ /));y=a<(b>c<<d<<e)"},
          // Under minify syntax a["b"] keeps its brackets inside the try: "]"
          // ends it after "<<", where ".b" reads on.
          {"undefined << (a[\"constructor\"] > ``); x < (a[\"b\"] > c.d[0]); y = a[\"b\"] < c;",
           "undefined << (a[\"constructor\"] > ``);\nx < (a[\"b\"] > c.d[0]);\ny = a[\"b\"] < c;",
           "undefined<<(a[\"constructor\"]>``);x<(a[\"b\"]>c.d[0]);y=a[\"b\"]<c",
           "undefined<<(a[\"constructor\"]>``);x<(a[\"b\"]>c.d[0]);y=a.b<c"},
          // Read as a type, import.meta takes the ")" after it.
          {"f(((a < import.meta)), b | c > (d, e)); x = ((a < import.meta.x)) > (c, d); y = [((a === a < "
           "!import.meta)), b > `t`];",
           "f(((a < import.meta)), b | c > (d, e));\nx = ((a < import.meta.x)) > (c, d);\ny = [a === ((a < "
           "!import.meta)), b > `t`];",
           "f(((a<import.meta)),b|c>(d,e));x=((a<import.meta.x))>(c,d);y=[a===((a< !import.meta)),b>`t`]",
           "f(((a<import.meta)),b|c>(d,e));x=((a<import.meta.x))>(c,d);y=[a===((a< !import.meta)),b>`t`]"},
      },
      moduleIn(Language::ts));
  testing::expectThreeModesPrintAgain(
      {
          {"x = a.b<A // c\n<B>> as\nT.U; y = a < b /*\n*/ < c >> (d, e);",
           "x = (a.b < A) < // c\nB >> as;\nT.U;\ny = (a < b) < /*\n */ c >> (d, e);",
           "x=(a.b<A)<// c\nB>>as;T.U;y=(a<b)</*\n*/c>>(d,e)", "x=(a.b<A)<// c\nB>>as;T.U;y=(a<b)</*\n*/c>>(d,e)"},
          {"f((a < b) /* c */, c | d > (e, g)); x = [/* c */ (a < b), c & d // e\n > `t`];",
           "f((a < b), /* c */ c | d > (e, g));\nx = [( /* c */ a < b), c & d // e\n > `t`];",
           "f((a<b),/* c */c|d>(e,g));x=[(/* c */a<b),c&d// e\n>`t`]",
           "f((a<b),/* c */c|d>(e,g));x=[(/* c */a<b),c&d// e\n>`t`]"},
          {"v = from << c /*\n   c14\n  */ << (c >> as); for (;; b << b // c\n<< (d >> (x === get))) ;",
           "v = (from << c) << ( /*\n   c14\n  */ c >> as);\nfor (;; (b << b) << ( // c\nd >> (x === get))) ;",
           "v=(from<<c)<<(/*\n   c14\n  */c>>as);for(;;(b<<b)<<(// c\nd>>(x===get)));",
           "v=(from<<c)<<(/*\n   c14\n  */c>>as);for(;;(b<<b)<<(// c\nd>>(x===get)));"},
          {"x = {p: (a < b) // c\n, [c > (d, g)]: e}; y = (a << b) /* c */ ? <T[]>(c) : d;",
           "x = { p: (a < b), // c\n  [c > (d, g)]: e };\ny = (a << b) ? /* c */ <T[]>c : d;",
           "x={p:(a<b),// c\n[c>(d,g)]:e};y=(a<<b)?/* c */<T[]>c:d",
           "x={p:(a<b),// c\n[c>(d,g)]:e};y=(a<<b)?/* c */<T[]>c:d"},
          {"const v9 = d > d << z /*\n   c11\n  */ << (z >> / /); a << /* c */ (<A<B>>/r/); x = [y < (x // c\n< out >> "
           "(a & a))];",
           "const v9 = d > (d << z) << ( /*\n   c11\n  */ z >> / /);\na << /* c */ <((A<B>))>/r/;\nx = [y < "
           "((x)\n<\n// c\nout >> (a & a))];",
           "const v9=d>(d<<z)<<(/*\n   c11\n  */z>>/ /);a<</* c */<((A<B>))>/r/;x=[y<((x)\n<\n// c\nout>>(a&a))]",
           "const v9=d>(d<<z)<<(/*\n   c11\n  */z>>/ /);a<</* c */<((A<B>))>/r/;x=[y<((x)\n<\n// c\nout>>(a&a))]"},
          {"const v9 = abstract < (d > d << z /*\n   c11\n  */ << (z >> / /));",
           "const v9 = abstract < (d > d << z\n<< ( /*\n   c11\n  */ z >> / /));",
           "const v9=abstract<(d>d<<z\n<<(/*\n   c11\n  */z>>/ /))",
           "const v9=abstract<(d>d<<z\n<<(/*\n   c11\n  */z>>/ /))"},
          {"for (let v8 of override << ((/* c11 */ a\n< target), abstract > ``)) ; a << [c < [(/* c18 */ out\n< x) ? a "
           ">> (() => {}) : a]];",
           "for (let v8 of override << (( /* c11 */ (a)\n< target), abstract > ``)) ;\na << [c < [( /* c18 */ (out)\n< "
           "x) ? a >> (() => {}) : a]];",
           "for(let v8 of override<<((/* c11 */(a)\n<target),abstract>``));a<<[c<[(/* c18 */(out)\n<x)?a>>(()=>{}):a]]",
           "for(let v8 of override<<((/* c11 */(a)\n<target),abstract>``));a<<[c<[(/* c18 "
           "*/(out)\n<x)?a>>(()=>{}):a]]"},
          // A try that starts outside the parentheses reads through them: a
          // line break, or a comment holding one, before "<" or "<<" stays
          // where the source had it, whatever the operand before it ends
          // with.
          {"c << [(import.meta // c\n<< x) ? a > (a, module) : b]; a < [((q ? b : r) /*\n c */ << type) ? x > as : "
           "a]; k < ((import.meta\n< b), x > (() => {})); t << {r: k < ((m /*\n c */ < u), z > ``)};",
           "c << [(import.meta\n<<\n// c\nx) ? a > ((a), module) : b];\na < [(((q) ? b : r)\n<< /*\n c */ type) ? x > "
           "as : a];\nk < ((import.meta\n< b), x > (() => {}));\nt << { r: k < ((m\n< /*\n c */ u), z > ``) };",
           "c<<[(import.meta\n<<\n// c\nx)?a>((a),module):b];a<[(((q)?b:r)\n<</*\n c "
           "*/type)?x>as:a];k<((import.meta\n<b),x>(()=>{}));t<<{r:k<((m\n</*\n c */u),z>``)}",
           "c<<[(import.meta\n<<\n// c\nx)?a>((a),module):b];a<[(((q)?b:r)\n<</*\n c "
           "*/type)?x>as:a];k<((import.meta\n<b),x>(()=>{}));t<<{r:k<((m\n</*\n c */u),z>``)}"},
          // A comparison value that stands in parentheses keeps the braces
          // in two pairs unless its right operand ends with arguments; a
          // sequence there keeps its first element bare.
          {"d << (({of: (y < ``), [t > (c >>= a)]: k}) << a); e << ({of: (y < f()), [t > ``]: k} << a); g << (({p: (y "
           "< (b, c)), [t > ``]: k}) << a);",
           "d << (({ of: (y < ``), [t > (c >>= a)]: k }) << a);\ne << ({ of: (y < f()), [t > ``]: k } << a);\ng << (({ "
           "p: (y < (b, c)), [t > ``]: k }) << a);",
           "d<<(({of:(y<``),[t>(c>>=a)]:k})<<a);e<<({of:(y<f()),[t>``]:k}<<a);g<<(({p:(y<(b,c)),[t>``]:k})<<a)",
           "d<<(({of:(y<``),[t>(c>>=a)]:k})<<a);e<<({of:(y<f()),[t>``]:k}<<a);g<<(({p:(y<(b,c)),[t>``]:k})<<a)"},
          // "(c ?" reads as an optional parameter wherever the try reaches.
          {"x < ((y) ? a > as : b); f(x < ((asserts) ? a > `t` : c)); z < (y ? a : b);",
           "x < ((y) ? a > as : b);\nf(x < ((asserts) ? a > `t` : c));\nz < (y ? a : b);",
           "x<((y)?a>as:b);f(x<((asserts)?a>`t`:c));z<(y?a:b)", "x<((y)?a>as:b);f(x<((asserts)?a>`t`:c));z<(y?a:b)"},
          // The try reads "(<{a}>" as parameters with a binding pattern up
          // to the ">": a type literal's last ";" stays there.
          {"f << (< {\n1.5;\n}>``).p; g << (<{a: 1}>``).p;", "f << (<{\n  1.5;\n}>``).p;\ng << (<{\n  a: 1;\n}>``).p;",
           "f<<(<{1.5;}>``).p;g<<(<{a:1;}>``).p", "f<<(<{1.5;}>``).p;g<<(<{a:1;}>``).p"},
      },
      moduleIn(Language::ts, kAllComments));
  // JavaScript has no such reading: "!0" goes in parentheses.
  expectPrinted("x = a < (b > true()); y = false.d;", "x=a<(b>(!0)());y=(!1).d", kMinifiedSyntax);
}

TEST(PrintTypeScriptExpressions, ImportMetaAsTheCalleeOfNew) {
  // TypeScript reads "import" after "new" as a dynamic import.
  testing::expectThreeModes(
      {
          {"let [v14 = new (import.meta!)] = a", "let [v14 = new (import.meta)!()] = a;",
           "let[v14=new(import.meta)!()]=a", "let[v14=new(import.meta)!()]=a"},
          {"new (import.meta)(); new (import.meta).x(); new (import.meta)[0]()",
           "new (import.meta)();\nnew (import.meta).x();\nnew (import.meta)[0]();",
           "new(import.meta)();new(import.meta).x();new(import.meta)[0]()",
           "new(import.meta)();new(import.meta).x();new(import.meta)[0]()"},
      },
      moduleIn(Language::ts));
}

TEST(PrintTypeScriptExpressions, LetInAScript) {
  // TypeScript reads every `for` head that begins with the word let as a
  // declaration, whatever follows it (also "for (let in x)", with no
  // binding and no error); a statement it reads so only before a name, "["
  // or "{". An optional chain keeps its start out of the parentheses.
  testing::PrintCaseOptions script;
  script.language = Language::ts;
  testing::expectThreeModesPrintAgain(
      {
          {"for ((let) in x); for ((let).a in x); for ((let)[0] in x);",
           "for ((let) in x) ;\nfor ((let.a) in x) ;\nfor ((let[0]) in x) ;",
           "for((let) in x);for((let.a) in x);for((let[0]) in x);",
           "for((let) in x);for((let.a) in x);for((let[0]) in x);"},
          {"for ((let) of x); for ((let).a of x);", "for ((let) of x) ;\nfor ((let.a) of x) ;",
           "for((let) of x);for((let.a) of x);", "for((let) of x);for((let.a) of x);"},
          {"for ((let);;); for ((let).a;;); for ((let)?.[0].p;;); for ((let) = 1;;);",
           "for ((let);;) ;\nfor ((let.a);;) ;\nfor ((let?.[0].p);;) ;\nfor ((let = 1);;) ;",
           "for((let);;);for((let.a);;);for((let?.[0].p);;);for((let=1);;);",
           "for((let);;);for((let.a);;);for((let?.[0].p);;);for((let=1);;);"},
          {"for ((let)! in x); for ((let)!.a of x); for ((let).a! in x); for ((let)<T>;;);",
           "for ((let!) in x) ;\nfor ((let!.a) of x) ;\nfor ((let.a!) in x) ;\nfor ((let<T>);;) ;",
           "for((let!) in x);for((let!.a) of x);for((let.a!) in x);for((let<T>);;);",
           "for((let!) in x);for((let!.a) of x);for((let.a!) in x);for((let<T>);;);"},
          {"async function f() { for await ((let).a of x); }", "async function f() {\n  for await ((let.a) of x) ;\n}",
           "async function f(){for await((let.a) of x);}", "async function f(){for await((let.a) of x);}"},
          {"for (x = (let).a;;); for (a[let] in x); for ((let as any).a in x);",
           "for (x = let.a;;) ;\nfor (a[let] in x) ;\nfor ((let as any).a in x) ;",
           "for(x=let.a;;);for(a[let] in x);for((let as any).a in x);",
           "for(x=let.a;;);for(a[let] in x);for((let as any).a in x);"},
          // A cast is followed where it stands bare; its bare operand is its
          // own to wrap.
          {"for ((let).r satisfies any;;); for ((let) as any;;); for ((let).a as T == x;;);",
           "for ((let.r satisfies any);;) ;\nfor ((let) as any;;) ;\nfor ((let.a as T == x);;) ;",
           "for((let.r satisfies any);;);for((let) as any;;);for((let.a as T==x);;);",
           "for((let.r satisfies any);;);for((let) as any;;);for((let.a as T==x);;);"},
          {"for (((let).a as T) ? a : b;;); for ((let).a as T + 1;;); for (((let).a as T).b in x);",
           "for ((let.a as T) ? a : b;;) ;\nfor ((let.a as T) + 1;;) ;\nfor ((let.a as T).b in x) ;",
           "for((let.a as T)?a:b;;);for((let.a as T)+1;;);for((let.a as T).b in x);",
           "for((let.a as T)?a:b;;);for((let.a as T)+1;;);for((let.a as T).b in x);"},
          {"(let)?.[0].p; (let)?.[0]!.p; (let)![0]?.p;", "let?.[0].p;\nlet?.[0]!.p;\nlet![0]?.p;",
           "let?.[0].p;let?.[0]!.p;let![0]?.p", "let?.[0].p;let?.[0]!.p;let![0]?.p"},
          {"(let)?.[0]<T>(); (let)?.[0] as T;", "let?.[0]<T>();\nlet?.[0] as T;", "let?.[0]<T>();let?.[0] as T",
           "let?.[0]<T>();let?.[0] as T"},
      },
      script);
}

TEST(PrintTypeScriptExpressions, CallsOfAsyncBeforeAColon) {
  // Where TypeScript tries an arrow function (the start of an assignment
  // expression), "async()" and ":" read as the head of an async arrow with
  // a return type: what ends there before ":" stands in parentheses.
  testing::expectThreeModesPrintAgain(
      {
          {"x ? (async()) : b; x ? (async)() : b;", "x ? (async()) : b;\nx ? (async()) : b;",
           "x?(async()):b;x?(async()):b", "x?(async()):b;x?(async()):b"},
          {"x ? a = (async()) : b; x ? a ||= (async()) : b;", "x ? (a = async()) : b;\nx ? (a ||= async()) : b;",
           "x?(a=async()):b;x?(a||=async()):b", "x?(a=async()):b;x?(a||=async()):b"},
          {"x ? () => (async()) : b; x ? async () => (async()) : b;",
           "x ? (() => async()) : b;\nx ? (async () => async()) : b;", "x?(()=>async()):b;x?(async()=>async()):b",
           "x?(()=>async()):b;x?(async()=>async()):b"},
          {"x ? b ? c : (async()) : d; x ? y ? (async()) : b : c;",
           "x ? (b ? c : async()) : d;\nx ? y ? (async()) : b : c;", "x?(b?c:async()):d;x?y?(async()):b:c",
           "x?(b?c:async()):d;x?y?(async()):b:c"},
          {"function* g() { x ? yield (async()) : b; }", "function* g() {\n  x ? (yield async()) : b;\n}",
           "function* g(){x?(yield async()):b}", "function* g(){x?(yield async()):b}"},
          {"switch (x) { case (async()): case a, (async()): case a = (async()): }",
           "switch (x) {\ncase (async()):\ncase (a, async()):\ncase (a = async()):\n}",
           "switch(x){case(async()):case(a,async()):case(a=async()):}",
           "switch(x){case(async()):case(a,async()):case(a=async()):}"},
          // With arguments, type arguments or "?." it reads as a call, and
          // so it does where no arrow function is tried or no ":" follows.
          {"x ? async(a) : b; x ? async(a, b) : c; x ? async<T>() : b; x ? async?.() : b;",
           "x ? async(a) : b;\nx ? async(a, b) : c;\nx ? async<T>() : b;\nx ? async?.() : b;",
           "x?async(a):b;x?async(a,b):c;x?async<T>():b;x?async?.():b",
           "x?async(a):b;x?async(a,b):c;x?async<T>():b;x?async?.():b"},
          {"x ? a + async() : b; x ? !async() : b; x ? (async()).a : b; x ? async()! : b; x ? async() as T : b;",
           "x ? a + async() : b;\nx ? !async() : b;\nx ? async().a : b;\nx ? async()! : b;\nx ? async() as T : b;",
           "x?a+async():b;x?!async():b;x?async().a:b;x?async()!:b;x?async() as T:b",
           "x?a+async():b;x?!async():b;x?async().a:b;x?async()!:b;x?async() as T:b"},
          {"x ? (b, async()) : c; x ? (async()) : async(); async(); a = async();",
           "x ? (b, async()) : c;\nx ? (async()) : async();\nasync();\na = async();",
           "x?(b,async()):c;x?(async()):async();async();a=async()",
           "x?(b,async()):c;x?(async()):async();async();a=async()"},
          {"switch (x) { case async(a): case async()(): }", "switch (x) {\ncase async(a):\ncase async()():\n}",
           "switch(x){case async(a):case async()():}", "switch(x){case async(a):case async()():}"},
      },
      moduleIn(Language::ts));
  testing::expectThreeModesPrintAgain(
      {
          {"x ? /* a */ (async()) /* b */ : c;", "x ? ( /* a */ async()) : /* b */ c;", "x?(/* a */async()):/* b */c",
           "x?(/* a */async()):/* b */c"},
          // Their trailing comments follow ":", as they do unwrapped.
          {"x ? (async() // a\n) : c;", "x ? (async()) : // a\nc;", "x?(async()):// a\nc", "x?(async()):// a\nc"},
          {"x ? (async()) /* b */\n : c;", "x ? (async()) : /* b */ c;", "x?(async()):/* b */c",
           "x?(async()):/* b */c"},
          {"switch (y) {\ncase (async()) /* c */:\n;\n}", "switch (y) {\ncase (async()): /* c */\n  ;\n}",
           "switch(y){case(async()):/* c */;}", "switch(y){case(async()):/* c */;}"},
          // With no node after them in the case they stay before ")".
          {"switch (y) {\ncase (async()) // c\n:\ncase 1:\n}", "switch (y) {\ncase (async() // c\n):\ncase 1:\n}",
           "switch(y){case(async()// c\n):case 1:}", "switch(y){case(async()// c\n):case 1:}"},
      },
      moduleIn(Language::ts, kAllComments));
  // JavaScript tries no arrow function there.
  testing::expectThreeModes({{"x ? (async()) : b;", "x ? async() : b;", "x?async():b", "x?async():b"}});
}

TEST(PrintTypeScriptExpressions, ModuleForms) {
  expectBoth({
      {"import x = require('y'); import type z = require('w')",
       "import x = require('y');\nimport type z = require('w');", "import x=require('y');import type z=require('w')"},
      {"import q = A.B.C", "import q = A.B.C;", "import q=A.B.C"},
      {"export = x", "export = x;", "export=x"},
      // A sequence would end the statement at its comma.
      {"export = (a, b)", "export = (a, b);", "export=(a,b)"},
      {"export as namespace X; a", "export as namespace X;\na;", "export as namespace X;a"},
  });
  expectPrinted("import x = require('y')", "import x=require(\"y\")",
                moduleIn(Language::ts, kMinified | printQuotes(QuoteStyle::double_quotes)));
  // In a declaration file too.
  expectPrinted("export = x", "export=x", moduleIn(Language::dts, kMinified));
}

}  // namespace
}  // namespace zelk
