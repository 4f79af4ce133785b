// Tables for arrow functions and the parenthesised cover grammar, `async`
// in operand position, the TypeScript arrow lookahead, and speculation:
// what a failed attempt leaves behind (nothing) and what the memo keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/parser/functions.h"
#include "zelk/parser/grammar.h"
#include "zelk/parser/speculation.h"
#include "zelk/testing/parse_cases.h"
#include "zelk/testing/test_allocator.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

using testing::CaseOptions;
using testing::expectParseCases;
using testing::statementOf;

// Dump text of a plain binding identifier, the form each converted parameter name takes in these
// tables.
std::string bind(const std::string& n) { return "(binding_identifier '" + n + "' [] _)"; }
std::string param(const std::string& binding) { return "(formal_parameter " + binding + ")"; }
// Dump of an arrow's parameter list; rest defaults to `_`, shown where there is no rest parameter,
// and kind=2 is how arrow parameter lists are dumped.
std::string arrowParams(const std::string& list, const std::string& rest = "_") {
  return "(formal_parameters [" + list + "] " + rest + " kind=2)";
}
/// An arrow function over parameters with an expression body.
std::string arrow(const std::string& parameters, const std::string& body,
                  const std::string& flags = " expression_body") {
  // The flags string must begin with a space; pass "" for a block body or " expression_body async"
  // for an async arrow. The `_` slots before and after the parameters are the absent type
  // parameters and return type.
  return "(arrow_function _ " + parameters + " _ " + body + flags + ")";
}
std::string names(std::initializer_list<const char*> list) {
  std::string out;
  // Joins one parameter per name with single spaces; an empty list gives "", as `() => 1` needs.
  for (const char* n : list) out += (out.empty() ? "" : " ") + param(bind(n));
  return out;
}

// TypeScript script sources, where plain parentheses are tried as arrows as well.
constexpr CaseOptions kTypeScript{SourceType::script, Language::ts};

TEST(Arrows, CoverGrammar) {
  // Each case gives the source, the expected statement dumps and the expected diagnostics, each as
  // message, hint in brackets and source span after `@`. The cover list becomes parameters only
  // when `=>` follows, and otherwise yields a sequence, a single expression or a cover error.
  expectParseCases({
      {"(a, b) => a", statementOf(arrow(arrowParams(names({"a", "b"})), "a")), ""},
      {"(a, b)", statementOf("(sequence_expression [a b])"), ""},
      {"(a)", statementOf("a"), ""},
      {"() => 1", statementOf(arrow(arrowParams(""), "1")), ""},
      {"()", "",
       "Empty parentheses are only allowed as arrow function parameters [Add '=>' after ')' to make this an arrow "
       "function] @0-2"},
      {"(a,)", "",
       "A parenthesized expression cannot have a trailing comma [Remove the trailing comma, or add '=>' after ')' to "
       "make this an arrow function] @0-4"},
      {"(a,) => a", statementOf(arrow(arrowParams(names({"a"})), "a")), ""},
      {"(a, ...b) => b", statementOf(arrow(arrowParams(names({"a"}), "(rest_element [] " + bind("b") + " _)"), "b")),
       ""},
      {"(...a, b) => a", "", "A rest parameter cannot have a trailing comma [Remove the trailing comma] @1-5"},
      {"(a, ...b,) => a", "", "A rest parameter cannot have a trailing comma [Remove the trailing comma] @4-8"},
      {"(...a, b, c) => a", "",
       "A rest parameter must be last in a parameter list [Move the rest parameter to the end] @1-5"},
      {"(...a)", "",
       "A rest parameter is only allowed in arrow function parameters [Add '=>' after ')' to make this an arrow "
       "function] @1-5"},
      {"(a)\n=> a", "", "Line terminator not permitted before arrow [Move '=>' to the line of the parameters] @4-6"},
      {"({a = 1}, [b] = c) => a",
       statementOf(
           arrow(arrowParams(param("(object_pattern [] [(binding_property (identifier_name 'a') "
                                   "(assignment_pattern [] " +
                                   bind("a") + " _ 1) shorthand)] _ _)") +
                             " " + param("(assignment_pattern [] (array_pattern [] [" + bind("b") + "] _ _) _ c)")),
                 "a")),
       ""},
      // Conversion errors are reported and the arrow is still built.
      {"(a.b) => 1", statementOf(arrow(arrowParams(param("(member_expression a (identifier_name 'b'))")), "1")),
       "Member expressions are not allowed in binding patterns [Use an identifier instead] @1-4"},
      {"((a)) => a", statementOf(arrow(arrowParams(param("a")), "a")),
       "Parentheses are not allowed in binding patterns [Remove the parentheses] @1-4"},
  });
}

