// The comment-attachment store: which comments belong to which node, as a
// per-node bit, a node -> (first, last) map and a chain through the comments.
#include <cstring>

#include "zelk/tree/keyed_hash.h"
#include "zelk/tree/tree.h"

namespace zelk {
namespace {

// Keyed: a tree handed back from JavaScript may attach its comments to any
// nodes it likes, so the nodes must not decide which share a run of slots.
uint32_t slotOf(NodeIndex node, uint32_t mask) { return static_cast<uint32_t>(keyedIndexHash(node, hashKey())) & mask; }

// Makes room for one more node in the map (kept at most 3/4 full).
ErrorCode reserveMapEntry(CommentAttachmentStore& store, Arena& arena) {
  if (uint64_t{store.map_count + 1} * 4 <= uint64_t{store.map_capacity} * 3) return ErrorCode::none;
  uint64_t capacity = store.map_capacity == 0 ? 16 : uint64_t{store.map_capacity} * 2;
  if (capacity > 0x80000000u) return ErrorCode::out_of_memory;
  auto* slots = arena.allocArray<CommentFirstLast>(capacity);
  if (slots == nullptr) return ErrorCode::out_of_memory;
  for (uint64_t i = 0; i < capacity; ++i) slots[i] = CommentFirstLast{node_none, 0, 0};
  uint32_t mask = static_cast<uint32_t>(capacity - 1);
  for (uint32_t i = 0; i < store.map_capacity; ++i) {
    const CommentFirstLast& e = store.map_slots[i];
    if (e.node == node_none) continue;
    uint32_t j = slotOf(e.node, mask);
    while (slots[j].node != node_none) j = (j + 1) & mask;
    slots[j] = e;
  }
  store.map_slots = slots;
  store.map_capacity = static_cast<uint32_t>(capacity);
  return ErrorCode::none;
}

// Grows a list to `needed` entries, filling the new ones with `fill`.
template <typename T>
ErrorCode extendTo(ArenaList<T>& list, Arena& arena, uint64_t needed, uint32_t slack, T fill) {
  if (needed <= list.length) return ErrorCode::none;
  if (needed > 0xFFFFFFFFu) return ErrorCode::out_of_memory;
  ErrorCode e = list.reserve(arena, needed, slack);
  if (e != ErrorCode::none) return e;
  for (uint32_t i = list.length; i < needed; ++i) list.data[i] = fill;
  list.length = static_cast<uint32_t>(needed);
  return ErrorCode::none;
}

}  // namespace

const CommentFirstLast* findCommentAttachment(const CommentAttachmentStore& store, NodeIndex node) {
  if (store.map_capacity == 0 || node == node_none) return nullptr;
  uint32_t mask = store.map_capacity - 1;
  for (uint32_t i = slotOf(node, mask);; i = (i + 1) & mask) {
    const CommentFirstLast& e = store.map_slots[i];
    if (e.node == node) return &e;
    if (e.node == node_none) return nullptr;
  }
}

ErrorCode storeCommentAttachment(CommentAttachmentStore& store, Arena& arena, NodeIndex node, uint32_t comment) {
  if (node == node_none || comment == comment_chain_end) return ErrorCode::malformed;
  // Every list and the map grow before anything changes, so a failure leaves
  // the earlier attachments exactly as they were.
  ErrorCode e = extendTo(store.next_comment, arena, uint64_t{comment} + 1, 32, comment_chain_end);
  if (e != ErrorCode::none) return e;
  const CommentFirstLast* existing = findCommentAttachment(store, node);
  if (existing == nullptr) {
    e = reserveMapEntry(store, arena);
    if (e != ErrorCode::none) return e;
  }
  e = extendTo<uint64_t>(store.has_comments_bitset, arena, uint64_t{node >> 6} + 1, 16, 0);
  if (e != ErrorCode::none) return e;

  if (existing == nullptr) {
    uint32_t mask = store.map_capacity - 1;
    uint32_t i = slotOf(node, mask);
    while (store.map_slots[i].node != node_none) i = (i + 1) & mask;
    store.map_slots[i] = CommentFirstLast{node, comment, comment};
    ++store.map_count;
  } else {
    auto* entry = const_cast<CommentFirstLast*>(existing);
    store.next_comment.data[entry->last] = comment;
    entry->last = comment;
  }
  store.has_comments_bitset.data[node >> 6] |= uint64_t{1} << (node & 63);
  return ErrorCode::none;
}

}  // namespace zelk
