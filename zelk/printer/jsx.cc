// JSX: elements and fragments, tags, names, attributes, spreads, expression
// containers and text. JSX text and attribute strings are written as in the
// source whenever that text still means the stored value (entities
// included); otherwise the stored value is written with numeric character
// references for the bytes that would end it. Qualified type names share
// the member-name printer.
#include <cstring>

#include "zelk/lexer/simd.h"
#include "zelk/lexer/text.h"
#include "zelk/lexer/token_texts.h"
#include "zelk/printer/chains.h"
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {
namespace {

/// Whether `raw`, with its character references decoded, is `value`. The
/// caller has made sure that `raw` holds no byte that would end its token.
bool decodesTo(PrintContext& ctx, std::string_view raw, std::string_view value) {
  if (raw.empty() || std::memchr(raw.data(), '&', raw.size()) == nullptr) return raw == value;
  ctx.scratch.length = 0;
  if (decodeJsxEntities(ctx.arena, raw.data(), raw.size(), ctx.scratch) != ErrorCode::none) {
    ctx.w.failed = true;
    return false;
  }
  return std::string_view(reinterpret_cast<const char*>(ctx.scratch.data), ctx.scratch.length) == value;
}

/// The value with every byte of `escaped` written as "&#N;", and every lone
/// surrogate (which a reference like "&#55296;" gives the value) too: the
/// output stays UTF-8.
void writeWithCharReferences(PrintContext& ctx, std::string_view value, std::string_view escaped) {
  size_t run = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const auto byte = static_cast<uint8_t>(value[i]);
    const bool surrogate = byte == 0xED && i + 2 < value.size() && static_cast<uint8_t>(value[i + 1]) >= 0xA0;
    if (!surrogate && std::memchr(escaped.data(), value[i], escaped.size()) == nullptr) continue;
    ctx.w.writeLiteralText(value.substr(run, i - run));
    if (surrogate) {
      // Its three bytes are ED, A0-BF, 80-BF; its unit has five digits.
      uint32_t unit =
          0xD000 | ((static_cast<uint8_t>(value[i + 1]) & 0x3Fu) << 6) | (static_cast<uint8_t>(value[i + 2]) & 0x3Fu);
      char buffer[] = "&#00000;";
      for (int k = 6; k >= 2; --k, unit /= 10) buffer[k] = static_cast<char>('0' + unit % 10);
      ctx.w.writeLiteralText(std::string_view(buffer, sizeof buffer - 1));
      i += 2;
    } else {
      char buffer[6];
      ctx.w.writeLiteralText(formatCharReference(byte, buffer));
    }
    run = i + 1;
  }
  ctx.w.writeLiteralText(value.substr(run));
}

/// An attribute's string value: as written when its text between the quotes
/// still decodes to the value, else re-quoted in double quotes.
void emitAttributeString(PrintContext& ctx, NodeIndex literal) {
  const Node& n = ctx.node(literal);
  std::string_view value = ctx.text(fields::string_literal::value.get(n));
  std::string_view raw = ctx.text(fields::string_literal::raw.get(n));
  if (raw.size() >= 2 && (raw[0] == '"' || raw[0] == '\'') && raw.back() == raw[0]) {
    std::string_view inside = raw.substr(1, raw.size() - 2);
    if (std::memchr(inside.data(), raw[0], inside.size()) == nullptr && !hasLoneSurrogate(inside) &&
        decodesTo(ctx, inside, value)) {
      emitNodeText(ctx, literal, raw);
      return;
    }
  }
  uint32_t first = emitOwnLeadingComments(ctx, literal);
  ctx.w.markSourcePosition(ctx.span(literal));
  ctx.w.writeByte('"');
  writeWithCharReferences(ctx, value, "\"&");
  ctx.w.writeLiteralText("\"");
  emitOwnTrailingComments(ctx, literal, first);
}

void emitElement(PrintContext& ctx, NodeIndex node, PrintFlags flags, NodeIndex opening, ExtraRange children,
                 NodeIndex closing) {
  // (<a/>).b, (<a/>)(), new (<a/>)(), (<a/>)! and (<a/>)<T>: TypeScript
  // reads an element where it reads a prefix operand, so nothing of the
  // left-hand side may follow it (nor "<" of type arguments, which would
  // open a second element).
  EnterNode entry(ctx, node, flags, levelOf(flags) >= level_new_callee);
  if (!entry) return;
  // TypeScript reads the expressions of an element with no `in` where the
  // element has none (a `for` head).
  const PrintFlags inner = ctx.typeScriptNoIn(flags);
  // The tags set where their trailing comments stand: between the tags
  // after an opening tag, where the element stands after the last tag.
  const bool outer = ctx.jsx_children;
  ctx.jsx_after_tag = outer;
  printNode(ctx, opening, inner);
  for (uint32_t i = 0; i < children.count; ++i) {
    ctx.jsx_children = true;
    printNode(ctx, ctx.entries(children)[i], inner);
  }
  ctx.jsx_children = true;
  ctx.jsx_after_tag = outer;
  printNode(ctx, closing, 0);
  ctx.jsx_children = outer;
}

// A.B.C and <a.b.c>: the left part is the first child of a chain link.
ChainOperand qualifiedLeft(const PrintContext& ctx, NodeIndex node, PrintFlags) {
  const Node& n = ctx.node(node);
  return {n.kind == NodeKind::ts_qualified_name ? fields::ts_qualified_name::left.get(n)
                                                : fields::jsx_member_expression::object.get(n)};
}

void finishQualifiedName(PrintContext& ctx, NodeIndex node, PrintFlags) {
  const Node& n = ctx.node(node);
  NodeIndex right = n.kind == NodeKind::ts_qualified_name ? fields::ts_qualified_name::right.get(n)
                                                          : fields::jsx_member_expression::property.get(n);
  // "A.\nb c" reads as "A." with its name missing to TypeScript: the
  // comments around the dot go before it, where a line may end even when
  // none may after the whole name (before type arguments, after a keyword).
  if (ctx.comments_enabled) [[unlikely]] {
    CommentLinesAllowed comment_lines(ctx);
    emitCommentsAhead(ctx, right);
  }
  ctx.w.writeByte('.');
  printNode(ctx, right, 0);
  ctx.suppressed_leading = node_none;
}

}  // namespace

