// The general scanner: trivia and comments, identifiers (on 64-byte bitmap
// windows), private and JSX names, keywords and punctuators. Literals are in
// literals.cc; the fast paths that avoid this code in fast_path.h.
#include "zelk/lexer/lexer.h"

#include <cstring>

#include "zelk/lexer/char_classes.h"
#include "zelk/lexer/fast_path.h"
#include "zelk/lexer/keywords.h"
#include "zelk/lexer/simd.h"
#include "zelk/lexer/text.h"
#include "zelk/lexer/unicode.h"

namespace zelk {
namespace {

inline uint8_t byteAt(const Lexer& lx, uint64_t i) { return i < lx.length ? static_cast<uint8_t>(lx.source[i]) : 0; }

inline Token makeToken(Lexer& lx, uint32_t start, uint32_t end, TokenKind kind) {
  Token t{start, end, kind, lx.pending_flags, {0, 0, 0}};
  lx.pending_flags = 0;
  return t;
}

inline ScanResult failure(ErrorCode code) { return ScanResult{Token{}, code}; }

// U+2028 or U+2029 at i (E2 80 A8 / E2 80 A9).
inline bool isLineSeparatorAt(const Lexer& lx, uint64_t i) {
  return byteAt(lx, i) == 0xE2 && byteAt(lx, i + 1) == 0x80 && (byteAt(lx, i + 2) & 0xFE) == 0xA8;
}

ErrorCode recordComment(Lexer& lx, uint32_t text_start, uint32_t text_end, uint32_t start, uint32_t end,
                        CommentKind kind) {
  if (!lx.collect_comments) return ErrorCode::none;
  Comment c{text_start, text_end, start, end, kind, 0, 0, 0};
  return lx.comments.push(*lx.allocator, c, 16);
}

// Offset of the first LF, CR, U+2028 or U+2029 at or after `from`, or the
// length.
uint32_t findLineEnd(const Lexer& lx, uint32_t from) {
  size_t i = from;
  for (;;) {
    i = findAny4(lx.source, i, lx.length, '\n', '\r', '\xE2', '\n');
    if (i >= lx.length) return static_cast<uint32_t>(lx.length);
    if (lx.source[i] != '\xE2' || isLineSeparatorAt(lx, i)) return static_cast<uint32_t>(i);
    ++i;
  }
}

}  // namespace

void computeLexerLimits(Lexer& lx) {
  uint32_t limit = lx.length >= fast_path_margin ? static_cast<uint32_t>(lx.length - fast_path_margin) : 0;
  if (lx.jsx_mode) limit = 0;
  lx.fast_limit = limit;
  lx.inline_limit = lx.inline_fast_path ? limit : 0;
}

void enterJsxMode(Lexer& lx) {
  lx.jsx_mode = 1;
  computeLexerLimits(lx);
}

void leaveJsxMode(Lexer& lx) {
  lx.jsx_mode = 0;
  computeLexerLimits(lx);
}

void initLexer(Lexer& lx, Arena* allocator, const char* source, uint32_t length, uint8_t source_type,
               bool collect_comments, bool collect_tokens) {
  lx = Lexer{};
  lx.allocator = allocator;
  lx.source = source;
  lx.length = length;
  lx.hashbang_start = 2;
  if (length >= 2 && source[0] == '#' && source[1] == '!') {
    uint32_t end = findLineEnd(lx, 2);
    lx.has_hashbang = 1;
    lx.hashbang_length = end - 2;
    lx.position = end;
  }
  lx.collect_comments = collect_comments ? 1 : 0;
  lx.inline_fast_path = collect_tokens ? 0 : 1;
  lx.source_type = source_type;
  lx.window_base = 0;
  lx.ident_bitmap_current = identBitmapBounded(source, 0, length);
  lx.ident_bitmap_next = identBitmapBounded(source, 64, length);
  computeLexerLimits(lx);
}

void refreshIdentifierWindows(Lexer& lx, uint32_t p) {
  uint32_t base = p & ~63u;
  if (base == lx.window_base) return;
  auto bitmapAt = [&](uint64_t b) {
    return b + 64 <= lx.length ? identBitmap64(lx.source + b) : identBitmapBounded(lx.source, b, lx.length);
  };
  if (base == lx.window_base + 64) {
    lx.ident_bitmap_current = lx.ident_bitmap_next;
  } else {
    lx.ident_bitmap_current = bitmapAt(base);
  }
  lx.ident_bitmap_next = bitmapAt(uint64_t{base} + 64);
  lx.window_base = base;
}

// ---------------------------------------------------------------------------
// Comments

ErrorCode skipLineComment(Lexer& lx) {
  uint32_t start = lx.position;
  uint32_t end = findLineEnd(lx, start + 2);
  lx.position = end;
  return recordComment(lx, start + 2, end, start, end, comment_line);
}

ErrorCode skipBlockComment(Lexer& lx) {
  uint32_t start = lx.position;
  size_t i = start + 2;
  bool line_break = false;
  // Until the first line terminator, look for '*' and terminators together;
  // after it only for '/' (below).
  while (!line_break) {
    i = findAny4(lx.source, i, lx.length, '*', '\n', '\r', '\xE2');
    if (i >= lx.length) break;
    char c = lx.source[i];
    if (c == '*') {
      if (byteAt(lx, i + 1) == '/') goto found;
      ++i;
    } else if (c == '\n' || c == '\r' || isLineSeparatorAt(lx, i)) {
      line_break = true;
      lx.pending_flags |= line_break_before;
      ++i;
    } else {
      ++i;
    }
  }
  // The end is the first '/' after a '*' of the body: searching for '/'
  // skips the '*' that starts each line of a documentation comment.
  for (size_t j = i + 1; j < lx.length;) {
    const void* hit = std::memchr(lx.source + j, '/', lx.length - j);
    if (hit == nullptr) break;
    j = static_cast<size_t>(static_cast<const char*>(hit) - lx.source);
    if (lx.source[j - 1] == '*') {
      i = j - 1;
      goto found;
    }
    ++j;
  }
  lx.position = static_cast<uint32_t>(lx.length);
  return LexerError::unterminated_comment;
found:
  lx.position = static_cast<uint32_t>(i + 2);
  return recordComment(lx, start + 2, static_cast<uint32_t>(i), start, lx.position, comment_block);
}

ErrorCode skipHtmlOpenComment(Lexer& lx) {
  uint32_t start = lx.position;
  uint32_t line_end = findLineEnd(lx, start + 4);
  uint32_t end = line_end;
  for (uint32_t i = start + 4; i + 3 <= line_end; ++i) {
    if (lx.source[i] == '-' && lx.source[i + 1] == '-' && lx.source[i + 2] == '>') {
      end = i + 3;
      break;
    }
  }
  lx.position = end;
  return recordComment(lx, start + 4, end, start, end, comment_line);
}

ErrorCode skipHtmlCloseComment(Lexer& lx) {
  uint32_t start = lx.position;
  uint32_t end = findLineEnd(lx, start + 3);
  lx.position = end;
  return recordComment(lx, start + 3, end, start, end, comment_line);
}

// ---------------------------------------------------------------------------
// Identifiers

bool scanAsciiIdentifier(Lexer& lx, Token& out) {
  uint32_t p = lx.position;
  refreshIdentifierWindows(lx, p);
  uint32_t off = p - lx.window_base;
  uint64_t view = lx.ident_bitmap_current >> off;
  if (off != 0) view |= lx.ident_bitmap_next << (64 - off);
  if (view == ~uint64_t{0}) return false;  // 64 identifier bytes in a row
  uint32_t run = static_cast<uint32_t>(__builtin_ctzll(~view));
  uint32_t end = p + run;
  uint8_t after = byteAt(lx, end);
  if (after == '\\' || after >= 0x80) return false;
  TokenKind kind = tok::identifier_token;
  if (run >= 2 && run <= 11) {
    kind =
        uint64_t{p} + 12 <= lx.length ? lookupKeywordUnbounded(lx.source + p, run) : lookupKeyword(lx.source + p, run);
  }
  out = makeToken(lx, p, end, kind);
  lx.position = end;
  return true;
}

namespace {

struct RestResult {
  ErrorCode error;
  bool escaped;
};

// The continuation of an identifier from `position`.
RestResult scanIdentifierRest(Lexer& lx, bool jsx) {
  uint64_t p = lx.position;
  bool escaped = false;
  const uint8_t part_mask = jsx ? jsx_ident_part : ascii_ident_part;
  while (p < lx.length) {
    uint8_t b = static_cast<uint8_t>(lx.source[p]);
    if (b < 0x80) {
      if (kAsciiIdent[b] & part_mask) {
        ++p;
        continue;
      }
      if (b != '\\') break;
      if (jsx) {
        lx.position = static_cast<uint32_t>(p);
        return {LexerError::escape_in_jsx_tag_name, escaped};
      }
      uint64_t u = p + 1;
      if (byteAt(lx, u) != 'u') {
        lx.position = static_cast<uint32_t>(u);
        return {LexerError::invalid_unicode_escape, escaped};
      }
      lx.pending_flags |= has_escape;
      escaped = true;
      UnicodeEscape e = decodeUnicodeEscape(lx.source, lx.length, u + 1);
      if (!e.ok) {
        lx.position = static_cast<uint32_t>(u);
        return {LexerError::invalid_unicode_escape, escaped};
      }
      if (!isIdentifierPart(e.code_point)) {
        lx.position = static_cast<uint32_t>(u);
        return {LexerError::invalid_identifier_part, escaped};
      }
      p = e.end;
      continue;
    }
    Utf8Char ch = decodeUtf8At(lx.source, lx.length, p);
    if (ch.error != ErrorCode::none) {
      lx.position = static_cast<uint32_t>(p);
      return {ch.error, escaped};
    }
    if (!isIdentifierPart(ch.code_point)) break;
    p += ch.length;
  }
  lx.position = static_cast<uint32_t>(p);
  return {ErrorCode::none, escaped};
}

}  // namespace

ScanResult scanIdentifier(Lexer& lx) {
  const uint32_t start = lx.position;
  uint64_t p = start;
  bool private_name = false;
  bool escaped = false;
  const bool jsx = lx.jsx_mode != 0;
  if (byteAt(lx, p) == '#' && p < lx.length) {
    private_name = true;
    ++p;
    lx.position = static_cast<uint32_t>(p);
  }
  if (p >= lx.length) return failure(LexerError::invalid_identifier_start);
  uint8_t b = static_cast<uint8_t>(lx.source[p]);
  if (b >= 0x80) {
    Utf8Char ch = decodeUtf8At(lx.source, lx.length, p);
    if (ch.error != ErrorCode::none) {
      lx.position = static_cast<uint32_t>(p);
      return failure(ch.error);
    }
    if (!isIdentifierStart(ch.code_point)) {
      lx.position = static_cast<uint32_t>(p);
      return failure(LexerError::invalid_identifier_start);
    }
    p += ch.length;
  } else if (b == '\\') {
    if (jsx) {
      lx.position = static_cast<uint32_t>(p);
      return failure(LexerError::backslash_at_jsx_tag_start);
    }
    ++p;
    lx.position = static_cast<uint32_t>(p);
    if (byteAt(lx, p) != 'u') return failure(LexerError::invalid_unicode_escape);
    lx.pending_flags |= has_escape;
    escaped = true;
    UnicodeEscape e = decodeUnicodeEscape(lx.source, lx.length, p + 1);
    if (!e.ok) return failure(LexerError::invalid_unicode_escape);
    if (!isIdentifierStart(e.code_point)) return failure(LexerError::invalid_identifier_start);
    p = e.end;
  } else if (isAsciiIdentStart(b)) {
    ++p;
  } else {
    lx.position = static_cast<uint32_t>(p);
    return failure(LexerError::invalid_identifier_start);
  }
  lx.position = static_cast<uint32_t>(p);
  RestResult rest = scanIdentifierRest(lx, jsx);
  if (rest.error != ErrorCode::none) return failure(rest.error);
  escaped = escaped || rest.escaped;
  TokenKind kind;
  if (jsx) {
    kind = tok::jsx_identifier_token;
  } else if (private_name) {
    kind = tok::private_identifier_token;
  } else if (escaped) {
    kind = lookupEscapedKeyword(lx.source + start, lx.position - start);
  } else {
    kind = lookupKeyword(lx.source + start, lx.position - start);
  }
  return ScanResult{makeToken(lx, start, lx.position, kind), ErrorCode::none};
}

// ---------------------------------------------------------------------------
// Punctuators

Token scanPunctuator(Lexer& lx) {
  const uint32_t p = lx.position;
  const uint8_t c0 = byteAt(lx, p), c1 = byteAt(lx, p + 1), c2 = byteAt(lx, p + 2), c3 = byteAt(lx, p + 3);
  TokenKind kind = tok::eof;
  uint32_t n = 1;
  switch (c0) {
    case '!':
      if (c1 == '=') {
        if (c2 == '=')
          kind = tok::bang_equal_equal, n = 3;
        else
          kind = tok::bang_equal, n = 2;
      } else {
        kind = tok::bang;
      }
      break;
    case '%':
      if (c1 == '=')
        kind = tok::percent_equal, n = 2;
      else
        kind = tok::percent;
      break;
    case '&':
      if (c1 == '&') {
        if (c2 == '=')
          kind = tok::ampersand_ampersand_equal, n = 3;
        else
          kind = tok::ampersand_ampersand, n = 2;
      } else if (c1 == '=') {
        kind = tok::ampersand_equal, n = 2;
      } else {
        kind = tok::ampersand;
      }
      break;
    case '*':
      if (c1 == '*') {
        if (c2 == '=')
          kind = tok::star_star_equal, n = 3;
        else
          kind = tok::star_star, n = 2;
      } else if (c1 == '=') {
        kind = tok::star_equal, n = 2;
      } else {
        kind = tok::star;
      }
      break;
    case '+':
      if (c1 == '+')
        kind = tok::plus_plus, n = 2;
      else if (c1 == '=')
        kind = tok::plus_equal, n = 2;
      else
        kind = tok::plus;
      break;
    case '-':
      if (c1 == '-')
        kind = tok::minus_minus, n = 2;
      else if (c1 == '=')
        kind = tok::minus_equal, n = 2;
      else
        kind = tok::minus;
      break;
    case '/':
      if (c1 == '=')
        kind = tok::slash_equal, n = 2;
      else
        kind = tok::slash;
      break;
    case '<':
      if (c1 == '<') {
        if (c2 == '=')
          kind = tok::shift_left_equal, n = 3;
        else
          kind = tok::shift_left, n = 2;
      } else if (c1 == '=') {
        kind = tok::less_equal, n = 2;
      } else {
        kind = tok::less_than;
      }
      break;
    case '=':
      if (c1 == '=') {
        if (c2 == '=')
          kind = tok::equal_equal_equal, n = 3;
        else
          kind = tok::equal_equal, n = 2;
      } else if (c1 == '>') {
        kind = tok::arrow, n = 2;
      } else {
        kind = tok::equal;
      }
      break;
    case '>':
      if (lx.jsx_mode) {
        kind = tok::greater_than;  // ">>" closes two tags in JSX
      } else if (c1 == '>') {
        if (c2 == '>') {
          if (c3 == '=')
            kind = tok::shift_right_unsigned_equal, n = 4;
          else
            kind = tok::shift_right_unsigned, n = 3;
        } else if (c2 == '=') {
          kind = tok::shift_right_equal, n = 3;
        } else {
          kind = tok::shift_right, n = 2;
        }
      } else if (c1 == '=') {
        kind = tok::greater_equal, n = 2;
      } else {
        kind = tok::greater_than;
      }
      break;
    case '?':
      if (c1 == '?') {
        if (c2 == '=')
          kind = tok::question_question_equal, n = 3;
        else
          kind = tok::question_question, n = 2;
      } else if (c1 == '.' && !isDecimalDigit(c2)) {
        kind = tok::question_dot, n = 2;  // "a?.5:b" is a conditional
      } else {
        kind = tok::question;
      }
      break;
    case '^':
      if (c1 == '=')
        kind = tok::caret_equal, n = 2;
      else
        kind = tok::caret;
      break;
    case '|':
      if (c1 == '|') {
        if (c2 == '=')
          kind = tok::pipe_pipe_equal, n = 3;
        else
          kind = tok::pipe_pipe, n = 2;
      } else if (c1 == '=') {
        kind = tok::pipe_equal, n = 2;
      } else {
        kind = tok::pipe;
      }
      break;
    default:
      break;
  }
  lx.position = p + n;
  return makeToken(lx, p, p + n, kind);
}

ScanResult scanDot(Lexer& lx) {
  const uint32_t p = lx.position;
  uint8_t c1 = byteAt(lx, p + 1);
  if (isDecimalDigit(c1)) return scanNumber(lx);
  if (c1 == '.' && byteAt(lx, p + 2) == '.') {
    lx.position = p + 3;
    return ScanResult{makeToken(lx, p, p + 3, tok::dot_dot_dot), ErrorCode::none};
  }
  lx.position = p + 1;
  return ScanResult{makeToken(lx, p, p + 1, tok::dot), ErrorCode::none};
}

// ---------------------------------------------------------------------------
// nextToken

ErrorCode nextToken(Lexer& lx, Token& out) {
  lx.pending_flags = 0;
  bool line_start = lx.position == 0;
  const bool html_comments = lx.source_type != lexer_source_module;
  uint64_t p = lx.position;
  while (p < lx.length) {
    uint8_t b = static_cast<uint8_t>(lx.source[p]);
    switch (kTriviaClass[b]) {
      case trivia_blank:
        ++p;
        continue;
      case trivia_newline:
        lx.pending_flags |= line_break_before;
        line_start = true;
        ++p;
        continue;
      case trivia_slash: {
        uint8_t c1 = byteAt(lx, p + 1);
        if (c1 != '*' && c1 != '/') break;
        lx.position = static_cast<uint32_t>(p);
        ErrorCode e = c1 == '*' ? skipBlockComment(lx) : skipLineComment(lx);
        if (e != ErrorCode::none) return e;
        if (lx.pending_flags & line_break_before) line_start = true;
        p = lx.position;
        continue;
      }
      case trivia_less:
        if (html_comments && byteAt(lx, p + 1) == '!' && byteAt(lx, p + 2) == '-' && byteAt(lx, p + 3) == '-') {
          lx.position = static_cast<uint32_t>(p);
          ErrorCode e = skipHtmlOpenComment(lx);
          if (e != ErrorCode::none) return e;
          p = lx.position;
          continue;
        }
        break;
      case trivia_minus:
        if (html_comments && line_start && byteAt(lx, p + 1) == '-' && byteAt(lx, p + 2) == '>') {
          lx.position = static_cast<uint32_t>(p);
          ErrorCode e = skipHtmlCloseComment(lx);
          if (e != ErrorCode::none) return e;
          p = lx.position;
          continue;
        }
        break;
      case trivia_non_ascii: {
        if (isLineSeparatorAt(lx, p)) {
          lx.pending_flags |= line_break_before;
          line_start = true;
          p += 3;
          continue;
        }
        Utf8Char ch = decodeUtf8At(lx.source, lx.length, p);
        if (ch.error != ErrorCode::none) {
          lx.position = static_cast<uint32_t>(p);
          return ch.error;
        }
        if (isUnicodeWhitespace(ch.code_point)) {
          p += ch.length;
          continue;
        }
        break;
      }
      default:
        break;
    }
    break;
  }
  lx.position = static_cast<uint32_t>(p);
  if (p >= lx.length) {
    out = makeToken(lx, lx.position, lx.position, tok::eof);
    return ErrorCode::none;
  }
  const uint8_t b = static_cast<uint8_t>(lx.source[p]);
  const ByteClass& cls = kByteClass[b];
  ScanResult r;
  if ((cls.bits & cls_ident_start) && !lx.jsx_mode) {
    if (scanAsciiIdentifier(lx, out)) return ErrorCode::none;
    r = scanIdentifier(lx);
  } else if (cls.bits & cls_punct_whole) {
    lx.position = static_cast<uint32_t>(p + 1);
    out = makeToken(lx, static_cast<uint32_t>(p), static_cast<uint32_t>(p + 1), cls.kind);
    return ErrorCode::none;
  } else if (b == '.') {
    r = scanDot(lx);
  } else if (cls.bits & cls_punct_more) {
    out = scanPunctuator(lx);
    return ErrorCode::none;
  } else if (cls.bits & cls_quote) {
    r = scanString(lx);
  } else if (b == '`') {
    r = scanTemplateHead(lx);
  } else if (cls.bits & cls_digit) {
    r = scanNumber(lx);
  } else {
    r = scanIdentifier(lx);
  }
  if (r.error != ErrorCode::none) return r.error;
  out = r.token;
  return ErrorCode::none;
}

ScanResult lookaheadToken(Lexer& lx) {
  ScanResult r{};
  // The fast step gives nextToken's token wherever it decides.
  if (lx.position < lx.fast_limit && scanFastToken(lx, r.token)) return r;
  r.error = nextToken(lx, r.token);
  return r;
}

}  // namespace zelk
