// Test-only: the transfer input of a tree.
#include "zelk/testing/transfer_input.h"

#include <cstring>
#include <string>
#include <string_view>

#include "zelk/transfer/position_map.h"
#include "zelk/transfer/transfer_format.h"
#include "zelk/transfer/tree_writer.h"

namespace zelk::testing {
namespace {

/// UTF-8 as JavaScript reads it back: a three-byte surrogate form is the
/// surrogate unit itself.
std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<uint8_t>(text[i]);
    // Yields the low six payload bits of the continuation byte k places after the lead byte; the
    // branches below mask the lead byte's own bits.
    auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(text[i + k]) & 0x3F); };
    uint32_t cp;
    size_t n;
    // The lead byte alone picks the sequence length: below 0x80 one byte, below 0xE0 two, below
    // 0xF0 three, otherwise four.
    if (b < 0x80) {
      cp = b, n = 1;
    } else if (b < 0xE0) {
      cp = ((b & 0x1Fu) << 6) | at(1), n = 2;
    } else if (b < 0xF0) {
      cp = ((b & 0x0Fu) << 12) | (at(1) << 6) | at(2), n = 3;
    } else {
      cp = ((b & 0x07u) << 18) | (at(1) << 12) | (at(2) << 6) | at(3), n = 4;
    }
    // Code points past the basic plane become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
    // giving 0xD800 + 0x3D = 0xD83D, then 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
  return out;
}

}  // namespace

TransferArrays TransferInput::arrays() const {
  TransferArrays a;
  a.nodes = nodes.data();
  // Nodes and comments are byte vectors, so their counts divide by the record size. Extra and
  // strings are typed vectors whose sizes already count words and UTF-16 units.
  a.node_count = nodes.size() / sizeof(TransferNode);
  a.extra = reinterpret_cast<const uint8_t*>(extra.data());
  a.extra_count = extra.size();
  a.comments = comments.data();
  a.comment_count = comments.size() / sizeof(TransferComment);
  a.strings = reinterpret_cast<const uint8_t*>(strings.data());
  a.string_count = strings.size();
  return a;
}

TransferInput transferInputOf(const Tree& tree) {
  Arena arena(heapAllocator());
  PositionMap map;
  TransferInput input;
  // Without a position map no buffer is written, so the caller gets an input whose vectors are all
  // empty.
  if (buildPositionMap(arena, tree.source, tree.source_length, &map) != ErrorCode::none) {
    arena.release();
    return input;
  }
  // Both calls pass the same flag, so the buffer is exactly as large as the write fills.
  std::vector<uint8_t> buffer(treeBufferSize(tree, true));
  writeTreeBuffer(tree, map, buffer.data(), true);
  TransferHeader header;
  std::memcpy(&header, buffer.data(), sizeof header);
  // The sections follow the header in order: node records, extra words of four bytes each, the
  // string pool padded up to four bytes (5 bytes take 8), then comment records.
  const uint8_t* nodes = buffer.data() + sizeof header;
  const uint8_t* extra = nodes + uint64_t{header.node_count} * sizeof(TransferNode);
  const uint8_t* pool = extra + uint64_t{header.extra_count} * 4;
  const uint8_t* comments = pool + ((header.string_bytes + 3) & ~3u);
  // Buffer text ranges below utf16_length count UTF-16 units of the source, so the source is
  // converted once for slicing.
  const std::u16string source = toUtf16({tree.source, tree.source_length});

  // Rewrites a text range in place to a fresh range of input.strings. A range inside the source is
  // sliced from the UTF-16 source. A range past it is a UTF-8 byte range of the pool, offset by
  // utf16_length: with 10, [12, 15) reads pool bytes 2 to 5. An empty range still appends, giving
  // an empty range at the current end.
  auto addText = [&](uint32_t& start, uint32_t& end) {
    std::u16string text;
    if (start < end) {
      if (start < header.utf16_length) {
        text = source.substr(start, end - start);
      } else {
        text = toUtf16({reinterpret_cast<const char*>(pool) + (start - header.utf16_length), end - start});
      }
    }
    StringRef ref = input.appendText(text);
    start = ref.start;
    end = ref.end;
  };

  input.nodes.assign(nodes, extra);
  for (uint32_t i = 0; i < header.node_count; ++i) {
    TransferNode record;
    std::memcpy(&record, input.nodes.data() + uint64_t{i} * sizeof record, sizeof record);
    const KindLayout& layout = kindLayout(static_cast<NodeKind>(record.kind));
    // Every kind but program has its text fields moved. A program's text fields move only when it
    // has a hashbang; otherwise they keep the buffer's values.
    bool hashbang =
        record.kind != static_cast<uint8_t>(NodeKind::program) || fields::program::has_hashbang.get(nodeAt(tree, i));
    for (uint32_t f = 0; f < layout.field_count; ++f) {
      const FieldLayout& field = layout.fields[f];
      if (field.form == FieldForm::text && hashbang)
        addText(record.words[field.position], record.words[field.position + 1]);
    }
    std::memcpy(input.nodes.data() + uint64_t{i} * sizeof record, &record, sizeof record);
  }
  input.extra.resize(header.extra_count);
  if (header.extra_count != 0) std::memcpy(input.extra.data(), extra, uint64_t{header.extra_count} * 4);
  for (uint32_t c = 0; c < header.comment_count; ++c) {
    TransferComment record;
    std::memcpy(&record, comments + uint64_t{c} * sizeof record, sizeof record);
    // Records with node -1 are left out, so commentCount can be lower than header.comment_count.
    if (record.node == -1) continue;
    addText(record.text_start, record.text_end);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    input.comments.insert(input.comments.end(), bytes, bytes + sizeof record);
  }
  freePositionMap(map, arena);
  arena.release();
  return input;
}

