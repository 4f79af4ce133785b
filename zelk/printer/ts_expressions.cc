// TypeScript expressions, which carry a type into an expression (x as T,
// x satisfies T, <T>x, x!, f<T>), and the module forms that stand as
// statements (export = x, export as namespace X, import x = ...). Each
// expression states its own precedence and parenthesizes itself.
#include "zelk/lexer/keywords.h"
#include "zelk/printer/chains.h"
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {
namespace {

// `as` and `satisfies` have relational precedence: (a as B).c and
// a + (b as C) keep their parentheses; the operand's trailing comments
// follow the keyword. These and `!` must stand on the line of the operand's
// last token, so an operand that would end with a line comment of one of
// its parts is wrapped.
bool typeCastParenthesize(const PrintContext&, NodeIndex, PrintFlags flags) {
  return levelOf(flags) > level_relational;
}

/// Whether a modifier word followed by another word reads as the start of a
/// member: after "(" (for `satisfies`) as an arrow's parameters
/// (((out) satisfies T)), after "[" as an index signature
/// (class C { [(declare) as T]; }), which also takes `async`.
bool modifierBeforeCast(TokenKind keyword, bool bracket) {
  switch (keyword) {
    case tok::kw_public:
    case tok::kw_private:
    case tok::kw_protected:
    case tok::kw_readonly:
    case tok::kw_override:
    case tok::kw_accessor:
    case tok::kw_out:
    case tok::kw_declare:
    case tok::kw_abstract:
    case tok::kw_static:
      return true;
    case tok::kw_async:
      return bracket;
    default:
      return false;
  }
}

/// The operand of `as` or `satisfies`, in parentheses of its own where a
/// word would be misread: at a statement's start a word the lexer knows as a
/// keyword followed by another word reads as a declaration ((module) as T;,
/// (using) satisfies T;, (await using) as T;), and so do `let`, `using` and
/// `await using` at the start of a `for` head; after "(" or "[" see
/// modifierBeforeCast. TypeScript reads (out) satisfies T; and
/// (readonly as T) as meant.
ChainOperand castOperand(const PrintContext& ctx, NodeIndex node, NodeIndex operand, PrintFlags flags, bool satisfies) {
  // Under a type guard "(b as" would read as a parameter list.
  uint8_t wrap = ctx.type_guard != 0 ? kWrappedOperand : 0;
  uint8_t start = ctx.w.statement_start;
  if (wrap == 0 && ctx.is(operand, NodeKind::identifier_reference)) {
    std::string_view name = identifierName(ctx, operand);
    TokenKind keyword = lookupKeyword(name.data(), name.size());
    if ((start == 1 || start == 3) && keyword != tok::identifier_token) {
      wrap = kWrappedOperand;
    } else if (start == 4 && (keyword == tok::kw_let || keyword == tok::kw_using)) {
      wrap = kWrappedOperand;
    } else if (modifierBeforeCast(keyword, true)) {
      // Comments between do not part them.
      uint8_t last = ctx.w.lastByteBeforeComments();
      if ((last == '[' || ctx.after_open_bracket == node) ||
          (satisfies && (last == '(' || ctx.after_open_paren == node) && modifierBeforeCast(keyword, false))) {
        wrap = kWrappedOperand;
      }
    }
  } else if (wrap == 0 && start != 0 && start != 2 && ctx.is(operand, NodeKind::await_expression)) {
    NodeIndex argument = fields::await_expression::argument.get(ctx.node(operand));
    if (ctx.is(argument, NodeKind::identifier_reference) && identifierName(ctx, argument) == "using")
      wrap = kWrappedOperand;
  } else if (wrap == 0 && ctx.is(operand, NodeKind::binary_expression) &&
             lessThanAtEnd(ctx, operand, true) != node_none) [[unlikely]] {
    // After "<<" TypeScript reads the words on as type parameters, and a
    // ">" of the type could end them: (a << b) as T<U>.
    wrap = kWrappedOperand;
  }
  return {operand, level_relational | list_element | (flags & no_in), wrap};
}

ChainOperand asOperand(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  return castOperand(ctx, node, fields::ts_as_expression::expression.get(ctx.node(node)), flags, false);
}

void finishAs(PrintContext& ctx, NodeIndex node, PrintFlags) {
  writeInfixKeyword(ctx, " as");
  emitTypeBeforeWord(ctx, fields::ts_as_expression::type.get(ctx.node(node)), 0, 0);
}

ChainOperand satisfiesOperand(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  return castOperand(ctx, node, fields::ts_satisfies_expression::expression.get(ctx.node(node)), flags, true);
}

void finishSatisfies(PrintContext& ctx, NodeIndex node, PrintFlags) {
  writeInfixKeyword(ctx, " satisfies");
  emitTypeBeforeWord(ctx, fields::ts_satisfies_expression::type.get(ctx.node(node)), 0, 0);
}

bool nonNullParenthesize(const PrintContext&, NodeIndex, PrintFlags flags) { return levelOf(flags) > level_member; }

// x! is a left-hand side expression and so is its operand: (b++)! and
// (++b)! keep their parentheses. (a?.b)! asserts the whole chain; a?.b!
// only its last link. Under `new`, new (f())!() keeps the call out of the
// callee's arguments.
ChainOperand nonNullOperand(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  NodeIndex operand = fields::ts_non_null_expression::expression.get(ctx.node(node));
  return {operand, level_new_callee | non_null_operand | member_operand | (flags & (new_callee | no_in))};
}

void finishNonNull(PrintContext& ctx, NodeIndex, PrintFlags) {
  ctx.w.writeByte('!');
  // No line may end before "!".
  keepPendingAfterToken(ctx);
}

// (f<T>).x and (f<T>)(): type arguments directly before "." or "(" would
// belong to the access or the call.
bool instantiationParenthesize(const PrintContext&, NodeIndex, PrintFlags flags) {
  return levelOf(flags) > level_member || (flags & member_operand) != 0;
}

ChainOperand instantiationOperand(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  // A left-hand side expression, as for "!": (b++)<T>.
  NodeIndex operand = fields::ts_instantiation_expression::expression.get(ctx.node(node));
  return {operand, level_new_callee | member_operand | (flags & no_in)};
}

void finishInstantiation(PrintContext& ctx, NodeIndex node, PrintFlags) {
  printOnTheLine(ctx, fields::ts_instantiation_expression::targs.get(ctx.node(node)), 0);
}

}  // namespace

const ChainSteps as_chain_steps = {typeCastParenthesize, asOperand, finishAs};
const ChainSteps satisfies_chain_steps = {typeCastParenthesize, satisfiesOperand, finishSatisfies};
const ChainSteps non_null_chain_steps = {nonNullParenthesize, nonNullOperand, finishNonNull};
const ChainSteps instantiation_chain_steps = {instantiationParenthesize, instantiationOperand, finishInstantiation};

void print_ts_as_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  printChainNode(ctx, node, flags, as_chain_steps);
}

