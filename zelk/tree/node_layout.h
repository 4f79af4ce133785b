// The payload layout of every node kind as constant data, expanded from
// node_kinds.def: which words hold a child, a list or a text, which bytes hold
// which small field, and which kinds each child slot accepts. The child
// enumeration, the structural validator and the transfer packing all read
// this one table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "zelk/tree/node.h"

namespace zelk {

/// A set of node kinds: one bit per kind.
struct KindSet {
  uint64_t bits[3] = {0, 0, 0};

  constexpr bool contains(uint32_t kind) const {
    return kind < node_kind_count && ((bits[kind >> 6] >> (kind & 63)) & 1) != 0;
  }
  constexpr bool contains(NodeKind kind) const { return contains(static_cast<uint32_t>(kind)); }
  constexpr void add(uint32_t kind) { bits[kind >> 6] |= uint64_t{1} << (kind & 63); }
  constexpr KindSet operator|(KindSet other) const {
    return KindSet{{bits[0] | other.bits[0], bits[1] | other.bits[1], bits[2] | other.bits[2]}};
  }
  constexpr uint32_t size() const {
    uint32_t n = 0;
    for (uint32_t k = 0; k < node_kind_count; ++k) n += contains(k) ? 1 : 0;
    return n;
  }
};

constexpr KindSet kindSet(std::initializer_list<NodeKind> kinds) {
  KindSet set;
  for (NodeKind k : kinds) set.add(static_cast<uint32_t>(k));
  return set;
}

/// The kinds that only occur in a fixed slot of a particular parent.
inline constexpr KindSet auxiliary_kind_set = [] {
  KindSet set;
  uint32_t i = 0;
#define NODE(name, aux, fields) \
  if (aux) set.add(i);          \
  ++i;
#include "zelk/tree/node_kinds.def"
#undef NODE
  return set;
}();

/// Every kind outside the auxiliary set: what may stand wherever a general
/// expression, statement, type or pattern may.
inline constexpr KindSet general_kind_set = [] {
  KindSet set;
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    if (!auxiliary_kind_set.contains(k)) set.add(k);
  }
  return set;
}();

