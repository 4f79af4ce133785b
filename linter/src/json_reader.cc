// The streaming JSON reader. Error texts and the places where they are
// raised (the last consumed byte for error(), the next byte for
// peek_error()) are part of what the user sees, so each step below says
// which one it uses.
#include "json_reader.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "utf8.h"

namespace belvik::json_detail {

namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Returns -1 for any byte outside 0-9, a-f and A-F; every caller tests for a negative result
// before it trusts the digit value.
int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// How an "invalid type" error names a number it found.
std::string describe_number(const JsonNumber& n) {
  // Names a number the way an "invalid type" message shows it, going by the form the reader chose
  // rather than by the text it read.
  switch (n.form) {
    case JsonNumber::Form::unsigned_integer:
      return "integer `" + std::to_string(n.magnitude) + "`";
    case JsonNumber::Form::negative_integer:
      // The text "-0" reads as a negative integer of magnitude 0, so it is named as the float -0.0
      // instead of as the integer "-0".
      if (n.magnitude == 0) return "floating point `-0.0`";
      return "integer `-" + std::to_string(n.magnitude) + "`";
    case JsonNumber::Form::floating:
      break;
  }
  return "floating point `" + format_double_plain(n.floating) + "`";
}

}  // namespace

// A line of 0 marks an error that has no position yet; only errors that have a position get the "
// at line L column C" suffix.
std::string display(const ReadError& e) {
  if (e.line == 0) return e.message;
  return e.message + " at line " + std::to_string(e.line) + " column " + std::to_string(e.column);
}

// Only the message is set here. fix_position later places such an error where the reader stands.
ReadError invalid_type(std::string_view unexpected, std::string_view expected) {
  std::string message = "invalid type: ";
  message += unexpected;
  message += ", expected ";
  message += expected;
  return ReadError{std::move(message)};
}

// Skips only space, newline, tab and carriage return. It returns the first other byte without
// consuming it, or nullopt at the end of the text, where index_ is left equal to the text size.
std::optional<unsigned char> JsonReader::parse_whitespace() {
  while (index_ < text_.size()) {
    unsigned char c = static_cast<unsigned char>(text_[index_]);
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return c;
    ++index_;
  }
  return std::nullopt;
}

std::optional<unsigned char> JsonReader::peek() const {
  if (index_ < text_.size()) return static_cast<unsigned char>(text_[index_]);
  return std::nullopt;
}

// At the end of the text it returns 0, which matches no digit, sign or punctuation the callers
// test for. So the end of the text stops every digit loop.
unsigned char JsonReader::peek_or_null() const { return peek().value_or(0); }

std::optional<unsigned char> JsonReader::next_char() {
  if (index_ < text_.size()) return static_cast<unsigned char>(text_[index_++]);
  return std::nullopt;
}

ReadError JsonReader::at_index(std::string_view message, size_t index) const {
  // The column counts the bytes of the line before `index`.
  size_t start_of_line = 0;
  // Lines and columns are found again from the start of the text for each error. This costs time
  // linear in `index`, but only when an error is raised.
  size_t line = 1;
  for (size_t i = 0; i < index; ++i) {
    if (text_[i] == '\n') {
      ++line;
      start_of_line = i + 1;
    }
  }
  return ReadError{std::string(message), line, index - start_of_line};
}

// Because index_ is past the last consumed byte, the column names that byte, counted from 1.
ReadError JsonReader::error(std::string_view message) const { return at_index(message, index_); }

ReadError JsonReader::peek_error(std::string_view message) const {
  // This places the error on the next, unconsumed byte, counted from 1. It is capped at the text
  // size so the scan in at_index never reads past the end.
  return at_index(message, std::min(text_.size(), index_ + 1));
}

// An error that already carries a line is left as it is; one made without a position gets the
// current place.
ReadError JsonReader::fix_position(ReadError e) const {
  if (e.line != 0) return e;
  return error(e.message);
}

