// Statement lists and error recovery. A statement that fails has reported
// its own diagnostic; recovery then skips, without reporting, to the list's
// closing brace, to a keyword that begins a line, or to the end of the file,
// so one syntax error gives one diagnostic and parsing goes on.
#include "zelk/parser/grammar.h"

namespace zelk {

ListResult parseStatementList(Parser& p, StopToken stop, StatementListKind kind) {
  if (kind == list_nested) {
    p.context_flags &= static_cast<uint8_t>(~in_directive_prologue);
  } else {
    p.context_flags |= in_directive_prologue;
  }
  uint32_t base = scratchLength(p, statement_stack);
  auto fail = [&](ErrorCode e) {
    truncateScratch(p, statement_stack, base);
    p.context_flags &= static_cast<uint8_t>(~in_directive_prologue);
    return ListResult{ExtraRange{0, 0}, e};
  };
  if (!at(p, tok::eof)) {
    while (stop.present == 0 || !at(p, stop.kind)) {
      NodeResult statement = parseStatement(p, false, kind);
      if (statement.failed()) return fail(statement.error());
      if (statement.present()) {
        if (ErrorCode e = pushScratch(p, statement_stack, statement.index()); e != ErrorCode::none) return fail(e);
      } else if (ErrorCode e = recoverToStatement(p, stop); e != ErrorCode::none) {
        return fail(e);
      }
      if (at(p, tok::eof)) break;
    }
  }
  ListResult list = finishList(p, statement_stack, base);
  p.context_flags &= static_cast<uint8_t>(~in_directive_prologue);
  return list;
}

ErrorCode recoverToStatement(Parser& p, StopToken stop) {
  if (at(p, tok::eof)) return ErrorCode::none;
  // A statement that failed right at the list's closing brace (`{ a + }`)
  // leaves the brace to the list: skipping it would swallow the block's end
  // and report a second, misleading error. The list loop stops there, so
  // parsing still moves on.
  if (stop.present != 0 && at(p, stop.kind)) return ErrorCode::none;
  for (;;) {
    Token& cur = p.current;
    if (p.collect_tokens != 0 && cur.start != cur.end && p.lexer.position >= cur.end) {
      if (ErrorCode e = p.tokens.push(p.tree.arena, cur); e != ErrorCode::none) return e;
    }
    p.previous_end = cur.end;
    Token scanned{};
    for (;;) {
      ScanResult r = lookaheadToken(p.lexer);
      if (r.error == ErrorCode::none) {
        scanned = r.token;
        break;
      }
      if (r.error == ErrorCode::out_of_memory) return r.error;
      // A scanner error here is not reported: step over one byte and scan
      // again. The end of the source must be checked first, since the
      // scanner may have stopped right at it.
      if (p.lexer.position >= p.source_length) {
        scanned = Token{};
        scanned.start = scanned.end = static_cast<uint32_t>(p.source_length);
        scanned.kind = tok::eof;
        break;
      }
      p.lexer.position += 1;
    }
    cur = scanned;
    if (stop.present != 0 && cur.kind == stop.kind) return ErrorCode::none;
    if (hasLineBreakBefore(cur) && tokenHas(cur.kind, k_keyword)) return ErrorCode::none;
    if (cur.kind == tok::eof) return ErrorCode::none;
  }
}

}  // namespace zelk
