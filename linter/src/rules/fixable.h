// Shared shape of the rules whose issues can be repaired: the level follows
// the fixed flag, which is set only when a repair really changed a file.
#pragma once

#include <filesystem>
#include <optional>

#include "rules/issue.h"

namespace belvik {

class FixableIssue : public Issue {
 public:
  IssueLevel level() const override { return fixed_ ? IssueLevel::fixed : unfixed_level(); }

 protected:
  virtual IssueLevel unfixed_level() const { return IssueLevel::error; }
  /// Takes the outcome of an edit: an error is passed on, a written file
  /// marks the issue fixed, an untouched one leaves it as it was.
  Status record(const Result<bool>& written) {
    if (!written) return tl::unexpected(written.error());
    if (*written) fixed_ = true;
    return {};
  }
  bool fixed_ = false;
};

/// The directory whose package.json holds the issue's manifest: a package's
/// own directory, or the root for the root manifest; none for the workspace.
inline std::optional<std::filesystem::path> manifest_dir(const IssueKey& key, const std::filesystem::path& root) {
  switch (key.kind) {
    case IssueKey::Kind::package:
      return std::filesystem::path(key.path);
    case IssueKey::Kind::root_manifest:
      return root;
    case IssueKey::Kind::workspace:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace belvik
