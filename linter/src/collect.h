// Package loading and workspace collection: from a monorepo root and its
// workspace patterns to the package directories the rules inspect.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "manifest.h"
#include "rules/issue.h"

namespace belvik {

/// Why a directory's package could not be loaded. A missing manifest is told
/// apart by its kind, never by the words of its message.
struct LoadError {
  enum class Kind { not_a_directory, manifest_missing, unreadable, invalid };
  Kind kind;
  std::string message;
};

/// Loads the package of `dir`: its package.json, read into the manifest
/// model.
tl::expected<Package, LoadError> load_package(std::filesystem::path dir);

/// A failure that ends the pass: the fatal block's context and detail.
struct Fatal {
  std::string context;
  std::string detail;
};

/// Splits `patterns` into the positive ones, in order, and the exclusion list
/// made from the negated ones (each joined to `root`, as text).
std::vector<std::string> positive_patterns(const std::vector<std::string>& patterns, const std::filesystem::path& root,
                                           std::vector<std::string>& exclusions);

/// A directory that a workspace pattern names.
struct Match {
  std::filesystem::path dir;
  /// Reached through "**", which names folders as well as packages: without
  /// a manifest it is a folder, not a package that lacks one.
  bool under_globstar = false;
};

/// Expands the workspace patterns under `root` and calls `on_match` for each
/// matched directory, in order (a directory matched twice is reported
/// twice). Appends the patterns that matched nothing to `unmatched`; a
/// pattern with glob syntax that is not expanded ("packages/{a,b}") is
/// neither. Returns a fatal failure, naming the directory, when a listing
/// fails for any reason but "not found", or what `on_match` returned to stop
/// the expansion.
std::optional<Fatal> expand_patterns(const std::filesystem::path& root, const std::vector<std::string>& patterns,
                                     std::vector<std::string>& unmatched,
                                     const std::function<std::optional<Fatal>(Match)>& on_match);

/// The packages of the workspace and the issues raised while collecting them.
struct Collected {
  std::deque<Package> packages;  // a deque: a package record is large to move
  /// packages-without-package-json issues in collection order, then at most
  /// one non-existant-packages issue.
  std::vector<IssuePtr> issues;
};

/// Collects the packages that the workspace patterns name under `root`.
/// `from_yaml` tells where the patterns came from (for the issue's message).
/// Returns the fatal failure that ends the pass, if any.
std::optional<Fatal> collect_packages(const std::filesystem::path& root, const std::vector<std::string>& patterns,
                                      bool from_yaml, Collected& collected);

/// True for a directory whose name begins with "."; collection skips it
/// without a word.
bool is_hidden_directory(const std::filesystem::path& dir);

/// True for a directory that can be listed and has no entry; collection
/// skips it without a word.
bool is_empty_directory(const std::filesystem::path& dir);

}  // namespace belvik
