// The fast path of the token advance: identifiers, keywords, one- and
// two-byte operators, plain strings and small decimal integers after at most
// one space or after blank lines, without entering nextToken. It runs only
// while `position` < `fast_limit` (80 bytes before the end), so its loads
// need no bounds checks. When a step cannot decide it leaves the lexer as it
// was and the caller falls back to nextToken, which gives the same token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zelk/lexer/char_classes.h"
#include "zelk/lexer/keywords.h"
#include "zelk/lexer/lexer.h"
#include "zelk/lexer/simd.h"

namespace zelk {

namespace fast {

inline Token token(uint32_t start, uint32_t end, TokenKind kind, uint8_t flags) {
  return Token{start, end, kind, flags, {0, 0, 0}};
}

/// Writes a token as two 8-byte stores.
[[gnu::always_inline]] inline void put(Token& out, uint32_t start, uint32_t end, TokenKind kind, uint8_t flags) {
  static_assert(sizeof(Token) == 16 && offsetof(Token, kind) == 8 && offsetof(Token, flags) == 12);
  uint64_t span = start | (uint64_t{end} << 32);
  uint64_t rest = kind | (uint64_t{flags} << 32);
  std::memcpy(&out, &span, 8);
  std::memcpy(reinterpret_cast<char*>(&out) + 8, &rest, 8);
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

/// The identifier run at p, classified 16 bytes at a time.
[[gnu::always_inline]] inline bool scanIdentifierFast(Lexer& lx, uint32_t p, uint8_t line_break, Token& out) {
  uint32_t run = static_cast<uint32_t>(__builtin_ctz(~identMask16(lx.source + p)));  // bit 16 stays clear
  if (run == 16) [[unlikely]] {
    // p is at most fast_limit, 80 bytes before the end: every load up to
    // p + 64 stays inside the source.
    while (run < 64) {
      uint32_t more = static_cast<uint32_t>(__builtin_ctz(~identMask16(lx.source + p + run)));
      run += more;
      if (more != 16) break;
    }
    if (run >= 64) return false;
  }
  uint32_t end = p + run;
  // A backslash or a byte from 0x80 may continue the identifier.
  if (kByteClass[static_cast<uint8_t>(lx.source[end])].bits & cls_ident_part) return false;
  TokenKind kind = run - 2 <= 9 ? lookupKeywordUnbounded(lx.source + p, run) : tok::identifier_token;
  put(out, p, end, kind, line_break);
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

/// The rarer tokens of the fast step: strings, numbers, comments and
/// operators of more than one byte. Out of line, so that the common step
/// stays small where it is inlined.
bool dispatchRare(Lexer& lx, uint32_t p, uint8_t line_break, Token& out);

/// Dispatches the byte at p: identifier, punctuator, quote or digit.
[[gnu::always_inline]] inline bool dispatch(Lexer& lx, uint32_t p, uint8_t line_break, Token& out) {
  uint8_t b = static_cast<uint8_t>(lx.source[p]);
  const ByteClass& cls = kByteClass[b];
  if (cls.bits & cls_ident_start) return scanIdentifierFast(lx, p, line_break, out);
  if ((cls.bits & (cls_punct_whole | cls_punct_more)) &&
      (kByteClass[static_cast<uint8_t>(lx.source[p + 1])].continues & cls.accepts) == 0) {
    put(out, p, p + 1, cls.kind, line_break);
    lx.position = p + 1;
    return true;
  }
  return dispatchRare(lx, p, line_break, out);
}

}  // namespace fast

/// The fast step: the next token into `out` when it can decide, else false
/// with the lexer untouched. Requires `position` < `fast_limit`.
[[gnu::always_inline]] inline bool scanFastToken(Lexer& lx, Token& out) {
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
