// Names and lookups of the manifest records.
#include "manifest.h"

namespace belvik {

std::string_view to_string(SelectMode mode) { return mode == SelectMode::highest ? "highest" : "lowest"; }

std::string_view to_string(DependencyKind kind) {
  switch (kind) {
    case DependencyKind::dependencies:
      return "dependencies";
    case DependencyKind::dev_dependencies:
      return "devDependencies";
    case DependencyKind::peer_dependencies:
      return "peerDependencies";
    case DependencyKind::optional_dependencies:
      return "optionalDependencies";
  }
  return "dependencies";
}

// Scans the entries in manifest order and returns the first match; reading merges a repeated name
// into one entry, so there is only one to find.
const std::string* find_dependency(const DependencyMap& map, std::string_view name) {
  for (const DependencyEntry& e : map) {
    if (e.name == name) return &e.version;
  }
  return nullptr;
}

const DependencyMap* dependency_map(const PackageInner& package, DependencyKind kind) {
  // Stays null for a value outside the four kinds, so that case returns null just as an absent
  // field does.
  const std::optional<DependencyMap>* field = nullptr;
  switch (kind) {
    case DependencyKind::dependencies:
      field = &package.dependencies;
      break;
    case DependencyKind::dev_dependencies:
      field = &package.dev_dependencies;
      break;
    case DependencyKind::peer_dependencies:
      field = &package.peer_dependencies;
      break;
    case DependencyKind::optional_dependencies:
      field = &package.optional_dependencies;
      break;
  }
  // When non-null, the result points into `package` and is valid only while it lives.
  return field && *field ? &**field : nullptr;
}

}  // namespace belvik
