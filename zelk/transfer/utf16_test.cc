// UTF-16 to UTF-8, including the 16-unit ASCII step at every alignment.
#include "zelk/transfer/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace zelk {
namespace {

std::string convert(const std::u16string& in) {
  std::string out(in.size() * 3, '\0');
  out.resize(utf16ToUtf8(in.data(), in.size(), out.data()));
  return out;
}

TEST(Utf16ToUtf8, Cases) {
  struct Case {
    std::u16string in;
    std::string out;
  };
  const Case cases[] = {
      {u"", ""},
      {u"abc", "abc"},
      {u"\u00e9", "\xC3\xA9"},
      {u"\u20ac", "\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\U0001F600\U00010000", "\xF0\x9F\x98\x80\xF0\x90\x80\x80"},
      {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},  // high alone at the end
      {std::u16string({char16_t(0xDC00), u'a'}),
       "\xEF\xBF\xBD"
       "a"},  // low alone
      {std::u16string({char16_t(0xD83D), u'x'}),
       "\xEF\xBF\xBD"
       "x"},                                                                               // high not followed by low
      {std::u16string({char16_t(0xDE00), char16_t(0xD83D)}), "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed pair
      {std::u16string({char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}), "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {u"\u007f\u0080\u07ff\u0800\uffff", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
  };
  for (const Case& c : cases) EXPECT_EQ(convert(c.in), c.out);
}

TEST(Utf16ToUtf8, AsciiRunsAroundOtherCharactersAtEveryOffset) {
  // A pair that straddles a 16- or 64-unit step must still be joined, and
  // a lone surrogate there still replaced.
  for (size_t before = 0; before < 140; ++before) {
    std::u16string in(before, u'a');
    in += u"\U0001F600\u00e9";
    in += u'\xD800';
    in += std::u16string(133, u'b');
    std::string expected(before, 'a');
    expected += "\xF0\x9F\x98\x80\xC3\xA9\xEF\xBF\xBD";
    expected += std::string(133, 'b');
    EXPECT_EQ(convert(in), expected) << before;
  }
}

}  // namespace
}  // namespace zelk
