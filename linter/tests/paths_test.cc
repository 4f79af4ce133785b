// Lossy UTF-8 text and quoted paths.
#include "paths.h"

#include <gtest/gtest.h>

namespace belvik {
namespace {

TEST(Paths, LossyUtf8) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"é/ü", "é/ü"},
      {"a\xff" "b", "a\uFFFDb"},
      {"\xe2\x82", "\uFFFD"},          // truncated sequence: one replacement
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate: each byte
      {"\xc0\xaf", "\uFFFD\uFFFD"},    // overlong
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lossy_utf8(c.in), c.out) << c.in;
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.in;
  }
}

TEST(Paths, QuotePath) {
  EXPECT_EQ(quote_path(std::string_view(".")), "\".\"");
  EXPECT_EQ(quote_path(std::string_view("a \"b\"\\c")), "\"a \\\"b\\\"\\\\c\"");
  EXPECT_EQ(quote_path(std::string_view("x\ny\t\x01")), "\"x\\ny\\t\\u{1}\"");
  EXPECT_EQ(quote_path(std::string_view("é\xff")), "\"é\\xFF\"");
}

}  // namespace
}  // namespace belvik
