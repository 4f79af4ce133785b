// Comment output: the comments the parser attached to nodes, written back
// leading, trailing or dangling, filtered by the comment mode. Line comments
// are written as "//" and their text, block comments as "/*", text and "*/".
// Texts from a tree handed back from JavaScript could hold a line end (in a
// line comment) or "*/" (in a block comment): those are written so that the
// comment still ends where it should.
#include "zelk/printer/context.h"

namespace zelk {
namespace {

uint32_t totalComments(const Tree& tree) { return tree.comment_count + tree.attachments.extra_comments.length; }

/// Calls f(comment) along the chain from `first` while f returns true. A
/// chain is never followed for more steps than there are comments.
template <typename F>
void forEachComment(const PrintContext& ctx, uint32_t first, F&& f) {
  uint32_t total = totalComments(ctx.tree);
  uint32_t steps = 0;
  for (uint32_t c = first; c < total && steps < total; c = nextComment(ctx, c), ++steps) {
    if (!f(commentAt(ctx.tree, c))) return;
  }
}

/// Line-comment text; a line end inside it (possible only in a tree from
/// outside) becomes a blank so that the rest stays inside the comment.
void writeLineCommentText(PrintContext& ctx, std::string_view text) {
  size_t run = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = lineEndLength(text, i);
    if (n == 0) {
      ++i;
      continue;
    }
    ctx.w.writeRaw(text.substr(run, i - run));
    ctx.w.writeRaw(" ");
    i += n;
    run = i;
  }
  ctx.w.writeRaw(text.substr(run));
}

/// Block-comment text holding "*/" (possible only in a tree from outside):
/// the star and the slash are kept apart.
void writeSplitBlockCommentText(PrintContext& ctx, std::string_view text) {
  size_t run = 0;
  for (size_t at = text.find("*/"); at != std::string_view::npos; at = text.find("*/", at + 1)) {
    ctx.w.writeRaw(text.substr(run, at + 1 - run));
    ctx.w.writeRaw(" ");
    run = at + 1;
  }
  ctx.w.writeRaw(text.substr(run));
}

void writeCommentBody(PrintContext& ctx, const Comment& comment, std::string_view text, NodeIndex below = node_none) {
  ctx.w.noteCommentStart();
  if (comment.kind == comment_block) {
    ctx.w.writeToken("/*");
    reindentBlockComment(ctx, text, below);
    ctx.w.writeRaw("*/");
  } else {
    ctx.w.writeToken("//");
    writeLineCommentText(ctx, text);
  }
  ctx.w.comment_end = ctx.w.output.length;
}

/// Comments between an element's tags, where anything else is JSX text: each
/// in braces of its own, "{/* c */}" or "{// c", a line break and "}", with
/// nothing written around them.
void emitJsxChildComments(PrintContext& ctx, uint32_t first, uint8_t placement) {
  forEachComment(ctx, first, [&](const Comment& comment) {
    if (comment.placement != placement || !commentPrinted(ctx, comment)) return true;
    ctx.w.writeByte('{');
    writeCommentBody(ctx, comment, commentText(ctx, comment));
    if (comment.kind == comment_line) ctx.w.writeNewline();
    ctx.w.writeByte('}');
    return true;
  });
}

/// A comment where no line may end: written as a block comment on the line,
/// its line ends as blanks; a leading one is followed by a blank, others
/// by what their owner writes next.
void writeInlineComment(PrintContext& ctx, std::string_view text, bool leading) {
  OutputWriter& w = ctx.w;
  w.noteCommentStart();
  uint8_t last = w.lastByte();
  if (w.pretty && w.pending_spaces == 0 && !w.empty() && last != ' ' && last != '(' && last != '[') w.prettySpace();
  w.writeToken("/*");
  size_t run = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = lineEndLength(text, i);
    bool closes = text.compare(i, 2, "*/") == 0;
    if (n == 0 && !closes) {
      ++i;
      continue;
    }
    // "*/" keeps its star, and a blank after it.
    w.writeRaw(text.substr(run, i - run + (closes ? 1 : 0)));
    w.writeRaw(" ");
    i += closes ? 1 : n;
    run = i;
  }
  w.writeRaw(text.substr(run));
  w.writeRaw("*/");
  w.comment_end = w.output.length;
  if (leading) w.prettySpace();
}