TEST(Arrows, BodiesAndPrecedence) {
  // Arrows nest to the right in expression bodies and sit inside sequences and conditionals; after
  // a binary operator `(a) =>` is no arrow; in a plain arrow body `yield` is a plain identifier.
  expectParseCases({
      {"x => x", statementOf(arrow(arrowParams(names({"x"})), "x")), ""},
      {"a => b => c", statementOf(arrow(arrowParams(names({"a"})), arrow(arrowParams(names({"b"})), "c"))), ""},
      {"(a) => (b) => c", statementOf(arrow(arrowParams(names({"a"})), arrow(arrowParams(names({"b"})), "c"))), ""},
      {"(a, b) => { return a }",
       statementOf(arrow(arrowParams(names({"a", "b"})), "(function_body [(return_statement a)])", "")), ""},
      {"x = (a, b) => a, y",
       statementOf("(sequence_expression [(assignment_expression x " + arrow(arrowParams(names({"a", "b"})), "a") +
                   " =) y])"),
       ""},
      {"a ? (b) => c : d", statementOf("(conditional_expression a " + arrow(arrowParams(names({"b"})), "c") + " d)"),
       ""},
      {"a ? (b) : c", statementOf("(conditional_expression a b c)"), ""},
      // Above assignment level `(a) =>` is no arrow: the climb reports the `=>`.
      {"x + (a) => 1", "",
       "Unexpected token '=>' [An arrow function takes an identifier or a parenthesized parameter list] @0-7"},
      {"x => { yield }",
       statementOf(arrow(arrowParams(names({"x"})), "(function_body [(expression_statement yield)])", "")), ""},
  });
}

TEST(Arrows, Async) {
  // One dump serves both `async (a) => a` and `async a => a`, which give the same tree.
  const std::string async_a = arrow(arrowParams(names({"a"})), "a", " expression_body async");
  // `async` as a callee against an async arrow head, line breaks after the word, reserved words as
  // the single parameter, and escaped spellings, which are reported only where the word acts as a
  // keyword.
  expectParseCases({
      {"async (a) => a", statementOf(async_a), ""},
      {"async a => a", statementOf(async_a), ""},
      {"async (a, b)", statementOf("(call_expression async _ [a b])"), ""},
      {"async(a)", statementOf("(call_expression async _ [a])"), ""},
      {"async (a)", statementOf("(call_expression async _ [a])"), ""},
      {"async ()", statementOf("(call_expression async _ [])"), ""},
      {"async () => 1", statementOf(arrow(arrowParams(""), "1", " expression_body async")), ""},
      {"async (...a) => a",
       statementOf(arrow(arrowParams("", "(rest_element [] " + bind("a") + " _)"), "a", " expression_body async")), ""},
      {"async (a = 1, {b}) => b",
       statementOf(arrow(arrowParams(param("(assignment_pattern [] " + bind("a") + " _ 1)") + " " +
                                     param("(object_pattern [] [(binding_property (identifier_name 'b') " + bind("b") +
                                           " shorthand)] _ _)")),
                         "b", " expression_body async")),
       ""},
      {"async (a + b)", statementOf("(call_expression async _ [(binary_expression a b +)])"), ""},
      {"async(a)(b)", statementOf("(call_expression (call_expression async _ [a]) _ [b])"), ""},
      // A line break after `async` leaves it an identifier.
      {"async\na => a", "(expression_statement async) " + statementOf(arrow(arrowParams(names({"a"})), "a")), ""},
      {"async\n(a) => a", "",
       "Unexpected token '=>' [An arrow function takes an identifier or a parenthesized parameter list] @0-9"},
      {"async => async", statementOf(arrow(arrowParams(names({"async"})), "async")), ""},
      {"async await => 1", statementOf(arrow(arrowParams(names({"await"})), "1", " expression_body async")),
       "'await' is a reserved word in async functions and modules and cannot be used as an identifier @6-11"},
      {"async (await) => 1", statementOf(arrow(arrowParams(names({"await"})), "1", " expression_body async")),
       "'await' is a reserved word in async functions and modules and cannot be used as a binding identifier @7-12"},
      {"function* g() { async yield => 1 }",
       "(function (binding_identifier 'g' [] _) _ (formal_parameters [] _) _ (function_body [" +
           statementOf(arrow(arrowParams(names({"yield"})), "1", " expression_body async")) + "]) generator)",
       "'yield' is a reserved word in generators and cannot be used as an identifier @22-27"},
      {"async x => await x",
       statementOf(arrow(arrowParams(names({"x"})), "(await_expression x)", " expression_body async")), ""},
      {"x = \\u0061sync (a) => a", statementOf("(assignment_expression x " + async_a + " =)"),
       "Keywords cannot contain escape characters [Write the keyword without escapes] @4-14"},
      {"x = \\u0061sync a => a", statementOf("(assignment_expression x " + async_a + " =)"),
       "Keywords cannot contain escape characters [Write the keyword without escapes] @4-14"},
      {"\\u0061sync(a)", statementOf("(call_expression async _ [a])"), ""},
      // The arrow reading of `async(...)` fails inside its parameters
      // (`await` is no operand there), so it is a call.
      {"async(x = (await) => 1)",
       statementOf("(call_expression async _ [(assignment_expression x " + arrow(arrowParams(names({"await"})), "1") +
                   " =)])"),
       ""},
      {"async(x = (await) => 1) => 1", "", "Expected an expression, but found ')' @16-17"},
      {"function* g() { async(yield) }",
       "(function (binding_identifier 'g' [] _) _ (formal_parameters [] _) _ (function_body [" +
           statementOf("(call_expression async _ [(yield_expression _)])") + "]) generator)",
       ""},
  });
}

