// Tables for the JSX parser: elements, fragments, names, attributes and
// children with their diagnostics; then what the dump does not show: spans,
// pooled against source texts, labels, the collected token list, nesting
// and allocation failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelk/lexer/token.h"
#include "zelk/parser/driver.h"
#include "zelk/parser/grammar.h"
#include "zelk/testing/failure_injection.h"
#include "zelk/testing/parse_cases.h"
#include "zelk/testing/test_allocator.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

using testing::CaseOptions;
using testing::expectParseCases;
using testing::ParsedTree;
using testing::statementOf;

// Dump builders: the shapes of the JSX kinds.
std::string id(const std::string& n) { return "(jsx_identifier '" + n + "')"; }
// A namespaced name dumps as two plain identifiers under one node: ns("x", "y") gives
// "(jsx_namespaced_name (jsx_identifier 'x') (jsx_identifier 'y'))", which is what `<x:y>` parses
// to.
std::string ns(const std::string& a, const std::string& b) {
  return "(jsx_namespaced_name " + id(a) + " " + id(b) + ")";
}
// The object is already a dump and the property is always a plain identifier, so chains nest to
// the left: mem(mem(id("a"), "b"), "c") is the name `a.b.c`.
std::string mem(const std::string& object, const std::string& property) {
  return "(jsx_member_expression " + object + " " + id(property) + ")";
}
// The `_` after the name is the absent type-argument list. A self-closing element has an empty
// children list and `_` for the missing closing element. Callers join several attributes with
// spaces.
std::string selfClosing(const std::string& name, const std::string& attributes = "") {
  return "(jsx_element (jsx_opening_element " + name + " _ [" + attributes + "] self_closing) [] _)";
}
// An empty closing_name means the closing tag repeats the opening name. Only the mismatch cases
// pass a different one, such as id("b") for `<a></b>`.
std::string element(const std::string& name, const std::string& attributes, const std::string& children,
                    const std::string& closing_name = "") {
  return "(jsx_element (jsx_opening_element " + name + " _ [" + attributes + "]) [" + children +
         "] (jsx_closing_element " + (closing_name.empty() ? name : closing_name) + "))";
}
// A fragment always has both its opening and closing parts, so only the children vary.
std::string fragment(const std::string& children) {
  return "(jsx_fragment (jsx_opening_fragment) [" + children + "] (jsx_closing_fragment))";
}
// The value is the decoded text and raw is the source slice. Left empty, raw equals the value, so
// only entity cases pass both, as in text("<", "&lt;").
std::string text(const std::string& value, const std::string& raw = "") {
  return "(jsx_text '" + value + "' '" + (raw.empty() ? value : raw) + "')";
}
// The default `_` is how an attribute without `=` dumps, as for `b` in `<a b />`.
std::string attr(const std::string& name, const std::string& value = "_") {
  return "(jsx_attribute " + name + " " + value + ")";
}
// Wraps an expression dump as the node that `{...}` produces in attributes and children.
std::string container(const std::string& expression) { return "(jsx_expression_container " + expression + ")"; }
// What an empty `{}`, or one holding only a comment, dumps as among children. As an attribute
// value the same input is a diagnostic instead.
const std::string kEmpty = container("(jsx_empty_expression)");

// Plain JSX: `<` after a tag name never starts type arguments, and no generic arrow is tried.
CaseOptions jsx() {
  CaseOptions o;
  o.language = Language::jsx;
  return o;
}
// TSX: a `<` operand may be a generic arrow or a tag with type arguments; the TypeScriptJsx cases
// depend on this.
CaseOptions tsx() {
  CaseOptions o;
  o.language = Language::tsx;
  return o;
}

// Each case is the source, the expected statement dump and the expected diagnostics, where ""
// means none. The last case shows that after `</a>` the ordinary scanner resumes, so `/x/g` is two
// divisions, not a regular expression.
TEST(Jsx, ElementsAndFragments) {
  const std::string a = id("a");
  expectParseCases(
      {
          {"<></>", statementOf(fragment("")), ""},
          {"< >x</ >", statementOf(fragment(text("x"))), ""},
          {"</* c */>x</ /**/>", statementOf(fragment(text("x"))), ""},
          {"<a/>", statementOf(selfClosing(a)), ""},
          {"<a />", statementOf(selfClosing(a)), ""},
          {"<a></a>", statementOf(element(a, "", "")), ""},
          {"<a.b></a.b>", statementOf(element(mem(id("a"), "b"), "", "")), ""},
          {"<a.b.c />", statementOf(selfClosing(mem(mem(id("a"), "b"), "c"))), ""},
          {"<x:y></x:y>", statementOf(element(ns("x", "y"), "", "")), ""},
          {"<data-x-1 />", statementOf(selfClosing(id("data-x-1"))), ""},
          {"<class if />", statementOf(selfClosing(id("class"), attr(id("if")))), ""},
          {"<a><b/>text</a>", statementOf(element(a, "", selfClosing(id("b")) + " " + text("text"))), ""},
          {"<a><></><b></b></a>", statementOf(element(a, "", fragment("") + " " + element(id("b"), "", ""))), ""},
          {"<a>\n  <b />\n</a>",
           statementOf(element(a, "", text("\n  ") + " " + selfClosing(id("b")) + " " + text("\n"))), ""},
          // An element is an operand like any other.
          {"x = <a/>;", statementOf("(assignment_expression x " + selfClosing(a) + " =)"), ""},
          {"<a/> < <b/>", statementOf("(binary_expression " + selfClosing(a) + " " + selfClosing(id("b")) + " <)"), ""},
          {"f(<a/>, <></>)", statementOf("(call_expression f _ [" + selfClosing(a) + " " + fragment("") + "])"), ""},
          {"<a/>.b", statementOf("(member_expression " + selfClosing(a) + " (identifier_name 'b'))"), ""},
          {"<a></a>\n/x/g", statementOf("(binary_expression (binary_expression " + element(a, "", "") + " x /) g /)"),
           ""},
      },
      jsx());
}

