// Token kinds, the token record and spellings. A TokenKind packs the token id
// with the facts the parser tests most: precedence and class flags, so a class
// test is one bit test and the expression parser climbs on the kind itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "zelk/tree/token_record.h"

namespace zelk {

// Class flags (bits 13-21 of a TokenKind).
inline constexpr uint32_t k_numeric = 1u << 13;
inline constexpr uint32_t k_binary_op = 1u << 14;
inline constexpr uint32_t k_logical_op = 1u << 15;
inline constexpr uint32_t k_unary_op = 1u << 16;
inline constexpr uint32_t k_assign_op = 1u << 17;
inline constexpr uint32_t k_identifier_like = 1u << 18;
inline constexpr uint32_t k_reserved = 1u << 19;
inline constexpr uint32_t k_strict_reserved = 1u << 20;
inline constexpr uint32_t k_keyword = 1u << 21;

constexpr TokenKind makeTokenKind(uint32_t id, uint32_t precedence, uint32_t flags) {
  return id | (precedence << 8) | flags;
}

namespace tok {
#define TOKEN(name, id, prec, flags, spelling) inline constexpr TokenKind name = makeTokenKind(id, prec, flags);
#include "zelk/lexer/token_kinds.def"
#undef TOKEN
}  // namespace tok

inline constexpr uint32_t token_kind_count = 160;

constexpr uint32_t tokenId(TokenKind kind) { return kind & 0xFF; }
constexpr uint32_t tokenPrecedence(TokenKind kind) { return (kind >> 8) & 0x1F; }
constexpr bool tokenHas(TokenKind kind, uint32_t flag) { return (kind & flag) != 0; }

/// TokenFlags bits.
inline constexpr uint8_t line_break_before = 1u << 0;
inline constexpr uint8_t invalid_escape = 1u << 1;
inline constexpr uint8_t has_escape = 1u << 2;
inline constexpr uint8_t lone_surrogate = 1u << 3;

/// The source spelling of a word or punctuator kind; empty for literals,
/// identifiers, eof and invalid.
std::string_view tokenSpelling(TokenKind kind);

/// The kind with this id (1-160), or 0.
TokenKind tokenKindFromId(uint32_t id);

}  // namespace zelk
