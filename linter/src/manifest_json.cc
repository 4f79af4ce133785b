// Typed reading of package.json into PackageInner. Each record is read
// straight from the text, the way its shape asks: a struct from an object
// (or, positionally, from an array), a field by its type, unknown keys
// skipped whole. The two either-or fields (workspaces,
// devEngines.packageManager) are read once into a neutral tree and each form
// is tried on it in turn.
#include <cstdint>
#include <iterator>
#include <span>
#include <unordered_map>

#include "json_reader.h"
#include "manifest.h"

namespace belvik {

using json_detail::JsonReader;
using json_detail::raise;
using json_detail::ReadError;
using json_detail::ReadResult;
using json_detail::ReadStatus;

namespace {

constexpr size_t kNoField = static_cast<size_t>(-1);

// What a record is called in errors, its keys in declaration order, and
// whether its positional form fills missing fields with defaults.
struct Shape {
  std::string_view expected;
  std::string_view positional;
  std::span<const std::string_view> keys;
  bool defaults;
};

constexpr std::string_view kPackageKeys[] = {
    "name",         "private",         "workspaces",       "packageManager",       "devEngines",
    "dependencies", "devDependencies", "peerDependencies", "optionalDependencies", "belvik"};
constexpr Shape kPackageShape{"struct PackageInner", "struct PackageInner with 10 elements", kPackageKeys, false};

constexpr std::string_view kDevEnginesKeys[] = {"packageManager"};
constexpr Shape kDevEnginesShape{"struct DevEngines", "struct DevEngines with 1 element", kDevEnginesKeys, false};

constexpr std::string_view kConfigKeys[] = {
    "fix", "select", "noInstall", "failOnWarnings", "ignoreDependency", "ignorePackage", "ignoreRule"};
constexpr Shape kConfigShape{"struct Config", "struct Config with 7 elements", kConfigKeys, true};
// read_struct keeps the keys it has seen as bits of a 32-bit word.
static_assert(std::size(kPackageKeys) <= 32 && std::size(kConfigKeys) <= 32);

ReadError message(std::string text) { return ReadError{std::move(text)}; }

// Option<T>: null makes the value absent; anything else is read as T.
template <class F>
auto read_option(JsonReader& r, F&& read) -> ReadResult<std::optional<typename decltype(read(r))::value_type>> {
  auto peek = r.parse_whitespace();
  if (peek && *peek == 'n') {
    r.eat();
    if (auto s = r.parse_ident("ull"); !s) return raise(s.error());
    return std::nullopt;
  }
  auto value = read(r);
  if (!value) return raise(value.error());
  return std::optional(std::move(*value));
}

ReadResult<std::string> read_string(JsonReader& r) {
  auto peek = r.parse_whitespace();
  if (!peek) return raise(r.peek_error("EOF while parsing a value"));
  if (*peek != '"') return raise(r.peek_invalid_type("a string"));
  r.eat();
  return r.parse_str();
}

ReadResult<bool> read_bool(JsonReader& r) {
  auto peek = r.parse_whitespace();
  if (!peek) return raise(r.peek_error("EOF while parsing a value"));
  if (*peek == 't') {
    r.eat();
    if (auto s = r.parse_ident("rue"); !s) return raise(s.error());
    return true;
  }
  if (*peek == 'f') {
    r.eat();
    if (auto s = r.parse_ident("alse"); !s) return raise(s.error());
    return false;
  }
  return raise(r.peek_invalid_type("a boolean"));
}

// The common frame of every container read: the recursion guard, the
// opening byte, the body, and the closing step, which runs even after a
// failure inside so that the failure's position is taken after it.
template <class Body>
ReadStatus read_container(JsonReader& r, bool array, Body&& body) {
  if (auto s = r.enter(); !s) return s;
  r.eat();
  ReadStatus inner = body();
  r.leave();
  ReadStatus closing = array ? r.end_seq() : r.end_map();
  if (!inner) return raise(r.fix_position(inner.error()));
  if (!closing) return raise(r.fix_position(closing.error()));
  return {};
}

ReadResult<std::vector<std::string>> read_string_seq(JsonReader& r) {
  auto peek = r.parse_whitespace();
  if (!peek) return raise(r.peek_error("EOF while parsing a value"));
  if (*peek != '[') return raise(r.peek_invalid_type("a sequence"));
  std::vector<std::string> items;
  ReadStatus s = read_container(r, true, [&]() -> ReadStatus {
    bool first = true;
    for (;;) {
      auto more = r.has_next_element(first);
      if (!more) return raise(more.error());
      if (!*more) return {};
      auto item = read_string(r);
      if (!item) return raise(item.error());
      items.push_back(std::move(*item));
    }
  });
  if (!s) return raise(s.error());
  return items;
}

// Up to this many names a repeated one is found by scanning the names read
// so far; past it, by an index of them.
constexpr size_t kScannedNames = 32;

ReadResult<DependencyMap> read_dependency_map(JsonReader& r) {
  auto peek = r.parse_whitespace();
  if (!peek) return raise(r.peek_error("EOF while parsing a value"));
  if (*peek != '{') return raise(r.peek_invalid_type("a map"));
  // Entries gather in a buffer kept from one map to the next, so that the
  // map itself is allocated once, at its final size.
  static thread_local DependencyMap gathered;
  gathered.clear();
  std::unordered_map<std::string, size_t> positions;
  std::string scratch;
  ReadStatus s = read_container(r, false, [&]() -> ReadStatus {
    bool first = true;
    for (;;) {
      auto more = r.has_next_key(first);
      if (!more) return raise(more.error());
      if (!*more) return {};
      r.eat();
      auto key = r.parse_str_view(scratch);
      if (!key) return raise(key.error());
      // A repeated name keeps its first position and takes the last value.
      size_t at = gathered.size();
      if (gathered.size() <= kScannedNames) {
        for (size_t i = 0; i < gathered.size(); ++i) {
          if (gathered[i].name == *key) {
            at = i;
            break;
          }
        }
      } else {
        if (positions.empty()) {
          for (size_t i = 0; i < gathered.size(); ++i) positions.try_emplace(gathered[i].name, i);
        }
        at = positions.try_emplace(std::string(*key), gathered.size()).first->second;
      }
      if (at == gathered.size()) gathered.push_back(DependencyEntry{std::string(*key), {}});
      if (auto colon = r.parse_object_colon(); !colon) return colon;
      auto value = read_string(r);
      if (!value) return raise(value.error());
      gathered[at].version = std::move(*value);
    }
  });
  if (!s) return raise(s.error());
  return DependencyMap(std::make_move_iterator(gathered.begin()), std::make_move_iterator(gathered.end()));
}

// A struct from an object (keys matched exactly, unknown keys skipped, a
// known key twice refused) or from an array holding the fields in order.
template <class Record, class ReadField>
ReadResult<Record> read_struct(JsonReader& r, const Shape& shape, ReadField&& read_field) {
  auto peek = r.parse_whitespace();
  if (!peek) return raise(r.peek_error("EOF while parsing a value"));
  Record record{};
  if (*peek == '[') {
    ReadStatus s = read_container(r, true, [&]() -> ReadStatus {
      bool first = true;
      for (size_t i = 0; i < shape.keys.size(); ++i) {
        auto more = r.has_next_element(first);
        if (!more) return raise(more.error());
        if (!*more) {
          if (shape.defaults) return {};
          return raise(message("invalid length " + std::to_string(i) + ", expected " + std::string(shape.positional)));
        }
        if (auto f = read_field(r, record, i); !f) return f;
      }
      return {};
    });
    if (!s) return raise(s.error());
    return record;
  }
  if (*peek != '{') return raise(r.peek_invalid_type(shape.expected));
  ReadStatus s = read_container(r, false, [&]() -> ReadStatus {
    uint32_t seen = 0;  // one bit per key of the shape
    std::string scratch;
    bool first = true;
    for (;;) {
      auto more = r.has_next_key(first);
      if (!more) return raise(more.error());
      if (!*more) return {};
      r.eat();
      auto key = r.parse_str_view(scratch);
      if (!key) return raise(key.error());
      size_t index = kNoField;
      for (size_t i = 0; i < shape.keys.size(); ++i) {
        if (shape.keys[i] == *key) index = i;
      }
      if (index == kNoField) {
        if (auto colon = r.parse_object_colon(); !colon) return colon;
        if (auto skipped = r.ignore_value(); !skipped) return skipped;
        continue;
      }
      const uint32_t bit = uint32_t{1} << index;
      if ((seen & bit) != 0) return raise(message("duplicate field `" + std::string(*key) + "`"));
      seen |= bit;
      if (auto colon = r.parse_object_colon(); !colon) return colon;
      if (auto f = read_field(r, record, index); !f) return f;
    }
  });
  if (!s) return raise(s.error());
  return record;
}

// Stores a read value into a record field, passing errors on.
template <class T, class U>
ReadStatus store(ReadResult<T>&& value, U& field) {
  if (!value) return raise(value.error());
  field = std::move(*value);
  return {};
}

// The either-or forms, tried on the neutral tree ---------------------------

// The neutral tree keeps repeated keys, so a struct form can refuse them.
const JsonValue* only_member(const JsonObject& object, std::string_view key, bool& repeated) {
  const JsonValue* found = nullptr;
  repeated = false;
  for (const JsonMember& m : object.members()) {
    if (m.key != key) continue;
    if (found) repeated = true;
    found = &m.value;
  }
  return found;
}

std::optional<std::vector<std::string>> strings_form(const JsonValue& v) {
  if (!v.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const JsonValue& item : v.as_array()) {
    if (!item.is_string()) return std::nullopt;
    out.push_back(item.as_string());
  }
  return out;
}

// A one-field struct whose field is read by `field`: from an object with
// the key exactly once, or from an array of exactly one element.
template <class F>
auto one_field_struct(const JsonValue& v, std::string_view key, F&& field) -> decltype(field(v)) {
  if (v.is_array()) {
    if (v.as_array().size() != 1) return std::nullopt;
    return field(v.as_array()[0]);
  }
  if (!v.is_object()) return std::nullopt;
  bool repeated = false;
  const JsonValue* member = only_member(v.as_object(), key, repeated);
  if (!member || repeated) return std::nullopt;
  return field(*member);
}

std::optional<DevEngineDependency> dev_engine_dependency_form(const JsonValue& v) {
  auto name = one_field_struct(v, "name", [](const JsonValue& n) -> std::optional<std::string> {
    if (!n.is_string()) return std::nullopt;
    return n.as_string();
  });
  if (!name) return std::nullopt;
  return DevEngineDependency{std::move(*name)};
}

ReadResult<Workspaces> read_workspaces(JsonReader& r) {
  auto tree = r.parse_value(true);
  if (!tree) return raise(tree.error());
  if (auto patterns = strings_form(*tree)) return Workspaces{Workspaces::Form::array, std::move(*patterns)};
  if (auto patterns = one_field_struct(*tree, "packages", strings_form)) {
    return Workspaces{Workspaces::Form::yarn, std::move(*patterns)};
  }
  return raise(message("data did not match any variant of untagged enum Workspaces"));
}

ReadResult<DevEngineField> read_dev_engine_field(JsonReader& r) {
  auto tree = r.parse_value(true);
  if (!tree) return raise(tree.error());
  if (auto single = dev_engine_dependency_form(*tree)) {
    return DevEngineField{DevEngineField::Form::single, {std::move(*single)}};
  }
  if (tree->is_array()) {
    DevEngineField field{DevEngineField::Form::multiple, {}};
    bool all = true;
    for (const JsonValue& item : tree->as_array()) {
      auto dep = dev_engine_dependency_form(item);
      if (!dep) {
        all = false;
        break;
      }
      field.dependencies.push_back(std::move(*dep));
    }
    if (all) return field;
  }
  return raise(message("data did not match any variant of untagged enum DevEngineField"));
}

// SelectMode: "highest" or "lowest", or the object {"highest": null}.
ReadResult<SelectMode> read_select_variant(JsonReader& r) {
  auto peek = r.parse_whitespace();
  if (!peek) return raise(r.peek_error("EOF while parsing a value"));
  if (*peek != '"') return raise(r.peek_invalid_type("variant identifier"));
  r.eat();
  auto text = r.parse_str();
  if (!text) return raise(text.error());
  if (*text == "highest") return SelectMode::highest;
  if (*text == "lowest") return SelectMode::lowest;
  return raise(r.fix_position(message("unknown variant `" + *text + "`, expected `highest` or `lowest`")));
}

ReadResult<SelectMode> read_select(JsonReader& r) {
  auto peek = r.parse_whitespace();
  if (!peek) return raise(r.peek_error("EOF while parsing a value"));
  if (*peek == '"') return read_select_variant(r);
  if (*peek != '{') return raise(r.peek_error("expected value"));
  if (auto s = r.enter(); !s) return raise(s.error());
  r.eat();
  auto mode = read_select_variant(r);
  if (!mode) return mode;
  if (auto colon = r.parse_object_colon(); !colon) return raise(colon.error());
  // The variant carries no data: its value must be null.
  auto unit = r.parse_whitespace();
  if (!unit) return raise(r.peek_error("EOF while parsing a value"));
  if (*unit != 'n') return raise(r.peek_invalid_type("unit"));
  r.eat();
  if (auto s = r.parse_ident("ull"); !s) return raise(s.error());
  r.leave();
  auto close = r.parse_whitespace();
  if (!close) return raise(r.error("EOF while parsing an object"));
  if (*close != '}') return raise(r.error("expected value"));
  r.eat();
  return mode;
}

// The records -------------------------------------------------------------

ReadResult<Config> read_config(JsonReader& r) {
  return read_struct<Config>(r, kConfigShape, [](JsonReader& r, Config& c, size_t i) -> ReadStatus {
    switch (i) {
      case 0:
        return store(read_bool(r), c.fix);
      case 1:
        return store(read_option(r, read_select), c.select);
      case 2:
        return store(read_bool(r), c.no_install);
      case 3:
        return store(read_bool(r), c.fail_on_warnings);
      case 4:
        return store(read_string_seq(r), c.ignore_dependency);
      case 5:
        return store(read_string_seq(r), c.ignore_package);
      default:
        return store(read_string_seq(r), c.ignore_rule);
    }
  });
}

ReadResult<DevEngines> read_dev_engines(JsonReader& r) {
  return read_struct<DevEngines>(r, kDevEnginesShape, [](JsonReader& r, DevEngines& d, size_t) -> ReadStatus {
    return store(read_option(r, read_dev_engine_field), d.package_manager);
  });
}

ReadResult<PackageInner> read_package(JsonReader& r) {
  return read_struct<PackageInner>(r, kPackageShape, [](JsonReader& r, PackageInner& p, size_t i) -> ReadStatus {
    switch (i) {
      case 0:
        return store(read_option(r, read_string), p.name);
      case 1:
        return store(read_option(r, read_bool), p.is_private);
      case 2:
        return store(read_option(r, read_workspaces), p.workspaces);
      case 3:
        return store(read_option(r, read_string), p.package_manager);
      case 4:
        return store(read_option(r, read_dev_engines), p.dev_engines);
      case 5:
        return store(read_option(r, read_dependency_map), p.dependencies);
      case 6:
        return store(read_option(r, read_dependency_map), p.dev_dependencies);
      case 7:
        return store(read_option(r, read_dependency_map), p.peer_dependencies);
      case 8:
        return store(read_option(r, read_dependency_map), p.optional_dependencies);
      default:
        return store(read_option(r, read_config), p.belvik);
    }
  });
}

}  // namespace

Result<PackageInner> parse_package_json(std::string_view text) {
  // npm reads a manifest that begins with a byte order mark; so do we.
  return json_detail::read_all<PackageInner>(without_byte_order_mark(text), read_package);
}

}  // namespace belvik