TEST(Arrows, TypeScriptAttempts) {
  // With TypeScript options, parenthesised expressions must still come back as expressions,
  // optional and rest parameters parse, and a rest with no `=>` reports the missing arrow.
  expectParseCases(
      {
          {"(x) => x", statementOf(arrow(arrowParams(names({"x"})), "x")), ""},
          {"({a}) => a",
           statementOf(arrow(arrowParams(param("(object_pattern [] [(binding_property (identifier_name 'a') " +
                                               bind("a") + " shorthand)] _ _)")),
                             "a")),
           ""},
          {"(x, y = 1) => x",
           statementOf(arrow(
               arrowParams(param(bind("x")) + " " + param("(assignment_pattern [] " + bind("y") + " _ 1)")), "x")),
           ""},
          {"(a + b)", statementOf("(binary_expression a b +)"), ""},
          {"(a, b)", statementOf("(sequence_expression [a b])"), ""},
          {"(x)", statementOf("x"), ""},
          {"c ? (x) : y", statementOf("(conditional_expression c x y)"), ""},
          {"(a?) => a", statementOf(arrow(arrowParams(param("(binding_identifier 'a' [] _ optional)")), "a")), ""},
          // `this` without a type is no certain parameter: the cover list takes it.
          {"(this) => 1", statementOf(arrow(arrowParams(param("(this_expression)")), "1")),
           "Binding patterns can only contain identifiers and nested patterns @1-5"},
          {"(...r) => r", statementOf(arrow(arrowParams("", "(rest_element [] " + bind("r") + " _)"), "r")), ""},
          {"(a) b", "", "Expected ';' after the statement, but found 'b' [Add ';' or a line break before it] @4-5"},
          {"(...r)", "", "Expected '=>' after the arrow function parameters, but found end of file @6-6"},
          {"async(x = (await) => 1)",
           statementOf("(call_expression async _ [(assignment_expression x " +
                       arrow(arrowParams(names({"await"})), "1") + " =)])"),
           ""},
          {"(...r)\n=> r", "",
           "Line terminator not permitted before arrow [Move '=>' to the line of the parameters] @7-9"},
      },
      kTypeScript);
}

