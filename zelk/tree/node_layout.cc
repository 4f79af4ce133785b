// Names, the structural validator and the transfer flag packing, all read
// from the layout table.
#include "zelk/tree/node_layout.h"

#include "zelk/tree/tree.h"

namespace zelk {
namespace {

// Field layouts that no table row may contradict.
constexpr bool layoutIsConsistent() {
  // Rejects at compile time any table row that breaks the layout rules. Its `auxiliary` bit must
  // match the family column. Its child, list and text words must fit the nine payload words
  // without sharing one. Its byte fields must fit the 16 flag bits without sharing one, and each
  // field's largest value must fit its width. No slot may allow the root. Every kind a slot
  // accepts must also be allowed there.
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    const KindLayout& kind = node_layouts[k];
    if (kind.auxiliary != auxiliary_kind_set.contains(k)) return false;
    // One bit per payload word already taken by an earlier field of this kind.
    uint64_t words_used = 0;
    uint32_t flag_bits = 0;
    for (uint32_t f = 0; f < kind.field_count; ++f) {
      const FieldLayout& field = kind.fields[f];
      switch (field.form) {
        case FieldForm::child:
        case FieldForm::list:
        case FieldForm::text: {
          // A child is one index; a list is start and count; a text is start and end. So a list at
          // word 8 needs words 8 and 9 and fails the bound, since 8 + 2 > 9.
          uint32_t words = field.form == FieldForm::child ? 1 : 2;
          if (field.position + words > payload_word_count) return false;
          for (uint32_t w = field.position; w < field.position + words; ++w) {
            if ((words_used >> w) & 1) return false;
            words_used |= uint64_t{1} << w;
          }
          // Child slots never accept the root; what a tree without errors
          // holds, a parsed tree may hold.
          if (field.slot.allowed.contains(NodeKind::program)) return false;
          // `accepted` must be a subset of `allowed`. slotOf and onlySlot build them that way, and
          // afterError only widens `allowed`.
          for (uint32_t c = 0; c < node_kind_count; ++c) {
            if (field.slot.accepted.contains(c) && !field.slot.allowed.contains(c)) return false;
          }
          break;
        }
        case FieldForm::byte: {
          // The width must be nonzero and the field must end by bit 16. A width-3 field at bit 14
          // would reach bit 17 and is refused.
          if (field.transfer_width == 0 || field.transfer_bit + field.transfer_width > 16) return false;
          // The largest value must fit the width. A width of 2 holds 0..3, so a max_value of 4
          // fails here.
          if (field.max_value >= (1u << field.transfer_width)) return false;
          uint32_t bits = ((1u << field.transfer_width) - 1) << field.transfer_bit;
          // Two byte fields of one kind may not share a flag bit.
          if (flag_bits & bits) return false;
          flag_bits |= bits;
          break;
        }
      }
    }
  }
  return true;
}
static_assert(layoutIsConsistent(), "node_kinds.def: overlapping or misplaced fields");

// A name node's name is its text at word 0, whatever its kind.
constexpr bool nameNodesNameAtWordZero() {
  // name_node_name reads identifier_reference's field for every name node. That is only right if
  // each name-node kind has a text field called `name` as its first field, at word 0.
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    if (!inFamily(static_cast<NodeKind>(k), kind_family::name_node)) continue;
    const KindLayout& kind = node_layouts[k];
    if (kind.field_count == 0 || kind.fields[0].form != FieldForm::text || kind.fields[0].position != 0 ||
        std::string_view(kind.fields[0].name) != "name") {
      return false;
    }
  }
  return true;
}
static_assert(nameNodesNameAtWordZero(), "node_kinds.def: a name node without its name at word 0");

