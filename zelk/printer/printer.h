// The printer's entry: a tree back to source text, pretty or minified, with
// the source-map "mappings" when asked, and the printer's own diagnostics.
// Everything it allocates lives in the output's arena, which draws its
// blocks from the caller's allocator.
#pragma once

#include <cstdint>
#include <string_view>

#include "zelk/printer/context.h"
#include "zelk/tree/arena.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// How to print. The binding fills it from the call's print options word;
/// the printer never sees the word.
struct PrintOptions {
  bool minify_syntax = false;
  bool minify_whitespace = false;
  bool source_map = false;
  QuoteStyle quote_style = QuoteStyle::keep_quotes;
  PrintCommentMode comment_mode = PrintCommentMode::no_comments;
  uint8_t indent_width = 0;
};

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
