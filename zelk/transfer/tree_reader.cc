// The tree reader: the typed arrays' shapes, then one pass over the node
// records in order (each loaded once, checked against its kind's row of the
// layout table and rebuilt), one pass back down from the root over the
// rebuilt nodes (lists followed, nothing reached twice), then the comments.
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

/// One bit per index, from the call's allocator.
class BitSet {
 public:
  BitSet(Allocator allocator, uint64_t bits) : allocator_(allocator), words_((bits + 63) / 64) {
    if (words_ != 0) {
      words_data_ = static_cast<uint64_t*>(allocator.alloc(words_ * sizeof(uint64_t), alignof(uint64_t)));
      if (words_data_ != nullptr) std::memset(words_data_, 0, words_ * sizeof(uint64_t));
    }
  }
  ~BitSet() {
    if (words_data_ != nullptr) allocator_.free(words_data_, words_ * sizeof(uint64_t));
  }
  BitSet(const BitSet&) = delete;
  BitSet& operator=(const BitSet&) = delete;

  bool failed() const { return words_ != 0 && words_data_ == nullptr; }
  /// Sets bit i; false when it was set already.
  bool setOnce(uint64_t i) {
    uint64_t& word = words_data_[i >> 6];
    uint64_t bit = uint64_t{1} << (i & 63);
    if ((word & bit) != 0) return false;
    word |= bit;
    return true;
  }
  bool test(uint64_t i) const { return ((words_data_[i >> 6] >> (i & 63)) & 1) != 0; }

 private:
  Allocator allocator_;
  uint64_t words_;
  uint64_t* words_data_ = nullptr;
};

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
  ErrorCode walkFromRoot();
  template <uint32_t K>
  bool walkKind(uint32_t i, BitSet& reached, BitSet& named);
  ErrorCode readComments();

  using ReadKind = ErrorCode (Reader::*)(uint32_t, const TransferNode&);
  using WalkKind = bool (Reader::*)(uint32_t, BitSet&, BitSet&);
  template <size_t... K>
  static constexpr std::array<ReadKind, node_kind_count> readTable(std::index_sequence<K...>) {
    return {&Reader::readKind<K>...};
  }
  template <size_t... K>
  static constexpr std::array<WalkKind, node_kind_count> walkTable(std::index_sequence<K...>) {
    return {&Reader::walkKind<K>...};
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
  error = walkFromRoot();
  if (error == ErrorCode::none) error = checkTreeRules(allocator_, tree_);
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
    } else if (child >= i || !field.slot.allowed.contains(tree_.nodes.nodes[child].kind)) {
      // Checked on the rebuilt child, never on the caller's array.
      return false;
    }
    node.words[field.position] = child;
  } else if constexpr (field.form == FieldForm::list) {
    uint32_t start = record.words[field.position];
    uint32_t count = record.words[field.position + 1];
    if (start > tree_.extra.length || count > tree_.extra.length - start) return false;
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

// Children precede their parents, so going down the indices from the root
// meets every parent of a node before the node: a node is reached when a
// reached parent names it, and it is refused when a second one does. The
// same holds for the extra values the reached lists name, which also keeps
// lists from overlapping: a list's entries are visited once in all.
ErrorCode Reader::walkFromRoot() {
  static constexpr std::array<WalkKind, node_kind_count> kWalkers =
      walkTable(std::make_index_sequence<node_kind_count>{});
  const uint32_t n = tree_.nodes.count;
  BitSet reached(allocator_, n);
  BitSet named(allocator_, tree_.extra.length);
  if (reached.failed() || named.failed()) return ErrorCode::out_of_memory;
  (void)reached.setOnce(n - 1);
  for (uint32_t i = n; i-- > 0;) {
    if (!reached.test(i)) continue;
    if (!(this->*kWalkers[static_cast<uint8_t>(tree_.nodes.nodes[i].kind)])(i, reached, named)) {
      return ErrorCode::malformed;
    }
  }
  return ErrorCode::none;
}

template <uint32_t K>
bool Reader::walkKind(uint32_t i, BitSet& reached, BitSet& named) {
  static constexpr const KindLayout& layout = node_layouts[K];
  const Node& node = tree_.nodes.nodes[i];
  auto walkField = [&]<size_t F>(std::integral_constant<size_t, F>) -> bool {
    static constexpr FieldLayout field = layout.fields[F];
    if constexpr (field.form == FieldForm::child) {
      NodeIndex child = node.words[field.position];
      return child == node_none || reached.setOnce(child);
    } else if constexpr (field.form == FieldForm::list) {
      ExtraRange range{node.words[field.position], node.words[field.position + 1]};
      for (uint32_t k = range.start; k < range.start + range.count; ++k) {
        if (!named.setOnce(k)) return false;
        NodeIndex child = tree_.extra.data[k];
        if (child == node_none) {
          if constexpr (!field.holes) return false;
          continue;
        }
        if (child >= i || !field.slot.allowed.contains(tree_.nodes.nodes[child].kind)) return false;
        if (!reached.setOnce(child)) return false;
      }
      return true;
    } else {
      return true;
    }
  };
  return [&]<size_t... F>(std::index_sequence<F...>) { return (walkField(std::integral_constant<size_t, F>{}) && ...); }
  (std::make_index_sequence<layout.field_count>{});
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
    uint8_t placement = (record.flags >> 1) & 3;
    if (placement == 3) return ErrorCode::malformed;
    // The printer writes a comment's text safely whatever it holds; its own
    // position is not read.
    Comment comment{text.start,
                    text.end,
                    0,
                    0,
                    static_cast<uint8_t>(record.flags & 1),
                    placement,
                    static_cast<uint8_t>((record.flags >> 3) & 1),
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
