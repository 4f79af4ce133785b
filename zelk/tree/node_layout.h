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

/// What a kind is, as the stages ask it: one bit per family, a column of
/// node_kinds.def.
namespace kind_family {
enum Bits : uint32_t {
  auxiliary = 1u << 0,           // only in a fixed slot of a particular parent
  expression = 1u << 1,          // stands where an expression stands
  statement = 1u << 2,           // an entry of a statement list
  module_item = 1u << 3,         // an entry of a program or a module block only: imports, exports
  declaration = 1u << 4,         // a statement that may not be alone the body of if, a loop, a label
  declaration_form = 1u << 5,    // a function or class: a statement or an expression, as its flag says
  type = 1u << 6,                // stands where a type stands
  type_part = 1u << 7,           // a part of a type that stands only in a slot of its own
  tuple_element = 1u << 8,       // stands only as a tuple's element (or in one: rest, optional, named)
  binding = 1u << 9,             // binds names: a name, an array or an object pattern
  destructuring = 1u << 10,      // a pattern that also assigns
  with_default = 1u << 11,       // a binding and its default value
  simple_target = 1u << 12,      // what "=", "+=" and "++" change (a wrapper: when its operand is one)
  plain_key = 1u << 13,          // a property name written without brackets
  name_node = 1u << 14,          // holds a name: its `name` text, at word 0
  ts_wrapper = 1u << 15,         // as, satisfies, !, <T>x: TypeScript around an expression
  iteration = 1u << 16,          // a loop: what continue goes on with
  function_boundary = 1u << 17,  // return, labels, break and continue do not reach across
  typescript = 1u << 18,         // only in TypeScript
  jsx = 1u << 19,                // only in JSX
  type_declaration = 1u << 20,   // declares a type only: an alias, an interface
};
}  // namespace kind_family
using KindFamilies = uint32_t;

/// Indexed by NodeKind.
inline constexpr KindFamilies node_families[node_kind_count] = {
#define NODE(kind, families, fields) \
  [] {                               \
    using namespace kind_family;     \
    return KindFamilies{families};   \
  }(),
#include "zelk/tree/node_kinds.def"
#undef NODE
};

/// Whether the kind belongs to any of the families.
constexpr bool inFamily(NodeKind kind, KindFamilies families) {
  auto k = static_cast<uint32_t>(kind);
  return k < node_kind_count && (node_families[k] & families) != 0;
}

/// The kinds of any of the families.
constexpr KindSet kindsIn(KindFamilies families) {
  KindSet set;
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    if ((node_families[k] & families) != 0) set.add(k);
  }
  return set;
}

/// The kinds that only occur in a fixed slot of a particular parent.
inline constexpr KindSet auxiliary_kind_set = kindsIn(kind_family::auxiliary);

/// Every kind outside the auxiliary set: what a parsed tree may hold
/// wherever an expression, statement, type or pattern may stand, after a
/// reported error too.
inline constexpr KindSet general_kind_set = [] {
  KindSet set;
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    if (!auxiliary_kind_set.contains(k)) set.add(k);
  }
  return set;
}();

/// The class of node a child slot holds in a tree without errors: the
/// grammar of the slot. The reader holds trees from outside to it.
enum class SlotClass : uint8_t {
  only,                // the kinds named
  expression,          // an expression: a function or class in its expression form
  statement,           // an entry of a block, a function's body, a case, a static block
  module_item,         // an entry of a program or a module block: imports and exports too
  body,                // the body of a loop or with: one statement, no declaration
  if_body,             // the same, and in sloppy code a plain function declaration
  labeled_body,        // a label's: a plain function where the label itself stands in a list
  type,                // a type
  tuple_element,       // a type, or optional, rest or named, as tuple elements are
  key,                 // a property name: plain, or in brackets an expression (its computed flag)
  member_name,         // after "." a name or a private name; in brackets an expression
  binding,             // what a declarator or a catch clause binds: a name or pattern, annotated
  parameter,           // a parameter: a binding, with a default, decorated, optional; or `this`
  parameter_property,  // a constructor's parameter property: a name, with a default
  index_parameter,     // an index signature's parameter: an annotated name
  pattern_part,        // an element of a pattern: a binding or a target, as the pattern, with a default
  pattern_target,      // the same without a default: a default's or a rest's own target
  target,              // what an assignment writes: a simple target; with "=" a pattern
  simple_target,       // what "++" writes
  for_head,            // the left of for-in and for-of: a declaration or a target
  exported,            // what `export` declares
  default_exported,    // after `export default`: a declaration or an expression
  qualifier,           // the left of a dotted name: as the name's place wants it
  heritage,            // what extends an interface or a class implements: a dotted name
  return_type,         // a function's or signature's return type: "x is T" may stand in it
};

