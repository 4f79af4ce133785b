// The lexer record. The parser holds one current token and asks for the next;
// the lexer never builds nodes and never reports diagnostics itself: scanning
// steps return an ErrorCode that the token advance turns into a diagnostic.
#pragma once

#include <cstdint>

#include "zelk/lexer/token.h"
#include "zelk/tree/arena.h"
#include "zelk/tree/base.h"
#include "zelk/tree/comment.h"

namespace zelk {

struct Lexer {
  ArenaList<Comment> comments;  // every comment met, in source order
  Arena* allocator = nullptr;   // the Tree arena; grows `comments`
  const char* source = nullptr;
  uint64_t length = 0;
  uint64_t ident_bitmap_current = 0;  // bit i: byte window_base + i is [A-Za-z0-9_$]
  uint64_t ident_bitmap_next = 0;     // the same for the following 64 bytes
  uint32_t window_base = 0;           // a multiple of 64
  uint32_t position = 0;              // next byte to scan
  uint32_t fast_limit = 0;            // fast paths run only below this
  uint32_t inline_limit = 0;          // fast_limit when tokens are not collected, else 0
  uint32_t hashbang_start = 2;
  uint32_t hashbang_length = 0;
  uint8_t has_hashbang = 0;
  uint8_t collect_comments = 0;
  uint8_t pending_flags = 0;  // TokenFlags of the token being scanned
  uint8_t jsx_mode = 0;
  uint8_t inline_fast_path = 0;  // 1 when tokens are not collected
  uint8_t source_type = 0;       // 1 (module) disables HTML-like comments
};

/// A scanned token and a code; when the code is not 0 the token is all zero.
struct ScanResult {
  Token token;
  ErrorCode error;
};

}  // namespace zelk