const ChainSteps qualified_name_chain_steps = {neverParenthesize, qualifiedLeft, finishQualifiedName};

void print_jsx_element(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  emitElement(ctx, node, flags, fields::jsx_element::opening_element.get(n), fields::jsx_element::children.get(n),
              fields::jsx_element::closing_element.get(n));
}

void print_jsx_fragment(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  const Node& n = ctx.node(node);
  emitElement(ctx, node, flags, fields::jsx_fragment::opening_fragment.get(n), fields::jsx_fragment::children.get(n),
              fields::jsx_fragment::closing_fragment.get(n));
}

void print_jsx_opening_element(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  // An element in an attribute value sets its own.
  const bool after_tag = ctx.jsx_after_tag;
  ctx.jsx_children = false;
  w.writeByte('<');
  printNode(ctx, fields::jsx_opening_element::name.get(n), 0);
  printNode(ctx, fields::jsx_opening_element::targs.get(n), 0);
  ExtraRange attributes = fields::jsx_opening_element::attributes.get(n);
  for (uint32_t i = 0; i < attributes.count; ++i) {
    w.requiredSpace();
    printNode(ctx, ctx.entries(attributes)[i], flags & no_in);
  }
  if (fields::jsx_opening_element::self_closing.get(n)) {
    w.prettySpace();
    w.writeToken("/>");
    ctx.jsx_children = after_tag;
  } else {
    w.writeByte('>');
    ctx.jsx_children = true;
  }
}

void print_jsx_closing_element(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.jsx_children = false;
  ctx.w.writeToken("</");
  printNode(ctx, fields::jsx_closing_element::name.get(ctx.node(node)), 0);
  ctx.w.writeByte('>');
  ctx.jsx_children = ctx.jsx_after_tag;
}

void print_jsx_opening_fragment(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.jsx_children = false;
  ctx.w.writeByte('<');
  // "</*" would start a closing tag for a scanner that reads "</" first.
  if (hasPrintedDanglingComment(ctx, node)) ctx.w.requiredSpace();
  emitInnerComments(ctx, node);
  ctx.w.writeByte('>');
  ctx.jsx_children = true;
}

void print_jsx_closing_fragment(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.jsx_children = false;
  ctx.w.writeToken("</");
  emitInnerComments(ctx, node);
  ctx.w.writeByte('>');
  ctx.jsx_children = ctx.jsx_after_tag;
}

void print_jsx_namespaced_name(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  printNode(ctx, fields::jsx_namespaced_name::namespace_.get(n), 0);
  ctx.w.writeByte(':');
  printNode(ctx, fields::jsx_namespaced_name::name.get(n), 0);
}

void print_jsx_member_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  printChainNode(ctx, node, flags, qualified_name_chain_steps);
}

void print_ts_qualified_name(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  printChainNode(ctx, node, flags, qualified_name_chain_steps);
}

void print_jsx_attribute(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  printNode(ctx, fields::jsx_attribute::name.get(n), 0);
  NodeIndex value = fields::jsx_attribute::value.get(n);
  if (value == node_none) return;
  ctx.w.writeByte('=');
  if (ctx.is(value, NodeKind::string_literal)) {
    emitAttributeString(ctx, value);
  } else {
    printNode(ctx, value, flags & no_in);
  }
}

void print_jsx_spread_attribute(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  emitBracedSpread(ctx, fields::jsx_spread_attribute::argument.get(ctx.node(node)), flags & no_in);
}

void print_jsx_spread_child(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const bool children = ctx.jsx_children;
  ctx.jsx_children = false;
  emitBracedSpread(ctx, fields::jsx_spread_child::expression.get(ctx.node(node)), flags & no_in);
  ctx.jsx_children = children;
}

void print_jsx_expression_container(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const bool children = ctx.jsx_children;
  ctx.jsx_children = false;
  ctx.w.writeByte('{');
  printNode(ctx, fields::jsx_expression_container::expression.get(ctx.node(node)),
            level_assignment | (flags & no_in));
  ctx.w.writeByte('}');
  ctx.jsx_children = children;
}

void print_jsx_empty_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  // {/* comment */}: the container holds only its comments.
  emitInnerComments(ctx, node);
}

void print_jsx_text(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  const Node& n = ctx.node(node);
  std::string_view value = ctx.text(fields::jsx_text::value.get(n));
  std::string_view raw = ctx.text(fields::jsx_text::raw.get(n));
  bool closes_text = findAny4(raw.data(), 0, raw.size(), '<', '>', '{', '}') != raw.size();
  // A raw text from outside may hold a lone surrogate, which no output may.
  if (!closes_text && !hasLoneSurrogate(raw) && decodesTo(ctx, raw, value)) {
    // Trailing blanks become forced pending spaces: none is lost.
    ctx.w.writeLiteralText(raw);
    return;
  }
  writeWithCharReferences(ctx, value, "&<>{}");
}

}  // namespace zelk
