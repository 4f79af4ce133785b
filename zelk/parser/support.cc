// The few services every parser file uses: stepping to the next token,
// peeking one token ahead without moving, and the bracket diagnostic with
// its "opened here" label.
#include "zelk/parser/advance.h"
#include "zelk/parser/grammar.h"

namespace zelk {

Stepped next(Parser& p) { return stepped(advance(p)); }

// An escaped keyword gets a report, and parsing carries on unless the report itself returns an
// error code; otherwise the parser just steps past the keyword.
Stepped advancePastKeyword(Parser& p) {
  const Token& t = p.current;
  if ((t.flags & has_escape) != 0 && tokenHas(t.kind, k_keyword)) {
    if (ErrorCode e = reportEscapedKeyword(p, spanOf(t)); e != ErrorCode::none) return Stepped{e, false};
  }
  return nextInline(p);
}

// A lookahead only moves these three lexer fields; p.current is left alone, so saving them is
// enough to undo any number of lookahead scans.
LookaheadState saveLookahead(const Parser& p) {
  return LookaheadState{p.lexer.position, p.lexer.comments.length, p.lexer.pending_flags};
}

void restoreLookahead(Parser& p, const LookaheadState& saved) {
  p.lexer.position = saved.position;
  p.lexer.comments.length = saved.comment_count;
  p.lexer.pending_flags = saved.pending_flags;
}

// The lexer is restored before the error check, so a failed peek leaves no trace and simply reads
// as an `invalid` token with no flags.
Token peekToken(Parser& p) {
  LookaheadState saved = saveLookahead(p);
  ScanResult r = lookaheadToken(p.lexer);
  restoreLookahead(p, saved);
  if (r.error != ErrorCode::none) {
    Token invalid{};
    invalid.kind = tok::invalid;
    return invalid;
  }
  return r.token;
}

TokenKind peekKind(Parser& p) { return peekToken(p).kind; }

// The span covers one character, the opening parenthesis. The label lives in the tree's arena, and
// a failed allocation comes back as out_of_memory before anything is reported.
ErrorCode reportUnterminatedParenthesis(Parser& p, uint32_t open) {
  Span paren{open, open + 1};
  auto* label = p.tree.arena.allocArray<DiagnosticLabel>(1);
  if (label == nullptr) return ErrorCode::out_of_memory;
  *label = DiagnosticLabel{"opened here", paren};
  Hint hint{"Add ')' to close the expression", label, 1, 0};
  return reportDiagnostic(p, paren, "Unterminated parenthesized expression", hint);
}

}  // namespace zelk