/// The comments of one placement from `first`, each on the line.
void emitInlineComments(PrintContext& ctx, uint32_t first, uint8_t placement) {
  forEachComment(ctx, first, [&](const Comment& comment) {
    if (comment.placement != placement || !commentPrinted(ctx, comment)) return true;
    if (placement == placement_trailing && ctx.pending_semicolon) {
      ctx.pending_semicolon = false;
      ctx.w.writeByte(';');
    }
    writeInlineComment(ctx, commentText(ctx, comment), placement == placement_leading);
    return true;
  });
}

constexpr bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeadingBlanks(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && isBlankOrTab(line[i])) ++i;
  return line.substr(i);
}

std::string_view trimTrailingCarriageReturns(std::string_view line) {
  size_t n = line.size();
  while (n != 0 && line[n - 1] == '\r') --n;
  return line.substr(0, n);
}

constexpr uint32_t kUnknownIndent = 0xFFFFFFFF;

/// The blanks before the node on its source line when nothing else stands
/// there, else kUnknownIndent. A comment on lines of its own before the node
/// stood at this indentation too. Read from the node's span, which a tree
/// handed back keeps, so both ways of printing agree. Past kLongestIndent
/// blanks it is not known: every comment of a node looks, and the look must
/// stay short.
constexpr uint32_t kLongestIndent = 256;

uint32_t sourceLineIndent(const PrintContext& ctx, NodeIndex node) {
  uint32_t start = ctx.span(node).start;
  if (start > ctx.tree.source_length) return kUnknownIndent;
  uint32_t i = start;
  while (i != 0 && isBlankOrTab(ctx.tree.source[i - 1])) {
    if (start - --i > kLongestIndent) return kUnknownIndent;
  }
  if (i != 0 && ctx.tree.source[i - 1] != '\n' && ctx.tree.source[i - 1] != '\r') return kUnknownIndent;
  return start - i;
}

/// Continuation lines that begin with `source_indent` blanks get the
/// current indentation in their place; blank lines stay empty, and other
/// lines are written as they are.
void writeShiftedLines(PrintContext& ctx, std::string_view text, size_t first_end, uint32_t source_indent) {
  OutputWriter& w = ctx.w;
  uint32_t indent = w.indent_width * w.indent_level;
  w.writeRaw(text.substr(0, first_end + 1));
  for (size_t start = first_end + 1; start <= text.size();) {
    size_t end = text.find('\n', start);
    bool last = end == std::string_view::npos;
    std::string_view line = text.substr(start, last ? end : end + 1 - start);
    std::string_view content = trimLeadingBlanks(line);
    size_t blanks = line.size() - content.size();
    if (content == "\n" || content == "\r\n") {
      w.pending_spaces = 0;
      w.writeRaw(content);
    } else if (blanks >= source_indent) {
      // The last line may be blanks only, before "*/".
      w.pending_spaces = indent + static_cast<uint32_t>(blanks - source_indent);
      w.writeRaw(content);
    } else {
      w.writeRaw(line);
    }
    if (last) break;
    start = end + 1;
  }
}

/// Whether the comment ends its line or holds a line end: a comment on the
/// line before it reads back as standing on a line of its own.
bool breaksLine(const PrintContext& ctx, const Comment& comment) {
  return comment.kind == comment_line || comment.same_line == 0 || hasLineEnd(commentText(ctx, comment));
}

constexpr bool isWrittenBlank(uint8_t c) { return c == ' ' || c == '\n' || c == '\t'; }

