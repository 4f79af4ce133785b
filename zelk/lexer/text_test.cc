// Text decoding: UTF-8 validation, `\u` escapes, UTF-8 writing and JSX
// character references.
#include "zelk/lexer/text.h"

#include <gtest/gtest.h>

#include <string>

namespace zelk {
namespace {

// Gives each test or helper its own heap arena. The arena is released on return, after the results
// have been copied out.
struct HeapArena {
  Arena arena{heapAllocator()};
  ~HeapArena() { arena.release(); }
};

struct Utf8Case {
  std::string bytes;
  uint32_t code_point;  // meaningful when length != 0
  uint8_t length;       // 0: invalid
};

// Each valid row must match both the code point and the length. Each invalid row must give exactly
// {0, 0, invalid_utf8}.
TEST(DecodeUtf8At, ValidatesEveryForm) {
  const Utf8Case cases[] = {
      {"A", 'A', 1},
      {std::string("\0", 1), 0, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      // invalid
      {"\x80", 0, 0},  // lone continuation
      {"\xBF", 0, 0},
      {"\xC0\x80", 0, 0},  // overlong lead
      {"\xC1\xBF", 0, 0},
      {"\xE0\x9F\xBF", 0, 0},  // overlong three-byte
      {"\xED\xA0\x80", 0, 0},  // surrogate
      {"\xED\xBF\xBF", 0, 0},
      {"\xF0\x8F\xBF\xBF", 0, 0},  // overlong four-byte
      {"\xF4\x90\x80\x80", 0, 0},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},
      {"\xF8\x80\x80\x80\x80", 0, 0},
      {"\xFF", 0, 0},
      {"\xE2\x82", 0, 0},  // cut by the end
      {"\xF0\x9F\x98", 0, 0},
      {"\xC2", 0, 0},
      {"\xE2\x28\xA1", 0, 0},  // wrong continuation
      {"\xC2\xC0", 0, 0},
  };
  for (const Utf8Case& c : cases) {
    Utf8Char r = decodeUtf8At(c.bytes.data(), c.bytes.size(), 0);
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    if (c.length == 0) {
      EXPECT_EQ(r.error, ErrorCode::invalid_utf8);
      EXPECT_EQ(r.length, 0);
      EXPECT_EQ(r.code_point, 0u);
    } else {
      EXPECT_EQ(r.error, ErrorCode::none);
      EXPECT_EQ(r.length, c.length);
      EXPECT_EQ(r.code_point, c.code_point);
    }
  }
}

TEST(DecodeUtf8At, NeverReadsPastTheGivenLength) {
  // The whole sequence is in memory but the length cuts it.
  const char text[] = "x\xE2\x82\xAC";
  // At offset 1, length 3 leaves only two of the euro sign's three bytes. The call must fail even
  // though the third byte is in memory.
  EXPECT_EQ(decodeUtf8At(text, 3, 1).error, ErrorCode::invalid_utf8);
  EXPECT_EQ(decodeUtf8At(text, 4, 1).code_point, 0x20ACu);
}

struct EscapeCase {
  const char* text;  // what follows "\u"
  bool ok;
  uint32_t code_point;
  uint32_t end;
};

TEST(DecodeUnicodeEscape, FourDigitsAndBraces) {
  const EscapeCase cases[] = {
      {"0041", true, 0x41, 4},
      {"00e9x", true, 0xE9, 4},
      {"D83D", true, 0xD83D, 4},  // surrogates are returned as they are
      {"FFFF", true, 0xFFFF, 4},
      {"004", false, 0, 0},  // text too short
      {"00G1", false, 0, 0},
      {"", false, 0, 0},
      {"{61}", true, 0x61, 4},
      {"{1f600}z", true, 0x1F600, 7},
      {"{10FFFF}", true, 0x10FFFF, 8},
      {"{0000000000041}", true, 0x41, 15},  // leading zeros
      {"{110000}", false, 0, 0},
      {"{FFFFFFFFF}", false, 0, 0},
      {"{}", false, 0, 0},
      {"{", false, 0, 0},
      {"{12", false, 0, 0},
      {"{12 }", false, 0, 0},
      {"{1g}", false, 0, 0},
      {"{-1}", false, 0, 0},
  };
  // Each text is decoded from offset 0, so `end` is the number of bytes consumed, braces included.
  for (const EscapeCase& c : cases) {
    std::string s = c.text;
    UnicodeEscape r = decodeUnicodeEscape(s.data(), s.size(), 0);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(r.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(r.code_point, c.code_point);
      EXPECT_EQ(r.end, c.end);
    }
  }
}

TEST(DecodeUnicodeEscape, HostileBracedInputIsRejectedAtTheFirstNonDigit) {
  // A long run of zeros and no brace anywhere: rejected at the end of the
  // digits, not by a search for a later '}'.
  std::string s = "{" + std::string(1 << 20, '0') + "x}";
  UnicodeEscape r = decodeUnicodeEscape(s.data(), s.size(), 0);
  EXPECT_FALSE(r.ok);
  // A hundred leading zeros still decode, because they keep the value at 0 until the final digit.
  std::string t = "{" + std::string(100, '0') + "1}";
  r = decodeUnicodeEscape(t.data(), t.size(), 0);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.code_point, 1u);
}

// Encodes the code points into a fresh arena and copies the bytes out before that arena is
// released.
std::string appendAll(std::initializer_list<uint32_t> cps) {
  HeapArena a;
  ArenaList<char> buf;
  for (uint32_t cp : cps) EXPECT_EQ(appendCodePointUtf8(buf, a.arena, cp), ErrorCode::none);
  return std::string(buf.data, buf.length);
}

TEST(AppendCodePointUtf8, StandardAndGeneralizedForms) {
  EXPECT_EQ(appendAll({0x41}), "A");
  EXPECT_EQ(appendAll({0}), std::string("\0", 1));
  EXPECT_EQ(appendAll({0xE9}), "\xC3\xA9");
  EXPECT_EQ(appendAll({0x7FF, 0x800}), "\xDF\xBF\xE0\xA0\x80");
  EXPECT_EQ(appendAll({0x20AC}), "\xE2\x82\xAC");
  EXPECT_EQ(appendAll({0x1F600}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(appendAll({0x10FFFF}), "\xF4\x8F\xBF\xBF");
  // Lone surrogates are written in the generalized three-byte form rather than rejected.
  EXPECT_EQ(appendAll({0xDC00}), "\xED\xB0\x80");
  EXPECT_EQ(appendAll({0xD800}), "\xED\xA0\x80");
}

TEST(AppendCodePointUtf8, GrowsTheBufferAcrossManyAppends) {
  HeapArena a;
  ArenaList<uint8_t> buf;
  // Each append writes four bytes, so 1000 appends cross the 128-byte growth step many times, and
  // the last character starts at byte 3996.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(appendCodePointUtf8(buf, a.arena, 0x1F600), ErrorCode::none);
  EXPECT_EQ(buf.length, 4000u);
  EXPECT_EQ(buf.data[3996], 0xF0);
}

std::string decodeEntities(const std::string& text) {
  HeapArena a;
  ArenaList<char> buf;
  EXPECT_EQ(decodeJsxEntities(a.arena, text.data(), text.size(), buf), ErrorCode::none);
  return std::string(buf.data, buf.length);
}

// Text that is not a complete reference comes back byte for byte. The last row places its
// references past the first 32 bytes, so the 16-byte ampersand search runs before the tail search.
TEST(DecodeJsxEntities, ReplacesValidReferencesOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"a &lt; b &amp;&amp; c", "a < b && c"},
      {"&#123;&#x7b;", "{{"},
      {"&nbsp", "&nbsp"},
      {"&nbsp;", "\xC2\xA0"},
      {"&Amp;", "&Amp;"},
      {"&#x110000;", "&#x110000;"},
      {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      {"&#1114111;", "\xF4\x8F\xBF\xBF"},
      {"&#1114112;", "&#1114112;"},
      {"&#99999999999999999999;", "&#99999999999999999999;"},
      {"&#X41;", "&#X41;"},  // uppercase X is not a hex marker
      {"&#x41;", "A"},
      {"&#xD800;", "\xED\xA0\x80"},
      {"&#0;", std::string("\0", 1)},
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&;", "&;"},
      {"&&amp;", "&&"},
      {"&amp", "&amp"},
      {"&", "&"},
      {"", ""},
      {"plain text without references", "plain text without references"},
      {"&apos;&quot;&gt;", "'\">"},
      {"&lang;&rang;", "\xE2\x8C\xA9\xE2\x8C\xAA"},  // U+2329, U+232A
      {"&thetasym;", "\xCF\x91"},                    // the one 8-byte name
      {"&thetasymx;", "&thetasymx;"},                // 9 bytes: not a name
      {"&euro;&hellip;", "\xE2\x82\xAC\xE2\x80\xA6"},
      {"&a1;", "&a1;"},
      {"&#65a;", "&#65a;"},  // digits must end at ';'
      {"0123456789abcdef0123456789abcdef&lt;x&gt;", "0123456789abcdef0123456789abcdef<x>"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(decodeEntities(in), out);
  }
}

// Decoding appends after the existing content instead of overwriting the buffer.
TEST(DecodeJsxEntities, AppendsToTheBuffer) {
  HeapArena a;
  ArenaList<char> buf;
  ASSERT_EQ(appendBytes(buf, a.arena, "x", 1), ErrorCode::none);
  std::string t = "&lt;";
  ASSERT_EQ(decodeJsxEntities(a.arena, t.data(), t.size(), buf), ErrorCode::none);
  EXPECT_EQ(std::string(buf.data, buf.length), "x<");
}

TEST(JsxEntityTable, HoldsTheXhtmlNames) {
  struct {
    const char* name;
    uint32_t cp;
  } names[] = {
      {"quot", 34},   {"amp", 38},     {"apos", 39},   {"lt", 60},      {"gt", 62},
      {"nbsp", 160},  {"yuml", 255},   {"OElig", 338}, {"fnof", 402},   {"Alpha", 913},
      {"omega", 969}, {"piv", 982},    {"bull", 8226}, {"trade", 8482}, {"alefsym", 8501},
      {"rArr", 8658}, {"diams", 9830}, {"euro", 8364}, {"zwnj", 8204},  {"rsaquo", 8250},
  };
  // The sample names are spread over the name groups. The three lookups after them check case
  // sensitivity, an unknown 7-byte name and a length below 2.
  for (const auto& n : names) EXPECT_EQ(lookupJsxEntity(n.name, std::strlen(n.name)), n.cp) << n.name;
  EXPECT_EQ(lookupJsxEntity("AMP", 3), 0u);
  EXPECT_EQ(lookupJsxEntity("hellip2", 7), 0u);
  EXPECT_EQ(lookupJsxEntity("a", 1), 0u);
}

}  // namespace
}  // namespace zelk
