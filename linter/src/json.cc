// The order-keeping JSON value, its reader entry point and the writer's
// string and number forms.
#include "json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "json_reader.h"

namespace belvik {

// Holds the order-keeping JSON value and its writer forms. Objects are vectors of members searched
// linearly, so member order survives a read and a write. Values are built through the static
// constructors, each setting the kind that equality and json_kind_text switch on. Reading hands
// the whole text to the shared reader in source-keeping mode. Writing turns strings and numbers
// back into text and prefers a kept source or number text when one is present.
double JsonNumber::as_double() const {
  switch (form) {
    case Form::unsigned_integer:
      return static_cast<double>(magnitude);
    case Form::negative_integer:
      return -static_cast<double>(magnitude);
    case Form::floating:
      break;
  }
  return floating;
}

// Form must match, so an integer 1 and a floating 1.0 differ. Floating values use ==, so NaN never
// equals itself, and any kept number text is not compared.
bool operator==(const JsonNumber& a, const JsonNumber& b) {
  if (a.form != b.form) return false;
  if (a.form == JsonNumber::Form::floating) return a.floating == b.floating;
  return a.magnitude == b.magnitude;
}

// JsonObject ------------------------------------------------------------------

size_t JsonObject::size() const { return members_.size(); }
bool JsonObject::empty() const { return members_.empty(); }
std::vector<JsonMember>::const_iterator JsonObject::begin() const { return members_.begin(); }
std::vector<JsonMember>::const_iterator JsonObject::end() const { return members_.end(); }

// Linear scan: with duplicate keys the first member wins.
const JsonValue* JsonObject::find(std::string_view key) const {
  for (const JsonMember& m : members_) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

JsonValue* JsonObject::find(std::string_view key) {
  for (JsonMember& m : members_) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

// An existing key is replaced in place and keeps its position; a new key goes at the end.
void JsonObject::set(std::string key, JsonValue value) {
  if (JsonValue* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  members_.push_back(JsonMember{std::move(key), std::move(value), {}});
}

// No duplicate check: a second member with the same key is stored, but find only ever reaches the
// first.
void JsonObject::append(std::string key, JsonValue value) {
  members_.push_back(JsonMember{std::move(key), std::move(value), {}});
}

// Only the first member with the key is removed; nullopt when none has it.
std::optional<JsonValue> JsonObject::remove(std::string_view key) {
  for (size_t i = 0; i < members_.size(); ++i) {
    if (members_[i].key != key) continue;
    JsonValue removed = std::move(members_[i].value);
    // The last member fills the gap; the others keep their places.
    if (i + 1 != members_.size()) members_[i] = std::move(members_.back());
    members_.pop_back();
    return removed;
  }
  return std::nullopt;
}

// Members compare pairwise in order, so the same members in another order are unequal.
bool operator==(const JsonObject& a, const JsonObject& b) { return a.members_ == b.members_; }

// JsonValue -------------------------------------------------------------------

JsonValue JsonValue::boolean(bool b) {
  JsonValue v;
  v.kind_ = Kind::boolean;
  v.bool_ = b;
  return v;
}

JsonValue JsonValue::number(JsonNumber n) {
  JsonValue v;
  v.kind_ = Kind::number;
  v.number_ = n;
  return v;
}

JsonValue JsonValue::string(std::string s) {
  JsonValue v;
  v.kind_ = Kind::string;
  v.string_ = std::move(s);
  return v;
}

JsonValue JsonValue::string_with_source(std::string s, std::string source) {
  JsonValue v = string(std::move(s));
  v.source_ = std::move(source);
  return v;
}

JsonValue JsonValue::array(JsonArray a) {
  JsonValue v;
  v.kind_ = Kind::array;
  v.array_ = std::move(a);
  return v;
}

JsonValue JsonValue::object(JsonObject o) {
  JsonValue v;
  v.kind_ = Kind::object;
  v.object_ = std::move(o);
  return v;
}

// Strings compare by text alone; a kept source does not take part.
bool operator==(const JsonValue& a, const JsonValue& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case JsonValue::Kind::null:
      return true;
    case JsonValue::Kind::boolean:
      return a.bool_ == b.bool_;
    case JsonValue::Kind::number:
      return a.number_ == b.number_;
    case JsonValue::Kind::string:
      return a.string_ == b.string_;
    case JsonValue::Kind::array:
      return a.array_ == b.array_;
    case JsonValue::Kind::object:
      return a.object_ == b.object_;
  }
  return false;
}

std::string_view json_kind_text(const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::null:
      return "null";
    case JsonValue::Kind::boolean:
      return "a boolean";
    case JsonValue::Kind::number:
      return "a number";
    case JsonValue::Kind::string:
      return "a string";
    case JsonValue::Kind::array:
      return "an array";
    case JsonValue::Kind::object:
      return "an object";
  }
  return "a value";
}

// Reading ---------------------------------------------------------------------

std::string_view without_byte_order_mark(std::string_view text) {
  // Only one leading mark is removed.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

Result<JsonValue> parse_json(std::string_view text) {
  return json_detail::read_all<JsonValue>(
      text, [](json_detail::JsonReader& r) { return r.parse_value(); }, json_detail::Mode::keep_source);
}

// Writing ---------------------------------------------------------------------

void append_json_string(std::string& out, std::string_view text, std::string_view source) {
  // A non-empty source is written between the quotes as it stands and `text` is ignored; otherwise
  // quote, backslash and the named control characters get short escapes.
  static const char hex[] = "0123456789abcdef";
  out.push_back('"');
  if (!source.empty()) {
    out.append(source);
    out.push_back('"');
    return;
  }
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

namespace {

// The shortest digits that read back to `v` (v finite and non-zero) and the
// decimal exponent of the first one: v = 0.d1d2... * 10^point.
struct Digits {
  std::string digits;
  int point;
};

Digits shortest_digits(double v) {
  char buffer[64];
  auto res = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific);
  std::string_view text(buffer, static_cast<size_t>(res.ptr - buffer));
  size_t e = text.find('e');
  Digits d;
  for (char c : text.substr(0, e)) {
    if (c != '.') d.digits.push_back(c);
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  d.point = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
  return d;
}

}  // namespace

// Chooses plain or exponent form by the first digit's position kk. 1234 gives 1234.0, 1234.5 gives
// 1234.5 and 0.001 (point -2) gives 0.001. 1e20 (point 21) and 1e-7 (point -6) fall to the last
// branch as 1e20 and 1e-7.
std::string format_double(double v) {
  // The sign of zero is kept.
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  std::string out = std::signbit(v) ? "-" : "";
  Digits d = shortest_digits(v);
  int length = static_cast<int>(d.digits.size());
  int k = d.point - length;  // v = digits * 10^k
  int kk = d.point;
  if (k >= 0 && kk <= 16) {
    out += d.digits;
    out.append(static_cast<size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out += d.digits.substr(0, static_cast<size_t>(kk));
    out += '.';
    out += d.digits.substr(static_cast<size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-kk), '0');
    out += d.digits;
  } else {
    out += d.digits[0];
    if (length > 1) {
      out += '.';
      out += d.digits.substr(1);
    }
    out += 'e';
    // The point is one past the first digit's exponent, hence kk - 1.
    out += std::to_string(kk - 1);
  }
  return out;
}

namespace json_detail {

// Never uses an exponent and spells non-finite values: 1e20 gives 1 followed by twenty zeros and
// .0.
std::string format_double_plain(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  std::string out = std::signbit(v) ? "-" : "";
  Digits d = shortest_digits(v);
  int length = static_cast<int>(d.digits.size());
  if (d.point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.point), '0');
    out += d.digits;
  } else if (d.point >= length) {
    out += d.digits;
    out.append(static_cast<size_t>(d.point - length), '0');
    out += ".0";
  } else {
    out += d.digits.substr(0, static_cast<size_t>(d.point));
    out += '.';
    out += d.digits.substr(static_cast<size_t>(d.point));
  }
  return out;
}

}  // namespace json_detail

// A kept text is written as it stands; otherwise integers print in decimal, -5 being a
// negative_integer of magnitude 5.
void append_json_number(std::string& out, const JsonNumber& n) {
  if (!n.text.empty()) {
    out += n.text;
    return;
  }
  switch (n.form) {
    case JsonNumber::Form::unsigned_integer:
      out += std::to_string(n.magnitude);
      return;
    case JsonNumber::Form::negative_integer:
      out += '-';
      out += std::to_string(n.magnitude);
      return;
    case JsonNumber::Form::floating:
      break;
  }
  if (!std::isfinite(n.floating)) {
    // JSON has no infinities; only a number read as text holds one.
    out += "null";
    return;
  }
  out += format_double(n.floating);
}

}  // namespace belvik
