// The ten rules: how the engine and collection create their issues.
#pragma once

#include <string>
#include <vector>

#include "issues/issue.h"

namespace belvik {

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
