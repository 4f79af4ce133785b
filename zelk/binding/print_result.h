// The print result buffer: the printed text, the source-map mappings and the
// diagnostics, in one ArrayBuffer.
#pragma once

#include <cstdint>

#include "zelk/binding/napi_table.h"
#include "zelk/tree/arena.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// Prints the tree with the print options word and stores the result buffer
/// in ctx.result: three u32 counts (code bytes, mappings bytes, diagnostics),
/// the code, the mappings, zero bytes to a multiple of 4, then the
/// diagnostics: the tree's own first (a source with syntax errors prints
/// only what was parsed, and the caller must learn that), then the
/// printer's. malformed for a comment mode above 4, before anything is
/// allocated.
[[nodiscard]] ErrorCode printTreeToBuffer(CallContext& ctx, Arena& arena, const Tree& tree, uint32_t options_word);

}  // namespace zelk
