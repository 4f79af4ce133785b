// Tables for the suffix parsers (members, calls, tagged templates, optional
// chains), `new` and `import`, with payload and span checks where the dump
// does not show the difference, and chains long enough to expose recursion.
#include <gtest/gtest.h>

#include <string>

#include "zelk/parser/driver.h"
#include "zelk/parser/grammar.h"
#include "zelk/parser/left_hand_side.h"
#include "zelk/testing/parse_cases.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

using testing::expectParseCases;
using testing::ParsedTree;
using testing::statementOf;

// Dump of an identifier name, such as `(identifier_name 'b')`.
std::string name(const std::string& n) { return "(identifier_name '" + n + "')"; }
// The flags text is appended with no separator, so callers pass a leading space, as in "
// optional".
std::string member(const std::string& object, const std::string& property, const std::string& flags = "") {
  return "(member_expression " + object + " " + name(property) + flags + ")";
}

TEST(Members, AccessCallsAndTemplates) {
  // Each case lists the source, the expected statement dumps and the expected diagnostic text; an
  // empty string means none. A diagnostic reads "message, but found token [hint] @start-end".
  expectParseCases({
      {"a.b.c()", statementOf("(call_expression " + member(member("a", "b"), "c") + " _ [])"), ""},
      {"a.if; a.class; a.\\u0061",
       statementOf(member("a", "if")) + " " + statementOf(member("a", "class")) + " " + statementOf(member("a", "a")),
       ""},
      {"a.#b", statementOf("(member_expression a (private_identifier 'b'))"), ""},
      {"a[b, c]", statementOf("(member_expression a (sequence_expression [b c]) computed)"), ""},
      {"f(a, b,)", statementOf("(call_expression f _ [a b])"), ""},
      {"f(...xs, y)", statementOf("(call_expression f _ [(spread_element xs) y])"), ""},
      {"f()()", statementOf("(call_expression (call_expression f _ []) _ [])"), ""},
      {"f`x`.y",
       statementOf("(member_expression (tagged_template_expression f _ (template_literal "
                   "[(template_element 'x' 'x' tail)] [])) " +
                   name("y") + ")"),
       ""},
      {"a.;", "",
       "Expected a property name after '.', but found ';' [Use an identifier or a private name such as '#name'] @2-3"},
      {"f(,)", "", "Expected an expression, but found ',' @2-3"},
      {"f(a b)", "", "Expected ')' to close the call arguments, but found 'b' [Separate the arguments with ','] @4-5"},
      {"f(a", "",
       "Expected ')' to close the call arguments, but found end of file [Separate the arguments with ','] @3-3"},
      {"x[0", "", "Expected ']' to close the element access, but found end of file @3-3"},
  });
}

TEST(Members, OptionalChains) {
  // The optional first link, `a?.b`, is shared by several expected dumps below.
  std::string ab = member("a", "b", " optional");
  expectParseCases({
      {"a?.b.c()", statementOf("(chain_expression (call_expression " + member(ab, "c") + " _ []))"), ""},
      {"a?.b?.c", statementOf("(chain_expression " + member(ab, "c", " optional") + ")"), ""},
      {"a?.[0]", statementOf("(chain_expression (member_expression a 0 computed optional))"), ""},
      {"a?.()", statementOf("(chain_expression (call_expression a _ [] optional))"), ""},
      {"a?.#x", statementOf("(chain_expression (member_expression a (private_identifier 'x') optional))"), ""},
      {"a?.b[c](d)",
       statementOf("(chain_expression (call_expression (member_expression " + ab + " c computed) _ [d]))"), ""},
      // Parentheses end a chain.
      {"(a?.b).c", statementOf(member("(chain_expression " + ab + ")", "c")), ""},
      {"a?.b`x`",
       statementOf("(tagged_template_expression (chain_expression " + ab +
                   ") _ (template_literal [(template_element 'x' 'x' tail)] []))"),
       "Tagged template expressions are not permitted in an optional chain [Wrap the optional chain in parentheses] "
       "@4-7"},
      {"a?.`x`", "",
       "Tagged template expressions are not permitted in an optional chain [Remove the '?.' before the template] "
       "@3-6"},
      {"a?.;", "",
       "Expected a property name, '[', or '(' after '?.', but found ';' [Write 'a?.b', 'a?.[key]', or 'a?.()'] @3-4"},
  });
}