/// Whether every line of a block comment after its first is empty or
/// starts with "*" after its blanks: such lines are lined up under the
/// comment's start, one blank in.
bool starAligned(std::string_view text) {
  size_t first_end = text.find('\n');
  if (first_end == std::string_view::npos) return false;
  for (size_t start = first_end + 1;;) {
    size_t end = text.find('\n', start);
    std::string_view line = trimLeadingBlanks(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (!line.empty() && line[0] != '*') return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

/// A comment written on the line and then moved onto a line of its own:
/// "*" lines lined up under where it stood are lined up again under where
/// it now starts, `indent` blanks in, as a comment printed there would be.
void appendMovedComment(OutputWriter& w, std::string_view text, uint32_t indent) {
  auto append = [&](std::string_view part) { w.appendBytes(reinterpret_cast<const uint8_t*>(part.data()), part.size()); };
  if (!w.pretty || !text.starts_with("/*") || !starAligned(text)) {
    append(text);
    return;
  }
  size_t first_end = text.find('\n');
  append(text.substr(0, first_end + 1));
  for (size_t start = first_end + 1; start < text.size();) {
    size_t end = text.find('\n', start);
    bool last = end == std::string_view::npos;
    std::string_view line = trimLeadingBlanks(text.substr(start, last ? end : end + 1 - start));
    if (line != "\n") {
      w.pending_spaces = indent + 1;
      w.settleBlanks();
    }
    append(line);
    if (last) break;
    start = end + 1;
  }
}

/// Comments written on the line since the last token move onto lines of
/// their own: read back before a comment that ends its line or holds a line
/// end, each would stand on a line of its own.
void moveInlineRunOntoLines(PrintContext& ctx) {
  OutputWriter& w = ctx.w;
  uint32_t count = ctx.inline_run_count;
  ctx.inline_run_count = 0;
  ctx.inline_run_end = UINT32_MAX;
  uint32_t start = ctx.inline_run[0];
  // Guarded after "return": the parenthesis opens before the first line end.
  bool guarded = w.guard_flag != nullptr && w.guard_length == w.output.length;
  if (!w.cutTail(start, ctx.inline_run_line, ctx.inline_run_column, ctx.run_text)) return;
  w.pending_spaces = 0;
  w.forced = false;
  if (guarded) w.guard_length = w.output.length;
  const uint8_t* tail = ctx.run_text.data;
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t from = ctx.inline_run[k] - start;
    uint32_t to = k + 1 < count ? ctx.inline_run[k + 1] - start : ctx.run_text.length;
    while (from < to && isWrittenBlank(tail[from])) ++from;
    while (to > from && isWrittenBlank(tail[to - 1])) --to;
    w.writeNewline();
    uint32_t indent = w.pending_spaces;
    w.settleBlanks();
    appendMovedComment(w, std::string_view(reinterpret_cast<const char*>(tail + from), to - from), indent);
    w.comment_end = w.output.length;
  }
  w.writeNewline();
  if (w.guard_flag != nullptr) w.guard_length = w.output.length;
}

/// One comment written as a leading one: on the line when it is a block
/// comment the source had on the line of what follows it, else on a line of
/// its own. One that ends its line or holds a line end first moves those
/// written on the line just before it onto lines of their own.
void writeLeadingComment(PrintContext& ctx, const Comment& comment, std::string_view text, NodeIndex below) {
  OutputWriter& w = ctx.w;
  if (ctx.inline_run_count != 0 && w.output.length == ctx.inline_run_end && breaksLine(ctx, comment)) {
    moveInlineRunOntoLines(ctx);
  }
  if (comment.kind == comment_block && comment.same_line != 0) {
    if (w.guard_flag != nullptr) {
      if (w.output.length != w.guard_length) {
        w.disarmGuard();
      } else if (hasLineEnd(text)) {
        w.fireGuard();
      }
    }
    if (w.output.length != ctx.inline_run_end) ctx.inline_run_count = 0;
    if (ctx.inline_run_count == 0) {
      ctx.inline_run_line = w.generated_line;
      ctx.inline_run_column = w.generated_column;
    }
    if (ctx.inline_run_count < PrintContext::kInlineRun) {
      ctx.inline_run[ctx.inline_run_count++] = w.output.length;
    }
    if (w.pretty && w.pending_spaces == 0 && !w.empty() && w.lastByte() != '\n' && w.lastByte() != ' ') {
      w.prettySpace();
    }
    writeCommentBody(ctx, comment, text);
    // A run too long to track is not moved.
    ctx.inline_run_end = ctx.inline_run_count < PrintContext::kInlineRun ? w.output.length : UINT32_MAX;
    w.prettySpace();
  } else {
    w.writeNewline();
    writeCommentBody(ctx, comment, text, below);
    w.writeNewline();
  }
  // The argument after the comments is still guarded.
  if (w.guard_flag != nullptr) w.guard_length = w.output.length;
}

/// Whether a byte other than a blank or a line end was written from `at` on.
bool writtenAfter(const OutputWriter& w, uint32_t at) {
  for (uint32_t i = at; i < w.output.length; ++i) {
    if (!isWrittenBlank(w.output.data[i])) return true;
  }
  return false;
}

/// The printed trailing comments of a chain where the writer stands: on the
/// line as block comments when `on_the_line`, else a blank before one on
/// the line and a line end after a line comment, and a comment of its own
/// line between two line ends.
void writeTrailingGroup(PrintContext& ctx, uint32_t first, uint8_t placement, bool on_the_line, bool& line_ended) {
  OutputWriter& w = ctx.w;
  forEachComment(ctx, first, [&](const Comment& comment) {
    if (comment.placement != placement || !commentPrinted(ctx, comment)) return true;
    std::string_view text = commentText(ctx, comment);
    if (on_the_line) {
      writeInlineComment(ctx, text, false);
      return true;
    }
    // After a line end (in a comment before it too) a comment reads back
    // as standing on a line of its own.
    if (comment.same_line != 0 && !line_ended && !w.endsWithNewline()) {
      if (w.pretty && w.pending_spaces == 0 && !w.empty() && w.lastByte() != ' ') {
        w.prettySpace();
      }
      writeCommentBody(ctx, comment, text);
      if (comment.kind == comment_line) w.writeNewline();
    } else {
      w.writeNewline();
      writeCommentBody(ctx, comment, text);
      w.writeNewline();
    }
    line_ended = line_ended || breaksLine(ctx, comment);
    return true;
  });
}

/// Runs `write` with the text from `at` on (the generated position there
/// given as line and column) cut off, then puts that text back after what
/// `write` wrote: a line end it starts with is dropped after one that
/// `write` ended with. Blanks still owed stay owed at the end.
template <typename F>
void writeBefore(PrintContext& ctx, uint32_t at, uint32_t line, uint32_t column, F&& write) {
  OutputWriter& w = ctx.w;
  uint8_t statement_start = w.statement_start;
  bool mark_present = w.mark_present;
  w.mark_present = false;
  uint32_t end = w.output.length;
  if (at < end) {
    uint32_t pending_spaces = w.pending_spaces;
    bool forced = w.forced;
    uint32_t comment_end = w.comment_end;
    if (!w.cutTail(at, line, column, ctx.tail)) return;
    w.pending_spaces = 0;
    w.forced = false;
    write();
    const uint8_t* tail = ctx.tail.data;
    uint32_t n = ctx.tail.length;
    if (w.endsWithNewline()) {
      // The blank the tail starts with stood between two tokens on one
      // line; on a new line the indentation takes its place.
      while (n > 1 && tail[0] == ' ') {
        ++tail;
        --n;
      }
      if (tail[0] == '\n') {
        ++tail;
        --n;
      } else {
        w.settleBlanks();
      }
    } else {
      w.pending_spaces = 0;
    }
    // "*/" then "/" is no line comment, but a blank keeps it as written
    // after one, as the writer does.
    if (n != 0 && tail[0] == '/' && w.lastByte() == '/') w.appendBytes(reinterpret_cast<const uint8_t*>(" "), 1);
    w.appendBytes(tail, n);
    int64_t shift = int64_t{w.output.length} - end;
    auto moved = [&](uint64_t offset) { return static_cast<uint64_t>(static_cast<int64_t>(offset) + shift); };
    if (comment_end != UINT32_MAX && comment_end > at) w.comment_end = static_cast<uint32_t>(moved(comment_end));
    if (w.last_number_end != UINT64_MAX && w.last_number_end > at) w.last_number_end = moved(w.last_number_end);
    if (w.guard_flag != nullptr && w.guard_length > at) w.guard_length = moved(w.guard_length);
    w.pending_spaces = pending_spaces;
    w.forced = forced;
  } else {
    write();
  }
  w.statement_start = statement_start;
  w.mark_present = mark_present;
}

}  // namespace

const Comment& commentAt(const Tree& tree, uint32_t index) {
  return index < tree.comment_count ? tree.comments[index]
                                    : tree.attachments.extra_comments.data[index - tree.comment_count];
}

uint32_t firstComment(const PrintContext& ctx, NodeIndex node) {
  const CommentFirstLast* entry = findCommentAttachment(ctx.tree.attachments, node);
  return entry == nullptr ? comment_chain_end : entry->first;
}

uint32_t nextComment(const PrintContext& ctx, uint32_t comment) {
  const ArenaList<uint32_t>& chain = ctx.tree.attachments.next_comment;
  return comment < chain.length ? chain.data[comment] : comment_chain_end;
}

std::string_view commentText(const PrintContext& ctx, const Comment& comment) {
  return ctx.text(StringRef{comment.text_start, comment.text_end});
}

bool commentPrinted(const PrintContext& ctx, const Comment& comment) {
  switch (ctx.comment_mode) {
    case PrintCommentMode::all_comments:
      return true;
    case PrintCommentMode::legal_comments:
      return comment.kind == comment_block && isLegalComment(commentText(ctx, comment));
    case PrintCommentMode::line_comments:
      return comment.kind == comment_line;
    case PrintCommentMode::block_comments:
      return comment.kind == comment_block;
    case PrintCommentMode::no_comments:
      break;
  }
  return false;
}

bool isLegalComment(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] == '!' || text[0] == '*') return true;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') continue;
    if (c == '#' || c == '@') return true;
    break;
  }
  return text.find("@license") != std::string_view::npos || text.find("@preserve") != std::string_view::npos ||
         text.find("@cc_on") != std::string_view::npos;
}

