// The printer through its entry, on parsed sources: programs, statement
// lists, comments and mappings, in pretty and minified output.
#include "zelk/printer/printer.h"

#include <gtest/gtest.h>

#include <string>

#include "zelk/testing/print_cases.h"

namespace zelk {
namespace {

using testing::expectPrinted;
using testing::printCase;
using testing::PrintCaseOptions;

constexpr uint32_t kPretty = 2u << 9;  // indent width 2
constexpr uint32_t kMinified = print_minify_whitespace;

struct Case {
  const char* source;
  const char* pretty;
  const char* minified;
};

/// Every case in pretty output (indent 2) and minified output.
void expectBoth(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    expectPrinted(c.source, c.pretty, kPretty);
    expectPrinted(c.source, c.minified, kMinified);
  }
}

TEST(PrintProgram, StatementListsAndSemicolons) {
  expectBoth({
      {"", "", ""},
      {"a;b", "a;\nb;", "a;b"},
      {"a\nb\n", "a;\nb;", "a;b"},
      {"\xc3\xa9\n\xf0\x9d\x92\xb3", "\xc3\xa9;\n\xf0\x9d\x92\xb3;", "\xc3\xa9;\xf0\x9d\x92\xb3"},
      {"#!/usr/bin/env node\n", "#!/usr/bin/env node\n", "#!/usr/bin/env node\n"},
      {"#!x  \r\na", "#!x  \na;", "#!x  \na"},
  });
}

TEST(PrintComments, Modes) {
  const char* source = "/* a */ x; // b\n/*! c */ y; /** d */ z";
  struct ModeCase {
    uint32_t mode;
    const char* expected;
  };
  const ModeCase cases[] = {
      {0, "x;y;z"},       {1, "/* a */x;// b\n/*! c */y;/** d */z"}, {2, "x;/*! c */y;/** d */z"},
      {3, "x;// b\ny;z"}, {4, "/* a */x;/*! c */y;/** d */z"},
  };
  for (const ModeCase& c : cases) expectPrinted(source, c.expected, kMinified | (c.mode << 6));
  expectPrinted("/*! keep */ /* drop */ // drop\nx", "/*! keep */\nx", kMinified | (2u << 6));
}

TEST(PrintComments, Layout) {
  constexpr uint32_t all = 1u << 6;
  struct LayoutCase {
    const char* source;
    uint32_t print;
    const char* expected;
  };
  const LayoutCase cases[] = {
      // The semicolon comes before a trailing comment.
      {"a; // c\nb", kMinified | all, "a;// c\nb"},
      {"a; // c\nb", kPretty | all, "a; // c\nb;"},
      {"a /* c */; b", kPretty | all, "a /* c */;\nb;"},
      {"/* c */ a", kPretty | all, "/* c */ a;"},
      {"// c\na", kPretty | all, "// c\na;"},
      // Dangling comments of an empty program: the second one is not
      // indented.
      {"// a\n// b", kPretty | all, "// a\n// b\n"},
      {"/* a */\n/* b */", kPretty | all, "/* a */\n/* b */\n"},
  };
  for (const LayoutCase& c : cases) expectPrinted(c.source, c.expected, c.print);
}

TEST(PrintComments, DocumentationComments) {
  constexpr uint32_t all = 1u << 6;
  const char* source = "    /**\n     * Doc.   \n\n     * @param a\n*/\nx";
  expectPrinted(source, "/**\n * Doc.\n\n * @param a\n */\nx;", kPretty | all);
  // Minified output keeps the comment byte for byte.
  expectPrinted(source, "/**\n     * Doc.   \n\n     * @param a\n*/\nx", kMinified | all);
  // A continuation line that does not start with "*" keeps the layout.
  expectPrinted("/* a\n    b */\nx", "/* a\n    b */\nx;", kPretty | all);
  expectPrinted("/**\r\n * a\r\n */\r\nx", "/**\n * a\n */\nx;", kPretty | all);
}

TEST(PrintComments, LegalComments) {
  struct LegalCase {
    std::string_view text;
    bool legal;
  };
  const LegalCase cases[] = {
      {"! keep", true},    {"* doc", true}, {"  @license MIT", true}, {"\n#__PURE__", true}, {"a @preserve", true},
      {"x @cc_on", true},  {"", false},     {" plain", false},        {" a@b", false},       {"@", true},
      {" license", false},
  };
  for (const LegalCase& c : cases) EXPECT_EQ(isLegalComment(c.text), c.legal) << c.text;
  // Long texts go through the same search.
  std::string long_text(200, 'x');
  EXPECT_FALSE(isLegalComment(long_text));
  EXPECT_TRUE(isLegalComment(long_text + "@preserve"));
}

TEST(PrintSourceMap, Mappings) {
  struct MapCase {
    const char* source;
    uint32_t print;
    const char* code;
    const char* mappings;
  };
  const MapCase cases[] = {
      {"a;b", kMinified | print_source_map, "a;b", "AAAA,EAAE"},
      {"a;b", print_source_map, "a;\nb;", "AAAA;AAAE"},
      {"", print_source_map, "", ""},
      {"a\n\n\nb", print_source_map, "a;\nb;", "AAAA;AAGA"},
      {"\xc3\xa9\xf0\x9d\x92\xb3;b", kMinified | print_source_map, "\xc3\xa9\xf0\x9d\x92\xb3;b", "AAAA,IAAI"},
      {"a;\r\n b", kMinified | print_source_map, "a;b", "AAAA,EACC"},
  };
  for (const MapCase& c : cases) {
    PrintCaseOptions options;
    options.print = c.print;
    testing::PrintedCase printed = printCase(c.source, options);
    EXPECT_EQ(printed.code, c.code) << c.source;
    EXPECT_EQ(printed.mappings, c.mappings) << c.source;
    // The text does not depend on the source map.
    options.print = c.print & ~print_source_map;
    EXPECT_EQ(printCase(c.source, options).code, c.code) << c.source;
  }
}

TEST(PrintOptionsWord, Decoding) {
  PrintOptions o;
  ASSERT_EQ(decodePrintOptions(0, &o), ErrorCode::none);
  EXPECT_FALSE(o.minify_syntax || o.minify_whitespace || o.source_map);
  EXPECT_EQ(o.quote_style, QuoteStyle::keep_quotes);
  EXPECT_EQ(o.comment_mode, PrintCommentMode::no_comments);
  EXPECT_EQ(o.indent_width, 0);
  ASSERT_EQ(decodePrintOptions(1u | 2u | 4u | 8u | (3u << 4) | (4u << 6) | (255u << 9) | (1u << 17), &o),
            ErrorCode::none);
  EXPECT_TRUE(o.minify_syntax && o.minify_whitespace && o.source_map);
  EXPECT_EQ(o.quote_style, QuoteStyle::fewest_escapes);
  EXPECT_EQ(o.comment_mode, PrintCommentMode::block_comments);
  EXPECT_EQ(o.indent_width, 255);
  for (uint32_t mode : {5u, 6u, 7u}) EXPECT_EQ(decodePrintOptions(mode << 6, &o), ErrorCode::malformed);
}

TEST(PrintPlaceholders, KindsNotPrintedYetLeaveADiagnostic) {
  testing::PrintedCase printed = printCase("a; 1; b", {kMinified});
  EXPECT_EQ(printed.code, "a;;b");
  EXPECT_EQ(printed.diagnostics, "This kind of code cannot be printed yet @3-4");
}

}  // namespace
}  // namespace zelk
