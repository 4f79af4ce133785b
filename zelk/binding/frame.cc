// The call frame shared by the five JavaScript functions.
#include "zelk/binding/frame.h"

#include <cstring>

#include "zelk/binding/arena_pool.h"
#include "zelk/binding/page_memory.h"
#include "zelk/transfer/utf16.h"

namespace zelk {
namespace {

constexpr const char* kMessages[] = {
    "zelk: the tree is malformed",
    "zelk: out of memory",
    "zelk: a Node-API call failed",
};

}  // namespace

const char* errorMessage(ErrorCode code) {
  auto c = static_cast<uint16_t>(code);
  if (c >= 1 && c <= 3) return kMessages[c - 1];
  // Only the three codes above reach a throw; anything else is a fault here.
  return kMessages[0];
}

napi_value runCall(const NapiTable& napi, napi_env env, napi_callback_info info, CallBody body) {
  ArenaState* state = g_arena_pool.take();
  if (state == nullptr) {
    napi.throw_error(env, nullptr, errorMessage(ErrorCode::out_of_memory));
    return nullptr;
  }
  CallContext ctx{&napi, env, nullptr};
  ErrorCode e = body(ctx, state->arena, info);
  releaseArena(state);
  if (e != ErrorCode::none) {
    napi.throw_error(env, nullptr, errorMessage(e));
    return nullptr;
  }
  return ctx.result;
}

ErrorCode getArgs(const CallContext& ctx, napi_callback_info info, size_t count, napi_value* argv) {
  size_t argc = count;
  if (ctx.napi->get_cb_info(ctx.env, info, &argc, argv, nullptr, nullptr) != napi_ok) return ErrorCode::napi_failed;
  return argc < count ? ErrorCode::napi_failed : ErrorCode::none;
}

ErrorCode readStringArg(Arena& arena, const CallContext& ctx, napi_value value, const char** text, uint32_t* length) {
  size_t units = 0;
  if (ctx.napi->get_value_string_utf16(ctx.env, value, nullptr, 0, &units) != napi_ok) return ErrorCode::napi_failed;
  if (units >= SIZE_MAX / 2 - 1) return ErrorCode::out_of_memory;
  // The parser takes at most 0xFFFFFFFE bytes; a longer text could not be
  // described by the u32 length.
  if (units > SIZE_MAX / 3 || units * 3 > 0xFFFFFFFEu) return ErrorCode::out_of_memory;
  // Room for the UTF-8 form first and the UTF-16 copy after it: the copy is
  // then the arena's most recent allocation when it dies, and what the call
  // allocates next (the tree) reuses its pages instead of adding its own.
  char* utf8 = units == 0 ? nullptr : static_cast<char*>(arena.alloc(units * 3, 1));
  if (units != 0 && utf8 == nullptr) return ErrorCode::out_of_memory;
  char16_t* wide = arena.allocArray<char16_t>(units + 1);
  if (wide == nullptr) return ErrorCode::out_of_memory;
  size_t copied = 0;
  if (ctx.napi->get_value_string_utf16(ctx.env, value, wide, units + 1, &copied) != napi_ok) {
    return ErrorCode::napi_failed;
  }
  size_t written = copied == 0 ? 0 : utf16ToUtf8(wide, copied, utf8);
  // Pages the arena does not keep warm go back at once: where the copy got
  // a block of its own, nothing else lands in it.
  arena.discard(wide, (units + 1) * sizeof(char16_t));
  arena.freeLast(wide, (units + 1) * sizeof(char16_t));
  *text = written == 0 ? "" : utf8;
  *length = static_cast<uint32_t>(written);
  return ErrorCode::none;
}

ErrorCode readWordArg(const CallContext& ctx, napi_value value, uint32_t* word) {
  return ctx.napi->get_value_uint32(ctx.env, value, word) == napi_ok ? ErrorCode::none : ErrorCode::napi_failed;
}

ErrorCode createResultBuffer(CallContext& ctx, uint64_t size, uint8_t** data) {
  if (size > 0xFFFFFFFFu) return ErrorCode::out_of_memory;
  void* bytes = nullptr;
  napi_value buffer = nullptr;
  if (ctx.napi->create_arraybuffer(ctx.env, static_cast<size_t>(size), &bytes, &buffer) != napi_ok) {
    return ErrorCode::napi_failed;
  }
  if (bytes == nullptr && size != 0) return ErrorCode::out_of_memory;
  // A big buffer is fresh zeroed memory that the writer fills from end to
  // end: most of its cost is page faults, far fewer on huge pages.
  adviseHugePages(bytes, static_cast<size_t>(size));
  ctx.result = buffer;
  *data = static_cast<uint8_t*>(bytes);
  return ErrorCode::none;
}

ErrorCode createUnfilledResultBuffer(CallContext& ctx, uint64_t size, uint8_t** data) {
  if (size > 0xFFFFFFFFu) return ErrorCode::out_of_memory;
  void* bytes = nullptr;
  napi_value view = nullptr;
  // Clearing a small buffer costs less than the Buffer object around it.
  if (size < kUnfilledResultMin ||
      ctx.napi->create_buffer(ctx.env, static_cast<size_t>(size), &bytes, &view) != napi_ok) {
    return createResultBuffer(ctx, size, data);
  }
  // The Buffer must be the whole of its ArrayBuffer: pooled memory would
  // hand the caller bytes of other buffers.
  napi_value buffer = nullptr;
  size_t length = 0;
  size_t offset = 1;
  void* whole = nullptr;
  size_t whole_length = 0;
  if (ctx.napi->get_typedarray_info(ctx.env, view, nullptr, &length, nullptr, &buffer, &offset) != napi_ok ||
      buffer == nullptr || offset != 0 || length != size ||
      ctx.napi->get_arraybuffer_info(ctx.env, buffer, &whole, &whole_length) != napi_ok || whole != bytes ||
      whole_length != size || bytes == nullptr) {
    return createResultBuffer(ctx, size, data);
  }
  adviseHugePages(bytes, static_cast<size_t>(size));
  ctx.result = buffer;
  *data = static_cast<uint8_t*>(bytes);
  return ErrorCode::none;
}

napi_value registerFunctions(const NapiTable& napi, napi_env env, napi_value exports, const JsFunction* functions,
                             size_t count) {
  for (size_t i = 0; i < count; ++i) {
    napi_value fn = nullptr;
    const char* name = functions[i].name;
    if (napi.create_function(env, name, std::strlen(name), functions[i].callback, nullptr, &fn) != napi_ok) {
      return nullptr;
    }
    if (napi.set_named_property(env, exports, name, fn) != napi_ok) return nullptr;
  }
  return exports;
}

}  // namespace zelk