// Diagnostics read "message [hint] @start-end" in byte offsets. In `<a></b>` the closing name `b`
// sits at 5..6. In `<a>text` the report lands at 7..7, the zero-width end of file.
TEST(Jsx, ElementDiagnostics) {
  const std::string mismatch = "Expected corresponding JSX closing tag for ";
  // Several cases expect "" for the statements: those sources build no statement, only the
  // diagnostic.
  expectParseCases(
      {
          // A mismatch is reported at the closing name, and the element is built.
          {"<a></b>", statementOf(element(id("a"), "", "", id("b"))),
           mismatch + "'<a>', but found '</b>' [Rename the closing tag to '</a>'] @5-6"},
          {"<a.b></a.c>", statementOf(element(mem(id("a"), "b"), "", "", mem(id("a"), "c"))),
           mismatch + "'<a.b>', but found '</a.c>' [Rename the closing tag to '</a.b>'] @7-10"},
          {"<a.b></x.b>", statementOf(element(mem(id("a"), "b"), "", "", mem(id("x"), "b"))),
           mismatch + "'<a.b>', but found '</x.b>' [Rename the closing tag to '</a.b>'] @7-10"},
          {"<x:y></y>", statementOf(element(ns("x", "y"), "", "", id("y"))),
           mismatch + "'<x:y>', but found '</y>' [Rename the closing tag to '</x:y>'] @7-8"},
          {"<x:y></x:z>", statementOf(element(ns("x", "y"), "", "", ns("x", "z"))),
           mismatch + "'<x:y>', but found '</x:z>' [Rename the closing tag to '</x:y>'] @7-10"},
          {"<a.b></a>", statementOf(element(mem(id("a"), "b"), "", "", id("a"))),
           mismatch + "'<a.b>', but found '</a>' [Rename the closing tag to '</a.b>'] @7-8"},
          // Unclosed: at the token that ended the children.
          {"<a>text", "", "JSX element 'a' has no corresponding closing tag [Add '</a>' to close the element] @7-7"},
          {"<a.b-c>x", "",
           "JSX element 'a.b-c' has no corresponding closing tag [Add '</a.b-c>' to close the element] @8-8"},
          {"<a>x >= y</a>", "",
           "JSX element 'a' has no corresponding closing tag [Add '</a>' to close the element] @5-7"},
          {"<>text</a>", "",
           "Expected corresponding closing tag for JSX fragment, but found 'a' [Close the fragment with '</>'] @8-9"},
          {"<>text", "",
           "Expected corresponding closing tag for JSX fragment, but found end of file "
           "[Close the fragment with '</>'] @6-6"},
          {"<a></>", "",
           "Expected a JSX element name, but found '>' [Start the tag name with a letter, '_', or '$'] @5-6"},
          {"<1/>", "",
           "Expected a JSX element name, but found '1' [Start the tag name with a letter, '_', or '$'] @1-2"},
          // "#" starts a private name, never a JSX name.
          {"x = <#J/>", "", "Expected a JSX name, but found '#J' [Start the name with a letter, '_', or '$'] @5-7"},
          {"<a #b />", "", "Expected a JSX name, but found '#b' [Start the name with a letter, '_', or '$'] @3-5"},
          {"<a:#b />", "", "Expected a JSX name, but found '#b' [Start the name with a letter, '_', or '$'] @3-5"},
          {"<a:/>", "",
           "Expected an identifier after ':' in the element name, but found '/' "
           "[Write a namespaced name as 'namespace:name'] @3-4"},
          {"<a./>", "",
           "Expected an identifier after '.' in the element name, but found '/' "
           "[Write a member name as 'object.property'] @3-4"},
          // `a:b` is the whole name; the `.` then ends the attributes.
          {"<a:b.c />", "", "Expected '>' to end the JSX opening tag, but found '.' @4-5"},
          {"<a / >", statementOf(selfClosing(id("a"))), ""},
          {"<a / b>", "", "Expected '>' to end the JSX opening tag, but found 'b' @5-6"},
          {"<a b", "", "Expected '>' to end the JSX opening tag, but found end of file @4-4"},
          {"<a></a b>", "", "Expected '>' to end the JSX closing tag, but found 'b' @7-8"},
          // Type arguments exist only in TypeScript.
          {"<C<T> prop />", "", "Expected '>' to end the JSX opening tag, but found '<' @2-3"},
          // Scanner errors inside a tag.
          {"<\\u0061 />", "",
           "JSX tag names cannot start with a backslash [Write the tag name without escape sequences] @1-2"},
          {"<a\\u0061 />", "",
           "JSX tag names cannot contain escape sequences [Write the character itself instead of the escape] @2-3"},
      },
      jsx());
}

