// Test-only: a tree as the four typed arrays "printTree" and "analyzeTree"
// read (what zelk/js/encode.js makes in JavaScript).
#pragma once

#include <cstdint>
#include <vector>

#include "zelk/binding/tree_reader.h"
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
};

/// The arrays of `tree`, built from its tree buffer.
TransferInput transferInputOf(const Tree& tree);

/// The parse options word that gives a tree of this source type and
/// language.
uint32_t parseWordOf(const Tree& tree);

}  // namespace zelk::testing