// A return type that opens with `(` is a function type only when what
// follows the `(` reads as parameters: `[(a)]` and `{ a: 1 }` are no
// patterns, so `(` opens a parenthesised type and the arrow's `=>` follows it.
TEST(Arrows, ReturnTypesThatOpenWithAParenthesis) {
  // In the last case `([a])` reads as parameters of a function type `([a]) => x`, so the outer
  // arrow lacks its `=>` and the error points at the end of file, offset 14.
  expectParseCases(
      {
          {"var v6 = (): ([(string)]) => asserts;",
           "(variable_declaration [(variable_declarator (binding_identifier 'v6' [] _) (arrow_function _ "
           "(formal_parameters [] _ kind=2) (ts_type_annotation (ts_tuple_type [(ts_string_keyword)])) asserts "
           "expression_body))])",
           ""},
          {"switch (a) { case (): undefined is ([1n]) => a: }",
           "(switch_statement a [(switch_case (arrow_function _ (formal_parameters [] _ kind=2) "
           "(ts_type_annotation (ts_type_predicate (identifier_name 'undefined') (ts_type_annotation "
           "(ts_tuple_type [(ts_literal_type (bigint_literal '1'))])))) a expression_body) [])])",
           ""},
          {"(): ({ a: 1 }) => x",
           "(expression_statement (arrow_function _ (formal_parameters [] _ kind=2) (ts_type_annotation "
           "(ts_type_literal [(ts_property_signature (identifier_name 'a') (ts_type_annotation (ts_literal_type "
           "1)))])) x expression_body))",
           ""},
          {"(): ([a.b]) => x",
           "(expression_statement (arrow_function _ (formal_parameters [] _ kind=2) (ts_type_annotation "
           "(ts_tuple_type [(ts_type_reference (ts_qualified_name a (identifier_name 'b')) _)])) x "
           "expression_body))",
           ""},
          {"(): ({ a: (b) }) => x",
           "(expression_statement (arrow_function _ (formal_parameters [] _ kind=2) (ts_type_annotation "
           "(ts_type_literal [(ts_property_signature (identifier_name 'a') (ts_type_annotation "
           "(ts_type_reference b _)))])) x expression_body))",
           ""},
          {"async (x): ([1]) => x",
           "(expression_statement (arrow_function _ (formal_parameters [(formal_parameter (binding_identifier "
           "'x' [] _))] _ kind=2) (ts_type_annotation (ts_tuple_type [(ts_literal_type 1)])) x expression_body "
           "async))",
           ""},
          {"c ? (): ([(a)]) => x : y",
           "(expression_statement (conditional_expression c (arrow_function _ (formal_parameters [] _ kind=2) "
           "(ts_type_annotation (ts_tuple_type [(ts_type_reference a _)])) x expression_body) y))",
           ""},
          {"(): (A | B) => x",
           "(expression_statement (arrow_function _ (formal_parameters [] _ kind=2) (ts_type_annotation "
           "(ts_union_type [(ts_type_reference A _) (ts_type_reference B _)])) x expression_body))",
           ""},
          {"(): (a: T) => U => x",
           "(expression_statement (arrow_function _ (formal_parameters [] _ kind=2) (ts_type_annotation "
           "(ts_function_type _ (formal_parameters [(formal_parameter (binding_identifier 'a' [] "
           "(ts_type_annotation (ts_type_reference T _))))] _ kind=3) (ts_type_annotation (ts_type_reference U "
           "_)))) x expression_body))",
           ""},
          {"(): ([a, b]) => x => y",
           "(expression_statement (arrow_function _ (formal_parameters [] _ kind=2) (ts_type_annotation "
           "(ts_function_type _ (formal_parameters [(formal_parameter (array_pattern [] [(binding_identifier "
           "'a' [] _) (binding_identifier 'b' [] _)] _ _))] _ kind=3) (ts_type_annotation (ts_type_reference x "
           "_)))) y expression_body))",
           ""},
          {"(): ([a]) => x", "", "Expected '=>' after the arrow function parameters, but found end of file @14-14"},
      },
      kTypeScript);
}

/// A Parser over `source` at its first token.
struct Started {
  // A parser standing on its first token; ok tells whether that token was read, and the destructor
  // frees the tree arena.
  Parser p;
  // Defaults to TypeScript; with collect, tokens and comments are gathered as well.
  explicit Started(std::string_view source, Language language = Language::ts, bool collect = false) {
    ParseOptions options;
    options.language = language;
    options.collect_tokens = collect;
    options.comment_mode = collect ? CommentMode::collect : CommentMode::none;
    initParser(p, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), options);
    startLexer(p, findHashbang(source.data(), static_cast<uint32_t>(source.size())));
    ok = readFirstToken(p) == ErrorCode::none;
  }
  ~Started() { p.tree.arena.release(); }
  bool ok = false;
};

