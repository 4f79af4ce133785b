// "parse" and the functions not built yet.
#include "zelk/binding/callbacks.h"

namespace zelk {

ErrorCode parseBody(CallContext& ctx, Arena& arena, napi_callback_info info) {
  napi_value argv[2];
  ErrorCode e = getArgs(ctx, info, 2, argv);
  if (e != ErrorCode::none) return e;
  const char* source = nullptr;
  uint32_t length = 0;
  e = readStringArg(arena, ctx, argv[0], &source, &length);
  if (e != ErrorCode::none) return e;
  uint32_t word = 0;
  e = readWordArg(ctx, argv[1], &word);
  if (e != ErrorCode::none) return e;
  // PLACEHOLDER: the parser and the tree writer are wired here next.
  return ErrorCode::malformed;
}

void throwNotImplemented(const NapiTable& napi, napi_env env) { napi.throw_error(env, nullptr, "not implemented"); }

}  // namespace zelk
