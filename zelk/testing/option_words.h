// For tests whose cases are option words: the words built from the option
// table's fields (zelk/tree/options.def), and decoded by the binding's own
// decoder, as a call decodes them.
#pragma once

#include <cstdint>

#include "zelk/parser/parser.h"
#include "zelk/printer/printer.h"
#include "zelk/tree/options.h"

namespace zelk {

inline constexpr uint32_t print_minify_syntax = print_option::minify_syntax.with(true);
inline constexpr uint32_t print_minify_whitespace = print_option::minify_whitespace.with(true);
inline constexpr uint32_t print_source_map = print_option::source_map.with(true);
inline constexpr uint32_t print_all_comments = print_option::comment_mode.with(PrintCommentMode::all_comments);
constexpr uint32_t printIndent(uint32_t width) { return print_option::indent_width.with(width); }
constexpr uint32_t printComments(PrintCommentMode mode) { return print_option::comment_mode.with(mode); }
constexpr uint32_t printQuotes(QuoteStyle style) { return print_option::quote_style.with(style); }

namespace testing {

/// The print options of `word`; malformed as a call would refuse it.
[[nodiscard]] ErrorCode decodePrintOptions(uint32_t word, PrintOptions* options);

/// The parse options of `word` (a test fails on a malformed word), with
/// the comment mode given.
ParseOptions parseOptionsOfWord(uint32_t word, CommentMode comments = CommentMode::attach);

/// The parse options word of a case.
uint32_t parseWordOf(SourceType source_type, Language language, bool keep_parentheses = false,
                     bool attach_comments = false);

}  // namespace testing
}  // namespace zelk
