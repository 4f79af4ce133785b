// The print table: entry k is the handler of NodeKind k, expanded from the
// node-kind table. The kinds listed in NOT_PRINTED_YET still have a
// placeholder handler.
#include "zelk/printer/handlers.h"
#include "zelk/tree/node_layout.h"

namespace zelk {

// clang-format off
// Placeholder until the later parts of the printer land: each of these kinds
// prints nothing and leaves one diagnostic. A part that adds a handler
// defines print_<kind> in its own file and takes the kind off this list.
#define NOT_PRINTED_YET(X)                                                                                   \
  /* calls, members and other expressions */                                                                 \
  X(member_expression) X(call_expression) X(chain_expression) X(tagged_template_expression)                  \
  X(new_expression) X(await_expression) X(yield_expression) X(meta_property) X(decorator) X(spread_element)  \
  /* object and array literals */                                                                            \
  X(array_expression) X(object_expression) X(object_property)                                                \
  /* functions */                                                                                            \
  X(arrow_function) X(function) X(function_body) X(ts_parameter_property) X(ts_this_parameter)               \
  /* classes */                                                                                              \
  X(class_definition) X(class_body) X(method_definition) X(property_definition) X(static_block) X(super)     \
  /* imports and exports */                                                                                  \
  X(import_expression) X(import_declaration) X(import_specifier) X(import_default_specifier)                 \
  X(import_namespace_specifier) X(export_named_declaration) X(export_default_declaration)                    \
  X(export_all_declaration) X(export_specifier)
// clang-format on

namespace {

constexpr KindSet not_printed_yet = kindSet({
#define LIST_KIND(name) NodeKind::name,
    NOT_PRINTED_YET(LIST_KIND)
#undef LIST_KIND
});

void reportNotPrintedYet(PrintContext& ctx, NodeIndex node) {
  Diagnostic d{};
  d.message = "This kind of code cannot be printed yet";
  d.span = ctx.span(node);
  if (appendDiagnostic(ctx.diagnostics, ctx.arena, d) != ErrorCode::none) ctx.w.failed = true;
}

}  // namespace

#define PLACEHOLDER_HANDLER(name) \
  void print_##name(PrintContext& ctx, NodeIndex node, PrintFlags) { reportNotPrintedYet(ctx, node); }
NOT_PRINTED_YET(PLACEHOLDER_HANDLER)
#undef PLACEHOLDER_HANDLER

const PrintHandler print_table[node_kind_count] = {
#define NODE(name, aux, fields) &print_##name,
#include "zelk/tree/node_kinds.def"
#undef NODE
};

bool isKindPrinted(NodeKind kind) { return !not_printed_yet.contains(kind); }

}  // namespace zelk
