// Tables for function declarations and expressions, parameter lists,
// function bodies and object-literal methods and accessors.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/parser/functions.h"
#include "zelk/parser/grammar.h"
#include "zelk/testing/parse_cases.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

using testing::CaseOptions;
using testing::expectParseCases;
using testing::statementOf;

// The dump of a binding name with an empty list and an empty slot; bind("a") gives
// "(binding_identifier 'a' [] _)".
std::string bind(const std::string& n) { return "(binding_identifier '" + n + "' [] _)"; }
std::string param(const std::string& binding) { return "(formal_parameter " + binding + ")"; }
// `rest` defaults to "_" for no rest element. `kind` is appended right after it, so it must carry
// its own leading space, as in " kind=1". params("") gives "(formal_parameters [] _)".
std::string params(const std::string& list, const std::string& rest = "_", const std::string& kind = "") {
  return "(formal_parameters [" + list + "] " + rest + kind + ")";
}
// body() alone is the empty body "(function_body [])".
std::string body(const std::string& statements = "") { return "(function_body [" + statements + "])"; }
/// A function node: name (or "_"), parameters, body (or "_"), flags.
std::string fn(const std::string& name, const std::string& parameters, const std::string& b,
               const std::string& flags = "") {
  // A name of "_" prints as "_"; any other name becomes a binding. `flags` needs a leading space.
  // fn("f", params(""), body()) gives "(function (binding_identifier 'f' [] _) _
  // (formal_parameters [] _) _ (function_body []))".
  return "(function " + (name == "_" ? std::string("_") : bind(name)) + " _ " + parameters + " _ " + b + flags + ")";
}

// Module source, where `await` is a reserved name while `return` inside a function is still
// allowed.
constexpr CaseOptions kModule{SourceType::module};
// TypeScript in a script, where a declaration may stop at its signature.
constexpr CaseOptions kTypeScript{SourceType::script, Language::ts};
// A TypeScript declaration file as a module; its cases expect the ambient-context diagnostic for
// any declaration body.
constexpr CaseOptions kDeclarationFile{SourceType::module, Language::dts};

// Each case gives the source, the expected statement dumps and the diagnostics as "message [hint]
// @start-end", joined by " | " when there are several. In `function () {}` the missing-name report
// sits on `(`, at 9-10.
TEST(Functions, DeclarationsAndExpressions) {
  expectParseCases({
      {"function f(a, b = 1, ...c) { return a; }",
       fn("f",
          params(param(bind("a")) + " " + param("(assignment_pattern [] " + bind("b") + " _ 1)"),
                 "(rest_element [] " + bind("c") + " _)"),
          body("(return_statement a)")),
       ""},
      {"function* g() { yield 1; }",
       fn("g", params(""), body("(expression_statement (yield_expression 1))"), " generator"), ""},
      {"async function h() { await x; }",
       fn("h", params(""), body("(expression_statement (await_expression x))"), " async"), ""},
      {"async function* i() {}", fn("i", params(""), body(), " generator async"), ""},
      {"x = function f() {}", statementOf("(assignment_expression x " + fn("f", params(""), body(), " kind=1") + " =)"),
       ""},
      {"x = async function* () { yield await 1 }",
       statementOf("(assignment_expression x " +
                   fn("_", params(""), body("(expression_statement (yield_expression (await_expression 1)))"),
                      " kind=1 generator async") +
                   " =)"),
       ""},
      {"new function () {}", statementOf("(new_expression " + fn("_", params(""), body(), " kind=1") + " _ [])"), ""},
      // A declaration needs a name; the node is built all the same.
      {"function () {}", fn("_", params(""), body()),
       "A function declaration without the 'default' modifier must have a name [Add a name after 'function'] @9-10"},
      // An unterminated body leaves a function without one.
      {"function f() {", fn("f", params(""), "_", " kind=2"),
       "Expected '}' to close the function body, but found end of file [Check that every '{' in the function has a "
       "matching '}'] @14-14"},
      {"\\u0061sync function f() {}", fn("f", params(""), body(), " async"),
       "Keywords cannot contain escape characters [Write the keyword without escapes] @0-10"},
      {"x = \\u0061sync function () {}",
       statementOf("(assignment_expression x " + fn("_", params(""), body(), " kind=1 async") + " =)"),
       "Keywords cannot contain escape characters [Write the keyword without escapes] @4-14"},
  });
}

