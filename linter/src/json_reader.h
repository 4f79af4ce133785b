// The streaming JSON reader under both the generic value (json.cc) and the
// typed manifest records (manifest_json.cc). It reads straight from the text,
// one token at a time, so that an error can name the exact line and column
// where reading stopped. Typed errors ("invalid type", "duplicate field", ...)
// are raised without a position and get the reader's position when they
// leave the value that raised them (fix_position), which is why the
// container helpers below always run their closing step, even after a
// failure inside.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "error.h"
#include "json.h"

namespace belvik::json_detail {

/// An error inside the reader; line 0 means "no position yet".
struct ReadError {
  std::string message;
  size_t line = 0;
  size_t column = 0;
};

template <class T>
using ReadResult = tl::expected<T, ReadError>;
using ReadStatus = tl::expected<void, ReadError>;

inline tl::unexpected<ReadError> raise(ReadError e) { return tl::unexpected<ReadError>(std::move(e)); }

/// The message the user sees: "text at line L column C", or just the text.
std::string display(const ReadError& e);

/// A double as an "invalid type" error shows it: plain decimal notation,
/// ".0" added when there is no fraction ("floating point `100.0`").
std::string format_double_plain(double v);

/// "invalid type: {unexpected}, expected {expected}"
ReadError invalid_type(std::string_view unexpected, std::string_view expected);

/// What the reader does with what a UTF-8 value cannot hold: the typed
/// records refuse it (strict); the generic value that a rewrite writes back
/// keeps it (keep_source): a lone surrogate escape is decoded to its
/// three-byte form and the string keeps its source text, and a number beyond
/// the range of a double keeps its text.
enum class Mode : uint8_t { strict, keep_source };

class JsonReader {
 public:
  explicit JsonReader(std::string_view text, Mode mode = Mode::strict) : text_(text), mode_(mode) {}

  // Low-level access.
  /// Skips spaces, tabs, line feeds and carriage returns; returns the next
  /// byte without consuming it.
  std::optional<unsigned char> parse_whitespace();
  std::optional<unsigned char> peek() const;
  unsigned char peek_or_null() const;
  void eat() { ++index_; }
  std::optional<unsigned char> next_char();

  // Errors at the reader's position: error() at the last consumed byte,
  // peek_error() at the next one.
  ReadError error(std::string_view message) const;
  ReadError peek_error(std::string_view message) const;
  /// Gives an error without a position the current position.
  ReadError fix_position(ReadError e) const;

  /// Reads the rest of a literal after its first byte ("ull" for null).
  ReadStatus parse_ident(std::string_view rest);
  /// Reads a string whose opening quote was consumed.
  ReadResult<std::string> parse_str();
  /// The same without a copy: the result views the text itself when the
  /// string holds no escape, else `scratch`, which then holds it decoded.
  ReadResult<std::string_view> parse_str_view(std::string& scratch);
  /// Reads a number; for a negative one the '-' was consumed.
  ReadResult<JsonNumber> parse_number(bool positive);

  /// Skips one value of any kind without building it (no nesting limit:
  /// ignored values are skipped with an explicit stack).
  ReadStatus ignore_value();
  /// Reads any value into the generic tree. With `keep_duplicates`, a key
  /// repeated in an object is kept as a second member (used to try the
  /// either-or forms on a neutral tree, where a repeated field must fail).
  ReadResult<JsonValue> parse_value(bool keep_duplicates = false);

  /// The "invalid type" error for the value ahead, which it consumes when it
  /// is a scalar (so the position follows it).
  ReadError peek_invalid_type(std::string_view expected);

  // Containers: enter() before consuming '[' or '{', leave() after.
  ReadStatus enter();
  void leave() { ++remaining_depth_; }
  /// Whether another element follows; `first` is cleared after the first.
  ReadResult<bool> has_next_element(bool& first);
  ReadResult<bool> has_next_key(bool& first);
  ReadStatus parse_object_colon();
  ReadStatus end_seq();
  ReadStatus end_map();
  /// After the top-level value: only whitespace may follow.
  ReadStatus end();

 private:
  /// Moves past the bytes that need no attention inside a string: all but
  /// '"', '\\' and control characters.
  void skip_plain_string_bytes();
  ReadStatus parse_escape(std::string& out);
  ReadStatus parse_unicode_escape(std::string& out);
  ReadResult<unsigned> decode_hex_escape();
  ReadStatus ignore_str();
  ReadStatus ignore_escape();
  ReadStatus ignore_integer();
  ReadStatus ignore_decimal();
  ReadStatus ignore_exponent();
  ReadResult<JsonNumber> parse_decimal_tail(bool positive, size_t start);
  ReadResult<JsonNumber> finish_float(bool positive, size_t start);
  ReadError at_index(std::string_view message, size_t index) const;
  /// A string whose opening quote was consumed, as a generic value; or a key
  /// with its source text when it needs one.
  ReadResult<JsonValue> parse_string_value();
  ReadResult<JsonMember> parse_key();
  /// A number as a generic value (with its text in keep_source mode).
  ReadResult<JsonValue> parse_number_value(size_t start, bool positive);

  std::string_view text_;
  Mode mode_;
  bool lone_surrogate_ = false;  // seen in the string being read
  size_t index_ = 0;
  // Arrays and objects may nest 128 deep.
  int remaining_depth_ = 129;
};

/// Reads a whole text with `read`, which is given the reader positioned at
/// the start; then checks that nothing but whitespace follows. Turns the
/// error into its displayed message.
template <class T, class F>
Result<T> read_all(std::string_view text, F&& read, Mode mode = Mode::strict) {
  JsonReader reader(text, mode);
  ReadResult<T> value = read(reader);
  if (!value) return fail(display(value.error()));
  if (ReadStatus end = reader.end(); !end) return fail(display(end.error()));
  return std::move(*value);
}

}  // namespace belvik::json_detail