// A TypeScript wrapper holds one expression, its operand.
constexpr bool wrappersHoldOneExpression() {
  // wrapper_slots keeps the word of a wrapper's expression child. Requiring exactly one such child
  // makes wrappedOperand unambiguous.
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    if (!inFamily(static_cast<NodeKind>(k), kind_family::ts_wrapper)) continue;
    uint32_t expressions = 0;
    const KindLayout& kind = node_layouts[k];
    for (uint32_t f = 0; f < kind.field_count; ++f) {
      // The bool adds as 0 or 1.
      expressions += kind.fields[f].form == FieldForm::child && kind.fields[f].slot.holds == SlotClass::expression;
    }
    if (expressions != 1) return false;
  }
  return true;
}
static_assert(wrappersHoldOneExpression(), "node_kinds.def: a TypeScript wrapper without one operand");

// Offsets below base_length lie in the source and the rest lie in the pool. A non-empty text must
// lie wholly in one of them. With base_length 100 and 20 pool bytes, [90,100) and [100,120) pass,
// while [90,110) straddles and fails. The 64-bit sum cannot wrap.
bool textInRange(const Tree& tree, StringRef ref) {
  uint64_t pool_end = uint64_t{tree.strings.base_length} + tree.strings.bytes.length;
  if (ref.start > ref.end) return false;
  // An empty text passes at any offset up to the pool's end.
  if (ref.start == ref.end) return ref.end <= pool_end;
  if (ref.start < tree.strings.base_length) return ref.end <= tree.strings.base_length;
  return ref.end <= pool_end;
}

// A child must come before its parent, so a child index below `self` can never point at the node
// itself or close a cycle. Since validateNode has already checked `self` against the node count,
// the read below stays in range. An unknown kind byte is never contained in a set.
bool childAllowed(const Tree& tree, NodeIndex self, NodeIndex child, const KindSet& allowed) {
  if (child >= self) return false;
  return allowed.contains(static_cast<uint32_t>(tree.nodes.nodes[child].kind));
}

}  // namespace

std::string_view nodeKindName(NodeKind kind) {
  auto k = static_cast<uint32_t>(kind);
  return k < node_kind_count ? std::string_view(node_layouts[k].name) : std::string_view();
}

ErrorCode validateNode(const Tree& tree, NodeIndex index) {
  // This bound also keeps every later childAllowed read inside the node array.
  if (index >= tree.nodes.count) return ErrorCode::malformed;
  const Node& node = tree.nodes.nodes[index];
  auto kind = static_cast<uint32_t>(node.kind);
  // The kind is checked before it indexes node_layouts.
  if (kind >= node_kind_count) return ErrorCode::malformed;
  const KindLayout& layout = node_layouts[kind];
  for (uint32_t f = 0; f < layout.field_count; ++f) {
    const FieldLayout& field = layout.fields[f];
    switch (field.form) {
      case FieldForm::child: {
        NodeIndex child = node.words[field.position];
        // node_none is refused unless the field is declared MAYBE.
        if (child == node_none) {
          if (!field.or_none) return ErrorCode::malformed;
        } else if (!childAllowed(tree, index, child, field.slot.allowed)) {
          return ErrorCode::malformed;
        }
        break;
      }
      case FieldForm::list: {
        ExtraRange range{node.words[field.position], node.words[field.position + 1]};
        // An empty list is valid whatever its start word holds.
        if (range.count == 0) break;
        // The sum is taken in 64 bits. In 32 bits, start 0xFFFFFFFF with count 2 would wrap to 1
        // and pass.
        if (uint64_t{range.start} + range.count > tree.extra.length) return ErrorCode::malformed;
        const uint32_t* entries = tree.extra.data + range.start;
        for (uint32_t i = 0; i < range.count; ++i) {
          NodeIndex child = entries[i];
          if (child == node_none) {
            // Only a HOLEY_LIST may hold node_none entries.
            if (!field.holes) return ErrorCode::malformed;
          } else if (!childAllowed(tree, index, child, field.slot.allowed)) {
            return ErrorCode::malformed;
          }
        }
        break;
      }
      case FieldForm::text: {
        if (!textInRange(tree, StringRef{node.words[field.position], node.words[field.position + 1]})) {
          return ErrorCode::malformed;
        }
        break;
      }
      case FieldForm::byte:
        // A field of width 3 whose enum has five values has max_value 4, so a stored 5..7 is
        // malformed.
        if (byteFieldValue(node, field) > field.max_value) return ErrorCode::malformed;
        break;
    }
  }
  return ErrorCode::none;
}

