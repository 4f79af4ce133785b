// One-token operands: numbers, booleans, null, this, super, regular
// expressions (scanned here, since only the parser knows that a `/` starts
// one), and template literals with their cooked and raw texts.
#include "zelk/lexer/text.h"
#include "zelk/lexer/unicode.h"
#include "zelk/parser/grammar.h"

namespace zelk {
namespace {

// Handles every one-token literal: it reports a keyword spelled with escapes, steps past the token
// and emits `draft` over that token's span. The escaped-keyword diagnostic does not stop the node
// from being built; only a failure to report does.
template <typename LeafDraft>
NodeResult leaf(Parser& p, const LeafDraft& draft) {
  Token t = current(p);
  if ((t.flags & has_escape) != 0 && tokenHas(t.kind, k_keyword)) {
    if (ErrorCode e = reportEscapedKeyword(p, spanOf(t)); e != ErrorCode::none) return NodeResult::failure(e);
  }
  // The token was copied before stepping, so the emitted span still covers the literal after the
  // lexer has moved on.
  if (Stepped s = nextInline(p); !s.ok()) return s.result();
  return emit(p, draft, spanOf(t));
}

// ASCII bytes that may continue an identifier; the flag scan uses this fast path before it decodes
// any non-ASCII byte.
bool isAsciiIdentifierByte(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

/// U+2028 or U+2029 at i.
bool isUnicodeLineTerminator(const uint8_t* s, uint32_t i, uint32_t length) {
  // In UTF-8, U+2028 and U+2029 are E2 80 A8 and E2 80 A9. `i + 2 < length` keeps all three bytes
  // within the source.
  return i + 2 < length && s[i] == 0xE2 && s[i + 1] == 0x80 && (s[i + 2] == 0xA8 || s[i + 2] == 0xA9);
}

// Gives the sequence length from its lead byte, e.g. 0xE2 gives 3. A stray continuation byte
// (0x80–0xBF) counts as 1, so a scan over malformed text still moves forward.
uint32_t utf8Length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Quotes the flag's own source bytes in the message. `duplicate` selects both the wording and the
// hint.
ErrorCode reportFlag(Parser& p, uint32_t start, uint32_t end, bool duplicate) {
  std::string_view flag(p.source + start, end - start);
  std::string_view message;
  if (ErrorCode e = joinText(
          p, &message,
          {duplicate ? "Duplicate regular expression flag '" : "Unknown regular expression flag '", flag, "'"});
      e != ErrorCode::none) {
    return e;
  }
  return report(p, Span{start, end}, message,
                duplicate ? "Remove the repeated flag" : "Valid flags are 'd', 'g', 'i', 'm', 's', 'u', 'v', and 'y'");
}

/// Reports each bad flag character; the literal is built regardless.
ErrorCode validateRegExpFlags(Parser& p, uint32_t start, uint32_t end) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(p.source);
  // Bit (c - 'a') records each flag already taken, e.g. 'g' is bit 6.
  uint32_t seen = 0;
  constexpr uint32_t known = (1u << ('d' - 'a')) | (1u << ('g' - 'a')) | (1u << ('i' - 'a')) | (1u << ('m' - 'a')) |
                             (1u << ('s' - 'a')) | (1u << ('u' - 'a')) | (1u << ('v' - 'a')) | (1u << ('y' - 'a'));
  constexpr uint32_t unicode_pair = (1u << ('u' - 'a')) | (1u << ('v' - 'a'));
  for (uint32_t i = start; i < end;) {
    uint32_t n = utf8Length(s[i]);
    // Clips a multibyte sequence that would run past `end`, so `i` never steps beyond the flags.
    if (i + n > end) n = end - i;
    uint8_t c = s[i];
    // Only single-byte lowercase letters in `known` are accepted. Anything else, including a whole
    // non-ASCII sequence, is reported as one unknown flag over its n bytes.
    if (n == 1 && c >= 'a' && c <= 'z' && (known & (1u << (c - 'a'))) != 0) {
      uint32_t bit = 1u << (c - 'a');
      // The bit stays set after the first occurrence, so each later repeat is reported. For "ggg",
      // two diagnostics result.
      if ((seen & bit) != 0) {
        if (ErrorCode e = reportFlag(p, i, i + 1, true); e != ErrorCode::none) return e;
      } else {
        seen |= bit;
        // The conflict is checked only when a bit is newly set. It is therefore reported once, at
        // whichever of 'u' or 'v' comes second; "uv" reports at the 'v'.
        if ((bit & unicode_pair) != 0 && (seen & unicode_pair) == unicode_pair) {
          if (ErrorCode e = report(p, Span{i, i + 1},
                                   "The Unicode (u) flag and the Unicode Sets (v) flag cannot be set simultaneously",
                                   "Keep only one of the two flags");
              e != ErrorCode::none) {
            return e;
          }
        }
      }
    } else {
      if (ErrorCode e = reportFlag(p, i, i + n, false); e != ErrorCode::none) return e;
    }
    i += n;
  }
  return ErrorCode::none;
}

/// Reports a lexer error found at `position`; the literal gives no node.
NodeResult regexLexerError(Parser& p, uint32_t position, ErrorCode code) {
  // Moving the lexer position makes the lexer diagnostic point at `position` instead of at the
  // `/`.
  p.lexer.position = position;
  if (ErrorCode e = reportLexerError(p, code); e != ErrorCode::none) return NodeResult::failure(e);
  return NodeResult::absent();
}

// `raw_start`/`raw_end` already exclude the delimiters. An invalid escape is an error only in
// untagged templates; a tagged one keeps the element with no cooked text.
NodeResult emitTemplateElement(Parser& p, const Token& part, uint32_t raw_start, uint32_t raw_end, bool tail,
                               uint8_t tagged) {
  bool invalid = (part.flags & invalid_escape) != 0;
  if (invalid && tagged == 0) {
    if (ErrorCode e =
            report(p, Span{raw_start, raw_end}, messages::untagged_invalid_escape, hints::untagged_invalid_escape);
        e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  StringRef raw{raw_start, raw_end};
  StringRef cooked = raw;
  if (invalid) {
    // A {0, 0} cooked reference stands for "no cooked value". The `invalid_escape` field tells it
    // apart from an empty string.
    cooked = StringRef{0, 0};
  } else if ((part.flags & has_escape) != 0) {
    if (ErrorCode e = decodeStringLiteral(p, raw_start, raw_end, &cooked); e != ErrorCode::none) {
      return NodeResult::failure(e);
    }
  }
  return emit(p, draft::template_element{.cooked = cooked, .raw = raw, .tail = tail, .invalid_escape = invalid},
              Span{raw_start, raw_end});
}

}  // namespace

NodeResult parseNumericLiteral(Parser& p) {
  Token t = current(p);
  if (t.kind == tok::numeric_bigint) {
    // The raw text drops the trailing 'n'. For "10n" at 0..3, raw is 0..2.
    return leaf(p, draft::bigint_literal{.raw = StringRef{t.start, t.end - 1}});
  }
  return leaf(p, draft::numeric_literal{.raw = StringRef{t.start, t.end}, .base = enumFromToken<NumericBase>(t.kind)});
}

// The value is true only for `true`; any other token that reaches here gives false.
NodeResult parseBooleanLiteral(Parser& p) { return leaf(p, draft::boolean_literal{.value = at(p, tok::kw_true)}); }

NodeResult parseNullLiteral(Parser& p) { return leaf(p, draft::null_expression{}); }

NodeResult parseThisExpression(Parser& p) { return leaf(p, draft::this_expression{}); }

NodeResult parseSuperExpression(Parser& p) {
  Token kw = current(p);
  // `super` is consumed first, so the diagnostic below points at the token after it.
  if (Stepped s = advancePastKeyword(p); !s.ok()) return s.result();
  TokenKind after = currentKind(p);
  if (after != tok::left_paren && after != tok::dot && after != tok::left_bracket) {
    return reported(p, spanOf(current(p)), "'super' must be followed by an argument list or member access",
                    "Call it as 'super()', or access a member as 'super.name' or 'super[name]'");
  }
  // The node spans only the keyword. The call or member suffix that was checked for is left for
  // the caller to parse.
  return emit(p, draft::super{}, spanOf(kw));
}

// Rescans the source from the current `/` until an unescaped `/` outside a character class. The
// pattern is then handed to the parser as one regex token.
NodeResult parseRegExpLiteral(Parser& p) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(p.source);
  uint32_t length = p.source_length;
  uint32_t start = current(p).start;
  uint32_t i = start + 1;
  p.lexer.pending_flags = 0;
  bool in_class = false;
  for (;;) {
    if (i >= length) return regexLexerError(p, i, LexerError::unterminated_regex);
    uint8_t c = s[i];
    if (c == '\n' || c == '\r' || isUnicodeLineTerminator(s, i, length)) {
      return regexLexerError(p, i, LexerError::regex_line_terminator);
    }
    if (c == '\\') {
      // A backslash takes the next byte with it, so `\/` and `\]` neither end the pattern nor
      // close a class. A backslash at the very end is unterminated.
      if (i + 1 >= length) return regexLexerError(p, i + 1, LexerError::unterminated_regex);
      uint8_t d = s[i + 1];
      if (d == '\n' || d == '\r' || isUnicodeLineTerminator(s, i + 1, length)) {
        return regexLexerError(p, i + 1, LexerError::regex_line_terminator);
      }
      i += 2;
      continue;
    }
    // Classes do not nest: the first `]` ends the class. So /[/]/ closes at its last slash, with
    // the middle `/` kept as pattern text.
    if (c == '[') {
      in_class = true;
    } else if (c == ']') {
      in_class = false;
    } else if (c == '/' && !in_class) {
      break;
    }
    ++i;
  }
  // `pattern_end` sits on the closing slash, so the pattern reference excludes both slashes.
  uint32_t pattern_end = i;
  uint32_t flags_start = i + 1;
  uint32_t j = flags_start;
  // Flags take any identifier characters, not only valid flag letters. In `/a/gx`, "gx" becomes
  // the flags and validation reports the 'x'.
  while (j < length) {
    uint8_t c = s[j];
    if (c < 0x80) {
      if (!isAsciiIdentifierByte(c)) break;
      ++j;
      continue;
    }
    Utf8Char decoded = decodeUtf8At(p.source, length, j);
    if (decoded.error != ErrorCode::none) return regexLexerError(p, j, decoded.error);
    if (!isIdentifierPart(decoded.code_point)) break;
    j += decoded.length;
  }
  // The lexer resumes after the flags, and the rescanned token replaces the current one from `/`
  // through the last flag.
  p.lexer.position = j;
  Token regex{};
  regex.start = start;
  regex.end = j;
  regex.kind = tok::regex_token;
  if (Stepped step = stepped(consumeRescannedToken(p, regex)); !step.ok()) return step.result();
  // Bad flags only add diagnostics; the literal is still emitted unless reporting itself fails.
  if (ErrorCode e = validateRegExpFlags(p, flags_start, j); e != ErrorCode::none) return NodeResult::failure(e);
  return emit(p,
              draft::regexp_literal{.pattern = StringRef{start + 1, pattern_end}, .flags = StringRef{flags_start, j}},
              Span{start, j});
}

// Builds a template with no placeholders: one tail element whose raw text drops both backticks,
// and an empty expression range.
NodeResult parseNoSubstitutionTemplate(Parser& p, uint8_t tagged) {
  Token t = current(p);
  NodeResult element = emitTemplateElement(p, t, t.start + 1, t.end - 1, true, tagged);
  if (!element.present()) return element;
  if (Stepped s = next(p); !s.ok()) return s.result();
  uint32_t from = scratchLength(p, list_stack);
  if (ErrorCode e = pushScratch(p, list_stack, element.index()); e != ErrorCode::none) {
    return NodeResult::failure(e);
  }
  ListResult quasis = finishList(p, list_stack, from);
  if (quasis.failed()) return NodeResult::failure(quasis.error);
  return emit(p, draft::template_literal{.quasis = quasis.range, .expressions = ExtraRange{0, 0}}, spanOf(t));
}

// Alternates between a placeholder expression and the template continuation after its `}`. Quasis
// and expressions are collected on two scratch stacks, each finished from the base recorded here.
// The head's raw end drops `${` (end - 2).
NodeResult parseTemplateLiteral(Parser& p, uint8_t tagged) {
  Token head = current(p);
  uint32_t quasi_base = scratchLength(p, list_stack);
  uint32_t expression_base = scratchLength(p, second_list_stack);
  // Cuts both stacks back to their bases, so an abandoned template leaves no stray entries in the
  // enclosing list.
  auto give_up = [&](NodeResult r) {
    truncateScratch(p, list_stack, quasi_base);
    truncateScratch(p, second_list_stack, expression_base);
    return r;
  };
  NodeResult element = emitTemplateElement(p, head, head.start + 1, head.end - 2, false, tagged);
  if (!element.present()) return element;
  if (ErrorCode e = pushScratch(p, list_stack, element.index()); e != ErrorCode::none) {
    return give_up(NodeResult::failure(e));
  }
  if (Stepped s = next(p); !s.ok()) return give_up(s.result());
  uint32_t end;
  for (;;) {
    NodeResult expression = parseExpression(p, precedence_lowest, expression_flags_default);
    if (!expression.present()) return give_up(expression);
    if (ErrorCode e = pushScratch(p, second_list_stack, expression.index()); e != ErrorCode::none) {
      return give_up(NodeResult::failure(e));
    }
    // The lexer scanned the `}` as an ordinary brace. Only a `}` can be rescanned below as a
    // template continuation.
    if (!at(p, tok::right_brace)) {
      ErrorCode e = reportExpectedHere(p, messages::unclosed_template_placeholder);
      return give_up(e != ErrorCode::none ? NodeResult::failure(e) : NodeResult::absent());
    }
    // Rescans from the `}`. The result is a middle part ending in `${` or a tail ending in a
    // backtick.
    ScanResult part = scanTemplateContinuation(p.lexer, current(p).start);
    if (part.error != ErrorCode::none) {
      // Running out of memory is passed on as a failure, not reported as a source diagnostic.
      if (part.error == ErrorCode::out_of_memory) return give_up(NodeResult::failure(part.error));
      ErrorCode e = reportLexerError(p, part.error);
      return give_up(e != ErrorCode::none ? NodeResult::failure(e) : NodeResult::absent());
    }
    bool tail = part.token.kind == tok::template_tail;
    // The start skips the `}`; the tail drops one backtick, while a middle part drops two
    // characters for `${`. For a tail "}ab`" at 10..14, raw is 11..13.
    uint32_t raw_end = tail ? part.token.end - 1 : part.token.end - 2;
    NodeResult quasi = emitTemplateElement(p, part.token, part.token.start + 1, raw_end, tail, tagged);
    if (!quasi.present()) return give_up(quasi);
    if (ErrorCode e = pushScratch(p, list_stack, quasi.index()); e != ErrorCode::none) {
      return give_up(NodeResult::failure(e));
    }
    // Recorded before consuming, so the literal's span ends after the closing backtick.
    end = part.token.end;
    if (Stepped s = stepped(consumeRescannedToken(p, part.token)); !s.ok()) return give_up(s.result());
    if (tail) break;
  }
  // Quasis always number one more than expressions: the head plus one per placeholder.
  ListResult quasis = finishList(p, list_stack, quasi_base);
  if (quasis.failed()) return give_up(NodeResult::failure(quasis.error));
  ListResult expressions = finishList(p, second_list_stack, expression_base);
  if (expressions.failed()) return give_up(NodeResult::failure(expressions.error));
  return emit(p, draft::template_literal{.quasis = quasis.range, .expressions = expressions.range},
              Span{head.start, end});
}

}  // namespace zelk