bool hasPrintedComment(const PrintContext& ctx, NodeIndex node) {
  if (!ctx.hasComments(node)) return false;
  bool found = false;
  forEachComment(ctx, firstComment(ctx, node), [&](const Comment& comment) {
    if (comment.placement == placement_dangling) return true;
    if (comment.placement == placement_leading && ctx.leadingSuppressed(node)) return true;
    found = commentPrinted(ctx, comment);
    return !found;
  });
  return found;
}

bool hasPrintedDanglingComment(const PrintContext& ctx, NodeIndex node) {
  if (!ctx.hasComments(node)) return false;
  bool found = false;
  forEachComment(ctx, firstComment(ctx, node), [&](const Comment& comment) {
    found = comment.placement == placement_dangling && commentPrinted(ctx, comment);
    return !found;
  });
  return found;
}

void emitLeadingComments(PrintContext& ctx, NodeIndex node, uint32_t first) {
  if (ctx.leadingSuppressed(node)) return;
  if (ctx.jsx_children) {
    emitJsxChildComments(ctx, first, placement_leading);
    return;
  }
  if (ctx.inline_comments != 0 || node == ctx.inline_leading) {
    emitInlineComments(ctx, first, placement_leading);
    return;
  }
  forEachComment(ctx, first, [&](const Comment& comment) {
    if (comment.placement != placement_leading || !commentPrinted(ctx, comment)) return true;
    writeLeadingComment(ctx, comment, commentText(ctx, comment), node);
    return true;
  });
}

