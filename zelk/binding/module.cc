// Node-API entry point of libzelk: the table of the real Node-API functions,
// the five JavaScript functions and their registration. Only this file names
// the Node-API functions themselves; everything else calls them through the
// table.
#include <node_api.h>

#include "zelk/binding/callbacks.h"
#include "zelk/binding/frame.h"
#include "zelk/binding/tree_callbacks.h"

namespace zelk {
namespace {

constexpr NapiTable kNodeApi = {
    napi_create_function,  napi_set_named_property,   napi_get_cb_info,        napi_get_value_string_utf16,
    napi_get_value_uint32, napi_get_typedarray_info,  napi_create_arraybuffer, napi_throw_error,
    napi_create_buffer,    napi_get_arraybuffer_info,
};

napi_value parseCallback(napi_env env, napi_callback_info info) { return runCall(kNodeApi, env, info, parseBody); }

napi_value analyzeCallback(napi_env env, napi_callback_info info) { return runCall(kNodeApi, env, info, analyzeBody); }

napi_value printSourceCallback(napi_env env, napi_callback_info info) {
  return runCall(kNodeApi, env, info, printSourceBody);
}

napi_value printTreeCallback(napi_env env, napi_callback_info info) {
  return runCall(kNodeApi, env, info, printTreeBody);
}

napi_value analyzeTreeCallback(napi_env env, napi_callback_info info) {
  return runCall(kNodeApi, env, info, analyzeTreeBody);
}

// The order JavaScript sees in Object.keys().
constexpr JsFunction kFunctions[] = {
    {"parse", parseCallback},         {"analyze", analyzeCallback},         {"printSource", printSourceCallback},
    {"printTree", printTreeCallback}, {"analyzeTree", analyzeTreeCallback},
};

}  // namespace
}  // namespace zelk

extern "C" __attribute__((visibility("default"))) napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  return zelk::registerFunctions(zelk::kNodeApi, env, exports, zelk::kFunctions,
                                 sizeof(zelk::kFunctions) / sizeof(zelk::kFunctions[0]));
}
