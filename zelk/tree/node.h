// Node kinds, the node record and typed access to its payload, all expanded
// from node_kinds.def and node_enums.def. A record is the kind byte, a zero
// byte, the 16-bit flags word of the kind's small fields and nine u32 words:
// the transfer format's node record without its span, so that a tree is
// handed to JavaScript by copying its records.
#pragma once

#include <cstdint>
#include <string_view>

#include "zelk/tree/base.h"

namespace zelk {

enum class NodeKind : uint8_t {
#define NODE(name, aux, fields) name,
#include "zelk/tree/node_kinds.def"
#undef NODE
};

inline constexpr uint32_t node_kind_count = 0
#define NODE(name, aux, fields) +1
#include "zelk/tree/node_kinds.def"
#undef NODE
    ;
static_assert(node_kind_count == 171);
static_assert(static_cast<uint32_t>(NodeKind::program) == 74);

inline constexpr uint32_t payload_word_count = 9;

/// One node. Which words and flag bits mean what is fixed per kind by
/// node_kinds.def; words and bits a kind does not name stay 0.
struct Node {
  NodeKind kind;
  uint8_t zero;
  uint16_t flags;
  uint32_t words[payload_word_count];
};
static_assert(sizeof(Node) == 40 && alignof(Node) == 4);

/// A node of this kind with every payload word and flag 0.
constexpr Node makeNode(NodeKind kind) { return Node{kind, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}}; }

/// `width` bits of the flags word from `bit` on.
constexpr uint32_t flagBits(const Node& node, uint32_t bit, uint32_t width) {
  return (uint32_t{node.flags} >> bit) & ((1u << width) - 1);
}
/// Sets them; bits of `value` past `width` are dropped.
constexpr void setFlagBits(Node& node, uint32_t bit, uint32_t width, uint32_t value) {
  uint32_t mask = ((1u << width) - 1) << bit;
  node.flags = static_cast<uint16_t>((node.flags & ~mask) | ((value << bit) & mask));
}

// ---------------------------------------------------------------------------
// Payload enums.

/// Facts about each payload enum: value count, bits needed, spellings.
template <typename E>
struct NodeEnumTraits;

constexpr uint8_t bitsFor(uint32_t max_value) {
  uint8_t bits = 1;
  while ((max_value >> bits) != 0) ++bits;
  return bits;
}

#define VALUE(name, spelling) name,
#define TOKEN_VALUE(name, spelling, token) name,
#define NODE_ENUM(Type, values) enum class Type : uint8_t { values };
#include "zelk/tree/node_enums.def"
#undef NODE_ENUM
#undef TOKEN_VALUE
#undef VALUE

#define VALUE(name, spelling) spelling,
#define TOKEN_VALUE(name, spelling, token) spelling,
#define NODE_ENUM(Type, values)                                                       \
  template <>                                                                         \
  struct NodeEnumTraits<Type> {                                                       \
    static constexpr std::string_view spellings[] = {values};                         \
    static constexpr uint8_t count = sizeof(spellings) / sizeof(spellings[0]);        \
    static constexpr uint8_t width = bitsFor(count - 1u);                             \
  };                                                                                  \
  /** The text of a value: operators as written, modifiers as their keyword. */       \
  constexpr std::string_view spelling(Type value) {                                   \
    auto i = static_cast<uint8_t>(value);                                             \
    return i < NodeEnumTraits<Type>::count ? NodeEnumTraits<Type>::spellings[i] : ""; \
  }
#include "zelk/tree/node_enums.def"
#undef NODE_ENUM
#undef TOKEN_VALUE
#undef VALUE

// ---------------------------------------------------------------------------
// Typed payload fields: fields::binary_expression::left.get(node) and so on.

