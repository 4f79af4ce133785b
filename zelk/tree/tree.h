// The Tree: the one product of a parse and the one input of the analyzer,
// the printer and the transfer writer. Nodes are fixed-size records in one
// block (records first, spans after them) in the order they were completed,
// so every child precedes its parent and the program node comes last. Lists
// are ranges into the shared extra list; text is offsets into the source or
// the string pool. Everything lives in the tree's own arena.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "zelk/tree/arena.h"
#include "zelk/tree/base.h"
#include "zelk/tree/comment.h"
#include "zelk/tree/diagnostics.h"
#include "zelk/tree/node.h"
#include "zelk/tree/token_record.h"

namespace zelk {

enum class SourceType : uint8_t { script = 0, module = 1, commonjs = 2 };
enum class Language : uint8_t { js = 0, ts = 1, jsx = 2, tsx = 3, dts = 4 };

constexpr bool isTypeScript(Language l) { return l == Language::ts || l == Language::tsx || l == Language::dts; }

/// Node records and spans, two parallel arrays of `capacity` entries in one
/// block (records first).
struct NodeStore {
  Node* nodes = nullptr;
  Span* spans = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
};

/// One interned text: its reference.
struct StringPoolSlot {
  uint32_t start;
  uint32_t end;
};

/// Decoded texts that differ from their source spelling, stored once each.
/// A StringRef at or above base_length points here: pool byte
/// (start - base_length).
struct StringPool {
  const char* base = nullptr;  // the source
  uint32_t base_length = 0;
  ArenaList<uint8_t> bytes;
  // Open-addressing set of interned entries, linear probing. tags[i] is 0 for
  // an empty slot, else 0x80 | the top 7 bits of the text's hash.
  StringPoolSlot* slots = nullptr;
  uint8_t* tags = nullptr;
  uint32_t capacity = 0;  // a power of two, or 0
  uint32_t count = 0;
  uint32_t remaining = 0;  // entries it can still take before it must grow
};

/// First and last comment attached to one node.
struct CommentFirstLast {
  NodeIndex node;  // node_none: empty slot
  uint32_t first;
  uint32_t last;
};

/// Which comments belong to which node. Comment index i names the tree's
/// comment i below the tree's comment count, else extra_comments[i - count].
struct CommentAttachmentStore {
  ArenaList<uint64_t> has_comments_bitset;  // bit n & 63 of word n >> 6
  CommentFirstLast* map_slots = nullptr;    // open addressing by node index
  uint32_t map_capacity = 0;                // a power of two, or 0
  uint32_t map_count = 0;                   // nodes with comments
  ArenaList<uint32_t> next_comment;         // chain per comment; 0xFFFFFFFF ends it
  ArenaList<Comment> extra_comments;        // comments read back from JavaScript
};

inline constexpr uint32_t comment_chain_end = 0xFFFFFFFFu;

struct Tree {
  NodeStore nodes;
  ArenaList<uint32_t> extra;  // NodeIndex entries named by ExtraRange values
  ArenaList<Diagnostic> diagnostics;
  Comment* comments = nullptr;
  uint32_t comment_count = 0;
  CommentAttachmentStore attachments;
  Token* tokens = nullptr;
  uint32_t token_count = 0;
  Arena arena;  // draws its blocks from the call's allocator
  const char* source = nullptr;
  uint32_t source_length = 0;
  StringPool strings;
  NodeIndex root = node_none;
  SourceType source_type = SourceType::script;
  Language language = Language::js;
};

/// An empty tree over `source` whose arena draws on `allocator`.
void initTree(Tree& tree, Allocator allocator, const char* source, uint32_t source_length);

// ---------------------------------------------------------------------------
// Node store.

/// Out-of-line part of appendNode: grows the store, then appends.
NodeResult appendNodeGrowing(Tree& tree, const Node& node, Span span);

/// Stores the node and its span at index = node count. The only failure is
/// out_of_memory, which leaves the store unchanged.
inline NodeResult appendNode(Tree& tree, const Node& node, Span span) {
  NodeStore& store = tree.nodes;
  if (store.count < store.capacity) [[likely]] {
    NodeIndex index = store.count;
    store.nodes[index] = node;
    store.spans[index] = span;
    store.count = index + 1;
    return NodeResult::node(index);
  }
  return appendNodeGrowing(tree, node, span);
}

/// Grows the store to hold at least `capacity` nodes, exactly that many
/// when it grows (presizing uses this).
[[nodiscard]] ErrorCode reserveNodes(Tree& tree, uint32_t capacity);

/// The capacity the store grows to when it is full at `count` nodes:
/// needed + needed / 2 + 2 with needed = count + 1.
constexpr uint32_t grownNodeCapacity(uint32_t count) {
  uint64_t needed = uint64_t{count} + 1;
  uint64_t grown = needed + needed / 2 + 2;
  return grown > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(grown);
}

inline const Node& nodeAt(const Tree& tree, NodeIndex index) { return tree.nodes.nodes[index]; }
inline Node& nodeAt(Tree& tree, NodeIndex index) { return tree.nodes.nodes[index]; }
inline Span spanAt(const Tree& tree, NodeIndex index) { return tree.nodes.spans[index]; }
inline NodeKind kindAt(const Tree& tree, NodeIndex index) { return tree.nodes.nodes[index].kind; }

// ---------------------------------------------------------------------------
// Extra list.

/// Makes room for `additional` more extra entries (capacity
/// needed + needed / 2 + 32 when it grows).
[[nodiscard]] ErrorCode ensureExtraCapacity(Tree& tree, uint64_t additional);

/// Appends entries[start .. end) to the extra list and returns their range
/// (old length, end - start). Nothing changes on failure.
inline ListResult copyToExtra(Tree& tree, const uint32_t* entries, uint32_t start, uint32_t end) {
  uint32_t count = end - start;
  uint32_t at = tree.extra.length;
  if (tree.extra.capacity - at < count) {
    ErrorCode e = ensureExtraCapacity(tree, count);
    if (e != ErrorCode::none) return {{at, 0}, e};
  }
  uint32_t* to = tree.extra.data + at;
  if (count <= 4) {
    // Most lists are short: a few stores beat a call to memcpy.
    for (uint32_t i = 0; i < count; ++i) to[i] = entries[start + i];
  } else {
    std::memcpy(to, entries + start, size_t{count} * sizeof(uint32_t));
  }
  tree.extra.length = at + count;
  return {{at, count}, ErrorCode::none};
}

/// The entries of a range; valid until the extra list grows.
inline const uint32_t* extraEntries(const Tree& tree, ExtraRange range) { return tree.extra.data + range.start; }

// ---------------------------------------------------------------------------
// Strings.

struct [[nodiscard]] StringResult {
  StringRef ref;
  ErrorCode error;
};

/// The reference of an entry with this text, adding the text to the pool
/// when no equal entry exists. The empty text is (0, 0).
StringResult internString(Tree& tree, const char* text, size_t length);
inline StringResult internString(Tree& tree, std::string_view text) {
  return internString(tree, text.data(), text.size());
}

/// Rebuilds the entry set with `new_capacity` slots (a power of two large
/// enough for every entry). The old set stays when the allocation fails.
[[nodiscard]] ErrorCode growStringPool(StringPool& pool, Arena& arena, uint32_t new_capacity);

/// The text a reference names, read through the reference rule; valid until
/// the pool's byte list grows. A reference outside both spaces reads as "".
inline std::string_view textOf(const StringPool& pool, StringRef ref) {
  if (ref.start >= ref.end) return {};
  if (ref.start < pool.base_length) {
    if (ref.end > pool.base_length) return {};
    return {pool.base + ref.start, size_t{ref.end} - ref.start};
  }
  uint64_t start = uint64_t{ref.start} - pool.base_length;
  uint64_t end = uint64_t{ref.end} - pool.base_length;
  if (end > pool.bytes.length) return {};
  return {reinterpret_cast<const char*>(pool.bytes.data) + start, static_cast<size_t>(end - start)};
}
inline std::string_view textOf(const Tree& tree, StringRef ref) { return textOf(tree.strings, ref); }

/// 64-bit Wyhash of the bytes, seed 0.
uint64_t wyhash(const void* data, size_t length, uint64_t seed = 0);

// ---------------------------------------------------------------------------
// Comments.

/// Attaches comment `comment` to `node` after the node's earlier comments.
/// Returns out_of_memory when a list or the map cannot grow (the attachments
/// made before stay valid) and malformed for node_none; else 0.
[[nodiscard]] ErrorCode storeCommentAttachment(CommentAttachmentStore& store, Arena& arena, NodeIndex node,
                                               uint32_t comment);

/// The node's first and last attached comment, or nullptr.
const CommentFirstLast* findCommentAttachment(const CommentAttachmentStore& store, NodeIndex node);

inline bool nodeHasComments(const CommentAttachmentStore& store, NodeIndex node) {
  uint32_t word = node >> 6;
  return word < store.has_comments_bitset.length && ((store.has_comments_bitset.data[word] >> (node & 63)) & 1) != 0;
}

// ---------------------------------------------------------------------------

/// Gives every block of the tree's arena back to its allocator. The tree is
/// empty afterwards and must not be used but to be initialised again.
void releaseTree(Tree& tree);

}  // namespace zelk
