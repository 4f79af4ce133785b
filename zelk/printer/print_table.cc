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
  /* TypeScript */                                                                                           \
  X(ts_type_annotation) X(ts_any_keyword) X(ts_unknown_keyword) X(ts_never_keyword) X(ts_void_keyword)       \
  X(ts_undefined_keyword) X(ts_string_keyword) X(ts_number_keyword) X(ts_bigint_keyword)                    \
  X(ts_boolean_keyword) X(ts_symbol_keyword) X(ts_object_keyword) X(ts_intrinsic_keyword)                    \
  X(ts_type_reference) X(ts_qualified_name) X(ts_type_query) X(ts_import_type) X(ts_type_parameter)          \
  X(ts_type_parameter_list) X(ts_type_argument_list) X(ts_literal_type) X(ts_template_literal_type)          \
  X(ts_array_type) X(ts_indexed_access_type) X(ts_tuple_type) X(ts_named_tuple_member) X(ts_optional_type)   \
  X(ts_rest_type) X(ts_jsdoc_nullable_type) X(ts_jsdoc_non_nullable_type) X(ts_jsdoc_unknown_type)           \
  X(ts_union_type) X(ts_intersection_type) X(ts_conditional_type) X(ts_infer_type) X(ts_type_operator)       \
  X(ts_function_type) X(ts_constructor_type) X(ts_type_predicate) X(ts_type_literal) X(ts_mapped_type)       \
  X(ts_property_signature) X(ts_method_signature) X(ts_call_signature) X(ts_construct_signature)             \
  X(ts_index_signature) X(ts_type_alias_declaration) X(ts_interface_declaration) X(ts_interface_body)        \
  X(ts_interface_heritage) X(ts_class_implements) X(ts_enum_declaration) X(ts_enum_body) X(ts_enum_member)   \
  X(ts_module_declaration) X(ts_global_declaration) X(ts_as_expression) X(ts_satisfies_expression)           \
  X(ts_type_assertion) X(ts_non_null_expression) X(ts_instantiation_expression) X(ts_export_assignment)      \
  X(ts_namespace_export_declaration) X(ts_import_equals_declaration) X(ts_external_module_reference)         \
  /* JSX */                                                                                                  \
  X(jsx_element) X(jsx_opening_element) X(jsx_closing_element) X(jsx_fragment) X(jsx_opening_fragment)      \
  X(jsx_closing_fragment) X(jsx_namespaced_name) X(jsx_member_expression) X(jsx_attribute)                   \
  X(jsx_spread_attribute) X(jsx_expression_container) X(jsx_empty_expression) X(jsx_text)                    \
  X(jsx_spread_child)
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