// Attribute values may be strings, braced expressions or bare elements and fragments. A bare
// identifier such as `b=c` is rejected.
TEST(Jsx, Attributes) {
  const std::string a = id("a");
  // In `<a b=<c>x</c>></a>` the nested element's last `>` is followed directly by the outer tag's
  // `>`, so the attribute-value ending must keep JSX mode on.
  expectParseCases(
      {
          {"<a b />", statementOf(selfClosing(a, attr(id("b")))), ""},
          {"<a b=\"plain\" c='q' />",
           statementOf(selfClosing(a, attr(id("b"), "\"plain\"") + " " + attr(id("c"), "'q'"))), ""},
          // No escapes in attribute strings: a backslash is text.
          {"<a b=\"x\\\" />", statementOf(selfClosing(a, attr(id("b"), "\"x\\\""))), ""},
          {"<a b={c} />", statementOf(selfClosing(a, attr(id("b"), container("c")))), ""},
          {"<a b={c, d} />", "", "Expected '}' to close the JSX expression, but found ',' @7-8"},
          {"<a b={x > y} c />",
           statementOf(selfClosing(a, attr(id("b"), container("(binary_expression x y >)")) + " " + attr(id("c")))),
           ""},
          {"<a b={<c/>} />", statementOf(selfClosing(a, attr(id("b"), container(selfClosing(id("c")))))), ""},
          {"<a b=<c/> />", statementOf(selfClosing(a, attr(id("b"), selfClosing(id("c"))))), ""},
          {"<a b=<></> c/>", statementOf(selfClosing(a, attr(id("b"), fragment("")) + " " + attr(id("c")))), ""},
          {"<a b=<c>x</c>></a>", statementOf(element(a, attr(id("b"), element(id("c"), "", text("x"))), "")), ""},
          {"<a x:y=\"1\" />", statementOf(selfClosing(a, attr(ns("x", "y"), "\"1\""))), ""},
          {"<a {...p} {...q.r} />",
           statementOf(selfClosing(a,
                                   "(jsx_spread_attribute p) (jsx_spread_attribute (member_expression q "
                                   "(identifier_name 'r')))")),
           ""},
          {"<a data-x aria-y=\"z\" />",
           statementOf(selfClosing(a, attr(id("data-x")) + " " + attr(id("aria-y"), "\"z\""))), ""},
          // A `.` after an attribute name ends the attributes.
          {"<a b.c=\"1\" />", "", "Expected '>' to end the JSX opening tag, but found '.' @4-5"},
          {"<a b={} />", "",
           "A JSX attribute value cannot be an empty expression "
           "[Add an expression inside the braces, or use a string] @5-7"},
          {"<a b={/* c */} />", "",
           "A JSX attribute value cannot be an empty expression "
           "[Add an expression inside the braces, or use a string] @5-14"},
          {"<a {p} />", "",
           "Expected '...' after '{' in the JSX attributes, but found 'p' [Write a spread attribute as '{...props}'] "
           "@4-5"},
          {"<a {...p q} />", "", "Expected '}' to close the JSX spread attribute, but found 'q' @9-10"},
          {"<a b=c />", "",
           "Expected an attribute value, but found 'c' [Use a string, an expression in braces, or a JSX element] @5-6"},
          {"<a x:=\"1\" />", "",
           "Expected an identifier after ':' in the attribute name, but found '=' "
           "[Write a namespaced name as 'namespace:name'] @5-6"},
          {"<a b=\"x />", "", "Unterminated string literal [Add a closing quote to end the string] @10-10"},
      },
      jsx());
}

// Children mix text, containers, spread children and nested elements. Each child becomes its own
// list item, so `x{y}z` gives three children.
TEST(Jsx, Children) {
  const std::string a = id("a");
  // In `<a>x > y</a>` the stray `>` splits the text into two jsx_text nodes, "x " and " y". In
  // `<a>}</a>` nothing is left around the `}`, so the children list is empty.
  expectParseCases(
      {
          {"<a></a>", statementOf(element(a, "", "")), ""},
          {"<a>  </a>", statementOf(element(a, "", text("  "))), ""},
          {"<a>{}</a>", statementOf(element(a, "", kEmpty)), ""},
          {"<a>{/* c */}</a>", statementOf(element(a, "", kEmpty)), ""},
          {"<a>{b}{c + 1}</a>",
           statementOf(element(a, "", container("b") + " " + container("(binary_expression c 1 +)"))), ""},
          {"<a>{...b}</a>", statementOf(element(a, "", "(jsx_spread_child b)")), ""},
          {"<a>x{y}z</a>", statementOf(element(a, "", text("x") + " " + container("y") + " " + text("z"))), ""},
          // Text is raw: no comments, strings or escapes in it.
          {"<a>// x /* y */ 'z' \\n</a>", statementOf(element(a, "", text("// x /* y */ 'z' \\n"))), ""},
          {"<a><b><c/></b></a>", statementOf(element(a, "", element(id("b"), "", selfClosing(id("c"))))), ""},
          {"<a>{<b/>}</a>", statementOf(element(a, "", container(selfClosing(id("b"))))), ""},
          // `>` and `}` in text are reported and skipped; the text goes on.
          {"<a>x > y</a>", statementOf(element(a, "", text("x ") + " " + text(" y"))),
           "Unexpected token '>' in JSX text [Write {'>'} or '&gt;' instead] @5-6"},
          {"<a>}</a>", statementOf(element(a, "", "")),
           "Unexpected token '}' in JSX text [Write {'}'} or '&rbrace;' instead] @3-4"},
          {"<a>{b)</a>", "", "Expected '}' to close the JSX expression, but found ')' @5-6"},
          // `<` after an expression is an operator: `b < /a>/` is a regular expression.
          {"<a>{b</a>", "",
           "Unterminated regular expression literal [Add a closing '/' to end the regular expression, followed by any "
           "flags] @9-9"},
          {"<a>{...b)</a>", "", "Expected '}' to close the JSX spread child, but found ')' @8-9"},
          {"<a>{,}</a>", "", "Expected an expression, but found ',' @4-5"},
          // Not an HTML-like comment, also in a script.
          {"<a><!--x--></a>", "",
           "Expected a JSX element name, but found '!' [Start the tag name with a letter, '_', or '$'] @4-5"},
      },
      jsx());
}

