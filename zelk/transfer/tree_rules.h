// What a tree from outside must be beyond each record's own row of the
// node-kind table, so that the printer writes code that means the tree:
// each child the rest of its slot's class (a function in the form its slot
// wants, a simple target, a binding with its annotation only where one may
// stand), reached from one parent; names that are not keywords where the
// language reads keywords; `yield`, `await`, `return`, `break`, `continue`,
// `new.target` and `super` only where the code around allows them;
// directives only in a prologue and written as string tokens that decode to
// their literal's value; flags only in the combinations the language can
// write; and nothing of TypeScript or JSX in a tree of a language without it.
#pragma once

#include "zelk/tree/arena.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// Checks the tree from its root down; malformed when a rule fails,
/// out_of_memory when scratch memory from `allocator` runs out. Relies on
/// the reader's records: every child precedes its parent and is of a kind
/// its slot accepts. Refuses a node reached twice, so each has one context.
[[nodiscard]] ErrorCode checkTreeRules(Allocator allocator, const Tree& tree);

}  // namespace zelk
