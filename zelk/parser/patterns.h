// Destructuring conversions: literals already built as expressions become
// assignment targets or binding patterns in place, once the parser knows
// that they stand in a pattern position. Used by assignments, `for` heads,
// declarations, catch parameters, arrow and function parameters.
#pragma once

#include <cstdint>

#include "zelk/parser/grammar.h"

namespace zelk {

/// The array, object, spread and `=` rows of the assignment-target
/// conversion (the other rows are convertToAssignmentTarget's own).
[[nodiscard]] ErrorCode convertDestructuringTarget(Parser& p, NodeIndex node);

/// Converts an expression into a binding target in place; identifiers
/// become binding_identifier, member accesses are refused. Diagnostics do
/// not stop it; only out_of_memory is returned.
[[nodiscard]] ErrorCode convertToBindingTarget(Parser& p, NodeIndex node);

/// A pattern node, or the failure to append it.
struct [[nodiscard]] PatternResult {
  NodeIndex node;
  ErrorCode error;
};

/// Object members [first, first + count) of the extra list as an
/// object_pattern: the literal node rewritten (nested) or a new node with
/// `span` appended (not nested; `literal` is then ignored).
PatternResult convertObjectLiteralToPattern(Parser& p, NodeIndex literal, bool nested, uint32_t first, uint32_t count,
                                            Span span);
/// The same for array elements and array_pattern.
PatternResult convertArrayLiteralToPattern(Parser& p, NodeIndex literal, bool nested, uint32_t first, uint32_t count,
                                           Span span);

/// Whether the first token after the node's end is `,`. Nothing moves.
bool hasCommaAfter(Parser& p, NodeIndex node);

/// Attaches decorators parsed in front of a parameter to its binding.
void patchBindingNode(Parser& p, NodeIndex binding, ExtraRange decorators);

}  // namespace zelk
