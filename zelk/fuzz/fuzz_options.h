// The option byte of the parse and tree fuzzers: one input byte spread over
// every parse option, so that the corpus carries its options with it; and
// the test of sources as JavaScript gives them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zelk/lexer/text.h"
#include "zelk/parser/parser.h"

namespace zelk::fuzz {

struct FuzzOptions {
  SourceType source_type;
  Language language;
  bool keep_parentheses;
  CommentMode comment_mode;
  bool collect_tokens;
};

/// All 180 combinations are reachable from one byte.
inline FuzzOptions decodeOptions(uint8_t b) {
  FuzzOptions o{};
  o.language = static_cast<Language>(b % 5);
  uint32_t rest = b / 5;  // 0..51
  o.source_type = static_cast<SourceType>(rest % 3);
  rest /= 3;  // 0..17
  o.keep_parentheses = (rest & 1) != 0;
  rest >>= 1;  // 0..8
  o.comment_mode = static_cast<CommentMode>(rest % 3);
  o.collect_tokens = ((rest / 3) & 1) != 0;
  return o;
}

/// Whether `text` is well-formed UTF-8, as every source that comes from a
/// JavaScript string is.
inline bool wellFormedUtf8(const char* text, size_t length) {
  for (size_t i = 0; i < length;) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    Utf8Char c = decodeUtf8At(text, length, i);
    if (c.error != ErrorCode::none) return false;
    i += c.length;
  }
  return true;
}

}  // namespace zelk::fuzz
