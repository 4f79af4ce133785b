// Test support: runs the lexer over a source and prints its tokens and
// errors in one line, so lexer tests are tables of source -> dump.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zelk/lexer/lexer.h"

namespace zelk::testing {

struct LexOptions {
  bool fast = false;          // try the fast path first, as the advance does
  bool module = false;        // no HTML-like comments
  bool jsx = false;           // scan in JSX mode
  bool stop_at_error = true;  // else skip one byte and go on
  bool collect_comments = true;
};

struct LexedToken {
  Token token;
  uint16_t error;  // 0 for a token
  Span error_span;
};

struct LexRun {
  std::vector<LexedToken> items;  // tokens and errors in order, eof last
  std::vector<Comment> comments;
  uint32_t length = 0;       // of the source
  uint32_t fast_tokens = 0;  // tokens the fast path decided
};

LexRun lexAll(std::string_view source, const LexOptions& options = {});

/// The name of a kind ("kw_if", "identifier_token").
std::string_view tokenKindName(TokenKind kind);

/// The name of a lexer error code ("unterminated_string").
std::string_view lexerErrorName(uint16_t code);

/// One line: `kind(text)` per token with flags as `{lb,esc,inv,lone}`,
/// `!name@start-end` per error, no eof.
std::string dumpTokens(std::string_view source, const LexOptions& options = {});

}  // namespace zelk::testing