// The caller has already consumed the first letter. Each later letter is consumed before it is
// compared, so a mismatch or the end of the text is reported at the last consumed byte.
ReadStatus JsonReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    auto next = next_char();
    if (!next) return raise(error("EOF while parsing a value"));
    if (*next != static_cast<unsigned char>(expected)) return raise(error("expected ident"));
  }
  return {};
}

// Strings -------------------------------------------------------------------

void JsonReader::skip_plain_string_bytes() {
  // Eight bytes at a time (the usual zero-byte and less-than tests on a
  // little-endian word): the lowest flagged byte is the first '"', '\\' or
  // byte below 0x20, since a false flag only ever follows a true one.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  static_assert(std::endian::native == std::endian::little);
  const char* data = text_.data();
  // Whole words are tested only while eight bytes remain; the byte loop below handles the last few
  // bytes.
  while (text_.size() - index_ >= 8) {
    uint64_t word;
    std::memcpy(&word, data + index_, 8);
    // Multiplying kOnes by a byte repeats that byte in every lane. The XOR then zeroes exactly the
    // lanes that hold a '"', and the backslash test works the same way.
    const uint64_t quote = word ^ (kOnes * '"');
    const uint64_t backslash = word ^ (kOnes * '\\');
    const uint64_t special =
        (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) | ((word - kOnes * 0x20) & ~word)) & kHigh;
    if (special != 0) {
      // The flag of lane k is bit 8k+7, so dividing the count of trailing zeros by 8 gives the
      // lane. A quote in lane 3 sets bit 31, and 31 / 8 moves index_ forward by 3.
      index_ += static_cast<size_t>(std::countr_zero(special)) / 8;
      return;
    }
    index_ += 8;
  }
  while (index_ < text_.size()) {
    unsigned char c = static_cast<unsigned char>(data[index_]);
    if (c == '"' || c == '\\' || c < 0x20) break;
    ++index_;
  }
}

// Keeps the scratch buffer local so that callers which need an owned string do not have to manage
// one.
ReadResult<std::string> JsonReader::parse_str() {
  std::string scratch;
  auto text = parse_str_view(scratch);
  if (!text) return raise(text.error());
  // When the view points into scratch, the decoded string is returned directly; when it points
  // into the text, the bytes are copied out.
  if (text->data() == scratch.data()) return scratch;
  return std::string(*text);
}

ReadResult<std::string_view> JsonReader::parse_str_view(std::string& scratch) {
  // The caller has consumed the opening quote, so start is the first byte of the content.
  size_t start = index_;
  skip_plain_string_bytes();
  // The common case: no escape, so the string is a piece of the text.
  if (index_ < text_.size() && text_[index_] == '"') {
    ++index_;
    // The length stops before the closing quote, which has just been consumed.
    return text_.substr(start, index_ - 1 - start);
  }
  // From here the string is rebuilt in scratch: each plain run from start up to an escape is
  // copied first, then the decoded escape is appended.
  scratch.clear();
  for (;;) {
    skip_plain_string_bytes();
    if (index_ == text_.size()) return raise(error("EOF while parsing a string"));
    unsigned char c = static_cast<unsigned char>(text_[index_]);
    if (c == '"') {
      scratch.append(text_.substr(start, index_ - start));
      ++index_;
      return std::string_view(scratch);
    }
    if (c == '\\') {
      scratch.append(text_.substr(start, index_ - start));
      ++index_;
      if (auto s = parse_escape(scratch); !s) return raise(s.error());
      // The next plain run begins after the escape, so the escaped bytes themselves are never
      // copied into scratch.
      start = index_;
      continue;
    }
    // The control character is consumed first so that error() names its own column.
    ++index_;
    return raise(error("control character (\\u0000-\\u001F) found while parsing a string"));
  }
}

