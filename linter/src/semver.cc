// Parsing, ordering and display of dependency versions. The grammar is the
// usual semantic-version one: numbers without leading zeros that fit 64
// bits, pre-release and build identifiers of [0-9A-Za-z-] separated by dots
// (pre-release numbers without leading zeros), requirements of comma-separated
// comparators with spaces allowed around operators and commas.
#include "semver.h"

#include <functional>

namespace belvik {

namespace {

// Turns version texts into DependencyVersion values and back, and orders and hashes them.
// DependencyVersion::parse first tries a full exact version through parse_exact, and otherwise a
// requirement through parse_requirement. parse_requirement splits the text on commas and hands
// each piece to parse_comparator. Both build on small take_* scanners that consume from the front
// of a string_view only when they succeed. text renders either kind: to_string always shows
// comparator operators, while written_text leaves out a caret the input did not write. order
// compares versions through keys_of, so a requirement ranks by its first comparator, and
// compare_prerelease settles ties.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number without leading zeros that fits 64 bits, at the start of `text`.
std::optional<uint64_t> take_number(std::string_view& text) {
  size_t len = 0;
  uint64_t value = 0;
  while (len < text.size() && is_digit(text[len])) {
    // Any digit after a leading 0 fails: `0` parses, but `01` and `00` do not.
    if (value == 0 && len > 0) return std::nullopt;  // leading zero
    uint64_t digit = static_cast<uint64_t>(text[len] - '0');
    // value*10+digit exceeds UINT64_MAX exactly when value is above (UINT64_MAX-digit)/10, so this
    // test rejects an overflowing digit before multiplying.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
    ++len;
  }
  if (len == 0) return std::nullopt;
  // The prefix is removed only here, so every failure leaves `text` as it was.
  text.remove_prefix(len);
  return value;
}

bool take_char(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

void skip_spaces(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
}

bool take_wildcard(std::string_view& text) {
  if (text.empty() || (text.front() != '*' && text.front() != 'x' && text.front() != 'X')) return false;
  text.remove_prefix(1);
  return true;
}

// Dot-separated identifiers at the start of `text`; empty when none starts
// there. Fails on an empty identifier and, for pre-releases, on a number
// with a leading zero.
std::optional<std::string> take_identifiers(std::string_view& text, bool prerelease) {
  size_t done = 0;
  size_t segment = 0;
  bool nondigit = false;
  for (;;) {
    // A NUL stands in past the end, so reaching the end stops the scan like any other
    // non-identifier character.
    char c = done + segment < text.size() ? text[done + segment] : '\0';
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
    if (letter || is_digit(c)) {
      ++segment;
      nondigit |= letter;
      continue;
    }
    if (segment == 0) {
      // Nothing identifier-like at the very start is a success with an empty string, and the
      // caller decides what that means. An empty piece anywhere else fails, as in `.alpha`,
      // `alpha..1` or a trailing dot.
      if (done == 0 && c != '.') return std::string();
      return std::nullopt;
    }
    // An all-digit pre-release piece longer than one character must not start with 0: `rc.01`
    // fails, while `rc.0` and `0a` pass.
    if (prerelease && segment > 1 && !nondigit && text[done] == '0') return std::nullopt;
    done += segment;
    if (c == '.') {
      ++done;
      segment = 0;
      nondigit = false;
      continue;
    }
    // Example: `alpha.1+b` yields `alpha.1` and leaves `+b` in `text`.
    std::string out(text.substr(0, done));
    text.remove_prefix(done);
    return out;
  }
}

std::optional<SemverVersion> parse_exact(std::string_view text) {
  SemverVersion v;
  auto major = take_number(text);
  if (!major || !take_char(text, '.')) return std::nullopt;
  auto minor = take_number(text);
  if (!minor || !take_char(text, '.')) return std::nullopt;
  auto patch = take_number(text);
  if (!patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  // Each optional part needs its marker followed by a non-empty identifier list, so `1.2.3-` and
  // `1.2.3+` both fail.
  if (take_char(text, '-')) {
    auto pre = take_identifiers(text, true);
    if (!pre || pre->empty()) return std::nullopt;
    v.pre = std::move(*pre);
  }
  if (take_char(text, '+')) {
    auto build = take_identifiers(text, false);
    if (!build || build->empty()) return std::nullopt;
    v.build = std::move(*build);
  }
  if (!text.empty()) return std::nullopt;
  return v;
}

std::optional<Comparator> parse_comparator(std::string_view& text) {
  Comparator c;
  if (take_char(text, '=')) {
    c.op = ComparatorOp::exact;
  } else if (take_char(text, '>')) {
    c.op = take_char(text, '=') ? ComparatorOp::greater_eq : ComparatorOp::greater;
  } else if (take_char(text, '<')) {
    c.op = take_char(text, '=') ? ComparatorOp::less_eq : ComparatorOp::less;
  } else if (take_char(text, '~')) {
    c.op = ComparatorOp::tilde;
  } else {
    // No operator means caret; a caret with a wildcard part is a wildcard.
    c.implied = !take_char(text, '^');
    c.op = ComparatorOp::caret;
  }
  // Allows spaces between the operator and the number, as in `>= 1.0.0`.
  skip_spaces(text);
  auto major = take_number(text);
  if (!major) return std::nullopt;
  c.major = *major;
  bool wildcard = false;
  if (take_char(text, '.')) {
    if (take_wildcard(text)) {
      wildcard = true;
      // Only a caret, written or implied, becomes a wildcard: `1.x` and `^1.x` do, while `~1.x`
      // keeps its tilde and just leaves minor unset.
      if (c.op == ComparatorOp::caret) c.op = ComparatorOp::wildcard;
    } else {
      c.minor = take_number(text);
      if (!c.minor) return std::nullopt;
    }
  }
  if (take_char(text, '.')) {
    if (take_wildcard(text)) {
      if (c.op == ComparatorOp::caret) c.op = ComparatorOp::wildcard;
    } else if (wildcard) {
      return std::nullopt;
    } else {
      c.patch = take_number(text);
      if (!c.patch) return std::nullopt;
    }
  }
  // Pre-release and build parts are read only after a full major.minor.patch. After `1.2`, a
  // `-beta` is left over and the requirement fails.
  if (c.patch && take_char(text, '-')) {
    auto pre = take_identifiers(text, true);
    if (!pre || pre->empty()) return std::nullopt;
    c.pre = std::move(*pre);
  }
  if (c.patch && take_char(text, '+')) {
    // Build metadata is accepted and has no meaning in a requirement.
    auto build = take_identifiers(text, false);
    if (!build || build->empty()) return std::nullopt;
  }
  skip_spaces(text);
  return c;
}

std::optional<std::vector<Comparator>> parse_requirement(std::string_view text) {
  constexpr size_t kMaxComparators = 32;
  skip_spaces(text);
  std::string_view rest = text;
  // A lone `*`, `x` or `X`, with optional spaces, is the any-version requirement with no
  // comparators. `rest` is a copy, so any other text is read again from the start.
  if (take_wildcard(rest)) {
    skip_spaces(rest);
    if (rest.empty()) return std::vector<Comparator>{};
    return std::nullopt;
  }
  std::vector<Comparator> out;
  for (;;) {
    auto c = parse_comparator(text);
    if (!c) return std::nullopt;
    out.push_back(std::move(*c));
    if (text.empty()) return out;
    // Comparators must be separated by commas, and a 33rd comparator is refused. A trailing comma
    // fails because the empty next comparator has no number.
    if (!take_char(text, ',') || out.size() == kMaxComparators) return std::nullopt;
    skip_spaces(text);
  }
}

std::string_view op_text(ComparatorOp op) {
  switch (op) {
    case ComparatorOp::exact:
      return "=";
    case ComparatorOp::greater:
      return ">";
    case ComparatorOp::greater_eq:
      return ">=";
    case ComparatorOp::less:
      return "<";
    case ComparatorOp::less_eq:
      return "<=";
    case ComparatorOp::tilde:
      return "~";
    case ComparatorOp::caret:
      return "^";
    case ComparatorOp::wildcard:
      return "";
  }
  return "";
}

// With as_written, an implied caret prints no operator. A wildcard operator prints nothing itself
// and adds `.*` where the wildcard stood: `^1.x` prints `1.*` and `1.2.x` prints `1.2.*`.
void append_comparator(std::string& out, const Comparator& c, bool as_written) {
  if (!(as_written && c.implied)) out += op_text(c.op);
  out += std::to_string(c.major);
  if (c.minor) {
    out += '.';
    out += std::to_string(*c.minor);
    if (c.patch) {
      out += '.';
      out += std::to_string(*c.patch);
      if (!c.pre.empty()) {
        out += '-';
        out += c.pre;
      }
    } else if (c.op == ComparatorOp::wildcard) {
      out += ".*";
    }
  } else if (c.op == ComparatorOp::wildcard) {
    out += ".*";
  }
}

struct OrderKeys {
  uint64_t major, minor, patch;
  std::string_view pre;
};

// A requirement ranks by its first comparator alone, counting a missing minor or patch as 0 and
// `*` as 0.0.0. So `^1.2` and `<1.2.0` get the same keys; an exact version's build part is not a
// key.
OrderKeys keys_of(const DependencyVersion& v) {
  if (v.kind() == DependencyVersion::Kind::exact) {
    const SemverVersion& e = v.version();
    return {e.major, e.minor, e.patch, e.pre};
  }
  if (v.comparators().empty()) return {0, 0, 0, {}};
  const Comparator& c = v.comparators().front();
  return {c.major, c.minor.value_or(0), c.patch.value_or(0), c.pre};
}

// Folds one value into the running seed; hash calls it in a fixed field order, so the result
// depends on that order.
void mix(size_t& seed, size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }

}  // namespace

std::optional<DependencyVersion> DependencyVersion::parse(std::string_view text) {
  if (auto exact_version = parse_exact(text)) return exact(std::move(*exact_version));
  if (auto comparators = parse_requirement(text)) return requirement(std::move(*comparators));
  return std::nullopt;
}

DependencyVersion DependencyVersion::exact(SemverVersion v) {
  DependencyVersion d;
  d.kind_ = Kind::exact;
  d.version_ = std::move(v);
  return d;
}

DependencyVersion DependencyVersion::requirement(std::vector<Comparator> comparators) {
  DependencyVersion d;
  d.kind_ = Kind::requirement;
  d.comparators_ = std::move(comparators);
  return d;
}

std::string DependencyVersion::to_string() const { return text(false); }

std::string DependencyVersion::written_text() const { return text(true); }

std::string DependencyVersion::text(bool as_written) const {
  std::string out;
  if (kind_ == Kind::exact) {
    out = std::to_string(version_.major) + "." + std::to_string(version_.minor) + "." + std::to_string(version_.patch);
    if (!version_.pre.empty()) out += "-" + version_.pre;
    if (!version_.build.empty()) out += "+" + version_.build;
    return out;
  }
  if (comparators_.empty()) return "*";
  for (size_t i = 0; i < comparators_.size(); ++i) {
    if (i > 0) out += ", ";
    append_comparator(out, comparators_[i], as_written);
  }
  return out;
}

size_t DependencyVersion::hash() const {
  // This local `text` hashes strings and hides the member function of the same name inside this
  // method.
  std::hash<std::string> text;
  size_t seed = static_cast<size_t>(kind_);
  if (kind_ == Kind::exact) {
    mix(seed, version_.major);
    mix(seed, version_.minor);
    mix(seed, version_.patch);
    mix(seed, text(version_.pre));
    mix(seed, text(version_.build));
    return seed;
  }
  mix(seed, comparators_.size());
  for (const Comparator& c : comparators_) {
    mix(seed, static_cast<size_t>(c.op));
    mix(seed, c.major);
    // Presence flags are mixed in so that `^1` and `^1.0` hash differently. `implied` is not mixed
    // in, so `1.2` and `^1.2` hash alike.
    mix(seed, c.minor.has_value());
    mix(seed, c.minor.value_or(0));
    mix(seed, c.patch.has_value());
    mix(seed, c.patch.value_or(0));
    mix(seed, text(c.pre));
  }
  return seed;
}

std::strong_ordering compare_prerelease(std::string_view a, std::string_view b) {
  // A release ranks above any of its pre-releases, so an empty pre-release is greater than a
  // non-empty one.
  if (a.empty() || b.empty()) {
    if (a.empty() && b.empty()) return std::strong_ordering::equal;
    return a.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  auto all_digits = [](std::string_view s) {
    for (char c : s) {
      if (!is_digit(c)) return false;
    }
    return true;
  };
  for (;;) {
    size_t ea = a.find('.');
    size_t eb = b.find('.');
    std::string_view ia = a.substr(0, ea);
    std::string_view ib = b.substr(0, eb);
    bool na = all_digits(ia);
    bool nb = all_digits(ib);
    std::strong_ordering o = std::strong_ordering::equal;
    // Numeric identifiers compare by length first, which holds because parsing forbids their
    // leading zeros: `2` is below `10`.
    if (na && nb) {
      o = ia.size() <=> ib.size();
      if (o == 0) o = ia <=> ib;
    } else if (na != nb) {
      // A numeric identifier ranks below an alphanumeric one: `1` is below `alpha`.
      return na ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      o = ia <=> ib;
    }
    if (o != 0) return o;
    bool more_a = ea != std::string_view::npos;
    bool more_b = eb != std::string_view::npos;
    // When every identifier so far is equal, the side with more identifiers is greater: `alpha` is
    // below `alpha.1`.
    if (!more_a || !more_b) {
      if (more_a == more_b) return std::strong_ordering::equal;
      return more_a ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    a.remove_prefix(ea + 1);
    b.remove_prefix(eb + 1);
  }
}

std::weak_ordering order(const DependencyVersion& a, const DependencyVersion& b) {
  OrderKeys ka = keys_of(a);
  OrderKeys kb = keys_of(b);
  // The ordering is weak because distinct values can tie, such as an exact version and a
  // requirement with the same keys.
  if (auto o = ka.major <=> kb.major; o != 0) return o;
  if (auto o = ka.minor <=> kb.minor; o != 0) return o;
  if (auto o = ka.patch <=> kb.patch; o != 0) return o;
  return compare_prerelease(ka.pre, kb.pre);
}

std::optional<ParsedDependencyMap> parse_dependencies(const DependencyMap* field) {
  // A missing field gives nullopt, which callers can tell apart from a field that is present but
  // empty.
  if (!field) return std::nullopt;
  ParsedDependencyMap out;
  for (const DependencyEntry& e : *field) {
    // Entries whose text does not parse are left out, and the rest keep their order.
    if (auto v = DependencyVersion::parse(e.version)) out.emplace_back(e.name, std::move(*v));
  }
  return out;
}

}  // namespace belvik
