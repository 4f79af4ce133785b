// The bodies of the JavaScript functions, run inside the call frame.
#pragma once

#include "zelk/binding/frame.h"

namespace zelk {

/// "parse"(source, options): the tree buffer.
[[nodiscard]] ErrorCode parseBody(CallContext& ctx, Arena& arena, napi_callback_info info);

/// Throws the plain "not implemented" error of a function whose subsystem
/// has not landed yet.
void throwNotImplemented(const NapiTable& napi, napi_env env);

}  // namespace zelk
