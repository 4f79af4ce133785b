// The print table: entry k is the handler of NodeKind k, expanded from the
// node-kind table, so every kind has exactly the handler named after it.
#include "zelk/printer/handlers.h"

namespace zelk {

const PrintHandler print_table[node_kind_count] = {
#define NODE(name, aux, fields) &print_##name,
#include "zelk/tree/node_kinds.def"
#undef NODE
};

}  // namespace zelk
