// The rule engine: the checks in their fixed order, the ignore-package test,
// and the dependency index from which the two version rules work.
#include "issues/engine.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "paths.h"
#include "rules/rules.h"
#include "rules/version_ops.h"

namespace belvik {
namespace {

ParsedDependencies parse_field(const DependencyMap* field) {
  ParsedDependencies parsed;
  if (field == nullptr) return parsed;
  for (const DependencyEntry& entry : *field)
    if (auto version = parse_version(entry.version)) parsed.emplace_back(entry.name, std::move(*version));
  return parsed;
}

// `dependencies` then `devDependencies`; a name in both keeps its first
// position and takes the development version.
ParsedDependencies merge_fields(ParsedDependencies runtime, const ParsedDependencies& development) {
  std::unordered_map<std::string, size_t> position;
  for (size_t i = 0; i < runtime.size(); ++i) position.emplace(runtime[i].first, i);
  for (const auto& [name, version] : development) {
    const auto it = position.find(name);
    if (it != position.end())
      runtime[it->second].second = version;
    else
      runtime.emplace_back(name, version);
  }
  return runtime;
}

// Dependency name -> (path text -> version), both in first-recorded order.
class DependencyIndex {
 public:
  void record(const std::string& path, const ParsedDependencies& entries) {
    // Only a directory collected twice records a path again.
    const bool seen = !paths_.insert(path).second;
    for (const auto& [name, version] : entries) {
      if (is_any_version(version)) continue;  // "*" says nothing to compare
      auto [it, inserted] = by_name_.try_emplace(name, names_.size());
      if (inserted) names_.emplace_back(name, VersionsByPath{});
      VersionsByPath& versions = names_[it->second].second;
      auto same = seen ? std::find_if(versions.begin(), versions.end(), [&](const auto& e) { return e.first == path; })
                       : versions.end();
      if (same == versions.end())
        versions.emplace_back(path, version);
      else
        same->second = version;
    }
  }
  const std::vector<std::pair<std::string, VersionsByPath>>& names() const { return names_; }

 private:
  std::vector<std::pair<std::string, VersionsByPath>> names_;
  std::unordered_map<std::string, size_t> by_name_;
  std::unordered_set<std::string> paths_;
};

}  // namespace

bool ignores_package(std::string_view entry, std::string_view name, std::string_view path_text) {
  if (entry.ends_with('*')) {
    while (entry.ends_with('*')) entry.remove_suffix(1);
    return name.starts_with(entry) || path_text.starts_with(entry);
  }
  return entry == name || entry == path_text;
}

IssueMap collect_issues(const Options& options, const Package& root, const std::vector<Package>& packages,
                        std::vector<IssuePtr> workspace_issues) {
  IssueMap map(options.ignore_rule);
  for (IssuePtr& issue : workspace_issues) map.add(IssueKey::workspace(), std::move(issue));

  const IssueKey root_key = IssueKey::root_manifest();
  map.add(root_key, check_root_package_private_field(root.inner));
  map.add(root_key, check_root_package_manager_field(root.inner));
  // The root's runtime dependencies are a finding of their own; their field
  // gets no other check.
  if (root.inner.dependencies) map.add(root_key, check_root_package_dependencies(root.inner));
  for (DependencyKind kind : kDependencyKinds)
    if (kind != DependencyKind::dependencies) map.add(root_key, check_dependency_field(kind, dependency_map(root.inner, kind)));

  DependencyIndex index;
  index.record(path_text(root.path),
               merge_fields(parse_field(root.inner.dependencies ? &*root.inner.dependencies : nullptr),
                            parse_field(root.inner.dev_dependencies ? &*root.inner.dev_dependencies : nullptr)));

  for (const Package& package : packages) {
    const std::string path = path_text(package.path);
    if (package.inner.name) {
      const std::string& name = *package.inner.name;
      const bool ignored = std::any_of(options.ignore_package.begin(), options.ignore_package.end(),
                                       [&](const std::string& entry) { return ignores_package(entry, name, path); });
      if (ignored) continue;
    }
    const IssueKey key = IssueKey::package(path);
    for (DependencyKind kind : kDependencyKinds) map.add(key, check_dependency_field(kind, dependency_map(package.inner, kind)));

    ParsedDependencies runtime;
    if (package.inner.dependencies) {
      runtime = parse_field(&*package.inner.dependencies);
      if (package.inner.is_private == true) map.add(key, check_types_in_dependencies(runtime));
    }
    index.record(path, merge_fields(std::move(runtime), parse_field(package.inner.dev_dependencies
                                                                        ? &*package.inner.dev_dependencies
                                                                        : nullptr)));
  }

  SimilarDependencies similar;
  for (const auto& [name, versions] : index.names()) {
    similar.record(name, versions);
    map.add(IssueKey::workspace(),
            check_multiple_dependency_versions(name, versions, options.ignore_dependency, options.select));
  }
  for (auto& [path, issue] : similar.take_issues()) map.add(IssueKey::package(path), std::move(issue));
  return map;
}

}  // namespace belvik
