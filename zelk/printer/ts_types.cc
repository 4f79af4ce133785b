// TypeScript types: keyword, reference, query, import, literal and template
// types, type argument and parameter lists, annotations, and the composite
// types (unions, intersections, conditional, operator, array, indexed
// access, tuple, function, constructor, predicate and mapped types).
// Parentheses between types are the parent's choice, by type level
// (emitTypeChild); no print option removes or changes a type.
#include "zelk/lexer/keywords.h"
#include "zelk/printer/chains.h"
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {
namespace {

void emitKeywordType(PrintContext& ctx, NodeIndex node, PrintFlags flags, std::string_view keyword) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  ctx.w.writeToken(keyword);
}

/// A word that begins another type form than a reference, even before a
/// dot (`abstract new () => T` too).
bool isTypeOperatorWord(TokenKind kind) { return beginsTypeOperator(kind) || kind == tok::kw_abstract; }

/// A word that, written plainly as a type, is a keyword type or begins
/// another form than a reference, and that may be escaped (the reserved
/// words among such words may not name a reference at all).
bool isTypeWord(TokenKind kind) { return isTypeKeywordWord(kind) || kind == tok::kw_abstract; }

/// A name or expression and its type arguments: Map<string, number>, A.B<T>.
void emitReference(PrintContext& ctx, NodeIndex node, PrintFlags flags, NodeIndex name, NodeIndex type_arguments) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  // No line may end before type arguments; the list writes the comments
  // waiting there after its "<".
  printNode(ctx, name, 0);
  printOnTheLine(ctx, type_arguments, 0);
}

/// "|" or "&" between the members; a lone member keeps its operator first.
void emitTypeList(PrintContext& ctx, NodeIndex node, PrintFlags flags, ExtraRange members, uint8_t op,
                  uint8_t member_level) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  OutputWriter& w = ctx.w;
  const uint32_t* list = ctx.entries(members);
  if (members.count == 1) {
    w.writeByte(op);
    w.prettySpace();
  }
  for (uint32_t i = 0; i < members.count; ++i) {
    if (i != 0) {
      w.prettySpace();
      w.writeByte(op);
      spaceAfterToken(ctx, false);
    }
    // A member's trailing comments follow the next operator.
    emitTypeChild(ctx, list[i], member_level, i + 1 < members.count ? list_element : 0);
  }
}

void emitFunctionTypeTail(PrintContext& ctx, NodeIndex owner, NodeIndex type_parameters, NodeIndex parameters,
                          NodeIndex return_type) {
  OutputWriter& w = ctx.w;
  printNode(ctx, type_parameters, 0);
  emitParameters(ctx, owner, parameters);
  w.prettySpace();
  w.writeToken("=>");
  w.prettySpace();
  // A return type may hold conditional types again.
  ConditionalTypesScope conditional_types(ctx, false);
  emitAnnotationType(ctx, return_type);
}

/// The modifier of a mapped type: none, bare, "+" or "-".
void writeMappedModifier(PrintContext& ctx, MappedTypeModifier modifier, std::string_view text) {
  switch (modifier) {
    case MappedTypeModifier::none:
      return;
    case MappedTypeModifier::plus:
      ctx.w.writeByte('+');
      break;
    case MappedTypeModifier::minus:
      ctx.w.writeByte('-');
      break;
    case MappedTypeModifier::bare:
      break;
  }
  ctx.w.writeToken(text);
}

// ---------------------------------------------------------------------------
// Chain links: T[][], T[K][L] and the postfix JSDoc forms grow on the left.

ChainOperand arrayElement(const PrintContext& ctx, NodeIndex node, PrintFlags) {
  return {fields::ts_array_type::element_type.get(ctx.node(node)), list_element, type_level_postfix_operand};
}

void finishArrayType(PrintContext& ctx, NodeIndex, PrintFlags) {
  ctx.w.writeByte('[');
  if (ctx.deferred != node_none) flushDeferredComments(ctx);
  ctx.w.writeByte(']');
  keepPendingAfterToken(ctx);
}

ChainOperand indexedObject(const PrintContext& ctx, NodeIndex node, PrintFlags) {
  return {fields::ts_indexed_access_type::object_type.get(ctx.node(node)), list_element, type_level_postfix_operand};
}

