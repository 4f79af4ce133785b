// Whether a text that came from outside the library (a tree handed back from
// JavaScript) is what its field says: the printer writes names, numbers,
// regular expressions and template text as they are, so each must read back
// as the same token, or the printed code would say something the tree did
// not. The checks follow the scanner's own rules, so every text the parser
// stores passes.
#pragma once

#include <string_view>

#include "zelk/lexer/token.h"
#include "zelk/tree/node_layout.h"

namespace zelk {

/// Whether `text` follows `rule`. Texts are UTF-8 in which a lone surrogate
/// has its three-byte form; every rule but `any` refuses one, as it refuses
/// any other ill-formed UTF-8.
bool followsTextRule(TextRule rule, std::string_view text);

/// Whether `text` is well-formed UTF-8, without a lone surrogate (what a
/// module export name written as a string must hold).
bool isWellFormedText(std::string_view text);

/// Whether `text`, UTF-8 but for lone surrogates in their three-byte form
/// (as every text read back from UTF-16 is), holds one: ED A0-BF xx.
bool hasLoneSurrogate(std::string_view text);

/// The kind of the one numeric literal token that `text` is exactly
/// (tok::numeric_decimal, numeric_hex, numeric_octal or numeric_binary; a
/// legacy octal "017" is numeric_octal), or 0 when it is not one, a bigint
/// included.
TokenKind numericLiteralKind(std::string_view text);

}  // namespace zelk
