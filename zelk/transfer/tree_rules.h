// What a tree from outside must be beyond each record's own row of the
// node-kind table, so that the printer writes code that means the tree:
// names that are not keywords where the language reads keywords, statements
// only where statements stand, directives only in a prologue and written as
// string tokens that decode to their literal's value, template text whose
// escapes decode to its cooked value, JSX tags that close what they open,
// and nothing of TypeScript or JSX in a tree of a language without it.
#pragma once

#include "zelk/tree/arena.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// Checks the tree from its root down; malformed when a rule fails,
/// out_of_memory when scratch memory from `allocator` runs out. Relies on
/// the reader's walk: every child precedes its parent and no node is reached
/// twice, so each node has one context.
[[nodiscard]] ErrorCode checkTreeRules(Allocator allocator, const Tree& tree);

}  // namespace zelk
