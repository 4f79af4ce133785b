// Tables for the comment attachment pass: which node each comment goes to,
// as leading, trailing or dangling, and whether it shares the node's line.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/testing/failure_injection.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

constexpr const char* kPlacements[] = {"leading", "trailing", "dangling"};

/// Every comment in source order as "text placement[ same_line] -> kind@start-end",
/// joined with " | "; the owners come from walking the store's chains.
std::string attachments(std::string_view source, Language language = Language::js) {
  ParseOptions options;
  options.source_type = SourceType::module;
  options.language = language;
  options.comment_mode = CommentMode::attach;
  ParseResult result;
  parseProgram(result, heapAllocator(), source.data(), source.size(), options);
  EXPECT_EQ(result.error, ErrorCode::none);
  const Tree& tree = result.tree;
  std::vector<NodeIndex> owner(tree.comment_count, node_none);
  uint32_t owners = 0;
  for (NodeIndex n = 0; n < tree.nodes.count; ++n) {
    if (!nodeHasComments(tree.attachments, n)) continue;
    const CommentFirstLast* entry = findCommentAttachment(tree.attachments, n);
    ++owners;
    uint32_t last = comment_chain_end;
    for (uint32_t c = entry->first; c != comment_chain_end; c = tree.attachments.next_comment.data[c]) {
      // Chains run in source order.
      if (last != comment_chain_end) {
        EXPECT_LT(last, c) << source;
      }
      owner[c] = n;
      last = c;
    }
    EXPECT_EQ(last, entry->last) << source;
  }
  EXPECT_EQ(owners, tree.attachments.map_count) << source;
  std::string out;
  for (uint32_t i = 0; i < tree.comment_count; ++i) {
    const Comment& c = tree.comments[i];
    if (!out.empty()) out += " | ";
    out += std::string(source.substr(c.start, c.end - c.start)) + " " + kPlacements[c.placement];
    if (c.same_line) out += " same_line";
    NodeIndex n = owner[i];
    if (n == node_none) {
      out += " -> none";
      continue;
    }
    Span span = tree.nodes.spans[n];
    out += " -> " + std::string(kindLayout(tree.nodes.nodes[n].kind).name) + "@" + std::to_string(span.start) + "-" +
           std::to_string(span.end);
  }
  releaseTree(result.tree);
  return out;
}

struct AttachCase {
  const char* source;
  const char* expected;
};

TEST(CommentAttachment, Placements) {
  const AttachCase cases[] = {
      // Own line before a statement leads it; end of a line trails it.
      {"/* a */ x;\n// b\ny; // c",
       "/* a */ leading same_line -> expression_statement@8-10 | // b leading -> expression_statement@16-18 | "
       "// c trailing same_line -> expression_statement@16-18"},
      {"// a\nx;", "// a leading -> expression_statement@5-7"},
      // After the last statement on a later line: still trailing, not on its line.
      {"x;\n// a", "// a trailing -> expression_statement@0-2"},
      // Parameter lists are not owners: the function is.
      {"function f(/* c */) {}", "/* c */ dangling -> function@0-22"},
      {"f(/* c */)", "/* c */ trailing same_line -> identifier_reference@0-1"},
      // Holes are not children.
      {"[a, /* c */, b]", "/* c */ leading same_line -> identifier_reference@13-14"},
      {"{ /* c */ }", "/* c */ dangling -> block_statement@0-11"},
      {"/* only */", "/* only */ dangling -> program@0-10"},
      // Comments inside a template substitution go to substitutions only.
      {"`a${/* c */ x}b${y}`", "/* c */ leading same_line -> identifier_reference@12-13"},
      {"`a${x /* c */}b${y}`", "/* c */ leading same_line -> identifier_reference@17-18"},
      // Between two neighbours with line breaks on both sides: leading, not on its line.
      {"a;\n\n/* c */\n\nb;", "/* c */ leading -> expression_statement@13-15"},
      {"a; /* c */\nb;", "/* c */ trailing same_line -> expression_statement@0-2"},
      // U+2028 ends a line like LF does.
      {"a; /* c */\u2028b;", "/* c */ trailing same_line -> expression_statement@0-2"},
      // On one line, a comment between two neighbours leads the next one; a
      // parameter stands for its binding.
      {"function f(a /* c */, b) {}", "/* c */ leading same_line -> binding_identifier@22-23"},
      {"function f(a, // c\n b) {}", "// c trailing same_line -> binding_identifier@11-12"},
      {"class A { /* c */ m() {} }", "/* c */ leading same_line -> method_definition@18-24"},
      {"import { a /* c */ } from \"m\";", "/* c */ leading same_line -> string_literal@26-29"},
  };
  for (const AttachCase& c : cases) EXPECT_EQ(attachments(c.source), c.expected) << c.source;
}

TEST(CommentAttachment, OneNodeChainsItsCommentsInOrder) {
  EXPECT_EQ(attachments("x; /* a */ /* b */ // c"),
            "/* a */ trailing same_line -> expression_statement@0-2 | /* b */ trailing same_line -> "
            "expression_statement@0-2 | // c trailing same_line -> expression_statement@0-2");
}

TEST(CommentAttachment, NothingAttachedWithoutAttachMode) {
  ParseOptions options;
  options.comment_mode = CommentMode::collect;
  std::string_view source = "/* a */ x;";
  ParseResult result;
  parseProgram(result, heapAllocator(), source.data(), source.size(), options);
  ASSERT_EQ(result.error, ErrorCode::none);
  EXPECT_EQ(result.tree.comment_count, 1u);
  EXPECT_EQ(result.tree.attachments.map_count, 0u);
  releaseTree(result.tree);
}

TEST(CommentAttachment, DeepNestingGrowsTheStacks) {
  // More frames and child entries than the stacks start with.
  std::string source;
  for (int i = 0; i < 200; ++i) source += "[";
  source += "/* c */ x";
  for (int i = 0; i < 200; ++i) source += ", 1]";
  EXPECT_EQ(attachments(source), "/* c */ leading same_line -> identifier_reference@208-209");
}

TEST(CommentAttachment, OutOfMemoryAtEveryStep) {
  // Module items, classes, built messages and many attached comments, so
  // that lists, the store and both work stacks all have to grow.
  std::string source;
  for (int i = 0; i < 60; ++i) {
    source += "import a" + std::to_string(i) + ", { b as c" + std::to_string(i) +
              " } from \"m\" with { type: json }; // i\n"
              "export { default };\n/* c */ class K" +
              std::to_string(i) + " { /* m */ static {} #x = 1; get y() {} [k] = 2 }\n";
  }
  testing::failAtEveryAllocation(
      [&](testing::TestAllocator& alloc) {
        ParseOptions options;
        options.source_type = SourceType::module;
        options.comment_mode = CommentMode::attach;
        ParseResult result;
        parseProgram(result, alloc.allocator(), source.data(), source.size(), options);
        if (result.error == ErrorCode::none) {
          EXPECT_EQ(result.tree.comment_count, 180u);
          releaseTree(result.tree);
        }
        return result.error;
      },
      "attachComments");
}

}  // namespace
}  // namespace zelk