/// What a child slot holds: its class, the kinds a tree without errors has
/// there, and the kinds a parsed tree may have there after errors.
struct SlotSpec {
  SlotClass holds = SlotClass::only;
  KindSet accepted;
  KindSet allowed;
};

/// The kinds each class of slot may hold; what else decides (a flag of the
/// node, its context) the reader's rules walk decides.
constexpr KindSet classKinds(SlotClass holds) {
  using namespace kind_family;
  using S = SlotClass;
  switch (holds) {
    case S::only:
      return {};
    case S::expression:
      return kindsIn(expression | declaration_form);
    case S::statement:
    case S::body:
    case S::if_body:
    case S::labeled_body:
      return kindsIn(statement | declaration_form);
    case S::module_item:
      return kindsIn(statement | module_item | declaration_form);
    case S::type:
      // `this is T` is a type wherever a type stands.
      return kindsIn(type) | kindSet({NodeKind::ts_type_predicate});
    case S::tuple_element:
      return kindsIn(type | tuple_element) | kindSet({NodeKind::ts_type_predicate});
    case S::key:
    case S::member_name:
      return kindsIn(plain_key | expression | declaration_form);
    case S::binding:
      return kindsIn(binding);
    case S::parameter:
      return kindsIn(binding | with_default) | kindSet({NodeKind::ts_this_parameter});
    case S::parameter_property:
      return kindsIn(with_default) | kindSet({NodeKind::binding_identifier});
    case S::index_parameter:
      return kindSet({NodeKind::binding_identifier});
    case S::pattern_part:
      return kindsIn(binding | simple_target | with_default);
    case S::pattern_target:
      return kindsIn(binding | simple_target);
    case S::target:
      return kindsIn(simple_target | destructuring);
    case S::simple_target:
      return kindsIn(simple_target);
    case S::for_head:
      return kindsIn(simple_target | destructuring) | kindSet({NodeKind::variable_declaration});
    case S::exported:
      return kindsIn(declaration | declaration_form);
    case S::default_exported:
      return kindsIn(expression | declaration_form) | kindSet({NodeKind::ts_interface_declaration});
    case S::qualifier:
      return kindSet({NodeKind::identifier_reference, NodeKind::binding_identifier, NodeKind::identifier_name,
                      NodeKind::this_expression, NodeKind::ts_qualified_name});
    case S::heritage:
      return kindSet({NodeKind::identifier_reference, NodeKind::member_expression, NodeKind::this_expression});
    case S::return_type:
      return kindSet({NodeKind::ts_type_annotation});
  }
  return {};
}

/// A slot of a class, with the kinds named besides.
constexpr SlotSpec slotOf(SlotClass holds, KindSet also = {}) {
  KindSet accepted = classKinds(holds) | also;
  return {holds, accepted, general_kind_set | accepted};
}
/// A slot of the kinds named only (or of a class's kinds only).
constexpr SlotSpec onlySlot(KindSet kinds, SlotClass holds = SlotClass::only) { return {holds, kinds, kinds}; }
/// A slot where the parser also leaves other kinds after a reported error.
constexpr SlotSpec afterError(SlotSpec spec, SlotSpec also) {
  return {spec.holds, spec.accepted, spec.allowed | also.allowed};
}

enum class FieldForm : uint8_t { child, list, text, byte };

