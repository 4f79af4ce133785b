// The print handlers: one per node kind, named print_<kind> and declared
// here from the node-kind table, so that the table in print_table.cc and the
// files that define them (literals.cc, operators.cc, statements.cc, ...)
// agree by construction. Kinds that share a handler define one and forward
// to it.
#pragma once

#include "zelk/printer/context.h"

namespace zelk {

#define NODE(name, aux, fields) void print_##name(PrintContext& ctx, NodeIndex node, PrintFlags flags);
#include "zelk/tree/node_kinds.def"
#undef NODE

}  // namespace zelk
