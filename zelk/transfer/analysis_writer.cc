// Analysis section writer. Relies on the analysis result's per-scope and
// per-symbol lists having one entry per scope and per symbol, as the
// analyzer builds them; a shorter list writes -1 or 0 rather than reading
// past its end.
#include "zelk/transfer/analysis_writer.h"

#include <cstring>

#include "zelk/transfer/transfer_format.h"
#include "zelk/transfer/tree_writer.h"

namespace zelk {
namespace {

// Rounds up to a multiple of four: 13 becomes 16, and 16 stays 16.
constexpr uint64_t padTo4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }
constexpr uint32_t none32 = 0xFFFFFFFFu;

template <typename T>
inline void put(uint8_t* dest, uint64_t& at, const T& record) {
  std::memcpy(dest + at, &record, sizeof record);
  at += sizeof record;
}

// An absent name or specifier, (0, 0), converts to (0, 0).
inline void putRef(const PositionMap& map, StringRef ref, uint32_t& start, uint32_t& end) {
  StringRef mapped = map.stringRef(ref);
  start = mapped.start;
  end = mapped.end;
}

}  // namespace

uint64_t measureAnalysisBuffer(const Tree& tree, const AnalysisResult& result, bool with_tree_sections) {
  // The tree buffer padded to four bytes, then the analysis header and each section's count times
  // its record size, in the order writeAnalysis writes them.
  return padTo4(treeBufferSize(tree, with_tree_sections)) + sizeof(AnalysisHeader) +
         uint64_t{result.scopes.count} * sizeof(TransferScope) +
         uint64_t{result.symbols.count} * sizeof(TransferSymbol) + uint64_t{result.declaration_nodes.count} * 4 +
         uint64_t{result.references.count} * sizeof(TransferReference) +
         uint64_t{result.imports.count} * sizeof(ImportRecord) + uint64_t{result.exports.count} * sizeof(ExportRecord) +
         uint64_t{result.node_scopes.count} * 4;
}

uint64_t writeAnalysis(const Tree& tree, const AnalysisResult& result, const PositionMap& map, uint8_t* dest,
                       bool with_tree_sections, Arena* spent) {
  uint64_t at = writeTreeBuffer(tree, map, dest, with_tree_sections, spent);
  uint32_t flags;
  // The tree header's flags word is read and written back through memcpy at its offset, adding
  // has_analysis without touching the other bits.
  std::memcpy(&flags, dest + offsetof(TransferHeader, flags), 4);
  flags |= wire::transfer_flags::has_analysis.with(true);
  std::memcpy(dest + offsetof(TransferHeader, flags), &flags, 4);
  while ((at & 3) != 0) dest[at++] = 0;

  // The header starts after zero padding to a four-byte boundary, matching padTo4 in
  // measureAnalysisBuffer.
  AnalysisHeader h{};
  h.scope_count = result.scopes.count;
  h.symbol_count = result.symbols.count;
  h.reference_count = result.references.count;
  h.declaration_count = result.declaration_nodes.count;
  h.import_count = result.imports.count;
  h.export_count = result.exports.count;
  h.node_scope_count = result.node_scopes.count;
  h.module_flags = result.module_flags;
  put(dest, at, h);

  for (uint32_t i = 0; i < result.scopes.count; ++i) {
    const Scope& s = result.scopes[i];
    // Kind and strict are packed into one word beside the node, parent and var scope indices.
    TransferScope t{s.node, s.parent, s.var_scope,
                    wire::scope_word::kind.with(s.kind) | wire::scope_word::strict.with(s.strict),
                    i < result.merge_next.count ? result.merge_next[i] : none32};
    put(dest, at, t);
  }
  for (uint32_t i = 0; i < result.symbols.count; ++i) {
    const Symbol& s = result.symbols[i];
    SymbolRange declarations = i < result.symbol_declarations.count ? result.symbol_declarations[i] : SymbolRange{0, 0};
    // Symbol names go through map.stringRef before they are written, as every name and specifier
    // below does.
    StringRef name = map.stringRef(s.name);
    TransferSymbol t{name.start, name.end, s.flags, s.scope, declarations.first, declarations.count};
    put(dest, at, t);
  }
  // Declaration nodes are copied as raw four-byte words; the copy is skipped when the list is
  // empty.
  if (result.declaration_nodes.count != 0) {
    std::memcpy(dest + at, result.declaration_nodes.data, size_t{result.declaration_nodes.count} * 4);
    at += uint64_t{result.declaration_nodes.count} * 4;
  }
  for (const Reference& r : result.references) {
    StringRef name = map.stringRef(r.name);
    TransferReference t{name.start, name.end, r.scope, r.node, r.flags, r.resolved};
    put(dest, at, t);
  }
  for (const ModuleImport& m : result.imports) {
    // Import and export records are zero-initialised first, so any bytes their fields leave unset
    // are written as zeros.
    ImportRecord r{};
    r.local_symbol = m.local_symbol;
    r.flags = m.flags;
    putRef(map, m.imported, r.imported_start, r.imported_end);
    putRef(map, m.specifier, r.specifier_start, r.specifier_end);
    r.node = m.node;
    r.body_scope = m.body_scope;
    put(dest, at, r);
  }
  for (const ModuleExport& m : result.exports) {
    ExportRecord r{};
    r.flags = m.flags;
    putRef(map, m.exported, r.exported_start, r.exported_end);
    r.local_symbol = m.local_symbol;
    putRef(map, m.local, r.local_start, r.local_end);
    putRef(map, m.specifier, r.specifier_start, r.specifier_end);
    r.node = m.node;
    put(dest, at, r);
  }
  if (result.node_scopes.count != 0) {
    std::memcpy(dest + at, result.node_scopes.data, size_t{result.node_scopes.count} * 4);
    at += uint64_t{result.node_scopes.count} * 4;
  }
  // Returns the offset just past the last section, which is the total byte count written into
  // dest.
  return at;
}

}  // namespace zelk