struct ChildField {
  uint8_t word;
  constexpr NodeIndex get(const Node& n) const { return n.words[word]; }
  constexpr void set(Node& n, NodeIndex child) const { n.words[word] = child; }
};
struct ListField {
  uint8_t word;
  constexpr ExtraRange get(const Node& n) const { return {n.words[word], n.words[word + 1]}; }
  constexpr void set(Node& n, ExtraRange r) const {
    n.words[word] = r.start;
    n.words[word + 1] = r.count;
  }
};
struct TextField {
  uint8_t word;
  constexpr StringRef get(const Node& n) const { return {n.words[word], n.words[word + 1]}; }
  constexpr void set(Node& n, StringRef r) const {
    n.words[word] = r.start;
    n.words[word + 1] = r.end;
  }
};
struct FlagField {
  uint8_t bit;
  constexpr bool get(const Node& n) const { return flagBits(n, bit, 1) != 0; }
  constexpr void set(Node& n, bool value) const { setFlagBits(n, bit, 1, value ? 1 : 0); }
};
struct ByteField {
  uint8_t bit;
  uint8_t width;
  constexpr uint8_t get(const Node& n) const { return static_cast<uint8_t>(flagBits(n, bit, width)); }
  constexpr void set(Node& n, uint8_t value) const { setFlagBits(n, bit, width, value); }
};
template <typename E>
struct EnumField {
  uint8_t bit;
  constexpr E get(const Node& n) const { return static_cast<E>(flagBits(n, bit, NodeEnumTraits<E>::width)); }
  constexpr void set(Node& n, E value) const {
    setFlagBits(n, bit, NodeEnumTraits<E>::width, static_cast<uint8_t>(value));
  }
};

namespace fields {
#define CHILD(word, name, allowed) inline constexpr ChildField name{word};
#define MAYBE(word, name, allowed) inline constexpr ChildField name{word};
#define LIST(word, name, allowed) inline constexpr ListField name{word};
#define HOLEY_LIST(word, name, allowed) inline constexpr ListField name{word};
#define TEXT(word, name, rule) inline constexpr TextField name{word};
#define FLAG(name, bit) inline constexpr FlagField name{bit};
#define ENUM(name, Type, bit) inline constexpr EnumField<Type> name{bit};
#define BYTE(name, bit, width, max) inline constexpr ByteField name{bit, width};
#define NODE(kind, aux, fields) \
  namespace kind {              \
  fields                        \
  }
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
}  // namespace fields

// ---------------------------------------------------------------------------
// Node drafts: one aggregate per kind with the kind's fields as members, so
// a node is written as
//   emit(p, draft::arrow_function{.params = params, .body = body, .async = async}, span)
// and the compiler checks every name against the kind. Members come in
// payload order (designators must follow it). A required child has no
// default, so leaving it out does not compile (-Wmissing-field-initializers);
// an optional child defaults to node_none, lists and texts to empty, byte
// fields to 0.

namespace draft {
#define CHILD(word, name, allowed) NodeIndex name;
#define MAYBE(word, name, allowed) NodeIndex name = node_none;
#define LIST(word, name, allowed) ExtraRange name{};
#define HOLEY_LIST(word, name, allowed) ExtraRange name{};
#define TEXT(word, name, rule) StringRef name{};
#define FLAG(name, bit) bool name = false;
#define ENUM(name, Type, bit) Type name{};
#define BYTE(name, bit, width, max) uint8_t name = 0;
#define NODE(kind, aux, fields) \
  struct kind {                 \
    fields                      \
  };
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

/// The node record of a draft, written through the typed fields.
#define CHILD(word, name, allowed) f::name.set(n, d.name);
#define MAYBE(word, name, allowed) f::name.set(n, d.name);
#define LIST(word, name, allowed) f::name.set(n, d.name);
#define HOLEY_LIST(word, name, allowed) f::name.set(n, d.name);
#define TEXT(word, name, rule) f::name.set(n, d.name);
#define FLAG(name, bit) f::name.set(n, d.name);
#define ENUM(name, Type, bit) f::name.set(n, d.name);
#define BYTE(name, bit, width, max) f::name.set(n, d.name);
#define NODE(kind, aux, payload)                          \
  constexpr Node toNode([[maybe_unused]] const kind& d) { \
    namespace f = fields::kind;                           \
    Node n = makeNode(NodeKind::kind);                    \
    payload return n;                                     \
  }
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
}  // namespace draft

/// The kind's name as written in node_kinds.def ("binary_expression"); empty
/// for a value outside the table.
std::string_view nodeKindName(NodeKind kind);

}  // namespace zelk
