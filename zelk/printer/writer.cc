// The output writer: blanks, token separation, newlines, generated positions
// and the taking of mappings. Every handler writes through these operations,
// so pretty and minified output differ here only by the pretty flag.
#include "zelk/printer/writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk {
namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;
constexpr uint64_t kLowBits = 0x0101010101010101ull;

/// Whether any byte of the word equals `b` (the word has no high bits set).
inline bool hasByte(uint64_t word, uint8_t b) {
  uint64_t x = word ^ (kLowBits * b);
  return ((x - kLowBits) & ~x & kHighBits) != 0;
}

/// Eight ASCII bytes without LF or CR: they only add eight units to a column.
inline bool plainAsciiWord(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return (word & kHighBits) == 0 && !hasByte(word, '\n') && !hasByte(word, '\r');
}

/// Sixteen bytes at p with neither a byte of 0x80 or above nor a CR: true,
/// and the bits of their LFs in *line_feeds. Such a block adds sixteen
/// units, and a line end at each LF.
inline bool asciiBlock16(const uint8_t* p, uint32_t* line_feeds) {
#if defined(__SSE2__)
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  if ((_mm_movemask_epi8(x) | _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')))) != 0) return false;
  *line_feeds = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n'))));
  return true;
#else
  uint32_t feeds = 0;
  for (uint32_t k = 0; k < 16; ++k) {
    if (p[k] >= 0x80 || p[k] == '\r') return false;
    feeds |= uint32_t{p[k] == '\n'} << k;
  }
  *line_feeds = feeds;
  return true;
#endif
}

/// UTF-16 units a source byte adds: lead bytes count, a four-byte lead twice.
inline uint32_t unitsOf(uint8_t c) { return (c & 0xC0) == 0x80 ? 0 : (c >= 0xF0 ? 2 : 1); }

/// Whether a line ends after byte i of the source: LF, CR not followed by
/// LF (so CR LF ends one line, at its LF), and the last byte of U+2028 or
/// U+2029. The rule looks only at neighbours, so the cursor can move either
/// way with it.
inline bool endsLine(const uint8_t* s, uint32_t length, uint32_t i) {
  uint8_t c = s[i];
  if (c == '\n') return true;
  if (c == '\r') return !(i + 1 < length && s[i + 1] == '\n');
  if (c == 0xA8 || c == 0xA9) return i >= 2 && s[i - 1] == 0x80 && s[i - 2] == 0xE2;
  return false;
}

}  // namespace

bool isPlainInteger(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  for (char c : text.substr(1)) {
    if ((c < '0' || c > '9') && c != '_') return false;
  }
  return true;
}

size_t lineEndLength(std::string_view text, size_t i) {
  auto c = static_cast<uint8_t>(text[i]);
  if (c == '\n' || c == '\r') return 1;
  if (c == 0xE2 && i + 2 < text.size() && static_cast<uint8_t>(text[i + 1]) == 0x80 &&
      (static_cast<uint8_t>(text[i + 2]) == 0xA8 || static_cast<uint8_t>(text[i + 2]) == 0xA9)) {
    return 3;
  }
  return 0;
}

bool hasLineEnd(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (lineEndLength(text, i) != 0) return true;
  }
  return false;
}

bool OutputWriter::ensureCapacity(uint64_t n) {
  if (failed) return false;
  uint64_t needed = uint64_t{output.length} + n;
  if (needed <= output.capacity) return true;
  if (needed > 0xFFFFFFFFu || output.reserve(*arena, needed, 128) != ErrorCode::none) {
    failed = true;
    return false;
  }
  return true;
}

void OutputWriter::append(const uint8_t* bytes, size_t length) {
  if (length == 0) return;
  if (ensureCapacity(length)) {
    std::memcpy(output.data + output.length, bytes, length);
    output.length += static_cast<uint32_t>(length);
  }
  if (!tracking) return;
  // Most writes are one ASCII byte that ends no line: one more column.
  if (length == 1 && bytes[0] < 0x80 && bytes[0] != '\n' && bytes[0] != '\r') {
    ++generated_column;
    return;
  }
  advanceGeneratedPosition(bytes, length);
}

