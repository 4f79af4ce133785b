// The records of the tree buffer that JavaScript reads, and what of each
// node kind's record travels. A node record is laid out as the transfer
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

#include "zelk/tree/node.h"
#include "zelk/tree/node_layout.h"

namespace zelk {

static_assert(std::endian::native == std::endian::little, "the transfer format is little-endian");

/// Nine u32 words at offset 0.
struct TransferHeader {
  uint32_t node_count;
  uint32_t extra_count;
  uint32_t string_bytes;  // before padding
  uint32_t utf16_length;  // of the source
  uint32_t comment_count;
  uint32_t token_count;
  uint32_t diagnostic_count;
  uint32_t root;
  uint32_t flags;  // TransferFlags
};
static_assert(sizeof(TransferHeader) == 36);

// TransferFlags bits.
inline constexpr uint32_t transfer_is_typescript = 1u << 0;
inline constexpr uint32_t transfer_comments_attached = 1u << 1;
inline constexpr uint32_t transfer_has_comments = 1u << 2;
inline constexpr uint32_t transfer_has_analysis = 1u << 3;

inline constexpr uint32_t transfer_word_count = 9;

struct TransferNode {
  uint8_t kind;
  uint8_t zero;
  uint16_t flags;  // the kind's small fields, packed by the table
  uint32_t words[transfer_word_count];
  uint32_t start;  // UTF-16 units
  uint32_t end;
};
static_assert(sizeof(TransferNode) == 48);
static_assert(offsetof(TransferNode, flags) == 2 && offsetof(TransferNode, words) == 4);
static_assert(offsetof(TransferNode, start) == 40 && offsetof(TransferNode, end) == 44);

struct TransferComment {
  uint8_t flags;  // bit 0 kind, bits 1-2 placement, bit 3 same line
  uint8_t zero[3];
  int32_t node;  // attached node, or -1
  uint32_t text_start;
  uint32_t text_end;
  uint32_t start;
  uint32_t end;
};
static_assert(sizeof(TransferComment) == 24 && offsetof(TransferComment, node) == 4);

struct TransferToken {
  uint32_t start;
  uint32_t end;
  uint32_t kind;
  uint8_t flags;
  uint8_t zero[3];
};
static_assert(sizeof(TransferToken) == 16);

// ---------------------------------------------------------------------------
// The analysis section: after the tree part, padded to 4, eight u32 counts,
// then one record list per count in the order scopes, symbols, declarations
// (u32 node each), references, imports, exports, node scopes (u32 each).
// Note the header's order: references before declarations.

struct AnalysisHeader {
  uint32_t scope_count;
  uint32_t symbol_count;
  uint32_t reference_count;
  uint32_t declaration_count;
  uint32_t import_count;
  uint32_t export_count;
  uint32_t node_scope_count;  // the analysed tree's node count
  uint32_t module_flags;      // ModuleFlags in the low byte
};
static_assert(sizeof(AnalysisHeader) == 32);

struct TransferScope {
  uint32_t node;
  uint32_t parent;  // 0xFFFFFFFF for the global scope
  uint32_t var_scope;
  uint32_t kind;        // ScopeKind in bits 0-7, strict in bit 8
  uint32_t merge_next;  // next scope of a merged declaration's ring, or 0xFFFFFFFF
};
static_assert(sizeof(TransferScope) == 20);

struct TransferSymbol {
  uint32_t name_start;
  uint32_t name_end;
  uint32_t flags;  // SymbolFlags
  uint32_t scope;
  uint32_t first_declaration;  // into the declaration list
  uint32_t declaration_count;
};
static_assert(sizeof(TransferSymbol) == 24);

struct TransferReference {
  uint32_t name_start;
  uint32_t name_end;
  uint32_t scope;
  uint32_t node;
  uint32_t flags;     // ReferenceFlags, widened
  uint32_t resolved;  // symbol, or 0xFFFFFFFF
};
static_assert(sizeof(TransferReference) == 24);

// The module records' kinds and flag bits are the analyzer's (analyzer.h).
/// An absent name or specifier is (0, 0).
struct ImportRecord {
  uint32_t local_symbol;  // or 0xFFFFFFFF
  uint32_t flags;         // ImportKind, type only, has phase, ImportPhase
  uint32_t imported_start;
  uint32_t imported_end;
  uint32_t specifier_start;
  uint32_t specifier_end;
  uint32_t node;
  uint32_t body_scope;  // an ambient module's body scope, else 0xFFFFFFFF
};
static_assert(sizeof(ImportRecord) == 32 && offsetof(ImportRecord, node) == 24);

struct ExportRecord {
  uint32_t flags;  // ExportKind, type only
  uint32_t exported_start;
  uint32_t exported_end;
  uint32_t local_symbol;  // or 0xFFFFFFFF
  uint32_t local_start;
  uint32_t local_end;
  uint32_t specifier_start;
  uint32_t specifier_end;
  uint32_t node;
  uint32_t zero;
};
static_assert(sizeof(ExportRecord) == 40 && offsetof(ExportRecord, node) == 32);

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
