// The comment-skipping part of the fast path, kept out of line: it is
// longer than the inline steps and runs once per comment run.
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

}  // namespace zelk::fast
