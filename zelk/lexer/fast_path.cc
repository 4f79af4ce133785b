// The out-of-line parts of the fast path: the rarer tokens and the comment
// runs, longer than the inline steps.
#include "zelk/lexer/fast_path.h"

namespace zelk::fast {

bool skipCommentsFast(Lexer& lx, uint32_t p, uint8_t line_break, Token& out) {
  const uint32_t saved_position = lx.position;
  const uint32_t saved_comments = lx.comments.length;
  uint32_t q = p;
  for (;;) {
    lx.position = q;
    lx.pending_flags = line_break;
    ErrorCode e = lx.source[q + 1] == '/' ? skipLineComment(lx) : skipBlockComment(lx);
    line_break = lx.pending_flags & line_break_before;
    if (e != ErrorCode::none) goto undecided;
    q = skipBlanks(lx, lx.position, &line_break);
    if (q == 0) goto undecided;
    if (lx.source[q] == '/' && (lx.source[q + 1] == '/' || lx.source[q + 1] == '*')) continue;
    break;
  }
  lx.position = saved_position;
  lx.pending_flags = 0;
  if (dispatch(lx, q, line_break, out)) return true;
undecided:
  lx.position = saved_position;
  lx.pending_flags = 0;
  lx.comments.length = saved_comments;
  return false;
}

bool dispatchRare(Lexer& lx, uint32_t p, uint8_t line_break, Token& out) {
  const ByteClass& cls = kByteClass[static_cast<uint8_t>(lx.source[p])];
  if (cls.bits & (cls_punct_whole | cls_punct_more)) return scanPunctuatorFast(lx, p, line_break, out);
  if (cls.bits & cls_quote) return scanStringFast(lx, p, line_break, out);
  if (cls.bits & cls_digit) return scanNumberFast(lx, p, line_break, out);
  return false;
}

}  // namespace zelk::fast
