// Hand-built trees for tests.
#include "zelk/testing/tree_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zelk::testing {

TreeBuilder::TreeBuilder(std::string_view source) {
  initTree(tree_, allocator_.allocator(), source.data(), static_cast<uint32_t>(source.size()));
}

TreeBuilder::~TreeBuilder() { releaseTree(tree_); }

NodeIndex TreeBuilder::add(const Node& node, Span span) {
  NodeResult r = appendNode(tree_, node, span);
  if (r.failed()) {
    ADD_FAILURE() << "appendNode failed";
    std::abort();
  }
  return r.index();
}

ExtraRange TreeBuilder::list(std::initializer_list<uint32_t> entries) {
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
  StringRef name{start, end};
  switch (kind) {
    case NodeKind::identifier_reference:
      fields::identifier_reference::name.set(node, name);
      break;
    case NodeKind::identifier_name:
      fields::identifier_name::name.set(node, name);
      break;
    case NodeKind::binding_identifier:
      fields::binding_identifier::name.set(node, name);
      break;
    case NodeKind::private_identifier:
      fields::private_identifier::name.set(node, name);
      break;
    case NodeKind::label_identifier:
      fields::label_identifier::name.set(node, name);
      break;
    default:
      ADD_FAILURE() << "not an identifier kind";
      std::abort();
  }
  return add(node, Span{start, end});
}

}  // namespace zelk::testing
