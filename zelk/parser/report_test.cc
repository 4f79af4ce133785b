// Diagnostics reported by the parsers: the texts of reportExpected and
// describeToken, hints and labels, and failures to build a message.
#include "zelk/parser/report.h"

#include <gtest/gtest.h>

#include <string>

#include "zelk/testing/failure_injection.h"
#include "zelk/testing/test_parser.h"

namespace zelk {
namespace {

using testing::TestParser;

// Each case builds a token by hand over one shared source, so only its kind and offsets decide the
// description. The offsets index the source below: foo 0..3, "a'b" 4..9, 'c' 10..13, while 14..19,
// `x${ 20..24, } y` 25..29, { 30..31.
TEST(DescribeToken, NamesTokensForMessages) {
  const std::string source = "foo \"a'b\" 'c' while `x${ } y` {";
  struct Case {
    TokenKind kind;
    uint32_t start;
    uint32_t end;
    const char* description;
  };
  // The string and template-head cases start with their own quote or backtick and come back
  // unchanged. The invalid kind with the empty range 3..3 has no spelling and an empty slice, and
  // gives ''.
  const Case cases[] = {
      {tok::eof, 0, 0, "end of file"},        {tok::identifier_token, 0, 3, "'foo'"},
      {tok::string_token, 4, 9, "\"a'b\""},   {tok::string_token, 10, 13, "'c'"},
      {tok::kw_while, 14, 19, "'while'"},     {tok::template_head, 20, 24, "`x${"},
      {tok::template_tail, 25, 29, "'} y`'"},  // starts with "}": quoted
      {tok::left_brace, 30, 31, "'{'"},       {tok::invalid, 3, 3, "''"},
  };
  for (const Case& c : cases) {
    // A fresh parser per case, so nothing built for one case is seen by the next.
    TestParser t(source);
    Token token{c.start, c.end, c.kind, 0, {0, 0, 0}};
    TextResult r = describeToken(t.parser(), token);
    ASSERT_EQ(r.error, ErrorCode::none);
    EXPECT_EQ(r.text, c.description) << tokenId(c.kind);
  }
}

// In "x foo ", offset 6 is the end of the source, where the end-of-file token sits, and 2..5 is
// foo.
TEST(ReportExpected, CompletesTheMessageWithTheCurrentToken) {
  struct Case {
    TokenKind kind;
    uint32_t start;
    uint32_t end;
    const char* message;
  };
  const Case cases[] = {
      {tok::eof, 6, 6, "Expected ';' after the statement, but found end of file"},
      {tok::identifier_token, 2, 5, "Expected ';' after the statement, but found 'foo'"},
  };
  for (const Case& c : cases) {
    TestParser t("x foo ");
    t.setCurrent(c.kind, c.start, c.end);
    // no_hint carries no hint text, no labels and severity 0, as the checks below expect.
    ASSERT_EQ(reportExpected(t.parser(), Span{0, 1}, "Expected ';' after the statement", no_hint), ErrorCode::none);
    ASSERT_EQ(t.parser().diagnostics.length, 1u);
    const Diagnostic& d = t.parser().diagnostics[0];
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(d.span, (Span{0, 1}));  // the caller's span, not the token's
    EXPECT_EQ(d.hint.data(), nullptr);
    EXPECT_EQ(d.label_count, 0u);
    EXPECT_EQ(d.severity, 0);
  }
}

TEST(ReportDiagnostic, CarriesHintLabelsAndSeverity) {
  TestParser t("{ a");
  static const DiagnosticLabel labels[] = {{"opened here", {0, 1}}};
  // Severity 7 shows that only two bits reach the diagnostic; the one label is carried through
  // with its own text and span.
  Hint with_labels{"Add '}'", labels, 1, 7};
  ASSERT_EQ(reportDiagnostic(t.parser(), Span{3, 3}, "Expected '}'", with_labels), ErrorCode::none);
  // A hint made from a constant hint alone carries that text and no labels.
  ASSERT_EQ(reportDiagnostic(t.parser(), Span{0, 1}, "plain", Hint{hints::nesting_too_deep}), ErrorCode::none);
  const Diagnostic& d = t.parser().diagnostics[0];
  EXPECT_EQ(d.hint, "Add '}'");
  ASSERT_EQ(d.label_count, 1u);
  EXPECT_EQ(d.labels[0].text, "opened here");
  EXPECT_EQ(d.labels[0].span, (Span{0, 1}));
  EXPECT_EQ(d.severity, 3);  // two bits kept
  EXPECT_EQ(t.parser().diagnostics[1].hint, "Split the code into smaller functions or expressions");
  EXPECT_EQ(t.parser().diagnostics[1].label_count, 0u);
}

TEST(QuoteText, WrapsInSingleQuotes) {
  TestParser t("");
  EXPECT_EQ(quoteText(t.parser(), "let").text, "'let'");
  // Empty text is still wrapped, giving two quotes.
  EXPECT_EQ(quoteText(t.parser(), "").text, "''");
  EXPECT_EQ(appendFoundToken(t.parser(), "Expected x", "'y'").text, "Expected x, but found 'y'");
}

// The body returns the first error it meets. When no allocation failed, all 200 reports must have
// been appended with the full message, so a run either stops with an error or completes entirely.
TEST(ReportExpected, RunsOutOfMemoryCleanly) {
  testing::failAtEveryAllocation(
      [](testing::TestAllocator& alloc) {
        Parser parser;
        initParser(parser, alloc.allocator(), "a b", 3, ParseOptions{});
        // The current token is set by hand to b at 2..3, so every message ends with 'b'.
        parser.current = Token{2, 3, tok::identifier_token, 0, {0, 0, 0}};
        ErrorCode result = ErrorCode::none;
        // 200 reports push the diagnostics list and the arena through many allocations, giving the
        // injected failures many points to strike.
        for (int i = 0; i < 200 && result == ErrorCode::none; ++i) {
          result = reportExpected(parser, Span{0, 1}, "Expected an expression", no_hint);
        }
        if (result == ErrorCode::none) {
          EXPECT_EQ(parser.diagnostics.length, 200u);
          EXPECT_EQ(parser.diagnostics[199].message, "Expected an expression, but found 'b'");
        }
        // The tree is released on every path, whether or not an allocation failed.
        releaseTree(parser.tree);
        return result;
      },
      "reportExpected");
}

}  // namespace
}  // namespace zelk
