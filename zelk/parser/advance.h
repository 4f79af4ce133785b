// Moving the parser through the source: the inline advance step with the
// fast path, the recording slow step, re-scanned tokens, and the
// diagnostics of the lexer's error codes and of escaped keywords.
#pragma once

#include <cstdint>

#include "zelk/lexer/fast_path.h"
#include "zelk/lexer/lexer.h"
#include "zelk/parser/parser.h"

namespace zelk {

/// The outcome of advancing: bits 0-15 an ErrorCode, byte 2 = 1 when a new
/// current token was made. {0, 1} success; {out_of_memory, 0} ends the
/// parse; {0, 0} a scanner error was reported and the current token is
/// unchanged (the caller yields no node).
struct [[nodiscard]] AdvanceResult {
  uint32_t bits;

  static constexpr AdvanceResult success() { return {1u << 16}; }
  static constexpr AdvanceResult reported() { return {0}; }
  static constexpr AdvanceResult failure(ErrorCode code) { return {static_cast<uint16_t>(code)}; }

  constexpr ErrorCode error() const { return static_cast<ErrorCode>(bits & 0xFFFF); }
  constexpr bool failed() const { return (bits & 0xFFFF) != 0; }
  /// A new current token was made.
  constexpr bool ok() const { return (bits >> 16) != 0; }
};

/// The out-of-line step: the fast path when tokens are collected, else
/// nextToken; records the previous token when tokens are collected (one
/// step late, never the initial empty token nor eof) and reports scanner
/// errors. Call `advance` instead.
AdvanceResult advanceSlow(Parser& parser);

/// Advances to the next token: the previous end becomes the current
/// token's end, then the fast path (below `inline_limit`, which is 0 when
/// tokens are collected or in JSX mode), else advanceSlow.
[[gnu::always_inline]] inline AdvanceResult advance(Parser& parser) {
  parser.previous_end = parser.current.end;
  Lexer& lexer = parser.lexer;
  if (lexer.position < lexer.inline_limit && scanFastToken(lexer, parser.current)) [[likely]] {
    return AdvanceResult::success();
  }
  return advanceSlow(parser);
}

/// Makes a re-scanned token current and advances past it. A token cut off
/// the front of the current one (it starts before the current token's end:
/// the first `>` of `>>`, a regular expression from `/`, a template piece
/// from `}`) keeps the current token's line_break_before and the current
/// token is not recorded; otherwise the current token is recorded when
/// tokens are collected. An escaped keyword is reported. Callers that split
/// a token put the lexer one byte after its start and clear pending_flags.
AdvanceResult consumeRescannedToken(Parser& parser, Token token);

/// Reports a lexer code as a diagnostic at the character at the lexer's
/// position; returns reportDiagnostic's result (0 or out_of_memory).
[[nodiscard]] ErrorCode reportLexerError(Parser& parser, ErrorCode code);

/// "Keywords cannot contain escape characters" over `span`.
[[nodiscard]] ErrorCode reportEscapedKeyword(Parser& parser, Span span);

}  // namespace zelk
