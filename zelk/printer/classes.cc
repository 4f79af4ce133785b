// Classes and their members. Modifiers are written in one fixed order:
// decorators, then for a property declare, accessibility, static, abstract,
// override, readonly, accessor; for a method accessibility, static,
// abstract, override, then async and "*" or get/set. In minified output a
// property's ";" stays pending and is written only before the next member.
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {
namespace {

/// The name a member key is written as, bare, under minify syntax (a string
/// key that holds a name), or none: not where that would change what the
/// member is, a computed "constructor" that is no static method (where
/// TypeScript reads the output, which takes `static constructor()` for the
/// constructor, none), or a static computed "prototype".
std::string_view bareMemberKey(const PrintContext& ctx, NodeIndex key, bool computed, bool is_static,
                               bool is_property) {
  std::string_view name = ctx.minify_syntax ? stringAsIdentifierName(ctx, key) : std::string_view{};
  if (!name.empty() && computed) {
    bool keeps_constructor = name == "constructor" && (is_property || !is_static || ctx.typeScriptReads());
    bool keeps_prototype = is_static && name == "prototype";
    if (keeps_constructor || keeps_prototype) return {};
  }
  return name;
}

/// A member key: bare where it may be, else as written.
void emitClassMemberKey(PrintContext& ctx, NodeIndex key, bool computed, bool is_static, bool is_property) {
  std::string_view name = bareMemberKey(ctx, key, computed, is_static, is_property);
  if (!name.empty()) {
    emitNodeText(ctx, key, name);
  } else {
    emitPropertyKey(ctx, key, computed);
  }
}

/// The key's leading comments before the member's modifiers, where no line
/// may end between a modifier and the name; a key in brackets keeps them
/// inside the brackets.
void emitKeyCommentsAhead(PrintContext& ctx, NodeIndex key, bool computed, bool is_static, bool is_property) {
  if (!computed || !bareMemberKey(ctx, key, computed, is_static, is_property).empty()) emitCommentsAhead(ctx, key);
}

}  // namespace

void emitMethodValue(PrintContext& ctx, NodeIndex value, PrintFlags no_in_flag) {
  if (!ctx.is(value, NodeKind::function)) return;
  const Node& n = ctx.node(value);
  uint32_t first = emitOwnLeadingComments(ctx, value);
  emitFunctionTail(ctx, value, fields::function::tparams.get(n), fields::function::params.get(n),
                   fields::function::ret.get(n), fields::function::body.get(n), no_in_flag);
  emitOwnTrailingComments(ctx, value, first);
}

namespace {

/// Whether the expression's text starts with a decorator or "{":
/// TypeScript reads no heritage that starts with "@" (class A extends @d
/// class {}.b {}), and takes "{" for the class body (class A extends {}[a]
/// {}).
bool startsWithDecoratorOrBrace(const PrintContext& ctx, NodeIndex expression) {
  for (NodeIndex e = expression; e != node_none;) {
    const Node& n = ctx.node(e);
    switch (n.kind) {
      case NodeKind::class_definition:
        return fields::class_definition::decos.get(n).count != 0;
      case NodeKind::object_expression:
        return true;
      case NodeKind::member_expression:
        e = fields::member_expression::object.get(n);
        break;
      case NodeKind::call_expression:
        e = fields::call_expression::callee.get(n);
        break;
      case NodeKind::tagged_template_expression:
        e = fields::tagged_template_expression::tag.get(n);
        break;
      case NodeKind::chain_expression:
        e = fields::chain_expression::chain.get(n);
        break;
      case NodeKind::ts_non_null_expression:
        e = fields::ts_non_null_expression::expression.get(n);
        break;
      case NodeKind::ts_instantiation_expression:
        e = fields::ts_instantiation_expression::expression.get(n);
        break;
      default:
        return false;
    }
  }
  return false;
}

}  // namespace

void print_class_definition(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  // (class {}); and export default (class {}); would read back as
  // declarations; () => (@d class {}) does not parse for TypeScript without
  // its parentheses.
  uint8_t start = ctx.w.statement_start;
  bool parenthesize = fields::class_definition::expression.get(n) &&
                      (start == 1 || start == 3 || (start == 2 && fields::class_definition::decos.get(n).count != 0));
  EnterNode entry(ctx, node, flags, parenthesize);
  if (!entry) return;
  OutputWriter& w = ctx.w;
  ExtraRange decorators = fields::class_definition::decos.get(n);
  if ((flags & decorators_printed) == 0 && decorators.count != 0) emitLeadingDecorators(ctx, decorators);
  AmbientScope ambient(ctx, fields::class_definition::declare.get(n));
  // The name's leading comments go before "class": after the decorators
  // they read back as the decorators' trailing ones, printed there.
  NodeIndex id = fields::class_definition::id.get(n);
  emitCommentsAhead(ctx, id);
  if (fields::class_definition::declare.get(n)) w.writeToken("declare ");
  if (fields::class_definition::abstract.get(n)) w.writeToken("abstract ");
  w.writeToken("class");
  if (id != node_none) {
    w.requiredSpace();
    printNode(ctx, id, 0);
    ctx.suppressed_leading = node_none;
  }
  printNode(ctx, fields::class_definition::tparams.get(n), 0);
  NodeIndex super_class = fields::class_definition::super_class.get(n);
  if (super_class != node_none) {
    w.writeToken(" extends ");
    // class A extends (B, C) {}: everything but member accesses, calls and
    // primaries is parenthesized.
    // class A extends ({})<T> {}: TypeScript reads no heritage that
    // starts with "{" or a decorator.
    bool wrap = startsWithDecoratorOrBrace(ctx, super_class);
    if (wrap) w.writeByte('(');
    printNode(ctx, super_class, level_member | member_operand | (wrap ? 0 : flags & no_in));
    if (wrap) w.writeByte(')');
    printNode(ctx, fields::class_definition::super_targs.get(n), 0);
  }
  ExtraRange implements = fields::class_definition::implements.get(n);
  if (implements.count != 0) {
    w.writeToken(" implements ");
    emitCommaList(ctx, implements, node_none, 0);
  }
  w.prettySpace();
  // TypeScript reads a method's parameters with no `in` where the class has
  // none (a `for` head), and its fields and keys with it.
  printNode(ctx, fields::class_definition::body.get(n), ctx.typeScriptNoIn(flags));
}

void print_class_body(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  emitMemberBlock(ctx, node, fields::class_body::members.get(ctx.node(node)), flags & no_in);
}

void print_method_definition(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  ExtraRange decorators = fields::method_definition::decos.get(n);
  if (decorators.count != 0) emitLeadingDecorators(ctx, decorators);
  NodeIndex key = fields::method_definition::key.get(n);
  bool is_static = fields::method_definition::static_.get(n);
  emitKeyCommentsAhead(ctx, key, fields::method_definition::computed.get(n), is_static, false);
  emitAccessibility(ctx, fields::method_definition::access.get(n));
  if (is_static) w.writeToken("static ");
  if (fields::method_definition::abstract.get(n)) w.writeToken("abstract ");
  if (fields::method_definition::override.get(n)) w.writeToken("override ");
  NodeIndex value = fields::method_definition::value.get(n);
  switch (fields::method_definition::kind.get(n)) {
    case MethodKind::get:
      w.writeToken("get ");
      break;
    case MethodKind::set:
      w.writeToken("set ");
      break;
    default:
      if (ctx.is(value, NodeKind::function)) {
        if (fields::function::async.get(ctx.node(value))) w.writeToken("async ");
        if (fields::function::generator.get(ctx.node(value))) w.writeByte('*');
      }
      break;
  }
  emitClassMemberKey(ctx, key, fields::method_definition::computed.get(n), is_static, false);
  if (fields::method_definition::optional.get(n)) w.writeByte('?');
  emitMethodValue(ctx, value, flags & no_in);
  ctx.suppressed_leading = node_none;
}

void print_property_definition(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  ExtraRange decorators = fields::property_definition::decos.get(n);
  if (decorators.count != 0) emitLeadingDecorators(ctx, decorators);
  NodeIndex key = fields::property_definition::key.get(n);
  bool is_static = fields::property_definition::static_.get(n);
  emitKeyCommentsAhead(ctx, key, fields::property_definition::computed.get(n), is_static, true);
  // A declared field is ambient, a function in its computed key too.
  AmbientScope ambient(ctx, fields::property_definition::declare.get(n));
  if (fields::property_definition::declare.get(n)) w.writeToken("declare ");
  emitAccessibility(ctx, fields::property_definition::access.get(n));
  if (is_static) w.writeToken("static ");
  if (fields::property_definition::abstract.get(n)) w.writeToken("abstract ");
  if (fields::property_definition::override.get(n)) w.writeToken("override ");
  if (fields::property_definition::readonly.get(n)) w.writeToken("readonly ");
  if (fields::property_definition::accessor.get(n)) w.writeToken("accessor ");
  // The key's trailing comments follow the "!" of a definite property.
  bool definite = fields::property_definition::definite.get(n);
  if (definite) ctx.trailing_deferral = key;
  emitClassMemberKey(ctx, key, fields::property_definition::computed.get(n), is_static, true);
  if (definite) ctx.trailing_deferral = node_none;
  if (fields::property_definition::optional.get(n)) w.writeByte('?');
  if (definite) w.writeByte('!');
  keepPendingAfterToken(ctx);
  if (ctx.deferred != node_none) flushDeferredComments(ctx);
  printNode(ctx, fields::property_definition::ann.get(n), 0);
  NodeIndex value = fields::property_definition::value.get(n);
  if (value != node_none) {
    w.prettySpace();
    w.writeByte('=');
    w.prettySpace();
    printNode(ctx, value, level_assignment);
  }
  endStatement(ctx);
  ctx.suppressed_leading = node_none;
}

void print_static_block(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.w.writeToken("static");
  ctx.w.prettySpace();
  emitBlock(ctx, node, fields::static_block::statements.get(ctx.node(node)), false);
}

void print_super(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  ctx.w.writeToken("super");
}

}  // namespace zelk