void OutputWriter::appendBlanks(uint32_t count) {
  if (ensureCapacity(count)) {
    std::memset(output.data + output.length, ' ', count);
    output.length += count;
  }
  if (tracking) generated_column += count;
}

void OutputWriter::dropBlankBefore(uint8_t next) {
  if (pretty || pending_spaces != 1 || forced || output.length == 0) return;
  uint8_t last = output.data[output.length - 1];
  if (((isIdentifierByte(last) || last >= 0x80) && !continuesName(next)) || output.length == comment_end) {
    pending_spaces = 0;
  }
}

bool OutputWriter::needsSeparation(uint8_t next) const {
  if (output.length == 0) return false;
  uint8_t last = output.data[output.length - 1];
  switch (next) {
    case '!':
    case '<':
      return last == '<';
    case '/':
      return last == '/' || (last == '<' && jsx);
    case '+':
    case '-':
    case '?':
      return last == next;
    case '=':
      return last == '!';
    case '.':
      return output.length == last_number_end && last_number_length <= output.length &&
             isPlainInteger({reinterpret_cast<const char*>(output.data) + output.length - last_number_length,
                             static_cast<size_t>(last_number_length)});
    default:
      return false;
  }
}

void OutputWriter::writePendingSpaces() {
  appendBlanks(pending_spaces);
  pending_spaces = 0;
  forced = false;
}

void OutputWriter::separateFrom(uint8_t next) {
  if (needsSeparation(next)) appendBlanks(1);
}

void OutputWriter::writeByteSlow(uint8_t c) {
  dropBlankBefore(c);
  statement_start = 0;
  if (c == ' ') {
    if (tracking && mark_present) recordMapping(pending_spaces);
    ++pending_spaces;
    forced = false;
    return;
  }
  if (pending_spaces != 0) {
    writePendingSpaces();
  } else {
    separateFrom(c);
  }
  if (tracking && mark_present) recordMapping(0);
  append(&c, 1);
}

void OutputWriter::writeBody(std::string_view text, bool separate, bool map, bool clear_statement_start, bool force) {
  size_t body = text.size();
  while (body != 0 && text[body - 1] == ' ') --body;
  auto trailing = static_cast<uint32_t>(text.size() - body);
  if (body != 0) {
    if (pending_spaces != 0) {
      writePendingSpaces();
    } else if (separate) {
      separateFrom(static_cast<uint8_t>(text[0]));
    }
  }
  if (clear_statement_start) statement_start = 0;
  if (map && tracking && mark_present) recordMapping(pending_spaces);
  append(reinterpret_cast<const uint8_t*>(text.data()), body);
  if (trailing != 0) {
    pending_spaces += trailing;
    forced = force;
  }
}

void OutputWriter::writeTokenSlow(std::string_view text) {
  if (text.empty()) return;
  dropBlankBefore(static_cast<uint8_t>(text[0]));
  writeBody(text, true, true, true, false);
}

void OutputWriter::writeLiteralTextSlow(std::string_view text) {
  if (text.empty()) return;
  writeBody(text, false, true, true, true);
}

void OutputWriter::writeRaw(std::string_view text) {
  if (text.empty()) return;
  writeBody(text, false, false, false, false);
}

void OutputWriter::fireGuard() {
  *guard_flag = 1;
  guard_flag = nullptr;
  pending_spaces = 0;
  forced = false;
  static constexpr uint8_t kOpen[] = {' ', '('};
  append(kOpen, 2);
}

bool OutputWriter::cutTail(uint32_t at, uint32_t line, uint32_t column, ArenaList<uint8_t>& tail) {
  tail.length = 0;
  uint32_t n = output.length - at;
  if (tail.reserve(*arena, n, 64) != ErrorCode::none) {
    failed = true;
    return false;
  }
  std::memcpy(tail.data, output.data + at, n);
  tail.length = n;
  output.length = at;
  generated_line = line;
  generated_column = column;
  return true;
}

