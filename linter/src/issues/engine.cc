// The rule engine: the checks in their fixed order, the ignore-package test,
// and the dependency index from which the two version rules work.
#include "issues/engine.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>

#include "paths.h"
#include "rules/rules.h"
#include "rules/version_ops.h"

namespace belvik {
namespace {

// What recorded versions point into: one parsed value per distinct version
// text (a monorepo repeats a few texts thousands of times) and the path text
// of every recorded manifest. Issues built from the index keep it alive.
struct RecordedStorage {
  std::unordered_map<std::string, std::optional<DependencyVersion>> versions;  // nodes stay put
  std::deque<std::string> paths;
};

// A manifest's `dependencies` then `devDependencies`, entries whose version
// parsed; names point into the manifest.
using MergedFields = std::vector<std::pair<std::string_view, const DependencyVersion*>>;

// Dependency name -> (path text -> version), both in first-recorded order.
class DependencyIndex {
 public:
  DependencyIndex() : storage_(std::make_shared<RecordedStorage>()) {}

  /// The parsed version of a text, or null for a text the rules skip.
  const DependencyVersion* parse(const std::string& text) {
    auto [it, inserted] = storage_->versions.try_emplace(text);
    if (inserted) it->second = parse_version(text);
    return it->second ? &*it->second : nullptr;
  }

  /// `dependencies` then `devDependencies`: a name in both keeps its first
  /// position and takes the development version. `runtime_names` receives
  /// the names of `dependencies` whose version parsed.
  MergedFields merge(const DependencyMap* runtime, const DependencyMap* development,
                     std::vector<std::string_view>* runtime_names = nullptr) {
    MergedFields merged;
    merged.reserve((runtime ? runtime->size() : 0) + (development ? development->size() : 0));
    if (runtime != nullptr)
      for (const DependencyEntry& entry : *runtime)
        if (const DependencyVersion* version = parse(entry.version)) {
          merged.emplace_back(entry.name, version);
          if (runtime_names != nullptr) runtime_names->push_back(entry.name);
        }
    const size_t runtime_count = merged.size();
    if (development != nullptr)
      for (const DependencyEntry& entry : *development) {
        const DependencyVersion* version = parse(entry.version);
        if (version == nullptr) continue;
        // Fields are short: a scan beats a hash table per manifest.
        auto same = std::find_if(merged.begin(), merged.begin() + static_cast<ptrdiff_t>(runtime_count),
                                 [&](const auto& e) { return e.first == entry.name; });
        if (same != merged.begin() + static_cast<ptrdiff_t>(runtime_count))
          same->second = version;
        else
          merged.emplace_back(entry.name, version);
      }
    return merged;
  }

  void record(const std::string& path, const MergedFields& entries) {
    auto [id, inserted] = path_ids_.try_emplace(path, storage_->paths.size());
    if (inserted) storage_->paths.push_back(path);
    const std::string* path_text = &storage_->paths[id->second];
    // Only a directory collected twice records a path again.
    const bool seen = !inserted;
    for (const auto& [name, version] : entries) {
      if (is_any_version(*version)) continue;  // "*" says nothing to compare
      auto [it, added] = by_name_.try_emplace(name, names_.size());
      if (added) names_.emplace_back(std::string(name), VersionsByPath{});
      VersionsByPath& versions = names_[it->second].second;
      auto same =
          seen ? std::find_if(versions.begin(), versions.end(), [&](const VersionAt& e) { return e.path == path_text; })
               : versions.end();
      if (same == versions.end())
        versions.push_back({path_text, version});
      else
        same->version = version;
    }
  }

  const std::vector<std::pair<std::string, VersionsByPath>>& names() const { return names_; }
  Keepalive storage() const { return storage_; }

 private:
  std::shared_ptr<RecordedStorage> storage_;
  std::unordered_map<std::string, size_t> path_ids_;
  std::vector<std::pair<std::string, VersionsByPath>> names_;
  std::unordered_map<std::string_view, size_t> by_name_;  // views into the manifests
};

const DependencyMap* field_of(const std::optional<DependencyMap>& field) { return field ? &*field : nullptr; }

}  // namespace

bool ignores_package(std::string_view entry, std::string_view name, std::string_view path_text) {
  if (entry.ends_with('*')) {
    while (entry.ends_with('*')) entry.remove_suffix(1);
    return name.starts_with(entry) || path_text.starts_with(entry);
  }
  return entry == name || entry == path_text;
}

IssueMap collect_issues(const Config& options, const Package& root, const std::deque<Package>& packages,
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
    if (kind != DependencyKind::dependencies)
      map.add(root_key, check_dependency_field(kind, dependency_map(root.inner, kind)));

  DependencyIndex index;
  index.record(path_text(root.path),
               index.merge(field_of(root.inner.dependencies), field_of(root.inner.dev_dependencies)));

  for (const Package& package : packages) {
    const std::string path = path_text(package.path);
    if (package.inner.name) {
      const std::string& name = *package.inner.name;
      const bool ignored = std::any_of(options.ignore_package.begin(), options.ignore_package.end(),
                                       [&](const std::string& entry) { return ignores_package(entry, name, path); });
      if (ignored) continue;
    }
    const IssueKey key = IssueKey::package(path);
    for (DependencyKind kind : kDependencyKinds)
      map.add(key, check_dependency_field(kind, dependency_map(package.inner, kind)));

    std::vector<std::string_view> runtime_names;
    const MergedFields merged =
        index.merge(field_of(package.inner.dependencies), field_of(package.inner.dev_dependencies), &runtime_names);
    if (package.inner.dependencies && package.inner.is_private == true)
      map.add(key, check_types_in_dependencies(runtime_names));
    index.record(path, merged);
  }

  SimilarDependencies similar(index.storage());
  for (const auto& [name, versions] : index.names()) {
    similar.record(name, versions);
    map.add(IssueKey::workspace(), check_multiple_dependency_versions(name, versions, options.ignore_dependency,
                                                                      options.select, index.storage()));
  }
  for (auto& [path, issue] : similar.take_issues()) map.add(IssueKey::package(path), std::move(issue));
  return map;
}

}  // namespace belvik