uint32_t emitOwnLeadingComments(PrintContext& ctx, NodeIndex node) {
  if (ctx.pending_count != 0 && !ctx.leadingSuppressed(node)) placePendingBefore(ctx, node);
  if (!ctx.hasComments(node)) return comment_chain_end;
  uint32_t first = firstComment(ctx, node);
  uint8_t statement_start = ctx.w.statement_start;
  emitLeadingComments(ctx, node, first);
  ctx.w.statement_start = statement_start;
  return first;
}

void breakInlineRun(PrintContext& ctx) {
  if (ctx.inline_run_count != 0 && ctx.w.output.length == ctx.inline_run_end) moveInlineRunOntoLines(ctx);
}

void emitCommentsAheadOf(PrintContext& ctx, NodeIndex node) {
  emitLeadingComments(ctx, node, firstComment(ctx, node));
  ctx.suppressed_leading = node;
}

void emitOwnTrailingComments(PrintContext& ctx, NodeIndex node, uint32_t first, bool defer) {
  if (ctx.pending_count != 0) placePendingAtNodeEnd(ctx);
  if (first == comment_chain_end) return;
  if (false && (defer || node == ctx.trailing_deferral)) {
    // A node at the end of the one deferred next waits with it, first.
    if (ctx.deferred != node_none && ctx.deferred != node) {
      if (ctx.deferred_earlier_count == PrintContext::kDeferredEarlier) flushDeferredComments(ctx);
      if (ctx.deferred != node_none) ctx.deferred_earlier[ctx.deferred_earlier_count++] = ctx.deferred;
    }
    ctx.deferred = node;
  } else {
    emitTrailingComments(ctx, first);
  }
}

namespace {

/// The printed comments of one placement from `first`, waiting.
void queueComments(PrintContext& ctx, uint32_t first, uint8_t placement) {
  bool printed = false;
  forEachComment(ctx, first, [&](const Comment& comment) {
    printed = comment.placement == placement && commentPrinted(ctx, comment);
    return !printed;
  });
  if (!printed) return;
  // The statement's semicolon precedes its comment.
  if (ctx.pending_semicolon) {
    ctx.pending_semicolon = false;
    ctx.w.writeByte(';');
  }
  if (ctx.pending_count == PrintContext::kPendingTrailing) placeAllPending(ctx);
  const OutputWriter& w = ctx.w;
  ctx.pending_trailing[ctx.pending_count++] = {
      first,    w.output.length, w.indent_level, w.generated_line, w.generated_column, ctx.inline_comments != 0,
      placement};
}

}  // namespace

