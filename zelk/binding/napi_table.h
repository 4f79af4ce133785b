// The Node-API functions libzelk calls, gathered in one table. The callbacks
// call Node.js only through it, so the tests can stand in for Node.js; the
// table of the real functions lives in module.cc alone.
#pragma once

#include <node_api.h>

namespace zelk {

struct NapiTable {
  decltype(&napi_create_function) create_function;
  decltype(&napi_set_named_property) set_named_property;
  decltype(&napi_get_cb_info) get_cb_info;
  decltype(&napi_get_value_string_utf16) get_value_string_utf16;
  decltype(&napi_get_value_uint32) get_value_uint32;
  decltype(&napi_get_typedarray_info) get_typedarray_info;
  decltype(&napi_create_arraybuffer) create_arraybuffer;
  decltype(&napi_throw_error) throw_error;
  decltype(&napi_create_buffer) create_buffer;
  decltype(&napi_get_arraybuffer_info) get_arraybuffer_info;
};

/// What a call hands to the code that creates its ArrayBuffer: the table, the
/// environment, and the result slot (null until the buffer exists).
struct CallContext {
  const NapiTable* napi;
  napi_env env;
  napi_value result;
};

}  // namespace zelk