// isParenthesizedArrowStart must give 0 for no arrow, 1 for certain parameters and 2 for either
// reading, and asking must leave no trace.
TEST(Arrows, LookaheadVerdicts) {
  struct Case {
    std::string_view source;
    uint8_t verdict;
  };
  // `(a?, b)` is 1 because `,` follows the `?`, while `x` is 0 since the current token is not `(`.
  for (const Case& c : std::vector<Case>{
           {"() => 1", 1},
           {"(): T => 1", 1},
           {"()", 0},
           {"(...a)", 1},
           {"([a])", 2},
           {"({a})", 2},
           {"(this: T)", 1},
           {"(this)", 0},
           {"(a: T)", 1},
           {"(a, b)", 2},
           {"(a = 1)", 2},
           {"(a)", 2},
           {"(a?)", 1},
           {"(a?: T)", 1},
           {"(a?, b)", 1},
           {"(a? = 1)", 1},
           {"(a ? b : c)", 0},
           {"(a b)", 0},
           {"(1)", 0},
           {"(a + b)", 0},
           {"x", 0},
           {"(a /* c */ ,b)", 2},
           {"(\"\\u{zz}\")", 0},
       }) {
    Started s(c.source);
    ASSERT_TRUE(s.ok) << c.source;
    // Position, comment count, current token and diagnostic count are taken before the call to
    // show that the lookahead restored all of them.
    uint32_t position = s.p.lexer.position;
    uint32_t comments = s.p.lexer.comments.length;
    Token before = s.p.current;
    EXPECT_EQ(isParenthesizedArrowStart(s.p), c.verdict) << c.source;
    EXPECT_EQ(s.p.lexer.position, position) << c.source;
    EXPECT_EQ(s.p.lexer.comments.length, comments) << c.source;
    EXPECT_EQ(s.p.current.start, before.start) << c.source;
    EXPECT_EQ(s.p.current.kind, before.kind) << c.source;
    EXPECT_EQ(s.p.diagnostics.length, 0u) << c.source;
  }
}

/// Parses a whole source with tokens and comments collected.
struct Collected {
  // Parses a whole program with tokens and comments collected and frees the tree on destruction;
  // defaults to JavaScript.
  ParseResult result;
  explicit Collected(std::string_view source, Language language = Language::js) {
    ParseOptions options;
    options.language = language;
    options.collect_tokens = 1;
    options.comment_mode = CommentMode::collect;
    parseProgram(result, heapAllocator(), source.data(), source.size(), options);
  }
  ~Collected() { releaseTree(result.tree); }
};

// `async (...)` is tried as an arrow first; when no `=>` follows, the attempt
// is rolled back and the list read again as call arguments. A call of an
// identifier of the same length gives the reference counts.
TEST(Speculation, AFailedAttemptLeavesNothingBehind) {
  // attempted is parsed in its own language and reference always as JavaScript, where a plain
  // parenthesis is not tried as an arrow.
  struct Case {
    std::string_view attempted;
    std::string_view reference;
    Language language;
  };
  for (const Case& c : std::vector<Case>{
           // The attempt reports a conversion error and a missing `=>`.
           {"async (a, /* c */ {b: 1}); x // d", "fffff (a, /* c */ {b: 1}); x // d", Language::js},
           {"async (a, b) /* c */ + 1", "fffff (a, b) /* c */ + 1", Language::js},
           {"y = (a, /* c */ b) + 1", "y = (a, /* c */ b) + 1", Language::js},
           // In TypeScript a plain parenthesis is tried too.
           {"y = (a, /* c */ [b]) + (c) // d", "y = (a, /* c */ [b]) + (c) // d", Language::ts},
       }) {
    Collected attempted(c.attempted, c.language);
    Collected reference(c.reference, Language::js);
    const Tree& a = attempted.result.tree;
    const Tree& r = reference.result.tree;
    ASSERT_EQ(attempted.result.error, ErrorCode::none) << c.attempted;
    // No diagnostic may remain although the attempt itself reported some; node count, extra
    // length, comments and tokens must all equal the reference's.
    EXPECT_EQ(a.diagnostics.length, 0u) << c.attempted << ": " << testing::dumpDiagnostics(a);
    EXPECT_EQ(a.nodes.count, r.nodes.count) << c.attempted;
    EXPECT_EQ(a.extra.length, r.extra.length) << c.attempted;
    EXPECT_EQ(a.comment_count, r.comment_count) << c.attempted;
    ASSERT_EQ(a.token_count, r.token_count) << c.attempted;
    for (uint32_t i = 0; i < a.token_count; ++i) {
      EXPECT_EQ(a.tokens[i].start, r.tokens[i].start) << c.attempted << " token " << i;
      EXPECT_EQ(a.tokens[i].end, r.tokens[i].end) << c.attempted << " token " << i;
      // The first token's kind is skipped, since `async` and `fffff` differ in kind but share a
      // span.
      if (i != 0) {
        EXPECT_EQ(a.tokens[i].kind, r.tokens[i].kind) << c.attempted << " token " << i;
      }
    }
    for (uint32_t i = 0; i < a.comment_count; ++i) {
      EXPECT_EQ(a.comments[i].start, r.comments[i].start) << c.attempted << " comment " << i;
    }
  }
}