Node TransferInput::node(uint32_t i) const {
  TransferNode record;
  std::memcpy(&record, nodes.data() + uint64_t{i} * sizeof record, sizeof record);
  Node n = makeNode(static_cast<NodeKind>(record.kind));
  unpackTransferFlags(n, record.flags);
  for (uint32_t w = 0; w < transfer_word_count; ++w) n.words[w] = record.words[w];
  return n;
}

void TransferInput::setNode(uint32_t i, const Node& n) {
  TransferNode record;
  // The stored record is read first so that any bytes Node does not carry, such as the span,
  // survive the write.
  std::memcpy(&record, nodes.data() + uint64_t{i} * sizeof record, sizeof record);
  record.kind = static_cast<uint8_t>(n.kind);
  record.flags = packTransferFlags(n);
  for (uint32_t w = 0; w < transfer_word_count; ++w) record.words[w] = n.words[w];
  std::memcpy(nodes.data() + uint64_t{i} * sizeof record, &record, sizeof record);
}

std::vector<uint32_t> TransferInput::nodesOf(NodeKind kind) const {
  std::vector<uint32_t> found;
  for (uint32_t i = 0; i < nodeCount(); ++i) {
    // The first byte of each record is compared as its kind, without copying the record out.
    if (nodes[uint64_t{i} * sizeof(TransferNode)] == static_cast<uint8_t>(kind)) found.push_back(i);
  }
  return found;
}

StringRef TransferInput::appendText(std::u16string_view text) {
  // Offsets count UTF-16 units: with four units stored, appending "ab" returns [4, 6), and empty
  // text returns an empty range at the end.
  StringRef ref{static_cast<uint32_t>(strings.size()), static_cast<uint32_t>(strings.size() + text.size())};
  strings.insert(strings.end(), text.begin(), text.end());
  return ref;
}

std::u16string TransferInput::text(StringRef ref) const {
  // An empty, reversed or out-of-bounds range reads as the empty string.
  if (ref.start >= ref.end || ref.end > strings.size()) return {};
  return std::u16string(strings.begin() + ref.start, strings.begin() + ref.end);
}

TransferComment TransferInput::comment(uint32_t c) const {
  TransferComment record;
  std::memcpy(&record, comments.data() + uint64_t{c} * sizeof record, sizeof record);
  return record;
}

void TransferInput::setComment(uint32_t c, const TransferComment& record) {
  std::memcpy(comments.data() + uint64_t{c} * sizeof record, &record, sizeof record);
}

void TransferInput::addComment(uint32_t node, std::u16string_view text, bool block, CommentPlacement placement,
                               bool same_line) {
  TransferComment record{};
  // The three flag fields are packed into one byte: kind from block, then placement and same_line.
  record.flags = static_cast<uint8_t>(wire::comment_flags::kind.with(block ? comment_block : comment_line) |
                                      wire::comment_flags::placement.with(placement) |
                                      wire::comment_flags::same_line.with(same_line));
  record.node = static_cast<int32_t>(node);
  StringRef ref = appendText(text);
  record.text_start = ref.start;
  record.text_end = ref.end;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  comments.insert(comments.end(), bytes, bytes + sizeof record);
}

}  // namespace zelk::testing