// Text children decode character references, so the value differs from raw. The attribute strings
// here dump only their raw source, and `&nbsp` without `;` and the unknown `&bogus;` are kept as
// written.
TEST(Jsx, EntitiesInTextAndStrings) {
  const std::string a = id("a");
  // Decoding `x &amp;&amp; &#123;&#x7D; &nbsp` gives "x && {} &nbsp": named and decimal or hex
  // numeric references are replaced, and the unterminated one stays.
  expectParseCases(
      {
          {"<a>&lt;</a>", statementOf(element(a, "", text("<", "&lt;"))), ""},
          {"<a>x &amp;&amp; &#123;&#x7D; &nbsp</a>",
           statementOf(element(a, "", text("x && {} &nbsp", "x &amp;&amp; &#123;&#x7D; &nbsp"))), ""},
          {"<a b=\"x &amp; y\" />", statementOf(selfClosing(a, attr(id("b"), "\"x &amp; y\""))), ""},
          {"<a b='&bogus;' />", statementOf(selfClosing(a, attr(id("b"), "'&bogus;'"))), ""},
      },
      jsx());
}

// Wraps the type dumps as a type argument list, such as the `<T>` in `<C<T> prop />`.
std::string targs(const std::string& types) { return "(ts_type_argument_list [" + types + "])"; }
// The shape of `<...>(y) => y` parsed as a generic arrow: the given type parameter, one parameter
// `y` and the expression body `y`. Only the type parameter varies between cases.
std::string arrow(const std::string& type_parameter) {
  return "(arrow_function (ts_type_parameter_list [" + type_parameter +
         "]) (formal_parameters [(formal_parameter (binding_identifier 'y' [] _))] _ kind=2) _ y expression_body)";
}

// The generic-arrow cases differ only in what follows `T`: a comma, a default or `extends` makes
// an arrow, while a bare `<T>` or `<const T>` is a tag. `extends` directly before `>`, `=` or `/>`
// is an attribute name.
TEST(Jsx, TypeScriptJsx) {
  // In tsx a `<` operand is JSX once the generic arrow has been ruled out;
  // in a left-hand-side position JSX must be parenthesised.
  const std::string a = id("a");
  // All of these run as tsx, so `<C<T>` reads type arguments after the name, which the jsx run
  // rejects at the second `<`.
  expectParseCases(
      {
          {"x = <a>{b}</a>;", statementOf("(assignment_expression x " + element(a, "", container("b")) + " =)"), ""},
          {"(<a/>)", statementOf(selfClosing(a)), ""},
          // Type arguments after the name; the token after them is scanned
          // again as tag contents (`>>` closes the list and the tag).
          {"<C<T> prop />",
           statementOf("(jsx_element (jsx_opening_element " + id("C") + " " + targs("(ts_type_reference T _)") + " [" +
                       attr(id("prop")) + "] self_closing) [] _)"),
           ""},
          {"<C<T>></C>",
           statementOf("(jsx_element (jsx_opening_element " + id("C") + " " + targs("(ts_type_reference T _)") +
                       " []) [] (jsx_closing_element " + id("C") + "))"),
           ""},
          {"<C<T<U>>/>",
           statementOf("(jsx_element (jsx_opening_element " + id("C") + " " +
                       targs("(ts_type_reference T " + targs("(ts_type_reference U _)") + ")") +
                       " [] self_closing) [] _)"),
           ""},
          // A list that does not close leaves the element without type arguments.
          {"<C<T\n/>", statementOf(selfClosing(id("C"))),
           "Expected '>' to close the type argument list, but found '/' "
           "[Check that every '<' in the type has a matching '>'] @5-6"},
          // The generic arrow is tried first; JSX when it fails.
          {"x = <T,>(y) => y",
           statementOf("(assignment_expression x " + arrow("(ts_type_parameter (binding_identifier 'T' [] _) _ _)") +
                       " =)"),
           ""},
          {"x = <T = U>(y) => y",
           statementOf("(assignment_expression x " +
                       arrow("(ts_type_parameter (binding_identifier 'T' [] _) _ (ts_type_reference U _))") + " =)"),
           ""},
          {"x = <T extends U>(y) => y",
           statementOf("(assignment_expression x " +
                       arrow("(ts_type_parameter (binding_identifier 'T' [] _) (ts_type_reference U _) _)") + " =)"),
           ""},
          {"x = <const T,>(y) => y",
           statementOf("(assignment_expression x " +
                       arrow("(ts_type_parameter (binding_identifier 'T' [] _) _ _ const_)") + " =)"),
           ""},
          // Without a comma, default or constraint the `<T>` is a tag, here
          // one that never closes.
          {"x = <T>(y) => y", "",
           "Unexpected token '>' in JSX text [Write {'>'} or '&gt;' instead] @12-13 | JSX element 'T' has no "
           "corresponding closing tag [Add '</T>' to close the element] @15-15"},
          {"<T>(a: T): T => a;", "",
           "Unexpected token '>' in JSX text [Write {'>'} or '&gt;' instead] @14-15 | JSX element 'T' has no "
           "corresponding closing tag [Add '</T>' to close the element] @18-18"},
          {"x = <const T>(y) => y", "",
           "Unexpected token '>' in JSX text [Write {'>'} or '&gt;' instead] @18-19 | JSX element 'const' has no "
           "corresponding closing tag [Add '</const>' to close the element] @21-21"},
          // `extends` as an attribute name.
          {"(<T extends>x</T>)", statementOf(element(id("T"), attr(id("extends")), text("x"))), ""},
          {"(<T extends={1} />)", statementOf(selfClosing(id("T"), attr(id("extends"), container("1")))), ""},
          {"(<T extends/>)", statementOf(selfClosing(id("T"), attr(id("extends")))), ""},
          {"x = <div>(y) => y</div>",
           statementOf("(assignment_expression x " + element(id("div"), "", text("(y) =") + " " + text(" y")) + " =)"),
           "Unexpected token '>' in JSX text [Write {'>'} or '&gt;' instead] @14-15"},
          {"new <a/>", statementOf("(new_expression " + selfClosing(a) + " _ [])"),
           "JSX expressions must be parenthesized in this position in TypeScript "
           "[Wrap the JSX expression in parentheses] @4-8"},
      },
      tsx());
}