// Only the bits owned by the kind's byte fields are kept. An unknown kind packs to 0.
uint16_t packTransferFlags(const Node& node) {
  auto kind = static_cast<uint32_t>(node.kind);
  if (kind >= node_kind_count) return 0;
  return static_cast<uint16_t>(node.flags & flagsMask(node_layouts[kind]));
}

// For an unknown kind the node's flags are left as they were.
void unpackTransferFlags(Node& node, uint16_t flags) {
  auto kind = static_cast<uint32_t>(node.kind);
  if (kind >= node_kind_count) return;
  node.flags = static_cast<uint16_t>(flags & flagsMask(node_layouts[kind]));
}

namespace {

// Per kind, the word of the statement it ends with: its last slot when that
// holds a single statement (a loop's, a label's or with's body, an else);
// 0xFF when it ends otherwise (`do ... while (x)` ends with its test).
constexpr auto trailing_statement_words = [] {
  struct Words {
    uint8_t word[node_kind_count] = {};
  } words;
  // 0xFF is the default; it is overwritten only for kinds whose last slot is a single-statement
  // body.
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    const KindLayout& kind = node_layouts[k];
    words.word[k] = 0xFF;
    // An index, not a pointer: a sanitized build takes no address
    // comparison in a constant expression.
    uint32_t last = kind.field_count;
    // Finds the last child or list field in payload order, because that is what ends the
    // statement's text.
    for (uint32_t f = 0; f < kind.field_count; ++f) {
      if (kind.fields[f].form == FieldForm::child || kind.fields[f].form == FieldForm::list) last = f;
    }
    // A kind with no child or list fields, or one ending in a list such as a block, has no
    // trailing statement.
    if (last == kind.field_count || kind.fields[last].form != FieldForm::child) continue;
    const SlotClass holds = kind.fields[last].slot.holds;
    // An `if` qualifies through its `else` slot, which is an if_body.
    if (holds == SlotClass::body || holds == SlotClass::if_body || holds == SlotClass::labeled_body) {
      words.word[k] = kind.fields[last].position;
    }
  }
  return words;
}();

/// `key: value` as written plainly: no method, accessor, shorthand or key in
/// brackets.
bool isPlainProperty(const Tree& tree, NodeIndex p) {
  // node_none is checked before kindAt reads the node.
  if (p == node_none || kindAt(tree, p) != NodeKind::object_property) return false;
  const Node& n = nodeAt(tree, p);
  return fields::object_property::kind.get(n) == PropertyKind::init && !fields::object_property::method.get(n) &&
         !fields::object_property::shorthand.get(n) && !fields::object_property::computed.get(n);
}
}  // namespace

bool importTypeOptionsFit(const Tree& tree, NodeIndex options) {
  // Without options the form trivially fits.
  if (options == node_none) return true;
  if (kindAt(tree, options) != NodeKind::object_expression) return false;
  const ExtraRange outer = fields::object_expression::properties.get(nodeAt(tree, options));
  // The outer object must have exactly one plain property, the `with` or `assert` key.
  if (outer.count != 1 || !isPlainProperty(tree, extraEntries(tree, outer)[0])) return false;
  const Node& with = nodeAt(tree, extraEntries(tree, outer)[0]);
  const NodeIndex key = fields::object_property::key.get(with);
  const NodeIndex value = fields::object_property::value.get(with);
  if (kindAt(tree, key) != NodeKind::identifier_name || kindAt(tree, value) != NodeKind::object_expression)
    return false;
  const std::string_view word = textOf(tree, fields::identifier_name::name.get(nodeAt(tree, key)));
  if (word != "with" && word != "assert") return false;
  // Each attribute is named by a word or a string; its value is any
  // expression.
  const ExtraRange attributes = fields::object_expression::properties.get(nodeAt(tree, value));
  // An empty attribute object passes. Attribute values are not inspected.
  for (uint32_t k = 0; k < attributes.count; ++k) {
    const NodeIndex attribute = extraEntries(tree, attributes)[k];
    if (!isPlainProperty(tree, attribute)) return false;
    const NodeKind name = kindAt(tree, fields::object_property::key.get(nodeAt(tree, attribute)));
    if (name != NodeKind::identifier_name && name != NodeKind::string_literal) return false;
  }
  return true;
}

