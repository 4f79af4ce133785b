// The fast path of the token advance: identifiers, keywords, one- and
// two-byte operators, plain strings and small decimal integers after at most
// one space or after blank lines, without entering nextToken. It runs only
// while `position` < `fast_limit` (80 bytes before the end), so its loads
// need no bounds checks. When a step cannot decide it leaves the lexer as it
// was and the caller falls back to nextToken, which gives the same token.
#pragma once

#include <cstdint>

#include "zelk/lexer/char_classes.h"
#include "zelk/lexer/keywords.h"
#include "zelk/lexer/lexer.h"
#include "zelk/lexer/simd.h"

namespace zelk {

namespace fast {

inline Token token(uint32_t start, uint32_t end, TokenKind kind, uint8_t flags) {
  return Token{start, end, kind, flags, {0, 0, 0}};
}

/// From q, skips TAB, SPACE, LF and CR; sets *line_break when a LF or CR
/// was skipped. Returns the first other offset, or 0 when the scan reaches
/// `fast_limit`.
inline uint32_t skipBlanks(const Lexer& lx, uint32_t q, uint8_t* line_break) {
  for (;;) {
    if (q >= lx.fast_limit) return 0;
    uint32_t newlines;
    uint32_t other = nonBlankMask16(lx.source + q, &newlines);
    if (other != 0) {
      uint32_t k = static_cast<uint32_t>(__builtin_ctz(other));
      if (newlines & ((1u << k) - 1)) *line_break = line_break_before;
      q += k;
      return q < lx.fast_limit ? q : 0;
    }
    if (newlines != 0) *line_break = line_break_before;
    q += 16;
  }
}

/// The identifier run at p from the two cached bitmaps.
inline bool scanIdentifierFast(Lexer& lx, uint32_t p, uint8_t line_break, Token& out) {
  if (p - lx.window_base >= 64) refreshIdentifierWindows(lx, p);
  uint32_t off = p - lx.window_base;
  // (next << 1) << (63 - off) is next << (64 - off), and 0 for off == 0.
  uint64_t view = (lx.ident_bitmap_current >> off) | ((lx.ident_bitmap_next << 1) << (63 - off));
  if (view == ~uint64_t{0}) return false;
  uint32_t run = static_cast<uint32_t>(__builtin_ctzll(~view));
  uint32_t end = p + run;
  // A backslash or a byte from 0x80 may continue the identifier.
  if (kByteClass[static_cast<uint8_t>(lx.source[end])].bits & cls_ident_part) return false;
  TokenKind kind = run - 2 <= 9 ? lookupKeywordUnbounded(lx.source + p, run) : tok::identifier_token;
  out = token(p, end, kind, line_break);
  lx.position = end;
  return true;
}

/// Up to 32 decimal digits that form a whole token by themselves.
inline bool scanNumberFast(Lexer& lx, uint32_t p, uint8_t line_break, Token& out) {
  const char* s = lx.source;
  uint32_t q = p;
  while (q - p < 32 && isDecimalDigit(static_cast<uint8_t>(s[q]))) ++q;
  uint8_t after = static_cast<uint8_t>(s[q]);
  if (after == '.' || (kByteClass[after].bits & cls_ident_part)) return false;
  if (s[p] == '0' && q - p > 1) return false;  // legacy octal and friends
  out = token(p, q, tok::numeric_decimal, line_break);
  lx.position = q;
  return true;
}

inline bool scanStringFast(Lexer& lx, uint32_t p, uint8_t line_break, Token& out) {
  uint32_t saved = lx.position;
  lx.position = p;
  lx.pending_flags = line_break;
  ScanResult r = scanString(lx);
  if (r.error != ErrorCode::none) {
    lx.position = saved;
    lx.pending_flags = 0;
    return false;
  }
  out = r.token;
  return true;
}

/// Comments between tokens: skips `//` and `/*` comments and the blanks
/// around them, then dispatches the byte after them.
bool skipCommentsFast(Lexer& lx, uint32_t p, uint8_t line_break, Token& out);

inline bool scanPunctuatorFast(Lexer& lx, uint32_t p, uint8_t line_break, Token& out) {
  uint8_t b = static_cast<uint8_t>(lx.source[p]);
  uint8_t n = static_cast<uint8_t>(lx.source[p + 1]);
  // "--" may open "-->", "." may start "..." or a number, "<!" may open "<!--".
  if ((b == '-' && n == '-') || b == '.' || (b == '<' && n == '!')) return false;
  if (b == '/' && (n == '/' || n == '*')) return skipCommentsFast(lx, p, line_break, out);
  lx.position = p;
  lx.pending_flags = line_break;
  out = scanPunctuator(lx);
  return true;
}

/// Dispatches the byte at p: identifier, punctuator, quote or digit.
inline bool dispatch(Lexer& lx, uint32_t p, uint8_t line_break, Token& out) {
  uint8_t b = static_cast<uint8_t>(lx.source[p]);
  const ByteClass& cls = kByteClass[b];
  if (cls.bits & cls_ident_start) return scanIdentifierFast(lx, p, line_break, out);
  if (cls.bits & (cls_punct_whole | cls_punct_more)) {
    if (kByteClass[static_cast<uint8_t>(lx.source[p + 1])].continues & cls.accepts) {
      return scanPunctuatorFast(lx, p, line_break, out);
    }
    out = token(p, p + 1, cls.kind, line_break);
    lx.position = p + 1;
    return true;
  }
  if (cls.bits & cls_quote) return scanStringFast(lx, p, line_break, out);
  if (cls.bits & cls_digit) return scanNumberFast(lx, p, line_break, out);
  return false;
}

}  // namespace fast

/// The fast step: the next token into `out` when it can decide, else false
/// with the lexer untouched. Requires `position` < `fast_limit`.
inline bool scanFastToken(Lexer& lx, Token& out) {
  uint32_t p = lx.position;
  if (lx.source[p] == ' ') ++p;  // one space only
  if (kByteClass[static_cast<uint8_t>(lx.source[p])].bits & cls_newline) {
    uint8_t line_break = line_break_before;
    p = fast::skipBlanks(lx, p + 1, &line_break);
    if (p == 0) return false;
    return fast::dispatch(lx, p, line_break_before, out);
  }
  return fast::dispatch(lx, p, 0, out);
}

}  // namespace zelk