void finishIndexedAccessType(PrintContext& ctx, NodeIndex node, PrintFlags) {
  ctx.w.writeByte('[');
  if (ctx.deferred != node_none) flushDeferredComments(ctx);
  ConditionalTypesScope conditional_types(ctx, false);
  printNode(ctx, fields::ts_indexed_access_type::index_type.get(ctx.node(node)), 0);
  ctx.w.writeByte(']');
}

/// The type of a JSDoc type (?T, T?, !T, T!) and whether its mark follows it.
struct JsdocParts {
  NodeIndex type;
  bool postfix;
};

JsdocParts jsdocParts(const PrintContext& ctx, NodeIndex node) {
  const Node& n = ctx.node(node);
  if (n.kind == NodeKind::ts_jsdoc_nullable_type) {
    return {fields::ts_jsdoc_nullable_type::type.get(n), fields::ts_jsdoc_nullable_type::postfix.get(n)};
  }
  return {fields::ts_jsdoc_non_nullable_type::type.get(n), fields::ts_jsdoc_non_nullable_type::postfix.get(n)};
}

/// Only the postfix form starts with its type, an operand as T[] has one:
/// (() => T)! keeps its parentheses.
ChainOperand jsdocFirst(const PrintContext& ctx, NodeIndex node, PrintFlags) {
  JsdocParts parts = jsdocParts(ctx, node);
  if (!parts.postfix) return {node_none};
  return {parts.type, list_element, type_level_postfix_operand};
}

void finishJsdocType(PrintContext& ctx, NodeIndex node, PrintFlags) {
  JsdocParts parts = jsdocParts(ctx, node);
  ctx.w.writeByte(ctx.is(node, NodeKind::ts_jsdoc_nullable_type) ? '?' : '!');
  if (parts.postfix) keepPendingAfterToken(ctx);
  if (!parts.postfix) printNode(ctx, parts.type, 0);
}

}  // namespace

const ChainSteps array_type_chain_steps = {neverParenthesize, arrayElement, finishArrayType};
const ChainSteps indexed_access_chain_steps = {neverParenthesize, indexedObject, finishIndexedAccessType};
const ChainSteps jsdoc_type_chain_steps = {neverParenthesize, jsdocFirst, finishJsdocType};

namespace {

/// The type a type's text starts with, down its left spine (the first
/// member of a union, the element of T[], the check type of a conditional
/// type), up to a type operator or a name.
NodeIndex leftmostType(const PrintContext& ctx, NodeIndex type) {
  for (;;) {
    const Node& n = ctx.node(type);
    NodeIndex next = node_none;
    switch (n.kind) {
      case NodeKind::ts_array_type:
        next = fields::ts_array_type::element_type.get(n);
        break;
      case NodeKind::ts_indexed_access_type:
        next = fields::ts_indexed_access_type::object_type.get(n);
        break;
      case NodeKind::ts_conditional_type:
        next = fields::ts_conditional_type::check_type.get(n);
        break;
      case NodeKind::ts_union_type:
      case NodeKind::ts_intersection_type: {
        ExtraRange members = n.kind == NodeKind::ts_union_type ? fields::ts_union_type::types.get(n)
                                                               : fields::ts_intersection_type::types.get(n);
        if (members.count != 0) next = ctx.entries(members)[0];
        break;
      }
      default:
        break;
    }
    if (next == node_none) return type;
    type = next;
  }
}

/// Whether the type's text starts with the word `is`: is, is.B, is<T>[].
bool startsWithIs(const PrintContext& ctx, NodeIndex type) {
  NodeIndex start = leftmostType(ctx, type);
  if (!ctx.is(start, NodeKind::ts_type_reference)) return false;
  NodeIndex name = fields::ts_type_reference::name.get(ctx.node(start));
  while (ctx.is(name, NodeKind::ts_qualified_name)) name = fields::ts_qualified_name::left.get(ctx.node(name));
  return ctx.is(name, NodeKind::identifier_reference) && identifierName(ctx, name) == "is";
}

/// Whether the type of an annotation, which may be a return type, keeps its
/// parentheses: there a word and "is" read as a type predicate, so a type
/// whose text starts with keyof, readonly, unique or infer and then the word
/// `is` does: (keyof is), (readonly is[]), (keyof is.B & C), (infer is).
bool keepsParentheses(const PrintContext& ctx, NodeIndex type) {
  NodeIndex start = leftmostType(ctx, type);
  if (ctx.is(start, NodeKind::ts_infer_type)) {
    const Node& parameter = ctx.node(fields::ts_infer_type::type_parameter.get(ctx.node(start)));
    return identifierName(ctx, fields::ts_type_parameter::name.get(parameter)) == "is";
  }
  return ctx.is(start, NodeKind::ts_type_operator) &&
         startsWithIs(ctx, fields::ts_type_operator::type.get(ctx.node(start)));
}

void emitAnnotatedType(PrintContext& ctx, NodeIndex type) {
  emitTypeChild(ctx, type, keepsParentheses(ctx, type) ? type_level_always : 0, 0);
}

}  // namespace

