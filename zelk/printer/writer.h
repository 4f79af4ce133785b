// The output writer: the only way printed text is produced. It owns the
// blanks between tokens (pending spaces, dropped in minified output where no
// word would fuse), the separation of tokens that would fuse ("a - -b"),
// newlines with indentation, the generated line and column, and the
// source-map mappings taken at the first token after a marked node.
// Out of memory sets `failed`; later writes go on without growing.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "zelk/tree/arena.h"
#include "zelk/tree/base.h"

namespace zelk {

/// `A`-`Z`, `a`-`z`, `0`-`9`, `$` and `_`.
constexpr bool isIdentifierByte(uint8_t c) {
  uint8_t lower = c | 0x20;
  return (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '_';
}

/// A byte that can go on a name: an identifier byte, one of a non-ASCII
/// character, or the backslash of a `\u` escape.
constexpr bool continuesName(uint8_t c) { return isIdentifierByte(c) || c >= 0x80 || c == '\\'; }

/// Not empty, starts with a digit, and every further byte is a digit or `_`.
bool isPlainInteger(std::string_view text);

/// The byte length of the line end at text[i] (LF, CR, U+2028, U+2029), or 0.
size_t lineEndLength(std::string_view text, size_t i);

/// Whether the text holds a line end.
bool hasLineEnd(std::string_view text);

/// One source-map mapping; lines and columns zero-based, columns in UTF-16
/// units.
struct Mapping {
  uint32_t generated_line;
  uint32_t generated_column;
  uint32_t source_line;
  uint32_t source_column;
};

/// The delta bases of the "mappings" text.
struct SegmentState {
  uint32_t previous_generated_column = 0;
  uint32_t previous_source_line = 0;
  uint32_t previous_source_column = 0;
  uint32_t last_segment_line = 0;
  bool first_segment = true;
};

/// Writes the base64 VLQ of `delta` into `out` (at most 7 bytes) and returns
/// its length.
uint32_t encodeVlq(int64_t delta, char* out);

/// Appends the segment of one mapping (with the ";" or "," before it) to the
/// mappings text. out_of_memory leaves the text unchanged.
[[nodiscard]] ErrorCode appendMapping(ArenaList<uint8_t>& mappings, Arena& arena, SegmentState& state,
                                      const Mapping& mapping);

struct OutputWriter {
  Arena* arena = nullptr;
  ArenaList<uint8_t> output;
  const uint8_t* source = nullptr;
  uint32_t source_length = 0;
  ArenaList<uint8_t> mappings;

  // Where the last mapping lookup left the source cursor.
  uint32_t cursor_offset = 0;
  uint32_t cursor_units = 0;
  uint32_t cursor_line = 0;
  uint32_t cursor_line_start = 0;  // UTF-16 units before the cursor's line

  // From the first mapping behind the cursor on, the source is scanned
  // once, front to back, as far as mappings reach (`scanned` bytes,
  // `scanned_units` UTF-16 units, the last line starting
  // `scanned_line_units` units in). The scan keeps where each line starts
  // and the units before every 64th byte, so a mapping far from the last
  // one (a tree whose statements were reordered) finds its line by binary
  // search and its column from the nearest mark: O(log lines), never a walk
  // over the bytes in between.
  ArenaList<uint32_t> line_starts;  // byte offsets; line_starts[0] = 0; empty until the first step back
  ArenaList<uint32_t> unit_marks;   // units before byte 64 * i
  uint32_t scanned = 0;
  uint32_t scanned_units = 0;
  uint32_t scanned_line_units = 0;

  uint32_t generated_line = 0;
  uint32_t generated_column = 0;
  Mapping pending_mapping{};
  bool pending_mapping_present = false;
  SegmentState segments;
  bool tracking = false;  // source map on

  // The numeric literal written last, so that a "." after "1" is kept apart.
  uint64_t last_number_end = UINT64_MAX;
  uint64_t last_number_length = 0;

  uint32_t marked_offset = 0;
  bool mark_present = false;

  uint32_t pending_spaces = 0;
  bool pretty = true;
  bool forced = false;  // the pending blanks may not be dropped
  /// What the next token begins: 0 nothing special, 1 an expression
  /// statement, 2 a concise arrow body, 3 the expression after
  /// "export default", 4 the first expression of a `for` head. Every write
  /// but writeRaw clears it.
  uint8_t statement_start = 0;
  bool failed = false;
  /// JSX or TSX, whose scanners read "</" as a closing tag wherever it
  /// stands: a "/" after "<" is kept apart.
  bool jsx = false;

  uint32_t indent_width = 0;
  uint32_t indent_level = 0;

  // The paren guard of return, throw and yield arguments: the flag to set
  // when a line break would follow the keyword, and the output length at
  // which it was armed. Disarmed when the flag pointer is null.
  uint8_t* guard_flag = nullptr;
  uint64_t guard_length = 0;
  // The output length after the last comment: no blank is owed after "*/".
  uint32_t comment_end = UINT32_MAX;
  // The last byte before the run of comments that ends at comment_end,
  // blanks aside.
  uint8_t before_comments = 0;

  /// Called before a comment is written: a new run notes what precedes it.
  void noteCommentStart() {
    uint32_t end = trimmedLength();
    if (end != comment_end) before_comments = end == 0 ? 0 : output.data[end - 1];
  }
  /// The last byte written, blanks and comments aside.
  uint8_t lastByteBeforeComments() const {
    uint32_t end = trimmedLength();
    if (end == comment_end) return before_comments;
    return end == 0 ? 0 : output.data[end - 1];
  }
  uint32_t trimmedLength() const {
    uint32_t end = output.length;
    while (end != 0 && (output.data[end - 1] == ' ' || output.data[end - 1] == '\n' || output.data[end - 1] == '\t')) {
      --end;
    }
    return end;
  }

  [[gnu::always_inline]] void writeByte(uint8_t c) {
    if (fastPathOpen() && c != ' ') [[likely]] {
      uint8_t* out = settleBlanksFast(c);
      *out = c;
      output.length = static_cast<uint32_t>(out + 1 - output.data);
      return;
    }
    writeByteSlow(c);
  }
  /// A keyword, punctuator, operator or name; trailing blanks become pending.
  void writeToken(std::string_view text) {
    size_t n = text.size();
    if (fastPathOpen() && n - 1 < kFastTokenLength) [[likely]] {
      size_t body = n;
      while (text[body - 1] == ' ') {
        if (--body == 0) break;
      }
      if (body != 0) {
        uint8_t* out = settleBlanksFast(static_cast<uint8_t>(text[0]));
        copySmall(out, reinterpret_cast<const uint8_t*>(text.data()), body);
        output.length = static_cast<uint32_t>(out + body - output.data);
      } else {
        dropBlankBefore(' ');
        statement_start = 0;
      }
      if (body != n) {
        pending_spaces += static_cast<uint32_t>(n - body);
        forced = false;
      }
      return;
    }
    writeTokenSlow(text);
  }
  /// A name: what writeToken does, laid down where it is called when the
  /// text has no trailing blank and starts with no byte that separation
  /// looks at (names always).
  [[gnu::always_inline]] void writeName(std::string_view text) {
    size_t n = text.size();
    if (fastPathOpen() && n - 1 < kFastTokenLength && text[n - 1] != ' ' &&
        !kMaySeparate[static_cast<uint8_t>(text[0])]) [[likely]] {
      uint8_t* out = settleBlanksFast(static_cast<uint8_t>(text[0]));
      copySmall(out, reinterpret_cast<const uint8_t*>(text.data()), n);
      output.length = static_cast<uint32_t>(out + n - output.data);
      return;
    }
    writeToken(text);
  }
  /// The body of a literal; trailing blanks become forced pending spaces.
  void writeLiteralText(std::string_view text) {
    size_t n = text.size();
    if (fastPathOpen() && n - 1 < kFastTokenLength && text[n - 1] != ' ') [[likely]] {
      statement_start = 0;
      uint8_t* out = writeBlanksFast(output.data + output.length);
      copySmall(out, reinterpret_cast<const uint8_t*>(text.data()), n);
      output.length = static_cast<uint32_t>(out + n - output.data);
      return;
    }
    writeLiteralTextSlow(text);
  }
  /// Comment text: no mapping, no separation, statement start untouched.
  void writeRaw(std::string_view text);

  /// Literal text that its printer lays down itself, byte by byte, right
  /// after what it wrote last through writeByte or writeLiteralText (no
  /// blanks pending): beginRun gives where the bytes go with room for `room`
  /// of them, growRun more room from `at` on, endRun takes the bytes up to
  /// `end` as output. Only without a source map, whose positions are counted
  /// per write; null when the room cannot be had (failed is then set).
  uint8_t* beginRun(uint64_t room) {
    if (!ensureCapacity(room)) return nullptr;
    return output.data + output.length;
  }
  uint8_t* growRun(uint8_t* at, uint64_t room) {
    output.length = static_cast<uint32_t>(at - output.data);
    return beginRun(room);
  }
  void endRun(uint8_t* end) { output.length = static_cast<uint32_t>(end - output.data); }
  /// Ends the line (once) and owes the indentation of the next.
  void writeNewline();
  /// One optional blank, in pretty output only.
  void prettySpace();
  /// One blank owed in both modes (dropped in minified output where the
  /// next byte cannot continue a word).
  void requiredSpace();

  /// Whether a byte or a token of fewer than kFastTokenLength bytes can be
  /// written inline: no source map, at most 64 blanks pending, and room for
  /// them (in 16-byte stores), a separating blank and the token. Such writes
  /// have exactly the effect of the general ones.
  static constexpr size_t kFastTokenLength = 31;
  bool fastPathOpen() const { return !tracking && pending_spaces <= 64 && output.capacity - output.length >= 96; }

  /// Remembers the span start for the next token's mapping; a span (0, 0)
  /// has no position.
  void markSourcePosition(Span span) {
    if (tracking && (span.start | span.end) != 0) {
      marked_offset = span.start;
      mark_present = true;
    }
  }

  bool empty() const { return output.length == 0; }
  /// The last byte written, or 0 for an empty output.
  uint8_t lastByte() const { return output.length == 0 ? 0 : output.data[output.length - 1]; }
  bool endsWithNewline() const { return lastByte() == '\n'; }

  /// Arms the paren guard with `flag` at the current output length.
  void armGuard(uint8_t* flag) {
    guard_flag = flag;
    guard_length = output.length;
  }
  void disarmGuard() { guard_flag = nullptr; }
  /// Sets the guard's flag, disarms it, drops the pending blanks and writes
  /// " (": the argument that follows is closed by its printer.
  void fireGuard();

  /// Records that a numeric literal of `length` bytes ends here.
  void noteNumberEnd(uint64_t length) {
    last_number_end = output.length;
    last_number_length = length;
  }

  /// Moves the text from `at` on into `tail`, so that what is written next
  /// goes in before it; the generated position goes back to the one at
  /// `at`, given as (line, column). False when `tail` cannot grow.
  bool cutTail(uint32_t at, uint32_t line, uint32_t column, ArenaList<uint8_t>& tail);
  /// Bytes as they are (a tail cut off before), the generated position
  /// moved over them.
  void appendBytes(const uint8_t* bytes, size_t length) { append(bytes, length); }
  /// The pending blanks, written now.
  void settleBlanks() { writePendingSpaces(); }

  /// Sends the mapping held back to the mappings text (after printing).
  [[nodiscard]] ErrorCode flushPendingMapping();

  // Internal steps, public for the tests.
  bool ensureCapacity(uint64_t n);
  void advanceGeneratedPosition(const uint8_t* text, size_t length);
  void recordMapping(uint32_t extra_columns);
  void moveCursor(uint32_t offset);

 private:
  /// Extends the scan to `offset`; false when its tables cannot grow.
  bool scanSource(uint32_t offset);
  /// UTF-16 units before a scanned byte offset.
  uint32_t unitsBefore(uint32_t offset) const;
  /// Moves the cursor forward byte by byte.
  [[gnu::always_inline]] inline void walkCursor(uint32_t offset);
  void writeByteSlow(uint8_t c);
  void writeTokenSlow(std::string_view text);
  void writeLiteralTextSlow(std::string_view text);

  /// Writes the pending blanks at `out` in 16-byte stores; returns the end.
  /// Only when fastPathOpen().
  uint8_t* writeBlanksFast(uint8_t* out) {
    if (pending_spaces == 0) return out;
    static constexpr uint8_t kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (uint32_t i = 0; i < pending_spaces; i += 16) std::memcpy(out + i, kBlanks, 16);
    out += pending_spaces;
    pending_spaces = 0;
    forced = false;
    return out;
  }

  /// The inline steps before a token that starts with `first` (not a
  /// blank): minified blank dropping, then the pending blanks or the
  /// separating blank; clears the statement-start flag. Returns where the
  /// token goes. Only when fastPathOpen().
  uint8_t* settleBlanksFast(uint8_t first) {
    uint8_t* out = output.data + output.length;
    statement_start = 0;
    if (pending_spaces != 0) {
      uint8_t last = output.length != 0 ? out[-1] : 0;
      if (pending_spaces == 1 && !pretty && !forced &&
          (((isIdentifierByte(last) || last >= 0x80) && !continuesName(first)) || output.length == comment_end)) {
        pending_spaces = 0;  // dropped; the separation rule still applies
      } else {
        return writeBlanksFast(out);
      }
    }
    if (kMaySeparate[first] && needsSeparation(first)) *out++ = ' ';
    return out;
  }

  /// Copies 1 to 31 bytes with a few overlapping stores.
  static void copySmall(uint8_t* to, const uint8_t* from, size_t n) {
    if (n >= 16) {
      std::memcpy(to, from, 16);
      std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }

  /// The bytes the token-separation rule looks at.
  static constexpr std::array<bool, 256> kMaySeparate = [] {
    std::array<bool, 256> table{};
    for (uint8_t c : {'!', '+', '-', '.', '/', '<', '=', '?'}) table[c] = true;
    return table;
  }();

  void dropBlankBefore(uint8_t next);
  bool needsSeparation(uint8_t next) const;
  void writePendingSpaces();
  void separateFrom(uint8_t next);
  void append(const uint8_t* bytes, size_t length);
  void appendBlanks(uint32_t count);
  void writeBody(std::string_view text, bool separate, bool map, bool clear_statement_start, bool force);
};

}  // namespace zelk
