// The issue map and the rule engine: runs every check over the root and the
// packages and files the issues under their keys, in insertion order.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rules/issue.h"
#include "manifest.h"

namespace belvik {

/// Insertion-ordered map from key to the issues filed under it. Keys exist
/// only once an issue was filed under them. Issues whose rule is in the rule
/// filter are dropped when filed.
class IssueMap {
 public:
  using Entry = std::pair<IssueKey, std::vector<IssuePtr>>;

  explicit IssueMap(std::vector<std::string> rule_filter = {}) : rule_filter_(std::move(rule_filter)) {}

  /// Files `issue` under `key`; a null issue files nothing.
  void add(const IssueKey& key, IssuePtr issue);

  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>& entries() { return entries_; }

  /// Number of issues over all keys.
  size_t total() const;
  /// Number of issues at `level` over all keys.
  size_t count(IssueLevel level) const;

 private:
  std::vector<std::string> rule_filter_;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> package_index_;  // path text -> entry
  size_t workspace_index_ = SIZE_MAX;
  size_t root_index_ = SIZE_MAX;
};

/// Runs every check over the root and the packages, after filing the
/// issues that collection raised, and returns the issues by key.
IssueMap collect_issues(const Config& options, const Package& root, const std::deque<Package>& packages,
                        std::vector<IssuePtr> workspace_issues);

/// Whether an `ignorePackage` entry leaves out the package named `name` at
/// `path_text`: equal to either, or, for an entry ending in "*", a prefix of
/// either.
bool ignores_package(std::string_view entry, std::string_view name, std::string_view path_text);

}  // namespace belvik
