// What every finding is: an issue with a rule name, a level, a message that
// points into a manifest, an explanation and a repair; and the keys under
// which the report groups issues.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "error.h"

namespace belvik {

class FixSession;

enum class IssueLevel { error, warning, fixed };

/// Where a list of issues belongs: the workspace, the root manifest, or one
/// package's manifest (by the package directory's path text).
struct IssueKey {
  enum class Kind { workspace, root_manifest, package };
  Kind kind = Kind::workspace;
  std::string path;  // package keys only

  static IssueKey workspace() { return {Kind::workspace, {}}; }
  static IssueKey root_manifest() { return {Kind::root_manifest, {}}; }
  static IssueKey package(std::string path_text) { return {Kind::package, std::move(path_text)}; }

  /// "./", "./package.json" or "{path}/package.json", printable.
  std::string display() const;

  bool operator==(const IssueKey&) const = default;
};

class Issue {
 public:
  virtual ~Issue() = default;
  /// The rule's name, such as "empty-dependencies".
  virtual std::string_view name() const = 0;
  /// Current level; becomes `fixed` once a repair succeeded.
  virtual IssueLevel level() const = 0;
  /// The excerpt of the manifest concerned, without a trailing line break.
  virtual std::string message() const = 0;
  /// Why this is a problem.
  virtual std::string why() const = 0;
  /// Repairs the manifests concerned by staging their edits in `session`,
  /// whose root is the monorepo root of the pass. `key` is the list holding
  /// the issue.
  virtual Status fix(const IssueKey& key, FixSession& session) = 0;
  /// Why a repair was not made, for the report; empty when there is nothing
  /// to say.
  virtual std::string not_fixed_reason() const { return {}; }
  /// Whether the repair will ask the user on the terminal, so that a run
  /// without one can stop before any file is written.
  virtual bool fix_needs_terminal() const { return false; }
};

using IssuePtr = std::unique_ptr<Issue>;

}  // namespace belvik