// The reported span sits on the name itself; in `(function* yield() {})` that is bytes 11-16.
TEST(Functions, NamesAreCheckedInTheirOwnContext) {
  expectParseCases({
      // An expression's name belongs to the function itself...
      {"(function* yield() {})", statementOf(fn("yield", params(""), body(), " kind=1 generator")),
       "'yield' is a reserved word in generators and cannot be used as a binding identifier @11-16"},
      // ...a declaration's to the code around it.
      {"function* g() { function yield() {} }",
       fn("g", params(""), body(fn("yield", params(""), body())), " generator"),
       "'yield' is a reserved word in generators and cannot be used as a binding identifier @25-30"},
      {"function* yield() {}", fn("yield", params(""), body(), " generator"), ""},
      {"async function await() {}", fn("await", params(""), body(), " async"), ""},
      {"(async function await() {})", statementOf(fn("await", params(""), body(), " kind=1 async")),
       "'await' is a reserved word in async functions and modules and cannot be used as a binding identifier @16-21"},
      {"function if() {}", fn("if", params(""), body()),
       "'if' is a reserved word and cannot be used as a binding identifier @9-11"},
  });
  // In a module `await` is reserved even as the name of a plain declaration.
  expectParseCases({{"function await() {}", fn("await", params(""), body()),
                     "'await' is a reserved word in async functions and modules and cannot be used as a binding "
                     "identifier @9-14"}},
                   kModule);
}

// The placement rule is read when the declaration starts: the statements of
// its body must not hide it.
TEST(Functions, PlacementAsTheBodyOfAStatement) {
  expectParseCases({
      {"if (x) async function f() { await y; }",
       "(if_statement x " + fn("f", params(""), body("(expression_statement (await_expression y))"), " async") + " _)",
       "Async functions can only be declared at the top level or inside a block @7-25"},
      {"if (x) async function f() {}", "(if_statement x " + fn("f", params(""), body(), " async") + " _)",
       "Async functions can only be declared at the top level or inside a block @7-25"},
      {"if (x) function* f() { if (y) z; }",
       "(if_statement x " + fn("f", params(""), body("(if_statement y (expression_statement z) _)"), " generator") +
           " _)",
       "Generators can only be declared at the top level or inside a block @7-20"},
      {"while (x) async function* f() {}",
       "(while_statement x " + fn("f", params(""), body(), " generator async") + ")",
       "Async functions can only be declared at the top level or inside a block @10-29 | Generators can only be "
       "declared at the top level or inside a block @10-29"},
      {"a: async function f() {}",
       "(labeled_statement (label_identifier 'a') " + fn("f", params(""), body(), " async") + ")",
       "Async functions can only be declared at the top level or inside a block @3-21"},
      {"if (x) function f() {}", "(if_statement x " + fn("f", params(""), body()) + " _)", ""},
      {"if (x) { async function f() {} }",
       "(if_statement x (block_statement [" + fn("f", params(""), body(), " async") + "]) _)", ""},
      // An expression is no declaration, wherever it stands.
      {"if (x) (async function () {});",
       "(if_statement x " + statementOf(fn("_", params(""), body(), " kind=1 async")) + " _)", ""},
  });
}

// A TypeScript signature ends at `;` or at a line break; an `x` on the same line is reported at
// 13-14, and no statements are kept.
TEST(Functions, SignaturesAndAmbientDeclarations) {
  expectParseCases(
      {
          {"function f(); function f() {}", fn("f", params(""), "_", " kind=2") + " " + fn("f", params(""), body()),
           ""},
          {"function f()\nfunction g() {}", fn("f", params(""), "_", " kind=2") + " " + fn("g", params(""), body()),
           ""},
          {"function f() x", "",
           "Expected ';' after the statement, but found 'x' [Add ';' or a line break before it] @13-14"},
      },
      kTypeScript);
  // In a declaration file a body is reported and no node is kept, while line breaks still end
  // signatures.
  expectParseCases(
      {
          {"function f() {}", "",
           "An implementation cannot be declared in ambient contexts [Remove the function body, or the surrounding "
           "'declare' modifier] @13-14"},
          {"function f()\nfunction g();",
           fn("f", params(""), "_", " kind=2") + " " + fn("g", params(""), "_", " kind=2"), ""},
      },
      kDeclarationFile);
}

