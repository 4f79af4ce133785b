// The few operations on dependency versions that the engine and the version
// rules use, named for how they read there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "semver.h"

namespace belvik {

/// The version a text declares, or nullopt for texts the version rules skip.
inline std::optional<DependencyVersion> parse_version(std::string_view text) { return DependencyVersion::parse(text); }

/// "*": a requirement without comparators, which says nothing to compare.
inline bool is_any_version(const DependencyVersion& v) {
  return v.kind() == DependencyVersion::Kind::requirement && v.comparators().empty();
}

/// Negative, zero or positive as `a` is ordered below, with or above `b`.
inline int version_order(const DependencyVersion& a, const DependencyVersion& b) {
  const std::weak_ordering o = order(a, b);
  return o < 0 ? -1 : o > 0 ? 1 : 0;
}

/// The display text: 1.2.3, ^1.2, >=1.0.0, <2.0.0, 1.*, *.
inline std::string version_text(const DependencyVersion& v) { return v.to_string(); }

}  // namespace belvik
