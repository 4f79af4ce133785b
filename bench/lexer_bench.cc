// Lexing speed on a large real-world file: typescript.js of the pinned
// `typescript` development dependency (about 9 MB of JavaScript). Reading
// the file and setting up the parser are outside the timed part. What the
// parser adds to the lexer's work is played by `Rescanner`: it continues
// templates after `}` and rescans `/` as a regular expression where one may
// start, so the token stream is the one a parse sees (a scanner error, which
// should not happen, skips one byte; the "errors" counter shows any).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "zelk/parser/advance.h"
#include "zelk/lexer/char_classes.h"
#include "zelk/lexer/fast_path.h"
#include "zelk/parser/driver.h"

namespace zelk {
namespace {

const std::string& input() {
  static const std::string text = [] {
    std::ifstream in(ZELK_SOURCE_DIR "/node_modules/typescript/lib/typescript.js", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  return text;
}

// What a pooled call arena keeps between calls.
constexpr size_t kRetention = size_t{256} << 20;

bool haveInput(benchmark::State& state) {
  if (!input().empty()) return true;
  state.SkipWithError("node_modules/typescript/lib/typescript.js is missing: run scripts/setup.sh");
  return false;
}

// The parser's share of tokenising, in small: a stack of open braces that
// tells a template substitution's `}` from a block's, and a guess from the
// previous token whether `/` starts a regular expression.
class Rescanner {
 public:
  // Turns `t` into what the parser would make of it; false to skip it.
  bool fix(Lexer& lx, Token& t) {
    // Most tokens need nothing: one range test keeps the harness cheap.
    if (!needsLook(t.kind)) [[likely]] {
      previous_ = t.kind;
      return true;
    }
    return look(lx, t);
  }

 private:
  static bool needsLook(TokenKind kind) {
    return kind == tok::slash || kind == tok::slash_equal || kind == tok::left_brace || kind == tok::right_brace ||
           kind == tok::template_head;
  }

  bool look(Lexer& lx, Token& t) {
    if ((t.kind == tok::slash || t.kind == tok::slash_equal) && regexMayStart()) {
      uint32_t end = regexEnd(lx, t.start);
      if (end != 0) {
        lx.position = end;
        t = Token{t.start, end, tok::regex_token, t.flags, {0, 0, 0}};
      }
    } else if (t.kind == tok::left_brace || t.kind == tok::template_head) {
      if (depth_ < kMaxDepth) template_[depth_] = t.kind == tok::template_head;
      ++depth_;
    } else if (t.kind == tok::right_brace && depth_ > 0) {
      --depth_;
      if (depth_ < kMaxDepth && template_[depth_]) {
        ScanResult r = scanTemplateContinuation(lx, t.start);
        if (r.error != ErrorCode::none) return false;
        t = r.token;
        if (t.kind == tok::template_middle) ++depth_;
      }
    }
    previous_ = t.kind;
    return true;
  }

  static constexpr uint32_t kMaxDepth = 4096;

  bool regexMayStart() const {
    switch (previous_) {
      case tok::right_paren:
      case tok::right_bracket:
      case tok::right_brace:
      case tok::identifier_token:
      case tok::private_identifier_token:
      case tok::string_token:
      case tok::regex_token:
      case tok::template_no_substitution:
      case tok::template_tail:
      case tok::plus_plus:
      case tok::minus_minus:
      case tok::kw_this:
      case tok::kw_super:
      case tok::kw_true:
      case tok::kw_false:
      case tok::null_literal:
        return false;
      default:
        return !tokenHas(previous_, k_numeric);
    }
  }

  // End of a regular expression from the `/` at `start` (with its flags),
  // or 0 when none closes on the line.
  static uint32_t regexEnd(const Lexer& lx, uint32_t start) {
    bool in_class = false;
    for (uint64_t i = start + 1; i < lx.length; ++i) {
      char c = lx.source[i];
      if (c == '\\') {
        ++i;
      } else if (c == '\n' || c == '\r') {
        return 0;
      } else if (c == '[') {
        in_class = true;
      } else if (c == ']') {
        in_class = false;
      } else if (c == '/' && !in_class) {
        ++i;
        while (i < lx.length && isAsciiIdentPart(static_cast<uint8_t>(lx.source[i]))) ++i;
        return static_cast<uint32_t>(i);
      }
    }
    return 0;
  }

  TokenKind previous_ = 0;
  uint32_t depth_ = 0;
  bool template_[kMaxDepth] = {};
};

// The lexer alone: the fast step first (or not), nextToken otherwise.
void lexOnly(benchmark::State& state, bool fast) {
  if (!haveInput(state)) return;
  const std::string& text = input();
  size_t tokens = 0, errors = 0;
  Arena call(heapAllocator());
  for (auto _ : state) {
    Arena arena(call.asAllocator());
    Lexer lx;
    initLexer(lx, &arena, text.data(), static_cast<uint32_t>(text.size()), 0, true, !fast);
    Token t{};
    Rescanner rescanner;
    for (;;) {
      if (!(fast && lx.position < lx.fast_limit && scanFastToken(lx, t))) {
        if (nextToken(lx, t) != ErrorCode::none) {
          ++errors;
          if (lx.position < lx.length) ++lx.position;
          continue;
        }
      }
      if (!rescanner.fix(lx, t)) {
        ++errors;
        continue;
      }
      ++tokens;
      if (t.kind == tok::eof) break;
    }
    benchmark::DoNotOptimize(t);
    arena.release();
    call.reset(kRetention);
  }
  call.release();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  double n = static_cast<double>(state.iterations());
  state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens) / n);
  state.counters["errors"] = benchmark::Counter(static_cast<double>(errors) / n);
}

void BM_LexFastPath(benchmark::State& state) { lexOnly(state, true); }
void BM_LexNextTokenOnly(benchmark::State& state) { lexOnly(state, false); }

// The parser's advance, as the parse functions call it, with tokens
// collected or not. The lists are presized as the driver does, in a call
// arena that is reset and reused like the binding's pooled arenas (first
// touches of fresh pages would otherwise dominate on some machines).
void advanceAll(benchmark::State& state, bool collect_tokens) {
  if (!haveInput(state)) return;
  const std::string& text = input();
  Arena call(heapAllocator());
  for (auto _ : state) {
    state.PauseTiming();
    Parser parser;
    ParseOptions options;
    options.comment_mode = CommentMode::collect;
    options.collect_tokens = collect_tokens;
    initParser(parser, call.asAllocator(), text.data(), static_cast<uint32_t>(text.size()), options);
    if (presizeParser(parser) != ErrorCode::none) {
      state.SkipWithError("out of memory");
      break;
    }
    startLexer(parser, findHashbang(text.data(), static_cast<uint32_t>(text.size())));
    Rescanner rescanner;
    state.ResumeTiming();
    while (parser.current.kind != tok::eof || parser.current.end == 0) {
      AdvanceResult r = advance(parser);
      if (!r.ok()) {
        if (parser.lexer.position < parser.lexer.length) ++parser.lexer.position;
        continue;
      }
      // A regular expression or template piece replaces the current token.
      Token t = parser.current;
      if (rescanner.fix(parser.lexer, t)) parser.current = t;
    }
    benchmark::DoNotOptimize(parser.current);
    state.PauseTiming();
    parser.tree.arena.release();
    call.reset(kRetention);
    state.ResumeTiming();
  }
  call.release();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Advance(benchmark::State& state) { advanceAll(state, false); }
void BM_AdvanceCollectingTokens(benchmark::State& state) { advanceAll(state, true); }

BENCHMARK(BM_LexFastPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LexNextTokenOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Advance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdvanceCollectingTokens)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelk

BENCHMARK_MAIN();
