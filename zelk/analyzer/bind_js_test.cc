// Tables of JavaScript sources and what the analyzer makes of them: scopes
// ("index kind[!] <parent [var=N]", ! for strict), symbols ("index
// name@scope flags [xN declarations]") and references ("name@scope
// flags->symbol or free"). See zelk/testing/analysis_dump.h.
#include <gtest/gtest.h>

#include "zelk/analyzer/analyzer.h"
#include "zelk/parser/driver.h"
#include "zelk/testing/analysis_dump.h"

namespace zelk {
namespace {

using testing::AnalysisCase;
using testing::CaseOptions;
using testing::expectAnalysisCases;

constexpr CaseOptions kModule{SourceType::module};
constexpr CaseOptions kJsx{SourceType::module, Language::jsx};

TEST(BindJavaScript, WorkedExample) {
  expectAnalysisCases(
      {
          {"export function f(a = 1) { var b; { let c; } }",
           "0 global | 1 module! <0 | 2 function! <1 | 3 body! <2 | 4 block! <3",
           "0 f@1 function,exported | 1 a@2 var,parameter | 2 b@3 var | 3 c@4 lexical", ""},
      },
      kModule);
}

TEST(BindJavaScript, InitialScopes) {
  expectAnalysisCases({{"", "0 global", "", ""}});
  expectAnalysisCases({{"", "0 global | 1 module! <0", "", ""}}, kModule);
  expectAnalysisCases({{"", "0 global", "", ""}}, {SourceType::commonjs});
}

TEST(BindJavaScript, FunctionsParametersAndVarScopes) {
  expectAnalysisCases({
      // Without parameter expressions the body's vars live beside the
      // parameters; with them the body keeps its own var scope.
      {"function f(a) { var a; }", "0 global | 1 function <0 | 2 body <1 var=1",
       "0 f@0 function | 1 a@1 var,parameter x2", ""},
      {"function f(a = 1) { var a; }", "0 global | 1 function <0 | 2 body <1",
       "0 f@0 function | 1 a@1 var,parameter | 2 a@2 var", ""},
      {"function f({ [k]: v }) { var v; }", "0 global | 1 function <0 | 2 body <1",
       "0 f@0 function | 1 v@1 var,parameter | 2 v@2 var", "k@1 00->free"},
      {"function f([a, b], ...c) {}", "0 global | 1 function <0 | 2 body <1 var=1",
       "0 f@0 function | 1 a@1 var,parameter | 2 b@1 var,parameter | 3 c@1 var,parameter", ""},
      {"(a, b = a) => { var a; }", "0 global | 1 function <0 | 2 body <1",
       "0 a@1 var,parameter | 1 b@1 var,parameter | 2 a@2 var", "a@1 00->0"},
      {"x => x", "0 global | 1 function <0", "0 x@1 var,parameter", "x@1 00->0"},
      {"function f() {}", "0 global | 1 function <0 | 2 body <1 var=1", "0 f@0 function", ""},
      // A function expression's name lives in a scope of its own.
      {"(function f() {});", "0 global | 1 name <0 | 2 function <1 | 3 body <2 var=2", "0 f@1 function", ""},
      {"let f = function g() { g; };", "0 global | 1 name <0 | 2 function <1 | 3 body <2 var=2",
       "0 f@0 lexical | 1 g@1 function", "g@3 00->1"},
      {"function f() { return g; function g() {} }",
       "0 global | 1 function <0 | 2 body <1 var=1 | 3 function <2 | 4 body <3 var=3",
       "0 f@0 function | 1 g@1 function", "g@2 00->1"},
      // In JavaScript `if (c) function g() {}` gets a block of its own.
      {"if (c) function g() {}", "0 global | 1 block <0 | 2 function <1 | 3 body <2 var=2", "0 g@0 function",
       "c@0 00->free"},
  });
}

TEST(BindJavaScript, VarSharingAndRedeclarations) {
  expectAnalysisCases({
      {"var x; var x;", "0 global", "0 x@0 var x2", ""},
      {"let y; let y;", "0 global", "0 y@0 lexical x2", ""},
      {"function h() {} var h;", "0 global | 1 function <0 | 2 body <1 var=1", "0 h@0 var,function x2", ""},
      {"function f() { { var v; } }", "0 global | 1 function <0 | 2 body <1 var=1 | 3 block <2",
       "0 f@0 function | 1 v@1 var", ""},
      // A `let` meets the `var` hoisted through its block: one symbol.
      {"function f() { { { var x; } let x; } }", "0 global | 1 function <0 | 2 body <1 var=1 | 3 block <2 | 4 block <3",
       "0 f@0 function | 1 x@1 var x2", ""},
      // Only the blocks a `var` passes on its way up see it: not a sibling
      // block, nor one opened after it.
      {"function f() { { var x; } { let x; } }", "", "0 f@0 function | 1 x@1 var | 2 x@4 lexical", ""},
      {"function f() { { let x; { var x; } } }", "", "0 f@0 function | 1 x@3 lexical | 2 x@1 var", ""},
      {"function f() { var x; let x; }", "", "0 f@0 function | 1 x@1 var x2", ""},
      {"function f() { { { var x; } { let x; } } let x; }", "", "0 f@0 function | 1 x@1 var x2 | 2 x@5 lexical", ""},
      {"function f(a = 1) { { var x; } let x; }", "", "0 f@0 function | 1 a@1 var,parameter | 2 x@2 var x2", ""},
      // A repeated `var` passes every block it comes from, the later ones
      // too, whether they are deeper than the first or not.
      {"function f() { { var x; } { var x; let x; } }", "", "0 f@0 function | 1 x@1 var x3", ""},
      {"function f() { { var x; let x; } { var x; let x; } { var x; let x; } }", "",
       "0 f@0 function | 1 x@1 var x6", ""},
      {"function f() { { var x; let x; } { let x; } { var x; let x; } }", "",
       "0 f@0 function | 1 x@1 var x4 | 2 x@4 lexical", ""},
      {"function f() { { var x; { { var x; } let x; } let x; } }", "", "0 f@0 function | 1 x@1 var x4", ""},
      {"function f() { { { { var x; } let x; } var x; let x; } let x; }", "", "0 f@0 function | 1 x@1 var x5", ""},
      {"function f() { { { { var x; } } } { var x; } { let x; } }", "",
       "0 f@0 function | 1 x@1 var x2 | 2 x@7 lexical", ""},
      {"var a = a;", "0 global", "0 a@0 var", "a@0 00->0"},
  });
}

TEST(BindJavaScript, CatchSwitchLoopsAndBlocks) {
  expectAnalysisCases({
      // The catch body shares the catch scope unless the parameter
      // evaluates something.
      {"try {} catch (e) { let x; e; }", "0 global | 1 block <0 | 2 block <0",
       "0 e@2 var,catch_parameter | 1 x@2 lexical", "e@2 00->0"},
      {"try {} catch ({ a = 1 }) { let x; }", "0 global | 1 block <0 | 2 block <0 | 3 block <2",
       "0 a@2 var,catch_parameter | 1 x@3 lexical", ""},
      {"try {} catch { let x; }", "0 global | 1 block <0 | 2 block <0", "0 x@2 lexical", ""},
      // The first case opens the switch's block, after the discriminant.
      {"switch (x) {}", "0 global", "", "x@0 00->free"},
      {"switch (x) { case 1: let y; case 2: y; }", "0 global | 1 block <0", "0 y@1 lexical",
       "x@0 00->free | y@1 00->0"},
      {"for (let i = 0; i < n; i++) { let i; }", "0 global | 1 block <0 | 2 block <1", "0 i@1 lexical | 1 i@2 lexical",
       "i@1 00->0 | n@1 00->free | i@1 01->0"},
      {"for (const k in o) k;", "0 global | 1 block <0", "0 k@1 lexical,const", "o@1 00->free | k@1 00->0"},
      {"for (var v of a) v;", "0 global | 1 block <0", "0 v@0 var", "a@1 00->free | v@1 00->0"},
      {"label: for (;;) { break label; }", "0 global | 1 block <0 | 2 block <1", "", ""},
  });
}

TEST(BindJavaScript, StrictModeAndClasses) {
  expectAnalysisCases({
      {"function f() { \"use strict\"; }", "0 global | 1 function! <0 | 2 body! <1 var=1", "0 f@0 function", ""},
      {"\"use strict\"; function f() {}", "0 global! | 1 function! <0 | 2 body! <1 var=1", "0 f@0 function", ""},
      // Only the text as written counts, and only in the prologue.
      {"\"use\\x20strict\"; x;", "0 global", "", "x@0 00->free"},
      {"function f() { x; \"use strict\"; }", "0 global | 1 function <0 | 2 body <1 var=1", "0 f@0 function",
       "x@2 00->free"},
      // Class scopes are strict; the heritage is visited inside them.
      {"class C extends B { static x = C; m() { return this.y; } }",
       "0 global | 1 class! <0 | 2 function! <1 | 3 body! <2 var=2", "0 C@0 class", "B@1 00->free | C@1 00->0"},
      {"(class C { [C] = 1 });", "0 global | 1 name! <0 | 2 class! <1", "0 C@1 class", "C@2 00->0"},
      {"(class {});", "0 global | 1 class! <0", "", ""},
      {"class C { static { var s; } }", "0 global | 1 class! <0 | 2 static! <1", "0 C@0 class | 1 s@2 var", ""},
      // A class's own decorators see the scope around it.
      {"(@dec class C {});", "0 global | 1 name! <0 | 2 class! <1", "0 C@1 class", "dec@0 00->free"},
  });
}

TEST(BindJavaScript, AnnexBBlockFunctions) {
  expectAnalysisCases({
      {"{ function f() {} } f;", "", "0 f@0 function", "f@0 00->0"},
      // With a var of that name the two become one symbol.
      {"var v; { function v() {} } v;", "", "0 v@0 var,function x2", "v@0 00->0"},
      {"let v; { function v() {} } v;", "", "0 v@0 lexical | 1 v@1 function", "v@0 00->0"},
      {"function f(p) { { function p() {} } }", "", "0 f@0 function | 1 p@1 var,parameter | 2 p@3 function", ""},
      {"function f(a = 1) { { function a() {} } }", "", "0 f@0 function | 1 a@1 var,parameter | 2 a@3 function", ""},
      // A `let` in a block in between keeps the function where it is.
      {"function f() { { let g; { function g() {} } } g; }", "", "0 f@0 function | 1 g@3 lexical | 2 g@4 function",
       "g@2 00->free"},
      // A catch parameter in between does not, unless it is a pattern.
      {"try {} catch (e) { { function e() {} } }", "", "0 e@2 var,catch_parameter | 1 e@0 function", ""},
      {"try {} catch ({ e }) { { function e() {} } }", "", "0 e@2 var,catch_parameter | 1 e@3 function", ""},
      // Inside its block, in the function itself, in an `if` body or a
      // switch case, the name means the hoisted function, not the catch
      // parameter in between; in the rest of the catch body it means the
      // parameter.
      {"try {} catch (f) { { function f() {} f; } f; } f;", "", "0 f@2 var,catch_parameter | 1 f@0 function",
       "f@3 00->1 | f@2 00->0 | f@0 00->1"},
      {"try {} catch (f) { { function f() { f; } } }", "", "0 f@2 var,catch_parameter | 1 f@0 function", "f@5 00->1"},
      {"try {} catch (f) { if (c) function f() { f; } }", "", "0 f@2 var,catch_parameter | 1 f@0 function",
       "c@2 00->free | f@5 00->1"},
      {"try {} catch (f) { switch (x) { case 1: function f() {} f; } }", "",
       "0 f@2 var,catch_parameter | 1 f@0 function", "x@2 00->free | f@3 00->1"},
      {"function f() { { function g() {} } { function g() {} } g; }", "", "0 f@0 function | 1 g@1 function x2",
       "g@2 00->1"},
      {"switch (1) { case 1: function h() {} } h;", "", "0 h@0 function", "h@0 00->0"},
      {"if (c) function g() {} else function g() {}", "", "0 g@0 function x2", "c@0 00->free"},
      // A function declared twice in one block is hoisted once, and stays
      // one symbol, also beside a var or a function of another block.
      {"{ function a() {} function a() {} a(); } a;", "", "0 a@0 function x2", "a@1 00->0 | a@0 00->0"},
      {"(function () { { function a() {} function a() {} a(); } }());", "", "0 a@1 function x2", "a@3 00->0"},
      {"var a; { function a() {} function a() {} } a;", "", "0 a@0 var,function x3", "a@0 00->0"},
      {"{ function a() {} } { function a() {} function a() {} } a;", "", "0 a@0 function x3", "a@0 00->0"},
      // Not for async functions, generators, strict code or `arguments`
      // inside a function.
      {"{ async function a() {} function* b() {} }", "", "0 a@1 function | 1 b@1 function", ""},
      {"\"use strict\"; { function s() {} }", "", "0 s@1 function", ""},
      {"function f() { { function arguments() {} } }", "", "0 f@0 function | 1 arguments@3 function", ""},
      {"{ function arguments() {} }", "", "0 arguments@0 function", ""},
  });
  // TypeScript has no Annex B: the function stays in its block.
  expectAnalysisCases({{"{ function f() {} } f;", "", "0 f@1 function", "f@0 00->free"}},
                      {SourceType::script, Language::ts});
}

TEST(BindJavaScript, Arguments) {
  expectAnalysisCases({
      {"function f() { arguments; }", "", "0 f@0 function", "arguments@2 00->free"},
      {"() => arguments;", "", "", "arguments@1 00->free"},
      {"var arguments; () => arguments;", "", "0 arguments@0 var", "arguments@1 00->0"},
      {"var arguments; function f() { arguments; }", "", "0 arguments@0 var | 1 f@0 function", "arguments@2 00->free"},
      {"function f() { var arguments; arguments; }", "", "0 f@0 function | 1 arguments@1 var", "arguments@2 00->1"},
      {"function f() { return () => arguments; }", "", "0 f@0 function", "arguments@3 00->free"},
      {"class C { static { arguments; } }", "", "0 C@0 class", "arguments@2 00->free"},
      {"function f(arguments) { arguments; }", "", "0 f@0 function | 1 arguments@1 var,parameter", "arguments@2 00->1"},
  });
}

TEST(BindJavaScript, ReferenceFlags) {
  expectAnalysisCases({
      {"a = b;", "", "", "a@0 01->free | b@0 00->free"},
      {"x += 1; x++; --y;", "", "", "x@0 01->free | x@0 01->free | y@0 01->free"},
      {"[x, ...z] = y;", "", "", "x@0 01->free | z@0 01->free | y@0 00->free"},
      {"({ a: x, b = d, ...r } = y);", "", "",
       "x@0 01->free | b@0 01->free | d@0 00->free | r@0 01->free | y@0 00->free"},
      {"({ [k]: v } = o);", "", "", "k@0 00->free | v@0 01->free | o@0 00->free"},
      {"[a = b] = c;", "", "", "a@0 01->free | b@0 00->free | c@0 00->free"},
      {"for (x of y);", "", "", "x@1 01->free | y@1 00->free"},
      {"for (x in y);", "", "", "x@1 01->free | y@1 00->free"},
      {"x = y = z;", "", "", "x@0 01->free | y@0 01->free | z@0 00->free"},
      {"a.b = 1;", "", "", "a@0 00->free"},
      {"f(a)(b).c[d];", "", "", "f@0 00->free | a@0 00->free | b@0 00->free | d@0 00->free"},
      {"new C(a, ...b);", "", "", "C@0 00->free | a@0 00->free | b@0 00->free"},
      {"tag`${a}${b}`;", "", "", "tag@0 00->free | a@0 00->free | b@0 00->free"},
  });
  // Kept parentheses pass the write through.
  expectAnalysisCases({{"(x) = 1; ((y))++;", "", "", "x@0 01->free | y@0 01->free"}},
                      {SourceType::script, Language::js, true});
}

TEST(BindJavaScript, ImportsAndExports) {
  expectAnalysisCases(
      {
          {"export { x }; var x;", "", "0 x@1 var", "x@1 08->0"},
          // Names from another module are not references.
          {"export { x as y, z as default } from \"m\";", "", "", ""},
          {"export { \"a-b\" as c } from \"m\";", "", "", ""},
          {"export * as ns from \"m\";", "", "", ""},
          {"export default x;", "", "", "x@1 08->free"},
          {"export default function f() {}", "", "0 f@1 function,exported,default_export", ""},
          {"export default class C {}", "", "0 C@1 class,exported,default_export", ""},
          {"export default function () {}", "", "", ""},
          // The marker survives an arrow function or a function expression
          // in an earlier declarator.
          {"export const f = () => 0, g = 1;", "", "0 f@1 lexical,const,exported | 1 g@1 lexical,const,exported", ""},
          {"export const f = function (a) {}, g = 1;", "",
           "0 f@1 lexical,const,exported | 1 a@2 var,parameter | 2 g@1 lexical,const,exported", ""},
          {"export const f = (a) => { var b; }, g = 1;", "",
           "0 f@1 lexical,const,exported | 1 a@2 var,parameter | 2 b@2 var | 3 g@1 lexical,const,exported", ""},
          {"export var f = function () {}, g = (x) => x, h;", "",
           "0 f@1 var,exported | 1 g@1 var,exported | 2 x@4 var,parameter | 3 h@1 var,exported", "x@4 00->2"},
          {"export let [a, { b }] = c;", "", "0 a@1 lexical,exported | 1 b@1 lexical,exported", "c@1 00->free"},
          // An exported declaration exports its own name only.
          {"export class C { m(p) { var q; } }", "", "0 C@1 class,exported | 1 p@3 var,parameter | 2 q@3 var", ""},
          {"export function f(p) { var q; }", "", "0 f@1 function,exported | 1 p@2 var,parameter | 2 q@2 var", ""},
          {"import a, { b as c, d } from \"m\"; import * as ns from \"n\"; a; c; ns;", "",
           "0 a@1 import | 1 c@1 import | 2 d@1 import | 3 ns@1 import", "a@1 00->0 | c@1 00->1 | ns@1 00->3"},
          // In JavaScript an import conflicts with a later value: the flags
          // stay.
          {"import a from \"m\"; let a;", "", "0 a@1 import x2", ""},
          {"import a from \"m\"; function a() {}", "", "0 a@1 import x2", ""},
      },
      kModule);
  // In TypeScript it merges.
  expectAnalysisCases({{"import a from \"m\"; let a;", "", "0 a@1 lexical,import x2", ""}},
                      {SourceType::module, Language::ts});
}

TEST(BindJavaScript, JsxTagNames) {
  expectAnalysisCases(
      {
          // Capitalised and member tags name a binding; intrinsic elements,
          // names with '-', namespaced names and `this` do not.
          {"<div/>; <My-El/>; <a:b/>; <Foo.Bar/>; <this.x/>; <Foo></Foo>; <Foo.bar-baz/>; <foo.bar/>; <_x/>;", "", "",
           "Foo@1 00->free | Foo@1 00->free | Foo@1 00->free | Foo@1 00->free | foo@1 00->free | _x@1 00->free"},
          {"let Foo; <Foo a={b} {...c}>{d}</Foo>;", "", "0 Foo@1 lexical",
           "Foo@1 00->0 | b@1 00->free | c@1 00->free | d@1 00->free | Foo@1 00->0"},
      },
      kJsx);
}

}  // namespace
}  // namespace zelk