// The inner loop keeps the last function node found; each source holds exactly one. The cases
// check that the span includes a leading `async`, includes a `;`, and ends at `)` before trailing
// space (0-12).
TEST(Functions, SpanRunsToTheBodyOrTheSemicolon) {
  for (auto [source, language, span] :
       {std::tuple<std::string_view, Language, Span>{"async function f() {}", Language::js, Span{0, 21}},
        {"function f();", Language::ts, Span{0, 13}},
        {"function f() ", Language::ts, Span{0, 12}}}) {
    ParseOptions options;
    options.language = language;
    ParseResult result;
    parseProgram(result, heapAllocator(), source.data(), source.size(), options);
    ASSERT_EQ(result.error, ErrorCode::none);
    NodeIndex function = node_none;
    for (uint32_t i = 0; i < result.tree.nodes.count; ++i) {
      if (result.tree.nodes.nodes[i].kind == NodeKind::function) function = i;
    }
    ASSERT_NE(function, node_none) << source;
    EXPECT_EQ(result.tree.nodes.spans[function].start, span.start) << source;
    EXPECT_EQ(result.tree.nodes.spans[function].end, span.end) << source;
    releaseTree(result.tree);
  }
}

/// parseFunction called the way the export and `declare` parsers call it.
struct DirectFunction {
  std::string dump;
  std::string diagnostics;
  Span span{0, 0};
};

// Mirrors callers that step past `async` themselves. The start is taken at the first token, and
// with options.async the current token must be `async` and is passed before the call. An empty
// result comes back when the first token cannot be read or `async` is missing.
DirectFunction parseFunctionDirectly(std::string_view source, FunctionOptions options, bool ambient,
                                     Language language = Language::ts) {
  Parser p;
  ParseOptions parse_options;
  parse_options.language = language;
  initParser(p, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), parse_options);
  startLexer(p, findHashbang(source.data(), static_cast<uint32_t>(source.size())));
  DirectFunction out;
  if (readFirstToken(p) != ErrorCode::none) return out;
  // Sets the ambient flag the way a `declare` caller would, before parseFunction runs.
  if (ambient) p.type_context_flags |= in_ambient_context;
  // `async` is consumed by the caller; the node starts at it.
  uint32_t start = p.current.start;
  bool expect = options.async != 0;
  if (expect && (p.current.kind != tok::kw_async || !next(p).ok())) return out;
  NodeResult r = parseFunction(p, options, start, expect);
  // The diagnostics are copied into the tree so that dumpDiagnostics can read them.
  p.tree.diagnostics = p.diagnostics;
  if (r.present()) {
    out.dump = testing::dumpNode(p.tree, r.index());
    out.span = p.tree.nodes.spans[r.index()];
  }
  out.diagnostics = testing::dumpDiagnostics(p.tree);
  // Checks on every case, error cases included, that the generator and async bits are clear once
  // parseFunction returns.
  EXPECT_EQ(p.context_flags & (in_generator | in_async), 0) << source;
  p.tree.arena.release();
  return out;
}

TEST(Functions, DefaultExportsAndDeclareForms) {
  struct Case {
    std::string_view source;
    FunctionOptions options;
    bool ambient;
    std::string dump;
    std::string diagnostics;
  };
  for (const Case& c : std::vector<Case>{
           {"function () {}", {.default_export = true}, false, fn("_", params(""), body()), ""},
           {"async function* () {}",
            {.async = true, .default_export = true},
            false,
            fn("_", params(""), body(), " generator async"),
            ""},
           {"function f();", {.declare = true}, true, fn("f", params(""), "_", " kind=2 declare"), ""},
           {"async function f()\nx",
            {.async = true, .declare = true},
            true,
            fn("f", params(""), "_", " kind=2 async declare"),
            ""},
           {"function f() {}",
            {.declare = true},
            true,
            "",
            "An implementation cannot be declared in ambient contexts [Remove the function body, or the surrounding "
            "'declare' modifier] @13-14"},
           // An expression keeps its body even in an ambient context.
           {"function () {}", {.expression = true}, true, fn("_", params(""), body(), " kind=1"), ""},
           // A missing body leaves an expression without one.
           {"function ();",
            {.expression = true},
            false,
            fn("_", params(""), "_", " kind=3"),
            "Expected '{' to start the function body, but found ';' @11-12"},
           {"async x", {.async = true}, false, "", "Expected 'function', but found 'x' @6-7"},
       }) {
    // The `async x` case passes `async`, then parseFunction reports `x` at 6-7 and returns no
    // node.
    std::string_view source = c.source;
    DirectFunction parsed = parseFunctionDirectly(source, c.options, c.ambient);
    EXPECT_EQ(parsed.dump, c.dump) << source;
    EXPECT_EQ(parsed.diagnostics, c.diagnostics) << source;
    // The span is checked only where a node is expected; each such node starts at offset 0, at
    // `async` where there is one.
    if (!c.dump.empty()) {
      EXPECT_EQ(parsed.span.start, 0u) << source;
    }
  }
}