// The backslash has already been consumed. An unknown escape letter is consumed before "invalid
// escape" is raised, so the error names that letter.
ReadStatus JsonReader::parse_escape(std::string& out) {
  auto ch = next_char();
  if (!ch) return raise(error("EOF while parsing a string"));
  switch (*ch) {
    case '"':
      out.push_back('"');
      break;
    case '\\':
      out.push_back('\\');
      break;
    case '/':
      out.push_back('/');
      break;
    case 'b':
      out.push_back('\b');
      break;
    case 'f':
      out.push_back('\f');
      break;
    case 'n':
      out.push_back('\n');
      break;
    case 'r':
      out.push_back('\r');
      break;
    case 't':
      out.push_back('\t');
      break;
    case 'u':
      return parse_unicode_escape(out);
    default:
      return raise(error("invalid escape"));
  }
  return {};
}

ReadResult<unsigned> JsonReader::decode_hex_escape() {
  // With fewer than four bytes left, the reader jumps to the end so the EOF error is placed at the
  // end of the text.
  if (text_.size() - index_ < 4) {
    index_ = text_.size();
    return raise(error("EOF while parsing a string"));
  }
  unsigned value = 0;
  bool valid = true;
  for (int i = 0; i < 4; ++i) {
    int h = hex_value(static_cast<unsigned char>(text_[index_ + i]));
    if (h < 0) valid = false;
    value = value * 16 + static_cast<unsigned>(h < 0 ? 0 : h);
  }
  index_ += 4;
  if (!valid) return raise(error("invalid escape"));
  return value;
}

ReadStatus JsonReader::parse_unicode_escape(std::string& out) {
  auto first = decode_hex_escape();
  if (!first) return raise(first.error());
  unsigned n = *first;
  // In keep_source mode no surrogate escape is refused; lone ones are marked instead, so the
  // caller can keep the escaped text.
  if (mode_ == Mode::keep_source && n >= 0xd800 && n <= 0xdfff) {
    // A leading surrogate pairs with a trailing one that follows at once;
    // anything else leaves it alone, kept as it was written.
    if (n <= 0xdbff && text_.size() - index_ >= 6 && text_[index_] == '\\' && text_[index_ + 1] == 'u') {
      unsigned n2 = 0;
      bool hex = true;
      for (size_t i = 2; i < 6; ++i) {
        const int h = hex_value(static_cast<unsigned char>(text_[index_ + i]));
        hex = hex && h >= 0;
        n2 = n2 * 16 + static_cast<unsigned>(h < 0 ? 0 : h);
      }
      if (hex && n2 >= 0xdc00 && n2 <= 0xdfff) {
        index_ += 6;
        // The pair is combined into one code point. For example, D83D and DE00 give ((0x3D << 10)
        // | 0x200) + 0x10000 = 0x1F600.
        append_utf8(out, (((n - 0xd800) << 10) | (n2 - 0xdc00)) + 0x10000);
        return {};
      }
    }
    // This flag is read by parse_string_value and parse_key, which clear it before each string.
    lone_surrogate_ = true;
    append_utf8(out, n);
    return {};
  }
  // In strict mode, a trailing surrogate with no leading one before it is refused.
  if (n >= 0xdc00 && n <= 0xdfff) return raise(error("lone leading surrogate in hex escape"));
  if (n < 0xd800 || n > 0xdbff) {
    append_utf8(out, n);
    return {};
  }
  // A leading surrogate must be followed by "\u" and a trailing one.
  for (char expected : {'\\', 'u'}) {
    auto next = peek();
    if (!next) return raise(error("EOF while parsing a string"));
    eat();
    if (*next != static_cast<unsigned char>(expected)) return raise(error("unexpected end of hex escape"));
  }
  auto second = decode_hex_escape();
  if (!second) return raise(second.error());
  unsigned n2 = *second;
  // The second escape must be a trailing surrogate; anything else refuses the leading one that
  // came before it.
  if (n2 < 0xdc00 || n2 > 0xdfff) return raise(error("lone leading surrogate in hex escape"));
  append_utf8(out, (((n - 0xd800) << 10) | (n2 - 0xdc00)) + 0x10000);
  return {};
}