void emitAnnotationType(PrintContext& ctx, NodeIndex annotation) {
  if (annotation == node_none) return;
  if (!ctx.is(annotation, NodeKind::ts_type_annotation)) {
    printNode(ctx, annotation, 0);
    return;
  }
  NodeIndex type = fields::ts_type_annotation::type.get(ctx.node(annotation));
  if (ctx.hasComments(annotation) && keepsParentheses(ctx, type)) [[unlikely]] {
    // Its leading comments go inside the type's parentheses with the
    // type's own, where they read back as the type's.
    ConditionalTypesScope conditional_types(ctx, false);
    ctx.w.writeByte('(');
    uint32_t first = emitOwnLeadingComments(ctx, annotation);
    printNode(ctx, type, 0);
    ctx.w.writeByte(')');
    emitOwnTrailingComments(ctx, annotation, first);
    return;
  }
  uint32_t first = emitOwnLeadingComments(ctx, annotation);
  emitAnnotatedType(ctx, type);
  emitOwnTrailingComments(ctx, annotation, first);
}

// ---------------------------------------------------------------------------
// Keyword types.

void print_ts_any_keyword(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeywordType(ctx, node, flags, "any");
}
void print_ts_unknown_keyword(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeywordType(ctx, node, flags, "unknown");
}
void print_ts_never_keyword(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeywordType(ctx, node, flags, "never");
}
void print_ts_void_keyword(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeywordType(ctx, node, flags, "void");
}
void print_ts_undefined_keyword(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeywordType(ctx, node, flags, "undefined");
}
void print_ts_string_keyword(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeywordType(ctx, node, flags, "string");
}
void print_ts_number_keyword(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeywordType(ctx, node, flags, "number");
}
void print_ts_bigint_keyword(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeywordType(ctx, node, flags, "bigint");
}
void print_ts_boolean_keyword(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeywordType(ctx, node, flags, "boolean");
}
void print_ts_symbol_keyword(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeywordType(ctx, node, flags, "symbol");
}
void print_ts_object_keyword(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeywordType(ctx, node, flags, "object");
}
void print_ts_intrinsic_keyword(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitKeywordType(ctx, node, flags, "intrinsic");
}

// ---------------------------------------------------------------------------
// References, queries, imports and literal types.

void print_ts_type_reference(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  NodeIndex name = fields::ts_type_reference::name.get(n);
  // A reference to a type named "any" or "keyof" (or, before a dot, "keyof")
  // is written with its first letter escaped, as it was written: plain, the
  // word is the keyword type or starts another form.
  NodeIndex first = name;
  while (ctx.is(first, NodeKind::ts_qualified_name)) first = fields::ts_qualified_name::left.get(ctx.node(first));
  if (ctx.is(first, NodeKind::identifier_reference)) {
    std::string_view word = ctx.text(fields::identifier_reference::name.get(ctx.node(first)));
    TokenKind kind = lookupKeyword(word.data(), word.size());
    if (first == name ? isTypeWord(kind) : isTypeOperatorWord(kind)) ctx.escaped_name = first;
  }
  emitReference(ctx, node, flags, name, fields::ts_type_reference::targs.get(n));
  ctx.escaped_name = node_none;
}

