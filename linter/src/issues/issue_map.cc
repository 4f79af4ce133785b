// The issue map: filing under keys in first-use order, the rule filter.
#include <algorithm>
#include <cstdint>

#include "issues/engine.h"

namespace belvik {

// Files issues under keys and creates a key's entry when its first issue arrives, so entries keep
// first-use order. Workspace and root each have one slot and packages one per path text; a slot
// holding SIZE_MAX has no entry yet.
void IssueMap::add(const IssueKey& key, IssuePtr issue) {
  if (!issue) return;
  const std::string_view name = issue->name();
  // A filtered rule returns before any slot is made, so a key whose issues are all filtered never
  // appears.
  if (std::find(rule_filter_.begin(), rule_filter_.end(), name) != rule_filter_.end()) return;

  size_t* slot = nullptr;
  switch (key.kind) {
    case IssueKey::Kind::workspace:
      slot = &workspace_index_;
      break;
    case IssueKey::Kind::root_manifest:
      slot = &root_index_;
      break;
    case IssueKey::Kind::package: {
      auto [it, inserted] = package_index_.try_emplace(key.path, SIZE_MAX);
      slot = &it->second;
      break;
    }
  }
  if (*slot == SIZE_MAX) {
    *slot = entries_.size();
    entries_.emplace_back(key, std::vector<IssuePtr>{});
  }
  entries_[*slot].second.push_back(std::move(issue));
}

size_t IssueMap::total() const {
  size_t n = 0;
  for (const auto& [key, issues] : entries_) n += issues.size();
  return n;
}

size_t IssueMap::count(IssueLevel level) const {
  size_t n = 0;
  for (const auto& [key, issues] : entries_)
    for (const auto& issue : issues) n += issue->level() == level;
  return n;
}

}  // namespace belvik