void print_ts_satisfies_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  printChainNode(ctx, node, flags, satisfies_chain_steps);
}

namespace {

/// Whether an assertion's type is written opening with "(": its own (a
/// conditional type, a mapped type over a function or constructor type,
/// kept parentheses), a function type's parameters, or those of the member
/// or operand on its left ((`${A}` | B) & C).
bool opensWithParenthesis(const PrintContext& ctx, NodeIndex type) {
  for (NodeIndex t = type; t != node_none;) {
    const Node& n = ctx.node(t);
    NodeIndex left = node_none;
    uint8_t required = 0;
    switch (n.kind) {
      case NodeKind::ts_conditional_type:
      case NodeKind::ts_parenthesized_type:
        return true;
      case NodeKind::ts_function_type:
        return fields::ts_function_type::tparams.get(n) == node_none;
      case NodeKind::ts_mapped_type: {
        NodeIndex constraint = fields::ts_mapped_type::constraint.get(n);
        return ctx.is(constraint, NodeKind::ts_function_type) || ctx.is(constraint, NodeKind::ts_constructor_type);
      }
      case NodeKind::ts_union_type:
      case NodeKind::ts_intersection_type: {
        ExtraRange members = n.kind == NodeKind::ts_union_type ? fields::ts_union_type::types.get(n)
                                                               : fields::ts_intersection_type::types.get(n);
        if (members.count < 2) return false;  // "| A" opens with its operator
        left = ctx.entries(members)[0];
        required = n.kind == NodeKind::ts_union_type ? type_level_union_member : type_level_intersection_member;
        break;
      }
      case NodeKind::ts_array_type:
        left = fields::ts_array_type::element_type.get(n);
        required = type_level_postfix_operand;
        break;
      case NodeKind::ts_indexed_access_type:
        left = fields::ts_indexed_access_type::object_type.get(n);
        required = type_level_postfix_operand;
        break;
      default:
        return false;
    }
    if (left != node_none && typeLevelOf(ctx, left) < required) return true;
    t = left;
  }
  return false;
}

/// Whether the type is T<A<B>, C>: TypeScript's try reads "(<T<A<B>," on
/// past the first argument's ">" unless a second pair stops it.
bool nestedFirstArgument(const PrintContext& ctx, NodeIndex type) {
  if (!ctx.is(type, NodeKind::ts_type_reference)) return false;
  NodeIndex targs = fields::ts_type_reference::targs.get(ctx.node(type));
  if (targs == node_none) return false;
  ExtraRange list = fields::ts_type_argument_list::types.get(ctx.node(targs));
  if (list.count < 2) return false;
  NodeIndex first = ctx.entries(list)[0];
  return ctx.is(first, NodeKind::ts_type_reference) &&
         ctx.is(fields::ts_type_reference::name.get(ctx.node(first)), NodeKind::identifier_reference) &&
         fields::ts_type_reference::targs.get(ctx.node(first)) != node_none;
}

}  // namespace