// `function f(...) {}` still builds the function with an empty list after reporting `)` at 14-15.
// In `function f(a = (b c)) {}` only the inner error is reported, not a second one at the outer
// `)`.
TEST(Parameters, Lists) {
  expectParseCases({
      {"function f() {}", fn("f", params(""), body()), ""},
      {"function f(a, b,) {}", fn("f", params(param(bind("a")) + " " + param(bind("b"))), body()), ""},
      {"function f({a, b: [c]}, [d] = []) {}",
       fn("f",
          params(param("(object_pattern [] [(binding_property (identifier_name 'a') " + bind("a") +
                       " shorthand) (binding_property (identifier_name 'b') (array_pattern [] [" + bind("c") +
                       "] _ _))] _ _)") +
                 " " +
                 param("(assignment_pattern [] (array_pattern [] [" + bind("d") + "] _ _) _ (array_expression []))")),
          body()),
       ""},
      {"function f(a = function (b) {}, c) {}",
       fn("f",
          params(param("(assignment_pattern [] " + bind("a") + " _ " +
                       fn("_", params(param(bind("b"))), body(), " kind=1") + ")") +
                 " " + param(bind("c"))),
          body()),
       ""},
      {"function f(a b) {}", "", "Expected ')' to close the parameter list, but found 'b' @13-14"},
      {"function f(1) {}", "", "Expected an identifier or a destructuring pattern, but found '1' @11-12"},
      // A parameter that reported ends the list: the `)` after it may be a
      // nested one.
      {"function f(a = (b c)) {}", "",
       "Expected ',' or ')' in the parenthesized expression, but found 'c' [Separate the expressions with ','] @18-19"},
      {"function f(...a = 1) {}", "", "Expected ')' to close the parameter list, but found '=' @16-17"},
      {"function f(...a,) {}", "", "A rest parameter cannot have a trailing comma [Remove the trailing comma] @11-16"},
      {"function f(...a, b) {}", "",
       "A rest parameter must be last in a parameter list [Move the rest parameter to the end] @11-16"},
      {"function f(...) {}", fn("f", params(""), body()),
       "Expected an identifier or a destructuring pattern, but found ')' @14-15"},
      {"function f(this) {}", fn("f", params(param(bind("this"))), body()),
       "'this' is a reserved word and cannot be used as a binding identifier @11-15"},
      {"function f(@dec x) {}", "", "Expected an identifier or a destructuring pattern, but found '@' @11-12"},
      {"function f(a?) {}", "", "Expected ')' to close the parameter list, but found '?' @12-13"},
      {"function f {}", "", "Expected '(' to start the parameter list, but found '{' @11-12"},
      {"function f({a = 1}) {}",
       fn("f",
          params(param("(object_pattern [] [(binding_property (identifier_name 'a') (assignment_pattern [] " +
                       bind("a") + " _ 1) shorthand)] _ _)")),
          body()),
       ""},
  });
}

// `this` becomes ts_this_parameter, and `?` marks names and patterns as optional. A decorated rest
// element carries its decorators in its first list.
TEST(Parameters, TypeScriptForms) {
  expectParseCases(
      {
          {"function f(this, a?, [b]?, c = 1) {}",
           fn("f",
              params(param("(ts_this_parameter _)") + " " + param("(binding_identifier 'a' [] _ optional)") + " " +
                     param("(array_pattern [] [" + bind("b") + "] _ _ optional)") + " " +
                     param("(assignment_pattern [] " + bind("c") + " _ 1)")),
              body()),
           ""},
          {"function f(@dec x, @a.b() ...r) {}",
           fn("f",
              params(param("(binding_identifier 'x' [(decorator dec)] _)"),
                     "(rest_element [(decorator (call_expression (member_expression a (identifier_name 'b')) _ []))] " +
                         bind("r") + " _)"),
              body()),
           ""},
          // Without the constructor's permission a modifier word is a name.
          {"function f(public x) {}", "", "Expected ')' to close the parameter list, but found 'x' @18-19"},
      },
      kTypeScript);
  // In a declaration file a rest parameter followed by a trailing comma draws no diagnostic.
  expectParseCases(
      {{"function f(...a,);", fn("f", params("", "(rest_element [] " + bind("a") + " _)"), "_", " kind=2"), ""}},
      kDeclarationFile);
}

