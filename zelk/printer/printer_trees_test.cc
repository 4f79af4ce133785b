// The printer on trees a parse does not produce: nested past the limit,
// comment texts that would end their comment early (trees handed back from
// JavaScript), unusual roots; and out of memory at every allocation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/failure_injection.h"
#include "zelk/testing/tree_builder.h"

namespace zelk {
namespace {

using testing::TreeBuilder;

constexpr uint32_t kMinified = print_minify_whitespace;

struct Printed {
  std::string code;
  std::vector<Diagnostic> diagnostics;
};

Printed print(const Tree& tree, NodeIndex root, uint32_t word) {
  PrintOptions options;
  EXPECT_EQ(decodePrintOptions(word, &options), ErrorCode::none);
  PrintOutput out;
  Printed printed;
  EXPECT_EQ(printTree(out, heapAllocator(), tree, root, options), ErrorCode::none);
  printed.code = out.code;
  printed.diagnostics.assign(out.diagnostics, out.diagnostics + out.diagnostic_count);
  releasePrintOutput(out);
  return printed;
}

NodeIndex identifier(TreeBuilder& b, std::string_view name) {
  Node n = makeNode(NodeKind::identifier_reference);
  fields::identifier_reference::name.set(n, b.text(name));
  return b.add(n);
}

NodeIndex statement(TreeBuilder& b, NodeIndex expression) {
  Node n = makeNode(NodeKind::expression_statement);
  fields::expression_statement::expression.set(n, expression);
  return b.add(n);
}

NodeIndex program(TreeBuilder& b, std::initializer_list<uint32_t> statements) {
  Node n = makeNode(NodeKind::program);
  fields::program::statements.set(n, b.list(statements));
  NodeIndex root = b.add(n);
  b.tree().root = root;
  return root;
}

TEST(PrintNesting, ANodeAtTheLimitIsLeftOutWithOneDiagnostic) {
  // Programs nested in programs (a hand-built shape): the top one is entered
  // at depth 0, nested program i at depth i, the statement below the last
  // one at depth count + 1; the node entered at depth 2048 is left out with
  // everything below it.
  for (uint32_t count : {2046u, 2048u, 3000u}) {
    TreeBuilder b;
    NodeIndex inner = statement(b, identifier(b, "a"));
    for (uint32_t i = 0; i < count; ++i) {
      Node n = makeNode(NodeKind::program);
      fields::program::statements.set(n, b.list({inner}));
      inner = b.add(n, Span{count - i, count - i + 1});
    }
    program(b, {inner, statement(b, identifier(b, "b"))});
    Printed printed = print(b.tree(), b.tree().root, 0);
    if (count == 2046) {
      EXPECT_TRUE(printed.diagnostics.empty());
      EXPECT_EQ(printed.code, "a;\nb;");
      continue;
    }
    ASSERT_EQ(printed.diagnostics.size(), 1u) << count;
    EXPECT_EQ(printed.diagnostics[0].message, "Code is nested too deeply to print");
    EXPECT_EQ(printed.diagnostics[0].span, (Span{2048, 2049})) << count;
    // The sibling after it still prints.
    EXPECT_EQ(printed.code, "b;") << count;
  }
}

TEST(PrintRoots, ParameterListsAndEmptyTreesPrintNothing) {
  ParseOptions options;
  const char* source = "function f(a, b) {}";
  ParseResult result;
  parseProgram(result, heapAllocator(), source, std::strlen(source), options);
  ASSERT_EQ(result.error, ErrorCode::none);
  uint32_t roots = 0;
  for (NodeIndex i = 0; i < result.tree.nodes.count; ++i) {
    NodeKind kind = kindAt(result.tree, i);
    if (kind != NodeKind::formal_parameters && kind != NodeKind::formal_parameter) continue;
    Printed printed = print(result.tree, i, 0);
    EXPECT_EQ(printed.code, "");
    EXPECT_TRUE(printed.diagnostics.empty());
    ++roots;
  }
  EXPECT_EQ(roots, 3u);
  EXPECT_EQ(print(result.tree, node_none, 0).code, "");
  releaseTree(result.tree);
}

TEST(PrintRoots, AnyStatementOrExpression) {
  TreeBuilder b;
  NodeIndex a = identifier(b, "a");
  NodeIndex s = statement(b, a);
  EXPECT_EQ(print(b.tree(), a, 0).code, "a");
  EXPECT_EQ(print(b.tree(), s, 0).code, "a;");
  EXPECT_EQ(print(b.tree(), s, kMinified).code, "a");
}

// Comment texts of a tree from outside that would end their comment early.
TEST(PrintEscaping, CommentTexts) {
  TreeBuilder b;
  NodeIndex x = statement(b, identifier(b, "x"));
  NodeIndex y = statement(b, identifier(b, "y"));
  program(b, {x, y});
  Tree& tree = b.tree();
  // A line comment holding a line end and a block comment holding "*/".
  static Comment comments[2];
  comments[0] = Comment{};
  comments[0].kind = comment_line;
  comments[0].placement = placement_trailing;
  comments[0].same_line = 1;
  StringRef line = b.text(
      " a\nb\xe2\x80\xa8"
      "c");
  comments[0].text_start = line.start;
  comments[0].text_end = line.end;
  comments[1] = Comment{};
  comments[1].kind = comment_block;
  comments[1].placement = placement_leading;
  comments[1].same_line = 1;
  StringRef block = b.text(" a */ b ");
  comments[1].text_start = block.start;
  comments[1].text_end = block.end;
  tree.comments = comments;
  tree.comment_count = 2;
  ASSERT_EQ(storeCommentAttachment(tree.attachments, tree.arena, x, 0), ErrorCode::none);
  ASSERT_EQ(storeCommentAttachment(tree.attachments, tree.arena, y, 1), ErrorCode::none);
  EXPECT_EQ(print(tree, tree.root, kMinified | (1u << 6)).code, "x;// a b c\n/* a * / b */y");
  tree.comments = nullptr;
  tree.comment_count = 0;
}

TEST(PrintMemory, OutOfMemoryAtEveryAllocation) {
  // Output, mappings, comments and diagnostics (a kind not printed yet on
  // every line): every list of the print grows.
  std::string source = "/** a\n * b\n */\n";
  for (int i = 0; i < 400; ++i) source += "abc; // c\n1;\n";
  ParseOptions parse_options;
  parse_options.comment_mode = static_cast<uint8_t>(CommentMode::attach);
  ParseResult parsed;
  parseProgram(parsed, heapAllocator(), source.data(), source.size(), parse_options);
  ASSERT_EQ(parsed.error, ErrorCode::none);
  PrintOptions options;
  ASSERT_EQ(decodePrintOptions(print_source_map | (1u << 6) | (8u << 9), &options), ErrorCode::none);
  std::string expected;
  {
    PrintOutput out;
    ASSERT_EQ(printTree(out, heapAllocator(), parsed.tree, options), ErrorCode::none);
    expected = out.code;
    releasePrintOutput(out);
  }
  uint64_t points = testing::failAtEveryAllocation(
      [&](testing::TestAllocator& allocator) {
        PrintOutput out;
        ErrorCode e = printTree(out, allocator.allocator(), parsed.tree, options);
        if (e == ErrorCode::none) {
          EXPECT_EQ(out.code, expected);
          releasePrintOutput(out);
        }
        return e;
      },
      "printTree");
  EXPECT_GT(points, 2u);
  releaseTree(parsed.tree);
}

}  // namespace
}  // namespace zelk