void print_ts_type_assertion(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  NodeIndex type = fields::ts_type_assertion::type.get(n);
  NodeIndex expression = fields::ts_type_assertion::expression.get(n);
  bool parenthesize = levelOf(flags) > level_prefix;
  bool guarded = ctx.type_guard != 0 && (flags & (comments_done | after_greater)) == 0;
  if (guarded && parenthesize && ctx.type_guard == type_guard_shift &&
      (readsAsTypeParameters(ctx, type) || opensWithParenthesis(ctx, type) || nestedFirstArgument(ctx, type) ||
       !opensArguments(ctx, expression))) [[unlikely]] {
    // In parentheses of its own the try reads "(<" as parameters, and those
    // of a type that reads as type parameters past its ">"; in two pairs it
    // reads them as such (((<T>/r/)).x). Other types it reads on past in
    // two pairs, and stops in one where "(", a template or "/" follows
    // ((<A<B>>/r/).x), though not where a ">" of the type's own does, nor
    // where the type opens with "(".
    printDoublyWrapped(ctx, node);
    return;
  }
  EnterNode entry(ctx, node, flags, parenthesize);
  if (!entry) return;
  OutputWriter& w = ctx.w;
  // Re-entered after its comments, it learns from emitChild whether it
  // stands in parentheses; a guard writes them before it too.
  bool in_parentheses = (flags & comments_done) != 0 ? ctx.after_open_paren == node : parenthesize;
  in_parentheses = in_parentheses || w.lastByteBeforeComments() == '(';
  w.writeByte('<');
  // <(T extends U ? A : B)>x: "<T extends" reads as a generic arrow's type
  // parameters. A bare assertion the try reaches takes its type in two
  // pairs where the operand opens with what would have it take the
  // assertion's ">" as the end of type arguments, or the type has a ">" of
  // its own, unless the type reads as the parameters of the generic
  // function type the try reads "<" as (<T>/r/): then it reads the first
  // "(" as its parameters and the second as a type in their place, whose
  // ")" is followed by one it does not take (a << <((T[]))>/r/). Braces
  // that a try reads as a type literal would take that ")" instead.
  uint8_t wraps = ctx.is(type, NodeKind::ts_conditional_type) ? 1 : 0;
  if (ctx.type_guard != 0 && (flags & after_greater) == 0 && !in_parentheses && !ctx.tried_in_braces &&
      !readsAsTypeParameters(ctx, type) && (closesOwnAngle(ctx, type) || opensArguments(ctx, expression)))
      [[unlikely]] {
    wraps = 2;
  } else if (ctx.type_guard == type_guard_less && (flags & after_greater) == 0 && in_parentheses &&
             !readsAsTypeParameters(ctx, type) && !containsTypeSyntax(ctx, type) && !opensWithParenthesis(ctx, type) &&
             opensArguments(ctx, expression)) [[unlikely]] {
    // After "<" the try reads "(<" as a generic function type in
    // parentheses, and a type that reads as no type parameters as its
    // return type, up to ">": "(<(" ends it there ((<(`${A}`)>/r/).x).
    wraps = 1;
  }
  // "<<T>(a: T) => T>f": "<<" would read as a shift.
  bool generic_function_type = (ctx.is(type, NodeKind::ts_function_type) &&
                                fields::ts_function_type::tparams.get(ctx.node(type)) != node_none) ||
                               (ctx.is(type, NodeKind::ts_constructor_type) &&
                                fields::ts_constructor_type::tparams.get(ctx.node(type)) != node_none &&
                                !fields::ts_constructor_type::abstract.get(ctx.node(type)));
  if (generic_function_type && wraps == 0) w.requiredSpace();
  for (uint8_t i = 0; i < wraps; ++i) w.writeByte('(');
  printNode(ctx, type, 0);
  for (uint8_t i = 0; i < wraps; ++i) w.writeByte(')');
  // A line end after ">" would end the type arguments TypeScript tries
  // after a "<" before it (a < <T>\n b is a<<T>> and b): when one would
  // end a line, the comments between the type and the operand, which read
  // back as the operand's or the type's, go before ">".
  // Those of a node on the operand's left spine count unless a "(" comes
  // first: printed after ">", they read back as the operand's.
  PrintFlags operand_flags = level_prefix | (flags & (member_operand | no_in));
  if (ctx.type_argument_try) operand_flags |= after_greater;
  bool comments_ahead = ctx.comments_enabled && emitSpineCommentsAhead(ctx, expression, operand_flags);
  w.writeByte('>');
  printNode(ctx, expression, operand_flags);
  if (comments_ahead) endCommentsAhead(ctx);
}

