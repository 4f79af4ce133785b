// Chains that grow on the left: below a quarter of the nesting limit their
// links print recursively, deeper ones from an explicit stack. A long chain
// of one repeated link must print as that link repeated, so every case here
// also checks that the two paths agree, link for link.
#include <gtest/gtest.h>

#include <string>

#include "zelk/printer/printer.h"
#include "zelk/testing/print_cases.h"
#include "zelk/testing/tree_builder.h"

namespace zelk {
namespace {

using testing::printCase;
using testing::PrintCaseOptions;
using testing::TreeBuilder;

constexpr uint32_t kPretty = printIndent(2);
constexpr uint32_t kMinified = print_minify_whitespace;

std::string repeated(std::string_view text, size_t count) {
  std::string out;
  out.reserve(text.size() * count);
  for (size_t i = 0; i < count; ++i) out += text;
  return out;
}

struct Chain {
  const char* start;
  const char* link;
  const char* printed_start;
  const char* printed_link;
  const char* end = "";         // after the last link in the output
  const char* source_end = "";  // after the last link in the source
};

void expectChain(const Chain& c, size_t links, const PrintCaseOptions& options) {
  std::string source = c.start + repeated(c.link, links) + c.source_end;
  testing::PrintedCase printed = printCase(source, options);
  ASSERT_EQ(printed.error, ErrorCode::none);
  EXPECT_EQ(printed.parse_diagnostics, "") << c.start << c.link;
  EXPECT_EQ(printed.diagnostics, "") << c.start << c.link;
  std::string expected = c.printed_start + repeated(c.printed_link, links) + c.end;
  EXPECT_TRUE(printed.code == expected) << c.start << c.link << " x " << links << " prints\n"
                                        << printed.code.substr(0, 200) << "\ninstead of\n"
                                        << expected.substr(0, 200);
}

TEST(PrintChains, AHundredThousandLinksPrintCompletely) {
  const Chain chains[] = {
      {"a", "+a", "a", "+a"},     {"a", ".b", "a", ".b"},       {"f", "()", "f", "()"},
      {"a", "?.b", "a", "?.b"},   {"a", "?.(b)", "a", "?.(b)"}, {"t", "``", "t", "``"},
      {"a", "??b", "a", "??b"},   {"a", "||b", "a", "||b"},     {"a", ".b(c)[d]", "a", ".b(c)[d]"},
      {"a", "*b-c", "a", "*b-c"}, {"a", " in b", "a", " in b"},
  };
  for (const Chain& c : chains) expectChain(c, 100000, {kMinified});
}

TEST(PrintChains, TypeScriptAndJsxLinks) {
  PrintCaseOptions ts{kMinified};
  ts.language = Language::ts;
  const Chain ts_chains[] = {
      {"a", "!", "a", "!"},
      {"a", " as T", "a", " as T"},
      {"a", " satisfies T", "a", " satisfies T"},
      {"a", "!.b", "a", "!.b"},
      {"let x:T", "[]", "let x:T", "[]"},
      {"let x:T", "[K]", "let x:T", "[K]"},
      {"let x:A", ".B", "let x:A", ".B"},
      {"let x:T", "!", "let x:T", "!"},
  };
  for (const Chain& c : ts_chains) expectChain(c, 100000, ts);
  PrintCaseOptions jsx{kMinified};
  jsx.language = Language::jsx;
  expectChain({"<a", ".b", "<a", ".b", "/>", "/>"}, 100000, jsx);
}

TEST(PrintChains, IterativeLinksPrintAsRecursiveOnes) {
  constexpr size_t kLinks = 2000;  // the innermost 1500 or so are iterative
  // Parentheses decided at each link.
  expectChain({"a", "-(b-c)", "a", "-(b-c)"}, kLinks, {kMinified});
  expectChain({"a", "-(b-c)", "a", " - (b - c)", ";"}, kLinks, {kPretty});
  // The "let" rule at the start of a statement reaches the innermost link.
  expectChain({"(let[0])", ".b", "(let[0])", ".b"}, kLinks, {kMinified});
  // Calls whose arguments carry line comments, and trailing comments of
  // inner links.
  PrintCaseOptions comments{kPretty | print_all_comments};
  expectChain({"f", "(a, // c\nb)", "f", "(a, // c\n  b)", ";"}, kLinks, comments);
  // A comment before "." reads back as the next name's, written ahead of
  // the dot.
  expectChain({"a.b /*x*/\n", ".b /*x*/\n", "a.b /*x*/", " .b /*x*/", ";", ";"}, kLinks, comments);
  // Minify syntax rewrites computed members on every link.
  expectChain({"a", "[\"b\"]", "a", ".b"}, kLinks, {kMinified | print_minify_syntax});
  expectChain({"a", "?.[\"b\"]", "a", "?.b"}, kLinks, {kMinified | print_minify_syntax});
}

TEST(PrintChains, ParenthesesAtEveryIterativeLink) {
  // (((a?.b).c?.b).c?.b).c, nested deeper than a parse allows.
  constexpr size_t kLinks = 2000;
  TreeBuilder b("abc");
  NodeIndex chain = b.identifier(NodeKind::identifier_reference, 0, 1);
  for (size_t i = 0; i < kLinks; ++i) {
    Node optional = makeNode(NodeKind::member_expression);
    fields::member_expression::object.set(optional, chain);
    fields::member_expression::property.set(optional, b.identifier(NodeKind::identifier_name, 1, 2));
    fields::member_expression::optional.set(optional, 1);
    Node outer = makeNode(NodeKind::chain_expression);
    fields::chain_expression::chain.set(outer, b.add(optional));
    Node member = makeNode(NodeKind::member_expression);
    fields::member_expression::object.set(member, b.add(outer));
    fields::member_expression::property.set(member, b.identifier(NodeKind::identifier_name, 2, 3));
    chain = b.add(member);
  }
  Node statement = makeNode(NodeKind::expression_statement);
  fields::expression_statement::expression.set(statement, chain);
  Node program = makeNode(NodeKind::program);
  fields::program::statements.set(program, b.list({b.add(statement)}));
  b.tree().root = b.add(program);
  PrintOptions options;
  ASSERT_EQ(testing::decodePrintOptions(kMinified, &options), ErrorCode::none);
  PrintOutput out;
  ASSERT_EQ(printTree(out, heapAllocator(), b.tree(), options), ErrorCode::none);
  EXPECT_EQ(out.diagnostic_count, 0u);
  EXPECT_TRUE(out.code == repeated("(", kLinks) + "a" + repeated("?.b).c", kLinks));
  releasePrintOutput(out);
}

TEST(PrintChains, MappingsOfEveryLink) {
  constexpr size_t kLinks = 3000;
  std::string source = "a" + repeated(".b", kLinks);
  testing::PrintedCase printed = printCase(source, {kMinified | print_source_map});
  EXPECT_TRUE(printed.code == source);
  // Each property two columns after the last, in the output and the source.
  EXPECT_TRUE(printed.mappings == "AAAA" + repeated(",EAAE", kLinks));
}

TEST(PrintChains, AWalkInsideAnArgumentOfAnotherWalk) {
  // The innermost call of a long call chain holds a long member chain: its
  // walk runs above the outer walk's frames and leaves them as they were.
  std::string member = "g" + repeated(".h", 600);
  std::string source = "f(" + member + ")" + repeated("(" + member + ")", 600);
  testing::PrintedCase printed = printCase(source, {kMinified});
  EXPECT_EQ(printed.diagnostics, "");
  EXPECT_TRUE(printed.code == source);
}

}  // namespace
}  // namespace zelk
