// Literal scanning: strings, numbers and template pieces. These steps only
// delimit, classify and validate; the values are decoded later from the
// token's span, guided by the flags set here.
#include "zelk/lexer/char_classes.h"
#include "zelk/lexer/lexer.h"
#include "zelk/lexer/simd.h"
#include "zelk/lexer/text.h"

namespace zelk {
namespace {

// Returns 0 past the end so lookahead needs no bounds check; callers that must tell a real 0 byte
// from end of input also test against `lx.length`.
inline uint8_t byteAt(const Lexer& lx, uint64_t i) { return i < lx.length ? static_cast<uint8_t>(lx.source[i]) : 0; }

// Each successful scan ends here: the token takes the flags gathered while scanning, and they are
// cleared so the next token starts with none.
inline ScanResult success(Lexer& lx, uint32_t start, uint32_t end, TokenKind kind) {
  Token t{start, end, kind, lx.pending_flags, {0, 0, 0}};
  lx.pending_flags = 0;
  return ScanResult{t, ErrorCode::none};
}

// The caller sets `lx.position` beforehand to the offset the error is reported at.
inline ScanResult failure(ErrorCode code) { return ScanResult{Token{}, code}; }

inline bool isHexDigit(uint8_t c) { return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

inline bool isOctalDigit(uint8_t c) { return c >= '0' && c <= '7'; }

// Matches the UTF-8 forms of U+2028 and U+2029 (E2 80 A8 and E2 80 A9); masking the last byte with
// 0xFE accepts both.
inline bool isLineSeparatorAt(const Lexer& lx, uint64_t i) {
  return byteAt(lx, i) == 0xE2 && byteAt(lx, i + 1) == 0x80 && (byteAt(lx, i + 2) & 0xFE) == 0xA8;
}

inline bool isHighSurrogate(uint32_t cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
inline bool isLowSurrogate(uint32_t cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }

// The code point is meaningful only when `error` is none.
struct LowSurrogate {
  uint32_t code_point;
  ErrorCode error;
};

// With `position` on the `u` of a `\u` that follows an escaped high
// surrogate: decodes it and moves past it, or fails leaving `position`.
LowSurrogate scanLowSurrogateEscape(Lexer& lx) {
  lx.pending_flags |= has_escape;
  // Decoding starts at the byte after the `u`.
  UnicodeEscape e = decodeUnicodeEscape(lx.source, lx.length, uint64_t{lx.position} + 1);
  if (!e.ok) return {0, LexerError::invalid_unicode_escape};
  lx.position = e.end;
  return {e.code_point, ErrorCode::none};
}

// After an escaped code point that ends at `p`: pairs a high surrogate with
// a following `\u` low surrogate and flags lone ones. `template_piece`
// turns a malformed second escape into invalid_escape instead of an error.
// Returns the offset after what was consumed.
ErrorCode pairSurrogates(Lexer& lx, uint32_t cp, uint64_t* p, bool template_piece) {
  if (isHighSurrogate(cp)) {
    if (byteAt(lx, *p) == '\\' && byteAt(lx, *p + 1) == 'u') {
      // scanLowSurrogateEscape expects `position` on the `u`, not the backslash.
      lx.position = static_cast<uint32_t>(*p + 1);
      LowSurrogate low = scanLowSurrogateEscape(lx);
      if (low.error != ErrorCode::none) {
        // In a string literal the error is returned with `position` still on the second `u`, where
        // it is reported.
        if (!template_piece) return low.error;
        lx.pending_flags |= invalid_escape;
        *p = uint64_t{lx.position} + 1;  // only the `u` is consumed
        return ErrorCode::none;
      }
      if (!isLowSurrogate(low.code_point)) lx.pending_flags |= lone_surrogate;
      *p = lx.position;
      return ErrorCode::none;
    }
    lx.pending_flags |= lone_surrogate;
  } else if (isLowSurrogate(cp)) {
    lx.pending_flags |= lone_surrogate;
  }
  return ErrorCode::none;
}

// Digits of `base` with separators from `*p`. A `_` must sit between two
// digits of the base.
ErrorCode scanDigits(Lexer& lx, uint64_t* p, int base) {
  // Any base other than 16, 10 or 8 is treated as binary.
  auto isDigit = [base](uint8_t c) {
    return base == 16   ? isHexDigit(c)
           : base == 10 ? isDecimalDigit(c)
           : base == 8  ? isOctalDigit(c)
                        : (c == '0' || c == '1');
  };
  uint64_t i = *p;
  // Tracks whether a digit has been seen, so a leading `_` is rejected.
  bool any = false;
  while (i < lx.length) {
    uint8_t c = static_cast<uint8_t>(lx.source[i]);
    if (isDigit(c)) {
      any = true;
      ++i;
      continue;
    }
    if (c != '_') break;
    uint8_t next = byteAt(lx, i + 1);
    // A leading separator such as `_1` is reported at the `_`.
    if (!any) {
      lx.position = static_cast<uint32_t>(i);
      return LexerError::misplaced_numeric_separator;
    }
    // In `1__2` the error is reported at the second `_`.
    if (i + 1 < lx.length && next == '_') {
      lx.position = static_cast<uint32_t>(i + 1);
      return LexerError::consecutive_numeric_separators;
    }
    // A trailing `1_`, or `1_x` in base 10, is reported at the `_`.
    if (i + 1 >= lx.length || !isDigit(next)) {
      lx.position = static_cast<uint32_t>(i);
      return LexerError::misplaced_numeric_separator;
    }
    // Skips the `_` and the digit already checked after it.
    i += 2;
  }
  *p = i;
  return ErrorCode::none;
}

// One escape inside a template piece, `position` on the backslash. Bad
// escapes only set invalid_escape: a tagged template may hold them.
void scanTemplateEscape(Lexer& lx) {
  lx.pending_flags |= has_escape;
  uint64_t p = uint64_t{lx.position} + 1;
  // A backslash as the last byte: position moves past the end, so the piece scan's next search
  // finds nothing and reports the template unterminated.
  if (p >= lx.length) {
    lx.pending_flags |= invalid_escape;
    lx.position = static_cast<uint32_t>(p);
    return;
  }
  uint8_t c = static_cast<uint8_t>(lx.source[p]);
  switch (c) {
    // Line continuation; CRLF counts as one break.
    case '\r':
      ++p;
      if (byteAt(lx, p) == '\n') ++p;
      break;
    case '\n':
      ++p;
      break;
    // `\0` is valid unless a decimal digit follows, as in `\01`; either way only the `0` is
    // consumed.
    case '0':
      if (p + 1 < lx.length && isDecimalDigit(byteAt(lx, p + 1))) lx.pending_flags |= invalid_escape;
      ++p;
      break;
    // Digit escapes 1 to 9 are never valid in a template.
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      lx.pending_flags |= invalid_escape;
      ++p;
      break;
    case 'u': {
      UnicodeEscape e = decodeUnicodeEscape(lx.source, lx.length, p + 1);
      // Only the `u` is consumed, so the bytes after it are scanned as ordinary template text.
      if (!e.ok) {
        lx.pending_flags |= invalid_escape;
        ++p;
        break;
      }
      p = e.end;
      (void)pairSurrogates(lx, e.code_point, &p, true);
      break;
    }
    case 'x':
      // Needs exactly two hex digits; `\x4G` is flagged and only the `x` is consumed.
      if (isHexDigit(byteAt(lx, p + 1)) && isHexDigit(byteAt(lx, p + 2)) && p + 2 < lx.length) {
        p += 3;
      } else {
        lx.pending_flags |= invalid_escape;
        ++p;
      }
      break;
    default:
      // A U+2028 or U+2029 after the backslash is consumed whole so its three bytes are not split.
      p += isLineSeparatorAt(lx, p) ? 3 : 1;
      break;
  }
  lx.position = static_cast<uint32_t>(p);
}

struct PieceEnd {
  uint32_t end;  // after "${" or the closing backtick; 0 when unterminated
  // True when the piece ended with `${` rather than a backtick.
  bool substitution;
};

// A template piece from `from` (after the backtick or the brace).
PieceEnd scanTemplatePiece(Lexer& lx, uint64_t from) {
  uint64_t i = from;
  for (;;) {
    // Jumps to the next byte that can end or change the piece; a result at or past the length
    // means none remains and the template is unterminated.
    i = findAny4(lx.source, i, lx.length, '`', '\\', '$', '\r');
    if (i >= lx.length) return {0, false};
    switch (lx.source[i]) {
      case '`':
        return {static_cast<uint32_t>(i + 1), false};
      case '$':
        // A `$` without `{` is plain text.
        if (byteAt(lx, i + 1) == '{') return {static_cast<uint32_t>(i + 2), true};
        ++i;
        break;
      case '\r':
        lx.pending_flags |= has_escape;  // the decoder normalises CR and CRLF
        ++i;
        break;
      // The escape scanner works through `lx.position`, so it is set to the backslash and read
      // back afterwards.
      default:  // backslash
        lx.position = static_cast<uint32_t>(i);
        scanTemplateEscape(lx);
        i = lx.position;
        break;
    }
  }
}

}  // namespace

// Called with `position` on the opening quote; the string ends at the next unescaped copy of that
// same quote byte.
ScanResult scanString(Lexer& lx) {
  const uint32_t start = lx.position;
  const char quote = lx.source[start];
  uint64_t p = uint64_t{start} + 1;
  if (lx.jsx_mode) {
    // JSX attribute values have no escapes and may span lines.
    const void* hit = p < lx.length ? std::memchr(lx.source + p, quote, lx.length - p) : nullptr;
    if (hit == nullptr) {
      lx.position = static_cast<uint32_t>(lx.length);
      return failure(LexerError::unterminated_string);
    }
    // The token ends one past the closing quote.
    uint32_t end = static_cast<uint32_t>(static_cast<const char*>(hit) - lx.source) + 1;
    lx.position = end;
    return success(lx, start, end, tok::string_token);
  }
  for (;;) {
    // Only these four bytes matter; every other byte, including U+2028 and U+2029, is plain
    // content.
    p = findAny4(lx.source, p, lx.length, quote, '\\', '\n', '\r');
    if (p >= lx.length) {
      lx.position = static_cast<uint32_t>(lx.length);
      return failure(LexerError::unterminated_string);
    }
    char c = lx.source[p];
    if (c == quote) {
      lx.position = static_cast<uint32_t>(p + 1);
      return success(lx, start, lx.position, tok::string_token);
    }
    // A raw line break leaves the string unterminated, reported at the break.
    if (c != '\\') {  // LF or CR
      lx.position = static_cast<uint32_t>(p);
      return failure(LexerError::unterminated_string);
    }
    lx.pending_flags |= has_escape;
    uint64_t e = p + 1;  // the byte after the backslash
    // A backslash as the last byte of input.
    if (e >= lx.length) {
      lx.position = static_cast<uint32_t>(lx.length);
      return failure(LexerError::unterminated_string);
    }
    uint8_t c1 = static_cast<uint8_t>(lx.source[e]);
    switch (c1) {
      // CR or CRLF continuation; a backslash-LF is consumed by the default case.
      case '\r':
        p = e + 1;
        if (byteAt(lx, p) == '\n') ++p;
        break;
      // `\0` with no digit after it is a one-digit escape; `\01` falls through to the octal rule
      // below.
      case '0':
        if (!isDecimalDigit(byteAt(lx, e + 1))) {
          p = e + 1;
          break;
        }
        [[fallthrough]];
      case '1':
      case '2':
      case '3': {
        // Legacy octal: up to three octal digits.
        p = e + 1;
        // k starts at 1 because the first digit is already consumed; `\377` takes three digits,
        // `\3777` leaves the last `7` as text.
        for (int k = 1; k < 3 && p < lx.length && isOctalDigit(byteAt(lx, p)); ++k) ++p;
        break;
      }
      // A leading 4 to 7 takes at most two digits, so `\400` reads as `\40` followed by a plain
      // `0`.
      case '4':
      case '5':
      case '6':
      case '7':
        p = e + 1;
        if (p < lx.length && isOctalDigit(byteAt(lx, p))) ++p;
        break;
      case 'u': {
        UnicodeEscape u = decodeUnicodeEscape(lx.source, lx.length, e + 1);
        if (!u.ok) {
          // Reported at the `u`.
          lx.position = static_cast<uint32_t>(e);
          return failure(LexerError::invalid_unicode_escape);
        }
        p = u.end;
        ErrorCode err = pairSurrogates(lx, u.code_point, &p, false);
        if (err != ErrorCode::none) return failure(err);
        break;
      }
      case 'x':
        // The bound check makes sure both hex digits are real bytes and not the 0 that byteAt
        // returns past the end.
        if (e + 2 < lx.length && isHexDigit(byteAt(lx, e + 1)) && isHexDigit(byteAt(lx, e + 2))) {
          p = e + 3;
        } else {
          lx.position = static_cast<uint32_t>(e);
          return failure(LexerError::invalid_hex_escape);
        }
        break;
      default:
        // LF, 8, 9, U+2028/U+2029 (three bytes) and any other byte.
        p = e + (isLineSeparatorAt(lx, e) ? 3 : 1);
        break;
    }
  }
}

// Called with `position` on a digit or on a leading `.`; the kind starts as decimal and changes
// with the prefix or an `n` suffix.
ScanResult scanNumber(Lexer& lx) {
  const uint32_t s = lx.position;
  uint64_t p = s;
  const uint8_t c0 = byteAt(lx, s), c1 = byteAt(lx, uint64_t{s} + 1);
  TokenKind kind = tok::numeric_decimal;
  bool fraction = false, exponent = false, suffix_allowed = true;
  ErrorCode e;

  // OR-ing 0x20 lowercases ASCII letters, so `0X`, `0O` and `0B` are accepted too.
  if (c0 == '0' && ((c1 | 0x20) == 'x' || (c1 | 0x20) == 'o' || (c1 | 0x20) == 'b')) {
    int base = (c1 | 0x20) == 'x' ? 16 : (c1 | 0x20) == 'o' ? 8 : 2;
    p = uint64_t{s} + 2;
    if (byteAt(lx, p) == '_' && p < lx.length) {
      lx.position = static_cast<uint32_t>(p);
      return failure(LexerError::misplaced_numeric_separator);
    }
    e = scanDigits(lx, &p, base);
    if (e != ErrorCode::none) return failure(e);
    // A prefix with no digits, such as `0x` or `0xg`, is reported just after the prefix.
    if (p == uint64_t{s} + 2) {
      lx.position = s + 2;
      return failure(base == 16  ? LexerError::empty_hex_literal
                     : base == 8 ? LexerError::empty_octal_literal
                                 : LexerError::empty_binary_literal);
    }
    kind = base == 16 ? tok::numeric_hex : base == 8 ? tok::numeric_octal : tok::numeric_binary;
  } else if (c0 == '0' && isDecimalDigit(c1)) {
    // Legacy forms: `0777` is octal; an 8 or 9 makes a decimal that may
    // take a fraction and an exponent but no bigint suffix.
    p = uint64_t{s} + 1;
    bool octal = true;
    while (p < lx.length && isDecimalDigit(byteAt(lx, p))) {
      if (byteAt(lx, p) >= '8') octal = false;
      ++p;
    }
    // `0777` stays octal, `089` becomes decimal and `089.5e1` may take a fraction and exponent;
    // neither form accepts `n`.
    suffix_allowed = false;
    if (octal) {
      kind = tok::numeric_octal;
      // Legacy octal skips fraction and exponent, so in `07.5` the token ends before the `.`.
      goto after_token;
    }
    goto fraction_part;
  } else {
    if (c0 == '0') {
      p = uint64_t{s} + 1;  // no separator after a lone 0
    } else if (c0 != '.') {
      e = scanDigits(lx, &p, 10);
      if (e != ErrorCode::none) return failure(e);
    }
  fraction_part:
    // `1.` is accepted: scanDigits finds no digits, returns none and leaves p after the `.`.
    if (byteAt(lx, p) == '.' && p < lx.length) {
      ++p;
      fraction = true;
      if (byteAt(lx, p) == '_' && p < lx.length) {
        lx.position = static_cast<uint32_t>(p);
        return failure(LexerError::misplaced_numeric_separator);
      }
      e = scanDigits(lx, &p, 10);
      if (e != ErrorCode::none) return failure(e);
    }
    if ((byteAt(lx, p) | 0x20) == 'e' && p < lx.length) {
      ++p;
      exponent = true;
      if (byteAt(lx, p) == '+' || byteAt(lx, p) == '-') ++p;
      // `1e` or `1e+` at the end of input.
      if (p >= lx.length) {
        lx.position = static_cast<uint32_t>(p);
        return failure(LexerError::empty_exponent);
      }
      if (byteAt(lx, p) == '_') {
        lx.position = static_cast<uint32_t>(p);
        return failure(LexerError::misplaced_numeric_separator);
      }
      if (!isDecimalDigit(byteAt(lx, p))) {
        lx.position = static_cast<uint32_t>(p);
        return failure(LexerError::empty_exponent);
      }
      e = scanDigits(lx, &p, 10);
      if (e != ErrorCode::none) return failure(e);
    }
  }
  // `1n` becomes a bigint; `1.5n` and `1e3n` are rejected at the `n`.
  if (suffix_allowed && byteAt(lx, p) == 'n' && p < lx.length) {
    if (exponent || fraction) {
      lx.position = static_cast<uint32_t>(p);
      return failure(exponent ? LexerError::bigint_with_exponent : LexerError::bigint_with_fraction);
    }
    ++p;
    kind = tok::numeric_bigint;
  }
after_token:
  // Example: in `3in` the token stops after `3`, the `i` is an identifier start, and the error is
  // reported at the `i`.
  if (p < lx.length) {
    uint8_t c = byteAt(lx, p);
    if (c == '\\' || isAsciiIdentStart(c)) {
      lx.position = static_cast<uint32_t>(p);
      return failure(LexerError::identifier_after_number);
    }
  }
  lx.position = static_cast<uint32_t>(p);
  return success(lx, s, lx.position, kind);
}

// Re-runs the template escape rules over raw piece text on its own lexer, reading only the
// invalid_escape flag.
bool templateTextHasInvalidEscape(const char* text, uint32_t length) {
  Lexer lx;
  initLexer(lx, nullptr, text, length, 0, false, false);
  for (uint32_t i = 0; i < length;) {
    const void* backslash = std::memchr(text + i, '\\', length - i);
    if (backslash == nullptr) break;
    lx.position = static_cast<uint32_t>(static_cast<const char*>(backslash) - text);
    scanTemplateEscape(lx);
    // scanTemplateEscape always moves at least one byte past the backslash, so the loop advances.
    i = lx.position;
  }
  return (lx.pending_flags & invalid_escape) != 0;
}

// Called with `position` on the backtick; the token runs through the closing backtick or through
// `${`.
ScanResult scanTemplateHead(Lexer& lx) {
  const uint32_t start = lx.position;
  PieceEnd piece = scanTemplatePiece(lx, uint64_t{start} + 1);
  if (piece.end == 0) {
    lx.position = static_cast<uint32_t>(lx.length);
    return failure(LexerError::unterminated_template);
  }
  lx.position = piece.end;
  return success(lx, start, piece.end, piece.substitution ? tok::template_head : tok::template_no_substitution);
}

// `brace` is the offset of the `}` that closes a substitution; the token starts there, and flags
// are reset before the piece is scanned.
ScanResult scanTemplateContinuation(Lexer& lx, uint32_t brace) {
  lx.pending_flags = 0;
  lx.position = brace + 1;
  PieceEnd piece = scanTemplatePiece(lx, uint64_t{brace} + 1);
  if (piece.end == 0) return failure(LexerError::unterminated_template);
  lx.position = piece.end;
  return success(lx, brace, piece.end, piece.substitution ? tok::template_middle : tok::template_tail);
}

}  // namespace zelk
