// The printer on TypeScript: types and their parentheses, declarations and
// signatures, the expressions that carry a type, the module forms, in
// pretty and minified output.
#include <gtest/gtest.h>

#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/printer/handlers.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/print_cases.h"

namespace zelk {
namespace {

using testing::expectPrinted;
using testing::PrintCaseOptions;

constexpr uint32_t kPretty = 2u << 9;  // indent width 2
constexpr uint32_t kMinified = print_minify_whitespace;
constexpr uint32_t kMinifiedSyntax = print_minify_whitespace | print_minify_syntax;
constexpr uint32_t kAllComments = 1u << 6;

struct Case {
  const char* source;
  const char* pretty;
  const char* minified;
};

PrintCaseOptions typeScript(uint32_t print, Language language = Language::ts) {
  PrintCaseOptions options;
  options.print = print;
  options.source_type = SourceType::module;
  options.language = language;
  return options;
}

/// Every case as TypeScript in pretty output (indent 2) and minified output.
void expectBoth(const std::vector<Case>& cases, Language language = Language::ts) {
  for (const Case& c : cases) {
    expectPrinted(c.source, c.pretty, typeScript(kPretty, language));
    expectPrinted(c.source, c.minified, typeScript(kMinified, language));
  }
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
  });
}

TEST(PrintTypeScriptTypes, TypeParameters) {
  expectBoth({
      {"interface I<in out T extends U = V, W = X> {}", "interface I<in out T extends U = V, W = X> {}",
       "interface I<in out T extends U=V,W=X>{}"},
      {"interface I { m<const T>(): T }", "interface I {\n  m<const T>(): T;\n}", "interface I{m<const T>():T}"},
  });
}

TEST(PrintTypeScriptTypes, MinifySyntaxKeepsBooleanLiteralTypes) {
  // The literal type true stays a word, the expression becomes !0; numbers
  // are shortened in types as everywhere.
  expectPrinted("let a: true | 1.50 = true", "let a:true|1.5=!0", typeScript(kMinifiedSyntax));
  expectPrinted("type T = [1000, false]", "type T=[1e3,false]", typeScript(kMinifiedSyntax));
}

TEST(PrintTypeScriptTypes, ArrowTypeParameterListsGetATrailingComma) {
  // The arrow printer passes arrow_type_parameters to its list.
  struct ListCase {
    const char* type_parameters;
    const char* expected;
  };
  const ListCase cases[] = {
      {"<T>", "<T,>"},      {"<T = unknown>", "<T = unknown,>"}, {"<T extends object>", "<T extends object>"},
      {"<T, U>", "<T, U>"}, {"<const T>", "<const T,>"},
  };
  for (const ListCase& c : cases) {
    std::string source = std::string("interface I") + c.type_parameters + " {}";
    ParseOptions options;
    options.language = static_cast<uint8_t>(Language::ts);
    ParseResult result;
    parseProgram(result, heapAllocator(), source.data(), source.size(), options);
    ASSERT_EQ(result.error, ErrorCode::none);
    NodeIndex list = node_none;
    for (NodeIndex i = 0; i < result.tree.nodes.count; ++i) {
      if (kindAt(result.tree, i) == NodeKind::ts_type_parameter_list) list = i;
    }
    ASSERT_NE(list, node_none) << source;
    for (PrintFlags flags : {PrintFlags{0}, arrow_type_parameters}) {
      Arena arena(heapAllocator());
      PrintContext ctx(arena, result.tree);
      ctx.w.arena = &arena;
      print_ts_type_parameter_list(ctx, list, flags);
      std::string printed(reinterpret_cast<const char*>(ctx.w.output.data), ctx.w.output.length);
      EXPECT_EQ(printed, flags == 0 ? c.type_parameters : c.expected) << source;
      arena.release();
    }
    releaseTree(result.tree);
  }
}

TEST(PrintTypeScriptDeclarations, AliasesInterfacesAndSignatures) {
  expectBoth({
      // A reference named intrinsic at the left edge would read back as the
      // keyword type.
      {"type T = intrinsic", "type T = intrinsic;", "type T=intrinsic"},
      {"type T = intrinsic[] | A", "type T = (intrinsic[] | A);", "type T=(intrinsic[]|A)"},
      {"type T = A | intrinsic", "type T = A | intrinsic;", "type T=A|intrinsic"},
      {"type T = intrinsic<A>", "type T = intrinsic<A>;", "type T=intrinsic<A>"},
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
  expectPrinted("enum E { 'a' }", "enum E{\"a\"}", typeScript(kMinified | (1u << 4)));
}

TEST(PrintTypeScriptExpressions, ParenthesesAndBlanks) {
  expectBoth({
      {"a as B as C; a + (b as C); x = y as T; (a, b) as T", "a as B as C;\na + (b as C);\nx = y as T;\n(a, b) as T;",
       "a as B as C;a+(b as C);x=y as T;(a,b) as T"},
      {"a satisfies B; (a satisfies B) satisfies C", "a satisfies B;\na satisfies B satisfies C;",
       "a satisfies B;a satisfies B satisfies C"},
      {"for (var i = (a in b) as T;;);", "for (var i = (a in b) as T;;) ;", "for(var i=(a in b) as T;;);"},
      {"(a as any) = 1; (<T>a) = 2; a! = 3", "(a as any) = 1;\n(<T>a) = 2;\na! = 3;", "(a as any)=1;(<T>a)=2;a! =3"},
      {"-<T>x; <(a: T) => U>f; < <T>(a: T) => T>f", "-<T>x;\n<(a: T) => U>f;\n< <T>(a: T) => T>f;",
       "-<T>x;<(a:T)=>U>f;< <T>(a:T)=>T>f"},
      {"<abstract new <T>() => T>g", "<abstract new <T>() => T>g;", "<abstract new<T>()=>T>g"},
      {"a!; a!!; (a as T)!; x = (a as T)!", "a!;\na!!;\n(a as T)!;\nx = (a as T)!;", "a!;a!!;(a as T)!;x=(a as T)!"},
      {"f<T>; x = f<T>; (f<T>)<U>", "f<T>;\nx = f<T>;\n(f<T>)<U>;", "f<T>;x=f<T>;(f<T>)<U>"},
      {"a < (b as T) > c; (a as T) < b", "a < (b as T) > c;\n(a as T) < b;", "a<(b as T)>c;(a as T)<b"},
  });
  // The operand's trailing comment follows the keyword.
  expectPrinted("a /* c */ as T", "a as /* c */ T;", typeScript(kPretty | kAllComments));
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
  expectPrinted("import x = require('y')", "import x=require(\"y\")", typeScript(kMinified | (1u << 4)));
  // In a declaration file too.
  expectPrinted("export = x", "export=x", typeScript(kMinified, Language::dts));
}

}  // namespace
}  // namespace zelk