void emitTrailingComments(PrintContext& ctx, uint32_t first) {
  if (ctx.jsx_children) {
    emitJsxChildComments(ctx, first, placement_trailing);
    return;
  }
  queueComments(ctx, first, placement_trailing);
}

void queueDanglingComments(PrintContext& ctx, NodeIndex node) {
  if (ctx.hasComments(node)) queueComments(ctx, firstComment(ctx, node), placement_dangling);
}

void placePendingAtNodeEnd(PrintContext& ctx) {
  if (ctx.pending_count == 0) return;
  // Comments that wait for no token of this node keep waiting: the node
  // ends where they start. Read back they trail it, the outermost node that
  // ends there: those of their own lines stand at its level.
  if (!ctx.pending_semicolon && !writtenAfter(ctx.w, ctx.pending_trailing[ctx.pending_count - 1].at)) {
    for (uint32_t i = ctx.pending_count; i != 0 && !writtenAfter(ctx.w, ctx.pending_trailing[i - 1].at); --i) {
      ctx.pending_trailing[i - 1].indent_level = ctx.w.indent_level;
    }
    return;
  }
  placeAllPending(ctx);
}

void placeAllPending(PrintContext& ctx) {
  uint32_t count = ctx.pending_count;
  ctx.pending_count = 0;
  OutputWriter& w = ctx.w;
  uint32_t indent_level = w.indent_level;
  // From the last place: the text of later ones moves with the tail of
  // earlier ones. The groups of one place go in together, in order, each
  // written after the one before it.
  for (uint32_t end = count; end != 0;) {
    uint32_t begin = end - 1;
    while (begin != 0 && ctx.pending_trailing[begin - 1].at == ctx.pending_trailing[end - 1].at) --begin;
    const PrintContext::PendingTrailing& place = ctx.pending_trailing[begin];
    w.indent_level = place.indent_level;
    writeBefore(ctx, place.at, place.line, place.column, [&] {
      bool line_ended = false;
      for (uint32_t i = begin; i < end; ++i) {
        const PrintContext::PendingTrailing& group = ctx.pending_trailing[i];
        // Each at its node's level: an enclosing node that ends at the same
        // place may stand less deep than its last item (after a list that
        // raised it).
        w.indent_level = group.indent_level;
        writeTrailingGroup(ctx, group.first, group.placement, group.on_the_line, line_ended);
      }
      // What follows on the new line was written at today's level (the "}"
      // after a list that raised it for the comments).
      if (w.endsWithNewline() && w.pretty) w.pending_spaces = w.indent_width * indent_level;
    });
    end = begin;
  }
  w.indent_level = indent_level;
}

void movePendingBehind(PrintContext& ctx) {
  const OutputWriter& w = ctx.w;
  for (uint32_t i = 0; i < ctx.pending_count; ++i) {
    PrintContext::PendingTrailing& group = ctx.pending_trailing[i];
    group.at = w.output.length;
    group.indent_level = w.indent_level;
    group.line = w.generated_line;
    group.column = w.generated_column;
  }
}

void letPendingEndLines(PrintContext& ctx) {
  for (uint32_t i = ctx.pending_count; i != 0 && ctx.pending_trailing[i - 1].at == ctx.w.output.length; --i) {
    ctx.pending_trailing[i - 1].on_the_line = false;
  }
}

bool pendingBreaksLine(const PrintContext& ctx) {
  bool breaks = false;
  for (uint32_t i = 0; i < ctx.pending_count && !breaks; ++i) {
    uint8_t placement = ctx.pending_trailing[i].placement;
    forEachComment(ctx, ctx.pending_trailing[i].first, [&](const Comment& comment) {
      breaks = comment.placement == placement && commentPrinted(ctx, comment) && breaksLine(ctx, comment);
      return !breaks;
    });
  }
  return breaks;
}

bool leadingCommentsBreak(const PrintContext& ctx, NodeIndex node) {
  if (node == node_none || !ctx.hasComments(node)) return false;
  bool breaks = false;
  forEachComment(ctx, firstComment(ctx, node), [&](const Comment& comment) {
    breaks = comment.placement == placement_leading && commentPrinted(ctx, comment) && breaksLine(ctx, comment);
    return !breaks;
  });
  return breaks;
}

bool hasPrintedLeadingComment(const PrintContext& ctx, NodeIndex node) {
  if (node == node_none || ctx.leadingSuppressed(node) || !ctx.hasComments(node)) return false;
  bool found = false;
  forEachComment(ctx, firstComment(ctx, node), [&](const Comment& comment) {
    found = comment.placement == placement_leading && commentPrinted(ctx, comment);
    return !found;
  });
  return found;
}

