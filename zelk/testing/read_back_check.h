// Test-only: the check that a tree read back from its transfer arrays
// prints and analyzes as the tree itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zelk/tree/tree.h"

namespace zelk::testing {

/// Reads the input of `tree` back over the tree's source, prints both trees
/// with `print_word` and analyzes both (no checks); "" when the read-back
/// tree is accepted and gives the same code, mappings, printer diagnostics,
/// scopes, symbols and references (names compared as text), else what
/// differs.
std::string readBackDifference(Tree& tree, uint32_t print_word);

/// What readBackDifference says of a tree the reader refuses as malformed.
inline constexpr std::string_view kReadBackRefused = "not read back: error 1";

/// Whether the parse reported an error in the tree, or the early-error
/// checks do (they append theirs to the tree's diagnostics): a tree that
/// the reader may refuse when the error is in a text or a place it holds to
/// the language (a keyword as a name, a bad flag, a lexical declaration
/// alone under `if`).
bool hasReportedErrors(Tree& tree);

}  // namespace zelk::testing
