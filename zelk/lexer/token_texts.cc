// The text rules of trees from outside, on the scanner's tables and its
// number scanner.
#include "zelk/lexer/token_texts.h"

#include <cstring>

#include "zelk/lexer/char_classes.h"
#include "zelk/lexer/lexer.h"
#include "zelk/lexer/text.h"
#include "zelk/lexer/unicode.h"

namespace zelk {
namespace {

constexpr bool isLineTerminator(uint32_t cp) { return cp == '\n' || cp == '\r' || cp == 0x2028 || cp == 0x2029; }

/// Calls visit(code_point, offset) for every character; false when the text
/// is not well-formed UTF-8 (a lone surrogate included) or when visit says so.
template <typename Visit>
bool everyCharacter(std::string_view text, Visit&& visit) {
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = static_cast<uint8_t>(text[i]);
    size_t length = 1;
    if (cp >= 0x80) {
      Utf8Char c = decodeUtf8At(text.data(), text.size(), i);
      if (c.error != ErrorCode::none) return false;
      cp = c.code_point;
      length = c.length;
    }
    if (!visit(cp, i)) return false;
    i += length;
  }
  return true;
}

/// An IdentifierName as the parser keeps it: identifier characters, its
/// escapes decoded (a `\` would print as an escape of another name). JSX
/// names take "-" after the first character.
bool isIdentifierText(std::string_view text, bool jsx) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = static_cast<uint8_t>(text[i]);
    size_t next = i + 1;
    if (cp >= 0x80) {
      Utf8Char c = decodeUtf8At(text.data(), text.size(), i);
      if (c.error != ErrorCode::none) return false;
      cp = c.code_point;
      next = i + c.length;
    }
    bool ok = i == 0 ? isIdentifierStart(cp) : isIdentifierPart(cp) || (jsx && cp == '-');
    if (!ok) return false;
    i = next;
  }
  return true;
}

/// The body of /.../ as the scanner reads it: no line end, a backslash
/// escapes the next character, "/" ends the literal outside a class, and "]"
/// ends a class. A body that starts with "*" would open a comment.
bool isRegExpPattern(std::string_view text) {
  if (text.empty() || text[0] == '*') return false;
  bool in_class = false;
  bool escaped = false;
  bool ok = everyCharacter(text, [&](uint32_t cp, size_t) {
    if (isLineTerminator(cp)) return false;
    if (escaped) {
      escaped = false;
    } else if (cp == '\\') {
      escaped = true;
    } else if (cp == '[') {
      in_class = true;
    } else if (cp == ']') {
      in_class = false;
    } else if (cp == '/' && !in_class) {
      return false;
    }
    return true;
  });
  return ok && !escaped && !in_class;
}

/// Template text between "`", "}" and "${": a backslash escapes the next
/// character; an unescaped "`" or "${" would end the piece.
bool isTemplateRaw(std::string_view text) {
  bool escaped = false;
  bool ok = everyCharacter(text, [&](uint32_t cp, size_t at) {
    if (escaped) {
      escaped = false;
    } else if (cp == '\\') {
      escaped = true;
    } else if (cp == '`' || (cp == '$' && at + 1 < text.size() && text[at + 1] == '{')) {
      return false;
    }
    return true;
  });
  return ok && !escaped;
}

/// A bigint's digits: a literal that takes the "n" suffix, which a legacy
/// octal ("017"), a decimal with a leading zero, a fraction or an exponent
/// does not.
bool isBigIntDigits(std::string_view text) {
  TokenKind kind = numericLiteralKind(text);
  if (kind == tok::numeric_hex || kind == tok::numeric_binary) return true;
  if (kind == tok::numeric_octal) return (text[1] | 0x20) == 'o';
  if (kind != tok::numeric_decimal) return false;
  if (text.size() > 1 && text[0] == '0') return false;
  return text.find_first_of(".eE") == std::string_view::npos;
}

}  // namespace

TokenKind numericLiteralKind(std::string_view text) {
  if (text.empty() || text.size() >= 0xFFFFFFFFu) return 0;
  if (!isDecimalDigit(text[0]) && !(text[0] == '.' && text.size() > 1 && isDecimalDigit(text[1]))) return 0;
  Lexer lexer;
  initLexer(lexer, nullptr, text.data(), static_cast<uint32_t>(text.size()), 0, false, false);
  ScanResult scanned = scanNumber(lexer);
  if (scanned.error != ErrorCode::none || scanned.token.start != 0 || scanned.token.end != text.size()) return 0;
  return scanned.token.kind == tok::numeric_bigint ? 0 : scanned.token.kind;
}

bool hasLoneSurrogate(std::string_view text) {
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at < end; ++at) {
    at = static_cast<const char*>(std::memchr(at, 0xED, static_cast<size_t>(end - at)));
    if (at == nullptr) return false;
    if (end - at > 1 && static_cast<uint8_t>(at[1]) >= 0xA0) return true;
  }
  return false;
}

bool isWellFormedText(std::string_view text) {
  return everyCharacter(text, [](uint32_t, size_t) { return true; });
}

bool followsTextRule(TextRule rule, std::string_view text) {
  switch (rule) {
    case TextRule::any:
      return true;
    case TextRule::written:
      return isWellFormedText(text);
    case TextRule::identifier:
      // Empty where the parser reported a token that is not a name; where
      // that may stand is the tree rules' to say.
      return text.empty() || isIdentifierText(text, false);
    case TextRule::jsx_identifier:
      return isIdentifierText(text, true);
    case TextRule::number:
      return numericLiteralKind(text) != 0;
    case TextRule::bigint:
      return isBigIntDigits(text);
    case TextRule::regexp_pattern:
      return isRegExpPattern(text);
    case TextRule::regexp_flags:
      return everyCharacter(text, [](uint32_t cp, size_t) { return isIdentifierPart(cp); });
    case TextRule::template_raw:
      return isTemplateRaw(text);
    case TextRule::one_line:
      return everyCharacter(text, [](uint32_t cp, size_t) { return !isLineTerminator(cp); });
  }
  return false;
}

}  // namespace zelk