TEST(Members, ChainFlagsAndSpans) {
  // Checks the optional flags and spans, which are not all visible in a dump. Only the first link
  // is optional, and the call, the outer member and the inner member span 0-8, 0-6 and 0-4.
  ParsedTree parsed("a?.b.c()");
  ASSERT_EQ(parsed.error(), ErrorCode::none);
  NodeIndex chain = parsed.expression();
  EXPECT_EQ(parsed.node(chain).kind, NodeKind::chain_expression);
  EXPECT_EQ(parsed.span(chain), (Span{0, 8}));
  NodeIndex call = fields::chain_expression::chain.get(parsed.node(chain));
  EXPECT_FALSE(fields::call_expression::optional.get(parsed.node(call)));
  EXPECT_EQ(parsed.span(call), (Span{0, 8}));
  NodeIndex outer = fields::call_expression::callee.get(parsed.node(call));
  NodeIndex inner = fields::member_expression::object.get(parsed.node(outer));
  EXPECT_FALSE(fields::member_expression::optional.get(parsed.node(outer)));
  EXPECT_TRUE(fields::member_expression::optional.get(parsed.node(inner)));
  EXPECT_EQ(parsed.span(outer), (Span{0, 6}));
  EXPECT_EQ(parsed.span(inner), (Span{0, 4}));
  // Exactly one chain node however many `?.` links.
  ParsedTree twice("a?.b?.c?.d");
  uint32_t chains = 0;
  // Counts chain nodes over every node in the tree, not only along the chain.
  for (uint32_t i = 0; i < twice.tree().nodes.count; ++i) {
    if (twice.node(i).kind == NodeKind::chain_expression) ++chains;
  }
  EXPECT_EQ(chains, 1u);
}

TEST(Members, MissingBracketsCarryAnOpenedHereLabel) {
  // In each source, the label covers the unclosed opener: `[` at 1 in `x[0`, `(` at 1 in `f(a`,
  // and `(` at 5 in `new C(a`.
  for (auto [source, open] :
       {std::pair<std::string_view, Span>{"x[0", Span{1, 2}}, {"f(a", Span{1, 2}}, {"new C(a", Span{5, 6}}}) {
    ParsedTree parsed(source);
    // Each source must produce exactly one diagnostic, carrying exactly one label.
    ASSERT_EQ(parsed.tree().diagnostics.length, 1u) << source;
    const Diagnostic& d = parsed.tree().diagnostics.data[0];
    ASSERT_EQ(d.label_count, 1u) << source;
    EXPECT_EQ(d.labels[0].text, "opened here");
    EXPECT_EQ(d.labels[0].span, open) << source;
  }
}

TEST(New, Forms) {
  // In these dumps, `_` stands for absent type arguments and `[...]` for the argument list.
  expectParseCases({
      {"new C", statementOf("(new_expression C _ [])"), ""},
      {"new a.b.c(x)", statementOf("(new_expression " + member(member("a", "b"), "c") + " _ [x])"), ""},
      {"new a.b().c", statementOf(member("(new_expression " + member("a", "b") + " _ [])", "c")), ""},
      {"new a[b]`t`",
       statementOf("(new_expression (tagged_template_expression (member_expression a b computed) _ "
                   "(template_literal [(template_element 't' 't' tail)] [])) _ [])"),
       ""},
      {"new f()()", statementOf("(call_expression (new_expression f _ []) _ [])"), ""},
      {"new new C()()", statementOf("(new_expression (new_expression C _ []) _ [])"), ""},
      {"new C(a, b,)", statementOf("(new_expression C _ [a b])"), ""},
      {"new (f())()", statementOf("(new_expression (call_expression f _ []) _ [])"), ""},
      {"new super.x()", statementOf("(new_expression " + member("(super)", "x") + " _ [])"), ""},
      {"new.target", statementOf("(meta_property " + name("new") + " " + name("target") + ")"), ""},
      {"new.target.name", statementOf(member("(meta_property " + name("new") + " " + name("target") + ")", "name")),
       ""},
      // `import` after `new` can only be `import.meta`.
      {"new import.meta.X()",
       statementOf("(new_expression " + member("(meta_property " + name("import") + " " + name("meta") + ")", "X") +
                   " _ [])"),
       ""},
      {"new import.foo()", "", "'foo' is not a valid meta-property for keyword 'import' [Use 'import.meta'] @11-14"},
      {"new import(x)", statementOf("(new_expression import _ [x])"),
       "'import' is a reserved word and cannot be used as an identifier @4-10"},
      {"new.foo", "", "'foo' is not a valid meta-property for keyword 'new' [Use 'new.target'] @4-7"},
      {"new.\\u0074arget", "",
       "'\\u0074arget' is not a valid meta-property for keyword 'new' [Use 'new.target'] @4-15"},
      {"new a?.b()", "", "Optional chaining is not allowed in a 'new' expression [Use '.' instead of '?.'] @5-7"},
      {"new super()", "", "'super' cannot be the target of a 'new' expression [Call 'super()' instead] @4-9"},
      {"new super;", "",
       "'super' must be followed by an argument list or member access [Call it as 'super()', or access a member as "
       "'super.name' or 'super[name]'] @9-10"},
      {"new C(a b)", "",
       "Expected ')' to close the constructor arguments, but found 'b' [Separate the arguments with ','] @8-9"},
      {"new ;", "", "Expected an expression, but found ';' @4-5"},
      {"n\\u0065w C", statementOf("(new_expression C _ [])"),
       "Keywords cannot contain escape characters [Write the keyword without escapes] @0-8"},
  });
}

