// The printer's entry: a tree back to source text, pretty or minified, with
// the source-map "mappings" when asked, and the printer's own diagnostics.
// Everything it allocates lives in the output's arena, which draws its
// blocks from the caller's allocator.
#pragma once

#include <cstdint>
#include <string_view>

#include "zelk/printer/context.h"
#include "zelk/tree/arena.h"
#include "zelk/tree/options.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// The print options word (zelk/tree/options.def), decoded.
struct PrintOptions {
  bool minify_syntax = false;
  bool minify_whitespace = false;
  bool source_map = false;
  QuoteStyle quote_style = QuoteStyle::keep_quotes;
  PrintCommentMode comment_mode = PrintCommentMode::no_comments;
  uint8_t indent_width = 0;
};

inline constexpr uint32_t print_minify_syntax = print_option::minify_syntax.mask();
inline constexpr uint32_t print_minify_whitespace = print_option::minify_whitespace.mask();
inline constexpr uint32_t print_source_map = print_option::source_map.mask();

/// malformed for a field out of its range (a comment mode above 4); bits no
/// field names are ignored. The binding decodes a call's word once, on entry.
[[nodiscard]] ErrorCode decodePrintOptions(uint32_t word, PrintOptions* options);

/// What a print leaves: the text, the mappings (empty unless asked for) and
/// the printer's diagnostics, all in `arena`.
struct PrintOutput {
  Arena arena;
  std::string_view code;
  std::string_view mappings;
  const Diagnostic* diagnostics = nullptr;
  uint32_t diagnostic_count = 0;
};

/// Prints the subtree of `root` (node_none prints nothing). Out of memory,
/// also when it happened while printing, returns out_of_memory with nothing
/// kept.
[[nodiscard]] ErrorCode printTree(PrintOutput& out, Allocator allocator, const Tree& tree, NodeIndex root,
                                  const PrintOptions& options);
[[nodiscard]] inline ErrorCode printTree(PrintOutput& out, Allocator allocator, const Tree& tree,
                                         const PrintOptions& options) {
  return printTree(out, allocator, tree, tree.root, options);
}

/// Gives the output's memory back; the output is empty afterwards.
void releasePrintOutput(PrintOutput& out);

}  // namespace zelk
