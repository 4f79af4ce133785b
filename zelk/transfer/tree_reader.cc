// The tree reader: the typed arrays' shapes, then one pass over the node
// records in order (each loaded once, checked against its kind's row of the
// layout table and rebuilt), the rules walk back down from the root over the
// rebuilt nodes (tree_rules.cc: lists followed, nothing reached twice), then
// the comments.
#include "zelk/transfer/tree_reader.h"

#include <array>
#include <cstring>
#include <utility>

#include "zelk/transfer/read_back.h"
#include "zelk/transfer/transfer_format.h"
#include "zelk/transfer/tree_rules.h"
#include "zelk/lexer/char_classes.h"
#include "zelk/lexer/token_enums.h"
#include "zelk/lexer/token_texts.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

constexpr uint32_t kCommentRecordBytes = sizeof(TransferComment);
constexpr uint32_t kNodeRecordBytes = sizeof(TransferNode);

NumericBase baseOfToken(TokenKind kind) { return enumFromToken<NumericBase>(kind); }

/// Whether the text is a name of ASCII letters, digits, `$` and `_` not
/// starting with a digit: the common case of the identifier rule, which
/// such a name always follows.
bool isPlainAsciiName(std::string_view text) {
  if (text.empty() || !isAsciiIdentStart(static_cast<uint8_t>(text[0]))) return false;
  uint8_t all = ascii_ident_part;
  for (size_t k = 1; k < text.size(); ++k) all &= kAsciiIdent[static_cast<uint8_t>(text[k])];
  return all != 0;
}

