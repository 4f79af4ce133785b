// Tables for array and object literals, the cover grammar of shorthand
// defaults, and the conversions of literals into assignment targets and
// binding patterns, with record and span checks for in-place rewrites.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/parser/grammar.h"
#include "zelk/parser/patterns.h"
#include "zelk/testing/parse_cases.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

using testing::expectParseCases;
using testing::statementOf;

// Builds the dump of one object property, e.g. prop("a", "1") gives "(object_property
// (identifier_name 'a') 1)". `flags` must bring its own leading space, as in " shorthand".
std::string prop(const std::string& key, const std::string& value, const std::string& flags = "") {
  return "(object_property (identifier_name '" + key + "') " + value + flags + ")";
}
// shorthand("a") gives "(object_property (identifier_name 'a') a shorthand)": the key is repeated
// as the value.
std::string shorthand(const std::string& key) { return prop(key, key, " shorthand"); }
// The dump prints the operator last, so assign("a", "1") gives "(assignment_expression a 1 =)".
std::string assign(const std::string& target, const std::string& value) {
  return "(assignment_expression " + target + " " + value + " =)";
}

// This is the driver's shorthand-default message with its hint in brackets. The cases below append
// the span as " @start-end".
constexpr const char* kCoverMessage =
    "An '=' can only follow a property name when the containing object literal is part of a destructuring pattern "
    "[Use ':' to give the property a value, or destructure into the object]";

// Each case is a source, the expected statement dump and the expected diagnostics, where "" means
// none. Holes are dumped as `_`. A missing token at end of file gets an empty span, as in "[a" at
// 2-2.
TEST(Literals, Arrays) {
  expectParseCases({
      {"[]", statementOf("(array_expression [])"), ""},
      {"[,]", statementOf("(array_expression [_])"), ""},
      {"[a,]", statementOf("(array_expression [a])"), ""},
      {"[a,,b]", statementOf("(array_expression [a _ b])"), ""},
      {"[, ...a, [b]]", statementOf("(array_expression [_ (spread_element a) (array_expression [b])])"), ""},
      {"[a", "", "Expected ',' or ']' in the array, but found end of file [Separate the elements with ','] @2-2"},
      {"[a b]", "", "Expected ',' or ']' in the array, but found 'b' [Separate the elements with ','] @3-4"},
      {"[a,", "", "Unterminated array literal [Add ']' to close the array] @0-2"},
      {"[", "", "Unterminated array literal [Add ']' to close the array] @0-1"},
  });
}

// In "({a = 1})" the parse keeps the shorthand with an assignment as its value. The error comes
// from the driver's cover-grammar pass, and the span 2-7 covers "a = 1".
TEST(Literals, Objects) {
  expectParseCases({
      {"({})", statementOf("(object_expression [])"), ""},
      {"({a,})", statementOf("(object_expression [" + shorthand("a") + "])"), ""},
      {"({a: 1, 'b': 2, 3: c, [d]: e, ...f})",
       statementOf("(object_expression [" + prop("a", "1") +
                   " (object_property 'b' 2) (object_property 3 c) "
                   "(object_property d e computed) (spread_element f)])"),
       ""},
      {"({async, get, set})",
       statementOf("(object_expression [" + shorthand("async") + " " + shorthand("get") + " " + shorthand("set") +
                   "])"),
       ""},
      {"({async: 1, get: 2})", statementOf("(object_expression [" + prop("async", "1") + " " + prop("get", "2") + "])"),
       ""},
      {"({a = 1})", statementOf("(object_expression [" + prop("a", assign("a", "1"), " shorthand") + "])"),
       std::string(kCoverMessage) + " @2-7"},
      {"({,})", "",
       "Expected a property name, but found ',' [Use an identifier, a string, a number, or a computed name such as "
       "'[key]'] @2-3"},
      {"({a b})", "", "Expected ',' or '}' in the object, but found 'b' [Separate the properties with ','] @4-5"},
      {"({a,", "", "Unterminated object literal [Add '}' to close the object] @1-3"},
      {"({[a] = 1})", "",
       "A computed property cannot have a default value without ':' [Write the default after the value, such as "
       "'[key]: value = 1'] @3-4"},
      {"({\"a\" = 1})", "",
       "Only an identifier property can have a default value without ':' [Write the default after the value, such "
       "as 'key: value = 1'] @2-5"},
      {"({\"a\"})", "", "A shorthand property name must be an identifier [Add ':' and a value after the name] @2-5"},
      {"({1})", "", "A shorthand property name must be an identifier [Add ':' and a value after the name] @2-3"},
      {"({[a]})", "", "A computed property must have a value [Add ':' and a value after the computed name] @3-4"},
      {"({[a})", "", "Expected ']' to close the computed property name, but found '}' @4-5"},
      {"({if})", statementOf("(object_expression [" + shorthand("if") + "])"),
       "'if' is a reserved word and cannot be used as an identifier @2-4"},
      {"({await})", statementOf("(object_expression [" + shorthand("await") + "])"), ""},
      {"({async x})", "", "Expected '(' to start the method parameters, but found '}' @9-10"},
      {"({get *x() {}})", "",
       "Expected a property name, but found '*' [Use an identifier, a string, a number, or a computed name such as "
       "'[key]'] @6-7"},
      // `async` then a line break: a shorthand, then the missing comma.
      {"({async\nfoo() {}})", "",
       "Expected ',' or '}' in the object, but found 'foo' [Separate the properties with ','] @8-11"},
      {"({m<T>() {}})", "", "Expected ',' or '}' in the object, but found '<' [Separate the properties with ','] @3-4"},
  });
  // The same source parsed as a module reports 'await', because the driver starts module parses
  // with `in_async` set.
  expectParseCases({{"({await})", statementOf("(object_expression [" + shorthand("await") + "])"),
                     "'await' is a reserved word in async functions and modules and cannot be used as an identifier "
                     "@2-7"}},
                   testing::CaseOptions{SourceType::module});
}

