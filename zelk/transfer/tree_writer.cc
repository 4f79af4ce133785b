// Tree buffer writer. Relies on the node store holding only kinds of the
// node-kind table and on comment chains indexing the tree's comments; a chain
// that does not is cut short rather than followed out of the buffer.
#include "zelk/transfer/tree_writer.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "zelk/transfer/transfer_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk {
namespace {

// Rounds up to a multiple of 4, for example 5 to 8 and 8 to 8. treeBufferSize uses it to count the
// zero bytes that writeTreeBuffer adds after the string pool, so the two sizes agree.
constexpr uint64_t padTo4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

inline void put8(uint8_t* dest, uint64_t& at, uint8_t v) { dest[at++] = v; }
// Writes the word through memcpy in host byte order. The diagnostics section begins each record
// with a one-byte severity, so later words land at unaligned offsets, and memcpy does not need
// alignment.
inline void put32(uint8_t* dest, uint64_t& at, uint32_t v) {
  std::memcpy(dest + at, &v, 4);
  at += 4;
}
inline void putBytes(uint8_t* dest, uint64_t& at, const void* bytes, size_t n) {
  // memcpy with a null pointer is undefined even when the size is zero, and an empty pool or
  // message may have no data pointer. The check skips the copy but still advances the offset by
  // zero.
  if (n != 0) std::memcpy(dest + at, bytes, n);
  at += n;
}

// Without a map, positions stay as byte offsets. writeDiagnostics takes a nullable map for this
// case.
inline uint32_t convert(const PositionMap* map, uint32_t p) { return map != nullptr ? map->position(p) : p; }

// Comments are numbered in one index space: first the tree's own array, then the attachment
// store's extra comments.
uint32_t totalComments(const Tree& tree) { return tree.comment_count + tree.attachments.extra_comments.length; }

const Comment& commentAt(const Tree& tree, uint32_t i) {
  // For example, with comment_count 3, index 4 reads extra_comments[1].
  return i < tree.comment_count ? tree.comments[i] : tree.attachments.extra_comments.data[i - tree.comment_count];
}

// One node's record as it travels: the node record with what its kind does
// not name masked to zero, then the span. Texts and spans are converted
// apart, where the source is not all ASCII.
[[gnu::always_inline]] inline void copyRecord(const Node& node, const KindPacking& p, Span span, uint8_t* out) {
  // Both the record and its keep mask are ten 32-bit words, so masking by whole words covers the
  // record exactly.
  static_assert(sizeof(Node) == 40 && sizeof(p.keep) == 40);
#if defined(__SSE2__)
  const auto* from = reinterpret_cast<const uint8_t*>(&node);
  const auto* keep = reinterpret_cast<const __m128i*>(p.keep);
  // The first 32 bytes are masked in two 16-byte halves. The record is loaded unaligned, but the
  // mask is loaded with an aligned load, so the kind table's keep arrays must be 16-byte aligned.
  for (uint32_t at = 0; at < 32; at += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_and_si128(bytes, _mm_load_si128(keep + at / 16)));
  }
  // The last 8 bytes are masked as one 64-bit value. keep + 8 indexes 32-bit words, so it starts
  // at byte 32, the same offset as in the record.
  uint64_t last, mask;
  std::memcpy(&last, from + 32, 8);
  std::memcpy(&mask, p.keep + 8, 8);
  last &= mask;
  std::memcpy(out + 32, &last, 8);
#else
  uint32_t words[10];
  std::memcpy(words, &node, sizeof words);
  // Without SSE2 the same mask is applied one word at a time.
  for (uint32_t w = 0; w < 10; ++w) words[w] &= p.keep[w];
  std::memcpy(out, words, sizeof words);
#endif
  // The span follows the 40 masked bytes, which completes the 48-byte transfer record.
  std::memcpy(out + 40, &span, 8);
}

void writeNodeSlice(const Node* nodes, const Span* spans, uint32_t begin, uint32_t end, const PositionMap& map,
                    uint8_t* out) {
  if (map.allAscii()) {
    // Byte offsets are UTF-16 units already, and so are string references:
    // records and spans travel as they are.
    for (uint32_t i = begin; i < end; ++i, out += sizeof(TransferNode)) {
      copyRecord(nodes[i], kind_packing[static_cast<uint8_t>(nodes[i].kind)], spans[i], out);
    }
    return;
  }
  // Spans and texts both go through the cursor, which turns byte offsets and string references
  // into UTF-16 units.
  PositionCursor cursor(map);
  for (uint32_t i = begin; i < end; ++i, out += sizeof(TransferNode)) {
    const Node& node = nodes[i];
    const KindPacking& p = kind_packing[static_cast<uint8_t>(node.kind)];
    copyRecord(node, p, Span{cursor.position(spans[i].start), cursor.position(spans[i].end)}, out);
    // Each set bit of text_words marks the first of a text's two words. `texts &= texts - 1`
    // clears the lowest bit on each pass, so 0b101 visits word 0 and then word 2. The converted
    // reference overwrites the masked copy of those two words.
    for (uint32_t texts = p.text_words; texts != 0; texts &= texts - 1) {
      uint32_t w = static_cast<uint32_t>(std::countr_zero(texts));
      StringRef ref = cursor.stringRef({node.words[w], node.words[w + 1]});
      std::memcpy(out + offsetof(TransferNode, words) + 4 * w, &ref, 8);
    }
  }
}

