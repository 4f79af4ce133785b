// The print driver of "printSource" (and, later, "printTree").
#include "zelk/binding/print_result.h"

#include <cstring>

#include "zelk/binding/frame.h"
#include "zelk/binding/position_map.h"
#include "zelk/binding/tree_writer.h"
#include "zelk/printer/printer.h"

namespace zelk {
namespace {

// Rounds up to the next multiple of 4 by adding 3 and clearing the low two bits: 3 gives 4, 12
// stays 12, 13 gives 16.
constexpr uint64_t padTo4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

// Writes the value in host byte order through memcpy, so `at` need not be 4-aligned, then moves
// the cursor past the 4 bytes.
void put32(uint8_t* dest, uint64_t& at, uint32_t v) {
  std::memcpy(dest + at, &v, 4);
  at += 4;
}

}  // namespace

ErrorCode printTreeToBuffer(CallContext& ctx, Arena& arena, const Tree& tree, uint32_t options_word) {
  PrintOptions options;
  // The options word is decoded before printing, so a bad word returns its error before anything
  // is printed or any buffer is created.
  ErrorCode e = decodePrintOptions(options_word, &options);
  if (e != ErrorCode::none) return e;
  PrintOutput out;
  e = printTree(out, arena.asAllocator(), tree, options);
  if (e != ErrorCode::none) return e;

  // Positions are converted only for diagnostics: a clean print needs no map.
  PositionMap map;
  // The map is built only when there is source text and at least one diagnostic, from either the
  // parse or the printer.
  bool mapped = tree.source_length != 0 && tree.diagnostics.length + out.diagnostic_count != 0;
  if (mapped) e = buildPositionMap(arena, tree.source, tree.source_length, &map);
  if (e == ErrorCode::none) {
    // Both counts are widened to 64 bits, so their sum cannot wrap before the check against the
    // u32 header field below.
    uint64_t diagnostic_count = uint64_t{tree.diagnostics.length} + out.diagnostic_count;
    uint64_t text_bytes = uint64_t{out.code.size()} + out.mappings.size();
    // The size is a 12-byte header of three u32 counts, the text padded to 4, then both diagnostic
    // sections; code 3 and mappings 9 with no diagnostics give 12 + 12 = 24.
    uint64_t size = 12 + padTo4(text_bytes) + diagnosticsSize(tree.diagnostics.data, tree.diagnostics.length) +
                    diagnosticsSize(out.diagnostics, out.diagnostic_count);
    uint8_t* data = nullptr;
    // A count that does not fit the u32 header word is reported as out_of_memory, and no buffer is
    // created.
    e = diagnostic_count > 0xFFFFFFFFu ? ErrorCode::out_of_memory : createResultBuffer(ctx, size, &data);
    if (e == ErrorCode::none) {
      uint64_t at = 0;
      put32(data, at, static_cast<uint32_t>(out.code.size()));
      put32(data, at, static_cast<uint32_t>(out.mappings.size()));
      put32(data, at, static_cast<uint32_t>(diagnostic_count));
      // The copy is skipped when the text is empty, since memcpy needs valid pointers even for
      // zero bytes.
      if (!out.code.empty()) std::memcpy(data + at, out.code.data(), out.code.size());
      at += out.code.size();
      if (!out.mappings.empty()) std::memcpy(data + at, out.mappings.data(), out.mappings.size());
      at += out.mappings.size();
      while ((at & 3) != 0) data[at++] = 0;
      const PositionMap* positions = mapped ? &map : nullptr;
      // The tree's diagnostics go first; the returned offset is where the printer's diagnostics
      // begin.
      at = writeDiagnostics(data, at, tree.diagnostics.data, tree.diagnostics.length, positions);
      writeDiagnostics(data, at, out.diagnostics, out.diagnostic_count, positions);
    }
    // The map is freed whether or not the buffer was created.
    if (mapped) freePositionMap(map, arena);
  }
  // The print output is released on every path that got past printTree, including a failed buffer.
  releasePrintOutput(out);
  return e;
}

}  // namespace zelk
