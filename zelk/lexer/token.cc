// Spellings of the token kinds, expanded from the token table.
#include "zelk/lexer/token.h"

#include <cassert>

namespace zelk {
namespace {

struct TokenInfo {
  TokenKind kind;
  std::string_view spelling;
};

// Indexed by token id; entry 0 is unused.
constexpr TokenInfo kTokenInfo[token_kind_count + 1] = {
    {0, {}},
#define TOKEN(name, id, prec, flags, spelling) {tok::name, spelling},
#include "zelk/lexer/token_kinds.def"
#undef TOKEN
};

constexpr bool idsAreDense() {
  for (uint32_t i = 1; i <= token_kind_count; ++i) {
    if (tokenId(kTokenInfo[i].kind) != i) return false;
  }
  return true;
}
static_assert(idsAreDense(), "token_kinds.def must list ids 1..160 in order");

}  // namespace

std::string_view tokenSpelling(TokenKind kind) {
  uint32_t id = tokenId(kind);
  assert(id >= 1 && id <= token_kind_count && kTokenInfo[id].kind == kind);
  if (id == 0 || id > token_kind_count) return {};
  return kTokenInfo[id].spelling;
}

TokenKind tokenKindFromId(uint32_t id) {
  if (id == 0 || id > token_kind_count) return 0;
  return kTokenInfo[id].kind;
}

}  // namespace zelk
