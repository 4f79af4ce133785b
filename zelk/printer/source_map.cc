// The "mappings" value of a version 3 source map: one segment per mapping,
// four base64 VLQ fields (generated column, source index, source line,
// source column), each a delta from the previous segment. There is one
// source, so the source index delta is always "A", and no names.
#include "zelk/printer/writer.h"

namespace zelk {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A comma and four fields of at most 7 digits each (a delta of two u32
// values needs 34 bits with its sign) fit in 23 bytes; the source index
// field is one digit.
constexpr uint32_t kSegmentRoom = 23;

}  // namespace

uint32_t encodeVlq(int64_t delta, char* out) {
  uint64_t v = delta >= 0 ? uint64_t(delta) << 1 : (uint64_t(-delta) << 1) | 1;
  uint32_t n = 0;
  do {
    uint32_t digit = static_cast<uint32_t>(v & 31);
    v >>= 5;
    if (v != 0) digit |= 32;
    out[n++] = kBase64[digit];
  } while (v != 0);
  return n;
}

ErrorCode appendMapping(ArenaList<uint8_t>& mappings, Arena& arena, SegmentState& state, const Mapping& mapping) {
  uint32_t lines =
      mapping.generated_line > state.last_segment_line ? mapping.generated_line - state.last_segment_line : 0;
  uint64_t needed = uint64_t{mappings.length} + lines + kSegmentRoom;
  if (needed > 0xFFFFFFFFu) return ErrorCode::out_of_memory;
  if (needed > mappings.capacity) {
    ErrorCode e = mappings.reserve(arena, needed, 128);
    if (e != ErrorCode::none) return e;
  }
  char* out = reinterpret_cast<char*>(mappings.data) + mappings.length;
  char* at = out;
  if (lines != 0) {
    std::memset(at, ';', lines);
    at += lines;
    state.last_segment_line = mapping.generated_line;
    state.previous_generated_column = 0;
  } else if (!state.first_segment) {
    *at++ = ',';
  }
  state.first_segment = false;
  at += encodeVlq(int64_t{mapping.generated_column} - state.previous_generated_column, at);
  state.previous_generated_column = mapping.generated_column;
  *at++ = 'A';
  at += encodeVlq(int64_t{mapping.source_line} - state.previous_source_line, at);
  state.previous_source_line = mapping.source_line;
  at += encodeVlq(int64_t{mapping.source_column} - state.previous_source_column, at);
  state.previous_source_column = mapping.source_column;
  mappings.length += static_cast<uint32_t>(at - out);
  return ErrorCode::none;
}

}  // namespace zelk
