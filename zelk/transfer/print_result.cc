// The print result's layout.
#include "zelk/transfer/print_result.h"

#include <cstring>

#include "zelk/transfer/transfer_format.h"
#include "zelk/transfer/tree_writer.h"

namespace zelk {
namespace {

// Rounds up to a multiple of 4, for example 5 to 8 and 8 to 8, so the diagnostics after the text
// start 4-byte aligned.
constexpr uint64_t padTo4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

}  // namespace

uint64_t printResultSize(const Tree& tree, const PrintOutput& out) {
  // Code and mappings are summed before padding because only their joint end is padded, just as
  // writePrintResult pads once after both.
  uint64_t text_bytes = uint64_t{out.code.size()} + out.mappings.size();
  return sizeof(PrintResultHeader) + padTo4(text_bytes) +
         diagnosticsSize(tree.diagnostics.data, tree.diagnostics.length) +
         diagnosticsSize(out.diagnostics, out.diagnostic_count);
}

void writePrintResult(uint8_t* dest, const Tree& tree, const PrintOutput& out, const PositionMap* map) {
  // The counts are cut to u32 here, and dest must hold printResultSize bytes.
  PrintResultHeader h{static_cast<uint32_t>(out.code.size()), static_cast<uint32_t>(out.mappings.size()),
                      static_cast<uint32_t>(printDiagnosticCount(tree, out))};
  std::memcpy(dest, &h, sizeof h);
  uint64_t at = sizeof h;
  if (!out.code.empty()) std::memcpy(dest + at, out.code.data(), out.code.size());
  at += out.code.size();
  if (!out.mappings.empty()) std::memcpy(dest + at, out.mappings.data(), out.mappings.size());
  at += out.mappings.size();
  while ((at & 3) != 0) dest[at++] = 0;
  // writeDiagnostics returns the next free offset, so the printer's diagnostics start right after
  // the tree's.
  at = writeDiagnostics(dest, at, tree.diagnostics.data, tree.diagnostics.length, map);
  writeDiagnostics(dest, at, out.diagnostics, out.diagnostic_count, map);
}

}  // namespace zelk
