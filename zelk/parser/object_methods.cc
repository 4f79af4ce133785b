// Methods, getters and setters in object literals: the `function` value
// after the key, and the property around it. An accessor's parameter count
// is checked here, where the list is at hand.
#include "zelk/parser/functions.h"
#include "zelk/parser/left_hand_side.h"
#include "zelk/parser/typescript.h"

namespace zelk {
namespace {

/// A getter takes no parameter, a setter exactly one; a leading TypeScript
/// `this` parameter does not count, and neither may have a rest parameter.
ErrorCode checkAccessorArity(Parser& p, NodeIndex parameters, uint8_t kind, bool* ok) {
  uint32_t first = wordAt(p, parameters, 0);
  uint32_t count = wordAt(p, parameters, 1);
  if (count != 0) {
    NodeIndex head = p.tree.extra.data[first];
    if (kindAt(p, head) == NodeKind::formal_parameter && kindAt(p, wordAt(p, head, 0)) == NodeKind::ts_this_parameter) {
      --count;
    }
  }
  bool has_rest = wordAt(p, parameters, 2) != node_none;
  *ok = !has_rest && count == (kind == 1 ? 0u : 1u);
  if (*ok) return ErrorCode::none;
  if (kind == 1) {
    return report(p, spanAt(p, parameters), "A 'get' accessor cannot have parameters", "Remove the parameters");
  }
  return report(p, spanAt(p, parameters), "A 'set' accessor must have exactly one parameter",
                "Declare one parameter for the assigned value");
}

}  // namespace

NodeResult parseObjectMethod(Parser& p, uint32_t start, NodeIndex key, uint8_t kind, bool computed, bool async,
                             bool generator) {
  GeneratorAsyncScope bits(p);
  bits.set(generator, async);
  const uint32_t function_start = current(p).start;
  NodeIndex type_parameters = node_none;
  if (isTypeScript(p) && (at(p, tok::less_than) || at(p, tok::shift_left))) {
    IndexResult r = parseTypeParameters(p);
    if (r.error != ErrorCode::none) return NodeResult::failure(r.error);
    type_parameters = r.index;
  }
  NodeResult parameters = parseFormalParameters(p, FormalParametersKind::method_params, 0);
  if (!parameters.present()) return parameters;
  if (kind != 0) {
    bool ok = true;
    if (ErrorCode e = checkAccessorArity(p, parameters.index(), kind, &ok); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
    if (!ok) return NodeResult::absent();
  }
  NodeIndex return_type = node_none;
  if (isTypeScript(p) && at(p, tok::colon)) {
    NodeResult r = parseReturnTypeAnnotation(p);
    if (!r.present()) return r;
    return_type = r.index();
  }
  NodeResult body = parseFunctionBody(p);
  if (!body.present()) return body;
  Span function_span{function_start, spanAt(p, body.index()).end};
  NodeResult value = emit(p,
                          NodeDraft(NodeKind::function)
                              .word(0, node_none)
                              .word(1, type_parameters)
                              .word(2, parameters.index())
                              .word(3, return_type)
                              .word(4, body.index())
                              .byte(20, static_cast<uint8_t>(FunctionKind::expression))
                              .byte(21, generator ? 1 : 0)
                              .byte(22, async ? 1 : 0)
                              .byte(23, 0),
                          function_span);
  if (!value.present()) return value;
  return emit(p,
              NodeDraft(NodeKind::object_property)
                  .word(0, key)
                  .word(1, value.index())
                  .byte(8, kind)
                  .byte(9, kind == 0 ? 1 : 0)
                  .byte(10, 0)
                  .byte(11, computed ? 1 : 0),
              Span{start, function_span.end});
}

}  // namespace zelk
