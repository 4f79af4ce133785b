// The lexer record and the scanner. The parser holds one current token and
// asks for the next; the lexer never builds nodes and never reports
// diagnostics itself: scanning steps return an ErrorCode that the token
// advance turns into a diagnostic (see advance.h).
#pragma once

#include <cstdint>

#include "zelk/lexer/lexer_errors.h"
#include "zelk/lexer/token.h"
#include "zelk/tree/arena.h"
#include "zelk/tree/base.h"
#include "zelk/tree/comment.h"

namespace zelk {

struct Lexer {
  ArenaList<Comment> comments;  // every comment met, in source order
  Arena* allocator = nullptr;   // the Tree arena; grows `comments`
  const char* source = nullptr;
  uint64_t length = 0;
  uint64_t ident_bitmap_current = 0;  // bit i: byte window_base + i is [A-Za-z0-9_$]
  uint64_t ident_bitmap_next = 0;     // the same for the following 64 bytes
  uint32_t window_base = 0;           // a multiple of 64
  uint32_t position = 0;              // next byte to scan
  uint32_t fast_limit = 0;            // fast paths run only below this
  uint32_t inline_limit = 0;          // fast_limit when tokens are not collected, else 0
  uint32_t hashbang_start = 2;
  uint32_t hashbang_length = 0;
  uint8_t has_hashbang = 0;
  uint8_t collect_comments = 0;
  uint8_t pending_flags = 0;  // TokenFlags of the token being scanned
  uint8_t jsx_mode = 0;
  uint8_t inline_fast_path = 0;  // 1 when tokens are not collected
  uint8_t source_type = 0;       // 1 (module) disables HTML-like comments
};

/// `source_type` value that turns HTML-like comments off.
inline constexpr uint8_t lexer_source_module = 1;

/// Bytes kept between the fast-path limit and the end of the source: every
/// load of a fast step stays inside the source below the limit.
inline constexpr uint32_t fast_path_margin = 80;

/// A scanned token and a code; when the code is not 0 the token is all zero.
struct ScanResult {
  Token token;
  ErrorCode error;
};

/// Sets the lexer up at the start of `source`: a leading "#!" line becomes
/// the hashbang and scanning starts at its line break; the bitmaps of the
/// first two windows and both limits are computed.
void initLexer(Lexer& lexer, Arena* allocator, const char* source, uint32_t length, uint8_t source_type,
               bool collect_comments, bool collect_tokens);

/// Recomputes `fast_limit` and `inline_limit` from the length, `jsx_mode`
/// and `inline_fast_path` (after a change of JSX mode or a restore).
void computeLexerLimits(Lexer& lexer);

/// Switches JSX mode (tag contents) on or off and recomputes the limits.
void enterJsxMode(Lexer& lexer);
void leaveJsxMode(Lexer& lexer);

/// Skips trivia from `position`, scans one token into `out` and returns 0;
/// on failure returns the code, leaves `out` unchanged and `position` where
/// the failure is.
[[nodiscard]] ErrorCode nextToken(Lexer& lexer, Token& out);

/// nextToken with the token returned instead of stored. It moves the lexer:
/// callers that only peek save and restore `position`, `pending_flags` and
/// the comment count around it.
ScanResult lookaheadToken(Lexer& lexer);

/// The template piece after a substitution: from the `}` at `brace` to the
/// next `${` (template_middle) or the closing backtick (template_tail).
ScanResult scanTemplateContinuation(Lexer& lexer, uint32_t brace);

/// Whether template text (between "`" or "}" and "${" or "`", as written)
/// holds an escape that only a tagged template may hold. Reads the escapes as
/// the scanner does.
bool templateTextHasInvalidEscape(const char* text, uint32_t length);

/// Whitespace from U+0080: the Space_Separator category (U+00A0, U+1680,
/// U+2000-U+200A, U+202F, U+205F, U+3000) and U+FEFF. U+0085 is a control
/// character, not whitespace. A test holds this to the generated category.
constexpr bool isUnicodeWhitespace(uint32_t cp) {
  return cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F || cp == 0x3000 ||
         cp == 0xFEFF;
}

// Scanning steps, with `position` on the first byte of the construct. They
// are called by nextToken and the fast paths; exposed for them and tests.
ScanResult scanIdentifier(Lexer& lexer);
bool scanAsciiIdentifier(Lexer& lexer, Token& out);
Token scanPunctuator(Lexer& lexer);
ScanResult scanDot(Lexer& lexer);
ScanResult scanString(Lexer& lexer);
ScanResult scanNumber(Lexer& lexer);
ScanResult scanTemplateHead(Lexer& lexer);
[[nodiscard]] ErrorCode skipLineComment(Lexer& lexer);
[[nodiscard]] ErrorCode skipBlockComment(Lexer& lexer);
[[nodiscard]] ErrorCode skipHtmlOpenComment(Lexer& lexer);
[[nodiscard]] ErrorCode skipHtmlCloseComment(Lexer& lexer);

/// Makes the identifier windows cover `p` (p - window_base < 64).
void refreshIdentifierWindows(Lexer& lexer, uint32_t p);

}  // namespace zelk

namespace zelk {

/// Where a lexer error points: the character at `position` (its UTF-8
/// length, 1 for an invalid byte), or the empty span at the end.
Span lexerErrorSpan(const Lexer& lexer);

}  // namespace zelk
