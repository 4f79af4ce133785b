// The step after the walk that turns the analyzer's state into its result.
#pragma once

#include "zelk/analyzer/analyzer.h"

namespace zelk {

/// Hoists sloppy block functions (Annex B), groups declarations and
/// references by symbol, resolves every reference and fills `result`, whose
/// lists borrow the state's. Sets and returns result.error.
ErrorCode buildAnalysisResult(AnalysisResult& result, AnalyzerState& state);

}  // namespace zelk
