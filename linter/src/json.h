// The order-keeping JSON value that fixes edit, its reader and the pieces of
// its writer. Objects keep their members in text order; setting a member
// keeps its place, a new member goes to the end, and removing a member moves
// the last member into the gap. A value read from a manifest keeps what a
// rewrite must not change: a number its exact text, a string with a lone
// surrogate escape its escaped text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace belvik {

/// A JSON number: an integer the text wrote without fraction or exponent and
/// that fits 64 bits, or else a double.
struct JsonNumber {
  enum class Form : uint8_t { unsigned_integer, negative_integer, floating };
  Form form = Form::unsigned_integer;
  uint64_t magnitude = 0;  // the integer forms: the value without its sign
  double floating = 0;     // may be infinite for a text such as 1e400
  /// The text the number was read with ("1.50", "1e5"); empty for a number
  /// made by code. The writer writes it unchanged.
  std::string text;

  static JsonNumber from_unsigned(uint64_t v) { return {Form::unsigned_integer, v, 0, {}}; }
  /// `magnitude` is the absolute value of a negative integer (up to 2^63).
  static JsonNumber from_negative(uint64_t magnitude) { return {Form::negative_integer, magnitude, 0, {}}; }
  static JsonNumber from_double(double v) { return {Form::floating, 0, v, {}}; }

  /// The value as a double (integers rounded to the nearest double).
  double as_double() const;
  /// Compares the values, not the texts.
  friend bool operator==(const JsonNumber& a, const JsonNumber& b);
};

class JsonValue;
struct JsonMember;

/// An insertion-ordered JSON object; keys are unique.
class JsonObject {
 public:
  JsonObject() = default;

  size_t size() const;
  bool empty() const;
  /// Members in order; `members()[i].key`, `.value`.
  const std::vector<JsonMember>& members() const { return members_; }
  std::vector<JsonMember>& members() { return members_; }
  std::vector<JsonMember>::const_iterator begin() const;
  std::vector<JsonMember>::const_iterator end() const;

  /// The member's value, or null when the key is absent.
  const JsonValue* find(std::string_view key) const;
  JsonValue* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  /// Replaces the value of an existing member in place, or appends a new one.
  void set(std::string key, JsonValue value);
  /// Removes a member: the last member moves into its position (removing the
  /// last member just drops it). Returns the removed value, if any.
  std::optional<JsonValue> remove(std::string_view key);
  /// Appends without looking for an existing key (the caller knows it is new).
  void append(std::string key, JsonValue value);

  friend bool operator==(const JsonObject& a, const JsonObject& b);

 private:
  std::vector<JsonMember> members_;
};

using JsonArray = std::vector<JsonValue>;

/// Any JSON value.
class JsonValue {
 public:
  enum class Kind : uint8_t { null, boolean, number, string, array, object };

  /// null.
  JsonValue() = default;
  static JsonValue boolean(bool b);
  static JsonValue number(JsonNumber n);
  static JsonValue string(std::string s);
  /// A string read from `source`, its text between the quotes, which the
  /// writer writes unchanged: `s` holds a lone surrogate escape (decoded to
  /// the three bytes UTF-8 would give it), which no UTF-8 text can carry.
  static JsonValue string_with_source(std::string s, std::string source);
  static JsonValue array(JsonArray a = {});
  static JsonValue object(JsonObject o = {});

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::null; }
  bool is_number() const { return kind_ == Kind::number; }
  bool is_string() const { return kind_ == Kind::string; }
  bool is_array() const { return kind_ == Kind::array; }
  bool is_object() const { return kind_ == Kind::object; }

  /// Accessors; each requires the matching kind.
  bool as_bool() const { return bool_; }
  const JsonNumber& as_number() const { return number_; }
  /// A string is replaced whole, never edited in place, so that its source
  /// text stays true to it.
  const std::string& as_string() const { return string_; }
  /// The escaped text a string was read with, when the writer must keep it;
  /// else empty.
  const std::string& string_source() const { return source_; }
  const JsonArray& as_array() const { return array_; }
  JsonArray& as_array() { return array_; }
  const JsonObject& as_object() const { return object_; }
  JsonObject& as_object() { return object_; }

  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  Kind kind_ = Kind::null;
  bool bool_ = false;
  JsonNumber number_;
  std::string string_;
  std::string source_;
  JsonArray array_;
  JsonObject object_;
};

struct JsonMember {
  std::string key;
  JsonValue value;
  /// As `JsonValue::string_source`, for a key with a lone surrogate.
  std::string key_source;
  friend bool operator==(const JsonMember& a, const JsonMember& b) = default;
};

/// The UTF-8 byte order mark, which npm accepts before a manifest's
/// JSON text.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// `text` without a leading byte order mark.
std::string_view without_byte_order_mark(std::string_view text);

/// Reads one JSON value (surrounded by optional whitespace). The error's
/// message ends with " at line L column C" (1-based line, byte column).
/// Nesting deeper than 128 arrays and objects is "recursion limit exceeded".
/// A key repeated in one object keeps its first position and its last value.
/// Nothing that a rewrite can keep is refused: numbers keep their text (1e400
/// included) and strings their lone surrogate escapes.
Result<JsonValue> parse_json(std::string_view text);

/// Appends `text` as a JSON string: `"` and `\` escaped, \b \f \n \r \t,
/// other control characters as \u00XX (lowercase hex), everything else
/// (`/` and non-ASCII included) unchanged. A non-empty `source` (the text a
/// string was read with) is written instead, unchanged.
void append_json_string(std::string& out, std::string_view text, std::string_view source = {});

/// Appends a number: the text it was read with; for a number made by code,
/// integers as their digits and other values as the shortest text that
/// reads back to the same double, with ".0" after an integral value written
/// without exponent (1.0, 0.5, 1e300, 1.5e-7).
void append_json_number(std::string& out, const JsonNumber& n);

/// How a JSON value is described in an error: "null", "a string", ...
std::string_view json_kind_text(const JsonValue& value);

/// The shortest round-trip text of a double, as append_json_number writes it.
std::string format_double(double v);

}  // namespace belvik