ReadStatus JsonReader::ignore_str() {
  for (;;) {
    skip_plain_string_bytes();
    if (index_ == text_.size()) return raise(error("EOF while parsing a string"));
    unsigned char c = static_cast<unsigned char>(text_[index_]);
    if (c == '"') {
      ++index_;
      return {};
    }
    if (c == '\\') {
      ++index_;
      if (auto s = ignore_escape(); !s) return s;
      continue;
    }
    // Unlike parse_str, the control character itself is not consumed.
    return raise(error("control character (\\u0000-\\u001F) found while parsing a string"));
  }
}

ReadStatus JsonReader::ignore_escape() {
  auto ch = next_char();
  if (!ch) return raise(error("EOF while parsing a string"));
  switch (*ch) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return {};
    case 'u': {
      // Any four hex digits will do: the text is skipped, not decoded.
      auto v = decode_hex_escape();
      if (!v) return raise(v.error());
      return {};
    }
    default:
      return raise(error("invalid escape"));
  }
}

// Numbers -------------------------------------------------------------------

ReadResult<JsonNumber> JsonReader::parse_number(bool positive) {
  // After a '-' the caller has already consumed the sign, so start steps back one byte to include
  // it in the number's text.
  size_t start = positive ? index_ : index_ - 1;
  auto next = next_char();
  if (!next) return raise(error("EOF while parsing a value"));
  uint64_t significand = 0;
  bool overflow = false;
  if (*next == '0') {
    // A leading zero may not be followed by another digit; the error is placed on that second
    // digit.
    if (is_digit(peek_or_null())) return raise(peek_error("invalid number"));
  } else if (*next >= '1' && *next <= '9') {
    significand = *next - '0';
    while (is_digit(peek_or_null())) {
      uint64_t digit = peek_or_null() - '0';
      // This test is the same as significand * 10 + digit > UINT64_MAX, but it cannot wrap. After
      // overflow the digits are still consumed, so the whole text reaches finish_float. For
      // example, 18446744073709551616 overflows on its last digit and becomes a double.
      if (!overflow && significand > (UINT64_MAX - digit) / 10) overflow = true;
      if (!overflow) significand = significand * 10 + digit;
      eat();
    }
  } else {
    return raise(error("invalid number"));
  }
  unsigned char c = peek_or_null();
  if (c == '.' || c == 'e' || c == 'E') return parse_decimal_tail(positive, start);
  if (overflow) return finish_float(positive, start);
  if (positive) return JsonNumber::from_unsigned(significand);
  // Below -2^63 the value no longer fits 64 bits and becomes a double.
  if (significand > (uint64_t{1} << 63)) return finish_float(positive, start);
  // The magnitude here is at most 2^63, so -9223372036854775808 stays an integer, while one more
  // becomes a double.
  return JsonNumber::from_negative(significand);
}

ReadResult<JsonNumber> JsonReader::parse_decimal_tail(bool positive, size_t start) {
  if (peek_or_null() == '.') {
    eat();
    bool digit = false;
    while (is_digit(peek_or_null())) {
      eat();
      digit = true;
    }
    // A '.' needs at least one digit after it. The error falls on the following byte, or reports
    // EOF when the text ends.
    if (!digit) {
      if (peek()) return raise(peek_error("invalid number"));
      return raise(peek_error("EOF while parsing a value"));
    }
  }
  unsigned char c = peek_or_null();
  if (c == 'e' || c == 'E') {
    eat();
    c = peek_or_null();
    if (c == '+' || c == '-') eat();
    // The first exponent digit is consumed before it is checked, so "1e+x" reports "invalid
    // number" at the x.
    auto next = next_char();
    if (!next) return raise(error("EOF while parsing a value"));
    if (!is_digit(*next)) return raise(error("invalid number"));
    while (is_digit(peek_or_null())) eat();
  }
  return finish_float(positive, start);
}

