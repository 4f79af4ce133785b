// The bodies of "parse", "analyze" and "printSource", run inside the call
// frame.
#pragma once

#include <cstdint>

#include "zelk/binding/frame.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// "parse"(source, options): the tree buffer.
[[nodiscard]] ErrorCode parseBody(CallContext& ctx, Arena& arena, napi_callback_info info);

/// "analyze"(source, options): the tree buffer followed by the analysis
/// section.
[[nodiscard]] ErrorCode analyzeBody(CallContext& ctx, Arena& arena, napi_callback_info info);

/// "printSource"(source, parseOptions, printOptions): the print result.
/// The parse's diagnostics come first in it; the early-error checks do not
/// run.
[[nodiscard]] ErrorCode printSourceBody(CallContext& ctx, Arena& arena, napi_callback_info info);

}  // namespace zelk
