// The tree reader: the typed arrays' shapes, then one pass over the node
// records in order (each loaded once, checked against its kind's row of the
// layout table and rebuilt), one pass back down from the root over the
// rebuilt nodes (lists followed, nothing reached twice), then the comments.
#include "zelk/binding/tree_reader.h"

#include <cstring>

#include "zelk/binding/read_back.h"
#include "zelk/binding/transfer_format.h"
#include "zelk/binding/tree_rules.h"
#include "zelk/lexer/token_texts.h"
#include "zelk/parser/token_enums.h"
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
  ErrorCode readText(const FieldLayout& field, const TransferNode& record, Node& node);
  ErrorCode walkFromRoot();
  ErrorCode readComments();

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
  if (!followsTextRule(field.text_rule, text)) return ErrorCode::malformed;
  // A number's base is written beside its text; they must agree, or
  // minified output would read the digits in the wrong base.
  if (field.text_rule == TextRule::number &&
      baseOfToken(numericLiteralKind(text)) != fields::numeric_literal::base.get(node)) {
    return ErrorCode::malformed;
  }
  node.words[field.position] = ref.start;
  node.words[field.position + 1] = ref.end;
  return ErrorCode::none;
}

ErrorCode Reader::readNode(uint32_t i) {
  TransferNode record;
  std::memcpy(&record, arrays_.nodes + uint64_t{i} * kNodeRecordBytes, kNodeRecordBytes);
  if (record.kind >= node_kind_count) return ErrorCode::malformed;
  const auto kind = static_cast<NodeKind>(record.kind);
  // Words the kind does not use stay 0, so a reader that takes a field of
  // the wrong kind finds empty lists and texts.
  Node node = makeNode(kind);
  unpackTransferFlags(node, record.flags);
  // A program's hashbang words mean something only with its flag.
  const bool hashbang_absent = kind == NodeKind::program && !fields::program::has_hashbang.get(node);

  const KindLayout& layout = kindLayout(kind);
  for (uint32_t f = 0; f < layout.field_count; ++f) {
    const FieldLayout& field = layout.fields[f];
    switch (field.form) {
      case FieldForm::child: {
        NodeIndex child = record.words[field.position];
        if (child == node_none) {
          if (!field.or_none) return ErrorCode::malformed;
        } else if (child >= i || !field.allowed.contains(tree_.nodes.nodes[child].kind)) {
          // Checked on the rebuilt child, never on the caller's array.
          return ErrorCode::malformed;
        }
        node.words[field.position] = child;
        break;
      }
      case FieldForm::list: {
        uint32_t start = record.words[field.position];
        uint32_t count = record.words[field.position + 1];
        if (start > tree_.extra.length || count > tree_.extra.length - start) return ErrorCode::malformed;
        node.words[field.position] = start;
        node.words[field.position + 1] = count;
        break;
      }
      case FieldForm::text: {
        if (hashbang_absent) break;
        ErrorCode error = readText(field, record, node);
        if (error != ErrorCode::none) return error;
        break;
      }
      case FieldForm::byte:
        if (byteFieldValue(node, field) > field.max_value) return ErrorCode::malformed;
        break;
    }
  }
  // Without its flag an import has no phase, whatever the phase bit says.
  if (kind == NodeKind::import_expression && !fields::import_expression::has_phase.get(node)) {
    fields::import_expression::phase.set(node, ImportPhase{});
  } else if (kind == NodeKind::import_declaration && !fields::import_declaration::has_phase.get(node)) {
    fields::import_declaration::phase.set(node, ImportPhase{});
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
  const uint32_t n = tree_.nodes.count;
  BitSet reached(allocator_, n);
  BitSet named(allocator_, tree_.extra.length);
  if (reached.failed() || named.failed()) return ErrorCode::out_of_memory;
  (void)reached.setOnce(n - 1);
  for (uint32_t i = n; i-- > 0;) {
    if (!reached.test(i)) continue;
    const Node& node = tree_.nodes.nodes[i];
    const KindLayout& layout = kindLayout(node.kind);
    for (uint32_t f = 0; f < layout.field_count; ++f) {
      const FieldLayout& field = layout.fields[f];
      if (field.form == FieldForm::child) {
        NodeIndex child = node.words[field.position];
        if (child != node_none && !reached.setOnce(child)) return ErrorCode::malformed;
      } else if (field.form == FieldForm::list) {
        ExtraRange range{node.words[field.position], node.words[field.position + 1]};
        for (uint32_t k = range.start; k < range.start + range.count; ++k) {
          if (!named.setOnce(k)) return ErrorCode::malformed;
          NodeIndex child = tree_.extra.data[k];
          if (child == node_none) {
            if (!field.holes) return ErrorCode::malformed;
            continue;
          }
          if (child >= i || !field.allowed.contains(tree_.nodes.nodes[child].kind)) return ErrorCode::malformed;
          if (!reached.setOnce(child)) return ErrorCode::malformed;
        }
      }
    }
  }
  return ErrorCode::none;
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

void readTransferArrays(TransferArrays& result, const CallContext& ctx, const napi_value values[4]) {
  const uint8_t** views[4] = {&result.nodes, &result.extra, &result.comments, &result.strings};
  uint64_t* counts[4] = {&result.node_count, &result.extra_count, &result.comment_count, &result.string_count};
  result.error = ErrorCode::none;
  for (int k = 0; k < 4; ++k) {
    napi_typedarray_type type = napi_int8_array;
    size_t length = 0;
    void* data = nullptr;
    if (ctx.napi->get_typedarray_info(ctx.env, values[k], &type, &length, &data, nullptr, nullptr) != napi_ok) {
      result.error = ErrorCode::napi_failed;
      return;
    }
    // The element type only sizes the view; the bytes are read as the
    // records say.
    uint64_t element = type == napi_int32_array ? 4 : type == napi_uint16_array ? 2 : 0;
    if (element == 0 || length > UINT64_MAX / 4) {
      result.error = ErrorCode::malformed;
      return;
    }
    uint64_t bytes = length * element;
    const ArrayShape shape = kShapes[k];
    if (bytes % shape.record_bytes != 0) {
      result.error = ErrorCode::malformed;
      return;
    }
    if (length != 0 && (data == nullptr || reinterpret_cast<uintptr_t>(data) % shape.alignment != 0)) {
      result.error = ErrorCode::malformed;
      return;
    }
    *views[k] = length == 0 ? nullptr : static_cast<const uint8_t*>(data);
    *counts[k] = bytes / shape.record_bytes;
  }
}

ErrorCode decodeTransferTree(Tree& tree, Allocator allocator, const TransferArrays& arrays, const char* source,
                             uint32_t source_length, uint32_t options) {
  uint32_t source_type = options & 3;
  uint32_t language = (options >> 2) & 7;
  if (source_type == 3 || language > 4) return ErrorCode::malformed;
  // Keep parentheses, checks, comment attachment and tokens (bits 5-8) do not
  // apply: the tree has exactly the nodes and comments the arrays describe.
  initTree(tree, allocator, source, source_length);
  tree.source_type = static_cast<SourceType>(source_type);
  tree.language = static_cast<Language>(language);
  ErrorCode error = decodeTree(allocator, tree, arrays);
  if (error != ErrorCode::none) releaseTree(tree);
  return error;
}

ErrorCode decodeTree(Allocator allocator, Tree& tree, const TransferArrays& arrays) {
  Reader reader(allocator, tree, arrays);
  return reader.read();
}

}  // namespace zelk
