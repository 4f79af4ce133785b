// Hand-built trees for tests.
#include "zelk/testing/tree_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "zelk/tree/node_layout.h"

namespace zelk::testing {

TreeBuilder::TreeBuilder(std::string_view source) {
  initTree(tree_, allocator_.allocator(), source.data(), static_cast<uint32_t>(source.size()));
}

TreeBuilder::~TreeBuilder() { releaseTree(tree_); }

// A failed append records a test failure and then aborts, since there is no index for the test to
// carry on with.
NodeIndex TreeBuilder::add(const Node& node, Span span) {
  NodeResult r = appendNode(tree_, node, span);
  if (r.failed()) {
    ADD_FAILURE() << "appendNode failed";
    std::abort();
  }
  return r.index();
}

ExtraRange TreeBuilder::list(std::initializer_list<uint32_t> entries) {
  // The entries are copied from offset 0 of the initializer list into the tree's extra list, and
  // the returned range points at them there.
  ListResult r = copyToExtra(tree_, entries.begin(), 0, static_cast<uint32_t>(entries.size()));
  if (r.failed()) {
    ADD_FAILURE() << "copyToExtra failed";
    std::abort();
  }
  return r.range;
}

StringRef TreeBuilder::text(std::string_view text) {
  StringResult r = internString(tree_, text);
  if (r.error != ErrorCode::none) {
    ADD_FAILURE() << "internString failed";
    std::abort();
  }
  return r.ref;
}

NodeIndex TreeBuilder::identifier(NodeKind kind, uint32_t start, uint32_t end) {
  Node node = makeNode(kind);
  if (!inFamily(kind, kind_family::name_node)) {
    ADD_FAILURE() << "not an identifier kind";
    std::abort();
  }
  // The name is the source range itself rather than an interned copy, and the same range serves as
  // the node's span.
  name_node_name.set(node, StringRef{start, end});
  return add(node, Span{start, end});
}

}  // namespace zelk::testing