/// Parses a parameter list directly, the way a class constructor asks for it.
struct DirectParse {
  std::string dump;
  std::string diagnostics;
};

// Passes allow_modifiers 1 with method_params, which prints as kind=1 in the list dump; the source
// must start at `(`.
DirectParse parseConstructorParameters(std::string_view source) {
  Parser p;
  ParseOptions options;
  options.language = Language::ts;
  initParser(p, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), options);
  startLexer(p, findHashbang(source.data(), static_cast<uint32_t>(source.size())));
  DirectParse out;
  if (readFirstToken(p) != ErrorCode::none) return out;
  NodeResult r = parseFormalParameters(p, FormalParametersKind::method_params, 1);
  p.tree.diagnostics = p.diagnostics;
  if (r.present()) out.dump = testing::dumpNode(p.tree, r.index());
  out.diagnostics = testing::dumpDiagnostics(p.tree);
  p.tree.arena.release();
  return out;
}

// In the dumps `public` prints as access=1 and `private` as access=2. `readonly` and `public`
// followed by `,` or `=` stay plain names. A line break after `public` makes `x` unexpected. A
// pattern behind a modifier is reported but kept.
TEST(Parameters, ParameterProperties) {
  struct Case {
    std::string_view source;
    std::string dump;
    std::string diagnostics;
  };
  for (const Case& c : std::vector<Case>{
           {"(public x, readonly y = 1, private override readonly z?)",
            params("(ts_parameter_property [] " + bind("x") +
                       " access=1) (ts_parameter_property [] (assignment_pattern [] " + bind("y") +
                       " _ 1) readonly) (ts_parameter_property [] (binding_identifier 'z' [] _ optional) "
                       "override readonly access=2)",
                   "_", " kind=1"),
            ""},
           {"(readonly, public = 1)",
            params(param(bind("readonly")) + " " + param("(assignment_pattern [] " + bind("public") + " _ 1)"), "_",
                   " kind=1"),
            ""},
           {"(public\n x)", "", "Expected ')' to close the parameter list, but found 'x' @9-10"},
           {"(private {a})",
            params("(ts_parameter_property [] (object_pattern [] [(binding_property (identifier_name 'a') " +
                       bind("a") + " shorthand)] _ _) access=2)",
                   "_", " kind=1"),
            "A parameter property may not be declared using a binding pattern [Use an identifier, then destructure it "
            "in the constructor body] @9-12"},
       }) {
    DirectParse parsed = parseConstructorParameters(c.source);
    EXPECT_EQ(parsed.dump, c.dump) << c.source;
    EXPECT_EQ(parsed.diagnostics, c.diagnostics) << c.source;
  }
}

// Nodes are numbered in append order, so each name precedes its parameter and the list comes last.
// The rest element's array pattern is outside the filter; only its name at 17-18 appears.
TEST(Parameters, Spans) {
  // The names, parameters and the list in append order, with their spans.
  std::string_view source = "(@dec x, a?, ...[b])";
  Parser p;
  ParseOptions options;
  options.language = Language::ts;
  initParser(p, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), options);
  startLexer(p, findHashbang(source.data(), static_cast<uint32_t>(source.size())));
  ASSERT_EQ(readFirstToken(p), ErrorCode::none);
  NodeResult list = parseFormalParameters(p, FormalParametersKind::function_params, 0);
  ASSERT_TRUE(list.present());
  std::vector<std::pair<NodeKind, Span>> seen;
  for (uint32_t i = 0; i < p.tree.nodes.count; ++i) {
    NodeKind kind = p.tree.nodes.nodes[i].kind;
    if (kind == NodeKind::formal_parameter || kind == NodeKind::rest_element || kind == NodeKind::formal_parameters ||
        kind == NodeKind::binding_identifier) {
      seen.emplace_back(kind, p.tree.nodes.spans[i]);
    }
  }
  std::vector<std::pair<NodeKind, Span>> expected = {
      {NodeKind::binding_identifier, {6, 7}},  // the decorator is not part of the name's span
      {NodeKind::formal_parameter, {6, 7}},   {NodeKind::binding_identifier, {9, 11}},  // `a?` covers the mark
      {NodeKind::formal_parameter, {9, 11}},  {NodeKind::binding_identifier, {17, 18}},
      {NodeKind::rest_element, {13, 19}},     {NodeKind::formal_parameters, {0, 20}},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, expected[i].first) << i;
    EXPECT_EQ(seen[i].second.start, expected[i].second.start) << i;
    EXPECT_EQ(seen[i].second.end, expected[i].second.end) << i;
  }
  p.tree.arena.release();
}

