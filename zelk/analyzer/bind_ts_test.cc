// Tables of TypeScript sources and what the analyzer makes of them: merge
// rings (shown as ring>next on the scopes), namespaces, enums, interfaces,
// type parameters and their visibility, type positions and their reference
// flags. The dump format is zelk/testing/analysis_dump.h's.
#include <gtest/gtest.h>

#include "zelk/analyzer/analyzer.h"
#include "zelk/testing/analysis_dump.h"

namespace zelk {
namespace {

using testing::CaseOptions;
using testing::expectAnalysisCases;

constexpr CaseOptions kTs{SourceType::module, Language::ts};

TEST(BindTypeScript, NamespaceRings) {
  expectAnalysisCases(
      {
          // A body finds what another body of its namespace exports.
          {"namespace N { export const a = 1; } namespace N { a; }",
           "0 global | 1 module! <0 | 2 namespace! <1 ring>3 | 3 namespace! <1 ring>2",
           "0 N@1 value_namespace,namespace x2 | 1 a@2 lexical,const,exported", "a@3 00->1"},
          // A namespace declared once is a ring of one.
          {"namespace L {}", "0 global | 1 module! <0 | 2 namespace! <1 ring>2", "0 L@1 namespace", ""},
          // The outer export marks the namespace, not its members.
          {"export namespace N { const b = 1; }", "0 global | 1 module! <0 | 2 namespace! <1 ring>2",
           "0 N@1 value_namespace,namespace,exported | 1 b@2 lexical,const", ""},
          // A.B: A's body (where B is declared, exported) and B's body; each
          // joins the ring of its name.
          {"namespace A.B { export const c = 1; } namespace A.B { c; } namespace A { B; }",
           "0 global | 1 module! <0 | 2 namespace! <1 ring>4 | 3 namespace! <2 ring>5 | 4 namespace! <1 ring>6 | 5 "
           "namespace! <4 ring>3 | 6 namespace! <1 ring>2",
           "0 A@1 value_namespace,namespace x3 | 1 B@2 value_namespace,namespace,exported x2 | 2 c@3 "
           "lexical,const,exported",
           "c@5 00->2 | B@6 00->1"},
          {"namespace Outer { export namespace Inner { export const z = 1; } } namespace Outer.Inner { z; }",
           "0 global | 1 module! <0 | 2 namespace! <1 ring>4 | 3 namespace! <2 ring>5 | 4 namespace! <1 ring>2 | 5 "
           "namespace! <4 ring>3",
           "0 Outer@1 value_namespace,namespace x2 | 1 Inner@2 value_namespace,namespace,exported x2 | 2 z@3 "
           "lexical,const,exported",
           "z@5 00->2"},
          // Enum bodies of one name share a ring; a namespace joins it too,
          // but sees only what the enum exports (nothing).
          {"enum E { a } enum E { b = a }", "0 global | 1 module! <0 | 2 block! <1 ring>3 | 3 block! <1 ring>2",
           "0 E@1 enum x2 | 1 a@2 enum_member | 2 b@3 enum_member", "a@3 00->1"},
          {"enum E { a } namespace E { export const b = a; }",
           "0 global | 1 module! <0 | 2 block! <1 ring>3 | 3 namespace! <1 ring>2",
           "0 E@1 enum,value_namespace,namespace x2 | 1 a@2 enum_member | 2 b@3 lexical,const,exported",
           "a@3 00->free"},
      },
      kTs);
}

TEST(BindTypeScript, InstantiatedNamespacesAndMerging) {
  expectAnalysisCases(
      {
          {"namespace T { type X = 1; }", "0 global | 1 module! <0 | 2 namespace! <1 ring>2 | 3 block! <2",
           "0 T@1 namespace | 1 X@2 type_alias", ""},
          {"namespace V { const x = 1; }", "0 global | 1 module! <0 | 2 namespace! <1 ring>2",
           "0 V@1 value_namespace,namespace | 1 x@2 lexical,const", ""},
          {"declare module \"m\";", "0 global | 1 module! <0", "", ""},
          // An export list instantiates unless it names only types.
          {"namespace E { export { X }; interface X {} } namespace E2 { export { Y }; }",
           "0 global | 1 module! <0 | 2 namespace! <1 ring>2 | 3 block! <2 | 4 namespace! <1 ring>4",
           "0 E@1 namespace | 1 X@2 interface | 2 E2@1 value_namespace,namespace", "X@2 08->1 | Y@4 08->free"},
          {"interface I {} interface I {} class I {}",
           "0 global | 1 module! <0 | 2 block! <1 | 3 block! <1 | 4 class! <1", "0 I@1 class,interface x3", ""},
          {"function N() {} namespace N { export const x = 1; } class K {} namespace K {} enum E { a } namespace E { "
           "export const b = 1; }",
           "0 global | 1 module! <0 | 2 function! <1 | 3 body! <2 var=2 | 4 namespace! <1 ring>4 | 5 class! <1 | 6 "
           "namespace! <1 ring>6 | 7 block! <1 ring>8 | 8 namespace! <1 ring>7",
           "0 N@1 function,value_namespace,namespace x2 | 1 x@4 lexical,const,exported | 2 K@1 class,namespace x2 | 3 "
           "E@1 enum,value_namespace,namespace x2 | 4 a@7 enum_member | 5 b@8 lexical,const,exported",
           ""},
          {"const enum C { x }", "0 global | 1 module! <0 | 2 block! <1 ring>2", "0 C@1 const_enum | 1 x@2 enum_member",
           ""},
          // Ambient classes and functions merge; the same pair without
          // `declare` is a redeclaration. Ambient only when every
          // declaration is.
          {"declare class A {} declare function A(): void;", "", "0 A@1 function,class,ambient x2", ""},
          {"class B {} function B() {}", "", "0 B@1 class x2", ""},
          {"declare function f(): void; function f() {}", "", "0 f@1 function x2", ""},
          // Across two bodies of one namespace exported names are one
          // symbol; a name exported in one body only is two.
          {"namespace N { export interface I {} export const c = 1; export let d = 1; } namespace N { export interface "
           "I {} export const c = 2; let d = 2; }",
           "",
           "0 N@1 value_namespace,namespace x2 | 1 I@2 interface,exported x2 | 2 c@2 lexical,const,exported x2 | 3 "
           "d@2 lexical,exported | 4 d@4 lexical",
           ""},
          // Members named by identifiers, strings and plain templates.
          {"enum E { a, \"b\", [`c`] = a, d = \"e\".length }", "",
           "0 E@1 enum | 1 a@2 enum_member | 2 b@2 enum_member | 3 c@2 enum_member | 4 d@2 enum_member", "a@2 00->1"},
      },
      kTs);
}

TEST(BindTypeScript, AmbientDeclarations) {
  expectAnalysisCases(
      {
          {"declare global { var g: number; } g;", "0 global | 1 module! <0 | 2 namespace! <1", "0 g@0 var,ambient",
           "g@1 00->0"},
          // Ambient module blocks of one name share a ring and export
          // implicitly, unless they say what they export.
          {"declare module \"m\" { export const a: 1; } declare module \"m\" { a; }",
           "0 global | 1 module! <0 | 2 namespace! <1 ring>3 | 3 namespace! <1 ring>2",
           "0 a@2 lexical,const,ambient,exported", "a@3 00->0"},
          {"declare module \"m\" { const b: 1; }", "0 global | 1 module! <0 | 2 namespace! <1 ring>2",
           "0 b@2 lexical,const,ambient,exported", ""},
          {"declare module \"m\" { const b: 1; export {} }", "0 global | 1 module! <0 | 2 namespace! <1 ring>2",
           "0 b@2 lexical,const,ambient", ""},
          {"declare namespace D { function f(): void; let v: number; }",
           "0 global | 1 module! <0 | 2 namespace! <1 ring>2 | 3 function! <2",
           "0 D@1 value_namespace,namespace,ambient | 1 f@2 function,ambient,exported | 2 v@2 lexical,ambient,exported",
           ""},
          {"declare function d(a): void; declare class K { m(): void; } declare let dv: number;", "",
           "0 d@1 function,ambient | 1 a@2 var,ambient,parameter | 2 K@1 class,ambient | 3 dv@1 lexical,ambient", ""},
          {"export as namespace Lib; export const v = 1;", "",
           "0 Lib@0 namespace,ambient | 1 v@1 lexical,const,exported", ""},
      },
      kTs);
  // A declaration file is ambient throughout; as a module with module
  // syntax it exports its top-level declarations, imports aside.
  expectAnalysisCases(
      {
          {"declare const c: number; interface I {}", "", "0 c@1 lexical,const,ambient | 1 I@1 interface,ambient", ""},
          {"import x from \"m\"; declare const c: number; interface I {} export default interface J {}", "",
           "0 x@1 import,ambient | 1 c@1 lexical,const,ambient,exported | 2 I@1 interface,ambient,exported | 3 "
           "J@1 interface,ambient,exported,default_export",
           ""},
      },
      {SourceType::module, Language::dts});
}

TEST(BindTypeScript, TypeParametersAndSignatures) {
  expectAnalysisCases(
      {
          // An `infer` name lives in its conditional type's scope and is
          // visible in the true branch only.
          {"type F<T> = T extends infer U ? U : never", "0 global | 1 module! <0 | 2 block! <1 | 3 block! <2",
           "0 F@1 type_alias | 1 T@2 type_parameter | 2 U@3 type_parameter", "T@3 12->1 | U@3 12->2"},
          {"type G<T> = T extends [infer U] ? never : U", "",
           "0 G@1 type_alias | 1 T@2 type_parameter | 2 U@3 type_parameter", "T@3 12->1 | U@3 12->free"},
          {"type H<T> = T extends (infer U extends string ? 1 : 2) ? U : 0", "",
           "0 H@1 type_alias | 1 T@2 type_parameter | 2 U@3 type_parameter", "T@3 12->1 | U@3 12->2"},
          {"let m: { [K in keyof T]: K }", "0 global | 1 module! <0 | 2 block! <1",
           "0 m@1 lexical | 1 K@2 type_parameter", "T@2 12->free | K@2 12->1"},
          // Parameters of signatures and function types are declared
          // although the walk is inside a type.
          {"interface I { m<T>(x: T): void; new (y: number): I; (z: string): void; [k: string]: any }", "",
           "0 I@1 interface | 1 T@3 type_parameter | 2 x@3 var,parameter | 3 y@4 var,parameter | 4 z@5 "
           "var,parameter | 5 k@6 var,parameter",
           "T@3 12->1 | I@4 12->0"},
          {"let f: (y: string) => void; let g: new (z: number) => object;", "",
           "0 f@1 lexical | 1 y@2 var,parameter | 2 g@1 lexical | 3 z@3 var,parameter", ""},
          // The export marker survives a function type in an earlier
          // declarator.
          {"export let x: (a: number) => void, y: string;", "",
           "0 x@1 lexical,exported | 1 a@2 var,parameter | 2 y@1 lexical,exported", ""},
          {"class C { constructor(private p: number, public q = p) {} }", "",
           "0 C@1 class | 1 p@3 var,parameter | 2 q@3 var,parameter", "p@3 00->1"},
      },
      kTs);
}

TEST(BindTypeScript, Visibility) {
  expectAnalysisCases(
      {
          // A class's type parameter: not from the super class expression,
          // static members, static blocks or computed keys; yes from its
          // super type arguments and instance members.
          {"class C<T> extends B<T> { static s: T; x: T; static { let y: T; } [k as T]: 1; m(): T { return null as T; "
           "} static n(): T {} }",
           "", "0 C@1 class | 1 T@2 type_parameter | 2 y@3 lexical",
           "B@2 00->free | T@2 12->1 | T@2 12->free | T@2 12->1 | T@3 12->free | k@2 00->free | T@2 12->free | T@4 "
           "12->1 | T@5 12->1 | T@6 12->free"},
          {"interface J<T> { a: T; [k as T]: 1; m(): T }", "", "0 J@1 interface | 1 T@2 type_parameter",
           "T@2 12->1 | k@2 16->free | T@2 12->free | T@3 12->1"},
          // Owners nested either way round, whichever is asked about first:
          // an outer class's parameter seen from an inner class in an
          // instance member, and not from one in a static member.
          {"class A<T> { m() { class B<U> { x: U; static s: T; } } static n() { class C { y: T; } } }", "",
           "0 A@1 class | 1 T@2 type_parameter | 2 B@4 class | 3 U@5 type_parameter | 4 C@7 class",
           "U@5 12->3 | T@5 12->1 | T@8 12->free"},
          {"class A<T> { x: T; m() { class B<U> { y: U; static z: T; } } }", "",
           "0 A@1 class | 1 T@2 type_parameter | 2 B@4 class | 3 U@5 type_parameter",
           "T@2 12->1 | U@5 12->3 | T@5 12->1"},
          {"class K<T> { f(): T extends infer U ? U : T {} static g(): T extends infer V ? V : 0 {} }", "",
           "0 K@1 class | 1 T@2 type_parameter | 2 U@4 type_parameter | 3 V@7 type_parameter",
           "T@4 12->1 | U@4 12->2 | T@4 12->1 | T@7 12->free | V@7 12->3"},
          // A value passes over a type parameter or interface of its name.
          {"let T = 1; function f<T>() { T; let t: T; }", "",
           "0 T@1 lexical | 1 f@1 function | 2 T@2 type_parameter | 3 t@3 lexical", "T@3 00->0 | T@3 12->2"},
          {"let I = 1; { interface I {} I; let i: I; }", "", "0 I@1 lexical | 1 I@2 interface | 2 i@2 lexical",
           "I@2 00->0 | I@2 12->1"},
          // A parameter is not visible from its own function's type
          // parameters; a `var` from a type only inside its function's body.
          {"function f<T extends typeof x>(x: T) { let y: typeof x; }", "",
           "0 f@1 function | 1 T@2 type_parameter | 2 x@2 var,parameter | 3 y@3 lexical",
           "x@2 16->free | T@2 12->1 | x@3 16->2"},
          {"var v; function f(p: typeof v) { var v; }", "",
           "0 v@1 var | 1 f@1 function | 2 p@2 var,parameter | 3 v@2 var", "v@2 16->0"},
          {"function f() { let t: typeof v; var v; }", "", "0 f@1 function | 1 t@3 lexical | 2 v@2 var", "v@3 16->2"},
      },
      kTs);
}

TEST(BindTypeScript, ReferenceFlags) {
  expectAnalysisCases(
      {
          {"let v: T; let w: N.T; let x: typeof y; let z: typeof a.b;", "",
           "0 v@1 lexical | 1 w@1 lexical | 2 x@1 lexical | 3 z@1 lexical",
           "T@1 12->free | N@1 14->free | y@1 16->free | a@1 16->free"},
          {"class C extends B implements I, J.K {}", "", "0 C@1 class", "B@2 00->free | I@2 12->free | J@2 14->free"},
          {"interface I extends A, B.C {}", "", "0 I@1 interface", "A@2 12->free | B@2 14->free"},
          // A predicate names a parameter; `this` and other names record
          // nothing.
          {"function f(x): x is string {} function g(): y is string {} function h(this: X): this is Y {}", "",
           "0 f@1 function | 1 x@2 var,parameter | 2 g@1 function | 3 h@1 function",
           "x@2 16->1 | X@6 12->free | Y@6 12->free"},
          {"let p: (x: unknown) => asserts x is string;", "", "0 p@1 lexical | 1 x@2 var,parameter", "x@2 16->1"},
          {"(x as T) = 1; x! = 2; (x satisfies T) = 3;", "", "",
           "x@1 01->free | T@1 12->free | x@1 01->free | x@1 01->free | T@1 12->free"},
          {"import type { A } from \"x\"; import { type B, C } from \"x\"; export type { A }; export { type C };", "",
           "0 A@1 type_import | 1 B@1 type_import | 2 C@1 import", "A@1 18->0 | C@1 18->2"},
          {"import a = x; import c = x.y; export import d = e; a; c;", "",
           "0 a@1 import | 1 c@1 import | 2 d@1 import,exported",
           "x@1 04->free | x@1 04->free | e@1 04->free | a@1 00->0 | c@1 00->1"},
          {"export = x;", "", "", "x@1 08->free"},
          {"let t: { [k]: 1; m(): void; [c](): void }", "", "0 t@1 lexical", "k@1 16->free | c@3 16->free"},
          // A type assertion's type comes before its expression.
          {"<T>x; let a = <T>y;", "", "0 a@1 lexical", "T@1 12->free | x@1 00->free | T@1 12->free | y@1 00->free"},
      },
      kTs);
  expectAnalysisCases(
      {{"let Foo; <Foo<T> a={b} />; <div />;", "", "0 Foo@1 lexical", "Foo@1 00->0 | T@1 12->free | b@1 00->free"}},
      {SourceType::module, Language::tsx});
}

}  // namespace
}  // namespace zelk
