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
std::string readBackDifference(Tree& tree, uint32_t print_word, ErrorCode* read_error = nullptr);

/// Expects `tree` to read back as readBackDifference checks, except that a
/// tree whose parse or early-error checks report an error may be refused as
/// malformed: the reader holds texts and places to the language (a keyword
/// as a name, a bad flag, a lexical declaration alone under `if`), and the
/// parser keeps such texts after reporting them.
void expectReadsBack(Tree& tree, uint32_t print_word, std::string_view source);

}  // namespace zelk::testing