// The rest element begins at its decorator: offset 1 is `@` and 8 is `)`. The decorated name `x`
// above, by contrast, starts at the name.
TEST(Parameters, DecoratedRestStartsAtItsDecorator) {
  std::string_view source = "(@d ...r)";
  Parser p;
  ParseOptions options;
  options.language = Language::ts;
  initParser(p, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), options);
  startLexer(p, findHashbang(source.data(), static_cast<uint32_t>(source.size())));
  ASSERT_EQ(readFirstToken(p), ErrorCode::none);
  NodeResult list = parseFormalParameters(p, FormalParametersKind::function_params, 0);
  ASSERT_TRUE(list.present());
  NodeIndex rest = fields::formal_parameters::rest.get(nodeAt(p, list.index()));
  ASSERT_NE(rest, node_none);
  EXPECT_EQ(p.tree.nodes.spans[rest].start, 1u);
  EXPECT_EQ(p.tree.nodes.spans[rest].end, 8u);
  p.tree.arena.release();
}

// 300 levels of `[` exceed the nesting limit. The expectations ask for a single diagnostic, first
// in the text with no " | " separator, no statements and no hard error.
TEST(Parameters, DeepPatternsReachTheNestingLimit) {
  std::string source = "function f(";
  for (int i = 0; i < 300; ++i) source += "[";
  for (int i = 0; i < 300; ++i) source += "]";
  source += ") {}";
  testing::ParsedCase parsed = testing::parseCase(source);
  EXPECT_EQ(parsed.error, ErrorCode::none);
  EXPECT_EQ(parsed.statements, "");
  EXPECT_EQ(parsed.diagnostics.find("Code is nested too deeply to parse"), 0u) << parsed.diagnostics;
  EXPECT_EQ(parsed.diagnostics.find('|'), std::string::npos) << parsed.diagnostics;
}

// `"b"` after `a;` stays an expression statement: the prologue ends at the first statement that is
// not a string. In the recovery case, neither `a` nor `b;` survives; parsing resumes at `if`.
TEST(Bodies, PrologueReturnAndRecovery) {
  expectParseCases({
      {"function f() { \"use strict\"; return 1 }",
       fn("f", params(""), body("(directive \"use strict\" 'use strict') (return_statement 1)")), ""},
      {"function f() { a; \"b\"; }", fn("f", params(""), body("(expression_statement a) (expression_statement \"b\")")),
       ""},
      // `return` is allowed inside, and no longer after the body.
      {"function f() { return } return", fn("f", params(""), body("(return_statement _)")) + " (return_statement _)",
       "A 'return' statement can only be used within a function body [Remove the 'return', or move it into a "
       "function] @24-30"},
      {"x = () => { return }; return",
       statementOf("(assignment_expression x (arrow_function _ " + params("", "_", " kind=2") + " _ " +
                   body("(return_statement _)") + ") =)") +
           " (return_statement _)",
       "A 'return' statement can only be used within a function body [Remove the 'return', or move it into a "
       "function] @22-28"},
      // A failed statement is skipped; the body still closes at its brace.
      {"function f() { a ) b;\nif (c) d }\ne",
       fn("f", params(""), body("(if_statement c (expression_statement d) _)")) + " (expression_statement e)",
       "Expected ';' after the statement, but found ')' [Add ';' or a line break before it] @17-18"},
  });
  // In a module a `return` inside a function body is still allowed.
  expectParseCases({{"function f() { return }", fn("f", params(""), body("(return_statement _)")), ""}}, kModule);
}

