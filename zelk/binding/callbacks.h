// The bodies of the JavaScript functions, run inside the call frame, and the
// parse options word they share.
#pragma once

#include <cstdint>

#include "zelk/binding/frame.h"
#include "zelk/parser/parser.h"
#include "zelk/tree/tree.h"

namespace zelk {

// Parse options word: bits 0-1 SourceType, bits 2-4 Language, then these.
inline constexpr uint32_t parse_keep_parentheses = 1u << 5;
inline constexpr uint32_t parse_run_checks = 1u << 6;
inline constexpr uint32_t parse_attach_comments = 1u << 7;
inline constexpr uint32_t parse_collect_tokens = 1u << 8;

/// The options word as ParseOptions; malformed for source type 3 or a
/// language above 4. Bits 9-31 are ignored.
[[nodiscard]] ErrorCode decodeParseOptions(uint32_t word, ParseOptions* options);

/// Maps positions, creates the ArrayBuffer at its exact size and writes the
/// whole tree buffer into it. The tree's node records are spent: the caller
/// only releases the tree afterwards.
[[nodiscard]] ErrorCode writeTreeResult(CallContext& ctx, Arena& arena, Tree& tree);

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