// An array or object pattern is dumped as decorators, elements, rest, then annotation; `_` marks
// an absent rest or annotation. Invalid targets still produce a tree, with the error carried as a
// diagnostic.
TEST(Patterns, AssignmentTargets) {
  // "[a, b] = c" is rewritten into this pattern in place, with no decorators, no rest and no
  // annotation.
  std::string ab = "(array_pattern [] [a b] _ _)";
  expectParseCases({
      {"[a, b] = c", statementOf(assign(ab, "c")), ""},
      {"[a, , b] = c", statementOf(assign("(array_pattern [] [a _ b] _ _)", "c")), ""},
      {"({a = 1} = c)",
       statementOf(assign("(object_pattern [] [(binding_property (identifier_name 'a') (assignment_pattern [] a _ 1) "
                          "shorthand)] _ _)",
                          "c")),
       ""},
      {"({a: [b, c = 1], ...d} = e)",
       statementOf(assign("(object_pattern [] [(binding_property (identifier_name 'a') (array_pattern [] [b "
                          "(assignment_pattern [] c _ 1)] _ _))] (rest_element [] d _) _)",
                          "e")),
       ""},
      {"[a.b, c[0]] = d",
       statementOf(assign("(array_pattern [] [(member_expression a (identifier_name 'b')) (member_expression c 0 "
                          "computed)] _ _)",
                          "d")),
       ""},
      {"[...[a]] = c",
       statementOf(assign("(array_pattern [] [] (rest_element [] (array_pattern [] [a] _ _) _) _)", "c")), ""},
      {"[(a)] = c", statementOf(assign("(array_pattern [] [a] _ _)", "c")), ""},
      {"(a) = 1", statementOf(assign("a", "1")), ""},
      {"((a)) = 1", statementOf(assign("a", "1")), ""},
      {"[...a, b] = c", statementOf(assign("(array_pattern [] [] (rest_element [] a _) _)", "c")),
       "A rest element must be last in a destructuring pattern [Move the rest element to the end] @1-5"},
      {"[...a,] = c", statementOf(assign("(array_pattern [] [] (rest_element [] a _) _)", "c")),
       "A rest element cannot have a trailing comma [Remove the trailing comma] @0-7"},
      {"[...a = 1] = c",
       statementOf(assign("(array_pattern [] [] (rest_element [] (assignment_pattern [] a _ 1) _) _)", "c")),
       "A rest element cannot have an initializer [Remove the initializer] @1-9"},
      {"({...{a}} = c)",
       statementOf(assign("(object_pattern [] [] (rest_element [] (object_pattern [] [(binding_property "
                          "(identifier_name 'a') a shorthand)] _ _) _) _)",
                          "c")),
       "An object rest element cannot contain a binding pattern [Collect the rest into an identifier, then "
       "destructure it] @5-8"},
      {"[a += 1] = b", statementOf(assign("(array_pattern [] [(assignment_expression a 1 +=)] _ _)", "b")),
       "Only '=' can assign a default value in a destructuring pattern [Replace the operator with '='] @1-7"},
      {"[a + 1] = b", statementOf(assign("(array_pattern [] [(binary_expression a 1 +)] _ _)", "b")),
       "The left-hand side of an assignment expression must be a variable or a property access @1-6"},
      {"(a?.b) = 1",
       statementOf(assign("(chain_expression (member_expression a (identifier_name 'b') optional))", "1")),
       "A parenthesized assignment target must be a variable or a property access [Optional chains cannot be "
       "assigned to, even in parentheses] @1-5"},
      {"(a + b) = 1", statementOf(assign("(binary_expression a b +)", "1")),
       "A parenthesized assignment target must be a variable or a property access [Optional chains cannot be "
       "assigned to, even in parentheses] @1-6"},
      {"a?.b = 1", statementOf(assign("(chain_expression (member_expression a (identifier_name 'b') optional))", "1")),
       "The left-hand side of an assignment expression may not be an optional property access [Use '.' instead of "
       "'?.'] @0-4"},
      {"f() = 1", statementOf(assign("(call_expression f _ [])", "1")),
       "The left-hand side of an assignment expression must be a variable or a property access @0-3"},
      {"({m() {}} = x)",
       statementOf(assign("(object_pattern [] [(object_property (identifier_name 'm') (function _ _ (formal_parameters "
                          "[] _ kind=1) _ (function_body []) kind=1) method)] _ _)",
                          "x")),
       "Methods are not allowed in destructuring patterns [Use a property instead] @2-8"},
      {"({get x() {}} = x)",
       statementOf(assign("(object_pattern [] [(object_property (identifier_name 'x') (function _ _ (formal_parameters "
                          "[] _ kind=1) _ (function_body []) kind=1) kind=1)] _ _)",
                          "x")),
       "Getters and setters are not allowed in destructuring patterns [Use a property instead] @2-12"},
  });
  // An assertion is a target only around a variable or a property access.
  expectParseCases(
      {
          {"a() as T = 1",
           statementOf(assign("(ts_as_expression (call_expression a _ []) (ts_type_reference T _))", "1")),
           "The left-hand side of an assignment expression must be a variable or a property access [Only a variable "
           "or a property access can be asserted here] @0-8"},
          {"[a() as T] = x",
           statementOf(assign("(array_pattern [] [(ts_as_expression (call_expression a _ []) (ts_type_reference T _))] "
                              "_ _)",
                              "x")),
           "The left-hand side of an assignment expression must be a variable or a property access [Only a variable "
           "or a property access can be asserted here] @1-9"},
          {"[a!, b as T] = x",
           statementOf(assign("(array_pattern [] [(ts_non_null_expression a) (ts_as_expression b (ts_type_reference T "
                              "_))] _ _)",
                              "x")),
           ""},
          // In a declaration no assertion is a binding.
          {"let [a!] = x",
           "(variable_declaration [(variable_declarator (array_pattern [] [(ts_non_null_expression a)] _ _) x)] "
           "kind=1)",
           "Non-null and type assertions are not allowed in binding patterns [Remove the assertion] @5-7"},
          {"let {a: b as T} = x",
           "(variable_declaration [(variable_declarator (object_pattern [] [(binding_property (identifier_name 'a') "
           "(ts_as_expression b (ts_type_reference T _)))] _ _) x)] kind=1)",
           "Non-null and type assertions are not allowed in binding patterns [Remove the assertion] @8-14"},
      },
      testing::CaseOptions{SourceType::script, Language::ts});
}

