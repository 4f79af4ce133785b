// The JSON reader's values and exact error texts, the order-keeping object
// operations, and the string and number forms of the writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "json.h"
#include "manifest.h"

namespace belvik {
namespace {

struct ErrorCase {
  const char* text;
  const char* message;
};

TEST(JsonReader, ErrorTexts) {
  const ErrorCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  ", "EOF while parsing a value at line 1 column 2"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\\qb\"", "invalid escape at line 1 column 4"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 7"},
      {"\"\\ud800\\u12g4\"", "invalid escape at line 1 column 13"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"{}x", "trailing characters at line 1 column 3"},
      {"{\n  \"a\": [1,\n  2,]\n}", "trailing comma at line 3 column 5"},
      {"x", "expected value at line 1 column 1"},
      {"\n\n   @", "expected value at line 3 column 4"},
      // Columns count bytes, not characters.
      {"\"é\" x", "trailing characters at line 1 column 6"},
  };
  for (const ErrorCase& c : cases) {
    auto v = parse_json(c.text);
    ASSERT_FALSE(v) << c.text;
    EXPECT_EQ(v.error().message, c.message) << c.text;
  }
}

// The generic value keeps what a rewrite must write back; the typed records
// refuse what no UTF-8 text or double can hold.
TEST(JsonReader, LoneSurrogatesAndHugeNumbers) {
  auto v = parse_json(R"({"\uDC00": ["a\ud800b", "\ud83d\ude00", "\ud800\ud800\udc00"], "n": 1e400})");
  ASSERT_TRUE(v) << v.error().message;
  const JsonMember& member = v->as_object().members()[0];
  // The lone trailing surrogate in the key is stored as its three-byte surrogate encoding, which
  // is not valid UTF-8, while key_source keeps the escape text as written so a rewrite can put it
  // back unchanged.
  EXPECT_EQ(member.key, "\xed\xb0\x80");
  EXPECT_EQ(member.key_source, "\\uDC00");
  const JsonArray& items = member.value.as_array();
  EXPECT_EQ(items[0].as_string(),
            "a\xed\xa0\x80"
            "b");
  EXPECT_EQ(items[0].string_source(), "a\\ud800b");
  EXPECT_EQ(items[1].as_string(), "\xf0\x9f\x98\x80");
  EXPECT_EQ(items[1].string_source(), "");  // a pair decodes to UTF-8
  EXPECT_EQ(items[2].as_string(), "\xed\xa0\x80\xf0\x90\x80\x80");
  // The number keeps its source text "1e400" even though converting it overflows a double to
  // infinity, so writing it back loses nothing.
  EXPECT_EQ(v->as_object().find("n")->as_number().text, "1e400");
  EXPECT_TRUE(std::isinf(v->as_object().find("n")->as_number().as_double()));

  // The typed manifest reader decodes the fields it knows, so the same lone surrogates and the
  // out-of-range number that parse_json accepts above are errors here, each reported at its own
  // line and column.
  const ErrorCase strict[] = {
      {R"({"name": "\udc00"})", "lone leading surrogate in hex escape at line 1 column 16"},
      {R"({"name": "\ud800x"})", "unexpected end of hex escape at line 1 column 17"},
      {R"({"private": 1e400})", "number out of range at line 1 column 17"},
  };
  for (const ErrorCase& c : strict) {
    auto p = parse_package_json(c.text);
    ASSERT_FALSE(p) << c.text;
    EXPECT_EQ(p.error().message, c.message) << c.text;
  }
  // Skipped values are not decoded.
  EXPECT_TRUE(parse_package_json(R"({"scripts": {"\ud800": 1e400}})"));
}

// Depth 128 is the deepest accepted; in nested(129) the 129th '[' is byte 129, which is the column
// the error names.
TEST(JsonReader, NestingLimit) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parse_json(nested(128)));
  auto deep = parse_json(nested(129));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "recursion limit exceeded at line 1 column 129");
  // Far deeper input fails the same way instead of exhausting the stack.
  EXPECT_FALSE(parse_json(std::string(100000, '[')));
}

TEST(JsonReader, Values) {
  auto v = parse_json(R"( {"s": "a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00", "n": [0, -1, 1.5, 2e3, true, false, null]} )");
  ASSERT_TRUE(v) << v.error().message;
  const JsonObject& o = v->as_object();
  EXPECT_EQ(o.find("s")->as_string(), "a\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80");
  const JsonArray& n = o.find("n")->as_array();
  ASSERT_EQ(n.size(), 7u);
  // A negative integer is built from its magnitude, so "-1" compares equal to from_negative(1).
  EXPECT_EQ(n[0].as_number(), JsonNumber::from_unsigned(0));
  EXPECT_EQ(n[1].as_number(), JsonNumber::from_negative(1));
  EXPECT_EQ(n[2].as_number(), JsonNumber::from_double(1.5));
  EXPECT_EQ(n[3].as_number(), JsonNumber::from_double(2000));
  EXPECT_TRUE(n[4].as_bool());
  EXPECT_FALSE(n[5].as_bool());
  EXPECT_TRUE(n[6].is_null());
}

