// The token record as the tree stores it (the token list a parse may keep)
// and as the parser holds its current token. What a kind means is the
// lexer's (zelk/lexer/token.h); here it is a 32-bit value.
#pragma once

#include <cstdint>

namespace zelk {

/// A token kind: the lexer packs an id, a precedence and class flags.
using TokenKind = uint32_t;

/// 16 bytes: the parser's current token and the element of the token list.
struct Token {
  uint32_t start;
  uint32_t end;
  TokenKind kind;
  uint8_t flags;  // TokenFlags bits (zelk/lexer/token.h)
  uint8_t reserved_[3];
};
static_assert(sizeof(Token) == 16);

}  // namespace zelk