// The sign parameter is not needed, because the text from start already includes any '-'.
ReadResult<JsonNumber> JsonReader::finish_float(bool, size_t start) {
  // strtod needs a terminated string, and the view does not end after the number, so the digits
  // are copied into a string first.
  std::string digits(text_.substr(start, index_ - start));
  errno = 0;
  double value = std::strtod(digits.c_str(), nullptr);
  // Underflow rounds to zero; overflow is refused rather than made infinite,
  // unless the text is all that is kept.
  if (std::isinf(value) && mode_ == Mode::strict) return raise(error("number out of range"));
  return JsonNumber::from_double(value);
}

ReadStatus JsonReader::ignore_integer() {
  // The first byte is consumed whenever one exists, even if it is not a digit, so "invalid number"
  // names it. At the end of the text nothing is consumed, and the same message is raised instead
  // of an EOF message.
  unsigned char c = peek_or_null();
  if (peek()) eat();
  if (c == '0') {
    if (is_digit(peek_or_null())) return raise(peek_error("invalid number"));
  } else if (c >= '1' && c <= '9') {
    while (is_digit(peek_or_null())) eat();
  } else {
    return raise(error("invalid number"));
  }
  c = peek_or_null();
  if (c == '.') return ignore_decimal();
  if (c == 'e' || c == 'E') return ignore_exponent();
  return {};
}

ReadStatus JsonReader::ignore_decimal() {
  eat();
  bool digit = false;
  while (is_digit(peek_or_null())) {
    eat();
    digit = true;
  }
  // A '.' with no digit after it is "invalid number" even at the end of the text, where
  // parse_decimal_tail reports EOF.
  if (!digit) return raise(peek_error("invalid number"));
  unsigned char c = peek_or_null();
  if (c == 'e' || c == 'E') return ignore_exponent();
  return {};
}

ReadStatus JsonReader::ignore_exponent() {
  eat();
  unsigned char c = peek_or_null();
  if (c == '+' || c == '-') eat();
  c = peek_or_null();
  // The byte after the optional sign is consumed before the digit test, as in parse_decimal_tail.
  if (peek()) eat();
  if (!is_digit(c)) return raise(error("invalid number"));
  while (is_digit(peek_or_null())) eat();
  return {};
}

// Containers ----------------------------------------------------------------

ReadStatus JsonReader::enter() {
  // The counter is lowered on each container opened and raised again by leave().
  if (--remaining_depth_ == 0) {
    // On refusal the counter is restored, because no leave() follows a failed enter(). The error
    // is placed on the bracket, which has not been consumed yet.
    ++remaining_depth_;
    return raise(peek_error("recursion limit exceeded"));
  }
  return {};
}

// `first` lets the first element skip the comma. The closing ']' is left for end_seq to consume.
ReadResult<bool> JsonReader::has_next_element(bool& first) {
  auto peek = parse_whitespace();
  if (!peek) return raise(peek_error("EOF while parsing a list"));
  if (*peek == ']') return false;
  if (first) {
    first = false;
    return true;
  }
  if (*peek == ',') {
    eat();
    auto after = parse_whitespace();
    if (!after) return raise(peek_error("EOF while parsing a value"));
    // A comma directly before ']' is refused here, at the bracket.
    if (*after == ']') return raise(peek_error("trailing comma"));
    return true;
  }
  return raise(peek_error("expected `,` or `]`"));
}

ReadResult<bool> JsonReader::has_next_key(bool& first) {
  auto peek = parse_whitespace();
  if (!peek) return raise(peek_error("EOF while parsing an object"));
  if (*peek == '}') return false;
  if (first) {
    first = false;
    // The opening quote is left unconsumed; parse_value consumes it before it calls parse_key.
    if (*peek == '"') return true;
    return raise(peek_error("key must be a string"));
  }
  if (*peek == ',') {
    eat();
    auto after = parse_whitespace();
    if (!after) return raise(peek_error("EOF while parsing a value"));
    if (*after == '"') return true;
    if (*after == '}') return raise(peek_error("trailing comma"));
    return raise(peek_error("key must be a string"));
  }
  return raise(peek_error("expected `,` or `}`"));
}

