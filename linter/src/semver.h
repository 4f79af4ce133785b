// Dependency versions: the version text of a dependency parsed into an exact
// semantic version (1.2.3-beta+build) or a requirement made of comparators
// (^1.2, >=1.0.0, <2.0.0, 1.x). Texts that are neither (workspace:*, latest,
// URLs, paths, ranges with spaces or "||") are dropped by the version rules.
// Values order by their first numbers and pre-release only, so two unequal
// values can be ordered as equal (1.0.0+a and 1.0.0+b; 1.2.3 and ^1.2.3).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "manifest.h"

namespace belvik {

/// major.minor.patch, dot-separated pre-release identifiers and build
/// metadata (each kept as its text; empty when there is none).
struct SemverVersion {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::string pre;
  std::string build;
  friend bool operator==(const SemverVersion&, const SemverVersion&) = default;
};

enum class ComparatorOp : uint8_t { exact, greater, greater_eq, less, less_eq, tilde, caret, wildcard };

/// One comparator of a requirement; minor and patch are absent when the text
/// left them out or wrote a wildcard ("*", "x", "X").
struct Comparator {
  ComparatorOp op = ComparatorOp::caret;
  uint64_t major = 0;
  std::optional<uint64_t> minor;
  std::optional<uint64_t> patch;
  std::string pre;
  /// The text wrote no operator: a caret is implied. It counts as a caret
  /// everywhere but in the text written back (1.2 allows 1.2.x only, ^1.2
  /// everything below 2.0.0).
  bool implied = false;
  friend bool operator==(const Comparator& a, const Comparator& b) {
    return a.op == b.op && a.major == b.major && a.minor == b.minor && a.patch == b.patch && a.pre == b.pre;
  }
};

class DependencyVersion {
 public:
  enum class Kind : uint8_t { exact, requirement };

  /// Parses a version text: first as an exact version, then as a
  /// requirement; nullopt when it is neither.
  static std::optional<DependencyVersion> parse(std::string_view text);

  static DependencyVersion exact(SemverVersion v);
  static DependencyVersion requirement(std::vector<Comparator> comparators);

  Kind kind() const { return kind_; }
  /// The exact version (kind exact only).
  const SemverVersion& version() const { return version_; }
  /// The comparators (kind requirement only; empty for "*").
  const std::vector<Comparator>& comparators() const { return comparators_; }

  /// The display text: 1.2.3-rc.1+b, ^1.2, >=1.0.0, <2.0.0, 1.*, *.
  std::string to_string() const;

  /// The text a fix writes: the display text without the carets that the
  /// version's own text left out (1.2 stays 1.2).
  std::string written_text() const;

  /// Hash consistent with ==.
  size_t hash() const;

  /// Structural equality: same kind and same parts (build metadata and
  /// operators included).
  friend bool operator==(const DependencyVersion&, const DependencyVersion&) = default;

 private:
  std::string text(bool as_written) const;

  Kind kind_ = Kind::requirement;
  SemverVersion version_;
  std::vector<Comparator> comparators_;
};

/// The order of two values: by major, minor, patch (a requirement takes its
/// first comparator's, absent parts as 0; no comparator is 0.0.0), then by
/// pre-release precedence. Build metadata and operators never count.
std::weak_ordering order(const DependencyVersion& a, const DependencyVersion& b);

/// Semantic-version precedence of two pre-release texts ("" is no
/// pre-release, which is above every pre-release).
std::strong_ordering compare_prerelease(std::string_view a, std::string_view b);

/// A dependency field's entries whose texts parsed, in manifest order.
using ParsedDependencyMap = std::vector<std::pair<std::string, DependencyVersion>>;

/// Parses a dependency field; absent stays absent.
std::optional<ParsedDependencyMap> parse_dependencies(const DependencyMap* field);

}  // namespace belvik

template <>
struct std::hash<belvik::DependencyVersion> {
  size_t operator()(const belvik::DependencyVersion& v) const { return v.hash(); }
};
