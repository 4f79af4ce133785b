// The print result buffer: the printed text, the source-map mappings and the
// diagnostics, in one buffer sized before it exists.
#pragma once

#include <cstdint>

#include "zelk/printer/printer.h"
#include "zelk/transfer/position_map.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// Diagnostics of the result: the tree's own (a source with syntax errors
/// prints only what was parsed, and the caller must learn that) and the
/// printer's. Above 0xFFFFFFFF the count does not fit its field.
inline uint64_t printDiagnosticCount(const Tree& tree, const PrintOutput& out) {
  return uint64_t{tree.diagnostics.length} + out.diagnostic_count;
}

/// Exact bytes of the result buffer.
uint64_t printResultSize(const Tree& tree, const PrintOutput& out);

/// Writes the result into `dest` (printResultSize bytes): three u32 counts
/// (code bytes, mappings bytes, diagnostics), the code, the mappings, zero
/// bytes to a multiple of 4, then the diagnostics, the tree's first, then
/// the printer's. Positions are converted when a map is given.
void writePrintResult(uint8_t* dest, const Tree& tree, const PrintOutput& out, const PositionMap* map);

}  // namespace zelk
