// Test-only: the check that a tree read back from its transfer arrays
// prints and analyzes as the tree itself.
#pragma once

#include <cstdint>
#include <string>

#include "zelk/tree/tree.h"

namespace zelk::testing {

/// Reads the input of `tree` back over the tree's source, prints both trees
/// with `print_word` and analyzes both (no checks); "" when the read-back
/// tree is accepted and gives the same code, mappings, printer diagnostics,
/// scopes, symbols and references (names compared as text), else what
/// differs.
std::string readBackDifference(Tree& tree, uint32_t print_word);

}  // namespace zelk::testing