// ---------------------------------------------------------------------------
// What the dump does not show

TEST(Jsx, ElementSpansAndPayload) {
  // 0         1
  // 0123456789012345678
  // <a b="1">x<c/></a>;
  ParsedTree t("<a b=\"1\">x<c/></a>;", jsx());
  // A parse error here would mean a failure such as out_of_memory rather than a diagnostic; every
  // span below assumes a completed tree.
  ASSERT_EQ(t.error(), ErrorCode::none);
  // The expression of the single statement; the trailing `;` at 18 is not part of it.
  NodeIndex el = t.expression();
  ASSERT_EQ(t.node(el).kind, NodeKind::jsx_element);
  // The element runs from `<` at 0 to just past the `>` of `</a>`, so 0..18, and the `;` is
  // excluded.
  EXPECT_EQ(t.span(el), (Span{0, 18}));
  NodeIndex opening = fields::jsx_element::opening_element.get(t.node(el));
  // The opening tag `<a b="1">` ends just past its `>` at 8.
  EXPECT_EQ(t.span(opening), (Span{0, 9}));
  EXPECT_FALSE(fields::jsx_opening_element::self_closing.get(t.node(opening)));
  // Plain JSX never fills the type-argument slot.
  EXPECT_EQ(fields::jsx_opening_element::targs.get(t.node(opening)), node_none);
  ExtraRange attributes = fields::jsx_opening_element::attributes.get(t.node(opening));
  ASSERT_EQ(attributes.count, 1u);
  NodeIndex b = t.listItem(attributes, 0);
  // An attribute spans its name and value, `b="1"` at 3..8.
  EXPECT_EQ(t.span(b), (Span{3, 8}));
  NodeIndex value = fields::jsx_attribute::value.get(t.node(b));
  // The string value includes its quotes: `"1"` at 5..8.
  EXPECT_EQ(t.span(value), (Span{5, 8}));
  ExtraRange children = fields::jsx_element::children.get(t.node(el));
  ASSERT_EQ(children.count, 2u);
  // The text `x` is one byte at 9..10, between the two tags.
  EXPECT_EQ(t.span(t.listItem(children, 0)), (Span{9, 10}));
  NodeIndex c = t.listItem(children, 1);
  // `<c/>` spans 10..14. With no children and no closing element, its opening element covers
  // exactly the same bytes.
  EXPECT_EQ(t.span(c), (Span{10, 14}));
  EXPECT_EQ(t.span(fields::jsx_element::opening_element.get(t.node(c))), (Span{10, 14}));
  NodeIndex closing = fields::jsx_element::closing_element.get(t.node(el));
  // The closing element `</a>` spans 14..18, and the name inside it only `a` at 16..17.
  EXPECT_EQ(t.span(closing), (Span{14, 18}));
  EXPECT_EQ(t.span(fields::jsx_closing_element::name.get(t.node(closing))), (Span{16, 17}));

  // A self-closing element: empty children range (0, 0), no closing element.
  ParsedTree s("x = <a.b />", jsx());
  // `x = <a.b />` is an assignment, so the element is its value rather than the statement's
  // expression.
  NodeIndex self = fields::assignment_expression::value.get(s.node(s.expression()));
  // From `<` at 4 to past `/>` at the end of the 11-byte source.
  EXPECT_EQ(s.span(self), (Span{4, 11}));
  // Self-closing elements store the children list as ExtraRange{0, 0}, not merely any range with
  // count 0.
  EXPECT_EQ(fields::jsx_element::children.get(s.node(self)), (ExtraRange{0, 0}));
  EXPECT_EQ(fields::jsx_element::closing_element.get(s.node(self)), node_none);
  NodeIndex name =
      fields::jsx_opening_element::name.get(s.node(fields::jsx_element::opening_element.get(s.node(self))));
  // The member name `a.b` covers 5..8, excluding the space before `/>`.
  EXPECT_EQ(s.span(name), (Span{5, 8}));
}