/// What a text must be in a tree from outside, where the printer writes it
/// as (part of) one token: it must read back as that token.
enum class TextRule : uint8_t {
  any,             // values and raw texts: written escaped, or raw where it holds no lone surrogate
  written,         // a directive's text, written as it stands: no lone surrogate
  identifier,      // IdentifierName, escapes decoded; or empty, as after a reported error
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
  bool typescript_only;    // byte: anything but 0 is TypeScript's
  SlotSpec slot;           // child and list: what the slot holds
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
#define GENERAL onlySlot(general_kind_set)
#define ONLY(...) onlySlot(kindSet({__VA_ARGS__}))
#define EXPRESSION_OR(...) slotOf(SlotClass::expression, kindSet({__VA_ARGS__}))
#define TYPE_OR(...) slotOf(SlotClass::type, kindSet({__VA_ARGS__}))
#define AFTER_ERROR(holds, also) afterError(holds, also)
#define EXPRESSION slotOf(SlotClass::expression)
#define STATEMENT slotOf(SlotClass::statement)
#define MODULE_ITEM slotOf(SlotClass::module_item)
#define BODY slotOf(SlotClass::body)
#define IF_BODY slotOf(SlotClass::if_body)
#define LABELED_BODY slotOf(SlotClass::labeled_body)
#define TYPE slotOf(SlotClass::type)
#define TUPLE_ELEMENT slotOf(SlotClass::tuple_element)
#define KEY slotOf(SlotClass::key)
#define MEMBER_NAME slotOf(SlotClass::member_name)
#define BINDING slotOf(SlotClass::binding)
#define PARAMETER slotOf(SlotClass::parameter)
#define PARAMETER_PROPERTY slotOf(SlotClass::parameter_property)
#define INDEX_PARAMETER slotOf(SlotClass::index_parameter)
#define PATTERN_PART slotOf(SlotClass::pattern_part)
#define PATTERN_TARGET slotOf(SlotClass::pattern_target)
#define TARGET slotOf(SlotClass::target)
#define SIMPLE_TARGET slotOf(SlotClass::simple_target)
#define FOR_HEAD slotOf(SlotClass::for_head)
#define EXPORTED slotOf(SlotClass::exported)
#define DEFAULT_EXPORTED slotOf(SlotClass::default_exported)
#define QUALIFIER slotOf(SlotClass::qualifier)
#define HERITAGE slotOf(SlotClass::heritage)
#define RETURN_TYPE onlySlot(classKinds(SlotClass::return_type), SlotClass::return_type)
#define CHILD(word, name, holds) \
  FieldLayout{#name, FieldForm::child, word, false, false, 0, 0, 0, false, holds, TextRule::any},
#define MAYBE(word, name, holds) \
  FieldLayout{#name, FieldForm::child, word, true, false, 0, 0, 0, false, holds, TextRule::any},
#define LIST(word, name, holds) \
  FieldLayout{#name, FieldForm::list, word, false, false, 0, 0, 0, false, holds, TextRule::any},
#define HOLEY_LIST(word, name, holds) \
  FieldLayout{#name, FieldForm::list, word, false, true, 0, 0, 0, false, holds, TextRule::any},
#define TEXT(word, name, rule) \
  FieldLayout{#name, FieldForm::text, word, false, false, 0, 0, 0, false, {}, TextRule::rule},
#define BYTE_FIELD(name, bit, width, max, ts) \
  FieldLayout{#name, FieldForm::byte, 0, false, false, max, bit, width, ts, {}, TextRule::any},
#define FLAG(name, bit) BYTE_FIELD(name, bit, 1, 1, false)
#define TS_FLAG(name, bit) BYTE_FIELD(name, bit, 1, 1, true)
#define ENUM(name, Type, bit) \
  BYTE_FIELD(name, bit, NodeEnumTraits<Type>::width, static_cast<uint8_t>(NodeEnumTraits<Type>::count - 1), false)
#define TS_ENUM(name, Type, bit) \
  BYTE_FIELD(name, bit, NodeEnumTraits<Type>::width, static_cast<uint8_t>(NodeEnumTraits<Type>::count - 1), true)
#define BYTE(name, bit, width, max) BYTE_FIELD(name, bit, width, max, false)
// Each kind's fields, closed by an entry with no name.
#define NODE(kind, families, fields) inline constexpr FieldLayout kind##_fields[] = {fields FieldLayout{}};
#include "zelk/tree/node_kinds.def"
#undef NODE
#undef BYTE
#undef TS_ENUM
#undef ENUM
#undef TS_FLAG
#undef FLAG
#undef BYTE_FIELD
#undef TEXT
#undef HOLEY_LIST
#undef LIST
#undef MAYBE
#undef CHILD
#undef RETURN_TYPE
#undef HERITAGE
#undef QUALIFIER
#undef DEFAULT_EXPORTED
#undef EXPORTED
#undef FOR_HEAD
#undef SIMPLE_TARGET
#undef TARGET
#undef PATTERN_TARGET
#undef PATTERN_PART
#undef INDEX_PARAMETER
#undef PARAMETER_PROPERTY
#undef PARAMETER
#undef BINDING
#undef MEMBER_NAME
#undef KEY
#undef TUPLE_ELEMENT
#undef TYPE
#undef LABELED_BODY
#undef IF_BODY
#undef BODY
#undef MODULE_ITEM
#undef STATEMENT
#undef EXPRESSION
#undef AFTER_ERROR
#undef TYPE_OR
#undef EXPRESSION_OR
#undef ONLY
#undef GENERAL
}  // namespace layout_detail

/// Indexed by NodeKind.
inline constexpr KindLayout node_layouts[node_kind_count] = {
#define NODE(kind, families, fields)                                                                \
  KindLayout{#kind, inFamily(NodeKind::kind, kind_family::auxiliary), layout_detail::kind##_fields, \
             static_cast<uint8_t>(sizeof(layout_detail::kind##_fields) / sizeof(FieldLayout) - 1)},
#include "zelk/tree/node_kinds.def"
#undef NODE
};

constexpr const KindLayout& kindLayout(NodeKind kind) { return node_layouts[static_cast<uint8_t>(kind)]; }

/// The name field of every name node: each holds it at word 0
/// (node_layout.cc asserts it).
inline constexpr TextField name_node_name = fields::identifier_reference::name;

/// The name of a name node; the empty text for a node of any other kind.
constexpr StringRef nameOfNameNode(const Node& node) {
  return inFamily(node.kind, kind_family::name_node) ? name_node_name.get(node) : StringRef{};
}

namespace layout_detail {
// Per kind, the word of its one expression slot when it is a TypeScript
// wrapper, and whether it also holds a type.
struct WrapperSlots {
  uint8_t operand_word[node_kind_count] = {};
  bool holds_type[node_kind_count] = {};
};
inline constexpr WrapperSlots wrapper_slots = [] {
  WrapperSlots slots;
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    if (!inFamily(static_cast<NodeKind>(k), kind_family::ts_wrapper)) continue;
    for (uint32_t f = 0; f < node_layouts[k].field_count; ++f) {
      const FieldLayout& field = node_layouts[k].fields[f];
      if (field.form != FieldForm::child) continue;
      if (field.slot.holds == SlotClass::expression) slots.operand_word[k] = field.position;
      if (field.slot.holds == SlotClass::type) slots.holds_type[k] = true;
    }
  }
  return slots;
}();

// Per kind, the bit of its `declare` flag, or 0xFF.
inline constexpr auto declare_bits = [] {
  struct Bits {
    uint8_t bit[node_kind_count] = {};
  } bits;
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    bits.bit[k] = 0xFF;
    for (uint32_t f = 0; f < node_layouts[k].field_count; ++f) {
      const FieldLayout& field = node_layouts[k].fields[f];
      if (field.form == FieldForm::byte && std::string_view(field.name) == "declare") bits.bit[k] = field.transfer_bit;
    }
  }
  return bits;
}();
}  // namespace layout_detail

/// Whether the node is `declare`d (a kind without the flag never is).
constexpr bool isDeclared(const Node& node) {
  const uint8_t bit = layout_detail::declare_bits.bit[static_cast<uint8_t>(node.kind)];
  return bit != 0xFF && flagBits(node, bit, 1) != 0;
}

/// A declaration of TypeScript's only, which `export` marks type-only: a
/// type, or whatever is `declare`d.
constexpr bool declaresTypeOnly(const Node& declaration) {
  return inFamily(declaration.kind, kind_family::type_declaration) || isDeclared(declaration);
}

/// `as`, `satisfies`, `!` and `<T>x`: TypeScript around an expression.
constexpr bool isTypeScriptWrapper(NodeKind kind) { return inFamily(kind, kind_family::ts_wrapper); }
/// The expression a TypeScript wrapper holds.
constexpr NodeIndex wrappedOperand(const Node& wrapper) {
  return wrapper.words[layout_detail::wrapper_slots.operand_word[static_cast<uint8_t>(wrapper.kind)]];
}
/// A wrapper written with a type (`as T`, `satisfies T`, `<T>`), not `!`.
constexpr bool wrapperHoldsType(NodeKind kind) {
  return isTypeScriptWrapper(kind) && layout_detail::wrapper_slots.holds_type[static_cast<uint8_t>(kind)];
}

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

/// Whether the statement ends in an `if` without `else`, itself or as the
/// last body of a loop, label, `with` or `else`: an `else` after it would
/// bind to that inner `if` ("if (a) for (;;) if (b) x; else y").
bool endsInElselessIf(const Tree& tree, NodeIndex statement);

/// Whether the options of `import("m", options)` in a type have the form
/// TypeScript reads there: one `with` or `assert` key whose value is an
/// object of `key: value` attributes, each key a name or a string and each
/// value any expression. The parser reports any other form, and the tree
/// reader refuses it.
bool importTypeOptionsFit(const Tree& tree, NodeIndex options);

/// The name a type's text begins with, past any parentheses: the first name
/// of the type reference, tuple member's label or predicate's parameter on
/// its left edge; "" when another token begins it. TypeScript reads no type
/// argument or tuple element that begins with a reserved word (but those
/// that begin a type form).
std::string_view firstNameOfType(const Tree& tree, NodeIndex type);

/// Packs a node's byte fields into the 16-bit transfer flags word.
uint16_t packTransferFlags(const Node& node);

/// The inverse of packTransferFlags: writes the byte fields of `node`'s kind
/// from a flags word. Bits that no field owns are ignored.
void unpackTransferFlags(Node& node, uint16_t flags);

}  // namespace zelk
