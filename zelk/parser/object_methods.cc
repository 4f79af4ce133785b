// Methods, getters and setters in object literals: the `function` value
// after the key, and the property around it. An accessor's parameter count
// is checked as soon as the list is parsed.
#include "zelk/parser/functions.h"
#include "zelk/parser/left_hand_side.h"
#include "zelk/parser/typescript.h"

namespace zelk {

// Parses the function part of an object-literal method or accessor whose key the caller has
// already parsed, then wraps it in an object_property that spans from start. GeneratorAsyncScope
// sets the generator and async bits for the parameters and body. TypeScript type parameters and
// the return type are parsed under OuterCodeScope with the outer bits. For get and set,
// checkAccessorParameters runs straight after the list; a failed check returns absent before any
// body is parsed. The function node spans from the token current on entry to the end of the body,
// and method is set only for init.
NodeResult parseObjectMethod(Parser& p, uint32_t start, NodeIndex key, PropertyKind kind, bool computed, bool async,
                             bool generator) {
  GeneratorAsyncScope bits(p);
  bits.set(generator, async);
  const uint32_t function_start = current(p).start;
  NodeIndex type_parameters = node_none;
  if (isTypeScript(p) && (at(p, tok::less_than) || at(p, tok::shift_left))) {
    OuterCodeScope outer(p, bits.outer());
    IndexResult r = parseTypeParameters(p);
    if (r.error != ErrorCode::none) return NodeResult::failure(r.error);
    type_parameters = r.index;
  }
  NodeResult parameters = parseFormalParameters(p, FormalParametersKind::method_params, 0);
  if (!parameters.present()) return parameters;
  if (kind != PropertyKind::init) {
    bool ok = true;
    if (ErrorCode e = checkAccessorParameters(p, parameters.index(), kind == PropertyKind::get, &ok);
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
    if (!ok) return NodeResult::absent();
  }
  NodeIndex return_type = node_none;
  if (isTypeScript(p) && at(p, tok::colon)) {
    OuterCodeScope outer(p, bits.outer());
    NodeResult r = parseReturnTypeAnnotation(p);
    if (!r.present()) return r;
    return_type = r.index();
  }
  NodeResult body = parseFunctionBody(p);
  if (!body.present()) return body;
  Span function_span{function_start, spanAt(p, body.index()).end};
  NodeResult value = emit(p,
                          draft::function{.tparams = type_parameters,
                                          .params = parameters.index(),
                                          .ret = return_type,
                                          .body = body.index(),
                                          .kind = FunctionKind::expression,
                                          .generator = generator,
                                          .async = async},
                          function_span);
  if (!value.present()) return value;
  return emit(
      p,
      draft::object_property{
          .key = key, .value = value.index(), .kind = kind, .method = kind == PropertyKind::init, .computed = computed},
      Span{start, function_span.end});
}

}  // namespace zelk
