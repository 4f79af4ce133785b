// Tables for TypeScript declarations: which words start one, `declare` and
// the ambient context, type aliases, enums with their member-name rules,
// namespaces, modules, `global` and import aliases; the numeric helpers of
// enum names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <tuple>

#include "zelk/lexer/number_values.h"
#include "zelk/parser/driver.h"
#include "zelk/parser/ts_declarations.h"
#include "zelk/testing/parse_cases.h"

namespace zelk {
namespace {

using testing::CaseOptions;
using testing::expectParseCases;

// Each option set pairs a source type with a language; the TypeScript cases run as a script unless
// they need module items.
constexpr CaseOptions kTs{SourceType::script, Language::ts};
constexpr CaseOptions kTsModule{SourceType::module, Language::ts};
constexpr CaseOptions kJs{SourceType::script, Language::js};
// Declaration-file cases parse as a module. The ambient tests below show that such a file reports
// a function body even after a `declare namespace` has closed.
constexpr CaseOptions kDts{SourceType::module, Language::dts};

// Expected printed form of a declared name, so each case states only the identifier text.
std::string bind(const std::string& n) { return "(binding_identifier '" + n + "' [] _)"; }
// `flags` is appended right after `init` with no separator, so callers pass it with a leading
// space, as in " computed"; `init` is "_" when the member has no initializer.
std::string member(const std::string& name, const std::string& init = "_", const std::string& flags = "") {
  return "(ts_enum_member " + name + " " + init + flags + ")";
}
// Flags go after the body with no separator, so they are passed as " const_" or " const_ declare";
// the name defaults to `E`, which most enum cases use.
std::string enumOf(const std::string& members, const std::string& flags = "", const std::string& name = "E") {
  return "(ts_enum_declaration " + bind(name) + " (ts_enum_body [" + members + "])" + flags + ")";
}
std::string idName(const std::string& n) { return "(identifier_name '" + n + "')"; }

// Shared by the member-name cases, which append " @start-end" to it; several reports for one
// source are joined with " | ".
constexpr const char* kNumeric =
    "An enum member cannot have a numeric name [Name the member with an identifier or a non-numeric string]";
constexpr const char* kComputed =
    "Computed property names are not allowed in enums [Name the member with an identifier or a string literal]";

/// The span of the last node of `kind` after parsing `source`.
Span lastSpanOf(std::string_view source, NodeKind kind, Language language = Language::ts) {
  // Only the language is set here, and the rest of the parse options keep their defaults.
  ParseOptions options;
  options.language = language;
  ParseResult result;
  parseProgram(result, heapAllocator(), source.data(), source.size(), options);
  // Stays at all-ones when no node of `kind` exists, so a test expecting a real offset such as 0
  // fails visibly instead of passing by chance.
  Span span{~0u, ~0u};
  // Each match overwrites `span`, so the result is the match stored last in the node arrays.
  for (uint32_t i = 0; i < result.tree.nodes.count; ++i) {
    if (result.tree.nodes.nodes[i].kind == kind) span = result.tree.nodes.spans[i];
  }
  // The span is a plain value copied out of the tree, so it remains usable after the tree is
  // released here.
  releaseTree(result.tree);
  return span;
}

// `declare`, `type`, `module` and the like stay usable as ordinary identifiers. A declaration is
// read only when the right token follows them; otherwise the words parse as expressions or
// bindings.
TEST(TsDeclarations, WhichWordsStartADeclaration) {
  // Each case is source text, the expected printed tree, and the expected diagnostics joined by "
  // | ". Here "module \"m\"" becomes a module declaration with a string name, while "namespace
  // \"m\"" fails on the string at 10-13, so only `module` takes a quoted name.
  expectParseCases(
      {
          // The name must follow `type`, `interface` and `module` on the same
          // line; `global`'s `{` and `const`'s `enum` may follow a line break.
          {"type\nFoo = 1", "(expression_statement type) (expression_statement (assignment_expression Foo 1 =))", ""},
          {"global\n{ }", "(ts_global_declaration " + idName("global") + " (ts_module_block []))", ""},
          {"const\nenum E {}", enumOf("", " const_"), ""},
          {"module\nM {}", "(expression_statement module)",
           "Expected ';' after the statement, but found '{' [Add ';' or a line break before it] @9-10"},
          {"interface\nI {}", "(expression_statement interface)",
           "Expected ';' after the statement, but found '{' [Add ';' or a line break before it] @12-13"},
          {"module \"m\"", "(ts_module_declaration \"m\" _ keyword)", ""},
          {"namespace \"m\"", "",
           "Expected ';' after the statement, but found \"m\" [Add ';' or a line break before it] @10-13"},
          // `declare` followed by a line break is an identifier.
          {"declare\nlet x",
           "(expression_statement declare) (variable_declaration [(variable_declarator " + bind("x") + " _)] kind=1)",
           ""},
          {"declare(x)", "(expression_statement (call_expression declare _ [x]))", ""},
          {"declare declare var x", "",
           "Expected ';' after the statement, but found 'declare' [Add ';' or a line break before it] @8-15"},
          {"declare async function f();",
           "(function " + bind("f") + " _ (formal_parameters [] _) _ _ kind=2 async declare)", ""},
          // TypeScript's parser reads a declared async generator, and a name
          // after a line break.
          {"declare async function* g()",
           "(function " + bind("g") + " _ (formal_parameters [] _) _ _ kind=2 generator async declare)", ""},
          {"declare async function\ng();",
           "(function " + bind("g") + " _ (formal_parameters [] _) _ _ kind=2 async declare)", ""},
          {"declare import x = require(\"m\");",
           "(ts_import_equals_declaration " + bind("x") + " (ts_external_module_reference \"m\"))", ""},
          {"declare import x from \"m\"", "",
           "Expected ';' after the statement, but found 'import' [Add ';' or a line break before it] @8-14"},
          // A reserved word is no declared name.
          {"type if = 1", "",
           "Expected ';' after the statement, but found 'if' [Add ';' or a line break before it] @5-7"},
          {"let type, declare, module, global, namespace, abstract;",
           "(variable_declaration [(variable_declarator " + bind("type") + " _) (variable_declarator " +
               bind("declare") + " _) (variable_declarator " + bind("module") + " _) (variable_declarator " +
               bind("global") + " _) (variable_declarator " + bind("namespace") + " _) (variable_declarator " +
               bind("abstract") + " _)] kind=1)",
           ""},
      },
      kTs);
  // In JavaScript every one of these words is an identifier.
  expectParseCases({{"type = 1", "(expression_statement (assignment_expression type 1 =))", ""},
                    {"declare(x)", "(expression_statement (call_expression declare _ [x]))", ""},
                    {"global\n{ }", "(expression_statement global) (block_statement [])", ""}},
                   kJs);
}

// The `declare` modifier is carried as a flag on the outer node. Ambient context reaches inside a
// declared namespace but ends with it: the body of `f` is reported at its `{` (offset 35), while
// the body of `h` afterwards is accepted in a script.
TEST(TsDeclarations, DeclareFormsAndTheAmbientContext) {
  // In the second case the report covers the `{` at 35-36 of `f`'s body, and the namespace's block
  // comes out empty.
  expectParseCases(
      {
          {"declare function f();", "(function " + bind("f") + " _ (formal_parameters [] _) _ _ kind=2 declare)", ""},
          {"declare let x", "(variable_declaration [(variable_declarator " + bind("x") + " _)] kind=1 declare)", ""},
          {"declare var x;", "(variable_declaration [(variable_declarator " + bind("x") + " _)] declare)", ""},
          // Everything inside `declare namespace` is ambient, and only there.
          {"declare namespace N { function f(); let x; }",
           "(ts_module_declaration " + bind("N") + " (ts_module_block [(function " + bind("f") +
               " _ (formal_parameters [] _) _ _ kind=2) (variable_declaration [(variable_declarator " + bind("x") +
               " _)] kind=1)]) declare)",
           ""},
          {"declare namespace N { function f() {} }\nfunction h() {}",
           "(ts_module_declaration " + bind("N") + " (ts_module_block []) declare) (function " + bind("h") +
               " _ (formal_parameters [] _) _ (function_body []))",
           "An implementation cannot be declared in ambient contexts [Remove the function body, or the surrounding "
           "'declare' modifier] @35-36 | Expected an expression, but found '}' @38-39"},
      },
      kTs);
  // A declaration file is ambient from the start and stays so.
  expectParseCases({{"declare namespace N { }\nfunction h() {}",
                     "(ts_module_declaration " + bind("N") + " (ts_module_block []) declare)",
                     "An implementation cannot be declared in ambient contexts [Remove the function body, or the "
                     "surrounding 'declare' modifier] @37-38"}},
                   kDts);
  // A declared function starts at `declare`, as every declaration does.
  EXPECT_EQ(lastSpanOf("declare function f();", NodeKind::function).start, 0u);
  // `async` between `declare` and `function` does not move the start; the node still begins at
  // offset 0.
  EXPECT_EQ(lastSpanOf("declare async function f();", NodeKind::function).start, 0u);
}

// A type alias whose value is the bare word `intrinsic` yields the intrinsic keyword node. The
// tests check that `=` is required before the value and that the alias ends right after
// `intrinsic`.
TEST(TsDeclarations, TypeAliases) {
  // In "type T intrinsic" the missing `=` is reported over the whole word at 7-16. In "type T =
  // intrinsic x" the alias ends after `intrinsic`, so `x` at 19-20 is the unexpected token.
  expectParseCases(
      {
          {"type T = intrinsic;", "(ts_type_alias_declaration " + bind("T") + " _ (ts_intrinsic_keyword))", ""},
          {"declare type T = intrinsic",
           "(ts_type_alias_declaration " + bind("T") + " _ (ts_intrinsic_keyword) declare)", ""},
          {"type T intrinsic", "",
           "Expected '=' in the type alias declaration, but found 'intrinsic' [Write a type alias as 'type Name = "
           "Type'] @7-16"},
          {"type T = intrinsic x", "",
           "Expected ';' after the statement, but found 'x' [Add ';' or a line break before it] @19-20"},
      },
      kTs);
  // "type T = intrinsic;" is 19 characters long, so the span ends after the `;`.
  EXPECT_EQ(lastSpanOf("type T = intrinsic;", NodeKind::ts_type_alias_declaration).end, 19u);
  // With a line break instead of `;` the span ends at 18, before the break, so a newline is never
  // counted in the declaration.
  EXPECT_EQ(lastSpanOf("type T = intrinsic\n", NodeKind::ts_type_alias_declaration).end, 18u);
  // A declared alias starts at `declare`, offset 0, not at `type`.
  EXPECT_EQ(lastSpanOf("declare type T = intrinsic", NodeKind::ts_type_alias_declaration).start, 0u);
}

// Enum cases cover trailing commas, reserved words and escapes as member names, the `const` and
// `declare` flags, and recovery when the name or the braces are wrong.
TEST(TsDeclarations, Enums) {
  // In "enum E { A B }" members need a comma between them, so `B` at 11-12 is reported as the
  // token where `}` was expected. The escaped `enum` keyword still yields the declaration, with
  // its report covering all 9 characters of the escape.
  expectParseCases(
      {
          {"enum E {}", enumOf(""), ""},
          {"enum E { A, }", enumOf(member(idName("A"))), ""},
          {"enum E { A B }", "",
           "Expected '}' to close the enum body, but found 'B' [Check that every '{' in the enum has a matching '}'] "
           "@11-12"},
          {"enum E { A", "",
           "Expected '}' to close the enum body, but found end of file [Check that every '{' in the enum has a "
           "matching '}'] @10-10"},
          {"enum E { default, class }", enumOf(member(idName("default")) + " " + member(idName("class"))), ""},
          {"enum E { \\u0061 }", enumOf(member(idName("a"))), ""},
          {"const enum E { A = 1 << 2 }", enumOf(member(idName("A"), "(binary_expression 1 2 <<)"), " const_"), ""},
          {"declare const enum E {}", enumOf("", " const_ declare"), ""},
          {"declare enum E { A }", enumOf(member(idName("A")), " declare"), ""},
          {"\\u0065num E {}", enumOf(""),
           "Keywords cannot contain escape characters [Write the keyword without escapes] @0-9"},
          {"enum E", "",
           "Expected '{' to start the enum body, but found end of file [Write an enum body as '{ A, B = 1 }'] @6-6"},
          {"enum E { , }", "",
           "Expected an enum member, but found ',' [Name the member with an identifier or a string literal] @9-10"},
          {"enum E { A = }", "", "Expected an expression, but found '}' @13-14"},
          // A private name is reported, and names the enum without its `#`.
          {"enum #E {}", enumOf(""),
           "Expected an identifier, but found '#E' [Identifiers start with a letter, '_', or '$'] @5-7"},
          // A closing token where the name belongs is reported and left in
          // place, so the block still closes and what follows survives.
          {"{ enum }\nlet y",
           "(block_statement []) (variable_declaration [(variable_declarator " + bind("y") + " _)] kind=1)",
           "Expected an identifier, but found '}' [Identifiers start with a letter, '_', or '$'] @7-8"},
      },
      kTs);
}

// A member name may be an identifier, a string, or a bracketed string, no-substitution template or
// number. Numeric-looking names and other computed forms are reported, but the member is still
// kept.
TEST(TsDeclarations, EnumMemberNames) {
  // Short aliases keep the long expected-diagnostic strings readable.
  const std::string n = kNumeric;
  const std::string c = kComputed;
  // In the first case, "1" at 14-17, "-1" at 26-30 and "1e+21" at 32-39 are reported as numeric,
  // while "a" and "1.0" are not. This matches the canonical-string table below, where "-5" is
  // canonical and "1.0" is not.
  expectParseCases(
      {
          {"enum E { \"a\", \"1\", \"1.0\", \"-1\", \"1e+21\" }",
           enumOf(member("\"a\"") + " " + member("\"1\"") + " " + member("\"1.0\"") + " " + member("\"-1\"") + " " +
                  member("\"1e+21\"")),
           n + " @14-17 | " + n + " @26-30 | " + n + " @32-39"},
          // A number where the name belongs drops the whole enum.
          {"enum E { 1 = 2 }\nlet x", "(variable_declaration [(variable_declarator " + bind("x") + " _)] kind=1)",
           n + " @9-10"},
          {"enum E { [`x`], [\"x\"] }",
           enumOf(member("(template_literal [(template_element 'x' 'x' tail)] [])", "_", " computed") + " " +
                  member("\"x\"", "_", " computed")),
           ""},
          {"enum E { [`1`] }",
           enumOf(member("(template_literal [(template_element '1' '1' tail)] [])", "_", " computed")), n + " @9-14"},
          {"enum E { [1] }", enumOf(member("1", "_", " computed")), n + " @9-12"},
          {"enum E { [0x1_0] }", enumOf(member("(numeric_literal '0x1_0' base=1)", "_", " computed")), n + " @9-16"},
          {"enum E { [0o17], [017], [0b1] }",
           enumOf(member("(numeric_literal '0o17' base=2)", "_", " computed") + " " +
                  member("(numeric_literal '017' base=2)", "_", " computed") + " " +
                  member("(numeric_literal '0b1' base=3)", "_", " computed")),
           n + " @9-15 | " + n + " @17-22 | " + n + " @24-29"},
          {"enum E { [1e999] }", enumOf(member("1e999", "_", " computed")), ""},
          {"enum E { [a] }", enumOf(member("a", "_", " computed")), c + " @9-12"},
          {"enum E { [1n] }", enumOf(member("(bigint_literal '1')", "_", " computed")), c + " @9-13"},
          {"enum E { [(\"x\")] }", enumOf(member("\"x\"", "_", " computed")), c + " @9-16"},
          {"enum E { [`a${b}`] }",
           enumOf(member("(template_literal [(template_element 'a' 'a') (template_element '' '' tail)] [b])", "_",
                         " computed")),
           c + " @9-18"},
          {"enum E { `x` }", enumOf(member("(template_literal [(template_element 'x' 'x' tail)] [])")),
           "An enum member cannot be named with a template literal [Use a string literal instead] @9-12"},
          {"enum E { [\"x\" }", "",
           "Expected ']' to close the enum member name, but found '}' [Check that every '[' in the member name has a "
           "matching ']'] @14-15"},
      },
      kTs);
  // Both `declare` and `const` come before `enum`, and the declaration starts at `declare`, offset
  // 0.
  EXPECT_EQ(lastSpanOf("declare const enum E { A = 1 }", NodeKind::ts_enum_declaration).start, 0u);
  // In "const enum E { A = 1 }" the member runs from `A` at 15 through the initializer `1` at 19,
  // ending at 20, before the space and the `}`.
  EXPECT_EQ(lastSpanOf("const enum E { A = 1 }", NodeKind::ts_enum_member).end, 20u);
  // A computed member spans from its `[` at 9 through its `]` at 13, so it ends at 14.
  Span computed = lastSpanOf("enum E { [\"a\"] }", NodeKind::ts_enum_member);
  EXPECT_EQ(computed.start, 9u);
  EXPECT_EQ(computed.end, 14u);
}

// `isCanonicalNumericString` accepts only the exact spelling the table marks as canonical. That is
// why "1e+21" passes but "1e21" fails, "0.000001" passes but "0.0000001" fails while "1e-7"
// passes, and "-0", "01", "1.0", "+1", "Infinity", "NaN", "" and out-of-range "1e999" all fail.
TEST(TsDeclarations, CanonicalNumericStrings) {
  // The boundary pairs sit next to each other: 21 digits are accepted while "1e21" is rejected,
  // and the largest and smallest doubles are accepted in exponent form.
  for (auto [text, numeric] :
       std::initializer_list<std::tuple<std::string_view, bool>>{{"0", true},
                                                                 {"-0", false},
                                                                 {"0.1", true},
                                                                 {"0.000001", true},
                                                                 {"1e-7", true},
                                                                 {"0.0000001", false},
                                                                 {"100000000000000000000", true},
                                                                 {"1e+21", true},
                                                                 {"1e21", false},
                                                                 {"1", true},
                                                                 {"-5", true},
                                                                 {"0.5", true},
                                                                 {"1.5e-7", true},
                                                                 {"123456789012345680000", true},
                                                                 {"01", false},
                                                                 {"1.0", false},
                                                                 {"+1", false},
                                                                 {"0x10", false},
                                                                 {"1_000", false},
                                                                 {"Infinity", false},
                                                                 {"-Infinity", false},
                                                                 {"NaN", false},
                                                                 {"", false},
                                                                 {".5", false},
                                                                 {" 1", false},
                                                                 {"1e999", false},
                                                                 {"12345678901234567890123456", false},
                                                                 {"1.7976931348623157e+308", true},
                                                                 {"5e-324", true}}) {
    // Streaming `text` into the failure message shows which row failed.
    EXPECT_EQ(isCanonicalNumericString(text), numeric) << text;
  }
}

// `radixDigitsToDouble` reads digits in the given radix to the nearest double. It skips `_`,
// treats hex letters in either case alike, and returns 0.0 for a digit the radix does not allow,
// such as "8" in base 8 or "g" in base 16.
TEST(TsDeclarations, RadixDigitsToDouble) {
  EXPECT_EQ(radixDigitsToDouble("ff", 16), 255.0);
  // Binary "1_0" reads as 10 with the separator skipped, which is 2.
  EXPECT_EQ(radixDigitsToDouble("1_0", 2), 2.0);
  EXPECT_EQ(radixDigitsToDouble("777", 8), 511.0);
  EXPECT_EQ(radixDigitsToDouble("FF", 16), 255.0);
  EXPECT_EQ(radixDigitsToDouble("8", 8), 0.0);
  EXPECT_EQ(radixDigitsToDouble("g", 16), 0.0);
  // A 1 followed by 256 hex zeros is 16^256 = 2^1024, one step past the largest finite exponent,
  // so the result is infinity.
  EXPECT_TRUE(std::isinf(radixDigitsToDouble("1" + std::string(256, '0'), 16)));
  // With 255 zeros the value is 16^255 = 2^1020, which is exact and finite.
  EXPECT_EQ(radixDigitsToDouble("1" + std::string(255, '0'), 16), std::ldexp(1.0, 1020));
  // Ties go to even; a dropped non-zero digit past 128 bits breaks a tie.
  EXPECT_EQ(radixDigitsToDouble("20000000000001", 16), std::ldexp(1.0, 53));
  // 2^53 + 3 lies halfway between 2^53 + 2 (odd significand) and 2^53 + 4 (even), so it rounds up
  // to 2^53 + 4.
  EXPECT_EQ(radixDigitsToDouble("20000000000003", 16), std::ldexp(1.0, 53) + 4);
  EXPECT_EQ(radixDigitsToDouble("20000000000001" + std::string(30, '0') + "1", 16),
            std::ldexp(std::ldexp(1.0, 53) + 2, 124));
}

// Covers qualified namespace names, quoted module names with or without a body, bodies that are
// missing or not closed, nesting, directives inside a block, and the `global` augmentation.
TEST(TsDeclarations, NamespacesModulesAndGlobal) {
  // A missing body is reported over the declaration itself: "namespace N;" at 0-11, leaving out
  // the `;`. "declare module M\nlet x" is reported at 0-16, and the `let` after the line break
  // still parses.
  expectParseCases(
      {
          {"namespace A.B.C { }",
           "(ts_module_declaration (ts_qualified_name (ts_qualified_name " + bind("A") + " " + idName("B") + ") " +
               idName("C") + ") (ts_module_block []))",
           ""},
          // Any word names a namespace after the dot.
          {"namespace A.if { }",
           "(ts_module_declaration (ts_qualified_name " + bind("A") + " " + idName("if") + ") (ts_module_block []))",
           ""},
          {"module \"m\";", "(ts_module_declaration \"m\" _ keyword)", ""},
          {"module \"m\" { }", "(ts_module_declaration \"m\" (ts_module_block []) keyword)", ""},
          {"namespace N;", "(ts_module_declaration " + bind("N") + " _)",
           "A namespace declaration requires a body [Add a body after the name, such as '{}'] @0-11"},
          {"declare module M\nlet x",
           "(ts_module_declaration " + bind("M") + " _ keyword declare) (variable_declaration [(variable_declarator " +
               bind("x") + " _)] kind=1)",
           "A module declaration requires a body [Add a body after the name, such as '{}'] @0-16"},
          {"namespace N x", "",
           "A namespace declaration requires a body [Add a body after the name, such as '{}'] @0-11 | Expected ';' "
           "after the statement, but found 'x' [Add ';' or a line break before it] @12-13"},
          {"namespace N { const x = 1;", "",
           "Expected '}' to close the module body, but found end of file [Check that every '{' in the module has a "
           "matching '}'] @26-26"},
          {"namespace A. { }", "",
           "Expected an identifier after '.', but found '{' [Follow each '.' in a qualified name with an identifier] "
           "@13-14"},
          {"namespace N {};", "(ts_module_declaration " + bind("N") + " (ts_module_block [])) (empty_statement)", ""},
          {"namespace A { namespace B { } }",
           "(ts_module_declaration " + bind("A") + " (ts_module_block [(ts_module_declaration " + bind("B") +
               " (ts_module_block []))]))",
           ""},
          {"namespace N { \"use strict\"; x }",
           "(ts_module_declaration " + bind("N") +
               " (ts_module_block [(directive \"use strict\" 'use strict') (expression_statement x)]))",
           ""},
          {"global { }", "(ts_global_declaration " + idName("global") + " (ts_module_block []))", ""},
          {"declare global { var x }",
           "(ts_global_declaration " + idName("global") +
               " (ts_module_block [(variable_declaration [(variable_declarator " + bind("x") + " _)])]) declare)",
           ""},
          {"declare global", "",
           "Expected ';' after the statement, but found 'global' [Add ';' or a line break before it] @8-14"},
          // `global` is a keyword here, and reported when escaped.
          {"declare gl\\u006fbal { }", "(ts_global_declaration " + idName("global") + " (ts_module_block []) declare)",
           "Keywords cannot contain escape characters [Write the keyword without escapes] @8-19"},
      },
      kTs);
  // "declare module \"m\";" is 19 characters long, and a bodiless declaration ends after its `;`.
  Span bodiless = lastSpanOf("declare module \"m\";", NodeKind::ts_module_declaration);
  EXPECT_EQ(bodiless.start, 0u);
  EXPECT_EQ(bodiless.end, 19u);
  // Without a `;` the declaration ends at 16, before the line break.
  EXPECT_EQ(lastSpanOf("declare module M\n", NodeKind::ts_module_declaration).end, 16u);
  // A `;` after a space following the block is not part of the namespace. The span ends at the `}`
  // (offset 15), and the `;` parses as an empty statement, as "namespace N {};" shows above.
  EXPECT_EQ(lastSpanOf("namespace N { } ;", NodeKind::ts_module_declaration).end, 15u);
}

// `declare import x = ...` reads the alias target as a dotted name or as `require("...")`. The
// tests check the error at each place the target can go wrong.
TEST(TsDeclarations, ImportAliasesAfterDeclare) {
  // "require(m)" reports `m` at 27-28 because only a string literal may go inside the call. An
  // empty target reports the `;` at 19-20.
  expectParseCases(
      {
          {"declare import x = A.B.C;",
           "(ts_import_equals_declaration " + bind("x") + " (ts_qualified_name (ts_qualified_name A " + idName("B") +
               ") " + idName("C") + "))",
           ""},
          // `require` not followed by `(` is the first word of a name.
          {"declare import x = require;", "(ts_import_equals_declaration " + bind("x") + " require)", ""},
          // Each part is a name as a reference's is.
          {"declare import x = A.if;",
           "(ts_import_equals_declaration " + bind("x") + " (ts_qualified_name A " + idName("if") + "))",
           "'if' is a reserved word and cannot be used as an identifier @21-23"},
          {"declare import x = require.y;",
           "(ts_import_equals_declaration " + bind("x") + " (ts_qualified_name require " + idName("y") + "))", ""},
          {"declare import x = require(m)", "", "Expected a string literal, but found 'm' @27-28"},
          {"declare import x = require(\"m\"", "",
           "Expected ')' to close the 'require' call, but found end of file @30-30"},
          {"declare import x = A.B C", "",
           "Expected ';' after the statement, but found 'C' [Add ';' or a line break before it] @23-24"},
          {"declare import x = ;", "",
           "Expected an identifier, but found ';' [Identifiers start with a letter, '_', or '$'] @19-20"},
      },
      kTs);
  // The offsets are declare 0-7, import 8-14, x at 15, `=` at 17, `require` 19-26 and `("m")`
  // 26-31. The span ends at 31, before the trailing line break.
  Span alias = lastSpanOf("declare import x = require(\"m\")\n", NodeKind::ts_import_equals_declaration);
  EXPECT_EQ(alias.start, 0u);
  EXPECT_EQ(alias.end, 31u);
  // The `;` is included here: `B` sits at 21 and `;` at 22, so the end is 23.
  EXPECT_EQ(lastSpanOf("declare import x = A.B;", NodeKind::ts_import_equals_declaration).end, 23u);
}

// Without `declare`, import aliases are parsed in a module and may be exported. With `import type`
// only the `require` form is allowed.
TEST(TsDeclarations, ImportAliases) {
  // Shared expected printing of `A.B` for several cases.
  const std::string ab = "(ts_qualified_name A " + idName("B") + ")";
  // "import type x = A.B;" is 20 characters long, and its report covers 0-19, so the whole
  // declaration is flagged but not the `;`.
  expectParseCases(
      {
          {"import x = A.B.C;",
           "(ts_import_equals_declaration " + bind("x") + " (ts_qualified_name " + ab + " " + idName("C") + "))", ""},
          {"import x = require(\"m\")\n",
           "(ts_import_equals_declaration " + bind("x") + " (ts_external_module_reference \"m\"))", ""},
          {"import type x = require(\"m\");",
           "(ts_import_equals_declaration " + bind("x") + " (ts_external_module_reference \"m\") type_only)", ""},
          {"import type x = A.B;", "(ts_import_equals_declaration " + bind("x") + " " + ab + " type_only)",
           "An import alias cannot use 'import type' [Remove 'type', or use 'import type x from \"m\"'] @0-19"},
          {"import x = A.B C", "",
           "Expected ';' after the statement, but found 'C' [Add ';' or a line break before it] @15-16"},
          {"export import x = N.y;",
           "(export_named_declaration (ts_import_equals_declaration " + bind("x") + " (ts_qualified_name N " +
               idName("y") + ")) [] _ [])",
           ""},
      },
      kTsModule);
}

// An exported declaration gets the type_only flag when it is declared or is a type alias. Enums,
// namespaces and abstract classes that are exported without `declare` do not.
TEST(TsDeclarations, ExportedDeclarationsAreTypeOnlyWhenDeclared) {
  // Builds the expected export wrapper, appending " type_only" only when the flag is expected.
  auto exported = [](const std::string& declaration, bool type_only) {
    return "(export_named_declaration " + declaration + " [] _ []" + (type_only ? " type_only" : "") + ")";
  };
  expectParseCases(
      {
          {"export declare function f();",
           exported("(function " + bind("f") + " _ (formal_parameters [] _) _ _ kind=2 declare)", true), ""},
          {"export enum E {}", exported(enumOf(""), false), ""},
          {"export declare const enum E {}", exported(enumOf("", " const_ declare"), true), ""},
          {"export namespace N {}", exported("(ts_module_declaration " + bind("N") + " (ts_module_block []))", false),
           ""},
          {"export declare namespace N {}",
           exported("(ts_module_declaration " + bind("N") + " (ts_module_block []) declare)", true), ""},
          {"export declare global {}",
           exported("(ts_global_declaration " + idName("global") + " (ts_module_block []) declare)", true), ""},
          {"export declare let x;",
           exported("(variable_declaration [(variable_declarator " + bind("x") + " _)] kind=1 declare)", true), ""},
          {"export type T = intrinsic;",
           exported("(ts_type_alias_declaration " + bind("T") + " _ (ts_intrinsic_keyword))", true), ""},
          {"export declare class C {}",
           exported("(class_definition [] " + bind("C") + " _ _ _ [] (class_body []) declare)", true), ""},
          {"export abstract class C {}",
           exported("(class_definition [] " + bind("C") + " _ _ _ [] (class_body []) abstract)", false), ""},
      },
      kTsModule);
}

// `declare` and `abstract` are accepted in either order, and both orders print the same flags,
// abstract before declare.
TEST(TsDeclarations, ClassModifiers) {
  const std::string cls = "(class_definition [] " + bind("C") + " _ _ _ [] (class_body [])";
  expectParseCases({{"declare class C {}", cls + " declare)", ""},
                    {"declare abstract class C {}", cls + " abstract declare)", ""},
                    {"abstract declare class C {}", cls + " abstract declare)", ""},
                    {"abstract class C {}", cls + " abstract)", ""}},
                   kTs);
}

// A script still accepts module items, such as `export default`, inside a declared module or a
// namespace block, along with import aliases and exports inside a namespace.
TEST(TsDeclarations, ModuleItemsInsideModuleBlocksOfAScript) {
  expectParseCases(
      {
          {"declare module \"m\" { export default x; }",
           "(ts_module_declaration \"m\" (ts_module_block [(export_default_declaration x)]) keyword declare)", ""},
          {"namespace N { import a = b.c; export import d = e; export const x = 1; }",
           "(ts_module_declaration " + bind("N") + " (ts_module_block [(ts_import_equals_declaration " + bind("a") +
               " (ts_qualified_name b " + idName("c") + ")) (export_named_declaration (ts_import_equals_declaration " +
               bind("d") + " e) [] _ []) (export_named_declaration (variable_declaration [(variable_declarator " +
               bind("x") + " 1)] kind=2) [] _ [])]))",
           ""},
      },
      kTs);
}

// Interfaces take type parameters, heritage names that are dotted or `this`-based with type
// arguments, and a body of property and method signatures. The tests also check recovery when the
// body or an argument list is not closed.
TEST(TsDeclarations, Interfaces) {
  const std::string empty_body = " (ts_interface_body [])";
  // A type reference without type arguments prints as the name followed by "_".
  auto ref = [](const std::string& n) { return "(ts_type_reference " + n + " _)"; };
  // In the last case both reports fall at the end of the file (25-25): the unclosed `<` consumed
  // the `{}`, so no body was found either.
  expectParseCases(
      {
          {"interface I {}", "(ts_interface_declaration " + bind("I") + " _ []" + empty_body + ")", ""},
          {"interface I<T> extends A, B.C<T>, D {}",
           "(ts_interface_declaration " + bind("I") + " (ts_type_parameter_list [(ts_type_parameter " + bind("T") +
               " _ _)]) [(ts_interface_heritage A _) (ts_interface_heritage (member_expression B " + idName("C") +
               ") (ts_type_argument_list [" + ref("T") + "])) (ts_interface_heritage D _)]" + empty_body + ")",
           ""},
          // Type arguments of a heritage name may follow a line break.
          {"interface I extends A\n<T> {}",
           "(ts_interface_declaration " + bind("I") + " _ [(ts_interface_heritage A (ts_type_argument_list [" +
               ref("T") + "]))]" + empty_body + ")",
           ""},
          {"interface I extends this.X {}",
           "(ts_interface_declaration " + bind("I") +
               " _ [(ts_interface_heritage (member_expression (this_expression) " + idName("X") + ") _)]" + empty_body +
               ")",
           ""},
          {"declare interface I {}", "(ts_interface_declaration " + bind("I") + " _ []" + empty_body + " declare)", ""},
          {"interface I { a: string; b?(): void }",
           "(ts_interface_declaration " + bind("I") + " _ [] (ts_interface_body [(ts_property_signature " +
               idName("a") + " (ts_type_annotation (ts_string_keyword))) (ts_method_signature " + idName("b") +
               " _ (formal_parameters [] _ kind=3) (ts_type_annotation (ts_void_keyword)) optional)]))",
           ""},
          {"interface I", "",
           "Expected '{' to start the interface body, but found end of file [Write an interface body as '{ name: "
           "Type; }'] @11-11"},
          // A failed type argument list leaves the heritage without arguments.
          {"interface I extends A< {}", "",
           "Expected '>' to close the type argument list, but found end of file [Check that every '<' in the type has "
           "a matching '>'] @25-25 | Expected '{' to start the interface body, but found end of file [Write an "
           "interface body as '{ name: Type; }'] @25-25"},
      },
      kTs);
  // `export default` may wrap an interface only in module source.
  expectParseCases(
      {{"export default interface I {}",
        "(export_default_declaration (ts_interface_declaration " + bind("I") + " _ []" + empty_body + "))", ""}},
      kTsModule);
  // "export default " is 15 characters long, so the interface starts at its keyword and not at
  // `export`.
  EXPECT_EQ(lastSpanOf("export default interface I {}", NodeKind::ts_interface_declaration).start, 15u);
  // The body spans its braces: `{` at 12 through `}` at 19, ending at 20.
  Span body = lastSpanOf("interface I { a: 1 }", NodeKind::ts_interface_body);
  EXPECT_EQ(body.start, 12u);
  EXPECT_EQ(body.end, 20u);
  // The heritage covers the name and its type arguments: `B` at 20 through `>` at 25, ending at
  // 26, without the space before the body.
  Span heritage = lastSpanOf("interface I extends B.C<T> {}", NodeKind::ts_interface_heritage);
  EXPECT_EQ(heritage.start, 20u);
  EXPECT_EQ(heritage.end, 26u);
}

// Only a bare `intrinsic` ending the alias becomes the intrinsic keyword. Followed by `.`, `[]`,
// `|`, `<` or `extends`, it is an ordinary type reference. An escaped spelling is also a plain
// reference, with no report.
TEST(TsDeclarations, TypeAliasValues) {
  auto alias = [](const std::string& value) { return "(ts_type_alias_declaration " + bind("T") + " _ " + value + ")"; };
  // The expected printed form of `intrinsic` as an ordinary type name without type arguments.
  const std::string intrinsic = "(ts_type_reference intrinsic _)";
  expectParseCases(
      {
          {"type T<U> = U;",
           "(ts_type_alias_declaration " + bind("T") + " (ts_type_parameter_list [(ts_type_parameter " + bind("U") +
               " _ _)]) (ts_type_reference U _))",
           ""},
          {"type T = A B", "",
           "Expected ';' after the statement, but found 'B' [Add ';' or a line break before it] @11-12"},
          // After `intrinsic`, these tokens make it an ordinary type name.
          {"type T = intrinsic.X", alias("(ts_type_reference (ts_qualified_name intrinsic " + idName("X") + ") _)"),
           ""},
          {"type T = intrinsic[]", alias("(ts_array_type " + intrinsic + ")"), ""},
          {"type T = intrinsic | A", alias("(ts_union_type [" + intrinsic + " (ts_type_reference A _)])"), ""},
          {"type T = intrinsic<A>",
           alias("(ts_type_reference intrinsic (ts_type_argument_list [(ts_type_reference A _)]))"), ""},
          {"type T = intrinsic extends A ? B : C",
           alias("(ts_conditional_type " + intrinsic +
                 " (ts_type_reference A _) (ts_type_reference B _) "
                 "(ts_type_reference C _))"),
           ""},
          {"type T = \\u0069ntrinsic", alias(intrinsic), ""},
      },
      kTs);
  // "type T<U> = U;" is 14 characters long, so the `;` is included.
  EXPECT_EQ(lastSpanOf("type T<U> = U;", NodeKind::ts_type_alias_declaration).end, 14u);
  // Without the `;` the span ends after `U`, at 13.
  EXPECT_EQ(lastSpanOf("type T<U> = U", NodeKind::ts_type_alias_declaration).end, 13u);
}

}  // namespace
}  // namespace zelk
