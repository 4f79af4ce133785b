// The keyword table: 256 slots hashed from the first twelve bytes of a word,
// so recognising a keyword is one multiply and one probe.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "zelk/lexer/token.h"

namespace zelk {

// The slot formula hashes words loaded as little-endian integers (the first
// byte of the word is the low byte of the key).
static_assert(std::endian::native == std::endian::little, "the keyword hash assumes little-endian loads");

struct KeywordSlot {
  uint64_t head;  // bytes 0-7 of the word, zero-padded
  uint32_t tail;  // bytes 8-10 zero-padded, the word length in the top byte
  TokenKind kind;
};
static_assert(sizeof(KeywordSlot) == 16);

inline constexpr uint64_t kKeywordHashMultiplier = 0x0de0b6bd6b785d8full;

extern const KeywordSlot kKeywordTable[256];
extern const uint64_t kKeywordHeadMask[13];  // keeps min(n, 8) bytes
extern const uint32_t kKeywordTailMask[13];  // keeps max(n - 8, 0) bytes

constexpr uint32_t keywordSlot(uint64_t head, uint32_t tail) {
  return static_cast<uint32_t>(((head + tail) * kKeywordHashMultiplier) >> 56);
}

/// Keyword lookup of `n` bytes at `p` when at least 12 bytes are readable
/// from `p` (inside the fast-path limit).
inline TokenKind lookupKeywordUnbounded(const char* p, uint32_t n) {
  if (n > 12) n = 12;
  uint64_t head;
  uint32_t tail;
  std::memcpy(&head, p, 8);
  std::memcpy(&tail, p + 8, 4);
  head &= kKeywordHeadMask[n];
  tail &= kKeywordTailMask[n];
  const KeywordSlot& slot = kKeywordTable[keywordSlot(head, tail)];
  bool hit = slot.head == head && slot.tail == (tail | (n << 24));
  return hit ? slot.kind : tok::identifier_token;
}

/// The kind of a word: its keyword kind, or identifier_token.
TokenKind lookupKeyword(const char* name, size_t length);

/// Whether the name is a reserved word, spelled out.
inline bool isReservedWord(std::string_view name) {
  return tokenHas(lookupKeyword(name.data(), name.size()), k_reserved);
}

/// A word that begins a type operator or an `infer` type, even before a
/// dot: `keyof T`, `readonly T[]`.
constexpr bool beginsTypeOperator(TokenKind word) {
  return word == tok::kw_readonly || word == tok::kw_keyof || word == tok::kw_unique || word == tok::kw_infer;
}

/// A reserved word that TypeScript reads as the start of a type in a list
/// (a type argument, a tuple element): one that begins a type form.
constexpr bool startsListedType(TokenKind word) {
  return word == tok::kw_void || word == tok::null_literal || word == tok::kw_this || word == tok::kw_typeof ||
         word == tok::kw_new || word == tok::kw_true || word == tok::kw_false || word == tok::kw_import ||
         word == tok::kw_function;
}

/// Whether a type that begins with `name` may stand in a list of types.
inline bool listedTypeMayBegin(std::string_view name) {
  if (name.empty()) return true;
  const TokenKind word = lookupKeyword(name.data(), name.size());
  return !tokenHas(word, k_reserved) || startsListedType(word);
}

/// Whether a type parameter's constraint that begins with `name` is read as
/// a type: TypeScript reads one that begins with a word that begins an
/// expression but no type (`class`, `delete`, `super`, and the operators
/// `in` and `instanceof`) as an expression.
inline bool constraintMayBegin(std::string_view name) {
  if (name.empty()) return true;
  const TokenKind word = lookupKeyword(name.data(), name.size());
  return word != tok::kw_class && word != tok::kw_delete && word != tok::kw_super && word != tok::kw_in &&
         word != tok::kw_instanceof;
}

/// A word that, alone as a type, is a keyword type or begins another form;
/// TypeScript reads no type reference so named, escaped or not.
constexpr bool isTypeKeywordWord(TokenKind word) {
  switch (word) {
    case tok::kw_any:
    case tok::kw_unknown:
    case tok::kw_never:
    case tok::kw_undefined:
    case tok::kw_string:
    case tok::kw_number:
    case tok::kw_bigint:
    case tok::kw_boolean:
    case tok::kw_symbol:
    case tok::kw_object:
      return true;
    default:
      return beginsTypeOperator(word);
  }
}

/// A word TypeScript reads as a modifier of a type parameter when `extends`
/// follows it on its line (`<out extends T>`), which then is the name;
/// `static` across a line end too.
constexpr bool readsAsModifier(TokenKind word) {
  switch (word) {
    case tok::kw_public:
    case tok::kw_private:
    case tok::kw_protected:
    case tok::kw_static:
    case tok::kw_readonly:
    case tok::kw_abstract:
    case tok::kw_declare:
    case tok::kw_override:
    case tok::kw_accessor:
    case tok::kw_async:
    case tok::kw_out:
      return true;
    default:
      return false;
  }
}

/// The kind of an identifier written with `\u` escapes: the keyword its
/// decoded text spells, or identifier_token (also for any text that is not
/// 2-11 ASCII characters once decoded).
TokenKind lookupEscapedKeyword(const char* text, size_t length);

}  // namespace zelk
