// Shared shape of the rules whose issues can be repaired: the level follows
// the fixed flag, which is set only when a repair really changed a file, and
// a repair that could not be made keeps its reason for the report.
#pragma once

#include <filesystem>
#include <optional>

#include "fixes/session.h"
#include "rules/issue.h"

namespace belvik {

class FixableIssue : public Issue {
 public:
  IssueLevel level() const override { return fixed_ ? IssueLevel::fixed : unfixed_level(); }
  std::string not_fixed_reason() const override { return fixed_ ? std::string() : not_fixed_; }

 protected:
  virtual IssueLevel unfixed_level() const { return IssueLevel::error; }
  /// Takes the outcome of an edit: an error is passed on, a changed file
  /// marks the issue fixed, an untouched one leaves it as it was, a file
  /// that cannot be written leaves its reason.
  Status record(const Result<FixSession::Staged>& staged) {
    if (!staged) return tl::unexpected(staged.error());
    if (staged->changed)
      fixed_ = true;
    else if (!staged->not_fixed.empty())
      not_fixed_ = staged->not_fixed;
    return {};
  }
  bool fixed_ = false;
  std::string not_fixed_;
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
