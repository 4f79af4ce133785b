// Names and string texts: the reserved-word checks for identifier
// references and bindings, identifier-name and string-literal nodes, and
// the decoders that turn escaped identifiers and string bodies into pool
// texts. Unescaped text is never copied: it stays a span of the source.
#include "zelk/lexer/text.h"
#include "zelk/parser/grammar.h"

namespace zelk {
namespace {

// Bundles the three error texts with the binding flag, so that checkName serves both references
// and bindings and only the message set differs.
struct NameMessages {
  std::string_view reserved_suffix;
  std::string_view await_message;
  std::string_view yield_message;
  // Read in two places only: the ambient-context exemption, and the rule that marks `await` as
  // reserved inside a declaration in async code.
  bool binding;
};

constexpr NameMessages kReferenceMessages{
    " is a reserved word and cannot be used as an identifier",
    "'await' is a reserved word in async functions and modules and cannot be used as an identifier",
    "'yield' is a reserved word in generators and cannot be used as an identifier",
    false,
};
constexpr NameMessages kBindingMessages{
    " is a reserved word and cannot be used as a binding identifier",
    "'await' is a reserved word in async functions and modules and cannot be used as a binding identifier",
    "'yield' is a reserved word in generators and cannot be used as a binding identifier",
    true,
};

// Builds a token with only its kind and span set, because describe takes a Token; every other
// field stays zero.
Token tokenAt(TokenKind kind, uint32_t start, uint32_t end) {
  Token t{};
  t.kind = kind;
  t.start = start;
  t.end = end;
  return t;
}

// Checks run in a fixed order: a kind that is not identifier-like gets the expected-identifier
// report, and a reserved kind gets its description joined with the suffix. Only `await` and
// `yield` go on to the context checks; every other kind passes with ErrorCode::none.
ErrorCode checkName(Parser& p, TokenKind kind, uint32_t start, uint32_t end, const NameMessages& m,
                    bool typescript = false) {
  Span span{start, end};
  if (!tokenHas(kind, k_identifier_like))
    return reportExpected(p, span, messages::expected_identifier, Hint{hints::expected_identifier});
  if (tokenHas(kind, k_reserved)) {
    std::string_view description, message;
    // A failure in describe or joinText is returned as is, and nothing is reported for that name.
    if (ErrorCode e = describe(p, tokenAt(kind, start, end), &description); e != ErrorCode::none) return e;
    if (ErrorCode e = joinText(p, &message, {description, m.reserved_suffix}); e != ErrorCode::none) return e;
    return report(p, span, message);
  }
  if (kind != tok::kw_await && kind != tok::kw_yield) return ErrorCode::none;
  // A binding in ambient code only names what other code defines.
  if (!typescript && m.binding && (p.type_context_flags & in_ambient_context) != 0) return ErrorCode::none;
  // A reference in what a declaration declares in async code: TypeScript
  // reads no `await` there as a name.
  const bool await_reserved = typescript ? asyncCode(p) : awaitReserved(p) || (!m.binding && p.declared_async != 0);
  if (kind == tok::kw_await && await_reserved) return report(p, span, m.await_message);
  // `yield` is reported only when in_generator is set, in both modes and for both references and
  // bindings.
  if (kind == tok::kw_yield && (p.context_flags & in_generator) != 0) return report(p, span, m.yield_message);
  return ErrorCode::none;
}

/// Makes room for `extra` more bytes in the parser's byte buffer.
ErrorCode reserveBytes(Parser& p, uint32_t extra) {
  // The sum is widened to 64 bits so that it cannot wrap. For example, a length of 0xFFFFFFF0 plus
  // 0x20 gives 0x100000010 rather than 0x10.
  uint64_t needed = uint64_t{p.byte_buffer.length} + extra;
  // Returns without calling reserve when the bytes already fit.
  if (needed <= p.byte_buffer.capacity) return ErrorCode::none;
  return p.byte_buffer.reserve(p.tree.arena, needed, 128);
}

}  // namespace

ErrorCode checkIdentifierReference(Parser& p, TokenKind kind, uint32_t start, uint32_t end) {
  return checkName(p, kind, start, end, kReferenceMessages);
}

ErrorCode checkBindingIdentifier(Parser& p, TokenKind kind, uint32_t start, uint32_t end) {
  return checkName(p, kind, start, end, kBindingMessages);
}

// TypeScript names share the message sets but run checkName with the TypeScript rules for `await`
// and the ambient exemption.
ErrorCode checkTsName(Parser& p, TokenKind kind, uint32_t start, uint32_t end, bool binding) {
  return checkName(p, kind, start, end, binding ? kBindingMessages : kReferenceMessages, true);
}

// Builds the text that checkName reports for a reserved reference into out, without reporting it.
ErrorCode formatReservedIdentifierMessage(Parser& p, const Token& t, std::string_view* out) {
  std::string_view description;
  if (ErrorCode e = describe(p, t, &description); e != ErrorCode::none) return e;
  return joinText(p, out, {description, kReferenceMessages.reserved_suffix});
}

// Builds the reserved-word text for bindings into out, without reporting it.
ErrorCode formatReservedBindingMessage(Parser& p, const Token& t, std::string_view* out) {
  std::string_view description;
  if (ErrorCode e = describe(p, t, &description); e != ErrorCode::none) return e;
  return joinText(p, out, {description, kBindingMessages.reserved_suffix});
}

ErrorCode identifierText(Parser& p, const Token& t, StringRef* out) {
  // A token taken as a name after "Expected an identifier" was reported
  // leaves the name empty: "(" or "," kept as a name would print as code.
  if (!tokenHas(t.kind, k_identifier_like) && t.kind != tok::private_identifier_token) {
    *out = StringRef{0, 0};
    return ErrorCode::none;
  }
  // With no escape, the name is the token's own source span.
  if ((t.flags & has_escape) == 0) {
    *out = StringRef{t.start, t.end};
    return ErrorCode::none;
  }
  return decodeEscapedIdentifier(p, t.start, t.end, out);
}

// A string-literal node yields its decoded value; any other node is read through nameOfNameNode.
StringRef nameText(const Parser& p, NodeIndex node) {
  const Node& n = nodeAt(p, node);
  if (n.kind == NodeKind::string_literal) return fields::string_literal::value.get(n);
  return nameOfNameNode(n);
}

// The token is copied and its text taken before advancing. A token that is not identifier-like
// gives an empty name rather than an error.
NodeResult parseIdentifierName(Parser& p) {
  Token t = current(p);
  StringRef name;
  if (ErrorCode e = identifierText(p, t, &name); e != ErrorCode::none) return NodeResult::failure(e);
  if (Stepped s = nextInline(p); !s.ok()) return s.result();
  return emit(p, draft::identifier_name{.name = name}, spanOf(t));
}

NodeResult parseNameAfterDot(Parser& p) {
  if (!tokenHas(currentKind(p), k_identifier_like)) {
    return expected(p, "Expected an identifier after '.'", hints::qualified_name_dot);
  }
  // Appended before advancing, unlike parseIdentifierName.
  Token t = current(p);
  StringRef name;
  if (ErrorCode e = identifierText(p, t, &name); e != ErrorCode::none) return NodeResult::failure(e);
  NodeResult node = emit(p, draft::identifier_name{.name = name}, spanOf(t));
  // If emit gives no node, the parser stays on the name token.
  if (!node.present()) return node;
  if (Stepped s = next(p); !s.ok()) return s.result();
  return node;
}

// Each `.name` folds into a ts_qualified_name whose left side is the previous result, so `A.B.C`
// becomes `(A.B).C`. With names set, a reserved word or a flagged `await` or `yield` after a dot
// is checked as a reference.
NodeResult parseQualifiedNameRest(Parser& p, NodeIndex left, bool names) {
  while (at(p, tok::dot)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    if (const Token& t = current(p);
        names && (tokenHas(t.kind, k_reserved) ||
                  ((t.kind == tok::kw_await || t.kind == tok::kw_yield) && needsTsNameCheck(p, t.kind)))) {
      if (ErrorCode e = checkTsName(p, t.kind, t.start, t.end, false); e != ErrorCode::none) {
        return NodeResult::failure(e);
      }
    }
    NodeResult right = parseNameAfterDot(p);
    if (!right.present()) return right;
    // For `A.B` with A at 0..1 and B at 2..3, the qualified name spans 0..3.
    Span span{spanAt(p, left).start, spanAt(p, right.index()).end};
    NodeResult name = emit(p, draft::ts_qualified_name{.left = left, .right = right.index()}, span);
    if (!name.present()) return name;
    left = name.index();
  }
  return NodeResult::node(left);
}

NodeResult parseStringLiteral(Parser& p) {
  Token t = current(p);
  if (t.kind != tok::string_token) {
    return expected(p, "Expected a string literal");
  }
  // Advancing first is fine because t is a copy, so its span stays usable for the decode and the
  // node.
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The quotes are left out of the value: `"abc"` at 10..15 gives a value of 11..14, while raw
  // keeps 10..15. Without escapes, the value stays a span of the source.
  StringRef value{t.start + 1, t.end - 1};
  if ((t.flags & has_escape) != 0) {
    if (ErrorCode e = decodeStringLiteral(p, t.start + 1, t.end - 1, &value); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  return emit(p, draft::string_literal{.value = value, .raw = StringRef{t.start, t.end}}, spanOf(t));
}

ErrorCode decodeEscapedIdentifier(Parser& p, uint32_t start, uint32_t end, StringRef* out) {
  if (start == end) {
    *out = StringRef{0, 0};
    return ErrorCode::none;
  }
  const char* text = p.source + start;
  const uint32_t length = end - start;
  // Decoded, a name is never longer than written. One the lexer reported
  // (an escape of no identifier character) is kept as written.
  p.byte_buffer.length = 0;
  // Reserves the written length plus four bytes. The decoded bytes are written straight into data,
  // with no further bounds checks.
  if (ErrorCode e = reserveBytes(p, length + 4); e != ErrorCode::none) return e;
  uint8_t* buffer = p.byte_buffer.data;
  uint32_t used = 0;
  for (uint32_t i = 0; i < length;) {
    if (text[i] == '\\' && i + 1 < length && text[i + 1] == 'u') {
      UnicodeEscape escape = decodeUnicodeEscape(text, length, i + 2);
      // A malformed escape, a surrogate code point (D800 to DFFF) or a value above 10FFFF makes
      // the whole name be interned exactly as written.
      if (!escape.ok || (escape.code_point >= 0xD800 && escape.code_point <= 0xDFFF) || escape.code_point > 0x10FFFF) {
        return internText(p, std::string_view(text, length), out);
      }
      used += encodeUtf8(escape.code_point, reinterpret_cast<char*>(buffer + used));
      i = escape.end;
      continue;
    }
    buffer[used++] = static_cast<uint8_t>(text[i++]);
  }
  return internText(p, std::string_view(reinterpret_cast<const char*>(buffer), used), out);
}

// Uses the same buffer pattern as for identifiers. decodeEscapedText returns the decoded length,
// which becomes the buffer's length before the text is interned.
ErrorCode decodeStringLiteral(Parser& p, uint32_t start, uint32_t end, StringRef* out) {
  p.byte_buffer.length = 0;
  if (ErrorCode e = reserveBytes(p, end - start + 4); e != ErrorCode::none) return e;
  p.byte_buffer.length = decodeEscapedText(p.source + start, end - start, p.byte_buffer.data);
  return internText(p, std::string_view(reinterpret_cast<const char*>(p.byte_buffer.data), p.byte_buffer.length), out);
}

}  // namespace zelk
