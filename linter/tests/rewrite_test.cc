// Manifest rewriting: layout detection and the bytes written back for a
// manifest's text.
#include <gtest/gtest.h>

#include "rewrite.h"

namespace belvik {
namespace {

// Parses a manifest and renders it back unchanged.
std::string round_trip(std::string_view text) {
  // On a parse failure the error message is returned, so a failing case shows that message in
  // place of the expected bytes.
  auto doc = parse_manifest(text);
  EXPECT_TRUE(doc) << text;
  if (!doc) return doc.error().message;
  return render_manifest(*doc);
}

TEST(RenderManifest, Bytes) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"two spaces", "{\n  \"a\": 1,\n  \"b\": {\n    \"c\": [1, 2]\n  }\n}\n",
       "{\n  \"a\": 1,\n  \"b\": {\n    \"c\": [\n      1,\n      2\n    ]\n  }\n}\n"},
      {"four spaces", "{\n    \"a\": {\n        \"b\": true\n    }\n}",
       "{\n    \"a\": {\n        \"b\": true\n    }\n}\n"},
      {"tabs", "{\n\t\"a\": {\n\t\t\"b\": null\n\t}\n}\n", "{\n\t\"a\": {\n\t\t\"b\": null\n\t}\n}\n"},
      {"one line", "{\"a\": [1, {\"b\": 2}], \"c\": {}}", "{\n\"a\": [\n1,\n{\n\"b\": 2\n}\n],\n\"c\": {}\n}\n"},
      // Every line break in the detected style.
      {"crlf", "{\r\n  \"a\": 1,\r\n  \"b\": [\r\n    2\r\n  ]\r\n}",
       "{\r\n  \"a\": 1,\r\n  \"b\": [\r\n    2\r\n  ]\r\n}\r\n"},
      {"cr", "{\r  \"a\": 1\r}\r", "{\r  \"a\": 1\r}\r"},
      {"tie between crlf and lf", "{\r\n  \"a\": 1\n}", "{\n  \"a\": 1\n}\n"},
      {"tie of three", "{\r\n\"a\": [\n1,\r2]}", "{\n\"a\": [\n1,\n2\n]\n}\n"},
      {"no line break", "{\"a\": 1}", "{\n\"a\": 1\n}\n"},
      {"empty containers", "{\n  \"a\": {},\n  \"b\": [ ]\n}", "{\n  \"a\": {},\n  \"b\": []\n}\n"},
      {"non-ASCII and slash", "{\"é\": \"ü/€/😀\", \"u\": \"\\u00e9\\/\"}", "{\n\"é\": \"ü/€/😀\",\n\"u\": \"é/\"\n}\n"},
      {"controls", "{\"a\": \"\\t\\n\\r\\b\\f\\u0001\\u001F\\u007f\\\"\\\\\"}",
       "{\n\"a\": \"\\t\\n\\r\\b\\f\\u0001\\u001f\x7f\\\"\\\\\"\n}\n"},
      // Numbers keep the text they were read with, whatever their value.
      {"integers beyond 2^53", "[9007199254740993, -9223372036854775808, 18446744073709551615, 18446744073709551616]",
       "[\n9007199254740993,\n-9223372036854775808,\n18446744073709551615,\n18446744073709551616\n]\n"},
      {"floats", "[1.0, 1.50, -0.0, 1e2, 2.5E-3, 1e300, 0.1, 123.456e1, -12345678901234567890, 1e5, 1e-400, 1e400]",
       "[\n1.0,\n1.50,\n-0.0,\n1e2,\n2.5E-3,\n1e300,\n0.1,\n123.456e1,\n-12345678901234567890,\n1e5,\n1e-400,\n1e400\n]"
       "\n"},
      // A lone surrogate escape survives in keys and values; a pair is one
      // character.
      {"lone surrogates", "{\"\\uDC00k\": \"a\\ud800\\u0041\", \"\\ud800\\ud800\\udc00\": \"\\ud83d\\ude00\\\\\"}",
       "{\n\"\\uDC00k\": \"a\\ud800\\u0041\",\n\"\\ud800\\ud800\\udc00\": \"\xf0\x9f\x98\x80\\\\\"\n}\n"},
      {"byte order mark", "\xEF\xBB\xBF{\r\n  \"a\": 1\r\n}", "\xEF\xBB\xBF{\r\n  \"a\": 1\r\n}\r\n"},
      {"top-level scalar", "\"x\"", "\"x\"\n"},
      {"repeated key", "{\"a\": 1, \"b\": 2, \"a\": 3}", "{\n\"a\": 3,\n\"b\": 2\n}\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip(c.in), c.out) << c.name;
}

TEST(ParseManifest, FailsWithTheReadersMessage) {
  auto doc = parse_manifest("{\n  \"a\": 1,\n}");
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().message, "trailing comma at line 3 column 1");
}

