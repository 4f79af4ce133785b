// Package loading and workspace collection: from a monorepo root and its
// workspace patterns to the package directories the rules inspect.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace belvik {

/// A failure that ends the pass: the fatal block's context and detail.
struct Fatal {
  std::string context;
  std::string detail;
};

/// Splits `patterns` into the positive ones, in order, and the exclusion list
/// made from the negated ones (each joined to `root`, as text).
std::vector<std::string> positive_patterns(const std::vector<std::string>& patterns,
                                           const std::filesystem::path& root,
                                           std::vector<std::string>& exclusions);

/// Expands the workspace patterns under `root` and calls `on_match` for each
/// matched directory, in order (a directory matched twice is reported
/// twice). Appends the patterns that matched nothing to `unmatched`. Returns
/// a fatal failure when a listing cannot be read, or what `on_match`
/// returned to stop the expansion.
std::optional<Fatal> expand_patterns(
    const std::filesystem::path& root, const std::vector<std::string>& patterns,
    std::vector<std::string>& unmatched,
    const std::function<std::optional<Fatal>(const std::filesystem::path&)>& on_match);

/// True for a directory that collection skips without a word: a hidden one
/// (its name begins with "."), or one that can be listed and is empty.
bool is_skipped_directory(const std::filesystem::path& dir);

}  // namespace belvik