// Whether a shorthand default gets reported depends on the whole statement list, because the check
// runs once after parsing. Only properties that were never converted into patterns keep the
// shorthand-with-'=' shape, and only those shapes are reported. In the second case, "b = 2" sits
// at 17-22.
TEST(Patterns, ShorthandDefaultsAndTheCoverGrammarCheck) {
  struct Case {
    std::string_view source;
    std::string diagnostics;
  };
  for (const Case& c : {
           // Converted: the count falls back and the driver reports nothing.
           Case{"({a = 1} = c); [{b = 2}] = d", ""},
           // Only the unconverted one is reported.
           Case{"({a = 1} = c); ({b = 2});", std::string(kCoverMessage) + " @17-22"},
           Case{"[{a = 1}]", std::string(kCoverMessage) + " @2-7"},
           // A reserved word with a default is checked like a plain shorthand.
           Case{"({if = 1} = o)", "'if' is a reserved word and cannot be used as an identifier @2-4"},
           Case{"({this = 1} = o)", "'this' is a reserved word and cannot be used as an identifier @2-6"},
       }) {
    // `parseCase` parses as a script by default. The assertions show that a diagnostic never turns
    // into an error code.
    testing::ParsedCase parsed = testing::parseCase(c.source);
    EXPECT_EQ(parsed.error, ErrorCode::none) << c.source;
    // A non-empty statement dump shows that a tree is still produced alongside the diagnostics.
    EXPECT_NE(parsed.statements, "") << c.source;
    EXPECT_EQ(parsed.diagnostics, c.diagnostics) << c.source;
  }
  // The reserved word stays in the tree as the name of the assignment pattern, even though a
  // diagnostic is raised for it.
  testing::ParsedCase parsed = testing::parseCase("({if = 1} = o)");
  EXPECT_NE(parsed.statements.find("(assignment_pattern [] if _ 1)"), std::string::npos) << parsed.statements;
}