bool pendingEndsLine(const PrintContext& ctx) {
  if (ctx.inline_comments != 0) return false;
  bool ends = false;
  // From a comment of its own line, or after a comment on the line that
  // holds a line end, they stand on lines of their own and read back as the
  // next item's leading comments, which raise nothing.
  bool held = false;
  for (uint32_t i = 0; i < ctx.pending_count && !ends && !held; ++i) {
    uint8_t placement = ctx.pending_trailing[i].placement;
    forEachComment(ctx, ctx.pending_trailing[i].first, [&](const Comment& comment) {
      if (comment.placement != placement || !commentPrinted(ctx, comment)) return true;
      ends = comment.kind == comment_line && comment.same_line != 0;
      held = !ends && (comment.same_line == 0 || hasLineEnd(commentText(ctx, comment)));
      return !ends && !held;
    });
  }
  return ends;
}

void placePendingBefore(PrintContext& ctx, NodeIndex next, bool after_opening) {
  uint32_t count = ctx.pending_count;
  if (count == 0) return;
  ctx.pending_count = 0;
  OutputWriter& w = ctx.w;
  const PrintContext::PendingTrailing last = ctx.pending_trailing[count - 1];
  // After the last token: before the line ends written since, never inside
  // a comment.
  uint32_t floor = last.at;
  if (w.comment_end <= w.output.length && w.comment_end > floor) floor = w.comment_end;
  uint32_t at = w.output.length;
  while (at > floor && isWrittenBlank(w.output.data[at - 1])) --at;
  uint32_t line = 0;
  uint32_t column = 0;
  if (w.tracking && at < w.output.length) {
    w.generated_line = last.line;
    w.generated_column = last.column;
    w.advanceGeneratedPosition(w.output.data + last.at, at - last.at);
    line = w.generated_line;
    column = w.generated_column;
  }
  bool on_the_line = ctx.inline_comments != 0 || (next != node_none && next == ctx.inline_leading);
  // With no node before them in their list, or a line end between them and
  // it (in a template's text), they read back as the next node's leading
  // comments: written as those are.
  bool as_leading = after_opening || hasLineEnd(std::string_view(
                                         reinterpret_cast<const char*>(w.output.data) + ctx.pending_trailing[0].at,
                                         at - ctx.pending_trailing[0].at));
  bool at_end = at == w.output.length;
  writeBefore(ctx, at, line, column, [&] {
    bool line_ended = false;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t first = ctx.pending_trailing[i].first;
      if (ctx.jsx_children) {
        emitJsxChildComments(ctx, first, ctx.pending_trailing[i].placement);
      } else if (as_leading && !on_the_line) {
        uint8_t placement = ctx.pending_trailing[i].placement;
        forEachComment(ctx, first, [&](const Comment& comment) {
          if (comment.placement != placement || !commentPrinted(ctx, comment)) return true;
          writeLeadingComment(ctx, comment, commentText(ctx, comment), node_none);
          return true;
        });
      } else {
        writeTrailingGroup(ctx, first, ctx.pending_trailing[i].placement, on_the_line, line_ended);
      }
    }
  });
  // The blank a leading comment has after it.
  if (at_end && next != node_none && !as_leading && !w.endsWithNewline()) w.prettySpace();
}

void flushDeferredComments(PrintContext& ctx) {
  uint32_t earlier = ctx.deferred_earlier_count;
  ctx.deferred_earlier_count = 0;
  for (uint32_t i = 0; i < earlier; ++i) {
    NodeIndex node = ctx.deferred_earlier[i];
    if (ctx.hasComments(node)) emitTrailingComments(ctx, firstComment(ctx, node));
  }
  NodeIndex node = ctx.deferred;
  ctx.deferred = node_none;
  if (node != node_none && ctx.hasComments(node)) emitTrailingComments(ctx, firstComment(ctx, node));
}