TEST(DetectIndent, Units) {
  struct Case {
    const char* text;
    const char* indent;
  };
  // A text with no indented line yields an empty unit, as in the first two cases.
  const Case cases[] = {
      {"{}", ""},
      {"{\n\"a\": 1\n}", ""},
      {"{\n  \"a\": {\n    \"b\": 1\n  }\n}", "  "},
      {"{\n    \"a\": 1,\n    \"b\": 2\n}", "    "},
      {"{\n\t\"a\": {\n\t\t\"b\": 1\n\t}\n}", "\t"},
      {"{\r\n  \"a\": 1\r\n}", "  "},
      {"{\r\t\"a\": 1\r}", "\t"},
      // Mostly two-space steps, one four-space jump.
      {"{\n  \"a\": {\n    \"b\": {\n        \"c\": 1\n    }\n  }\n}", "  "},
      // A single space counts only when nothing else is indented.
      {"{\n \"a\": 1\n}", " "},
      {"{\n \"a\": {\n    \"b\": 1\n }\n}", "    "},
      // Mixed: the more frequent step wins, ties go to repeated lines.
      {"{\n\t\"a\": 1,\n\t\"b\": 2,\n  \"c\": 3\n}", "\t"},
      {"{\n  \"a\": 1,\n\t\"b\": 2,\n\t\"c\": 3\n}", "\t"},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_indent(c.text), c.indent) << c.text;
}

TEST(DetectNewline, Styles) {
  struct Case {
    const char* text;
    NewlineStyle style;
  };
  // The most frequent style wins and ties go to LF. "\r\r\r\n\n" has two CRs, one CRLF and one LF,
  // so CR wins, while "\r\r\n" has one CR and one CRLF and falls back to LF. Text with no break at
  // all is LF.
  const Case cases[] = {
      {"", NewlineStyle::lf},          {"a", NewlineStyle::lf},
      {"a\nb\n", NewlineStyle::lf},    {"a\r\nb\r\n", NewlineStyle::crlf},
      {"a\rb\r", NewlineStyle::cr},    {"a\r\nb\n", NewlineStyle::lf},
      {"a\r\nb\r", NewlineStyle::lf},  {"a\r\nb\r\nc\n", NewlineStyle::crlf},
      {"a\rb\rc\n", NewlineStyle::cr}, {"\n\r", NewlineStyle::lf},
      {"\r\r\n", NewlineStyle::lf},    {"\r\r\r\n\n", NewlineStyle::cr},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_newline(c.text), c.style) << c.text;
}

// Unlike render_manifest, render_json_pretty adds no final line break, and the keys come out in
// the order set was called.
TEST(RenderJsonPretty, NoFinalLineBreak) {
  JsonObject o;
  o.set("name", JsonValue::string("tools"));
  o.set("version", JsonValue::string("0.0.0"));
  o.set("private", JsonValue::boolean(true));
  EXPECT_EQ(render_json_pretty(JsonValue::object(o), "  "),
            "{\n  \"name\": \"tools\",\n  \"version\": \"0.0.0\",\n  \"private\": true\n}");
}

}  // namespace
}  // namespace belvik