// 9007199254740993 is 2^53 + 1, which no double holds exactly, so the integer form must keep it.
// The next two cases are the largest unsigned and the most negative 64-bit values. One step past
// either bound falls back to a double.
TEST(JsonReader, IntegersKeepTheirDigitsUpTo64Bits) {
  struct Case {
    const char* text;
    JsonNumber number;
  };
  const Case cases[] = {
      {"9007199254740993", JsonNumber::from_unsigned(9007199254740993ull)},
      {"18446744073709551615", JsonNumber::from_unsigned(18446744073709551615ull)},
      {"-9223372036854775808", JsonNumber::from_negative(9223372036854775808ull)},
      {"18446744073709551616", JsonNumber::from_double(18446744073709551616.0)},
      {"-9223372036854775809", JsonNumber::from_double(-9223372036854775809.0)},
  };
  for (const Case& c : cases) {
    auto v = parse_json(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->as_number(), c.number) << c.text;
  }
}

// The third member repeats "a": the object stays at two members, "a" keeps index 0 and its value
// becomes 3, the one seen last.
TEST(JsonReader, RepeatedKeyKeepsFirstPositionAndLastValue) {
  auto v = parse_json(R"({"a": 1, "b": 2, "a": 3})");
  ASSERT_TRUE(v);
  const JsonObject& o = v->as_object();
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o.members()[0].key, "a");
  EXPECT_EQ(o.members()[0].value.as_number(), JsonNumber::from_unsigned(3));
  EXPECT_EQ(o.members()[1].key, "b");
}

// The text has 100000 distinct keys and then repeats "k0" at the end. That repeat must find the
// very first member and overwrite its value with true, leaving the size unchanged.
TEST(JsonReader, LargeObjectsReadInLinearTime) {
  std::string text = "{";
  for (int i = 0; i < 100000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  text += ",\"k0\":true}";
  auto v = parse_json(text);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->as_object().size(), 100000u);
  EXPECT_TRUE(v->as_object().members()[0].value.as_bool());
}

// Strings are scanned eight bytes at a time: the byte that stops the scan
// (a quote, a backslash, a control character, the end of the text) must be
// found wherever it stands within a word.
TEST(JsonReader, StringsAtEveryOffsetOfAWord) {
  // Each value of before shifts the stop byte, which sits just after the opening quote and the
  // head, by one position, so the 20 offsets reach every place within a word at least twice.
  for (size_t before = 0; before < 20; ++before) {
    const std::string head(before, 'x');
    const std::string tail = "yz0123456789";
    struct Case {
      std::string text;
      std::string value;    // empty when reading fails
      std::string message;  // the failure's message
    };
    // Worked columns: in the \x1f case the control byte follows the quote and the head, so it is
    // column before + 2. In the tab case the tab follows the quote, the head, the two-byte \t
    // escape and the head again, giving 2 * before + 4. The unterminated text ends after before +
    // 1 bytes.
    const Case cases[] = {
        {"\"" + head + "\"", head, ""},
        {"\"" + head + "\\n" + tail + "\"", head + "\n" + tail, ""},
        {"\"" + head + "\\u00e9\\\"" + tail + "\"", head + "\u00e9\"" + tail, ""},
        {"\"" + head + "\u00e9" + tail + "\"", head + "\u00e9" + tail, ""},
        {"\"" + head + "\x7f\"", head + "\x7f", ""},
        {"\"" + head + "\x1f" + tail + "\"", "",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
             std::to_string(before + 2)},
        {"\"" + head + "\\t" + head + "\t\"", "",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
             std::to_string(2 * before + 4)},
        {"\"" + head, "", "EOF while parsing a string at line 1 column " + std::to_string(before + 1)},
        {"[\"" + head + "\", \"" + tail + "\"]", "", ""},
    };
    for (const Case& c : cases) {
      auto v = parse_json(c.text);
      if (c.message.empty()) {
        ASSERT_TRUE(v) << c.text << ": " << v.error().message;
        // Only string results are compared; the array case succeeds with an empty value that is
        // never checked.
        if (v->is_string()) {
          EXPECT_EQ(v->as_string(), c.value) << c.text;
        }
      } else {
        ASSERT_FALSE(v) << c.text;
        EXPECT_EQ(v.error().message, c.message) << c.text;
      }
    }
  }
}

// Joins the one-letter keys in iteration order, so the result shows member order directly.
std::string keys(const JsonObject& o) {
  std::string out;
  for (const JsonMember& m : o) out += m.key;
  return out;
}