// A line break after `yield` ends it without an argument, so `1` becomes its own statement. A
// nested non-async function reads `await x` as the name `await` followed by an unexpected `x` at
// 42-43.
TEST(Yield, GeneratorsAsyncFunctionsAndArrowBodies) {
  expectParseCases({
      {"function* g(yield) {}", fn("g", params(param(bind("yield"))), body(), " generator"),
       "'yield' is a reserved word in generators and cannot be used as a binding identifier @12-17"},
      {"function f(yield) {}", fn("f", params(param(bind("yield"))), body()), ""},
      {"async function f(await) {}", fn("f", params(param(bind("await"))), body(), " async"),
       "'await' is a reserved word in async functions and modules and cannot be used as a binding identifier @17-22"},
      {"function* g() { yield\n1 }",
       fn("g", params(""), body("(expression_statement (yield_expression _)) (expression_statement 1)"), " generator"),
       ""},
      // A nested function has its own context.
      {"function* g() { function h() { yield } }",
       fn("g", params(""), body(fn("h", params(""), body("(expression_statement yield)"))), " generator"), ""},
      {"async function f() { function g(await) {} }",
       fn("f", params(""), body(fn("g", params(param(bind("await"))), body())), " async"), ""},
      {"async function f() { function g() { await x } }",
       fn("f", params(""), body(fn("g", params(""), body())), " async"),
       "Expected ';' after the statement, but found 'x' [Add ';' or a line break before it] @42-43"},
      // An arrow body clears the generator context...
      {"function* g() { x => yield }",
       fn("g", params(""),
          body(statementOf("(arrow_function _ " + params(param(bind("x")), "_", " kind=2") +
                           " _ yield expression_body)")),
          " generator"),
       ""},
      // ...and takes `await` as an operator exactly when it is async.
      {"async function f() { () => await x }", fn("f", params(""), body(), " async"),
       "Expected ';' after the statement, but found 'x' [Add ';' or a line break before it] @33-34"},
      {"function f() { async () => await x }",
       fn("f", params(""),
          body(statementOf("(arrow_function _ " + params("", "_", " kind=2") +
                           " _ (await_expression x) expression_body async)"))),
       ""},
      // Parameter defaults are parsed in the function's own context.
      {"function* g() { (a = yield) => 1 }",
       fn("g", params(""),
          body(statementOf(
              "(arrow_function _ " +
              params(param("(assignment_pattern [] " + bind("a") + " _ (yield_expression _))"), "_", " kind=2") +
              " _ 1 expression_body)")),
          " generator"),
       ""},
  });
}

// An object method dumps as an unnamed function with kind=1, the expression kind; the parameter
// list also prints kind=1.
std::string method(const std::string& parameters, const std::string& b = body(), const std::string& flags = " kind=1") {
  return "(function _ _ " + parameters + " _ " + b + flags + ")";
}
// Wraps the property dumps in an object expression statement.
std::string object(const std::string& properties) { return statementOf("(object_expression [" + properties + "])"); }
const std::string kNoParams = params("", "_", " kind=1");

// The property dumps end in " method" for methods, " kind=1" for getters, " kind=2" for setters
// and " computed" for bracketed keys. `get` followed by a line break still starts a getter, while
// `async` followed by one does not start a method.
TEST(ObjectMethods, MethodsAndAccessors) {
  expectParseCases({
      {"({m() {}, get x() { return 1 }, set x(v) {}, async *g() {}, [k]() {}})",
       object("(object_property (identifier_name 'm') " + method(kNoParams) + " method) " +
              "(object_property (identifier_name 'x') " + method(kNoParams, body("(return_statement 1)")) +
              " kind=1) " + "(object_property (identifier_name 'x') " +
              method(params(param(bind("v")), "_", " kind=1")) + " kind=2) " +
              "(object_property (identifier_name 'g') " + method(kNoParams, body(), " kind=1 generator async") +
              " method) " + "(object_property k " + method(kNoParams) + " method computed)"),
       ""},
      {"({'a'() {}, 1() {}, get 'b'() {}, set 2(v) {}})",
       object("(object_property 'a' " + method(kNoParams) + " method) (object_property 1 " + method(kNoParams) +
              " method) (object_property 'b' " + method(kNoParams) + " kind=1) (object_property 2 " +
              method(params(param(bind("v")), "_", " kind=1")) + " kind=2)"),
       ""},
      {"({get() {}, set() {}, async() {}})",
       object("(object_property (identifier_name 'get') " + method(kNoParams) +
              " method) (object_property (identifier_name 'set') " + method(kNoParams) +
              " method) (object_property (identifier_name 'async') " + method(kNoParams) + " method)"),
       ""},
      {"({*[k]() {}})",
       object("(object_property k " + method(kNoParams, body(), " kind=1 generator") + " method computed)"), ""},
      {"({get\nfoo() {}})", object("(object_property (identifier_name 'foo') " + method(kNoParams) + " kind=1)"), ""},
      {"({async\nfoo() {}})", "",
       "Expected ',' or '}' in the object, but found 'foo' [Separate the properties with ','] @8-11"},
      {"({get *x() {}})", "",
       "Expected a property name, but found '*' [Use an identifier, a string, a number, or a computed name such as "
       "'[key]'] @6-7"},
      {"({async x})", "", "Expected '(' to start the method parameters, but found '}' @9-10"},
      // A method body is a function body: `return` is allowed, `yield` per method.
      {"({*g() { yield }, h() { yield }})",
       object("(object_property (identifier_name 'g') " +
              method(kNoParams, body("(expression_statement (yield_expression _))"), " kind=1 generator") +
              " method) (object_property (identifier_name 'h') " +
              method(kNoParams, body("(expression_statement yield)")) + " method)"),
       ""},
  });
}

