// A stand-in for Node.js behind the binding's Node-API table: plain values,
// a recorded throw, and switches that make single Node-API calls fail, so the
// tests reach failure paths that a real Node.js cannot be made to take.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "zelk/binding/napi_table.h"

namespace zelk::testing {

struct FakeValue {
  enum Kind {
    is_undefined,
    is_string,
    is_number,
    is_function,
    is_object,
    is_arraybuffer,
    is_typedarray
  } kind = is_undefined;
  std::u16string text;
  size_t claimed_length = 0;  // when not 0, the length a string reports without a buffer
  double number = 0;
  std::vector<uint8_t> bytes;
  std::vector<std::pair<std::string, FakeValue*>> properties;

  /// An ArrayBuffer's bytes.

  // A typed array: its type, its length in elements and where its view
  // starts (not owned).
  napi_typedarray_type typed_type = napi_int8_array;
  size_t typed_length = 0;
  void* typed_data = nullptr;
  FakeValue* typed_buffer = nullptr;  // the ArrayBuffer under a Buffer made by create_buffer
  size_t typed_offset = 0;
};

struct FakeNode {
  std::deque<FakeValue> values;  // stable addresses
  std::vector<napi_value> args;  // of the call in progress
  std::vector<std::string> thrown;

  int create_function_calls = 0;
  int set_property_calls = 0;
  int arraybuffer_calls = 0;
  int fail_create_function_at = -1;  // call number that fails
  int fail_set_property_at = -1;
  napi_status arraybuffer_status = napi_ok;
  bool arraybuffer_null_data = false;
  int buffer_calls = 0;
  napi_status buffer_status = napi_ok;
  bool buffer_pooled = false;  // create_buffer gives a view 8 bytes into a larger ArrayBuffer
  uint8_t buffer_fill = 0xAB;       // what a new Buffer holds before it is written
  uint8_t arraybuffer_fill = 0xCD;  // and a new ArrayBuffer (cleared in Node.js)

  napi_env env() { return reinterpret_cast<napi_env>(this); }
  napi_value value(FakeValue v);
  napi_value string(std::u16string text);
  napi_value number(double n);
  napi_value object();
  /// A typed array of `length` elements viewing `data`.
  napi_value typedArray(napi_typedarray_type type, void* data, size_t length);

  /// Calls `callback` as Node.js would, with these arguments.
  napi_value call(napi_callback callback, std::vector<napi_value> arguments);

  static FakeValue* get(napi_value v) { return reinterpret_cast<FakeValue*>(v); }
};

/// The table whose functions act on the FakeNode passed as environment.
const NapiTable& fakeNapi();

}  // namespace zelk::testing