uint64_t writeNodes(const Tree& tree, const PositionMap& map, uint8_t* dest, uint64_t at, Arena* spent) {
  Node* nodes = tree.nodes.nodes;
  Span* spans = tree.nodes.spans;
  uint32_t count = tree.nodes.count;
  // Slices of about 6 MiB of records: few enough discards to cost nothing
  // beside the copy, small enough that little of the tree outlives its copy.
  constexpr uint32_t kSlice = 1u << 17;
  // Comparing count - begin with the slice size avoids begin + kSlice wrapping near 2^32. For
  // example, 300000 records go out as [0,131072), [131072,262144) and [262144,300000).
  for (uint32_t begin = 0; begin < count;) {
    uint32_t end = count - begin > kSlice ? begin + kSlice : count;
    // The offset is computed in 64 bits because count times 48 can pass 4 GiB.
    writeNodeSlice(nodes, spans, begin, end, map, dest + at + uint64_t{begin} * sizeof(TransferNode));
    // A slice's records and spans are discarded only after that slice has been copied, and no
    // later slice reads them.
    if (spent != nullptr) {
      spent->discard(nodes + begin, size_t{end - begin} * sizeof(Node));
      spent->discard(spans + begin, size_t{end - begin} * sizeof(Span));
    }
    begin = end;
  }
  return at + uint64_t{count} * sizeof(TransferNode);
}

// Works in two passes. Every comment is first written as unattached, then the attachment chains
// overwrite the node field of the comments they hold.
uint64_t writeComments(const Tree& tree, const PositionMap& map, uint8_t* dest, uint64_t at) {
  uint32_t total = totalComments(tree);
  TransferComment* out = reinterpret_cast<TransferComment*>(dest + at);  // 4-aligned: after the padded strings
  PositionCursor cursor(map);
  for (uint32_t i = 0; i < total; ++i) {
    const Comment& c = commentAt(tree, i);
    // The zero initialisation leaves every byte the fields do not set at zero in the buffer.
    TransferComment t{};
    t.flags =
        static_cast<uint8_t>(wire::comment_flags::kind.with(c.kind) | wire::comment_flags::placement.with(c.placement) |
                             wire::comment_flags::same_line.with(c.same_line));
    // -1 marks a comment that no node holds; it reads as 0xFFFFFFFF.
    t.node = -1;
    StringRef text = cursor.stringRef({c.text_start, c.text_end});
    t.text_start = text.start;
    t.text_end = text.end;
    t.start = cursor.position(c.start);
    t.end = cursor.position(c.end);
    std::memcpy(out + i, &t, sizeof t);
  }
  // Every comment on a node's chain names that node.
  const CommentAttachmentStore& store = tree.attachments;
  // Every slot of the attachment map is visited, and empty slots carry node_none.
  for (uint32_t s = 0; s < store.map_capacity; ++s) {
    const CommentFirstLast& entry = store.map_slots[s];
    if (entry.node == node_none) continue;
    uint32_t c = entry.first;
    // The walk stops at any index at or past total, and after total steps. A chain that loops back
    // on itself therefore still ends, with each comment on it written at most total times.
    for (uint32_t steps = 0; c < total && steps < total; ++steps) {
      int32_t node = static_cast<int32_t>(entry.node);
      // Only the 4-byte node field is overwritten; the rest of the record from the first pass
      // stays as it was.
      std::memcpy(reinterpret_cast<uint8_t*>(out + c) + offsetof(TransferComment, node), &node, 4);
      // A comment with no entry in next_comment ends its chain.
      c = c < store.next_comment.length ? store.next_comment.data[c] : comment_chain_end;
    }
  }
  return at + uint64_t{total} * sizeof(TransferComment);
}

uint64_t writeTokens(const Tree& tree, const PositionMap& map, uint8_t* dest, uint64_t at) {
  static_assert(sizeof(Token) == sizeof(TransferToken));
  static_assert(offsetof(Token, kind) == offsetof(TransferToken, kind) &&
                offsetof(Token, flags) == offsetof(TransferToken, flags));
  size_t bytes = size_t{tree.token_count} * sizeof(Token);
  if (bytes == 0) return at;
  // The static asserts pin the two token layouts together, so the whole array is copied at once.
  std::memcpy(dest + at, tree.tokens, bytes);
  if (!map.allAscii()) {
    PositionCursor cursor(map);
    for (uint32_t i = 0; i < tree.token_count; ++i) {
      // The start and end of each copied record are replaced by their UTF-16 positions, written
      // over its first 8 bytes.
      uint32_t se[2] = {cursor.position(tree.tokens[i].start), cursor.position(tree.tokens[i].end)};
      std::memcpy(dest + at + uint64_t{i} * sizeof(Token), se, 8);
    }
  }
  return at + bytes;
}

}  // namespace

