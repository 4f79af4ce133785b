// The text rules of trees from outside: every text must read back as the
// token the printer writes it as.
#include "zelk/lexer/token_texts.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Table-driven: each case names a rule, a text, and whether followsTextRule must accept that text
// under the rule.
TEST(TokenTexts, EachRuleReadsBackAsItsToken) {
  struct Case {
    TextRule rule;
    const char* text;
    bool ok;
  };
  // Identifier texts are stored with escapes decoded, so any backslash is refused, and the empty
  // text passes. Numbers must scan as exactly one token: "08.5" is accepted, but "1.2.3" stops at
  // the second dot. A bigint refuses "01" and "1e3" but takes "0". In a pattern, "[" leaves a
  // class open, while an escaped "]" keeps "/" inside the class. In template text a lone "$" or an
  // escaped "${" is allowed, and so is a line break.
  const Case cases[] = {
      {TextRule::identifier, "", true},
      {TextRule::identifier, "$_a1", true},
      {TextRule::identifier, "\\u0061", false},
      {TextRule::identifier, "a\\u{200C}", false},
      {TextRule::identifier, "a\xE2\x80\x8C", true},
      {TextRule::identifier, "\\u0031", false},
      {TextRule::identifier, "\\x61", false},
      {TextRule::identifier, "a-b", false},
      {TextRule::identifier, "\xC3", false},
      {TextRule::jsx_identifier, "data-x", true},
      {TextRule::jsx_identifier, "-x", false},
      {TextRule::number, "0", true},
      {TextRule::number, "1e10", true},
      {TextRule::number, "0x", false},
      {TextRule::number, "1__0", false},
      {TextRule::number, "08.5", true},
      {TextRule::number, "1.2.3", false},
      {TextRule::bigint, "123", true},
      {TextRule::bigint, "0o17", true},
      {TextRule::bigint, "0", true},
      {TextRule::bigint, "01", false},
      {TextRule::bigint, "1e3", false},
      {TextRule::regexp_pattern, "", false},
      {TextRule::regexp_pattern, "[", false},
      {TextRule::regexp_pattern, "a[\\]/]", true},
      {TextRule::regexp_flags, "dgimsuvy", true},
      {TextRule::regexp_flags, "g i", false},
      {TextRule::template_raw, "$", true},
      {TextRule::template_raw, "a$", true},
      {TextRule::template_raw, "\\${", true},
      {TextRule::template_raw, "\n", true},
      {TextRule::one_line, "/usr/bin/env node", true},
      {TextRule::one_line, "a\rb", false},
      {TextRule::one_line, "a\xE2\x80\xA9", false},
      {TextRule::any, "\xFF", true},
      {TextRule::any, "\xED\xA0\x80", true},
      {TextRule::written, "'\xC3\xA9\\uD800'", true},
      {TextRule::written, "'\xED\xA0\x80'", false},
      {TextRule::written, "\xED\x9F\xBF", true},
  };
  // Each text goes through const char* into string_view, so it ends at its first NUL; the text is
  // printed on failure.
  for (const Case& c : cases) EXPECT_EQ(followsTextRule(c.rule, c.text), c.ok) << c.text;
}

// hasLoneSurrogate looks only at each 0xED byte and the byte after it: a next byte of 0xA0 or more
// counts as a surrogate.
TEST(TokenTexts, LoneSurrogates) {
  EXPECT_FALSE(hasLoneSurrogate(""));
  EXPECT_FALSE(hasLoneSurrogate("a\xED\x9F\xBF"));  // U+D7FF
  EXPECT_FALSE(hasLoneSurrogate("\xF0\x9F\x98\x80"));
  EXPECT_TRUE(hasLoneSurrogate("\xED\xA0\x80"));
  // The first 0xED here is followed by a lower byte, so the search resumes after it and finds the
  // second one.
  EXPECT_TRUE(hasLoneSurrogate("ab\xED\x9F\xBF\xED\xBF\xBF"));
  // An 0xED as the last byte has no next byte to test, so it counts as no surrogate.
  EXPECT_FALSE(hasLoneSurrogate("a\xED"));
}

// Exactly one unsigned literal: "1n" is a bigint and gives 0, "1 " ends before the text does, and
// "." is refused before scanning because no digit follows the dot.
TEST(TokenTexts, NumericLiteralKinds) {
  EXPECT_EQ(numericLiteralKind("10"), tok::numeric_decimal);
  EXPECT_EQ(numericLiteralKind("0x1f"), tok::numeric_hex);
  EXPECT_EQ(numericLiteralKind("0o7"), tok::numeric_octal);
  EXPECT_EQ(numericLiteralKind("017"), tok::numeric_octal);
  EXPECT_EQ(numericLiteralKind("0b1"), tok::numeric_binary);
  EXPECT_EQ(numericLiteralKind("1n"), 0u);
  EXPECT_EQ(numericLiteralKind("1 "), 0u);
  EXPECT_EQ(numericLiteralKind(""), 0u);
  EXPECT_EQ(numericLiteralKind("."), 0u);
}

}  // namespace
}  // namespace zelk
