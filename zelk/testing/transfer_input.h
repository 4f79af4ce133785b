// Test-only: a tree as the four typed arrays "printTree" and "analyzeTree"
// read (what zelk/js/encode.js makes in JavaScript).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zelk/transfer/transfer_format.h"
#include "zelk/transfer/tree_reader.h"
#include "zelk/tree/tree.h"

namespace zelk::testing {

/// The input arrays of a tree: node records and extra data as the tree
/// buffer holds them, every text a range of its own of `strings`, and the
/// attached comments (the others have no place in the input).
struct TransferInput {
  std::vector<uint8_t> nodes;
  std::vector<uint32_t> extra;
  std::vector<uint8_t> comments;
  std::vector<char16_t> strings;

  /// Views of the vectors, as readTransferArrays gives them.
  TransferArrays arrays() const;

  // Edits as a caller makes them: records read and written through the
  // node-kind table's fields, texts appended as ranges of their own.
  uint32_t nodeCount() const { return static_cast<uint32_t>(nodes.size() / sizeof(TransferNode)); }
  uint32_t commentCount() const { return static_cast<uint32_t>(comments.size() / sizeof(TransferComment)); }
  /// Record i as a node (words and flags; the span is not part of it).
  Node node(uint32_t i) const;
  void setNode(uint32_t i, const Node& node);
  /// The nodes of a kind, in index order.
  std::vector<uint32_t> nodesOf(NodeKind kind) const;
  /// A new range of `strings` holding `text`.
  StringRef appendText(std::u16string_view text);
  std::u16string text(StringRef ref) const;
  TransferComment comment(uint32_t c) const;
  void setComment(uint32_t c, const TransferComment& comment);
  /// Appends a comment attached to `node`.
  void addComment(uint32_t node, std::u16string_view text, bool block, CommentPlacement placement, bool same_line);
};

/// The arrays of `tree`, built from its tree buffer.
TransferInput transferInputOf(const Tree& tree);

}  // namespace zelk::testing
