/*
 * Connects tests to the binding's option-word codec. Words are decoded by the binding's own
 * decoders, and parse words are built by OR-ing the encoded bits of each field.
 */
#include "zelk/testing/option_words.h"

#include <gtest/gtest.h>

#include "zelk/binding/option_words.h"

namespace zelk::testing {

ErrorCode decodePrintOptions(uint32_t word, PrintOptions* options) { return decodePrintWord(word, options); }

ParseOptions parseOptionsOfWord(uint32_t word, CommentMode comments) {
  ParseWord decoded;
  // A malformed word records a test failure but does not stop the test, so the caller still gets
  // the decoded options. The given comment mode always replaces the word's.
  EXPECT_EQ(decodeParseWord(word, &decoded), ErrorCode::none) << "parse options word " << word;
  decoded.parse.comment_mode = comments;
  return decoded.parse;
}

uint32_t parseWordOf(SourceType source_type, Language language, bool keep_parentheses, bool attach_comments) {
  return parse_option::source_type.with(source_type) | parse_option::language.with(language) |
         parse_option::keep_parentheses.with(keep_parentheses) | parse_option::attach_comments.with(attach_comments);
}

}  // namespace zelk::testing