// Follows the left-most child down through the forms a type's text begins with. The walk stops at
// a name and returns its text, or returns empty at any form that begins with a token instead.
std::string_view firstNameOfType(const Tree& tree, NodeIndex type) {
  for (NodeIndex n = type; n != node_none;) {
    const Node& node = nodeAt(tree, n);
    switch (node.kind) {
      case NodeKind::ts_parenthesized_type:
        n = fields::ts_parenthesized_type::type.get(node);
        break;
      case NodeKind::ts_union_type:
      case NodeKind::ts_intersection_type: {
        // One field then reads both kinds' member lists.
        static_assert(fields::ts_union_type::types.word == fields::ts_intersection_type::types.word);
        const ExtraRange members = fields::ts_union_type::types.get(node);
        // A lone member is written after its operator.
        if (members.count < 2) return {};
        n = extraEntries(tree, members)[0];
        break;
      }
      case NodeKind::ts_array_type:
        n = fields::ts_array_type::element_type.get(node);
        break;
      case NodeKind::ts_indexed_access_type:
        n = fields::ts_indexed_access_type::object_type.get(node);
        break;
      case NodeKind::ts_conditional_type:
        n = fields::ts_conditional_type::check_type.get(node);
        break;
      case NodeKind::ts_optional_type:
        n = fields::ts_optional_type::type.get(node);
        break;
      case NodeKind::ts_jsdoc_nullable_type:
        // A prefix `?T` begins with "?"; only the postfix `T?` begins with its type.
        if (!fields::ts_jsdoc_nullable_type::postfix.get(node)) return {};
        n = fields::ts_jsdoc_nullable_type::type.get(node);
        break;
      case NodeKind::ts_jsdoc_non_nullable_type:
        if (!fields::ts_jsdoc_non_nullable_type::postfix.get(node)) return {};
        n = fields::ts_jsdoc_non_nullable_type::type.get(node);
        break;
      case NodeKind::ts_type_reference:
        n = fields::ts_type_reference::name.get(node);
        break;
      case NodeKind::ts_qualified_name:
        n = fields::ts_qualified_name::left.get(node);
        break;
      case NodeKind::ts_named_tuple_member:
        n = fields::ts_named_tuple_member::label.get(node);
        break;
      case NodeKind::ts_type_predicate:
        // `asserts x is T` begins with the keyword `asserts`, not with a name.
        if (fields::ts_type_predicate::asserts.get(node)) return {};
        n = fields::ts_type_predicate::parameter_name.get(node);
        break;
      case NodeKind::identifier_reference:
        return textOf(tree, fields::identifier_reference::name.get(node));
      case NodeKind::identifier_name:
        return textOf(tree, fields::identifier_name::name.get(node));
      default:
        return {};
    }
  }
  return {};
}

bool endsInElselessIf(const Tree& tree, NodeIndex statement) {
  for (NodeIndex s = statement; s != node_none;) {
    const Node& n = nodeAt(tree, s);
    // The table gives the word of the trailing statement slot, or 0xFF when the kind ends
    // otherwise.
    const uint8_t word = trailing_statement_words.word[static_cast<uint8_t>(n.kind)];
    if (word == 0xFF) return false;
    s = n.words[word];
    // An empty trailing slot ends the walk. On an `if` it means there is no `else`. Tracing "for
    // (;;) if (b) x;": the `for` body leads to the inner `if`, whose `else` word holds node_none,
    // so the result is true.
    if (s == node_none) return n.kind == NodeKind::if_statement;
  }
  return false;
}

}  // namespace zelk
