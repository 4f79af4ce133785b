// The two option words decoded as a call decodes them: every field to its
// typed value, values past a field's range refused, unnamed bits ignored.
#include "zelk/binding/option_words.h"

#include <gtest/gtest.h>

#include "zelk/tree/options.h"

namespace zelk {
namespace {

// Bits that no field of the word names.
constexpr uint32_t unnamedBits(const OptionField* fields, size_t count) {
  // ORs the mask of every field and complements it. A word made only of these bits must decode
  // like a zero word.
  uint32_t named = 0;
  for (size_t i = 0; i < count; ++i) named |= fields[i].mask();
  return ~named;
}
// Computed at compile time from the same field tables the decoder checks.
constexpr uint32_t kUnnamedParseBits = unnamedBits(parse_option_fields, std::size(parse_option_fields));
constexpr uint32_t kUnnamedPrintBits = unnamedBits(print_option_fields, std::size(print_option_fields));

TEST(ParseOptionsWord, Decoding) {
  using namespace parse_option;
  struct Case {
    uint32_t word;
    ErrorCode error;
    SourceType source_type = SourceType::script;
    Language language = Language::js;
    bool keep_parentheses = false;
    CommentMode comment_mode = CommentMode::collect;
    bool collect_tokens = false, run_checks = false;
  };
  // The first five cases decode. The last four each push a field past its max_value; for example,
  // language.mask() sets every bit of the language field. In those cases the expected fields are
  // left at their defaults and are never compared.
  const Case cases[] = {
      {0, ErrorCode::none, SourceType::script, Language::js, false, CommentMode::collect, false, false},
      {kUnnamedParseBits, ErrorCode::none, SourceType::script, Language::js, false, CommentMode::collect, false, false},
      {source_type.with(SourceType::module) | language.with(Language::dts), ErrorCode::none, SourceType::module,
       Language::dts, false, CommentMode::collect, false, false},
      {run_checks.with(true), ErrorCode::none, SourceType::script, Language::js, false, CommentMode::collect, false,
       true},
      {source_type.with(SourceType::commonjs) | language.with(Language::tsx) | keep_parentheses.with(true) |
           run_checks.with(true) | attach_comments.with(true) | collect_tokens.with(true),
       ErrorCode::none, SourceType::commonjs, Language::tsx, true, CommentMode::attach, true, true},
      // One past each field's largest value, and every bit of both.
      {.word = source_type.with(source_type.max_value + 1), .error = ErrorCode::malformed},
      {.word = language.with(language.max_value + 1), .error = ErrorCode::malformed},
      {.word = language.mask(), .error = ErrorCode::malformed},
      {.word = source_type.mask() | language.mask(), .error = ErrorCode::malformed},
  };
  for (const Case& c : cases) {
    ParseWord o;
    ASSERT_EQ(decodeParseWord(c.word, &o), c.error) << c.word;
    // After a refused word the test checks no fields of o.
    if (c.error != ErrorCode::none) continue;
    // The nesting limit never comes from the word; it is always default_nesting_limit.
    EXPECT_EQ(o.parse.nesting_limit, 256u);
    EXPECT_EQ(o.parse.source_type, c.source_type) << c.word;
    EXPECT_EQ(o.parse.language, c.language) << c.word;
    EXPECT_EQ(o.parse.keep_parentheses, c.keep_parentheses) << c.word;
    // The single attach_comments bit picks attach when set and collect otherwise.
    EXPECT_EQ(o.parse.comment_mode, c.comment_mode) << c.word;
    EXPECT_EQ(o.parse.collect_tokens, c.collect_tokens) << c.word;
    EXPECT_EQ(o.run_checks, c.run_checks) << c.word;
  }
}

TEST(PrintOptionsWord, Decoding) {
  using namespace print_option;
  PrintOptions o;
  // A zero word leaves every print field at false, zero or its first enum value.
  ASSERT_EQ(decodePrintWord(0, &o), ErrorCode::none);
  EXPECT_FALSE(o.minify_syntax || o.minify_whitespace || o.source_map);
  EXPECT_EQ(o.quote_style, QuoteStyle::keep_quotes);
  EXPECT_EQ(o.comment_mode, PrintCommentMode::no_comments);
  EXPECT_EQ(o.indent_width, 0);
  const uint32_t all = minify_syntax.with(true) | minify_whitespace.with(true) | source_map.with(true) |
                       quote_style.with(QuoteStyle::fewest_escapes) |
                       comment_mode.with(PrintCommentMode::block_comments) | indent_width.with(255);
  // Every field is set together with every unnamed bit, and the word still decodes, so only named
  // bits are read.
  ASSERT_EQ(decodePrintWord(all | kUnnamedPrintBits, &o), ErrorCode::none);
  EXPECT_TRUE(o.minify_syntax && o.minify_whitespace && o.source_map);
  EXPECT_EQ(o.quote_style, QuoteStyle::fewest_escapes);
  EXPECT_EQ(o.comment_mode, PrintCommentMode::block_comments);
  EXPECT_EQ(o.indent_width, 255);
  // Tries each value from one past max_value up to the field's all-ones value. If max_value
  // already filled the field, the loop would run zero times.
  for (uint32_t mode = comment_mode.max_value + 1; mode < (1u << comment_mode.bit_count); ++mode) {
    EXPECT_EQ(decodePrintWord(comment_mode.with(mode), &o), ErrorCode::malformed) << mode;
  }
}

}  // namespace
}  // namespace zelk
