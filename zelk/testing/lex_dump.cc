// Test support: token dumps of the lexer.
#include "zelk/testing/lex_dump.h"

#include <cstring>
#include <memory>

#include "zelk/lexer/fast_path.h"

namespace zelk::testing {
namespace {

// One name per kind, so a dump shows names instead of raw kind values.
struct KindName {
  TokenKind kind;
  std::string_view name;
};

// Entry 0 names the zero kind, and each TOKEN line of the def file adds one entry in file order.
// tokenKindName indexes this table by tokenId and then checks the stored kind, so an entry out of
// place yields "?" rather than a wrong name.
constexpr KindName kKindNames[] = {
    {0, "none"},
#define TOKEN(name, id, prec, flags, spelling) {tok::name, #name},
#include "zelk/lexer/token_kinds.def"
#undef TOKEN
};

}  // namespace

std::string_view tokenKindName(TokenKind kind) {
  uint32_t id = tokenId(kind);
  // An id past the table or a mismatched entry gives "?" instead of reading out of bounds.
  if (id >= std::size(kKindNames) || kKindNames[id].kind != kind) return "?";
  return kKindNames[id].name;
}

std::string_view lexerErrorName(uint16_t code) {
  // Each LEXER_ERROR line becomes one case returning its own name, so two errors sharing a value
  // would not compile as duplicate case labels. Unknown codes give "?".
  switch (code) {
#define LEXER_ERROR(name, value, message, hint) \
  case value:                                   \
    return #name;
#include "zelk/lexer/lexer_errors.def"
#undef LEXER_ERROR
    default:
      return "?";
  }
}

LexRun lexAll(std::string_view text, const LexOptions& options) {
  // An exactly sized copy, so that the sanitizer build catches any read
  // past the end of the source.
  std::unique_ptr<char[]> copy(new char[text.size()]);
  // An empty view may have a null data pointer, and memcpy must not be given null even for zero
  // bytes.
  if (!text.empty()) std::memcpy(copy.get(), text.data(), text.size());
  std::string_view source(copy.get(), text.size());
  Arena arena(heapAllocator());
  Lexer lx;
  initLexer(lx, &arena, source.data(), static_cast<uint32_t>(source.size()), options.module ? lexer_source_module : 0,
            options.collect_comments, !options.fast);
  if (options.jsx) enterJsxMode(lx);
  LexRun run;
  run.length = static_cast<uint32_t>(source.size());
  for (;;) {
    Token t{};
    ErrorCode e = ErrorCode::none;
    // The fast path is tried only when enabled and before fast_limit. When scanFastToken declines,
    // the general scanner lexes the same position, and e stays none on the fast path.
    if (options.fast && lx.position < lx.fast_limit && scanFastToken(lx, t)) {
      ++run.fast_tokens;
    } else {
      e = nextToken(lx, t);
    }
    if (e != ErrorCode::none) {
      run.items.push_back({Token{}, static_cast<uint16_t>(e), lexerErrorSpan(lx)});
      // After an error at position 5, the lexer resumes at 6 unless stopping was asked for or the
      // input is used up. Otherwise the same byte would fail forever.
      if (options.stop_at_error || lx.position >= lx.length) break;
      ++lx.position;
      continue;
    }
    run.items.push_back({t, 0, {}});
    if (t.kind == tok::eof) break;
  }
  // The run takes its own copy of the comments before the arena is released.
  run.comments.assign(lx.comments.begin(), lx.comments.end());
  arena.release();
  return run;
}

std::string dumpTokens(std::string_view source, const LexOptions& options) {
  LexRun run = lexAll(source, options);
  std::string out;
  for (const LexedToken& item : run.items) {
    // The eof token ends the dump and is shown only when a line break precedes it.
    if (item.error == 0 && item.token.kind == tok::eof) {
      if (item.token.flags & line_break_before) out += out.empty() ? "eof{lb}" : " eof{lb}";
      break;
    }
    if (!out.empty()) out += ' ';
    if (item.error != 0) {
      out += '!';
      out += lexerErrorName(item.error);
      out += '@' + std::to_string(item.error_span.start) + '-' + std::to_string(item.error_span.end);
      continue;
    }
    const Token& t = item.token;
    out += tokenKindName(t.kind);
    out += '(';
    // Text is cut from the caller's source by offset, because the exact-size copy is gone once
    // lexAll returns.
    out += source.substr(t.start, t.end - t.start);
    out += ')';
    // Only these four flags are named, in this fixed order; a token with lb and esc shows
    // "{lb,esc}". Any other nonzero bit alone prints "{}".
    if (t.flags != 0) {
      out += '{';
      const char* sep = "";
      if (t.flags & line_break_before) out += sep, out += "lb", sep = ",";
      if (t.flags & has_escape) out += sep, out += "esc", sep = ",";
      if (t.flags & invalid_escape) out += sep, out += "inv", sep = ",";
      if (t.flags & lone_surrogate) out += sep, out += "lone", sep = ",";
      out += '}';
    }
  }
  return out;
}

}  // namespace zelk::testing