ReadStatus JsonReader::parse_object_colon() {
  auto peek = parse_whitespace();
  if (!peek) return raise(peek_error("EOF while parsing an object"));
  if (*peek != ':') return raise(peek_error("expected `:`"));
  eat();
  return {};
}

// Runs after the element loop, even when that loop failed. The ',' branch below only serves such
// failures, whose own error is reported in its place.
ReadStatus JsonReader::end_seq() {
  auto peek = parse_whitespace();
  if (!peek) return raise(peek_error("EOF while parsing a list"));
  if (*peek == ']') {
    eat();
    return {};
  }
  if (*peek == ',') {
    eat();
    auto after = parse_whitespace();
    if (after && *after == ']') return raise(peek_error("trailing comma"));
  }
  return raise(peek_error("trailing characters"));
}

ReadStatus JsonReader::end_map() {
  auto peek = parse_whitespace();
  if (!peek) return raise(peek_error("EOF while parsing an object"));
  if (*peek == '}') {
    eat();
    return {};
  }
  // A ',' seen here, after has_next_key has stopped, is named as a trailing comma.
  if (*peek == ',') return raise(peek_error("trailing comma"));
  return raise(peek_error("trailing characters"));
}

// After the top-level value, only whitespace may follow.
ReadStatus JsonReader::end() {
  if (parse_whitespace()) return raise(peek_error("trailing characters"));
  return {};
}

// Whole values --------------------------------------------------------------

ReadResult<JsonValue> JsonReader::parse_string_value() {
  // start is the first content byte, because the caller has consumed the opening quote.
  const size_t start = index_;
  lone_surrogate_ = false;
  auto s = parse_str();
  if (!s) return raise(s.error());
  if (!lone_surrogate_) return JsonValue::string(std::move(*s));
  // The source runs from start up to the closing quote, without including it; it is kept only when
  // a lone surrogate escape was decoded.
  return JsonValue::string_with_source(std::move(*s), std::string(text_.substr(start, index_ - 1 - start)));
}

ReadResult<JsonMember> JsonReader::parse_key() {
  const size_t start = index_;
  lone_surrogate_ = false;
  auto key = parse_str();
  if (!key) return raise(key.error());
  JsonMember member{std::move(*key), JsonValue(), {}};
  // The key's escaped text is kept under the same rule as a string value's.
  if (lone_surrogate_) member.key_source = std::string(text_.substr(start, index_ - 1 - start));
  return member;
}

ReadResult<JsonValue> JsonReader::parse_number_value(size_t start, bool positive) {
  auto n = parse_number(positive);
  if (!n) return raise(n.error());
  // The text includes any leading '-' because the caller passes a start before the sign. Strict
  // mode keeps no text.
  if (mode_ == Mode::keep_source) n->text = std::string(text_.substr(start, index_ - start));
  return JsonValue::number(std::move(*n));
}