TEST(New, ArgumentListsDifferWithoutParentheses) {
  // Without parentheses, the arguments range is {0, 0} and the span ends at the callee, 0 to 5.
  ParsedTree bare("new C");
  NodeIndex n = bare.expression();
  EXPECT_EQ(fields::new_expression::arguments.get(bare.node(n)), (ExtraRange{0, 0}));
  EXPECT_EQ(bare.span(n), (Span{0, 5}));
  ParsedTree empty("x; new C()");
  NodeIndex m = empty.expression(1);
  ExtraRange arguments = fields::new_expression::arguments.get(empty.node(m));
  EXPECT_EQ(arguments.count, 0u);
  EXPECT_EQ(arguments.start, empty.tree().extra.length - 2);  // where the extra list stood then
  // With `()`, the span runs from `new` through `)`, which is 3 to 10 in `x; new C()`.
  EXPECT_EQ(empty.span(m), (Span{3, 10}));
  ParsedTree nested("new new C");
  NodeIndex outer = nested.expression();
  // Without parentheses, a nested `new` becomes the callee of the outer one.
  EXPECT_EQ(nested.node(fields::new_expression::callee.get(nested.node(outer))).kind, NodeKind::new_expression);
}

TEST(Import, Forms) {
  std::string meta = "(meta_property " + name("import") + " " + name("meta") + ")";
  expectParseCases({
      {"import(a)", statementOf("(import_expression a _)"), ""},
      {"import(a,)", statementOf("(import_expression a _)"), ""},
      {"import(a, b,)", statementOf("(import_expression a b)"), ""},
      {"import(x).then(f)", statementOf("(call_expression " + member("(import_expression x _)", "then") + " _ [f])"),
       ""},
      {"import.source(a)", statementOf("(import_expression a _ has_phase)"), ""},
      {"import.defer(a)", statementOf("(import_expression a _ has_phase phase)"), ""},
      {"import.meta", statementOf(meta), ""},
      {"import.meta.url", statementOf(member(meta, "url")), ""},
      {"import(a, b, c)", "", "Expected ')' to close the 'import()' call, but found 'c' @13-14"},
      {"import.source;", "", "Expected '(' after 'import', but found ';' @13-14"},
      {"import.m\\u0065ta", "",
       "'m\\u0065ta' is not a valid meta-property for keyword 'import' [Use 'import.meta', 'import.source()', or "
       "'import.defer()'] @7-16"},
      {"import.foo", "",
       "'foo' is not a valid meta-property for keyword 'import' [Use 'import.meta', 'import.source()', or "
       "'import.defer()'] @7-10"},
      {"x = import;", "",
       "This use of 'import' is invalid [Use 'import.meta', or call 'import()' with parentheses] @10-11"},
      {"import.d\\u0065fer(a)", statementOf("(import_expression a _ has_phase phase)"),
       "Keywords cannot contain escape characters [Write the keyword without escapes] @7-17"},
  });
  ParsedTree call("import(a)");
  // The span covers `import` through the closing `)`.
  EXPECT_EQ(call.span(call.expression()), (Span{0, 9}));
}

