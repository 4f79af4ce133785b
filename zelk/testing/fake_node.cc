// The stand-in Node-API functions.
#include "zelk/testing/fake_node.h"

#include <cmath>
#include <cstring>

namespace zelk::testing {
namespace {

// Each environment these functions receive is the address of a FakeNode, as produced by
// FakeNode::env.
FakeNode* node(napi_env env) { return reinterpret_cast<FakeNode*>(env); }

napi_status createFunction(napi_env env, const char*, size_t, napi_callback, void*, napi_value* result) {
  FakeNode* n = node(env);
  // The counter is compared before it is incremented, so fail_create_function_at 0 fails the first
  // call and 2 fails the third, while the default -1 never matches; failing calls are counted too.
  if (n->create_function_calls++ == n->fail_create_function_at) return napi_generic_failure;
  FakeValue f;
  f.kind = FakeValue::is_function;
  *result = n->value(std::move(f));
  return napi_ok;
}

napi_status setNamedProperty(napi_env env, napi_value object, const char* name, napi_value value) {
  FakeNode* n = node(env);
  if (n->set_property_calls++ == n->fail_set_property_at) return napi_generic_failure;
  // Properties are appended, so setting the same name twice keeps both entries.
  FakeNode::get(object)->properties.push_back({name, FakeNode::get(value)});
  return napi_ok;
}

napi_status getCbInfo(napi_env env, napi_callback_info, size_t* argc, napi_value* argv, napi_value*, void**) {
  FakeNode* n = node(env);
  // Fills each of the caller's *argc slots, using a new undefined value where fewer arguments were
  // passed, then reports the number actually passed, which may exceed the slots, as Node-API does.
  for (size_t i = 0; i < *argc; ++i) argv[i] = i < n->args.size() ? n->args[i] : n->value(FakeValue{});
  *argc = n->args.size();
  return napi_ok;
}

napi_status getValueStringUtf16(napi_env, napi_value value, char16_t* buf, size_t bufsize, size_t* result) {
  FakeValue* v = FakeNode::get(value);
  if (v->kind != FakeValue::is_string) return napi_string_expected;
  if (buf == nullptr) {
    *result = v->claimed_length != 0 ? v->claimed_length : v->text.size();
    return napi_ok;
  }
  if (bufsize == 0) {
    *result = 0;
    return napi_ok;
  }
  // One unit is kept for the terminator: bufsize 4 with a 10-unit string copies 3 units, writes 0
  // at buf[3] and reports 3; the copy is in bytes, two per char16_t.
  size_t copied = std::min(bufsize - 1, v->text.size());
  std::memcpy(buf, v->text.data(), copied * 2);
  buf[copied] = 0;
  *result = copied;
  return napi_ok;
}

napi_status getValueUint32(napi_env, napi_value value, uint32_t* result) {
  FakeValue* v = FakeNode::get(value);
  if (v->kind != FakeValue::is_number) return napi_number_expected;
  // Non-finite values give 0 and fractions truncate toward zero; fmod keeps the sign and the cast
  // through int64 wraps, so -1.5 gives 4294967295 and 4294967297 gives 1.
  double d = std::isfinite(v->number) ? std::trunc(v->number) : 0;
  *result = static_cast<uint32_t>(static_cast<int64_t>(std::fmod(d, 4294967296.0)));
  return napi_ok;
}

napi_status getTypedarrayInfo(napi_env, napi_value value, napi_typedarray_type* type, size_t* length, void** data,
                              napi_value* arraybuffer, size_t* byte_offset) {
  FakeValue* v = FakeNode::get(value);
  if (v->kind != FakeValue::is_typedarray) return napi_invalid_arg;
  if (type != nullptr) *type = v->typed_type;
  if (length != nullptr) *length = v->typed_length;
  if (data != nullptr) *data = v->typed_data;
  // A napi_value here is a FakeValue's address, so the buffer is returned as one; it is null for
  // arrays made by typedArray.
  if (arraybuffer != nullptr) *arraybuffer = reinterpret_cast<napi_value>(v->typed_buffer);
  if (byte_offset != nullptr) *byte_offset = v->typed_offset;
  return napi_ok;
}

napi_status getArraybufferInfo(napi_env, napi_value value, void** data, size_t* length) {
  FakeValue* v = FakeNode::get(value);
  if (v->kind != FakeValue::is_arraybuffer) return napi_invalid_arg;
  if (data != nullptr) *data = v->bytes.data();
  if (length != nullptr) *length = v->bytes.size();
  return napi_ok;
}

// A Node.js Buffer: a Uint8Array over an ArrayBuffer of its own (or, when
// asked, over part of a larger one, as pooled Buffers are).
napi_status createBuffer(napi_env env, size_t length, void** data, napi_value* result) {
  FakeNode* n = node(env);
  n->buffer_calls++;
  // The call is counted even when it then fails with buffer_status.
  if (n->buffer_status != napi_ok) return n->buffer_status;
  // A pooled Buffer gets 8 spare bytes before and after its view, so length 10 makes a 26-byte
  // ArrayBuffer viewed from byte 8.
  size_t offset = n->buffer_pooled ? 8 : 0;
  FakeValue b;
  b.kind = FakeValue::is_arraybuffer;
  b.bytes.assign(length + 2 * offset, n->buffer_fill);  // not cleared: the writer must write every byte
  // values is a deque, so this pointer and its bytes stay in place as more values are added below.
  FakeValue* buffer = FakeNode::get(n->value(std::move(b)));
  FakeValue view;
  view.kind = FakeValue::is_typedarray;
  view.typed_type = napi_uint8_array;
  view.typed_length = length;
  view.typed_data = buffer->bytes.data() + offset;
  view.typed_buffer = buffer;
  view.typed_offset = offset;
  *result = n->value(std::move(view));
  *data = buffer->bytes.data() + offset;
  return napi_ok;
}

napi_status createArraybuffer(napi_env env, size_t length, void** data, napi_value* result) {
  FakeNode* n = node(env);
  n->arraybuffer_calls++;
  if (n->arraybuffer_status != napi_ok) return n->arraybuffer_status;
  FakeValue b;
  b.kind = FakeValue::is_arraybuffer;
  b.bytes.assign(length, n->arraybuffer_fill);  // not zero: the writer must write every byte
  *result = n->value(std::move(b));
  *data = n->arraybuffer_null_data ? nullptr : FakeNode::get(*result)->bytes.data();
  return napi_ok;
}

napi_status throwError(napi_env env, const char*, const char* msg) {
  // The error code is ignored; only the message is recorded, in the order of the throws.
  node(env)->thrown.push_back(msg);
  return napi_ok;
}

// Initialization is positional, so these functions must stand in the order of NapiTable's members.
constexpr NapiTable kFake = {createFunction,    setNamedProperty,  getCbInfo,  getValueStringUtf16, getValueUint32,
                             getTypedarrayInfo, createArraybuffer, throwError, createBuffer,        getArraybufferInfo};

}  // namespace

napi_value FakeNode::value(FakeValue v) {
  // Values are never removed, and a deque keeps earlier elements in place on push_back, so every
  // napi_value handed out stays valid for the FakeNode's life.
  values.push_back(std::move(v));
  return reinterpret_cast<napi_value>(&values.back());
}

napi_value FakeNode::string(std::u16string text) {
  FakeValue v;
  v.kind = FakeValue::is_string;
  v.text = std::move(text);
  return value(std::move(v));
}

napi_value FakeNode::number(double n) {
  FakeValue v;
  v.kind = FakeValue::is_number;
  v.number = n;
  return value(std::move(v));
}

napi_value FakeNode::object() {
  FakeValue v;
  v.kind = FakeValue::is_object;
  return value(std::move(v));
}

napi_value FakeNode::typedArray(napi_typedarray_type type, void* data, size_t length) {
  FakeValue v;
  v.kind = FakeValue::is_typedarray;
  v.typed_type = type;
  v.typed_data = data;
  v.typed_length = length;
  return value(std::move(v));
}

napi_value FakeNode::call(napi_callback callback, std::vector<napi_value> arguments) {
  // getCbInfo reads these arguments; the callback info passed is null, and args stays set after
  // the call returns.
  args = std::move(arguments);
  return callback(env(), nullptr);
}

const NapiTable& fakeNapi() { return kFake; }

}  // namespace zelk::testing