void print_ts_interface_heritage(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  emitReference(ctx, node, flags, fields::ts_interface_heritage::expression.get(n),
                fields::ts_interface_heritage::targs.get(n));
}

void print_ts_class_implements(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  emitReference(ctx, node, flags, fields::ts_class_implements::expression.get(n),
                fields::ts_class_implements::targs.get(n));
}

void print_ts_type_query(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  ctx.w.writeToken("typeof ");
  printNode(ctx, fields::ts_type_query::expression_name.get(n), 0);
  printOnTheLine(ctx, fields::ts_type_query::targs.get(n), 0);
}

void print_ts_import_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  w.writeToken("import(");
  printNode(ctx, fields::ts_import_type::argument.get(n), 0);
  NodeIndex options = fields::ts_import_type::options.get(n);
  if (options != node_none) {
    w.writeByte(',');
    w.prettySpace();
    printNode(ctx, options, 0);
  }
  w.writeByte(')');
  NodeIndex qualifier = fields::ts_import_type::qualifier.get(n);
  NodeIndex targs = fields::ts_import_type::targs.get(n);
  if (qualifier != node_none) {
    w.writeByte('.');
    printNode(ctx, qualifier, 0);
  }
  printOnTheLine(ctx, targs, 0);
}

void print_ts_literal_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  NodeIndex literal = fields::ts_literal_type::literal.get(ctx.node(node));
  // A boolean type stays a word: minify syntax rewrites only the expression.
  if (ctx.is(literal, NodeKind::boolean_literal)) {
    emitNodeText(ctx, literal, fields::boolean_literal::value.get(ctx.node(literal)) ? "true" : "false");
    return;
  }
  printNode(ctx, literal, 0);
}

void print_ts_template_literal_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  ConditionalTypesScope conditional_types(ctx, false);
  emitTemplate(ctx, fields::ts_template_literal_type::quasis.get(n), fields::ts_template_literal_type::types.get(n),
               false);
}

// ---------------------------------------------------------------------------
// Type argument and parameter lists, annotations.

void print_ts_type_argument_list(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  // No line may end before "<", and a comment there would have to give up
  // its lines: the list's own leading comments are written after the "<".
  // emitChild skips them (suppressed) and calls back with comments_done.
  NodeIndex suppressed = ctx.suppressed_leading;
  bool leading_inside = (flags & comments_done) == 0 && (ctx.hasComments(node) || ctx.pending_count != 0);
  if (leading_inside) ctx.suppressed_leading = node;
  EnterNode entry(ctx, node, flags, false);
  if (leading_inside) ctx.suppressed_leading = suppressed;
  if (!entry) return;
  ConditionalTypesScope conditional_types(ctx, false);
  CommentLinesAllowed comment_lines(ctx);
  ctx.w.writeByte('<');
  ExtraRange types = fields::ts_type_argument_list::types.get(ctx.node(node));
  if (ctx.suppressed_leading == node) {
    ctx.suppressed_leading = node_none;
    if (ctx.pending_count != 0) placePendingBefore(ctx, node, true);
    if (ctx.hasComments(node)) emitLeadingComments(ctx, node, firstComment(ctx, node));
    ctx.suppressed_leading = node;
  }
  emitCommaList(ctx, types, node_none, 0);
  ctx.w.writeByte('>');
}

void print_ts_type_parameter_list(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ExtraRange parameters = fields::ts_type_parameter_list::type_parameters.get(ctx.node(node));
  CommentLinesAllowed comment_lines(ctx);
  ctx.w.writeByte('<');
  emitCommaList(ctx, parameters, node_none, 0);
  // <T>(x) => x would read as a JSX tag in TSX; <T,> cannot.
  if ((flags & arrow_type_parameters) != 0 && parameters.count == 1) {
    NodeIndex only = ctx.entries(parameters)[0];
    if (ctx.is(only, NodeKind::ts_type_parameter) &&
        fields::ts_type_parameter::constraint.get(ctx.node(only)) == node_none) {
      ctx.w.writeByte(',');
    }
  }
  ctx.w.writeByte('>');
}

