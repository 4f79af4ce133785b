// The field check shared by empty-dependencies and unordered-dependencies:
// one dependency field of one manifest yields at most one of the two.
#include <algorithm>

#include "rules/rules.h"

namespace belvik {

IssuePtr check_dependency_field(DependencyKind kind, const DependencyMap* field) {
  if (field == nullptr) return nullptr;
  if (field->empty()) return make_empty_dependencies(std::string(to_string(kind)));
  // Plain byte order: "@scope/x" < "Zed" < "a-b" < "ab".
  const bool sorted = std::is_sorted(
      field->begin(), field->end(), [](const DependencyEntry& a, const DependencyEntry& b) { return a.name < b.name; });
  if (!sorted) return make_unordered_dependencies(std::string(to_string(kind)));
  return nullptr;
}

}  // namespace belvik
