// The print call: builds the context from the options, prints from the
// root and hands over the text, the mappings and the diagnostics.
#include "zelk/printer/printer.h"

namespace zelk {
namespace {

/// needed + needed / 2 + 128, saturated to what a list can hold.
uint32_t initialCapacity(uint64_t needed) {
  // Worked example: needed 1000 gives 1000 + 500 + 128 = 1628. The sum is taken in 64 bits, so a
  // very large need cannot wrap before the cap is applied.
  uint64_t capacity = needed + needed / 2 + 128;
  // A result above the 32-bit maximum is clamped to 0xFFFFFFFF rather than truncated to its low
  // bits.
  return capacity > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(capacity);
}

}  // namespace

ErrorCode printTree(PrintOutput& out, Allocator allocator, const Tree& tree, NodeIndex root,
                    const PrintOptions& options) {
  // The context and the writer draw from this arena, so releasePrintOutput frees everything the
  // print allocated in one call.
  out.arena = Arena(allocator);
  PrintContext ctx(out.arena, tree);
  ctx.minify_syntax = options.minify_syntax;
  ctx.quote_style = options.quote_style;
  ctx.comment_mode = options.comment_mode;
  ctx.ambient = tree.language == Language::dts;
  // Comments are printed only when a mode other than no_comments is asked for and the tree's
  // has-comments bitset is non-empty.
  ctx.comments_enabled =
      options.comment_mode != PrintCommentMode::no_comments && tree.attachments.has_comments_bitset.length != 0;
  OutputWriter& w = ctx.w;
  w.arena = &out.arena;
  w.source = reinterpret_cast<const uint8_t*>(tree.source);
  w.source_length = tree.source_length;
  w.pretty = !options.minify_whitespace;
  w.tracking = options.source_map;
  w.indent_width = options.indent_width;
  w.jsx = tree.language == Language::jsx || tree.language == Language::tsx;

  ErrorCode e = ErrorCode::none;
  // An empty source skips the reservation. Otherwise the output is reserved at about 1.5 times the
  // source length plus 128 bytes.
  if (tree.source_length != 0) e = w.output.setCapacity(out.arena, initialCapacity(tree.source_length));
  if (e == ErrorCode::none && options.source_map) {
    // Mappings are sized from the node count: 100 nodes need 8 * 100 + 64 = 864, which grows to
    // 864 + 432 + 128 = 1424.
    e = w.mappings.setCapacity(out.arena, initialCapacity(uint64_t{8} * tree.nodes.count + 64));
  }
  if (e == ErrorCode::none) {
    if (root < tree.nodes.count) printNode(ctx, root, 0);
    if (ctx.pending_count != 0) placeAllPending(ctx);
    // Writes record an allocation failure in w.failed instead of returning it. This check, placed
    // after the pending items are placed, turns any such failure into out_of_memory.
    if (w.failed) e = ErrorCode::out_of_memory;
  }
  if (e == ErrorCode::none && options.source_map) e = w.flushPendingMapping();
  // On any error the arena and every view are cleared, so the caller keeps nothing.
  if (e != ErrorCode::none) {
    releasePrintOutput(out);
    return e;
  }
  out.code = {reinterpret_cast<const char*>(w.output.data), w.output.length};
  out.mappings = {reinterpret_cast<const char*>(w.mappings.data), w.mappings.length};
  out.diagnostics = ctx.diagnostics.data;
  out.diagnostic_count = ctx.diagnostics.length;
  return ErrorCode::none;
}

void releasePrintOutput(PrintOutput& out) {
  out.arena.release();
  out.code = {};
  out.mappings = {};
  out.diagnostics = nullptr;
  out.diagnostic_count = 0;
}

}  // namespace zelk