TEST(LeftHandSide, OperandsAndSuffixes) {
  // Each case gives the source, the decorator mode, the expected dump, and the token left current
  // when parsing stops.
  struct Case {
    std::string_view source;
    uint8_t decorator_mode;
    std::string dump;
    TokenKind stops_at;
  };
  for (const Case& c : {
           Case{"a.b(c)[d]`t`;", 0,
                "(tagged_template_expression (member_expression (call_expression " + member("a", "b") +
                    " _ [c]) d computed) _ (template_literal [(template_element 't' 't' tail)] []))",
                tok::semicolon},
           Case{"dec [k]", 1, "dec", tok::left_bracket},
           Case{"a.b(c) {", 1, "(call_expression " + member("a", "b") + " _ [c])", tok::left_brace},
           Case{"(a, b) => c", 0, "(parenthesized_expression (sequence_expression [a b]))", tok::arrow},
           Case{"new C().d + 1", 0, member("(new_expression C _ [])", "d"), tok::plus},
           Case{"async\nfunction", 0, "async", tok::kw_function},
       }) {
    // Sets up a parser by hand (initialise, start the lexer past any hashbang, read the first
    // token), so the left-hand-side parser is called with no statement around it.
    Parser p;
    initParser(p, heapAllocator(), c.source.data(), static_cast<uint32_t>(c.source.size()), ParseOptions{});
    startLexer(p, findHashbang(c.source.data(), static_cast<uint32_t>(c.source.size())));
    ASSERT_EQ(readFirstToken(p), ErrorCode::none);
    NodeResult r = parseLeftHandSideExpression(p, c.decorator_mode);
    ASSERT_TRUE(r.present()) << c.source;
    EXPECT_EQ(zelk::testing::dumpNode(p.tree, r.index()), c.dump) << c.source;
    // The token that stopped the parse must still be current; for example, `=>` after `(a, b)`.
    EXPECT_EQ(p.current.kind, c.stops_at) << c.source;
    EXPECT_EQ(p.diagnostics.length, 0u) << c.source;
    // The nesting depth is back to zero after the call returns.
    EXPECT_EQ(p.nesting_depth, 0u);
    // Each case releases its own arena, since the parser is built anew every iteration.
    p.tree.arena.release();
  }
}

TEST(Members, LongChainsDoNotNest) {
  // Worked counts for the extra nodes: for `a?.b` followed by `.c` links they are a, b, the first
  // member, the chain, the statement and the program, which is 6. For `f` followed by `()` they
  // are only f, the statement and the program, which is 3.
  struct Chain {
    std::string head;
    std::string link;
    uint32_t nodes_per_link;
    uint32_t extra_nodes;  // the head, the statement, the program, a chain node
  };
  // Calls, element accesses and optional links fold in loops: one node per
  // call, two per member link (name and member), three per `[0]`.
  for (const Chain& chain : {Chain{"f", "()", 1, 3}, Chain{"a", "[0]", 2, 3}, Chain{"a?.b", ".c", 2, 6},
                             Chain{"a", "?.b", 2, 4}, Chain{"a?.()", "()", 1, 5},
                             // the callee of `new`, and the `new_expression`
                             Chain{"new a", ".b", 2, 4}}) {
    std::string source = chain.head;
    // Every link is appended 100000 times. The parse must still succeed with no diagnostics, and
    // the node count must grow exactly linearly.
    for (int i = 0; i < 100000; ++i) source += chain.link;
    ParseResult result;
    parseProgram(result, heapAllocator(), source.data(), source.size(), ParseOptions{});
    ASSERT_EQ(result.error, ErrorCode::none) << chain.link;
    EXPECT_EQ(result.tree.diagnostics.length, 0u) << chain.link;
    // For example, `a` followed by 100000 `?.b` links needs 200000 link nodes plus a, the chain,
    // the statement and the program.
    EXPECT_EQ(result.tree.nodes.count, 100000u * chain.nodes_per_link + chain.extra_nodes) << chain.head << chain.link;
    releaseTree(result.tree);
  }
}

TEST(New, NestedNewCountsAgainstNesting) {
  std::string source;
  // The 300 `new` words are deeper than the nesting guard allows.
  for (int i = 0; i < 300; ++i) source += "new ";
  source += "C";
  testing::ParsedCase parsed = testing::parseCase(source);
  // The error stays none: too much nesting becomes a diagnostic, not a failed parse, and no
  // statement is produced.
  EXPECT_EQ(parsed.error, ErrorCode::none);
  EXPECT_EQ(parsed.statements, "");
  // rfind with position 0 checks that the diagnostics text begins with the nesting message.
  EXPECT_EQ(parsed.diagnostics.rfind("Code is nested too deeply to parse", 0), 0u) << parsed.diagnostics;
  EXPECT_EQ(parsed.diagnostics.find('|'), std::string::npos);
}

}  // namespace
}  // namespace zelk