void print_ts_non_null_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  printChainNode(ctx, node, flags, non_null_chain_steps);
}

void print_ts_instantiation_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (ctx.type_guard == type_guard_shift && shiftGuarded(ctx, node, flags)) [[unlikely]] {
    printDoublyWrapped(ctx, node);
    return;
  }
  printChainNode(ctx, node, flags, instantiation_chain_steps);
}

// ---------------------------------------------------------------------------
// Module forms.

void print_ts_export_assignment(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  OutputWriter& w = ctx.w;
  w.writeToken("export");
  w.prettySpace();
  w.writeByte('=');
  w.prettySpace();
  // export = (a, b): a sequence would end the statement at its comma.
  printNode(ctx, fields::ts_export_assignment::expression.get(ctx.node(node)), level_assignment);
  endStatement(ctx);
}

void print_ts_namespace_export_declaration(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.w.writeToken("export as namespace ");
  printNode(ctx, fields::ts_namespace_export_declaration::id.get(ctx.node(node)), 0);
  endStatement(ctx);
}

void print_ts_import_equals_declaration(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  w.writeToken("import ");
  if (fields::ts_import_equals_declaration::type_only.get(n)) w.writeToken("type ");
  printNode(ctx, fields::ts_import_equals_declaration::id.get(n), 0);
  w.prettySpace();
  w.writeByte('=');
  w.prettySpace();
  printNode(ctx, fields::ts_import_equals_declaration::module_reference.get(n), 0);
  endStatement(ctx);
}

void print_ts_external_module_reference(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.w.writeToken("require(");
  printNode(ctx, fields::ts_external_module_reference::specifier.get(ctx.node(node)), 0);
  ctx.w.writeByte(')');
}

}  // namespace zelk
