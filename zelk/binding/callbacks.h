// The bodies of the JavaScript functions, run inside the call frame, and the
// decoding of the parse options word they share.
#pragma once

#include <cstdint>

#include "zelk/binding/frame.h"
#include "zelk/parser/parser.h"
#include "zelk/tree/options.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// The options word (zelk/tree/options.def) as ParseOptions, decoded once
/// where a call enters; malformed for source type 3 or a language above 4.
/// Bits 9-31 are ignored.
[[nodiscard]] ErrorCode decodeParseOptions(uint32_t word, ParseOptions* options);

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