/// Whether the text is a plain decimal number, "0" or digits not starting
/// with 0, with at most a fraction of digits: the common case of the number
/// rule, which such a text always follows, in base decimal.
bool isPlainDecimal(std::string_view text) {
  size_t i = 0;
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  if (text[0] == '0') {
    i = 1;
  } else {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  }
  if (i == text.size()) return true;
  if (text[i] != '.' || i + 1 == text.size()) return false;
  for (++i; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

class Reader {
 public:
  Reader(Allocator allocator, Tree& tree, const TransferArrays& arrays)
      : allocator_(allocator), tree_(tree), arrays_(arrays) {}
  ~Reader() { freeReversePositionTable(allocator_, table_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  ErrorCode read();

 private:
  ErrorCode readNode(uint32_t i);
  template <uint32_t K>
  ErrorCode readKind(uint32_t i, const TransferNode& record);
  template <uint32_t K, uint32_t F>
  bool readField(uint32_t i, const TransferNode& record, Node& node);
  ErrorCode readText(const FieldLayout& field, const TransferNode& record, Node& node);
  ErrorCode readComments();

  using ReadKind = ErrorCode (Reader::*)(uint32_t, const TransferNode&);
  template <size_t... K>
  static constexpr std::array<ReadKind, node_kind_count> readTable(std::index_sequence<K...>) {
    return {&Reader::readKind<K>...};
  }

  Allocator allocator_;
  Tree& tree_;
  const TransferArrays& arrays_;
  ReversePositionTable table_;
  ReaderContext strings_;
};

ErrorCode Reader::read() {
  const uint64_t n = arrays_.node_count;
  const uint64_t e = arrays_.extra_count;
  const uint64_t s = arrays_.string_count;
  if (n == 0 || n > 0xFFFFFFFEu || e > 0xFFFFFFFEu) return ErrorCode::malformed;
  if (arrays_.comment_count > 0xFFFFFFFEu) return ErrorCode::malformed;
  // Every pool reference must fit in a u32.
  if (uint64_t{tree_.source_length} + 3 * s > 0xFFFFFFFFu) return ErrorCode::malformed;

  // Sized before any node is read: the loop appends without growing.
  ErrorCode error = tree_.strings.bytes.reserve(tree_.arena, 3 * s, 128);
  if (error != ErrorCode::none) return error;
  error = buildReversePositionTable(allocator_, tree_.source, tree_.source_length, &table_);
  if (error != ErrorCode::none) return error;
  error = ensureExtraCapacity(tree_, e);
  if (error != ErrorCode::none) return error;
  if (e != 0) std::memcpy(tree_.extra.data, arrays_.extra, static_cast<size_t>(e) * sizeof(uint32_t));
  tree_.extra.length = static_cast<uint32_t>(e);
  uint64_t capacity = n + n / 2 + 2;
  error = reserveNodes(tree_, capacity > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(capacity));
  if (error != ErrorCode::none) return error;

  strings_ = ReaderContext{arrays_.strings, s, &tree_.strings.bytes, tree_.source_length};
  for (uint32_t i = 0; i < n; ++i) {
    error = readNode(i);
    if (error != ErrorCode::none) return error;
  }
  tree_.root = static_cast<NodeIndex>(n - 1);
  error = checkTreeRules(allocator_, tree_);
  if (error != ErrorCode::none) return error;
  return readComments();
}

ErrorCode Reader::readText(const FieldLayout& field, const TransferNode& record, Node& node) {
  StringRef ref;
  ErrorCode error = appendUtf16Slice(strings_, record.words[field.position], record.words[field.position + 1], &ref);
  if (error != ErrorCode::none) return error;
  std::string_view text = textOf(tree_, ref);
  if (field.text_rule == TextRule::number) {
    // A number's base is written beside its text; they must agree, or
    // minified output would read the digits in the wrong base.
    if (isPlainDecimal(text)) {
      if (fields::numeric_literal::base.get(node) != NumericBase::decimal) return ErrorCode::malformed;
    } else {
      TokenKind kind = numericLiteralKind(text);
      if (kind == 0 || baseOfToken(kind) != fields::numeric_literal::base.get(node)) return ErrorCode::malformed;
    }
  } else if (field.text_rule == TextRule::written) {
    // Transcoded from UTF-16, the text is UTF-8 but for lone surrogates.
    if (hasLoneSurrogate(text)) return ErrorCode::malformed;
  } else if (!(field.text_rule == TextRule::identifier && isPlainAsciiName(text)) &&
             !followsTextRule(field.text_rule, text)) {
    return ErrorCode::malformed;
  }
  node.words[field.position] = ref.start;
  node.words[field.position + 1] = ref.end;
  return ErrorCode::none;
}

ErrorCode Reader::readNode(uint32_t i) {
  // Each kind's row of the layout table is turned into code of its own: the
  // fields, their words and the kinds they accept are constants there.
  static constexpr std::array<ReadKind, node_kind_count> kReaders =
      readTable(std::make_index_sequence<node_kind_count>{});
  // The records are read in order, each once: the one eight ahead is
  // fetched meanwhile (past the last record the address is only a hint).
  __builtin_prefetch(
      reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(arrays_.nodes) + (uint64_t{i} + 8) * kNodeRecordBytes));
  TransferNode record;
  std::memcpy(&record, arrays_.nodes + uint64_t{i} * kNodeRecordBytes, kNodeRecordBytes);
  if (record.kind >= node_kind_count) return ErrorCode::malformed;
  return (this->*kReaders[record.kind])(i, record);
}

template <uint32_t K, uint32_t F>
[[gnu::always_inline]] inline bool Reader::readField(uint32_t i, const TransferNode& record, Node& node) {
  static constexpr FieldLayout field = node_layouts[K].fields[F];
  if constexpr (field.form == FieldForm::child) {
    NodeIndex child = record.words[field.position];
    if (child == node_none) {
      if constexpr (!field.or_none) return false;
    } else if (child >= i || !field.slot.accepted.contains(tree_.nodes.nodes[child].kind)) {
      // Checked on the rebuilt child, never on the caller's array; against
      // what the slot's class accepts in a tree without errors.
      return false;
    }
    node.words[field.position] = child;
  } else if constexpr (field.form == FieldForm::list) {
    uint32_t start = record.words[field.position];
    uint32_t count = record.words[field.position + 1];
    if (start > tree_.extra.length || count > tree_.extra.length - start) return false;
    // Its entries are earlier nodes of the kinds the slot accepts, or holes.
    const uint32_t* entries = tree_.extra.data + start;
    for (uint32_t k = 0; k < count; ++k) {
      NodeIndex child = entries[k];
      if (child == node_none) {
        if constexpr (!field.holes) return false;
      } else if (child >= i || !field.slot.accepted.contains(tree_.nodes.nodes[child].kind)) {
        return false;
      }
    }
    node.words[field.position] = start;
    node.words[field.position + 1] = count;
  } else if constexpr (field.form == FieldForm::text) {
    // A program's hashbang words mean something only with its flag.
    if constexpr (K == static_cast<uint32_t>(NodeKind::program)) {
      if (!fields::program::has_hashbang.get(node)) return true;
    }
    return readText(field, record, node) == ErrorCode::none;
  } else {
    // Only a field whose bits can hold more than its values is checked.
    if constexpr (field.max_value < (1u << field.transfer_width) - 1) {
      if (byteFieldValue(node, field) > field.max_value) return false;
    }
  }
  return true;
}

template <uint32_t K>
ErrorCode Reader::readKind(uint32_t i, const TransferNode& record) {
  static constexpr const KindLayout& layout = node_layouts[K];
  constexpr auto kind = static_cast<NodeKind>(K);
  // Words the kind does not use stay 0, so a reader that takes a field of
  // the wrong kind finds empty lists and texts.
  Node node = makeNode(kind);
  node.flags = static_cast<uint16_t>(record.flags & flagsMask(layout));
  const bool ok = [&]<size_t... F>(std::index_sequence<F...>) { return (readField<K, F>(i, record, node) && ...); }
  (std::make_index_sequence<layout.field_count>{});
  if (!ok) return ErrorCode::malformed;
  // Without its flag an import has no phase, whatever the phase bit says.
  if constexpr (kind == NodeKind::import_expression) {
    if (!fields::import_expression::has_phase.get(node)) fields::import_expression::phase.set(node, ImportPhase{});
  } else if constexpr (kind == NodeKind::import_declaration) {
    if (!fields::import_declaration::has_phase.get(node)) fields::import_declaration::phase.set(node, ImportPhase{});
  }
  NodeResult appended = appendNode(tree_, node, readBackSpan(table_, record.start, record.end));
  return appended.failed() ? appended.error() : ErrorCode::none;
}

ErrorCode Reader::readComments() {
  const uint64_t m = arrays_.comment_count;
  if (m == 0) return ErrorCode::none;
  CommentAttachmentStore& store = tree_.attachments;
  ErrorCode error = store.extra_comments.reserve(tree_.arena, m, 32);
  if (error != ErrorCode::none) return error;
  for (uint32_t c = 0; c < m; ++c) {
    TransferComment record;
    std::memcpy(&record, arrays_.comments + uint64_t{c} * kCommentRecordBytes, kCommentRecordBytes);
    auto node = static_cast<uint32_t>(record.node);  // -1, no node, is refused too
    if (node >= tree_.nodes.count) return ErrorCode::malformed;
    StringRef text;
    error = appendUtf16Slice(strings_, record.text_start, record.text_end, &text);
    if (error != ErrorCode::none) return error;
    // A comment's text is written as it is: no escape could hold a lone
    // surrogate.
    if (hasLoneSurrogate(textOf(tree_, text))) return ErrorCode::malformed;
    auto placement = static_cast<uint8_t>(wire::comment_flags::placement.of(record.flags));
    if (placement > placement_dangling) return ErrorCode::malformed;
    // Nothing stands before a hashbang.
    const Node& attached = tree_.nodes.nodes[node];
    if (placement == placement_leading && attached.kind == NodeKind::program &&
        fields::program::has_hashbang.get(attached)) {
      return ErrorCode::malformed;
    }
    // The printer writes a comment's text safely whatever else it holds; its
    // own position is not read.
    Comment comment{text.start,
                    text.end,
                    0,
                    0,
                    static_cast<uint8_t>(wire::comment_flags::kind.of(record.flags)),
                    placement,
                    static_cast<uint8_t>(wire::comment_flags::same_line.of(record.flags)),
                    0};
    uint32_t index = tree_.comment_count + store.extra_comments.length;
    error = store.extra_comments.push(tree_.arena, comment);
    if (error == ErrorCode::none) error = storeCommentAttachment(store, tree_.arena, node, index);
    if (error != ErrorCode::none) return error;
  }
  return ErrorCode::none;
}

struct ArrayShape {
  uint32_t record_bytes;
  uint32_t alignment;
};
constexpr ArrayShape kShapes[4] = {{kNodeRecordBytes, 4}, {4, 4}, {kCommentRecordBytes, 4}, {2, 2}};

}  // namespace

ErrorCode setTransferArray(TransferArrays& arrays, uint32_t which, uint32_t element_bytes, uint64_t length,
                           const void* data) {
  const uint8_t** views[4] = {&arrays.nodes, &arrays.extra, &arrays.comments, &arrays.strings};
  uint64_t* counts[4] = {&arrays.node_count, &arrays.extra_count, &arrays.comment_count, &arrays.string_count};
  // The element type only sizes the view; the bytes are read as the records
  // say.
  if (which > 3 || (element_bytes != 4 && element_bytes != 2) || length > UINT64_MAX / 4) return ErrorCode::malformed;
  uint64_t bytes = length * element_bytes;
  const ArrayShape shape = kShapes[which];
  if (bytes % shape.record_bytes != 0) return ErrorCode::malformed;
  if (length != 0 && (data == nullptr || reinterpret_cast<uintptr_t>(data) % shape.alignment != 0)) {
    return ErrorCode::malformed;
  }
  *views[which] = length == 0 ? nullptr : static_cast<const uint8_t*>(data);
  *counts[which] = bytes / shape.record_bytes;
  return ErrorCode::none;
}

ErrorCode decodeTransferTree(Tree& tree, Allocator allocator, const TransferArrays& arrays, const char* source,
                             uint32_t source_length, SourceType source_type, Language language) {
  initTree(tree, allocator, source, source_length);
  tree.source_type = source_type;
  tree.language = language;
  ErrorCode error = decodeTree(allocator, tree, arrays);
  if (error != ErrorCode::none) releaseTree(tree);
  return error;
}

ErrorCode decodeTree(Allocator allocator, Tree& tree, const TransferArrays& arrays) {
  Reader reader(allocator, tree, arrays);
  return reader.read();
}

}  // namespace zelk