/// The kinds whose name starts with `prefix`.
constexpr KindSet kindsNamed(std::string_view prefix) {
  KindSet set;
  uint32_t i = 0;
#define NODE(name, aux, fields)                                  \
  if (std::string_view(#name).starts_with(prefix)) set.add(i); \
  ++i;
#include "zelk/tree/node_kinds.def"
#undef NODE
  return set;
}

/// TypeScript's kinds and JSX's, by their names' prefixes.
inline constexpr KindSet typescript_kind_set = kindsNamed("ts_");
inline constexpr KindSet jsx_kind_set = kindsNamed("jsx_");

enum class FieldForm : uint8_t { child, list, text, byte };

/// What a text must be in a tree from outside, where the printer writes it
/// as (part of) one token: it must read back as that token.
enum class TextRule : uint8_t {
  any,             // decoded values, raw strings, comments: written escaped or as they are
  identifier,      // IdentifierName, \u escapes allowed; or empty, as after a reported error
  jsx_identifier,  // IdentifierName without escapes, with "-" after the first character
  number,          // one numeric literal token, not a bigint
  bigint,          // one bigint literal token without its "n"
  regexp_pattern,  // the body between the slashes
  regexp_flags,    // identifier parts
  template_raw,    // template text: no "`", no "${", no final lone "\"
  one_line,        // no line terminator (a hashbang)
};

/// One field of a kind's payload.
struct FieldLayout {
  const char* name;
  FieldForm form;
  uint8_t position;        // word for child, list and text; 0 for byte fields
  bool or_none;            // child: may be node_none
  bool holes;              // list: node_none entries are holes
  uint8_t max_value;       // byte: largest valid value
  uint8_t transfer_bit;    // byte: first bit in the flags word (the node's and the transfer record's)
  uint8_t transfer_width;  // byte: bits it takes there
  KindSet allowed;         // child and list: kinds accepted
  TextRule text_rule;      // text: what it must be in a tree from outside
};

struct KindLayout {
  const char* name;
  bool auxiliary;
  const FieldLayout* fields;
  uint8_t field_count;
};

namespace layout_detail {
using enum NodeKind;
#define GENERAL general_kind_set
#define PATTERN general_kind_set
#define ONLY(...) kindSet({__VA_ARGS__})
#define GENERAL_OR(...) (general_kind_set | kindSet({__VA_ARGS__}))
#define CHILD(word, name, allowed) \
  FieldLayout{#name, FieldForm::child, word, false, false, 0, 0, 0, allowed, TextRule::any},
#define MAYBE(word, name, allowed) \
  FieldLayout{#name, FieldForm::child, word, true, false, 0, 0, 0, allowed, TextRule::any},
#define LIST(word, name, allowed) \
  FieldLayout{#name, FieldForm::list, word, false, false, 0, 0, 0, allowed, TextRule::any},
#define HOLEY_LIST(word, name, allowed) \
  FieldLayout{#name, FieldForm::list, word, false, true, 0, 0, 0, allowed, TextRule::any},
#define TEXT(word, name, rule) FieldLayout{#name, FieldForm::text, word, false, false, 0, 0, 0, {}, TextRule::rule},
#define FLAG(name, bit) FieldLayout{#name, FieldForm::byte, 0, false, false, 1, bit, 1, {}, TextRule::any},
#define ENUM(name, Type, bit)                                               \
  FieldLayout{#name, FieldForm::byte,                                       \
              0,     false,                                                 \
              false, static_cast<uint8_t>(NodeEnumTraits<Type>::count - 1), \
              bit,   NodeEnumTraits<Type>::width,                           \
              {},    TextRule::any},
#define BYTE(name, bit, width, max) \
  FieldLayout{#name, FieldForm::byte, 0, false, false, max, bit, width, {}, TextRule::any},
// Each kind's fields, closed by an entry with no name.
#define NODE(kind, aux, fields) inline constexpr FieldLayout kind##_fields[] = {fields FieldLayout{}};
#include "zelk/tree/node_kinds.def"
#undef NODE
#undef BYTE
#undef ENUM
#undef FLAG
#undef TEXT
#undef HOLEY_LIST
#undef LIST
#undef MAYBE
#undef CHILD
#undef GENERAL_OR
#undef ONLY
#undef PATTERN
#undef GENERAL
}  // namespace layout_detail

/// Indexed by NodeKind.
inline constexpr KindLayout node_layouts[node_kind_count] = {
#define NODE(kind, aux, fields)                             \
  KindLayout{#kind, aux != 0, layout_detail::kind##_fields, \
             static_cast<uint8_t>(sizeof(layout_detail::kind##_fields) / sizeof(FieldLayout) - 1)},
#include "zelk/tree/node_kinds.def"
#undef NODE
};

constexpr const KindLayout& kindLayout(NodeKind kind) { return node_layouts[static_cast<uint8_t>(kind)]; }

/// The value of a byte field (flag, enum or byte) of a node of its kind.
constexpr uint32_t byteFieldValue(const Node& node, const FieldLayout& field) {
  return flagBits(node, field.transfer_bit, field.transfer_width);
}
constexpr void setByteFieldValue(Node& node, const FieldLayout& field, uint32_t value) {
  setFlagBits(node, field.transfer_bit, field.transfer_width, value);
}

/// The flag bits a kind's byte fields own; the others stay 0.
constexpr uint16_t flagsMask(const KindLayout& layout) {
  uint32_t mask = 0;
  for (uint32_t f = 0; f < layout.field_count; ++f) {
    const FieldLayout& field = layout.fields[f];
    if (field.form == FieldForm::byte) mask |= ((1u << field.transfer_width) - 1) << field.transfer_bit;
  }
  return static_cast<uint16_t>(mask);
}

/// Calls on_child(index) for every child slot that does not hold node_none
/// and on_list(range, holes) for every list, in payload order. Kinds come
/// from the table, so a kind byte outside it visits nothing.
template <typename OnChild, typename OnList>
inline void forEachChildSlot(const Node& node, OnChild&& on_child, OnList&& on_list) {
  auto kind = static_cast<uint32_t>(node.kind);
  if (kind >= node_kind_count) return;
  const KindLayout& layout = node_layouts[kind];
  for (uint32_t f = 0; f < layout.field_count; ++f) {
    const FieldLayout& field = layout.fields[f];
    if (field.form == FieldForm::child) {
      NodeIndex child = node.words[field.position];
      if (child != node_none) on_child(child);
    } else if (field.form == FieldForm::list) {
      on_list(ExtraRange{node.words[field.position], node.words[field.position + 1]}, field.holes);
    }
  }
}

struct Tree;

/// Checks node `index` of the tree against the layout table: its kind is
/// known, its byte fields hold valid values, every child is an earlier node
/// of an accepted kind (or node_none where the slot allows it), every list
/// lies inside the extra list and holds earlier nodes of accepted kinds (no
/// node_none except array holes), and every text lies in the source or the
/// string pool. Returns ErrorCode::malformed or ErrorCode::none. The tests
/// and the parse fuzzer hold every parsed tree to it; trees from JavaScript
/// are checked by the transfer reader, kind by kind.
[[nodiscard]] ErrorCode validateNode(const Tree& tree, NodeIndex index);

/// Packs a node's byte fields into the 16-bit transfer flags word.
uint16_t packTransferFlags(const Node& node);

/// The inverse of packTransferFlags: writes the byte fields of `node`'s kind
/// from a flags word. Bits that no field owns are ignored.
void unpackTransferFlags(Node& node, uint16_t flags);

}  // namespace zelk
