// Node enum values from token kinds and back, expanded from the token
// column of zelk/tree/node_enums.def: `enumFromToken<BinaryOperator>(tok::plus)`
// is BinaryOperator::plus and `tokenOfEnum(BinaryOperator::plus)` is
// tok::plus. One table per enum and direction.
#pragma once

#include <cstdint>

#include "zelk/lexer/token.h"
#include "zelk/tree/node.h"

namespace zelk {

/// Value + 1 per token id; 0 where the token stands for no value.
template <typename E>
struct TokenEnumTable {
  uint8_t values[256] = {};
};

template <typename E>
inline constexpr TokenEnumTable<E> token_enum_table{};

#define VALUE(name, spelling)
#define TOKEN_VALUE(name, spelling, token) \
  table.values[tokenId(tok::token)] = static_cast<uint8_t>(static_cast<uint8_t>(Enum::name) + 1);
#define NODE_ENUM(Type, values)                                       \
  template <>                                                         \
  inline constexpr TokenEnumTable<Type> token_enum_table<Type> = [] { \
    using Enum [[maybe_unused]] = Type;                               \
    TokenEnumTable<Type> table;                                       \
    values return table;                                              \
  }();
#include "zelk/tree/node_enums.def"
#undef NODE_ENUM
#undef TOKEN_VALUE
#undef VALUE

/// The token kind per value of E, indexed by value; 0 where the value
/// stands for no token.
template <typename E>
struct EnumTokenTable {
  TokenKind tokens[256] = {};
};

template <typename E>
inline constexpr EnumTokenTable<E> enum_token_table{};

#define VALUE(name, spelling) ++i;
#define TOKEN_VALUE(name, spelling, token) table.tokens[i++] = tok::token;
#define NODE_ENUM(Type, values)                                       \
  template <>                                                         \
  inline constexpr EnumTokenTable<Type> enum_token_table<Type> = [] { \
    EnumTokenTable<Type> table;                                       \
    uint32_t i = 0;                                                   \
    values return table;                                              \
  }();
#include "zelk/tree/node_enums.def"
#undef NODE_ENUM
#undef TOKEN_VALUE
#undef VALUE

/// The token kind a value of E stands for (0 for none).
template <typename E>
constexpr TokenKind tokenOfEnum(E value) {
  return enum_token_table<E>.tokens[static_cast<uint8_t>(value)];
}

/// True when the token kind stands for a value of E.
template <typename E>
constexpr bool tokenHasEnum(TokenKind kind) {
  return token_enum_table<E>.values[tokenId(kind)] != 0;
}

/// The value of E the token kind stands for; the caller has checked that it
/// stands for one (the token's class flag or tokenHasEnum).
template <typename E>
constexpr E enumFromToken(TokenKind kind) {
  return static_cast<E>(token_enum_table<E>.values[tokenId(kind)] - 1);
}

/// Every token of an operator class stands for a value of the class's enum
/// and every such value is reached: a new operator token without its row in
/// node_enums.def does not compile.
constexpr bool operatorClassesMapped() {
  auto covers = [](uint32_t flag, auto mapped) {
#define TOKEN(name, id, prec, flags, spelling) \
  if (tokenHas(tok::name, flag) && !mapped(tok::name)) return false;
#include "zelk/lexer/token_kinds.def"
#undef TOKEN
    return true;
  };
  return covers(k_binary_op, [](TokenKind k) { return tokenHasEnum<BinaryOperator>(k); }) &&
         covers(k_logical_op, [](TokenKind k) { return tokenHasEnum<LogicalOperator>(k); }) &&
         covers(k_assign_op, [](TokenKind k) { return tokenHasEnum<AssignmentOperator>(k); }) &&
         covers(k_unary_op, [](TokenKind k) { return tokenHasEnum<UnaryOperator>(k); });
}
static_assert(operatorClassesMapped());

}  // namespace zelk