void print_ts_type_parameter(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  if (fields::ts_type_parameter::const_.get(n)) w.writeToken("const ");
  if (fields::ts_type_parameter::in.get(n)) w.writeToken("in ");
  if (fields::ts_type_parameter::out.get(n)) w.writeToken("out ");
  // No line may end after a modifier.
  NodeIndex name = fields::ts_type_parameter::name.get(n);
  ctx.inline_leading = name;
  printNode(ctx, name, 0);
  ctx.inline_leading = node_none;
  NodeIndex constraint = fields::ts_type_parameter::constraint.get(n);
  if (constraint != node_none) {
    // TypeScript reads a modifier's word before `extends` on its line as a
    // modifier (`<out extends T>`); across a line end, as a name, but for
    // `static`, which the tree reader refuses.
    const std::string_view text = identifierName(ctx, name);
    if (readsAsModifier(lookupKeyword(text.data(), text.size()))) {
      w.writeNewline();
      w.writeToken("extends ");
    } else {
      w.writeToken(" extends ");
    }
    // A constraint elsewhere keeps the state: <Q extends (A extends B ? C
    // : D)>() => E inside an infer constraint needs the parentheses too.
    ConditionalTypesScope conditional_types(ctx, ctx.wrap_conditional_types || (flags & infer_type_parameter) != 0);
    printNode(ctx, constraint, 0);
  }
  NodeIndex default_type = fields::ts_type_parameter::default_.get(n);
  if (default_type != node_none) {
    w.prettySpace();
    w.writeByte('=');
    w.prettySpace();
    printNode(ctx, default_type, 0);
  }
}

void print_ts_type_annotation(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.w.writeByte(':');
  ctx.w.prettySpace();
  emitAnnotatedType(ctx, fields::ts_type_annotation::type.get(ctx.node(node)));
}

// ---------------------------------------------------------------------------
// Composite types.

void print_ts_union_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitTypeList(ctx, node, flags, fields::ts_union_type::types.get(ctx.node(node)), '|', type_level_union_member);
}

void print_ts_intersection_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  emitTypeList(ctx, node, flags, fields::ts_intersection_type::types.get(ctx.node(node)), '&',
               type_level_intersection_member);
}

void print_ts_conditional_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, ctx.wrap_conditional_types);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  ConditionalTypesScope conditional_types(ctx, false);
  // T extends (infer U) ? X : Y; a conditional in the false branch chains.
  emitTypeBeforeWord(ctx, fields::ts_conditional_type::check_type.get(n), type_level_conditional_operand, list_element);
  writeInfixKeyword(ctx, " extends");
  emitTypeChild(ctx, fields::ts_conditional_type::extends_type.get(n), type_level_conditional_operand, 0);
  w.prettySpace();
  w.writeByte('?');
  w.prettySpace();
  printNode(ctx, fields::ts_conditional_type::true_type.get(n), 0);
  w.prettySpace();
  w.writeByte(':');
  w.prettySpace();
  printNode(ctx, fields::ts_conditional_type::false_type.get(n), 0);
}

void print_ts_infer_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.w.writeToken("infer ");
  printNode(ctx, fields::ts_infer_type::type_parameter.get(ctx.node(node)), infer_type_parameter);
}

void print_ts_type_operator(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  ctx.w.writeToken(spelling(fields::ts_type_operator::operator_.get(n)));
  ctx.w.requiredSpace();
  emitTypeChild(ctx, fields::ts_type_operator::type.get(n), type_level_operator_operand, 0);
}

void print_ts_array_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  printChainNode(ctx, node, flags, array_type_chain_steps);
}

void print_ts_indexed_access_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  printChainNode(ctx, node, flags, indexed_access_chain_steps);
}

void print_ts_tuple_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ConditionalTypesScope conditional_types(ctx, false);
  ctx.w.writeByte('[');
  emitInnerComments(ctx, node);
  emitCommaList(ctx, fields::ts_tuple_type::element_types.get(ctx.node(node)), node_none, 0);
  ctx.w.writeByte(']');
}

