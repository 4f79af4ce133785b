// The bodies of the JavaScript functions, run inside the call frame, and the
// parse options word they share.
#pragma once

#include <cstdint>

#include "zelk/binding/frame.h"
#include "zelk/parser/parser.h"
#include "zelk/tree/options.h"
#include "zelk/tree/tree.h"

namespace zelk {

// Parse options word: bits 0-1 SourceType, bits 2-4 Language, then these.
inline constexpr uint32_t parse_keep_parentheses = parse_option::keep_parentheses.mask();
inline constexpr uint32_t parse_run_checks = parse_option::run_checks.mask();
inline constexpr uint32_t parse_attach_comments = parse_option::attach_comments.mask();
inline constexpr uint32_t parse_collect_tokens = parse_option::collect_tokens.mask();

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
