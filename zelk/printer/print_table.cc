// The print table: entry k is the handler of NodeKind k, expanded from the
// printer's kind table, so every kind has exactly the handler named after it.
#include "zelk/printer/handlers.h"

namespace zelk {
namespace {

// The rows must follow node_kinds.def one for one.
constexpr NodeKind row_kinds[] = {
#define PRINT(name, chain) NodeKind::name,
#include "zelk/printer/print_kinds.def"
#undef PRINT
};
static_assert(sizeof(row_kinds) / sizeof(row_kinds[0]) == node_kind_count, "one row per node kind");
constexpr bool rowsInKindOrder() {
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    if (static_cast<uint32_t>(row_kinds[k]) != k) return false;
  }
  return true;
}
static_assert(rowsInKindOrder(), "print_kinds.def rows out of NodeKind order");

}  // namespace

const PrintHandler print_table[node_kind_count] = {
#define PRINT(name, chain) &print_##name,
#include "zelk/printer/print_kinds.def"
#undef PRINT
};

}  // namespace zelk