void emitInnerComments(PrintContext& ctx, NodeIndex node) {
  if (!ctx.hasComments(node)) return;
  uint32_t first = firstComment(ctx, node);
  if (ctx.inline_comments != 0) {
    emitInlineComments(ctx, first, placement_dangling);
    return;
  }
  bool line_comment = false;
  bool block_comment = false;
  bool lines_printed =
      ctx.comment_mode == PrintCommentMode::all_comments || ctx.comment_mode == PrintCommentMode::line_comments;
  forEachComment(ctx, first, [&](const Comment& comment) {
    if (comment.placement != placement_dangling || !commentPrinted(ctx, comment)) return true;
    if (comment.kind == comment_line && lines_printed) {
      line_comment = true;
      return false;
    }
    block_comment = true;
    return true;
  });
  if (line_comment) {
    emitDanglingComments(ctx, node);
    return;
  }
  if (!block_comment) return;
  OutputWriter& w = ctx.w;
  forEachComment(ctx, first, [&](const Comment& comment) {
    if (comment.placement != placement_dangling || !commentPrinted(ctx, comment)) return true;
    uint8_t last = w.lastByte();
    if (w.pretty && w.pending_spaces == 0 && !w.empty() && last != '\n' && last != ' ' && last != '(' && last != '<' &&
        last != '[' && last != '{') {
      w.prettySpace();
    }
    w.writeToken("/*");
    reindentBlockComment(ctx, commentText(ctx, comment));
    w.writeRaw("*/");
    w.comment_end = w.output.length;
    return true;
  });
}

void emitDanglingComments(PrintContext& ctx, NodeIndex node, bool raise_indent) {
  if (!ctx.hasComments(node)) return;
  if (ctx.inline_comments != 0) {
    emitInlineComments(ctx, firstComment(ctx, node), placement_dangling);
    return;
  }
  OutputWriter& w = ctx.w;
  bool printed = false;
  forEachComment(ctx, firstComment(ctx, node), [&](const Comment& comment) {
    if (comment.placement != placement_dangling || !commentPrinted(ctx, comment)) return true;
    if (!printed && raise_indent) ++w.indent_level;
    printed = true;
    w.writeNewline();
    writeCommentBody(ctx, comment, commentText(ctx, comment));
    return true;
  });
  if (!printed) return;
  if (raise_indent) --w.indent_level;
  w.writeNewline();
}

/// The blanks the "*" lines of a comment line up under: the indentation of
/// the output line the comment starts on, so each line keeps its place
/// under "/**" wherever that stands. Where the comment follows other
/// code on its line, that line's own blanks, not the nesting level: read
/// back, the comment may belong to another node at another level, and must
/// print the same. A line start further back than kLongestLine bytes is not
/// looked for, so each comment's look stays short.
constexpr uint32_t kLongestLine = 1024;

static uint32_t outputLineIndent(const OutputWriter& w) {
  uint32_t nested = w.indent_width * w.indent_level;
  uint32_t end = w.output.length;
  if (end == 0 || w.output.data[end - 1] == '\n') return w.pending_spaces;
  uint32_t i = end;
  while (i != 0 && w.output.data[i - 1] != '\n') {
    if (end - --i > kLongestLine) return nested;
  }
  uint32_t blanks = 0;
  while (i + blanks < end && w.output.data[i + blanks] == ' ') ++blanks;
  return blanks;
}

void reindentBlockComment(PrintContext& ctx, std::string_view text, NodeIndex below) {
  OutputWriter& w = ctx.w;
  if (text.find("*/") != std::string_view::npos) {
    writeSplitBlockCommentText(ctx, text);
    return;
  }
  size_t first_end = text.find('\n');
  if (!w.pretty || first_end == std::string_view::npos) {
    w.writeRaw(text);
    return;
  }
  // Other than "*" lines, the comment keeps its layout byte for byte.
  if (!starAligned(text)) {
    uint32_t source_indent = below == node_none ? kUnknownIndent : sourceLineIndent(ctx, below);
    if (source_indent == kUnknownIndent || source_indent == w.indent_width * w.indent_level) {
      w.writeRaw(text);
    } else {
      writeShiftedLines(ctx, text, first_end, source_indent);
    }
    return;
  }
  uint32_t indent = outputLineIndent(w);
  w.writeToken(trimTrailingCarriageReturns(text.substr(0, first_end)));
  for (size_t start = first_end + 1;;) {
    size_t end = text.find('\n', start);
    bool last = end == std::string_view::npos;
    std::string_view line =
        trimLeadingBlanks(trimTrailingCarriageReturns(text.substr(start, last ? end : end - start)));
    w.writeNewline();
    w.pending_spaces = indent;
    if (line.empty() && !last) {
      // An empty line stays empty.
      w.pending_spaces = 0;
      w.writeRaw("\n");
    } else {
      w.prettySpace();
      w.writeToken(line);
    }
    if (last) break;
    start = end + 1;
  }
}

}  // namespace zelk
