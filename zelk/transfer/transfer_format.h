// The records of the wire format (wire_format.def), and what of each node
// kind's record travels. A node record is laid out as the transfer
// record without its span (zelk/tree/node.h), so the writer copies it, keeping
// only the words and flag bits its kind names, as computed at compile time
// from the payload layout table (zelk/tree/node_layout.h). Every record is
// little-endian; the writers copy them as the host lays them out, which the
// static_asserts below pin.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "zelk/analyzer/analyzer.h"
#include "zelk/tree/comment.h"
#include "zelk/tree/node.h"
#include "zelk/tree/node_layout.h"

namespace zelk {

static_assert(std::endian::native == std::endian::little, "the transfer format is little-endian");

// The records, as the wire table lays them out.
#define WIRE_RECORD(Struct, name, bytes) struct Struct {
#define WIRE_FIELD(Struct, Type, name, offset) Type name;
#define WIRE_ARRAY(Struct, Type, name, offset, count) Type name[count];
// clang-format off
#define WIRE_END(Struct) };
// clang-format on
#define WIRE_BITS(word, name, first_bit, bit_count)
#define WIRE_VALUE(list, name, value)
#include "zelk/transfer/wire_format.def"
#undef WIRE_RECORD
#undef WIRE_FIELD
#undef WIRE_ARRAY
#undef WIRE_END

// ... and as the host lays them out, which the writers copy.
#define WIRE_RECORD(Struct, name, bytes) static_assert(sizeof(Struct) == (bytes), #Struct);
#define WIRE_FIELD(Struct, Type, name, offset) static_assert(offsetof(Struct, name) == (offset), #Struct "." #name);
#define WIRE_ARRAY(Struct, Type, name, offset, count) WIRE_FIELD(Struct, Type, name, offset)
#define WIRE_END(Struct)
#include "zelk/transfer/wire_format.def"
#undef WIRE_RECORD
#undef WIRE_FIELD
#undef WIRE_ARRAY
#undef WIRE_END
#undef WIRE_BITS

/// A field of a flags word.
struct WireBits {
  uint8_t first_bit;
  uint8_t bit_count;