void OutputWriter::writeNewline() {
  if (guard_flag != nullptr) {
    if (output.length == guard_length) {
      fireGuard();
    } else {
      disarmGuard();
    }
  }
  if (output.length == 0) return;
  if (output.data[output.length - 1] != '\n') {
    if (ensureCapacity(1)) output.data[output.length++] = '\n';
    if (tracking) {
      ++generated_line;
      generated_column = 0;
    }
  }
  pending_spaces = pretty ? indent_width * indent_level : 0;
  forced = false;
}

void OutputWriter::prettySpace() {
  if (!pretty) return;
  if (tracking) {
    writeByte(' ');
    return;
  }
  ++pending_spaces;
  forced = false;
  statement_start = 0;
}

void OutputWriter::requiredSpace() {
  if (tracking || (!pretty && pending_spaces == 1)) {
    writeByte(' ');
    return;
  }
  ++pending_spaces;
  forced = false;
  statement_start = 0;
}

void OutputWriter::advanceGeneratedPosition(const uint8_t* text, size_t length) {
  uint32_t line = generated_line;
  uint32_t column = generated_column;
  size_t i = 0;
  // A long text (a comment, a template) in whole blocks while they hold no
  // CR and no byte of 0x80 or above.
  uint32_t line_feeds;
  while (i + 16 <= length && asciiBlock16(text + i, &line_feeds)) {
    if (line_feeds != 0) {
      line += static_cast<uint32_t>(__builtin_popcount(line_feeds));
      column = static_cast<uint32_t>(__builtin_clz(line_feeds)) - 16;  // bytes after the last LF
    } else {
      column += 16;
    }
    i += 16;
  }
  while (i < length) {
    while (i + 8 <= length && plainAsciiWord(text + i)) {
      column += 8;
      i += 8;
    }
    if (i >= length) break;
    uint8_t c = text[i];
    if (c < 0x80) {
      ++i;
      if (c == '\n') {
        ++line;
        column = 0;
      } else if (c == '\r') {
        ++line;
        column = 0;
        if (i < length && text[i] == '\n') ++i;
      } else {
        ++column;
      }
      continue;
    }
    if (c == 0xE2 && i + 2 < length && text[i + 1] == 0x80 && (text[i + 2] == 0xA8 || text[i + 2] == 0xA9)) {
      ++line;
      column = 0;
      i += 3;
      continue;
    }
    size_t sequence = (c >= 0xF0 && c <= 0xF7) ? 4 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xC0 && c <= 0xDF) ? 2 : 1;
    column += sequence == 4 ? 2 : 1;
    i += sequence;
  }
  generated_line = line;
  generated_column = column;
}

bool OutputWriter::scanSource(uint32_t offset) {
  const uint8_t* s = source;
  uint32_t i = scanned;
  uint32_t units = scanned_units;
  if (line_starts.length == 0) {
    // Sized for lines of 40 bytes; the marks exactly.
    if (line_starts.setCapacity(*arena, source_length / 40 + 16) != ErrorCode::none ||
        unit_marks.setCapacity(*arena, source_length / 64 + 1) != ErrorCode::none) {
      return false;
    }
    line_starts.data[line_starts.length++] = 0;
  }
  bool grown = true;
  while (i < offset && grown) {
    // 64 bytes at a time, each run starting with its mark.
    if ((i & 63) == 0 && (i >> 6) == unit_marks.length) unit_marks.data[unit_marks.length++] = units;
    uint32_t end = (i | 63) + 1 < offset ? (i | 63) + 1 : offset;
    while (i < end) {
      if (i + 8 <= end && plainAsciiWord(s + i)) {
        units += 8;
        i += 8;
        continue;
      }
      units += unitsOf(s[i]);
      if (endsLine(s, source_length, i)) {
        if (line_starts.push(*arena, i + 1, 64) != ErrorCode::none) {
          grown = false;
          break;
        }
        scanned_line_units = units;
      }
      ++i;
    }
  }
  scanned = i;
  scanned_units = units;
  return i >= offset;
}