TEST(Speculation, RepeatedAttemptsAreRemembered) {
  // Each default holds the next parenthesis: without the memo every level
  // would be tried twice for every try of the level around it.
  std::string source = "x = ";
  // With 40 levels the source is `x = (a = (a = ... b ...))`; each level fails once as an arrow
  // because no `=>` follows its `)`.
  constexpr int depth = 40;
  for (int i = 0; i < depth; ++i) source += "(a = ";
  source += "b";
  for (int i = 0; i < depth; ++i) source += ")";
  Started s(source);
  ASSERT_TRUE(s.ok);
  // One expression at the lowest precedence with the default flags, parsed without diagnostics.
  NodeResult r = parseExpression(s.p, precedence_lowest, expression_flags_default);
  ASSERT_TRUE(r.present());
  EXPECT_EQ(s.p.diagnostics.length, 0u);
  // One failed attempt per parenthesis, remembered once each.
  EXPECT_EQ(s.p.failed_speculations.count, static_cast<uint32_t>(depth));
}

TEST(Speculation, MemoKeys) {
  Started s("x");
  ASSERT_TRUE(s.ok);
  Parser& p = s.p;
  // Keys must differ by context flags, by attempt kind and by flag bits, and must follow the fixed
  // layout checked below.
  uint64_t outside = speculationKey(p, 7, attempt_parenthesized_arrow, allow_in);
  p.context_flags = in_generator;
  uint64_t inside = speculationKey(p, 7, attempt_parenthesized_arrow, allow_in);
  p.context_flags = 0;
  EXPECT_NE(outside, inside);
  EXPECT_NE(speculationKey(p, 7, attempt_type_arguments, 3), speculationKey(p, 7, attempt_call_type_arguments, 3));
  EXPECT_NE(outside, speculationKey(p, 7, attempt_parenthesized_arrow, allow_in | allow_arrow_return_type));
  // Bits 0-1 code, 2-33 offset, 34-38 context, 39-40 type context, 41-42 high code.
  p.context_flags = 0x1F;
  p.type_context_flags = 0x03;
  // With every field at its largest, offset 0xFFFFFFFF, both two-bit arguments 3, context 0x1F and
  // type context 0x03, all 43 low bits are set: 2 + 32 + 5 + 2 + 2 = 43.
  EXPECT_EQ(speculationKey(p, 0xFFFFFFFFu, 3, 3), (uint64_t{1} << 43) - 1);
  p.context_flags = 0;
  p.type_context_flags = 0;

  // A fresh memo holds nothing; after storing outside, the key taken in generator context still
  // misses.
  EXPECT_FALSE(hasFailedSpeculation(p, outside));
  ASSERT_EQ(rememberFailedSpeculation(outside, p), ErrorCode::none);
  EXPECT_TRUE(hasFailedSpeculation(p, outside));
  EXPECT_FALSE(hasFailedSpeculation(p, inside));
  // Bits above the 43 are not part of the key; inserting twice changes nothing.
  EXPECT_TRUE(hasFailedSpeculation(p, outside | (uint64_t{1} << 50)));
  ASSERT_EQ(rememberFailedSpeculation(outside | (uint64_t{1} << 60), p), ErrorCode::none);
  // The duplicate left the count at one.
  EXPECT_EQ(p.failed_speculations.count, 1u);
  // Growth keeps every key and the load at most 80%.
  for (uint32_t i = 0; i < 1000; ++i) {
    // Offsets step by 3, so the neighbours at i * 3 + 1 checked below were never stored and must
    // miss.
    ASSERT_EQ(rememberFailedSpeculation(speculationKey(p, i * 3, 1, 3), p), ErrorCode::none);
    uint32_t capacity = p.failed_speculations.capacity;
    // A power of two has no bit in common with itself minus one.
    EXPECT_EQ(capacity & (capacity - 1), 0u);
    // The 80% bound in integer arithmetic: count * 100 must not exceed capacity * 80.
    EXPECT_LE(uint64_t{p.failed_speculations.count} * 100, uint64_t{capacity} * 80);
  }
  // The 1000 new keys plus outside.
  EXPECT_EQ(p.failed_speculations.count, 1001u);
  for (uint32_t i = 0; i < 1000; ++i) {
    EXPECT_TRUE(hasFailedSpeculation(p, speculationKey(p, i * 3, 1, 3))) << i;
    EXPECT_FALSE(hasFailedSpeculation(p, speculationKey(p, i * 3 + 1, 1, 3))) << i;
  }
  EXPECT_TRUE(hasFailedSpeculation(p, outside));
}

