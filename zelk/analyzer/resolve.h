// The steps after the walk that turn the analyzer's state into its result.
#pragma once

#include "zelk/analyzer/analyzer.h"

namespace zelk {

/// Hoists sloppy block functions (Annex B), groups declarations and
/// references by symbol, resolves every reference and fills `result`, whose
/// lists borrow the state's. Sets and returns result.error.
ErrorCode buildAnalysisResult(AnalysisResult& result, AnalyzerState& state);

/// The module records of `result`, resolved, from the program's statements
/// and what the walk kept in `state`. Interns "default" into the tree's
/// string pool. out_of_memory when the pool or a list cannot grow.
[[nodiscard]] ErrorCode buildModuleRecords(AnalysisResult& result, Tree& tree, const AnalyzerState& state);

}  // namespace zelk