// Must mirror writeDiagnostics byte for byte. The 18 bytes are severity 1 + start 4 + end 4 +
// message length 4 + hint flag 1 + label count 4. A hint adds a 4-byte length and its text, and
// each label adds start, end and length (12) and its text. A 10-byte message with no hint or
// labels takes 28 bytes.
uint64_t diagnosticsSize(const Diagnostic* diagnostics, uint32_t count) {
  uint64_t size = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const Diagnostic& d = diagnostics[i];
    size += 18 + uint64_t{d.message.size()};
    if (d.hint.data() != nullptr) size += 4 + uint64_t{d.hint.size()};
    for (uint32_t l = 0; l < d.label_count; ++l) size += 12 + uint64_t{d.labels[l].text.size()};
  }
  return size;
}

uint64_t treeBufferSize(const Tree& tree, bool with_tree_sections) {
  // The string pool is counted padded to 4, matching the zero bytes that writeTreeBuffer appends.
  // Extra data is counted as 4-byte words.
  uint64_t size = sizeof(TransferHeader) + padTo4(tree.strings.bytes.length) +
                  diagnosticsSize(tree.diagnostics.data, tree.diagnostics.length);
  if (with_tree_sections) {
    size += uint64_t{tree.nodes.count} * sizeof(TransferNode) + uint64_t{tree.extra.length} * 4 +
            uint64_t{totalComments(tree)} * sizeof(TransferComment) + uint64_t{tree.token_count} * sizeof(Token);
  }
  return size;
}

uint64_t writeTreeBuffer(const Tree& tree, const PositionMap& map, uint8_t* dest, bool with_tree_sections,
                         Arena* spent) {
  uint32_t comments = totalComments(tree);
  TransferHeader h{};
  // Counts of the sections left out are zero, while the string bytes and diagnostics are always
  // counted, so a reader can size each section from the header alone.
  h.node_count = with_tree_sections ? tree.nodes.count : 0;
  h.extra_count = with_tree_sections ? tree.extra.length : 0;
  h.string_bytes = tree.strings.bytes.length;
  h.utf16_length = map.utf16_length;
  h.comment_count = with_tree_sections ? comments : 0;
  h.token_count = with_tree_sections ? tree.token_count : 0;
  h.diagnostic_count = tree.diagnostics.length;
  h.root = tree.root;
  // has_comments reflects the tree even when the comment section is not written. comments_attached
  // is set when the attachment map holds any entry.
  h.flags = wire::transfer_flags::is_typescript.with(isTypeScript(tree.language)) |
            wire::transfer_flags::comments_attached.with(tree.attachments.map_count != 0) |
            wire::transfer_flags::has_comments.with(comments != 0);
  uint64_t at = 0;
  putBytes(dest, at, &h, sizeof h);

  if (with_tree_sections) {
    at = writeNodes(tree, map, dest, at, spent);
    putBytes(dest, at, tree.extra.data, size_t{tree.extra.length} * 4);
  }
  putBytes(dest, at, tree.strings.bytes.data, tree.strings.bytes.length);
  while ((at & 3) != 0) put8(dest, at, 0);
  if (with_tree_sections) {
    at = writeComments(tree, map, dest, at);
    at = writeTokens(tree, map, dest, at);
  }
  // The map is passed so that diagnostic positions are converted like every other position.
  return writeDiagnostics(dest, at, tree.diagnostics.data, tree.diagnostics.length, &map);
}

uint64_t writeDiagnostics(uint8_t* dest, uint64_t at, const Diagnostic* diagnostics, uint32_t count,
                          const PositionMap* map) {
  for (uint32_t i = 0; i < count; ++i) {
    const Diagnostic& d = diagnostics[i];
    // Only the low two bits of severity are written, in a single byte.
    put8(dest, at, d.severity & 3);
    put32(dest, at, convert(map, d.span.start));
    put32(dest, at, convert(map, d.span.end));
    put32(dest, at, static_cast<uint32_t>(d.message.size()));
    putBytes(dest, at, d.message.data(), d.message.size());
    // A hint counts as present whenever its data pointer is set. An empty but non-null hint
    // therefore writes flag 1 and length 0, and diagnosticsSize counts it the same way.
    bool has_hint = d.hint.data() != nullptr;
    put8(dest, at, has_hint ? 1 : 0);
    if (has_hint) {
      put32(dest, at, static_cast<uint32_t>(d.hint.size()));
      putBytes(dest, at, d.hint.data(), d.hint.size());
    }
    put32(dest, at, d.label_count);
    for (uint32_t l = 0; l < d.label_count; ++l) {
      const DiagnosticLabel& label = d.labels[l];
      put32(dest, at, convert(map, label.span.start));
      put32(dest, at, convert(map, label.span.end));
      put32(dest, at, static_cast<uint32_t>(label.text.size()));
      putBytes(dest, at, label.text.data(), label.text.size());
    }
  }
  return at;
}

}  // namespace zelk