void print_ts_named_tuple_member(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  printNode(ctx, fields::ts_named_tuple_member::label.get(n), 0);
  if (fields::ts_named_tuple_member::optional.get(n)) ctx.w.writeByte('?');
  ctx.w.writeByte(':');
  ctx.w.prettySpace();
  printNode(ctx, fields::ts_named_tuple_member::element_type.get(n), 0);
}

void print_ts_optional_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  emitTypeChild(ctx, fields::ts_optional_type::type.get(ctx.node(node)), type_level_postfix_operand, 0);
  ctx.w.writeByte('?');
  keepPendingAfterToken(ctx);
}

void print_ts_rest_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.w.writeToken("...");
  printNode(ctx, fields::ts_rest_type::type.get(ctx.node(node)), 0);
}

void print_ts_jsdoc_nullable_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  printChainNode(ctx, node, flags, jsdoc_type_chain_steps);
}

void print_ts_jsdoc_non_nullable_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  printChainNode(ctx, node, flags, jsdoc_type_chain_steps);
}

void print_ts_jsdoc_unknown_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  ctx.w.writeByte('?');
}

void print_ts_function_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  emitFunctionTypeTail(ctx, node, fields::ts_function_type::tparams.get(n), fields::ts_function_type::params.get(n),
                       fields::ts_function_type::ret.get(n));
}

void print_ts_constructor_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  if (fields::ts_constructor_type::abstract.get(n)) ctx.w.writeToken("abstract ");
  ctx.w.writeToken("new ");
  emitFunctionTypeTail(ctx, node, fields::ts_constructor_type::tparams.get(n),
                       fields::ts_constructor_type::params.get(n), fields::ts_constructor_type::ret.get(n));
}

void print_ts_type_predicate(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  NodeIndex name = fields::ts_type_predicate::parameter_name.get(n);
  if (fields::ts_type_predicate::asserts.get(n)) {
    // No line may end after "asserts".
    ctx.w.writeToken("asserts ");
    ctx.inline_leading = name;
  }
  NodeIndex type = fields::ts_type_predicate::type.get(n);
  if (type == node_none) {
    printNode(ctx, name, 0);
    ctx.inline_leading = node_none;
    return;
  }
  printNode(ctx, name, list_element);
  ctx.inline_leading = node_none;
  writeInfixKeyword(ctx, " is");
  emitAnnotationType(ctx, type);
}

void print_ts_mapped_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  NodeIndex constraint = fields::ts_mapped_type::constraint.get(n);
  // ({ p: a as { [K in (v: T) => T] } }): where "({" or "([" could start
  // an arrow function's parameters, TypeScript misreads a mapped type over
  // a function or constructor type (its own parentheses around the
  // constraint do not help a constructor type); around the whole mapped
  // type they do. The only type that puts itself in parentheses; its
  // comments stand outside them, where they read back as its own.
  const bool wrap = ctx.is(constraint, NodeKind::ts_function_type) || ctx.is(constraint, NodeKind::ts_constructor_type);
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  OutputWriter& w = ctx.w;
  ConditionalTypesScope conditional_types(ctx, false);
  if (wrap) w.writeByte('(');
  w.writeByte('{');
  w.prettySpace();
  writeMappedModifier(ctx, fields::ts_mapped_type::readonly.get(n), "readonly ");
  w.writeByte('[');
  printNode(ctx, fields::ts_mapped_type::key.get(n), 0);
  w.writeToken(" in ");
  NodeIndex name_type = fields::ts_mapped_type::name_type.get(n);
  if (name_type == node_none) {
    printNode(ctx, constraint, 0);
  } else {
    emitTypeBeforeWord(ctx, constraint, 0, 0);
    w.writeToken(" as ");
    printNode(ctx, name_type, 0);
  }
  w.writeByte(']');
  writeMappedModifier(ctx, fields::ts_mapped_type::optional.get(n), "?");
  NodeIndex value_type = fields::ts_mapped_type::value_type.get(n);
  if (value_type != node_none) {
    w.writeByte(':');
    w.prettySpace();
    printNode(ctx, value_type, 0);
  }
  if (w.pretty) w.writeByte(';');
  ctx.pending_semicolon = false;
  w.prettySpace();
  w.writeByte('}');
  if (wrap) w.writeByte(')');
}

}  // namespace zelk