// The spaces inside `< >` and `</ >` belong to the fragment's opening and closing parts, and empty
// containers still span their braces.
TEST(Jsx, FragmentAndContainerSpans) {
  // 0         1
  // 0123456789012345
  // < >{}{/**/}</ >
  ParsedTree t("< >{}{/**/}</ >", jsx());
  NodeIndex f = t.expression();
  ASSERT_EQ(t.node(f).kind, NodeKind::jsx_fragment);
  // The fragment covers the whole 15-byte source.
  EXPECT_EQ(t.span(f), (Span{0, 15}));
  // `< >` with its inner space is 0..3.
  EXPECT_EQ(t.span(fields::jsx_fragment::opening_fragment.get(t.node(f))), (Span{0, 3}));
  // `</ >` starts right after the second container, at 11..15.
  EXPECT_EQ(t.span(fields::jsx_fragment::closing_fragment.get(t.node(f))), (Span{11, 15}));
  ExtraRange children = fields::jsx_fragment::children.get(t.node(f));
  ASSERT_EQ(children.count, 2u);
  NodeIndex first = t.listItem(children, 0);
  // The first child `{}` covers its braces, 3..5.
  EXPECT_EQ(t.span(first), (Span{3, 5}));
  // An empty expression with nothing between the braces is zero-width, at 4..4 just after `{`.
  EXPECT_EQ(t.span(fields::jsx_expression_container::expression.get(t.node(first))), (Span{4, 4}));
  NodeIndex second = t.listItem(children, 1);
  EXPECT_EQ(t.span(second), (Span{5, 11}));
  // Here the empty expression spans the comment between the braces, 6..10, not zero width.
  EXPECT_EQ(t.span(fields::jsx_expression_container::expression.get(t.node(second))), (Span{6, 10}));
}

// A value is interned only when the source contains `&`; otherwise the value is a source span next
// to the raw one.
TEST(Jsx, TextValuesArePooledOnlyWithAmpersand) {
  // 0         1         2
  // 0123456789012345678901234567
  // <a b="x &amp; y" c="plain">&lt;</a>
  ParsedTree t("<a b=\"x &amp; y\" c=\"plain\">&lt;</a>", jsx());
  // This source decodes in two places: the `b` string and the `&lt;` child. The `c` string
  // contains no `&`.
  NodeIndex el = t.expression();
  NodeIndex opening = fields::jsx_element::opening_element.get(t.node(el));
  ExtraRange attributes = fields::jsx_opening_element::attributes.get(t.node(opening));
  ASSERT_EQ(attributes.count, 2u);
  const Node& b = t.node(fields::jsx_attribute::value.get(t.node(t.listItem(attributes, 0))));
  ASSERT_EQ(b.kind, NodeKind::string_literal);
  // `x &amp; y` decodes to "x & y", which is not a slice of the source and so must be interned.
  EXPECT_TRUE(t.pooled(fields::string_literal::value.get(b)));
  EXPECT_EQ(t.text(fields::string_literal::value.get(b)), "x & y");
  // Raw keeps the quoted source, 5..16, even though the value is pooled.
  EXPECT_EQ(fields::string_literal::raw.get(b), (StringRef{5, 16}));
  const Node& c = t.node(fields::jsx_attribute::value.get(t.node(t.listItem(attributes, 1))));
  // Without `&` the value is the unquoted source slice, 20..25, and raw adds the quotes, 19..26.
  EXPECT_EQ(fields::string_literal::value.get(c), (StringRef{20, 25}));
  EXPECT_EQ(fields::string_literal::raw.get(c), (StringRef{19, 26}));

  ExtraRange children = fields::jsx_element::children.get(t.node(el));
  ASSERT_EQ(children.count, 1u);
  const Node& lt = t.node(t.listItem(children, 0));
  EXPECT_TRUE(t.pooled(fields::jsx_text::value.get(lt)));
  EXPECT_EQ(t.text(fields::jsx_text::value.get(lt)), "<");
  // `&lt;` sits at 27..31 and decodes to "<".
  EXPECT_EQ(fields::jsx_text::raw.get(lt), (StringRef{27, 31}));

  // A `&` that decodes to nothing else is pooled all the same; text
  // without one keeps the source span.
  ParsedTree u("<a>x & y</a>", jsx());
  // A lone `&` followed by a space decodes to itself, yet its text is still pooled because an `&`
  // was present.
  const Node& amp = u.node(u.listItem(fields::jsx_element::children.get(u.node(u.expression())), 0));
  EXPECT_TRUE(u.pooled(fields::jsx_text::value.get(amp)));
  EXPECT_EQ(u.text(fields::jsx_text::value.get(amp)), "x & y");
  ParsedTree v("<a>plain text that runs on for more than sixteen bytes</a>", jsx());
  // Over sixteen bytes of text with no `&`, value and raw are the same source ref and nothing is
  // pooled.
  const Node& plain = v.node(v.listItem(fields::jsx_element::children.get(v.node(v.expression())), 0));
  EXPECT_EQ(fields::jsx_text::value.get(plain), fields::jsx_text::raw.get(plain));
  EXPECT_FALSE(v.pooled(fields::jsx_text::value.get(plain)));
}

