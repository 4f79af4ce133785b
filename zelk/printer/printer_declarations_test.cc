// Functions, arrow functions and parameter lists; classes and their
// members; imports and exports.
#include <gtest/gtest.h>

#include "zelk/printer/printer.h"
#include "zelk/testing/print_cases.h"

namespace zelk {
namespace {

using testing::expectPrettyAndMinified;
using testing::PrintCaseOptions;

// Option sets for the tables below. Each has a flags word of 0 and a module source type; the
// second also selects TypeScript, so parameter modifiers and bodiless declarations parse.
const PrintCaseOptions kModule{0, SourceType::module};
const PrintCaseOptions kTypeScript{0, SourceType::module, Language::ts};

// Each row holds the input, the expected pretty output and the expected minified output. Pretty
// output puts each statement on its own line and ends expression statements with ";". Minified
// output drops the final ";", so "x = function* () {};" at the end of a row prints as
// "x=function*(){}".
TEST(PrintFunctions, DeclarationsAndExpressions) {
  // No blank between "function" and "(" in either layout; the blank between
  // "*" and a generator's name stays in minified output too.
  expectPrettyAndMinified({
      {"function f(a, b = 1, {c, d: [e]}, ...g) {}", "function f(a, b = 1, { c, d: [e] }, ...g) {}",
       "function f(a,b=1,{c,d:[e]},...g){}"},
      {"function* gen() {} (function* () {}); x = function* () {};",
       "function* gen() {}\n(function*() {});\nx = function*() {};",
       "function* gen(){}(function*(){});x=function*(){}"},
      {"async function f() {} x = async function () {}; x = async function* g() {}",
       "async function f() {}\nx = async function() {};\nx = async function* g() {};",
       "async function f(){}x=async function(){};x=async function* g(){}"},
      {"(function () {}); (function f() {})(); x = function () {};",
       "(function() {});\n(function f() {})();\nx = function() {};",
       "(function(){});(function f(){})();x=function(){}"},
  });
}

// A single bare parameter gains parentheses: "x => x" prints "(x) => x;". An arrow used as a
// callee, an object, an operand of "||" or the test of a conditional is wrapped, while the
// branches of a conditional stay bare. In a for initializer the "(a in b)" body keeps its
// parentheses. An empty loop body prints as " ;" in pretty output.
TEST(PrintFunctions, ArrowFunctions) {
  // The parameters always stand in parentheses; an object body and a
  // sequence body are parenthesized.
  expectPrettyAndMinified({
      {"x => x", "(x) => x;", "(x)=>x"},
      {"async x => x", "async (x) => x;", "async(x)=>x"},
      {"(a, b) => {}", "(a, b) => {};", "(a,b)=>{}"},
      {"(...args) => args", "(...args) => args;", "(...args)=>args"},
      {"() => (a, b)", "() => (a, b);", "()=>(a,b)"},
      {"() => ({} = a)", "() => ({} = a);", "()=>({}=a)"},
      {"async () => {}", "async () => {};", "async()=>{}"},
      {"x = () => () => 1", "x = () => () => 1;", "x=()=>()=>1"},
      {"(() => 1)(); (() => 1).x; a || (() => 1); (() => 1) ? b : c; a ? () => 1 : () => 2",
       "(() => 1)();\n(() => 1).x;\na || (() => 1);\n(() => 1) ? b : c;\na ? () => 1 : () => 2;",
       "(()=>1)();(()=>1).x;a||(()=>1);(()=>1)?b:c;a?()=>1:()=>2"},
      {"x = async () => await a", "x = async () => await a;", "x=async()=>await a"},
      {"for (var f = () => (a in b);;);", "for (var f = () => (a in b);;) ;", "for(var f=()=>(a in b);;);"},
  });
}

TEST(PrintFunctions, TypeScriptParametersAndBodilessDeclarations) {
  // Parameter properties keep their modifiers in source order, with decorators before them.
  // Adjacent decorators join as "@f@g" when minified. A "this" parameter prints like any other
  // name. A bodiless declaration keeps its ";" in minified output only when another statement
  // follows it.
  expectPrettyAndMinified(
      {
          {"class A { constructor(private readonly a, public b = 1, protected override c, @d readonly e, @f @g private "
           "h) {} }",
           "class A {\n  constructor(private readonly a, public b = 1, protected override c, @d readonly e, @f @g "
           "private h) {}\n}",
           "class A{constructor(private readonly a,public b=1,protected override c,@d readonly e,@f@g private h){}}"},
          {"function f(this, a) {}", "function f(this, a) {}", "function f(this,a){}"},
          {"declare function f();", "declare function f();", "declare function f()"},
          {"function f(); function f() {}\n", "function f();\nfunction f() {}", "function f();function f(){}"},
      },
      kTypeScript);
}

TEST(PrintClasses, DeclarationsExpressionsAndHeritage) {
  // After "extends", a call or a member access stands bare, while a sequence, a conditional or an
  // arrow is parenthesized, and minified output then writes "extends(" with no blank. A class
  // expression in statement position is parenthesized, and so is one used as an object.
  expectPrettyAndMinified({
      {"class A {}", "class A {}", "class A{}"},
      {"x = class {}", "x = class {};", "x=class{}"},
      {"(class {}); (class A {}).b", "(class {});\n(class A {}).b;", "(class{});(class A{}).b"},
      {"class A extends (B, C) {} class D extends f() {} class E extends a.b {} class F extends (a ? b : c) {} class G "
       "extends (() => 1) {}",
       "class A extends (B, C) {}\nclass D extends f() {}\nclass E extends a.b {}\nclass F extends (a ? b : c) "
       "{}\nclass G extends (() => 1) {}",
       "class A extends(B,C){}class D extends f(){}class E extends a.b{}class F extends(a?b:c){}class G "
       "extends(()=>1){}"},
  });
}

// Modifiers print as static, async, "*", then the key. Minified output drops the blank before "#",
// "*" and "[" (for example "get#z", "async*m", "static[w]"), but not before a name. Fields named
// get, set, static or async stay fields ending in ";". A quoted key keeps its quotes when syntax
// is not minified.
TEST(PrintClasses, Members) {
  // In minified output a ";" stands between a property and the next member,
  // never before "}".
  expectPrettyAndMinified({
      {"class A { static x = 1; #y; get #z() { return this.#y; } static { a; } constructor(a) { super(a); super.b(); } "
       "static async *m() {} accessor q = 1; set s(v) {} static get t() {} 'u'() {} [v] = 1; static [w]() {} }",
       "class A {\n  static x = 1;\n  #y;\n  get #z() {\n    return this.#y;\n  }\n  static {\n    a;\n  }\n  "
       "constructor(a) {\n    super(a);\n    super.b();\n  }\n  static async *m() {}\n  accessor q = 1;\n  set s(v) "
       "{}\n  static get t() {}\n  'u'() {}\n  [v] = 1;\n  static [w]() {}\n}",
       "class A{static x=1;#y;get#z(){return this.#y}static{a}constructor(a){super(a);super.b()}static "
       "async*m(){}accessor q=1;set s(v){}static get t(){}'u'(){}[v]=1;static[w](){}}"},
      {"class A{a=1;b(){}c=2}", "class A {\n  a = 1;\n  b() {}\n  c = 2;\n}", "class A{a=1;b(){}c=2}"},
      {"class A { static {} }", "class A {\n  static {}\n}", "class A{static{}}"},
      {"class A { a; b; }", "class A {\n  a;\n  b;\n}", "class A{a;b}"},
      {"class A { get; set; static; async; }", "class A {\n  get;\n  set;\n  static;\n  async;\n}",
       "class A{get;set;static;async}"},
      {"x = class { [a]; *[b]() {} }", "x = class {\n  [a];\n  *[b]() {}\n};", "x=class{[a];*[b](){}}"},
  });
}

TEST(PrintClasses, Decorators) {
  // In pretty output each decorator stands on its own line, before the class and before each
  // member. In minified output they are joined, and one blank remains before "class" or the
  // member's key.
  expectPrettyAndMinified({
      {"@dec class A {}", "@dec\nclass A {}", "@dec class A{}"},
      {"@a.b @c() @(d[e]) @(f?.g) class A { @dec m() {} @dec static x; }",
       "@a.b\n@c()\n@(d[e])\n@(f?.g)\nclass A {\n  @dec\n  m() {}\n  @dec\n  static x;\n}",
       "@a.b@c()@(d[e])@(f?.g) class A{@dec m(){}@dec static x}"},
      {"x = @dec class {}\n", "x = @dec\nclass {};", "x=@dec class{}"},
  });
  // After "@" only a name, a dotted name or one call of either stands bare;
  // every other expression is parenthesized, also kinds that never take
  // parentheses by precedence.
  expectPrettyAndMinified({
      {"@(a.b.c()) @(a.#b) class A {}", "@a.b.c()\n@a.#b\nclass A {}", "@a.b.c()@a.#b class A{}"},
      {"@(foo().bar) @(a().b()) @(a()()) class A {}", "@(foo().bar)\n@(a().b())\n@(a()())\nclass A {}",
       "@(foo().bar)@(a().b())@(a()()) class A{}"},
      {"@(@d class {}) @(function () {}) @(x = 1) @('s') @(this.x) @(a?.b()) class A {}",
       "@(@d\nclass {})\n@(function() {})\n@(x = 1)\n@('s')\n@(this.x)\n@(a?.b())\nclass A {}",
       "@(@d class{})@(function(){})@(x=1)@('s')@(this.x)@(a?.b()) class A{}"},
      {"class A { @(a[0]) m() {} @(f()) static x; }", "class A {\n  @(a[0])\n  m() {}\n  @f()\n  static x;\n}",
       "class A{@(a[0]) m(){}@f() static x}"},
  });
  // Decided on what is printed: a["b"] written as a.b stands bare, so the
  // output prints again to itself.
  testing::expectPrinted("@((a['b'])(0)) @(a['b-c']) class C {}", "@a.b(0)@(a['b-c']) class C{}",
                         print_minify_whitespace | print_minify_syntax);
  // With whitespace minified alone, a['b'] is not rewritten to a.b, so the call is not on a dotted
  // name and the decorator stays parenthesized. The inner parentheses around a['b'] are dropped
  // because the call does not need them.
  testing::expectPrinted("@((a['b'])(0)) class C {}", "@(a['b'](0)) class C{}", print_minify_whitespace);
}

TEST(PrintClasses, TypeScriptModifiersInTheirOrder) {
  // TypeScript modifiers print in the order given: declare, then access, static, abstract,
  // override and readonly. A "?" after the key survives on both a field and a method, and
  // "abstract" and "declare" before "class" are kept.
  expectPrettyAndMinified(
      {
          {"abstract class B {} declare class C {}", "abstract class B {}\ndeclare class C {}",
           "abstract class B{}declare class C{}"},
          {"class A { declare x; private static abstract override readonly y; protected abstract m(); public static "
           "override n() {} a?; c?() {} }",
           "class A {\n  declare x;\n  private static abstract override readonly y;\n  protected abstract m();\n  "
           "public static override n() {}\n  a?;\n  c?() {}\n}",
           "class A{declare x;private static abstract override readonly y;protected abstract m();public static "
           "override n(){}a?;c?(){}}"},
      },
      kTypeScript);
}

// Under minify_syntax, a quoted or bracketed key that is a plain name loses its quotes or
// brackets: 'foo' becomes foo, static ['foo'] becomes static foo, and an instance ['prototype']()
// becomes prototype(). 'a-b' is not a name and stays quoted. A non-static ['constructor'] field
// also keeps its brackets.
TEST(PrintClasses, KeysUnderMinifySyntax) {
  // ["constructor"] stays in brackets unless on a static method, and so does
  // a static ["prototype"]: the bare names would mean something else.
  testing::expectPrinted(
      "class A { 'foo'() {} ['constructor']() {} static ['constructor']() {} static ['prototype'] = 1; "
      "['constructor'] = 1; 'a-b' = 2; static ['foo']() {} ['prototype']() {} }",
      "class A{foo(){}['constructor'](){}static constructor(){}static['prototype']=1;['constructor']=1;"
      "'a-b'=2;static foo(){}prototype(){}}",
      print_minify_whitespace | print_minify_syntax);
  // TypeScript reads `static constructor()` as the constructor, in JSX too.
  PrintCaseOptions typescript{print_minify_whitespace | print_minify_syntax, SourceType::module, Language::ts};
  // Under TypeScript even the static ['constructor'] method stays bracketed, also when it is
  // optional and has type parameters, while get ['foo'] still becomes get foo.
  testing::expectPrinted(
      "const v0 = class C { static ['constructor']?<T>() {} static ['constructor']() {} static get ['foo']() {} };",
      "const v0=class C{static['constructor']?<T>(){}static['constructor'](){}static get foo(){}}", typescript);
  testing::expectPrinted("class C { static ['constructor']() {} static ['foo']() {} }",
                         "class C{static['constructor'](){}static foo(){}}",
                         {print_minify_whitespace | print_minify_syntax, SourceType::module, Language::jsx});
  // A declared field is ambient, down into a function in its key: false
  // stays a word there.
  testing::expectPrinted("class C { declare [function() { const v = false; }]: any; x = false; }",
                         "class C{declare[function(){const v=false}]:any;x=!1}", typescript);
}

// "d as d" collapses to "d". An empty list, "import {} from \"m\"", prints as the bare "import
// \"m\"". In minified output the blank before "*" goes but the one before "as" stays. Import
// attributes after "with" and the defer and source phases print as written.
TEST(PrintModules, Imports) {
  // Minified: the blank that " from " and " as " begin with stays, the one
  // after them goes before a quote or a brace.
  expectPrettyAndMinified(
      {
          {"import \"m\"", "import \"m\";", "import\"m\""},
          {"import a from \"m\"", "import a from \"m\";", "import a from\"m\""},
          {"import * as ns from \"m\"", "import * as ns from \"m\";", "import* as ns from\"m\""},
          {"import a, {b as c, d as d} from \"m\"", "import a, { b as c, d } from \"m\";",
           "import a,{b as c,d} from\"m\""},
          {"import a, * as b from \"m\"", "import a, * as b from \"m\";", "import a,* as b from\"m\""},
          {"import {\"a-b\" as c, default as d} from \"m\"", "import { \"a-b\" as c, default as d } from \"m\";",
           "import{\"a-b\" as c,default as d} from\"m\""},
          {"import {} from \"m\"", "import \"m\";", "import\"m\""},
          {"import j from \"m\" with {type: \"json\"}", "import j from \"m\" with { type: \"json\" };",
           "import j from\"m\" with{type:\"json\"}"},
          {"import defer * as x from \"m\"", "import defer * as x from \"m\";", "import defer* as x from\"m\""},
          {"import source x from \"m\"", "import source x from \"m\";", "import source x from\"m\""},
      },
      kModule);
}

// "f as f" collapses to "f", but "\"a\" as \"a\"" keeps both string names. In minified output the
// blanks around "*" in "export * from" stay. The blank before "from" after "}" stays, while the
// blank before a quote after "as" goes, as in "as\"e\"".
TEST(PrintModules, Exports) {
  expectPrettyAndMinified(
      {
          {"export { a, b as c, d as \"e\", f as f }", "export { a, b as c, d as \"e\", f };",
           "export{a,b as c,d as\"e\",f}"},
          {"export {}", "export {};", "export{}"},
          {"export * from \"m\"", "export * from \"m\";", "export * from\"m\""},
          {"export * as ns from \"m\"", "export * as ns from \"m\";", "export * as ns from\"m\""},
          {"export * as \"a b\" from \"m\"", "export * as \"a b\" from \"m\";", "export * as\"a b\" from\"m\""},
          {"export { x, y as default } from \"m\" with { type: \"json\" }",
           "export { x, y as default } from \"m\" with { type: \"json\" };",
           "export{x,y as default} from\"m\" with{type:\"json\"}"},
          {"export { \"a\" as \"a\" } from \"m\"", "export { \"a\" as \"a\" } from \"m\";",
           "export{\"a\" as\"a\"} from\"m\""},
          {"export const q = 1, r = 2", "export const q = 1, r = 2;", "export const q=1,r=2"},
          {"export function h() {}", "export function h() {}", "export function h(){}"},
          {"export class K {}", "export class K {}", "export class K{}"},
      },
      kModule);
}

// An object literal, an assignment and a binary expression stand bare after "default". "(let[0])"
// keeps its parentheses. In minified output "default" is followed directly by "(" or "{" with no
// blank.
TEST(PrintModules, ExportDefault) {
  // A declaration takes no semicolon; a function or class expression is
  // parenthesized, and so is a sequence.
  expectPrettyAndMinified(
      {
          {"export default function () {}", "export default function() {}", "export default function(){}"},
          {"export default function f() {}", "export default function f() {}", "export default function f(){}"},
          {"export default async function () {}", "export default async function() {}",
           "export default async function(){}"},
          {"export default (function () {})", "export default (function() {});", "export default(function(){})"},
          {"export default class {}", "export default class {}", "export default class{}"},
          {"export default (class {})", "export default (class {});", "export default(class{})"},
          {"export default (a, b)", "export default (a, b);", "export default(a,b)"},
          {"export default a = 1", "export default a = 1;", "export default a=1"},
          {"export default {}", "export default {};", "export default{}"},
          {"export default (let[0])", "export default (let[0]);", "export default(let[0])"},
          {"export default 1 + 2", "export default 1 + 2;", "export default 1+2"},
      },
      kModule);
}

TEST(PrintModules, DecoratorsBeforeAndAfterExport) {
  // Decorators written before "export" print before it, on their own line in pretty output.
  // Decorators written after "export" or "export default" stay there, and pretty output breaks the
  // line before "class". Minified output joins "export@dec" with no blank.
  expectPrettyAndMinified(
      {
          {"@dec export class A {}", "@dec\nexport class A {}", "@dec export class A{}"},
          {"export @dec class A {}", "export @dec\nclass A {}", "export@dec class A{}"},
          {"@dec export default class {}", "@dec\nexport default class {}", "@dec export default class{}"},
          {"export default @dec class {}", "export default @dec\nclass {}", "export default@dec class{}"},
      },
      kModule);
}

// An import call keeps its parentheses as the callee of "new". The options argument prints as an
// object literal, and import.source and import.defer print as written. Member access on an import
// call needs no parentheses.
TEST(PrintModules, DynamicImports) {
  expectPrettyAndMinified(
      {
          {"import(\"m\"); import(\"m\", {with: {}}); new (import(\"m\"))(); import(\"m\").then; import.source(\"m\"); "
           "import.defer(\"m\")\n",
           "import(\"m\");\nimport(\"m\", { with: {} });\nnew "
           "(import(\"m\"))();\nimport(\"m\").then;\nimport.source(\"m\");\nimport.defer(\"m\");",
           "import(\"m\");import(\"m\",{with:{}});new(import(\"m\"))();import(\"m\").then;import.source(\"m\");import."
           "defer(\"m\")"},
      },
      kModule);
}

TEST(PrintComments, InListsBodiesAndNames) {
  // A trailing line comment of a list element follows its comma, and the
  // rest of the list continues one level deeper; dangling comments stay
  // inside empty brackets; a key's leading comment goes before the member's
  // modifiers; an alias whose name carries a comment is kept.
  expectPrettyAndMinified(
      {
          {"function f(a, // c\nb, c) {}", "function f(a, // c\n  b, c) {}", "function f(a,// c\nb,c){}"},
          {"function f(a, b // c\n) {}", "function f(a, b // c\n) {}", "function f(a,b// c\n){}"},
          {"x = {\n  a: 1, // one\n  b: 2\n}", "x = { a: 1, // one\n  b: 2 };", "x={a:1,// one\nb:2}"},
          {"f(a, // c\nb)", "f(a, // c\n  b);", "f(a,// c\nb)"},
          {"f(/* c */)", "f( /* c */);", "f(/* c */)"},
          {"x = [/* c */]", "x = [/* c */];", "x=[/* c */]"},
          {"x = {/* c */}", "x = {/* c */};", "x={/* c */}"},
          {"function f(/* c */) {}", "function f(/* c */) {}", "function f(/* c */){}"},
          {"class A {\n  static /* k */ x = 1;\n  /* m */ async m() {}\n}",
           "class A {\n  /* k */ static x = 1;\n  /* m */ async m() {}\n}",
           "class A{/* k */static x=1;/* m */async m(){}}"},
          {"class A {\n  // only\n}", "class A {\n  // only\n}", "class A{\n// only\n}"},
          {"import { a as /* c */ a } from \"m\"", "import { a as /* c */ a } from \"m\";",
           "import{a as/* c */a} from\"m\""},
          {"export { a as a /* c */ }", "export { a /* c */ };", "export{a/* c */}"},
          {"(a) => // c\na\n", "(a) =>\n// c\na;", "(a)=>\n// c\na"},
      },
      {print_all_comments, SourceType::module});
}

TEST(PrintComments, AroundExportsWhereTheyReadBack) {
  // No line may end after "default" before a declaration (a line end before
  // "async" would make it an expression): comments that end a line go
  // before "default", where they keep their lines and read back as the
  // declaration's; so do those of a class's name, which go before "class".
  // After decorators printed before "export", the export starts at its
  // keyword: comments waiting after them follow it, and the export's own
  // comments before them stand on lines of their own.
  for (uint32_t mode : {print_all_comments, printComments(PrintCommentMode::line_comments)}) {
    // Each row gives the input and then three expected outputs, and in every row here the last two
    // are identical. All comments in these rows are line comments, so the all-comments mode and
    // the line-comments mode must print the same text; the loop checks both.
    testing::expectThreeModesPrintAgain(
        {
            {"export // b\ndefault function () {}", "export\n// b\ndefault function() {}",
             "export\n// b\ndefault function(){}", "export\n// b\ndefault function(){}"},
            {"@dec export // b\ndefault class {}", "@dec\nexport\n// b\ndefault class {}",
             "@dec export\n// b\ndefault class{}", "@dec export\n// b\ndefault class{}"},
            {"export default class // b\nA {}", "export\n// b\ndefault class A {}", "export\n// b\ndefault class A{}",
             "export\n// b\ndefault class A{}"},
            {"@dec export class // b\nA {}", "@dec\nexport\n// b\nclass A {}", "@dec export\n// b\nclass A{}",
             "@dec export\n// b\nclass A{}"},
        },
        {mode, SourceType::module});
  }
  testing::expectThreeModesPrintAgain(
      {
          {"export /* a */ // b\ndefault async function f() {}", "export\n/* a */\n// b\ndefault async function f() {}",
           "export\n/* a */\n// b\ndefault async function f(){}",
           "export\n/* a */\n// b\ndefault async function f(){}"},
          {"export default /* c */ class // b\nA {}", "export\n/* c */\n// b\ndefault class A {}",
           "export\n/* c */\n// b\ndefault class A{}", "export\n/* c */\n// b\ndefault class A{}"},
          {"@dec /* a */ export default class // b\nA {}", "/* a */\n@dec\nexport\n// b\ndefault class A {}",
           "/* a */@dec export\n// b\ndefault class A{}", "/* a */@dec export\n// b\ndefault class A{}"},
          // On the line they stay after "default".
          {"export default /* c */ class /* b */ A {}", "export default /* c */ /* b */ class A {}",
           "export default/* c */ /* b */class A{}", "export default/* c */ /* b */class A{}"},
          {"@ /* a */ dec export class A {}", "/* a */\n@dec\nexport class A {}", "/* a */@dec export class A{}",
           "/* a */@dec export class A{}"},
          {"/* a */ /* b */ @dec export default class A {}", "/* a */\n/* b */\n@dec\nexport default class A {}",
           "/* a */ /* b */@dec export default class A{}", "/* a */ /* b */@dec export default class A{}"},
      },
      {print_all_comments, SourceType::module});
}

}  // namespace
}  // namespace zelk