uint32_t OutputWriter::unitsBefore(uint32_t offset) const {
  if (offset >= scanned) return scanned_units;
  uint32_t units = unit_marks.data[offset >> 6];
  for (uint32_t j = offset & ~63u; j < offset; ++j) units += unitsOf(source[j]);
  return units;
}

void OutputWriter::walkCursor(uint32_t offset) {
  const uint8_t* s = source;
  uint32_t i = cursor_offset;
  while (i < offset) {
    uint32_t line_feeds;
    if (i + 16 <= offset && asciiBlock16(s + i, &line_feeds)) {
      if (line_feeds != 0) {
        cursor_line += static_cast<uint32_t>(__builtin_popcount(line_feeds));
        cursor_line_start = cursor_units + static_cast<uint32_t>(32 - __builtin_clz(line_feeds));
      }
      cursor_units += 16;
      i += 16;
      continue;
    }
    if (i + 8 <= offset && plainAsciiWord(s + i)) {
      cursor_units += 8;
      i += 8;
      continue;
    }
    const uint8_t c = s[i];
    if (c < 0x80) {
      ++cursor_units;
      // LF, or CR not followed by LF (CR LF ends its line at the LF).
      if (c == '\n' || (c == '\r' && !(i + 1 < source_length && s[i + 1] == '\n'))) {
        ++cursor_line;
        cursor_line_start = cursor_units;
      }
      ++i;
      continue;
    }
    cursor_units += unitsOf(c);
    if (endsLine(s, source_length, i)) {
      ++cursor_line;
      cursor_line_start = cursor_units;
    }
    ++i;
  }
  cursor_offset = offset;
}

void OutputWriter::moveCursor(uint32_t offset) {
  if (offset > source_length) offset = source_length;
  if (line_starts.length == 0) {
    // While mappings only move forward (a tree in source order) the cursor
    // walks; the first step back scans what lies behind it into the
    // tables, which then serve every later move.
    if (offset >= cursor_offset) {
      walkCursor(offset);
      return;
    }
    if (!scanSource(cursor_offset)) {
      failed = true;
      return;
    }
  }
  if (offset >= scanned) {
    if (offset != scanned && !scanSource(offset)) {
      failed = true;
      return;
    }
    cursor_offset = offset;
    cursor_units = scanned_units;
    cursor_line = line_starts.length - 1;
    cursor_line_start = scanned_line_units;
    return;
  }
  if (offset >= cursor_offset && offset - cursor_offset <= 256) {
    walkCursor(offset);  // a short step forward
    return;
  }
  // Anywhere else: the last line starting at or before the offset.
  const uint32_t* starts = line_starts.data;
  uint32_t low = 0;
  uint32_t high = line_starts.length;
  while (high - low > 1) {
    uint32_t middle = low + (high - low) / 2;
    if (starts[middle] <= offset) {
      low = middle;
    } else {
      high = middle;
    }
  }
  cursor_offset = offset;
  cursor_units = unitsBefore(offset);
  cursor_line = low;
  cursor_line_start = unitsBefore(starts[low]);
}

void OutputWriter::recordMapping(uint32_t extra_columns) {
  mark_present = false;
  moveCursor(marked_offset);
  Mapping mapping{generated_line, generated_column + extra_columns, cursor_line, cursor_units - cursor_line_start};
  if (pending_mapping_present) {
    if (pending_mapping.generated_line == mapping.generated_line &&
        pending_mapping.generated_column == mapping.generated_column) {
      // The last mapping taken at one generated position wins.
      pending_mapping.source_line = mapping.source_line;
      pending_mapping.source_column = mapping.source_column;
      return;
    }
    if (appendMapping(mappings, *arena, segments, pending_mapping) != ErrorCode::none) {
      failed = true;
      return;
    }
  }
  pending_mapping = mapping;
  pending_mapping_present = true;
}

ErrorCode OutputWriter::flushPendingMapping() {
  if (!pending_mapping_present) return ErrorCode::none;
  pending_mapping_present = false;
  return appendMapping(mappings, *arena, segments, pending_mapping);
}

}  // namespace zelk
