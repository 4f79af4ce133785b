// The node store, the extra list and the tree's lifetime.
#include "zelk/tree/tree.h"

#include <cstring>

namespace zelk {
namespace {

constexpr size_t kNodeSlotBytes = sizeof(Node) + sizeof(Span);
static_assert(alignof(Node) == 4 && alignof(Span) == 4, "one 4-byte aligned block holds both arrays");

// Copies `bytes` from `from` (an allocation of `arena` that is dead once
// copied) to `to` a slice at a time, discarding each slice once copied.
void moveDiscarding(Arena& arena, void* to, void* from, size_t bytes) {
  constexpr size_t kSlice = size_t{4} << 20;
  auto* out = static_cast<char*>(to);
  auto* in = static_cast<char*>(from);
  while (bytes != 0) {
    size_t n = bytes < kSlice ? bytes : kSlice;
    std::memcpy(out, in, n);
    if (n == kSlice) arena.discard(in, n);
    out += n;
    in += n;
    bytes -= n;
  }
}

// Moves the store into a new block of `capacity` slots. The old block is
// abandoned in the arena (it is never the most recent allocation once the
// new one exists), and its pages go back as they are copied: a store that
// outgrew its presize never has two full copies resident.
ErrorCode moveNodeStore(Tree& tree, uint32_t capacity) {
  NodeStore& store = tree.nodes;
  if (uint64_t{capacity} * kNodeSlotBytes > SIZE_MAX / 2) return ErrorCode::out_of_memory;
  void* block = tree.arena.alloc(size_t{capacity} * kNodeSlotBytes, 4);
  if (block == nullptr) return ErrorCode::out_of_memory;
  Node* nodes = static_cast<Node*>(block);
  Span* spans = reinterpret_cast<Span*>(static_cast<char*>(block) + size_t{capacity} * sizeof(Node));
  moveDiscarding(tree.arena, nodes, store.nodes, size_t{store.count} * sizeof(Node));
  moveDiscarding(tree.arena, spans, store.spans, size_t{store.count} * sizeof(Span));
  if (store.nodes != nullptr) tree.arena.discard(store.nodes, size_t{store.capacity} * kNodeSlotBytes);
  store.nodes = nodes;
  store.spans = spans;
  store.capacity = capacity;
  return ErrorCode::none;
}

}  // namespace

void initTree(Tree& tree, Allocator allocator, const char* source, uint32_t source_length) {
  tree.nodes = NodeStore{};
  tree.extra = ArenaList<uint32_t>{};
  tree.diagnostics = ArenaList<Diagnostic>{};
  tree.comments = nullptr;
  tree.comment_count = 0;
  tree.attachments = CommentAttachmentStore{};
  tree.tokens = nullptr;
  tree.token_count = 0;
  tree.arena = Arena(allocator);
  tree.source = source;
  tree.source_length = source_length;
  tree.strings = StringPool{};
  tree.strings.base = source;
  tree.strings.base_length = source_length;
  tree.root = node_none;
  tree.source_type = SourceType::script;
  tree.language = Language::js;
}

NodeResult appendNodeGrowing(Tree& tree, const Node& node, Span span) {
  NodeStore& store = tree.nodes;
  if (store.count >= store.capacity) {
    // node_none must never be a real index.
    if (store.count >= node_none - 1) return NodeResult::failure(ErrorCode::out_of_memory);
    ErrorCode e = moveNodeStore(tree, grownNodeCapacity(store.count));
    if (e != ErrorCode::none) return NodeResult::failure(e);
  }
  NodeIndex index = store.count;
  store.nodes[index] = node;
  store.spans[index] = span;
  store.count = index + 1;
  return NodeResult::node(index);
}

ErrorCode reserveNodes(Tree& tree, uint32_t capacity) {
  if (capacity <= tree.nodes.capacity) return ErrorCode::none;
  return moveNodeStore(tree, capacity);
}

ErrorCode ensureExtraCapacity(Tree& tree, uint64_t additional) {
  uint64_t needed = uint64_t{tree.extra.length} + additional;
  // Ranges hold 32-bit starts: the list cannot outgrow them.
  if (needed < additional || needed > 0xFFFFFFFFu) return ErrorCode::out_of_memory;
  return tree.extra.reserve(tree.arena, needed, 32);
}

void releaseTree(Tree& tree) {
  tree.arena.release();
  Allocator allocator = tree.arena.child();
  const char* source = tree.source;
  uint32_t length = tree.source_length;
  initTree(tree, allocator, source, length);
}

}  // namespace zelk
