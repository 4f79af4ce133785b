// The slow advance step, re-scanned tokens and lexer diagnostics.
#include "zelk/parser/advance.h"

#include "zelk/parser/report.h"

namespace zelk {

// Takes the fast scanner only when tokens are collected and the lexer is below fast_limit, and
// falls back to nextToken when that scanner declines. out_of_memory returns at once. Any other
// code becomes a diagnostic, and the step returns reported(), unless the report itself fails.
AdvanceResult advanceSlow(Parser& parser) {
  Lexer& lexer = parser.lexer;
  // Copied before scanning overwrites parser.current. Recording happens only after a successful
  // scan, so each token enters the list one step late.
  const Token previous = parser.current;
  if (!(parser.collect_tokens && lexer.position < lexer.fast_limit && scanFastToken(lexer, parser.current))) {
    ErrorCode e = nextToken(lexer, parser.current);
    if (e == ErrorCode::out_of_memory) return AdvanceResult::failure(e);
    if (e != ErrorCode::none) {
      ErrorCode r = reportLexerError(parser, e);
      return r != ErrorCode::none ? AdvanceResult::failure(r) : AdvanceResult::reported();
    }
  }
  // A zero-width token is never recorded; this keeps the token from before the first advance out
  // of the list.
  if (parser.collect_tokens && previous.start != previous.end) {
    if (parser.tokens.push(parser.tree.arena, previous, 64) != ErrorCode::none) {
      return AdvanceResult::failure(ErrorCode::out_of_memory);
    }
  }
  return AdvanceResult::success();
}

// A token that starts before the current token's end was cut from it. That token inherits
// line_break_before, and the current token is not recorded, since its pieces will be. A token at
// or after the current token's end leaves the current one to be recorded here. The final advance
// then makes the new token the previous one, so previous_end becomes its end.
AdvanceResult consumeRescannedToken(Parser& parser, Token token) {
  const Token replaced = parser.current;
  if (token.start < replaced.end) {
    // In "a\n>> b", the first ">" split from ">>" keeps the line break that ">>" had.
    token.flags = static_cast<uint8_t>((token.flags & ~line_break_before) | (replaced.flags & line_break_before));
  } else if (parser.collect_tokens && replaced.start != replaced.end) {
    if (parser.tokens.push(parser.tree.arena, replaced, 64) != ErrorCode::none) {
      return AdvanceResult::failure(ErrorCode::out_of_memory);
    }
  }
  // The escaped keyword is reported but still consumed; only a failed report stops the step.
  if (tokenHas(token.kind, k_keyword) && (token.flags & has_escape)) {
    ErrorCode e = reportEscapedKeyword(parser, Span{token.start, token.end});
    if (e != ErrorCode::none) return AdvanceResult::failure(e);
  }
  parser.current = token;
  return advance(parser);
}

// The message and hint come from the code's text entry. The span comes from lexerErrorSpan at the
// lexer's current position, so callers must leave the position at the offending character.
ErrorCode reportLexerError(Parser& parser, ErrorCode code) {
  LexerErrorText text = lexerErrorText(code);
  Hint hint{text.hint};
  return reportDiagnostic(parser, lexerErrorSpan(parser.lexer), text.message, hint);
}

ErrorCode reportEscapedKeyword(Parser& parser, Span span) {
  return reportDiagnostic(parser, span, "Keywords cannot contain escape characters", Hint{hints::escaped_keyword});
}

}  // namespace zelk
