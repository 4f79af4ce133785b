// The TypeScript services that need no TypeScript parser: pure predicates
// on token kinds.
#include "zelk/parser/typescript.h"

namespace zelk {

bool canStartType(TokenKind kind) {
  if (tokenHas(kind, k_identifier_like) || tokenHas(kind, k_numeric)) return true;
  switch (kind) {
    case tok::string_token:
    case tok::template_no_substitution:
    case tok::template_head:
    case tok::left_paren:
    case tok::left_bracket:
    case tok::left_brace:
    case tok::dot_dot_dot:
    case tok::question:
    case tok::pipe:
    case tok::ampersand:
    case tok::less_than:
    case tok::shift_left:
    case tok::bang:
    case tok::plus:
    case tok::minus:
      return true;
    default:
      return false;
  }
}

}  // namespace zelk
