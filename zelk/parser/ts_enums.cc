// Enums and const enums: the member list with TypeScript's rules on member
// names (identifiers and strings; templates and computed names reported;
// numeric names refused), and the two numeric helpers those rules need.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "zelk/parser/ts_declarations.h"

namespace zelk {
namespace {

constexpr std::string_view kNumericName = "An enum member cannot have a numeric name";
constexpr std::string_view kNumericNameHint = "Name the member with an identifier or a non-numeric string";
constexpr std::string_view kComputedName = "Computed property names are not allowed in enums";
constexpr std::string_view kComputedNameHint = "Name the member with an identifier or a string literal";

/// Decimal text to double with `_` between digits allowed; false when the
/// text is not a number. `scratch` holds the NUL-terminated copy.
bool decimalToDouble(std::string_view text, char* scratch, size_t scratch_size, double* out) {
  size_t n = 0;
  for (char c : text) {
    if (c == '_') continue;
    if (n + 1 >= scratch_size) return false;
    scratch[n++] = c;
  }
  scratch[n] = '\0';
  if (n == 0) return false;
  char* end = nullptr;
  *out = std::strtod(scratch, &end);
  return end == scratch + n;
}

/// The value of a decimal numeric literal's raw text; 0 when it does not
/// convert. Long texts are copied to the parser's byte buffer.
ErrorCode decimalLiteralValue(Parser& p, std::string_view raw, double* out) {
  *out = 0;
  char small[64];
  if (raw.size() < sizeof small) {
    if (!decimalToDouble(raw, small, sizeof small, out)) *out = 0;
    return ErrorCode::none;
  }
  ArenaList<uint8_t>& buffer = p.byte_buffer;
  buffer.length = 0;
  if (ErrorCode e = buffer.reserve(p.tree.arena, raw.size() + 1, 128); e != ErrorCode::none) return e;
  if (!decimalToDouble(raw, reinterpret_cast<char*>(buffer.data), buffer.capacity, out)) *out = 0;
  return ErrorCode::none;
}

/// The diagnostics of a computed member name `[expression]` spanning `span`.
ErrorCode checkComputedName(Parser& p, NodeIndex expression, bool parenthesized, Span span) {
  if (parenthesized) return report(p, span, kComputedName, kComputedNameHint);
  const Node& name = nodeAt(p, expression);
  switch (name.kind) {
    case NodeKind::string_literal:
      if (isCanonicalNumericString(textOf(p.tree, fields::string_literal::value.get(name)))) {
        return report(p, span, kNumericName, kNumericNameHint);
      }
      return ErrorCode::none;
    case NodeKind::template_literal: {
      ExtraRange quasis = fields::template_literal::quasis.get(name);
      ExtraRange expressions = fields::template_literal::expressions.get(name);
      if (quasis.count != 1 || expressions.count != 0) return report(p, span, kComputedName, kComputedNameHint);
      const Node& quasi = nodeAt(p, extraEntries(p.tree, quasis)[0]);
      if (fields::template_element::invalid_escape.get(quasi)) return report(p, span, kComputedName, kComputedNameHint);
      std::string_view cooked = textOf(p.tree, fields::template_element::cooked.get(quasi));
      if (isCanonicalNumericString(cooked)) return report(p, span, kNumericName, kNumericNameHint);
      return ErrorCode::none;
    }
    case NodeKind::numeric_literal: {
      std::string_view raw = textOf(p.tree, fields::numeric_literal::raw.get(name));
      double value = 0;
      switch (fields::numeric_literal::base.get(name)) {
        case NumericBase::decimal:
          if (ErrorCode e = decimalLiteralValue(p, raw, &value); e != ErrorCode::none) return e;
          break;
        case NumericBase::hexadecimal:
          value = radixDigitsToDouble(raw.substr(2), 16);
          break;
        case NumericBase::octal:
          value = raw.size() > 1 && (raw[1] == 'o' || raw[1] == 'O') ? radixDigitsToDouble(raw.substr(2), 8)
                                                                     : radixDigitsToDouble(raw.substr(1), 8);
          break;
        case NumericBase::binary:
          value = radixDigitsToDouble(raw.substr(2), 2);
          break;
      }
      // A value beyond the largest double names no number TypeScript prints.
      if (std::isfinite(value)) return report(p, span, kNumericName, kNumericNameHint);
      return ErrorCode::none;
    }
    default:
      return report(p, span, kComputedName, kComputedNameHint);
  }
}

/// One member: its name, computed flag and initializer.
NodeResult parseEnumMember(Parser& p) {
  const Token t = current(p);
  const uint32_t start = t.start;
  NodeIndex name = node_none;
  bool computed = false;
  if (t.kind == tok::left_bracket) {
    computed = true;
    if (Stepped s = next(p); !s.ok()) return s.result();
    bool parenthesized = at(p, tok::left_paren);
    NodeResult expression = parseExpression(p, precedence_assignment, allow_in | allow_arrow_return_type);
    if (!expression.present()) return expression;
    if (!at(p, tok::right_bracket)) {
      return expected(p, "Expected ']' to close the enum member name",
                      "Check that every '[' in the member name has a matching ']'");
    }
    Span span{start, current(p).end};
    if (Stepped s = next(p); !s.ok()) return s.result();
    if (ErrorCode e = checkComputedName(p, expression.index(), parenthesized, span); e != ErrorCode::none) {
      return fail(e);
    }
    name = expression.index();
  } else if (tokenHas(t.kind, k_identifier_like)) {
    NodeResult r = parseIdentifierName(p);
    if (!r.present()) return r;
    name = r.index();
  } else if (t.kind == tok::string_token) {
    NodeResult r = parseStringLiteral(p);
    if (!r.present()) return r;
    name = r.index();
    if (isCanonicalNumericString(textOf(p.tree, nameText(p, name)))) {
      if (ErrorCode e = report(p, spanAt(p, name), kNumericName, kNumericNameHint); e != ErrorCode::none) {
        return fail(e);
      }
    }
  } else if (t.kind == tok::template_no_substitution) {
    NodeResult r = parseNoSubstitutionTemplate(p, 0);
    if (!r.present()) return r;
    name = r.index();
    if (ErrorCode e = report(p, spanAt(p, name), "An enum member cannot be named with a template literal",
                             "Use a string literal instead");
        e != ErrorCode::none) {
      return fail(e);
    }
  } else if (tokenHas(t.kind, k_numeric)) {
    return reported(p, spanOf(t), kNumericName, kNumericNameHint);
  } else {
    return expected(p, "Expected an enum member", kComputedNameHint);
  }
  uint32_t end = p.previous_end;
  NodeIndex initializer = node_none;
  if (at(p, tok::equal)) {
    if (Stepped s = next(p); !s.ok()) return s.result();
    NodeResult value = parseExpression(p, precedence_assignment, allow_in | allow_arrow_return_type);
    if (!value.present()) return value;
    initializer = value.index();
    end = spanAt(p, initializer).end;
  }
  return emit(p, draft::ts_enum_member{.id = name, .initializer = initializer, .computed = computed}, Span{start, end});
}

}  // namespace

NodeResult parseTsEnumForm(Parser& p, bool is_const, bool declare, uint32_t start) {
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  NodeResult name = parseDeclarationName(p);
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
  const uint32_t open = current(p).start;
  if (Stepped s = next(p); !s.ok()) return s.result();
  ScratchMark mark(p, list_stack);
  while (!at(p, tok::right_brace) && !at(p, tok::eof)) {
    NodeResult member = parseEnumMember(p);
    if (!member.present()) return member;
    if (ErrorCode e = pushScratch(p, list_stack, member.index()); e != ErrorCode::none) return fail(e);
    if (!at(p, tok::comma)) break;
    if (Stepped s = next(p); !s.ok()) return s.result();
  }
  if (!at(p, tok::right_brace)) {
    return expected(p, "Expected '}' to close the enum body", "Check that every '{' in the enum has a matching '}'");
  }
  const uint32_t end = current(p).end;
  if (Stepped s = next(p); !s.ok()) return s.result();
  ListResult members = copyToExtra(p, list_stack, mark);
  if (members.failed()) return fail(members.error);
  return emit(p, draft::ts_enum_body{.members = members.range}, Span{open, end});
}

bool isCanonicalNumericString(std::string_view text) {
  if (text.empty() || text.size() > 25) return false;
  if (text[0] != '-' && (text[0] < '0' || text[0] > '9')) return false;
  char scratch[32];
  double value = 0;
  if (!decimalToDouble(text, scratch, sizeof scratch, &value) || !std::isfinite(value)) return false;

  // Number-to-String in radix 10 from the shortest round-trip digits.
  char printed[40];
  size_t n = 0;
  if (value == 0) {
    printed[n++] = '0';
  } else {
    if (value < 0) {
      printed[n++] = '-';
      value = -value;
    }
    char sci[40];
    std::to_chars_result r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    // sci is "d[.ddd]e[+-]xx": the digits d1..dk and the exponent n - 1.
    char digits[24];
    int k = 0;
    const char* c = sci;
    for (; c < r.ptr && *c != 'e'; ++c) {
      if (*c != '.') digits[k++] = *c;
    }
    int exponent = 0;
    std::from_chars(c + (c[1] == '+' ? 2 : 1), r.ptr, exponent);
    const int point = exponent + 1;  // n: value = 0.d1..dk * 10^n
    if (k <= point && point <= 21) {
      for (int i = 0; i < k; ++i) printed[n++] = digits[i];
      for (int i = k; i < point; ++i) printed[n++] = '0';
    } else if (0 < point && point <= 21) {
      for (int i = 0; i < point; ++i) printed[n++] = digits[i];
      printed[n++] = '.';
      for (int i = point; i < k; ++i) printed[n++] = digits[i];
    } else if (-6 < point && point <= 0) {
      printed[n++] = '0';
      printed[n++] = '.';
      for (int i = 0; i < -point; ++i) printed[n++] = '0';
      for (int i = 0; i < k; ++i) printed[n++] = digits[i];
    } else {
      printed[n++] = digits[0];
      if (k > 1) {
        printed[n++] = '.';
        for (int i = 1; i < k; ++i) printed[n++] = digits[i];
      }
      printed[n++] = 'e';
      printed[n++] = point - 1 >= 0 ? '+' : '-';
      int magnitude = point - 1 >= 0 ? point - 1 : 1 - point;
      std::to_chars_result e = std::to_chars(printed + n, printed + sizeof printed, magnitude);
      n = static_cast<size_t>(e.ptr - printed);
    }
  }
  return std::string_view(printed, n) == text;
}

double radixDigitsToDouble(std::string_view digits, uint32_t radix) {
  const uint32_t bits = radix == 16 ? 4 : radix == 8 ? 3 : 1;
  unsigned __int128 accumulator = 0;
  uint32_t sticky = 0;
  int extra_exponent = 0;
  for (char c : digits) {
    if (c == '_') continue;
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'z') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'Z') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return 0.0;
    }
    if (digit >= radix) return 0.0;
    if ((accumulator >> (128 - bits)) != 0) {
      // Past 128 bits only the scale and whether anything was dropped matter.
      if (extra_exponent < 4096) extra_exponent += static_cast<int>(bits);  // 2^4096 is infinite already
      if (digit != 0) sticky = 1;
    } else {
      accumulator = (accumulator << bits) | digit;
    }
  }
  // The conversion rounds to nearest, ties to even; the sticky bit keeps a
  // dropped tail from looking like an exact tie.
  double value = static_cast<double>(accumulator | sticky);
  return std::ldexp(value, extra_exponent);
}

}  // namespace zelk