// With keep_duplicates, every member is kept in order, even repeated keys; without it, a repeated
// key keeps its first position and takes its last value.
ReadResult<JsonValue> JsonReader::parse_value(bool keep_duplicates) {
  auto peek = parse_whitespace();
  if (!peek) return raise(peek_error("EOF while parsing a value"));
  switch (*peek) {
    case 'n':
      eat();
      if (auto s = parse_ident("ull"); !s) return raise(s.error());
      return JsonValue();
    case 't':
      eat();
      if (auto s = parse_ident("rue"); !s) return raise(s.error());
      return JsonValue::boolean(true);
    case 'f':
      eat();
      if (auto s = parse_ident("alse"); !s) return raise(s.error());
      return JsonValue::boolean(false);
    case '-':
      eat();
      // The '-' is consumed here, and its position is passed on as the start of the number's text.
      return parse_number_value(index_ - 1, false);
    case '"':
      eat();
      return parse_string_value();
    case '[': {
      // enter() runs before the bracket is consumed, so a depth error points at the bracket.
      if (auto s = enter(); !s) return raise(s.error());
      eat();
      JsonArray items;
      bool first = true;
      ReadStatus inner;
      for (;;) {
        auto more = has_next_element(first);
        if (!more) {
          inner = raise(more.error());
          break;
        }
        if (!*more) break;
        auto item = parse_value(keep_duplicates);
        if (!item) {
          inner = raise(item.error());
          break;
        }
        items.push_back(std::move(*item));
      }
      // leave() runs on every path out of the loop, matching the enter() that succeeded.
      leave();
      ReadStatus closing = end_seq();
      // An error inside the container wins over an error from its closing. The closing is still
      // read first, so an inner error without a position is placed after that closing step.
      if (!inner) return raise(fix_position(inner.error()));
      if (!closing) return raise(closing.error());
      return JsonValue::array(std::move(items));
    }
    case '{': {
      if (auto s = enter(); !s) return raise(s.error());
      eat();
      JsonObject object;
      std::unordered_map<std::string, size_t> positions;
      bool first = true;
      ReadStatus inner;
      for (;;) {
        auto more = has_next_key(first);
        if (!more) {
          inner = raise(more.error());
          break;
        }
        if (!*more) break;
        eat();
        auto key = parse_key();
        if (!key) {
          inner = raise(key.error());
          break;
        }
        if (auto colon = parse_object_colon(); !colon) {
          inner = colon;
          break;
        }
        auto value = parse_value(keep_duplicates);
        if (!value) {
          inner = raise(value.error());
          break;
        }
        key->value = std::move(*value);
        if (keep_duplicates) {
          object.members().push_back(std::move(*key));
          continue;
        }
        // An index of the keys keeps large objects linear to read.
        auto [at, added] = positions.try_emplace(key->key, object.size());
        if (added) {
          object.members().push_back(std::move(*key));
        } else {
          // A repeated key replaces only the value; the first member's key and key_source are
          // kept.
          object.members()[at->second].value = std::move(key->value);
        }
      }
      leave();
      ReadStatus closing = end_map();
      if (!inner) return raise(fix_position(inner.error()));
      if (!closing) return raise(closing.error());
      return JsonValue::object(std::move(object));
    }
    default:
      // A leading digit is the only other start a value may have; the number's text starts at the
      // digit, which has not been consumed.
      if (is_digit(*peek)) return parse_number_value(index_, true);
      return raise(peek_error("expected value"));
  }
}