  constexpr uint32_t mask() const { return ((uint32_t{1} << bit_count) - 1) << first_bit; }
  constexpr uint32_t of(uint32_t word) const { return (word & mask()) >> first_bit; }
  /// The bits of a word that set this field to `value` (cut to its width).
  template <typename T>
  constexpr uint32_t with(T value) const {
    return (static_cast<uint32_t>(value) << first_bit) & mask();
  }
};

/// The flag words' fields: wire::comment_flags::placement, ... The symbol
/// flags, some named by keywords, are the analyzer's `<name>_symbol`.
namespace wire {
#define WIRE_RECORD(...)
#define WIRE_FIELD(...)
#define WIRE_ARRAY(...)
#define WIRE_END(...)
#define WIRE_BITS(word, name, first_bit, bit_count) ZELK_WIRE_NAMESPACE_##word(word, name, first_bit, bit_count)
#define ZELK_WIRE_NAMESPACE(word, name, first_bit, bit_count) \
  namespace word {                                            \
  inline constexpr WireBits name{first_bit, bit_count};       \
  }
#define ZELK_WIRE_NAMESPACE_transfer_flags ZELK_WIRE_NAMESPACE
#define ZELK_WIRE_NAMESPACE_comment_flags ZELK_WIRE_NAMESPACE
#define ZELK_WIRE_NAMESPACE_scope_word ZELK_WIRE_NAMESPACE
#define ZELK_WIRE_NAMESPACE_reference_flags ZELK_WIRE_NAMESPACE
#define ZELK_WIRE_NAMESPACE_record_flags ZELK_WIRE_NAMESPACE
#define ZELK_WIRE_NAMESPACE_module_flags ZELK_WIRE_NAMESPACE
#define ZELK_WIRE_NAMESPACE_symbol_flags(...)
#include "zelk/transfer/wire_format.def"
#undef ZELK_WIRE_NAMESPACE
#undef ZELK_WIRE_NAMESPACE_transfer_flags
#undef ZELK_WIRE_NAMESPACE_comment_flags
#undef ZELK_WIRE_NAMESPACE_scope_word
#undef ZELK_WIRE_NAMESPACE_reference_flags
#undef ZELK_WIRE_NAMESPACE_record_flags
#undef ZELK_WIRE_NAMESPACE_module_flags
#undef ZELK_WIRE_NAMESPACE_symbol_flags
#undef WIRE_BITS
}  // namespace wire

// The values and bits the wire names are those of the stages that make
// them.
#define WIRE_BITS(word, name, first_bit, bit_count) ZELK_WIRE_BITS_##word(name, first_bit, bit_count)
#define ZELK_WIRE_BITS_transfer_flags(...)
#define ZELK_WIRE_BITS_comment_flags(...)
#define ZELK_WIRE_BITS_scope_word(...)
#define ZELK_WIRE_BITS_record_flags(...)
#define ZELK_WIRE_BITS_symbol_flags(name, first_bit, bit_count) \
  static_assert((bit_count) == 1 && (uint32_t{1} << (first_bit)) == name##_symbol, "symbol flag " #name);
#define ZELK_WIRE_BITS_module_flags(name, first_bit, bit_count) \
  static_assert(wire::module_flags::name.mask() == name, #name);
#define ZELK_WIRE_BITS_reference_flags(...)
#undef WIRE_VALUE
#define WIRE_VALUE(list, name, value) ZELK_WIRE_VALUE_##list(name, value)
// Each value also fits the field that carries it.
#define ZELK_WIRE_VALUE_IN(field, value) static_assert(field.with(value) == (uint32_t{value} << field.first_bit));
#define ZELK_WIRE_VALUE_comment_kind(name, value)                  \
  static_assert(comment_##name == (value), "comment kind " #name); \
  ZELK_WIRE_VALUE_IN(wire::comment_flags::kind, value)
#define ZELK_WIRE_VALUE_comment_placement(name, value)                    \
  static_assert(placement_##name == (value), "comment placement " #name); \
  ZELK_WIRE_VALUE_IN(wire::comment_flags::placement, value)
#define ZELK_WIRE_VALUE_scope_kind(name, value)                            \
  static_assert(static_cast<uint32_t>(ScopeKind::name) == (value), #name); \
  ZELK_WIRE_VALUE_IN(wire::scope_word::kind, value)
#define ZELK_WIRE_VALUE_reference_meaning(name, value)                                                 \
  static_assert(static_cast<uint32_t>(ReferenceMeaning::name##_meaning) == (value), "meaning " #name); \
  ZELK_WIRE_VALUE_IN(wire::reference_flags::meaning, value)
#define ZELK_WIRE_VALUE_import_kind(name, value)                            \
  static_assert(static_cast<uint32_t>(ImportKind::name) == (value), #name); \
  ZELK_WIRE_VALUE_IN(wire::record_flags::kind, value)
#define ZELK_WIRE_VALUE_export_kind(name, value)                            \
  static_assert(static_cast<uint32_t>(ExportKind::name) == (value), #name); \
  ZELK_WIRE_VALUE_IN(wire::record_flags::kind, value)
#include "zelk/transfer/wire_format.def"
#undef ZELK_WIRE_BITS_transfer_flags
#undef ZELK_WIRE_BITS_comment_flags
#undef ZELK_WIRE_BITS_scope_word
#undef ZELK_WIRE_BITS_record_flags
#undef ZELK_WIRE_BITS_symbol_flags
#undef ZELK_WIRE_BITS_module_flags
#undef ZELK_WIRE_BITS_reference_flags
#undef ZELK_WIRE_VALUE_IN
#undef ZELK_WIRE_VALUE_comment_kind
#undef ZELK_WIRE_VALUE_comment_placement
#undef ZELK_WIRE_VALUE_scope_kind
#undef ZELK_WIRE_VALUE_reference_meaning
#undef ZELK_WIRE_VALUE_import_kind
#undef ZELK_WIRE_VALUE_export_kind
#undef WIRE_RECORD
#undef WIRE_FIELD
#undef WIRE_ARRAY
#undef WIRE_END
#undef WIRE_BITS
#undef WIRE_VALUE

// The analyzer's bits that are not one flag each.
static_assert(wire::reference_flags::is_write.mask() == reference_is_write);
static_assert(wire::reference_flags::meaning.mask() == reference_meaning_mask);
static_assert(wire::reference_flags::type_position.mask() == reference_type_position);
static_assert(wire::record_flags::kind.mask() == record_kind_mask);
static_assert(wire::record_flags::type_only.mask() == record_type_only);
static_assert(wire::record_flags::has_phase.mask() == import_has_phase);
static_assert(wire::record_flags::phase.first_bit == import_phase_shift && wire::record_flags::phase.bit_count == 1);

inline constexpr uint32_t transfer_word_count = sizeof(TransferNode::words) / sizeof(uint32_t);

static_assert(sizeof(Node) + sizeof(Span) == sizeof(TransferNode));
static_assert(offsetof(Node, flags) == offsetof(TransferNode, flags) &&
              offsetof(Node, words) == offsetof(TransferNode, words) && payload_word_count == transfer_word_count);

/// What of one kind's node record travels.
struct alignas(16) KindPacking {
  /// ANDed with the record's ten u32: the kind byte and the kind's flag
  /// bits in the first, then all ones for a word the kind names (child,
  /// half of a range or of a text), zero for one it does not.
  uint32_t keep[10];
  /// Bit w: words w and w + 1 hold a string reference, converted unless the
  /// source is all ASCII.
  uint16_t text_words;
};

namespace transfer_detail {

// Indexed by the kind byte; kinds past the table keep their kind byte only.
constexpr std::array<KindPacking, 256> buildPacking() {
  std::array<KindPacking, 256> table{};
  for (uint32_t k = 0; k < 256; ++k) table[k].keep[0] = 0xFF;
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    const KindLayout& layout = node_layouts[k];
    KindPacking& p = table[k];
    p.keep[0] = 0xFFu | (uint32_t{flagsMask(layout)} << 16);
    for (uint32_t f = 0; f < layout.field_count; ++f) {
      const FieldLayout& field = layout.fields[f];
      switch (field.form) {
        case FieldForm::child:
          p.keep[1 + field.position] = 0xFFFFFFFFu;
          break;
        case FieldForm::text:
          p.text_words = static_cast<uint16_t>(p.text_words | (1u << field.position));
          [[fallthrough]];
        case FieldForm::list:
          p.keep[1 + field.position] = p.keep[2 + field.position] = 0xFFFFFFFFu;
          break;
        case FieldForm::byte:
          break;
      }
    }
  }
  return table;
}

}  // namespace transfer_detail

/// The packing of every kind, indexed by the NodeKind byte.
inline constexpr std::array<KindPacking, 256> kind_packing = transfer_detail::buildPacking();

}  // namespace zelk