TEST(Speculation, MemoGrowthFailure) {
  testing::TestAllocator allocator;
  Parser p;
  // A bare parser with no token read; only the memo is used, and the arena is released by hand at
  // the end.
  initParser(p, allocator.allocator(), "x", 1, ParseOptions{});
  // Fill the set up to the point where the next new key makes it grow.
  uint32_t next = 0;
  // Runs until the capacity is at least 1 << 16 and one more key would pass 80%; with capacity
  // 65536 that stops at 52428 keys, since (52428 + 1) * 100 = 5242900 exceeds 65536 * 80 =
  // 5242880. Plain integers serve as keys here.
  while (p.failed_speculations.capacity < (1u << 16) ||
         (uint64_t{p.failed_speculations.count} + 1) * 100 <= uint64_t{p.failed_speculations.capacity} * 80) {
    ASSERT_EQ(rememberFailedSpeculation(next++, p), ErrorCode::none);
  }
  uint32_t count = p.failed_speculations.count;
  // From here on every allocation fails.
  allocator.failFromNow();
  // A key already present needs no room; a new one fails and is not kept.
  EXPECT_EQ(rememberFailedSpeculation(0, p), ErrorCode::none);
  EXPECT_EQ(rememberFailedSpeculation(next, p), ErrorCode::out_of_memory);
  EXPECT_FALSE(hasFailedSpeculation(p, next));
  EXPECT_EQ(p.failed_speculations.count, count);
  // The failed growth keeps the keys stored before it.
  EXPECT_TRUE(hasFailedSpeculation(p, next - 1));
  allocator.stopFailing();
  // Once allocation works again the same key can be stored.
  EXPECT_EQ(rememberFailedSpeculation(next, p), ErrorCode::none);
  EXPECT_TRUE(hasFailedSpeculation(p, next));
  p.tree.arena.release();
}

TEST(Arrows, DeepNestingGivesOneDiagnostic) {
  // 300 links of each construct must end with no error code, no statements, and the nesting
  // message as the first and only diagnostic, the text holding no `|`.
  for (std::string_view link : {"x => ", "async x => ", "(x) => ", "function f() { "}) {
    std::string source;
    for (int i = 0; i < 300; ++i) source += link;
    source += "x";
    testing::ParsedCase parsed = testing::parseCase(source);
    EXPECT_EQ(parsed.error, ErrorCode::none) << link;
    EXPECT_EQ(parsed.statements, "") << link;
    EXPECT_EQ(parsed.diagnostics.rfind("Code is nested too deeply to parse", 0), 0u) << link << parsed.diagnostics;
    EXPECT_EQ(parsed.diagnostics.find('|'), std::string::npos) << link << parsed.diagnostics;
  }
}

}  // namespace
}  // namespace zelk