// The report covers the parameter list with its parentheses, e.g. 7-10 for `(a)` in `({get x(a)
// {}})`. A default value does not change the count.
TEST(ObjectMethods, AccessorArity) {
  expectParseCases({
      {"({get x(a) {}})", "", "A 'get' accessor cannot have parameters [Remove the parameters] @7-10"},
      {"({get x(...a) {}})", "", "A 'get' accessor cannot have parameters [Remove the parameters] @7-13"},
      {"({set x() {}})", "",
       "A 'set' accessor must have exactly one parameter [Declare one parameter for the assigned value] @7-9"},
      {"({set x(a, b) {}})", "",
       "A 'set' accessor must have exactly one parameter [Declare one parameter for the assigned value] @7-13"},
      {"({set x(...a) {}})", "",
       "A 'set' accessor must have exactly one parameter [Declare one parameter for the assigned value] @7-13"},
      {"({set x(a = 1) {}})",
       object("(object_property (identifier_name 'x') " +
              method(params(param("(assignment_pattern [] " + bind("a") + " _ 1)"), "_", " kind=1")) + " kind=2)"),
       ""},
  });
  // In TypeScript a leading `this` parameter is not counted, so the setter has one parameter and
  // the getter none.
  expectParseCases(
      {
          {"({set x(this, v) {}, get y(this) {}})",
           object("(object_property (identifier_name 'x') " +
                  method(params(param("(ts_this_parameter _)") + " " + param(bind("v")), "_", " kind=1")) +
                  " kind=2) (object_property (identifier_name 'y') " +
                  method(params(param("(ts_this_parameter _)"), "_", " kind=1")) + " kind=1)"),
           ""},
      },
      kTypeScript);
}

// Each case gives the source, the decorator dumps joined by spaces, and the token left current.
// `x` with no `@` still yields a present, empty list.
TEST(Decorators, ListsInSourceOrder) {
  struct Case {
    std::string_view source;
    std::string decorators;  // dumps joined with " "
    TokenKind next;
  };
  for (const Case& c : std::vector<Case>{
           {"@a @b.c @d() x",
            "(decorator a) (decorator (member_expression b (identifier_name 'c'))) (decorator (call_expression d _ "
            "[]))",
            tok::identifier_token},
           {"@a[0]", "(decorator a)", tok::left_bracket},
           {"x", "", tok::identifier_token},
       }) {
    Parser p;
    ParseOptions options;
    options.language = Language::ts;
    initParser(p, heapAllocator(), c.source.data(), static_cast<uint32_t>(c.source.size()), options);
    startLexer(p, findHashbang(c.source.data(), static_cast<uint32_t>(c.source.size())));
    ASSERT_EQ(readFirstToken(p), ErrorCode::none);
    DecoratorList list = parseDecorators(p, ExtraRange{0, 0});
    ASSERT_EQ(list.present, 1) << c.source;
    std::string dump;
    for (uint32_t i = 0; i < list.range.count; ++i) {
      if (i != 0) dump += " ";
      dump += testing::dumpNode(p.tree, p.tree.extra.data[list.range.start + i]);
    }
    EXPECT_EQ(dump, c.decorators) << c.source;
    EXPECT_EQ(p.current.kind, c.next) << c.source;
    if (list.range.count != 0) {
      // Each decorator spans from its `@` to the end of its expression.
      NodeIndex first = p.tree.extra.data[list.range.start];
      EXPECT_EQ(p.tree.nodes.spans[first].start, 0u);
      EXPECT_EQ(p.tree.nodes.spans[first].end, 2u);
    }
    // After the copy to the extra array, the decorator scratch stack is empty again.
    EXPECT_EQ(p.scratch[decorator_stack].length, 0u);
    p.tree.arena.release();
  }
}

}  // namespace
}  // namespace zelk
