// Building small trees by hand in tests: nodes, lists and texts appended
// straight into a Tree, failing the test (not returning codes) on error.
#pragma once

#include <initializer_list>
#include <string_view>

#include "zelk/testing/test_allocator.h"
#include "zelk/tree/node.h"
#include "zelk/tree/tree.h"

namespace zelk::testing {

/// A tree over `source` on its own counting allocator; released on scope
/// exit.
class TreeBuilder {
 public:
  explicit TreeBuilder(std::string_view source = {});
  ~TreeBuilder();
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  Tree& tree() { return tree_; }
  TestAllocator& allocator() { return allocator_; }

  /// Appends a node of a kind without payload.
  NodeIndex add(NodeKind kind, Span span = {0, 0}) { return add(makeNode(kind), span); }
  /// Appends the node a draft describes: add(draft::this_expression{}).
  template <typename Draft>
  NodeIndex add(const Draft& draft, Span span = {0, 0}) {
    return add(toNode(draft), span);
  }
  /// Appends a ready record.
  NodeIndex add(const Node& node, Span span = {0, 0});
  /// Appends entries to the extra list.
  ExtraRange list(std::initializer_list<uint32_t> entries);
  /// Interns a text.
  StringRef text(std::string_view text);
  /// An identifier-like node whose `name` is the source slice.
  NodeIndex identifier(NodeKind kind, uint32_t start, uint32_t end);

 private:
  TestAllocator allocator_;
  Tree tree_;
};

}  // namespace zelk::testing
