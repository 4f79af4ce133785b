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

  /// Appends a node with the given leading payload words (the rest 0).
  NodeIndex add(NodeKind kind, std::initializer_list<uint32_t> words = {}, Span span = {0, 0});
  /// Appends a ready record.
  NodeIndex add(const Node& node, Span span = {0, 0});
  /// Appends entries to the extra list.
  ExtraRange list(std::initializer_list<uint32_t> entries);
  /// Interns a text.
  StringRef text(std::string_view text);
  /// The `name` text of an identifier-like node: a source slice.
  NodeIndex identifier(NodeKind kind, uint32_t start, uint32_t end);

 private:
  TestAllocator allocator_;
  Tree tree_;
};

}  // namespace zelk::testing
