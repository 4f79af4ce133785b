// Lossy UTF-8 text.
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
      {"a\xff"
       "b",
       "a\uFFFDb"},
      {"\xe2\x82", "\uFFFD"},                  // truncated sequence: one replacement
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate: each byte
      {"\xc0\xaf", "\uFFFD\uFFFD"},            // overlong
      // ASCII is passed eight bytes at a time: a bad byte anywhere in or
      // after such a run is still found.
      {"packages/lib-1234", "packages/lib-1234"},
      {"packages\xff", "packages\uFFFD"},
      {"packages/\xff", "packages/\uFFFD"},
      {"packages/lib-123\xe9x", "packages/lib-123\uFFFDx"},
      {"abcdefgh\xc3\xa9ijklmnop\x80", "abcdefgh\u00e9ijklmnop\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lossy_utf8(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace belvik
