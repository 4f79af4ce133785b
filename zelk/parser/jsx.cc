// JSX: elements, fragments, names, attributes and children. This file owns
// the lexer's JSX mode: it is on exactly while the inside of a tag is
// scanned (from the token after `<` through the tag's `>`), so that names
// may hold `-` and `>` never merges with what follows. Children text is
// found by a byte search outside the scanner, with JSX mode off, and then
// made a token of its own so that a collected token list stays complete.
#include "zelk/parser/jsx.h"

#include <cstring>
#include <string_view>

#include "zelk/lexer/lexer.h"
#include "zelk/lexer/simd.h"
#include "zelk/lexer/text.h"
#include "zelk/parser/advance.h"
#include "zelk/parser/grammar.h"
#include "zelk/parser/typescript.h"

namespace zelk {
namespace {

/// A list of the attribute or children parser: present = 0 after a
/// diagnostic that makes the element yield nothing.
struct JsxList {
  ExtraRange range;
  bool present;
  ErrorCode error;
};

constexpr JsxList listFailure(ErrorCode e) { return JsxList{{0, 0}, false, e}; }
constexpr JsxList listAbsent() { return JsxList{{0, 0}, false, ErrorCode::none}; }
JsxList listOf(NodeResult r) { return r.failed() ? listFailure(r.error()) : listAbsent(); }

/// reportExpected at the current token; then nothing.

constexpr uint8_t jsx_expression_flags = allow_in | allow_arrow_return_type;

NodeResult parseJsxExpression(Parser& p) { return parseExpression(p, precedence_assignment, jsx_expression_flags); }

/// Advances in JSX mode: the next token is scanned as tag contents.
Stepped nextInTag(Parser& p) {
  enterJsxMode(p.lexer);
  return next(p);
}

/// Advances with the ordinary scanner.
Stepped nextOutsideTag(Parser& p) {
  leaveJsxMode(p.lexer);
  return next(p);
}

/// Applies the ending after the element's last `>` (the current token).
Stepped endElement(Parser& p, JsxEnding ending) {
  switch (ending) {
    case JsxEnding::operand:
      return nextOutsideTag(p);
    case JsxEnding::child:
      leaveJsxMode(p.lexer);
      return Stepped{ErrorCode::none, true};
    case JsxEnding::attribute_value:
      return nextInTag(p);
  }
  return Stepped{ErrorCode::none, true};
}

/// Whether [text, text + length) holds a `&`: memchr scans a word or a
/// vector at a time.
inline bool containsAmpersand(const char* text, size_t length) {
  return length != 0 && std::memchr(text, '&', length) != nullptr;
}

/// The value of JSX text or of an attribute string's inside: the source
/// span itself unless it holds a `&`, else the decoded text, pooled.
ErrorCode jsxTextValue(Parser& p, uint32_t start, uint32_t end, StringRef* out) {
  if (!containsAmpersand(p.source + start, end - start)) {
    *out = StringRef{start, end};
    return ErrorCode::none;
  }
  return decodeJsxText(p, start, end, out);
}

std::string_view sourceText(const Parser& p, NodeIndex node) {
  Span s = spanAt(p, node);
  return std::string_view(p.source + s.start, s.end - s.start);
}

// ---------------------------------------------------------------------------
// Names

/// The current jsx_identifier_token as a jsx_identifier; advances in the
/// current mode.
NodeResult parseJsxIdentifier(Parser& p) {
  Token t = current(p);
  // The scanner reads "#a" as it reads a private name; no JSX name is one.
  if (t.end > t.start && p.source[t.start] == '#') {
    return expected(p, "Expected a JSX name", "Start the name with a letter, '_', or '$'");
  }
  StringRef name{t.start, t.end};
  if ((t.flags & has_escape) != 0) {
    if (ErrorCode e = decodeEscapedIdentifier(p, t.start, t.end, &name); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::jsx_identifier{.name = name}, spanOf(t));
}

/// `a`, `ns:name` or `a.b.c`, scanned in JSX mode.
NodeResult parseJsxElementName(Parser& p) {
  if (!at(p, tok::jsx_identifier_token)) {
    return expected(p, "Expected a JSX element name", "Start the tag name with a letter, '_', or '$'");
  }
  uint32_t start = current(p).start;
  NodeResult name = parseJsxIdentifier(p);
  if (!name.present()) return name;
  if (at(p, tok::colon)) {
    // `a:b` is the whole name: a `.` or `:` after it ends the name.
    if (Stepped s = next(p); !s.ok()) return s.result();
    if (!at(p, tok::jsx_identifier_token)) {
      return expected(p, "Expected an identifier after ':' in the element name", hints::namespaced_name);
    }
    NodeResult local = parseJsxIdentifier(p);
    if (!local.present()) return local;
    return emit(p, draft::jsx_namespaced_name{.namespace_ = name.index(), .name = local.index()},
                Span{start, spanAt(p, local.index()).end});
  }
  while (at(p, tok::dot)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    if (!at(p, tok::jsx_identifier_token)) {
      return expected(p, "Expected an identifier after '.' in the element name",
                      "Write a member name as 'object.property'");
    }
    NodeResult property = parseJsxIdentifier(p);
    if (!property.present()) return property;
    name = emit(p, draft::jsx_member_expression{.object = name.index(), .property = property.index()},
                Span{start, spanAt(p, property.index()).end});
    if (!name.present()) return name;
  }
  return name;
}

// ---------------------------------------------------------------------------
// Attributes

/// `{}` and `{/* c */}`: a container holding an empty expression over the
/// inside of the braces.
NodeResult makeJsxEmptyExpression(Parser& p, uint32_t open, uint32_t close_end) {
  NodeResult empty = appendNode(p, NodeKind::jsx_empty_expression, Span{open + 1, close_end - 1});
  if (!empty.present()) return empty;
  return emit(p, draft::jsx_expression_container{.expression = empty.index()}, Span{open, close_end});
}

/// The attribute value after `=`; the current token is the one after `=`,
/// scanned in JSX mode. Leaves the next attribute token current.
NodeResult parseJsxAttributeValue(Parser& p) {
  Token t = current(p);
  switch (t.kind) {
    case tok::string_token: {
      StringRef value;
      if (ErrorCode e = jsxTextValue(p, t.start + 1, t.end - 1, &value); e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
      if (Stepped s = next(p); !s.ok()) return s.result();
      return emit(p, draft::string_literal{.value = value, .raw = StringRef{t.start, t.end}}, spanOf(t));
    }
    case tok::left_brace: {
      if (Stepped s = nextOutsideTag(p); !s.ok()) return s.result();
      if (at(p, tok::right_brace)) {
        uint32_t close_end = current(p).end;
        if (Stepped s = nextInTag(p); !s.ok()) return s.result();
        NodeResult container = makeJsxEmptyExpression(p, t.start, close_end);
        if (!container.present()) return container;
        return reported(p, Span{t.start, close_end}, "A JSX attribute value cannot be an empty expression",
                        "Add an expression inside the braces, or use a string");
      }
      NodeResult expression = parseJsxExpression(p);
      if (!expression.present()) return expression;
      enterJsxMode(p.lexer);
      if (!at(p, tok::right_brace)) return expected(p, messages::unclosed_jsx_expression);
      uint32_t close_end = current(p).end;
      if (Stepped s = next(p); !s.ok()) return s.result();
      return emit(p, draft::jsx_expression_container{.expression = expression.index()}, Span{t.start, close_end});
    }
    case tok::less_than:
      return parseJsxElement(p, JsxEnding::attribute_value);
    default:
      return expected(p, "Expected an attribute value", "Use a string, an expression in braces, or a JSX element");
  }
}

/// `name`, `ns:name`, either with `=value`.
NodeResult parseJsxAttribute(Parser& p) {
  uint32_t start = current(p).start;
  NodeResult name = parseJsxIdentifier(p);
  if (!name.present()) return name;
  if (at(p, tok::colon)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    if (!at(p, tok::jsx_identifier_token)) {
      return expected(p, "Expected an identifier after ':' in the attribute name", hints::namespaced_name);
    }
    NodeResult local = parseJsxIdentifier(p);
    if (!local.present()) return local;
    name = emit(p, draft::jsx_namespaced_name{.namespace_ = name.index(), .name = local.index()},
                Span{start, spanAt(p, local.index()).end});
    if (!name.present()) return name;
  }
  NodeIndex value = node_none;
  uint32_t end = spanAt(p, name.index()).end;
  if (at(p, tok::equal)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult v = parseJsxAttributeValue(p);
    if (!v.present()) return v;
    value = v.index();
    end = spanAt(p, value).end;
  }
  return emit(p, draft::jsx_attribute{.name = name.index(), .value = value}, Span{start, end});
}

/// `{...expression}` among the attributes.
NodeResult parseJsxSpreadAttribute(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = nextOutsideTag(p); !s.ok()) return s.result();
  if (!at(p, tok::dot_dot_dot)) {
    return expected(p, "Expected '...' after '{' in the JSX attributes", "Write a spread attribute as '{...props}'");
  }
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult argument = parseJsxExpression(p);
  if (!argument.present()) return argument;
  enterJsxMode(p.lexer);
  if (!at(p, tok::right_brace)) return expected(p, "Expected '}' to close the JSX spread attribute");
  uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  return emit(p, draft::jsx_spread_attribute{.argument = argument.index()}, Span{start, end});
}

/// The attributes of an opening tag, up to the first token that starts none.
JsxList parseJsxAttributes(Parser& p) {
  ScratchMark mark(p, list_stack);
  for (;;) {
    NodeResult attribute;
    if (at(p, tok::jsx_identifier_token)) {
      attribute = parseJsxAttribute(p);
    } else if (at(p, tok::left_brace)) {
      attribute = parseJsxSpreadAttribute(p);
    } else {
      break;
    }
    if (!attribute.present()) return listOf(attribute);
    if (ErrorCode e = pushScratch(p, list_stack, attribute.index()); e != ErrorCode::none) return listFailure(e);
  }
  ListResult list = copyToExtra(p, list_stack, mark);
  if (list.failed()) return listFailure(list.error);
  return JsxList{list.range, true, ErrorCode::none};
}

// ---------------------------------------------------------------------------
// Children

/// `{}`, `{expression}` or `{...expression}` between tags; the current token
/// is `{`. The `}` is left current.
NodeResult parseJsxChildContainer(Parser& p) {
  uint32_t start = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  if (at(p, tok::right_brace)) return makeJsxEmptyExpression(p, start, current(p).end);
  bool spread = false;
  std::string_view unclosed = messages::unclosed_jsx_expression;
  if (at(p, tok::dot_dot_dot)) {
    spread = true;
    unclosed = "Expected '}' to close the JSX spread child";
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  NodeResult expression = parseJsxExpression(p);
  if (!expression.present()) return expression;
  if (!at(p, tok::right_brace)) return expected(p, unclosed);
  Span span{start, current(p).end};
  if (spread) return emit(p, draft::jsx_spread_child{.expression = expression.index()}, span);
  return emit(p, draft::jsx_expression_container{.expression = expression.index()}, span);
}

/// The children after the opening tag's `>`, which ends at `position`.
/// Returns with the `<` of the closing tag current, or with the token that
/// ended the children.
JsxList parseJsxChildren(Parser& p, uint32_t position) {
  leaveJsxMode(p.lexer);
  ScratchMark mark(p, second_list_stack);
  const uint32_t length = p.source_length;
  for (;;) {
    // The text run, as written: blank runs between tags are text too.
    uint32_t end = static_cast<uint32_t>(findAny4(p.source, position, length, '<', '>', '{', '}'));
    p.lexer.position = end;
    p.lexer.pending_flags = 0;
    if (end > position) {
      StringRef value;
      if (ErrorCode e = jsxTextValue(p, position, end, &value); e != ErrorCode::none) return listFailure(e);
      NodeResult text = emit(p, draft::jsx_text{.value = value, .raw = StringRef{position, end}}, Span{position, end});
      if (!text.present()) return listOf(text);
      if (ErrorCode e = pushScratch(p, second_list_stack, text.index()); e != ErrorCode::none) return listFailure(e);
    }
    // The run becomes a token (an empty one records nothing), and the token
    // after it comes from the ordinary scanner.
    Token run{position, end, tok::jsx_text_token, 0, {0, 0, 0}};
    // JSX text has no comments: a `<!--` between tags is a `<`, also in
    // scripts, where the scanner would otherwise drop the rest of the line.
    const uint8_t source_type = p.lexer.source_type;
    if (end + 3 < length && std::memcmp(p.source + end, "<!--", 4) == 0) p.lexer.source_type = lexer_source_module;
    Stepped stepped_past = stepped(consumeRescannedToken(p, run));
    p.lexer.source_type = source_type;
    if (!stepped_past.ok()) return listOf(stepped_past.result());

    NodeResult child;
    const Token& t = current(p);
    if (t.kind == tok::left_brace) {
      child = parseJsxChildContainer(p);
    } else if (t.kind == tok::less_than) {
      if (peekKind(p) == tok::slash) break;
      child = parseJsxElement(p, JsxEnding::child);
    } else if (t.kind == tok::greater_than || t.kind == tok::right_brace) {
      // Reported, then skipped: the character belongs to no node.
      ErrorCode e = t.kind == tok::greater_than
                        ? report(p, spanOf(t), "Unexpected token '>' in JSX text", "Write {'>'} or '&gt;' instead")
                        : report(p, spanOf(t), "Unexpected token '}' in JSX text", "Write {'}'} or '&rbrace;' instead");
      if (e != ErrorCode::none) return listFailure(e);
      position = t.end;
      continue;
    } else {
      break;  // end of file, or `>=`, `>>`, `<<` and the like
    }
    if (!child.present()) return listOf(child);
    if (ErrorCode e = pushScratch(p, second_list_stack, child.index()); e != ErrorCode::none) return listFailure(e);
    position = spanAt(p, child.index()).end;
  }
  ListResult list = copyToExtra(p, second_list_stack, mark);
  if (list.failed()) return listFailure(list.error);
  return JsxList{list.range, true, ErrorCode::none};
}

// ---------------------------------------------------------------------------
// Elements

ErrorCode formatUnclosedJsxElementMessage(Parser& p, std::string_view name, std::string_view* out) {
  return joinText(p, out, {"JSX element '", name, "' has no corresponding closing tag"});
}
ErrorCode formatAddClosingTagHint(Parser& p, std::string_view name, std::string_view* out) {
  return joinText(p, out, {"Add '</", name, ">' to close the element"});
}
ErrorCode formatJsxClosingTagMismatchMessage(Parser& p, std::string_view opening, std::string_view closing,
                                             std::string_view* out) {
  return joinText(p, out,
                  {"Expected corresponding JSX closing tag for '<", opening, ">', but found '</", closing, ">'"});
}
ErrorCode formatRenameClosingTagHint(Parser& p, std::string_view opening, std::string_view* out) {
  return joinText(p, out, {"Rename the closing tag to '</", opening, ">'"});
}

/// A diagnostic about the element whose opening name is `name`, with an
/// "opening tag" label on that name.
ErrorCode reportWithOpeningTagLabel(Parser& p, NodeIndex name, Span span, std::string_view message,
                                    std::string_view hint) {
  auto* label = p.tree.arena.allocArray<DiagnosticLabel>(1);
  if (label == nullptr) return ErrorCode::out_of_memory;
  *label = DiagnosticLabel{"opening tag", spanAt(p, name)};
  return reportDiagnostic(p, span, message, Hint{hint, label, 1, 0});
}

NodeResult reportUnclosedElement(Parser& p, NodeIndex name) {
  std::string_view text = sourceText(p, name), message, hint;
  if (ErrorCode e = formatUnclosedJsxElementMessage(p, text, &message); e != ErrorCode::none) {
    return NodeResult::failure(e);
  }
  if (ErrorCode e = formatAddClosingTagHint(p, text, &hint); e != ErrorCode::none) return NodeResult::failure(e);
  return absentOr(reportWithOpeningTagLabel(p, name, spanOf(current(p)), message, hint));
}

ErrorCode reportClosingTagMismatch(Parser& p, NodeIndex opening, NodeIndex closing) {
  std::string_view opening_text = sourceText(p, opening), message, hint;
  if (ErrorCode e = formatJsxClosingTagMismatchMessage(p, opening_text, sourceText(p, closing), &message);
      e != ErrorCode::none) {
    return e;
  }
  if (ErrorCode e = formatRenameClosingTagHint(p, opening_text, &hint); e != ErrorCode::none) return e;
  return reportWithOpeningTagLabel(p, opening, spanAt(p, closing), message, hint);
}

/// `<>children</>`; the current token is the `<` at `start`.
NodeResult parseJsxFragment(Parser& p, uint32_t start, JsxEnding ending) {
  constexpr std::string_view kUnclosed = "Expected corresponding closing tag for JSX fragment";
  constexpr std::string_view kUnclosedHint = "Close the fragment with '</>'";
  if (Stepped s = nextInTag(p); !s.ok()) return s.result();
  if (!at(p, tok::greater_than)) return expected(p, "Expected '>' to end the opening fragment tag");
  uint32_t open_end = current(p).end;
  NodeResult opening = appendNode(p, NodeKind::jsx_opening_fragment, Span{start, open_end});
  if (!opening.present()) return opening;
  JsxList children = parseJsxChildren(p, open_end);
  if (!children.present) return absentOr(children.error);

  uint32_t close_start = current(p).start;
  if (Stepped s = nextInTag(p); !s.ok()) return s.result();
  if (!at(p, tok::slash)) return expected(p, kUnclosed, kUnclosedHint);
  if (Stepped s = next(p); !s.ok()) return s.result();
  if (!at(p, tok::greater_than)) return expected(p, kUnclosed, kUnclosedHint);
  uint32_t end = current(p).end;
  if (Stepped s = endElement(p, ending); !s.ok()) return s.result();
  NodeResult closing = appendNode(p, NodeKind::jsx_closing_fragment, Span{close_start, end});
  if (!closing.present()) return closing;
  return emit(p,
              draft::jsx_fragment{
                  .opening_fragment = opening.index(), .children = children.range, .closing_fragment = closing.index()},
              Span{start, end});
}

/// The type arguments of `<C<T> ...>` (TypeScript only), then the current
/// token scanned again as tag contents. *out is node_none without a list.
NodeResult parseJsxTypeArguments(Parser& p, NodeIndex* out) {
  leaveJsxMode(p.lexer);
  NodeResult list = tryParseTypeArguments(p);
  if (list.failed()) return list;
  *out = list.present() ? list.index() : node_none;
  const Token replaced = current(p);
  p.lexer.position = replaced.start;
  p.lexer.pending_flags = 0;
  enterJsxMode(p.lexer);
  Token t;
  if (ErrorCode e = nextToken(p.lexer, t); e != ErrorCode::none) {
    if (e == ErrorCode::out_of_memory) return NodeResult::failure(e);
    return absentOr(reportLexerError(p, e));
  }
  t.flags = static_cast<uint8_t>((t.flags & ~line_break_before) | (replaced.flags & line_break_before));
  p.current = t;
  return NodeResult::node(*out);
}

/// `<name attributes />` or `<name attributes>children</name>`; the current
/// token is the `<` at `start`.
NodeResult parseJsxTaggedElement(Parser& p, uint32_t start, JsxEnding ending) {
  if (Stepped s = nextInTag(p); !s.ok()) return s.result();
  NodeResult name = parseJsxElementName(p);
  if (!name.present()) return name;
  NodeIndex type_arguments = node_none;
  if (isTypeScript(p) && (at(p, tok::less_than) || at(p, tok::shift_left))) {
    NodeResult r = parseJsxTypeArguments(p, &type_arguments);
    if (!r.present()) return r;
  }
  JsxList attributes = parseJsxAttributes(p);
  if (!attributes.present) return absentOr(attributes.error);

  draft::jsx_opening_element opening_draft{
      .name = name.index(), .targs = type_arguments, .attributes = attributes.range};
  if (at(p, tok::slash)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    if (!at(p, tok::greater_than)) return expected(p, messages::unclosed_jsx_opening_tag);
    uint32_t end = current(p).end;
    if (Stepped s = endElement(p, ending); !s.ok()) return s.result();
    opening_draft.self_closing = true;
    NodeResult opening = emit(p, opening_draft, Span{start, end});
    if (!opening.present()) return opening;
    return emit(p, draft::jsx_element{.opening_element = opening.index(), .children = ExtraRange{0, 0}},
                Span{start, end});
  }
  if (!at(p, tok::greater_than)) return expected(p, messages::unclosed_jsx_opening_tag);
  uint32_t open_end = current(p).end;
  NodeResult opening = emit(p, opening_draft, Span{start, open_end});
  if (!opening.present()) return opening;
  JsxList children = parseJsxChildren(p, open_end);
  if (!children.present) return absentOr(children.error);

  if (!at(p, tok::less_than)) return reportUnclosedElement(p, name.index());
  uint32_t close_start = current(p).start;
  if (Stepped s = nextInTag(p); !s.ok()) return s.result();
  if (!at(p, tok::slash)) return expected(p, "Expected '/' in the JSX closing tag");
  if (Stepped s = next(p); !s.ok()) return s.result();
  NodeResult closing_name = parseJsxElementName(p);
  if (!closing_name.present()) return closing_name;
  if (!at(p, tok::greater_than)) return expected(p, "Expected '>' to end the JSX closing tag");
  uint32_t end = current(p).end;
  // The ending comes first, so a diagnostic of its advance precedes the
  // mismatch.
  if (Stepped s = endElement(p, ending); !s.ok()) return s.result();
  if (!jsxElementNamesEqual(p.tree, name.index(), closing_name.index())) {
    if (ErrorCode e = reportClosingTagMismatch(p, name.index(), closing_name.index()); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  NodeResult closing = emit(p, draft::jsx_closing_element{.name = closing_name.index()}, Span{close_start, end});
  if (!closing.present()) return closing;
  return emit(p,
              draft::jsx_element{
                  .opening_element = opening.index(), .children = children.range, .closing_element = closing.index()},
              Span{start, end});
}

bool sameIdentifier(const Tree& tree, NodeIndex a, NodeIndex b) {
  const Node& x = nodeAt(tree, a);
  const Node& y = nodeAt(tree, b);
  return x.kind == NodeKind::jsx_identifier && y.kind == NodeKind::jsx_identifier &&
         textOf(tree, fields::jsx_identifier::name.get(x)) == textOf(tree, fields::jsx_identifier::name.get(y));
}

}  // namespace

bool jsxElementNamesEqual(const Tree& tree, NodeIndex opening, NodeIndex closing) {
  // A loop down the member chains, so that long `a.b.c...` names need no
  // recursion.
  for (;;) {
    const Node& a = nodeAt(tree, opening);
    const Node& b = nodeAt(tree, closing);
    if (a.kind != b.kind) return false;
    switch (a.kind) {
      case NodeKind::jsx_member_expression:
        if (!sameIdentifier(tree, fields::jsx_member_expression::property.get(a),
                            fields::jsx_member_expression::property.get(b))) {
          return false;
        }
        opening = fields::jsx_member_expression::object.get(a);
        closing = fields::jsx_member_expression::object.get(b);
        continue;
      case NodeKind::jsx_identifier:
        return sameIdentifier(tree, opening, closing);
      case NodeKind::jsx_namespaced_name:
        return sameIdentifier(tree, fields::jsx_namespaced_name::namespace_.get(a),
                              fields::jsx_namespaced_name::namespace_.get(b)) &&
               sameIdentifier(tree, fields::jsx_namespaced_name::name.get(a), fields::jsx_namespaced_name::name.get(b));
      default: {
        Span x = tree.nodes.spans[opening];
        Span y = tree.nodes.spans[closing];
        return textOf(tree, StringRef{x.start, x.end}) == textOf(tree, StringRef{y.start, y.end});
      }
    }
  }
}

ErrorCode decodeJsxText(Parser& p, uint32_t start, uint32_t end, StringRef* out) {
  p.byte_buffer.length = 0;
  if (ErrorCode e = decodeJsxEntities(p.tree.arena, p.source + start, end - start, p.byte_buffer);
      e != ErrorCode::none) {
    return e;
  }
  return internText(p, std::string_view(reinterpret_cast<const char*>(p.byte_buffer.data), p.byte_buffer.length), out);
}

NodeResult parseJsxElement(Parser& p, JsxEnding ending) {
  NestingGuard guard(p);
  if (!guard.entered()) return NodeResult::failure(ErrorCode::nesting_too_deep);
  uint32_t start = current(p).start;
  // `<` then `>` (blank space and comments between do not matter) opens a
  // fragment. The peek is made in JSX mode, which the first step of both
  // forms switches on anyway.
  enterJsxMode(p.lexer);
  LookaheadState saved = saveLookahead(p);
  ScanResult after = lookaheadToken(p.lexer);
  restoreLookahead(p, saved);
  leaveJsxMode(p.lexer);
  if (after.error == ErrorCode::none && after.token.kind == tok::greater_than) {
    return parseJsxFragment(p, start, ending);
  }
  return parseJsxTaggedElement(p, start, ending);
}

NodeResult parseJsxElementExpression(Parser& p) { return parseJsxElement(p, JsxEnding::operand); }

}  // namespace zelk