// Tag diagnostics carry one label, "opening tag", on the opening name. In `<p><a.b></p>` the last
// diagnostic sits at end of file, 12..12, and is labelled at `p`, 1..2, so the outer element is
// the one reported unclosed.
TEST(Jsx, OpeningTagLabels) {
  struct Case {
    const char* source;
    Span diagnostic;
    Span label;
  };
  for (const Case& c : {Case{"<a></b>", {5, 6}, {1, 2}}, Case{"<x:y>\n</y>", {8, 9}, {1, 4}},
                        Case{"<a.b>text", {9, 9}, {1, 4}}, Case{"<p><a.b></p>", {12, 12}, {1, 2}}}) {
    ParsedTree t(c.source, jsx());
    // These sources produce diagnostics, not a parse failure, so the error must stay none.
    ASSERT_EQ(t.error(), ErrorCode::none) << c.source;
    ASSERT_GE(t.tree().diagnostics.length, 1u) << c.source;
    // Some sources yield more than one diagnostic, so each case checks only the last.
    const Diagnostic& d = t.tree().diagnostics.data[t.tree().diagnostics.length - 1];
    EXPECT_EQ(d.span, c.diagnostic) << c.source;
    ASSERT_EQ(d.label_count, 1u) << c.source;
    EXPECT_EQ(d.labels[0].text, "opening tag") << c.source;
    EXPECT_EQ(d.labels[0].span, c.label) << c.source;
  }
}

// Renders each collected token as its source slice in backticks, with end of file as <eof>. Text
// tokens keep their whitespace, such as `x `.
std::string collectedTokens(std::string_view source, Language language = Language::jsx) {
  // collect_tokens makes the tree keep every scanned token, including those from JSX mode.
  ParsedTree t(source, CaseOptions{.language = language, .collect_tokens = true});
  std::string texts;
  for (uint32_t i = 0; i < t.tree().token_count; ++i) {
    const Token& token = t.tree().tokens[i];
    if (i != 0) texts += ' ';
    // Slicing uses the token's start and end offsets, so a token with a wrong span shows up as
    // wrong text.
    texts += token.kind == tok::eof ? std::string("<eof>")
                                    : "`" + std::string(source.substr(token.start, token.end - token.start)) + "`";
  }
  return texts;
}

// Each source token appears once and in source order, even where the scanner restarts in JSX mode
// after a tag or a type-argument list.
TEST(Jsx, CollectedTokensAppearOnceInOrder) {
  // `...` inside braces and `"1"` as an attribute string are single tokens, and `x` between tags
  // is one text token.
  EXPECT_EQ(collectedTokens("<a b=\"1\" {...c}>x{y}<d/></a>;"),
            "`<` `a` `b` `=` `\"1\"` `{` `...` `c` `}` `>` `x` `{` `y` `}` `<` `d` `/` `>` `<` `/` `a` `>` `;` <eof>");
  // `a-b` and `c-d` are one name token each, while `:` stays a separate token.
  EXPECT_EQ(collectedTokens("<><a-b:c-d/></>"), "`<` `>` `<` `a-b` `:` `c-d` `/` `>` `<` `/` `>` <eof>");
  // The stray `>` in text is its own token between the two text tokens, matching the two jsx_text
  // children.
  EXPECT_EQ(collectedTokens("<a>x > y</a>"), "`<` `a` `>` `x ` `>` ` y` `<` `/` `a` `>` <eof>");
  EXPECT_EQ(collectedTokens("<a b=<c/> d={<e></e>}></a>"),
            "`<` `a` `b` `=` `<` `c` `/` `>` `d` `=` `{` `<` `e` `>` `<` `/` `e` `>` `}` `>` `<` `/` `a` `>` <eof>");
  // In tsx the `>>` after `<C<T` arrives as two `>` tokens, one closing the type list and one
  // closing the tag.
  EXPECT_EQ(collectedTokens("<C<T>>x</C>;<D<U> v/>", Language::tsx),
            "`<` `C` `<` `T` `>` `>` `x` `<` `/` `C` `>` `;` `<` `D` `<` `U` `>` `v` `/` `>` <eof>");
  // After `</a>` the newline is skipped and `x` comes from the ordinary scanner.
  EXPECT_EQ(collectedTokens("<a>{}{...b}</a>\nx"), "`<` `a` `>` `{` `}` `{` `...` `b` `}` `<` `/` `a` `>` `x` <eof>");
}

