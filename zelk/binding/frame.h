// The frame every JavaScript function runs in: an arena from the pool, the
// arguments, and one thrown "zelk: " error for any failure. No C++ exception
// exists in the library (it is built without them), so none can reach Node.js.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zelk/binding/napi_table.h"
#include "zelk/tree/arena.h"
#include "zelk/tree/base.h"

namespace zelk {

/// The message thrown for malformed, out_of_memory and napi_failed.
const char* errorMessage(ErrorCode code);

/// The body of one JavaScript function: reads its arguments, does its work
/// and stores the ArrayBuffer in ctx.result.
using CallBody = ErrorCode (*)(CallContext& ctx, Arena& arena, napi_callback_info info);

/// Runs `body` with an arena from the pool and turns its failure into a
/// thrown error. Returns the ArrayBuffer, or null after throwing.
napi_value runCall(const NapiTable& napi, napi_env env, napi_callback_info info, CallBody body);

/// Fetches the first `count` arguments; fewer passed is napi_failed.
[[nodiscard]] ErrorCode getArgs(const CallContext& ctx, napi_callback_info info, size_t count, napi_value* argv);

/// A string argument as UTF-8 in the arena. An unpaired surrogate becomes
/// U+FFFD. The empty string gives length 0.
[[nodiscard]] ErrorCode readStringArg(Arena& arena, const CallContext& ctx, napi_value value, const char** text,
                                      uint32_t* length);

/// A number argument as u32 (Node-API's conversion).
[[nodiscard]] ErrorCode readWordArg(const CallContext& ctx, napi_value value, uint32_t* word);

/// Creates an ArrayBuffer of `size` bytes and stores it in ctx.result.
/// Sizes above 0xFFFFFFFF are refused as out_of_memory before Node.js is
/// asked: Node.js aborts the process when it cannot allocate a buffer.
/// Always a plain buffer of the engine's own, never an external one, so
/// that a result transfers and clones like any other ArrayBuffer.
[[nodiscard]] ErrorCode createResultBuffer(CallContext& ctx, uint64_t size, uint8_t** data);

/// The same for a caller that writes every byte itself: from
/// kUnfilledResultMin bytes on, the buffer is the ArrayBuffer under a
/// Node.js Buffer, whose bytes Node.js does not clear first (recycled memory
/// is not zeroed again only to be overwritten). Still a plain ArrayBuffer of
/// exactly `size` bytes; for smaller sizes, or where Node.js gives anything
/// else, a cleared one from createResultBuffer.
[[nodiscard]] ErrorCode createUnfilledResultBuffer(CallContext& ctx, uint64_t size, uint8_t** data);
inline constexpr uint64_t kUnfilledResultMin = 64 * 1024;

/// One function on the exports object.
struct JsFunction {
  const char* name;
  napi_callback callback;
};

/// Creates the functions and sets them on `exports` in order; null at the
/// first failing Node-API call (the rest are then missing).
napi_value registerFunctions(const NapiTable& napi, napi_env env, napi_value exports, const JsFunction* functions,
                             size_t count);

}  // namespace zelk
