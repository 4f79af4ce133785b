// The bodies of "printTree" and "analyzeTree": a tree handed back from
// JavaScript as four typed arrays, read and rebuilt, then printed or
// analyzed.
#pragma once

#include "zelk/binding/frame.h"
#include "zelk/transfer/tree_reader.h"

namespace zelk {

/// Fills `result` from values[0..3] (nodes, extra, comments, strings), in
/// that order, stopping at the first failure, whose code it returns:
/// napi_failed when a value is not a typed array; malformed for a type
/// other than Int32Array and Uint16Array or a view the reader refuses
/// (setTransferArray).
[[nodiscard]] ErrorCode readTransferArrays(TransferArrays& result, const CallContext& ctx, const napi_value values[4]);

/// "printTree"(nodes, extra, comments, strings, source, parseOptions,
/// printOptions): the print result. The source is the base of the nodes'
/// positions (UTF-16 units of it) and of the source-map mappings.
[[nodiscard]] ErrorCode printTreeBody(CallContext& ctx, Arena& arena, napi_callback_info info);

/// "analyzeTree"(nodes, extra, comments, strings, parseOptions): a tree
/// buffer without the node, extra, comment and token sections, followed by
/// the analysis section. The last node must be a program. No early-error
/// checks run.
[[nodiscard]] ErrorCode analyzeTreeBody(CallContext& ctx, Arena& arena, napi_callback_info info);

}  // namespace zelk
