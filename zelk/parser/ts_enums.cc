// Enums and const enums: the member list with TypeScript's rules on member
// names (identifiers and strings; templates and computed names reported;
// numeric names refused).
#include <cmath>

#include "zelk/lexer/number_values.h"
#include "zelk/parser/ts_declarations.h"

namespace zelk {
namespace {

// The numeric-name pair serves string, template and numeric member names alike; the computed-name
// pair covers every other bracketed expression, and its hint also follows the report when no
// member can start at all.
constexpr std::string_view kNumericName = "An enum member cannot have a numeric name";
constexpr std::string_view kNumericNameHint = "Name the member with an identifier or a non-numeric string";
constexpr std::string_view kComputedName = "Computed property names are not allowed in enums";
constexpr std::string_view kComputedNameHint = "Name the member with an identifier or a string literal";

/// The value of a decimal numeric literal's raw text; 0 when it does not
/// convert. Long texts are copied to the parser's byte buffer.
ErrorCode decimalLiteralValue(Parser& p, std::string_view raw, double* out) {
  *out = 0;
  // Texts under 64 bytes convert in this stack buffer. The strict size check leaves at least one
  // byte past the text, as the longer path does by reserving raw.size() + 1.
  char small[64];
  if (raw.size() < sizeof small) {
    // A text that fails to convert yields 0, which is finite, so checkComputedName still reports
    // it as a numeric name.
    if (!decimalToDouble(raw, small, sizeof small, out)) *out = 0;
    return ErrorCode::none;
  }
  // The parser's shared byte buffer is emptied and refilled here. Growing it in the tree arena is
  // the only source of an error from this function.
  ArenaList<uint8_t>& buffer = p.byte_buffer;
  buffer.length = 0;
  if (ErrorCode e = buffer.reserve(p.tree.arena, raw.size() + 1, 128); e != ErrorCode::none) return e;
  if (!decimalToDouble(raw, reinterpret_cast<char*>(buffer.data), buffer.capacity, out)) *out = 0;
  return ErrorCode::none;
}

/// The diagnostics of a computed member name `[expression]` spanning `span`.
ErrorCode checkComputedName(Parser& p, NodeIndex expression, bool parenthesized, Span span) {
  // Only a `(` right after `[` sets parenthesized. Such a name, for example `[("a")]`, is refused
  // as computed without looking at the inner expression.
  if (parenthesized) return report(p, span, kComputedName, kComputedNameHint);
  const Node& name = nodeAt(p, expression);
  switch (name.kind) {
    case NodeKind::string_literal:
      // A string name is accepted unless isCanonicalNumericString holds for its value, in which
      // case it is reported as a numeric name.
      if (isCanonicalNumericString(textOf(p.tree, fields::string_literal::value.get(name)))) {
        return report(p, span, kNumericName, kNumericNameHint);
      }
      return ErrorCode::none;
    case NodeKind::template_literal: {
      ExtraRange quasis = fields::template_literal::quasis.get(name);
      ExtraRange expressions = fields::template_literal::expressions.get(name);
      // Only a template with exactly one quasi and no substitutions counts as a plain name.
      // `[`a`]` has one quasi and zero expressions and goes on; `[`a${b}`]` has two quasis and one
      // expression and is reported as computed.
      if (quasis.count != 1 || expressions.count != 0) return report(p, span, kComputedName, kComputedNameHint);
      const Node& quasi = nodeAt(p, extraEntries(p.tree, quasis)[0]);
      // A quasi with an invalid escape has no cooked text to test, so the name is reported as
      // computed.
      if (fields::template_element::invalid_escape.get(quasi)) return report(p, span, kComputedName, kComputedNameHint);
      std::string_view cooked = textOf(p.tree, fields::template_element::cooked.get(quasi));
      if (isCanonicalNumericString(cooked)) return report(p, span, kNumericName, kNumericNameHint);
      return ErrorCode::none;
    }
    case NodeKind::numeric_literal: {
      std::string_view raw = textOf(p.tree, fields::numeric_literal::raw.get(name));
      NumericBase base = fields::numeric_literal::base.get(name);
      double value = 0;
      // Decimal literals are converted from their raw text; other bases are valued directly by
      // numericLiteralValue.
      if (base == NumericBase::decimal) {
        if (ErrorCode e = decimalLiteralValue(p, raw, &value); e != ErrorCode::none) return e;
      } else {
        value = numericLiteralValue(raw, base, nullptr, 0);
      }
      // A value beyond the largest double names no number TypeScript prints.
      if (std::isfinite(value)) return report(p, span, kNumericName, kNumericNameHint);
      // This is reached only for a non-finite value. `[1e400]` overflows to infinity and passes,
      // while `[1]` gives 1 and is reported above.
      return ErrorCode::none;
    }
    default:
      // Any other expression, such as an identifier, a call or a binary expression, is a computed
      // name.
      return report(p, span, kComputedName, kComputedNameHint);
  }
}

/// One member: its name, computed flag and initializer.
NodeResult parseEnumMember(Parser& p) {
  // The token is copied because the parse calls below move the current token on. Its start anchors
  // both the bracket span and the member's span.
  const Token t = current(p);
  const uint32_t start = t.start;
  NodeIndex name = node_none;
  bool computed = false;
  if (t.kind == tok::left_bracket) {
    computed = true;
    if (Stepped s = next(p); !s.ok()) return s.result();
    bool parenthesized = at(p, tok::left_paren);
    // Assignment precedence stops at a comma, so `[a, b]` leaves `,` as the current token and
    // fails the `]` check below.
    NodeResult expression = parseExpression(p, precedence_assignment, allow_in | allow_arrow_return_type);
    if (!expression.present()) return expression;
    if (!at(p, tok::right_bracket)) {
      return expected(p, "Expected ']' to close the enum member name",
                      "Check that every '[' in the member name has a matching ']'");
    }
    // The span runs from `[` through `]` and is taken before `]` is consumed.
    Span span{start, current(p).end};
    if (Stepped s = next(p); !s.ok()) return s.result();
    // A diagnostic alone does not stop parsing, and the member is still built with its computed
    // name. Only a non-none code from checkComputedName aborts.
    if (ErrorCode e = checkComputedName(p, expression.index(), parenthesized, span); e != ErrorCode::none) {
      return fail(e);
    }
    name = expression.index();
  } else if (tokenHas(t.kind, k_identifier_like)) {
    // parseIdentifierName takes any identifier-like token, reserved words among them.
    NodeResult r = parseIdentifierName(p);
    if (!r.present()) return r;
    name = r.index();
  } else if (t.kind == tok::string_token) {
    NodeResult r = parseStringLiteral(p);
    if (!r.present()) return r;
    name = r.index();
    // A numeric-looking string name is reported, but the member is still built below.
    if (isCanonicalNumericString(textOf(p.tree, nameText(p, name)))) {
      if (ErrorCode e = report(p, spanAt(p, name), kNumericName, kNumericNameHint); e != ErrorCode::none) {
        return fail(e);
      }
    }
  } else if (t.kind == tok::template_no_substitution) {
    // A substitution-free template is parsed and kept as the name even though it is reported every
    // time.
    NodeResult r = parseNoSubstitutionTemplate(p, 0);
    if (!r.present()) return r;
    name = r.index();
    if (ErrorCode e = report(p, spanAt(p, name), "An enum member cannot be named with a template literal",
                             "Use a string literal instead");
        e != ErrorCode::none) {
      return fail(e);
    }
  } else if (tokenHas(t.kind, k_numeric)) {
    // A numeric token is refused without being parsed. The non-present result ends this member,
    // and parseTsEnumDeclaration then stops the whole body.
    return reported(p, spanOf(t), kNumericName, kNumericNameHint);
  } else {
    return expected(p, "Expected an enum member", kComputedNameHint);
  }
  // The member's span ends after its name unless an initializer follows.
  uint32_t end = p.previous_end;
  NodeIndex initializer = node_none;
  if (at(p, tok::equal)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    // Assignment precedence leaves the comma that separates members for parseTsEnumDeclaration.
    NodeResult value = parseExpression(p, precedence_assignment, allow_in | allow_arrow_return_type);
    if (!value.present()) return value;
    initializer = value.index();
    end = spanAt(p, initializer).end;
  }
  return emit(p, draft::ts_enum_member{.id = name, .initializer = initializer, .computed = computed}, Span{start, end});
}

}  // namespace

// The caller supplies start, so the declaration span can begin before the keyword that is consumed
// here.
NodeResult parseTsEnumForm(Parser& p, bool is_const, bool declare, uint32_t start) {
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult name = parseTsDeclarationName(p);
  if (!name.present()) return name;
  NodeResult body = parseTsEnumDeclaration(p);
  if (!body.present()) return body;
  return emit(
      p, draft::ts_enum_declaration{.id = name.index(), .body = body.index(), .const_ = is_const, .declare = declare},
      Span{start, p.previous_end});
}

NodeResult parseTsEnumDeclaration(Parser& p) {
  if (!at(p, tok::left_brace)) {
    return expected(p, "Expected '{' to start the enum body", "Write an enum body as '{ A, B = 1 }'");
  }
  // The body's span starts at `{`, not at the declaration.
  const uint32_t open = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The mark records the scratch depth, so copyToExtra takes only the entries pushed after it.
  ScratchMark mark(p, list_stack);
  // An empty `{}` skips the loop. Stopping at eof lets the closing check below report the missing
  // `}`.
  while (!at(p, tok::right_brace) && !at(p, tok::eof)) {
    NodeResult member = parseEnumMember(p);
    if (!member.present()) return member;
    if (ErrorCode e = pushScratch(p, list_stack, member.index()); e != ErrorCode::none) return fail(e);
    // A member without a following comma ends the list. A comma followed by `}` ends it at the
    // next loop test, so `{ A, }` is accepted.
    if (!at(p, tok::comma)) break;
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  if (!at(p, tok::right_brace)) {
    return expected(p, "Expected '}' to close the enum body", "Check that every '{' in the enum has a matching '}'");
  }
  const uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  // The member indices move from the scratch stack into the tree's extra array as one contiguous
  // range.
  ListResult members = copyToExtra(p, list_stack, mark);
  if (members.failed()) return fail(members.error);
  return emit(p, draft::ts_enum_body{.members = members.range}, Span{open, end});
}

}  // namespace zelk