// `>>1` right after `</a-b>` must scan as shift_right and then a number. This shows that the
// operand ending returns to the ordinary scanner at once.
TEST(Jsx, TokenKindsInsideAndOutsideTags) {
  // Tag contents are scanned in JSX mode; text is one jsx_text_token; the
  // token after the element comes from the ordinary scanner again.
  ParsedTree t("<a-b c>t</a-b>>>1", CaseOptions{.language = Language::jsx, .collect_tokens = true});
  std::vector<TokenKind> kinds;
  for (uint32_t i = 0; i < t.tree().token_count; ++i) kinds.push_back(t.tree().tokens[i].kind);
  // `a-b`, `c` and the closing `a-b` are all jsx_identifier_token, while the `<`, `>` and `/`
  // punctuation keeps its ordinary kinds.
  std::vector<TokenKind> expected{tok::less_than,    tok::jsx_identifier_token, tok::jsx_identifier_token,
                                  tok::greater_than, tok::jsx_text_token,       tok::less_than,
                                  tok::slash,        tok::jsx_identifier_token, tok::greater_than,
                                  tok::shift_right,  tok::numeric_decimal,      tok::eof};
  EXPECT_EQ(kinds, expected);
}

TEST(Jsx, LongSourcesTakeTheSameRoute) {
  // Past 80 bytes the fast path runs outside tags; inside them it must not.
  std::string padding(100, ' ');
  std::string source = "x = <a b={c}>text{d}<e-f g=\"&amp;\"/></a>;" + padding;
  testing::ParsedCase parsed = testing::parseCase(source, jsx());
  // With the padding, the result must match the short form exactly: no diagnostics and the same
  // tree.
  EXPECT_EQ(parsed.diagnostics, "");
  EXPECT_EQ(parsed.statements, statementOf("(assignment_expression x " +
                                           element(id("a"), attr(id("b"), container("c")),
                                                   text("text") + " " + container("d") + " " +
                                                       selfClosing(id("e-f"), attr(id("g"), "\"&amp;\""))) +
                                           " =)"));
}

// Three ways to nest, each repeated 300 times: children, bare attribute values and braced
// attribute values. The first diagnostic is the nesting message, and the parse still ends without
// an error code.
TEST(Jsx, NestingLimit) {
  // Children and attribute values each take one level per element.
  for (const char* open : {"<a>", "<a b=", "<a b={"}) {
    std::string source;
    for (int i = 0; i < 300; ++i) source += open;
    ParsedTree t(source, jsx());
    ASSERT_EQ(t.error(), ErrorCode::none) << open;
    ASSERT_GE(t.tree().diagnostics.length, 1u) << open;
    EXPECT_EQ(t.tree().diagnostics.data[0].message, "Code is nested too deeply to parse") << open;
  }
  // Just below the limit a deep element parses.
  std::string source;
  // One hundred nested elements, closed in order, stay under the limit and give no diagnostics.
  for (int i = 0; i < 100; ++i) source += "<a>";
  for (int i = 0; i < 100; ++i) source += "</a>";
  testing::ParsedCase parsed = testing::parseCase(source, jsx());
  EXPECT_EQ(parsed.diagnostics, "");
}

// 5000 `.b` segments make a name that would be deep if compared node by node, so the comparison
// must walk it without growing the stack.
TEST(Jsx, LongMemberNamesCompareWithoutRecursion) {
  // Checked on the tree, not through the (recursive) dump.
  std::string name = "a";
  // `a.b.b…` with 5000 segments builds a member-expression chain 5000 levels deep on its left
  // side.
  for (int i = 0; i < 5000; ++i) name += ".b";
  ParsedTree same("<" + name + "></" + name + ">", jsx());
  ASSERT_EQ(same.error(), ErrorCode::none);
  EXPECT_EQ(same.tree().diagnostics.length, 0u);
  EXPECT_EQ(same.node(same.expression()).kind, NodeKind::jsx_element);
  // Appending `c` changes only the last property to `bc`, so the names differ at the very end of
  // the chain.
  ParsedTree different("<" + name + "></" + name + "c>", jsx());
  ASSERT_EQ(different.error(), ErrorCode::none);
  ASSERT_EQ(different.tree().diagnostics.length, 1u);
  // rfind with position 0 checks that the message starts with this text, whatever name quoting
  // follows.
  EXPECT_EQ(different.tree().diagnostics.data[0].message.rfind("Expected corresponding JSX closing tag", 0), 0u);
}

// The lambda is run by the failure-injection helper and returns the parse error. The tree is
// released whether the parse completed or not.
TEST(Jsx, OutOfMemoryAtEveryAllocation) {
  // Nodes, lists, pooled texts, labelled diagnostics and tokens grow
  // together; every refused allocation ends the parse with out_of_memory.
  std::string source;
  // Each of the 200 lines holds a pooled attribute string, a spread, pooled text, a container, a
  // nested element and a mismatched `</f>`. The mismatch is a labelled diagnostic, so every kind
  // of allocation occurs.
  for (int i = 0; i < 200; ++i) source += "<a b=\"&amp;" + std::to_string(i) + "\" {...c}>x &lt; {d}<e/></f>;\n";
  testing::failAtEveryAllocation(
      [&](testing::TestAllocator& alloc) {
        ParseOptions options;
        options.language = Language::jsx;
        // Tokens are collected so that the token list also has to grow under failing allocations.
        options.collect_tokens = 1;
        ParseResult result;
        parseProgram(result, alloc.allocator(), source.data(), source.size(), options);
        if (result.error == ErrorCode::none) {
          // When no allocation fails, each line gives exactly one diagnostic, the `</f>` mismatch,
          // so 200 in all.
          EXPECT_EQ(result.tree.diagnostics.length, 200u);
        }
        releaseTree(result.tree);
        return result.error;
      },
      "jsx");
}

}  // namespace
}  // namespace zelk
