// What a module imports and exports, collected from the tree and the
// analysis before the analysis section is written: one import record per
// import binding, side-effect import, import-equals of an external module,
// static `import()`, call of the free `require` and ambient module; one
// export record per exported name; and the ModuleFlags.
#pragma once

#include <cstdint>

#include "zelk/analyzer/analyzer.h"
#include "zelk/transfer/transfer_format.h"
#include "zelk/tree/arena.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// Builds the records in the tree's arena. Interns "default" into the
/// tree's string pool first, so measure the tree part after this call.
/// Only nodes reachable from the root are scanned for calls and `import.meta`.
/// out_of_memory when the pool or a list cannot grow.
[[nodiscard]] ErrorCode buildModuleRecords(Tree& tree, const AnalysisResult& result, ModuleRecords* records);

}  // namespace zelk
