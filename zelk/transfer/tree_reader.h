// The tree reader of "printTree" and "analyzeTree": four typed arrays from
// JavaScript (nodes, extra, comments, strings) checked and rebuilt into an
// ordinary Tree, or refused whole as malformed. The arrays are outside
// input, written by code we do not control and possibly changed by another
// thread while we read: every value is loaded once, checked, and only the
// rebuilt copy in the tree's own memory is used afterwards. Nothing refers
// to the arrays once the read returns.
#pragma once

#include <cstdint>

#include "zelk/tree/arena.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// Views of the four arrays: little-endian records, u32 values and UTF-16
/// units, whatever the typed array's own element type.
struct TransferArrays {
  const uint8_t* nodes = nullptr;  // 48-byte node records
  uint64_t node_count = 0;
  const uint8_t* extra = nullptr;  // u32 values
  uint64_t extra_count = 0;
  const uint8_t* comments = nullptr;  // 24-byte comment records
  uint64_t comment_count = 0;
  const uint8_t* strings = nullptr;  // UTF-16 units
  uint64_t string_count = 0;
};

/// Sets array `which` (0 nodes, 1 extra, 2 comments, 3 strings) to `length`
/// elements of `element_bytes` (4 for an Int32Array, 2 for a Uint16Array;
/// 0 for any other type) at `data`: malformed for another element size, a
/// byte length that is not a whole number of records (48 for nodes, 4 for
/// extra, 24 for comments), or a non-empty view that is null or misaligned
/// (4 bytes; 2 for strings). On failure the arrays are left as they were.
[[nodiscard]] ErrorCode setTransferArray(TransferArrays& arrays, uint32_t which, uint32_t element_bytes,
                                         uint64_t length, const void* data);

/// Builds `tree` of the given source type and language over `source` (not
/// copied) from the arrays: malformed for any invalid input, out_of_memory
/// when an allocation fails. On failure the tree holds nothing.
[[nodiscard]] ErrorCode decodeTransferTree(Tree& tree, Allocator allocator, const TransferArrays& arrays,
                                           const char* source, uint32_t source_length, SourceType source_type,
                                           Language language);

/// Fills an empty tree from the arrays: every node record checked against
/// its kind's row of the node-kind table and rebuilt (children, lists and
/// small fields copied, texts transcoded into the pool and held to their
/// text rule, spans mapped to byte offsets of the tree's source), the extra
/// list copied, every comment rebuilt and attached to its node. The last
/// node is the root; walking down from it, no node and no extra value may be
/// reached twice, so a tree cannot make its readers do more than linear
/// work. Nodes the root does not reach (as the parenthesis collapse leaves
/// them) are kept but their lists are not followed. What the reached nodes
/// say together is held to the language (tree_rules.h). Scratch memory
/// comes from `allocator`; the tree's lists from its own arena.
[[nodiscard]] ErrorCode decodeTree(Allocator allocator, Tree& tree, const TransferArrays& arrays);

}  // namespace zelk
