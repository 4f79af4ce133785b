// The ten rules: how the engine and collection create their issues.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/issue.h"
#include "manifest.h"
#include "rules/version_ops.h"

namespace belvik {

/// One recorded version of a dependency: the path text of the manifest that
/// declares it and the version. Both live in storage of the engine that the
/// issues built from them keep alive (`Keepalive`).
struct VersionAt {
  const std::string* path;
  const DependencyVersion* version;
};

/// Versions of one dependency, in first-recorded order of their manifests.
using VersionsByPath = std::vector<VersionAt>;

/// Shared ownership of the storage that `VersionAt` entries point into.
using Keepalive = std::shared_ptr<const void>;

/// The field check: an empty field is empty-dependencies, an unsorted one
/// unordered-dependencies, anything else (absent included) no issue.
IssuePtr check_dependency_field(DependencyKind kind, const DependencyMap* field);

/// The types check of a private package: `names` are its `dependencies`
/// whose version text parsed, in manifest order.
IssuePtr check_types_in_dependencies(const std::vector<std::string_view>& names);

/// The three checks of the root manifest.
IssuePtr check_root_package_private_field(const PackageInner& root);
IssuePtr check_root_package_manager_field(const PackageInner& root);
IssuePtr check_root_package_dependencies(const PackageInner& root);

/// multiple-dependency-versions for one dependency of the index.
IssuePtr check_multiple_dependency_versions(const std::string& name, const VersionsByPath& versions,
                                            const std::vector<std::string>& ignore_dependency,
                                            std::optional<SelectMode> select, Keepalive storage);

/// Bookkeeping of unsync-similar-dependencies: fed every dependency of the
/// index in order, then asked for its issues (each with its path text).
class SimilarDependencies {
 public:
  explicit SimilarDependencies(Keepalive storage);
  ~SimilarDependencies();
  void record(const std::string& name, const VersionsByPath& versions);
  std::vector<std::pair<std::string, IssuePtr>> take_issues();

 private:
  struct Table;
  std::unique_ptr<Table> table_;
};

/// empty-dependencies: the dependency field named `kind` is present and empty.
IssuePtr make_empty_dependencies(std::string kind);

/// unordered-dependencies: the names of the field `kind` are not sorted.
IssuePtr make_unordered_dependencies(std::string kind);

/// types-in-dependencies: a private package lists `names` (all "@types/...")
/// among its runtime dependencies.
IssuePtr make_types_in_dependencies(std::vector<std::string> names);

/// root-package-private-field: the root manifest is not private.
IssuePtr make_root_package_private_field();

/// root-package-manager-field: the root manifest names no package manager.
IssuePtr make_root_package_manager_field();

/// root-package-dependencies: the root manifest has a `dependencies` field.
IssuePtr make_root_package_dependencies();

/// non-existant-packages: `unmatched` patterns of the workspace's `patterns`
/// match nothing; `from_yaml` when they came from pnpm-workspace.yaml.
IssuePtr make_non_existant_packages(std::vector<std::string> patterns, std::vector<std::string> unmatched,
                                    bool from_yaml);

/// packages-without-package-json: a matched directory has no manifest.
IssuePtr make_packages_without_package_json(std::string path_text);

}  // namespace belvik
