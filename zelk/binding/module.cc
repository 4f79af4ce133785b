// Node-API entry point of libzelk. Only this directory includes node_api.h.
#include <node_api.h>

extern "C" __attribute__((visibility("default"))) napi_value napi_register_module_v1(napi_env env,
                                                                                    napi_value exports) {
  (void)env;
  // The five functions are registered here as their subsystems land.
  return exports;
}