// The conversions rewrite nodes in place, so the patterns keep the spans of the literals they came
// from. The array spans 0-21, the object spans 4-14, "...d" spans 16-20 and "c = 1" spans 8-13.
TEST(Patterns, InPlaceRewritesKeepIndexAndSpan) {
  std::string_view source = "[a, {b: c = 1}, ...d] = e; (x) = 2";
  ParseResult result;
  parseProgram(result, heapAllocator(), source.data(), source.size(), ParseOptions{});
  ASSERT_EQ(result.error, ErrorCode::none);
  const Tree& tree = result.tree;
  // `statements` is a range into `tree.extra`, whose entries are node indices, so the second
  // statement lives at `statements.start + 1`.
  ExtraRange statements = fields::program::statements.get(nodeAt(tree, tree.root));
  NodeIndex first = fields::expression_statement::expression.get(nodeAt(tree, tree.extra.data[statements.start]));
  NodeIndex pattern = fields::assignment_expression::target.get(nodeAt(tree, first));
  const Node& array = nodeAt(tree, pattern);
  EXPECT_EQ(array.kind, NodeKind::array_pattern);
  EXPECT_EQ(tree.nodes.spans[pattern], (Span{0, 21}));
  EXPECT_EQ(fields::array_pattern::decos.get(array), (ExtraRange{0, 0}));
  ExtraRange elements = fields::array_pattern::elements.get(array);
  EXPECT_EQ(elements.count, 2u);  // a and the object; the rest is apart
  EXPECT_EQ(fields::array_pattern::ann.get(array), node_none);
  NodeIndex rest = fields::array_pattern::rest.get(array);
  EXPECT_EQ(nodeAt(tree, rest).kind, NodeKind::rest_element);
  EXPECT_EQ(tree.nodes.spans[rest], (Span{16, 20}));
  NodeIndex object = tree.extra.data[elements.start + 1];
  EXPECT_EQ(nodeAt(tree, object).kind, NodeKind::object_pattern);
  EXPECT_EQ(tree.nodes.spans[object], (Span{4, 14}));
  NodeIndex property = tree.extra.data[fields::object_pattern::properties.get(nodeAt(tree, object)).start];
  EXPECT_EQ(nodeAt(tree, property).kind, NodeKind::binding_property);
  // The property was written with a colon ("b: c = 1"), so it is not a shorthand even though its
  // value has a default.
  EXPECT_FALSE(fields::binding_property::shorthand.get(nodeAt(tree, property)));
  NodeIndex value = fields::binding_property::value.get(nodeAt(tree, property));
  EXPECT_EQ(nodeAt(tree, value).kind, NodeKind::assignment_pattern);
  EXPECT_EQ(tree.nodes.spans[value], (Span{8, 13}));
  // A converted default carries no type annotation, which the tree records as `node_none`.
  EXPECT_EQ(fields::assignment_pattern::ann.get(nodeAt(tree, value)), node_none);
  // `(x) = 2`: the parenthesised node became the identifier, with its span.
  NodeIndex second = fields::expression_statement::expression.get(nodeAt(tree, tree.extra.data[statements.start + 1]));
  NodeIndex target = fields::assignment_expression::target.get(nodeAt(tree, second));
  EXPECT_EQ(nodeAt(tree, target).kind, NodeKind::identifier_reference);
  EXPECT_EQ(tree.nodes.spans[target], (Span{28, 29}));
  EXPECT_EQ(tree.nodes.spans[second], (Span{27, 34}));
  releaseTree(result.tree);
}