// Skips one value without building it and without recursion: open containers are kept on `stack`.
// Each turn reads one value or one opening bracket, then finds the container it belongs to and
// reads on to the next comma or closing bracket.
ReadStatus JsonReader::ignore_value() {
  // Open containers, innermost last; `enclosing` is the one just opened.
  std::vector<unsigned char> stack;
  std::optional<unsigned char> enclosing;
  for (;;) {
    auto peek = parse_whitespace();
    if (!peek) return raise(peek_error("EOF while parsing a value"));
    std::optional<unsigned char> frame;
    switch (*peek) {
      case 'n':
        eat();
        if (auto s = parse_ident("ull"); !s) return s;
        break;
      case 't':
        eat();
        if (auto s = parse_ident("rue"); !s) return s;
        break;
      case 'f':
        eat();
        if (auto s = parse_ident("alse"); !s) return s;
        break;
      case '-':
        eat();
        if (auto s = ignore_integer(); !s) return s;
        break;
      case '"':
        eat();
        if (auto s = ignore_str(); !s) return s;
        break;
      case '[':
      case '{':
        // An outer container that is still open is saved before the new one becomes current.
        if (enclosing) stack.push_back(*enclosing);
        enclosing.reset();
        eat();
        // A container that was just opened accepts no comma before its first member, only an
        // immediate close.
        frame = *peek;
        break;
      default:
        if (is_digit(*peek)) {
          if (auto s = ignore_integer(); !s) return s;
          break;
        }
        return raise(peek_error("expected value"));
    }

    bool accept_comma;
    unsigned char current;
    // After a bracket, the new container is current; after a scalar, the container it sits in is
    // current; with neither, the container on top of the stack is current.
    if (frame) {
      accept_comma = false;
      current = *frame;
    } else if (enclosing) {
      accept_comma = true;
      current = *enclosing;
      enclosing.reset();
    } else if (!stack.empty()) {
      accept_comma = true;
      current = stack.back();
      stack.pop_back();
    } else {
      return {};
    }

    for (;;) {
      auto next = parse_whitespace();
      if (!next) {
        return raise(peek_error(current == '[' ? "EOF while parsing a list" : "EOF while parsing an object"));
      }
      // A comma ends this inner loop, so the next member can be read.
      if (*next == ',' && accept_comma) {
        eat();
        break;
      }
      bool closes = (*next == ']' && current == '[') || (*next == '}' && current == '{');
      if (!closes) {
        if (accept_comma) {
          return raise(peek_error(current == '[' ? "expected `,` or `]`" : "expected `,` or `}`"));
        }
        // Only a container that was just opened gets here. Its first member is read next, so "[,]"
        // fails as "expected value", not as a trailing comma.
        break;
      }
      eat();
      // Closing the outermost container finishes the value. Otherwise the outer container becomes
      // current and waits for its comma or its own close.
      if (stack.empty()) return {};
      current = stack.back();
      stack.pop_back();
      accept_comma = true;
    }

    // In an object, each member's key and colon are skipped here, before the loop goes back to
    // read the member's value.
    if (current == '{') {
      auto next = parse_whitespace();
      if (!next) return raise(peek_error("EOF while parsing an object"));
      if (*next != '"') return raise(peek_error("key must be a string"));
      eat();
      if (auto s = ignore_str(); !s) return s;
      next = parse_whitespace();
      if (!next) return raise(peek_error("EOF while parsing an object"));
      if (*next != ':') return raise(peek_error("expected `:`"));
      eat();
    }
    // This marks the value read next as sitting directly inside `current`. For "[1,[]]" the 1
    // finds '[' here, reads the comma, then the inner "[]" pushes it.
    enclosing = current;
  }
}

// Describes the value found where another kind was expected. Scalars are consumed so the error
// falls after them; brackets are not consumed. An error met while reading the value is returned in
// place of the type error.
ReadError JsonReader::peek_invalid_type(std::string_view expected) {
  unsigned char c = peek_or_null();
  ReadError err;
  switch (c) {
    case 'n':
      eat();
      if (auto s = parse_ident("ull"); !s) return s.error();
      err = invalid_type("null", expected);
      break;
    case 't':
      eat();
      if (auto s = parse_ident("rue"); !s) return s.error();
      err = invalid_type("boolean `true`", expected);
      break;
    case 'f':
      eat();
      if (auto s = parse_ident("alse"); !s) return s.error();
      err = invalid_type("boolean `false`", expected);
      break;
    case '-': {
      eat();
      auto n = parse_number(false);
      if (!n) return n.error();
      err = invalid_type(describe_number(*n), expected);
      break;
    }
    case '"': {
      eat();
      auto s = parse_str();
      if (!s) return s.error();
      err = invalid_type("string " + belvik::quoted(*s), expected);
      break;
    }
    // Containers are named by their opening bracket alone, with nothing consumed.
    case '[':
      err = invalid_type("sequence", expected);
      break;
    case '{':
      err = invalid_type("map", expected);
      break;
    default:
      if (is_digit(c)) {
        auto n = parse_number(true);
        if (!n) return n.error();
        err = invalid_type(describe_number(*n), expected);
        break;
      }
      // A byte that starts no value is reported at that byte, as parse_value does.
      return peek_error("expected value");
  }
  // The invalid_type error has no position yet, so it is placed at the reader's current position.
  return fix_position(std::move(err));
}

}  // namespace belvik::json_detail
