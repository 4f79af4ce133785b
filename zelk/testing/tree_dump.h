// Test-only text forms of a Tree, so that parser tests are tables of
// (source -> dump, diagnostics). Not part of the library.
#pragma once

#include <string>
#include <string_view>

#include "zelk/tree/tree.h"

namespace zelk::testing {

/// An S-expression of the node and everything under it:
///   a                      identifier_reference (its name)
///   1  "s"                 numeric and string literals (as written)
///   (kind field ...)       anything else, fields in payload order: children,
///                          lists as [..], texts as '..', `_` for no node;
///                          operators by spelling; other byte fields only when
///                          set, as `name` (flag) or `name=value`
std::string dumpNode(const Tree& tree, NodeIndex index);

/// The root program's statements, dumped one by one and joined with " ".
std::string dumpStatements(const Tree& tree);

/// Every diagnostic from `first` on as "message [hint] @start-end", joined
/// with " | "; with `labels`, each followed by " {text @start-end; ...}"
/// when it has labels.
std::string dumpDiagnostics(const Tree& tree, uint32_t first = 0, bool labels = false);

/// The nodes that the root does not reach, as "kind@start-end" joined with
/// " "; empty when every node is reached. Parentheses may leave nodes behind
/// by design (a target loses them: `(a) = 1`), so parenthesised nodes and
/// nodes written directly inside `(` and `)` of `source` are not listed.
std::string dumpUnreachedNodes(const Tree& tree, std::string_view source);

}  // namespace zelk::testing