/// Binding conversions run on expressions parsed in a bare parser.
struct BindingCase {
  // The source is parsed as one assignment-level expression and then converted.
  std::string_view source;
  // The expected dump of the node after conversion.
  std::string dump;
  // The diagnostics the conversion is expected to record, or "" for none.
  std::string diagnostics;
};

// These steps repeat the start of `parseProgram` by hand: init, lexer start after any hashbang,
// the first token, then one expression at assignment precedence. Converted identifiers are dumped
// as `binding_identifier` with no decorators and no annotation.
TEST(Patterns, BindingTargets) {
  for (const BindingCase& c : {
           BindingCase{"a", "(binding_identifier 'a' [] _)", ""},
           BindingCase{"[a, , ...b]",
                       "(array_pattern [] [(binding_identifier 'a' [] _) _] (rest_element [] "
                       "(binding_identifier 'b' [] _) _) _)",
                       ""},
           BindingCase{"{a, b: [c] = d}",
                       "(object_pattern [] [(binding_property (identifier_name 'a') (binding_identifier 'a' [] _) "
                       "shorthand) (binding_property (identifier_name 'b') (assignment_pattern [] (array_pattern [] "
                       "[(binding_identifier 'c' [] _)] _ _) _ d))] _ _)",
                       ""},
           BindingCase{"[a.b]", "(array_pattern [] [(member_expression a (identifier_name 'b'))] _ _)",
                       "Member expressions are not allowed in binding patterns [Use an identifier instead] @1-4"},
           BindingCase{"[(a)]", "(array_pattern [] [(parenthesized_expression a)] _ _)",
                       "Parentheses are not allowed in binding patterns [Remove the parentheses] @1-4"},
           BindingCase{
               "[a?.b]",
               "(array_pattern [] [(chain_expression (member_expression a (identifier_name 'b') optional))] _ _)",
               "Optional chaining is not allowed in binding patterns [Use an identifier instead] @1-5"},
           BindingCase{"[1]", "(array_pattern [] [1] _ _)",
                       "Binding patterns can only contain identifiers and nested patterns @1-2"},
           BindingCase{"[a = 1] = b",
                       "(assignment_pattern [] (array_pattern [] [(assignment_pattern [] (binding_identifier 'a' [] _) "
                       "_ 1)] _ _) _ b)",
                       ""},
           // The assignment removed the parentheses around `a`; the binding
           // conversion still knows and refuses them.
           BindingCase{"[(a)] = []", "(assignment_pattern [] (array_pattern [] [a] _ _) _ (array_expression []))",
                       "Parentheses are not allowed in binding patterns [Remove the parentheses] @2-3"},
       }) {
    Parser p;
    initParser(p, heapAllocator(), c.source.data(), static_cast<uint32_t>(c.source.size()), ParseOptions{});
    startLexer(p, findHashbang(c.source.data(), static_cast<uint32_t>(c.source.size())));
    ASSERT_EQ(readFirstToken(p), ErrorCode::none);
    NodeResult r = parseExpression(p, precedence_assignment, expression_flags_default);
    ASSERT_TRUE(r.present()) << c.source;
    // Refusals such as member expressions or parentheses are recorded as diagnostics, so the
    // returned code stays `none` in every case.
    EXPECT_EQ(convertToBindingTarget(p, r.index()), ErrorCode::none);
    EXPECT_EQ(zelk::testing::dumpNode(p.tree, r.index()), c.dump) << c.source;
    // Diagnostics stay on the parser until they are copied into the tree, a copy
    // `appendProgramNode` would normally make. Without this line `dumpDiagnostics` would see none.
    p.tree.diagnostics = p.diagnostics;
    EXPECT_EQ(zelk::testing::dumpDiagnostics(p.tree), c.diagnostics) << c.source;
    // No `ParseResult` owns this tree, so releasing the arena by hand frees every node and list.
    p.tree.arena.release();
  }
}