// Removal moves the last member into the freed slot instead of shifting the others, so order after
// a removal is not the insertion order. Removing a key that is absent changes nothing, and
// removing the only member leaves the object empty.
TEST(JsonObject, SetAppendRemove) {
  struct Case {
    const char* start;
    const char* op;  // "+k" set k, "-k" remove k
    const char* after;
  };
  const Case cases[] = {
      {"abcd", "+b", "abcd"},   // an existing member keeps its place
      {"abcd", "+e", "abcde"},  // a new one goes to the end
      {"abcd", "-b", "adc"},    // the last member fills the gap
      {"abcd", "-d", "abc"},    // removing the last just drops it
      {"abcd", "-x", "abcd"},  {"a", "-a", ""},
  };
  for (const Case& c : cases) {
    JsonObject o;
    // Every starting key holds a default JsonValue; setting an existing key replaces its value in
    // place.
    for (const char* k = c.start; *k; ++k) o.set(std::string(1, *k), JsonValue());
    std::string key(c.op + 1);
    if (c.op[0] == '+') {
      o.set(key, JsonValue::boolean(true));
      EXPECT_TRUE(o.find(key)->as_bool());
    } else {
      o.remove(key);
      EXPECT_FALSE(o.contains(key));
    }
    EXPECT_EQ(keys(o), c.after) << c.start << " " << c.op;
  }
}

TEST(JsonWriter, Strings) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a/b", "\"a/b\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
      {"\xc3\xa9\xe2\x82\xac", "\"\xc3\xa9\xe2\x82\xac\""},
  };
  for (const Case& c : cases) {
    std::string out;
    append_json_string(out, c.in);
    EXPECT_EQ(out, c.out);
  }
  // A string_view of length 1 is needed, because a plain literal would end at the NUL and pass an
  // empty string.
  std::string nul;
  append_json_string(nul, std::string_view("\0", 1));
  EXPECT_EQ(nul, "\"\\u0000\"");
}

// A number made by code; one read from a text writes its text.
TEST(JsonWriter, Numbers) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"0", "0"},
      {"-0", "-0"},
      {"42", "42"},
      {"-42", "-42"},
      {"9007199254740993", "9007199254740993"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "1.8446744073709552e19"},
      {"1.0", "1.0"},
      {"1.50", "1.5"},
      {"-0.0", "-0.0"},
      {"0.1", "0.1"},
      {"1e2", "100.0"},
      {"1E+2", "100.0"},
      {"123456789012345678", "123456789012345678"},
      {"1.23456789012345678e17", "1.2345678901234568e17"},
      {"1e15", "1000000000000000.0"},
      {"1e16", "1e16"},
      {"1234.5e12", "1234500000000000.0"},
      {"1.5e300", "1.5e300"},
      {"0.0001", "0.0001"},
      {"0.00001", "0.00001"},
      {"0.000001", "1e-6"},
      {"1.25e-7", "1.25e-7"},
      {"3.141592653589793238", "3.141592653589793"},
      {"1e-400", "0.0"},
  };
  // Each number read from text must first be written back as exactly that text. With the text
  // cleared it counts as made by code and is formatted from its value. Integers keep their digits,
  // and doubles use the shortest digits that read back, so "1e2" gives 100.0 and
  // 3.141592653589793238 gives 3.141592653589793. Plain decimals are used from 1e-5 up to 1e15 and
  // exponents outside that range, so 1e16 and 1e-6 take an exponent. A value past 2^64 - 1 becomes
  // a double, and 1e-400 underflows to 0.0.
  for (const Case& c : cases) {
    auto v = parse_json(c.in);
    ASSERT_TRUE(v) << c.in;
    std::string out;
    append_json_number(out, v->as_number());
    EXPECT_EQ(out, c.in);
    JsonNumber made = v->as_number();
    made.text.clear();
    out.clear();
    append_json_number(out, made);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

// A fixed-seed xorshift sequence (shifts 13, 7, 17) makes the same 20000 bit patterns on every
// run. Infinities and NaNs are skipped, and every finite double that format_double writes must
// parse back to the identical value.
TEST(JsonWriter, DoublesReadBackExactly) {
  // Bit patterns spread over the whole range of finite doubles.
  uint64_t bits = 0x9e3779b97f4a7c15ull;
  for (int i = 0; i < 20000; ++i) {
    bits ^= bits << 13;
    bits ^= bits >> 7;
    bits ^= bits << 17;
    double d;
    // memcpy reinterprets the 64 bits as a double without breaking aliasing rules.
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    std::string text = format_double(d);
    auto back = parse_json(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->as_number().as_double(), d) << text;
  }
}

}  // namespace
}  // namespace belvik
