// Test-only: a tree as the four typed arrays "printTree" and "analyzeTree"
// read (what zelk/js/encode.js makes in JavaScript), and the check that a
// tree read back from them prints and analyzes as the tree itself.
#pragma once

#include <cstdint>
#include <string>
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

/// Reads the input of `tree` back over the tree's source, prints both trees
/// with `print_word` and analyzes both (no checks); "" when the read-back
/// tree is accepted and gives the same code, mappings, printer diagnostics,
/// scopes, symbols and references (names compared as text), else what
/// differs.
std::string readBackDifference(Tree& tree, uint32_t print_word);

}  // namespace zelk::testing