// `hasCommaAfter` has to look past the comment to find the comma after `a`, while `b` is followed
// by ']'. Afterwards the lexer position and the current token must be unchanged.
TEST(Patterns, HasCommaAfterLooksWithoutMoving) {
  std::string_view source = "[a /* c */ , b]";
  Parser p;
  initParser(p, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), ParseOptions{});
  startLexer(p, findHashbang(source.data(), static_cast<uint32_t>(source.size())));
  ASSERT_EQ(readFirstToken(p), ErrorCode::none);
  NodeResult r = parseExpression(p, precedence_assignment, expression_flags_default);
  ASSERT_TRUE(r.present());
  ExtraRange elements = fields::array_expression::elements.get(nodeAt(p.tree, r.index()));
  NodeIndex a = p.tree.extra.data[elements.start];
  NodeIndex b = p.tree.extra.data[elements.start + 1];
  uint32_t position = p.lexer.position;
  Token current = p.current;
  EXPECT_TRUE(hasCommaAfter(p, a));
  EXPECT_FALSE(hasCommaAfter(p, b));
  EXPECT_EQ(p.lexer.position, position);
  EXPECT_EQ(p.current.start, current.start);
  EXPECT_EQ(p.current.kind, current.kind);
  p.tree.arena.release();
}

TEST(Patterns, PatchBindingNodeAttachesDecorators) {
  std::string_view source = "@d ...a";
  Parser p;
  initParser(p, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), ParseOptions{});
  // The nodes are built by hand: the decorator goes onto `decorator_stack` and is copied into
  // `extra`, which gives a one-entry range.
  NodeIndex decorator = appendNode(p, NodeKind::decorator, Span{0, 2}).index();
  ASSERT_EQ(pushScratch(p, decorator_stack, decorator), ErrorCode::none);
  ListResult decorators = copyToExtra(p, decorator_stack, 0, 1);
  ASSERT_FALSE(decorators.failed());
  NodeIndex name = appendNode(p, toNode(draft::binding_identifier{}), Span{6, 7}).index();
  NodeIndex rest = appendNode(p, toNode(draft::rest_element{.argument = name}), Span{3, 7}).index();
  NodeIndex other = appendNode(p, NodeKind::identifier_reference, Span{6, 7}).index();
  NodeKind other_kind = nodeAt(p, other).kind;
  // The words of the non-binding node are copied before patching so that any change to them would
  // show up.
  std::vector<uint32_t> other_words(std::begin(nodeAt(p, other).words), std::end(nodeAt(p, other).words));
  patchBindingNode(p, name, decorators.range);
  patchBindingNode(p, rest, decorators.range);
  patchBindingNode(p, other, decorators.range);
  // Patching with an empty range leaves the decorators from the earlier call in place, as the next
  // check shows.
  patchBindingNode(p, rest, ExtraRange{0, 0});  // nothing to attach
  EXPECT_EQ(fields::binding_identifier::decos.get(nodeAt(p, name)), (ExtraRange{decorators.range.start, 1}));
  EXPECT_EQ(fields::rest_element::decos.get(nodeAt(p, rest)), (ExtraRange{decorators.range.start, 1}));
  // The rest element's span is extended to start at the decorator, while the identifier inside it
  // keeps its own span of 6-7.
  EXPECT_EQ(spanAt(p, rest), (Span{0, 7}));  // starts at the decorator now
  EXPECT_EQ(spanAt(p, name), (Span{6, 7}));
  // Not a binding: untouched.
  EXPECT_EQ(nodeAt(p, other).kind, other_kind);
  EXPECT_EQ(std::vector<uint32_t>(std::begin(nodeAt(p, other).words), std::end(nodeAt(p, other).words)), other_words);
  p.tree.arena.release();
}

}  // namespace
}  // namespace zelk
