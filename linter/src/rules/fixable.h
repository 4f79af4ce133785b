// Shared shape of the rules whose issues can be repaired: the level follows
// the fixed flag.
#pragma once

#include "issues/issue.h"

namespace belvik {

class FixableIssue : public Issue {
 public:
  IssueLevel level() const override { return fixed_ ? IssueLevel::fixed : unfixed_level(); }

 protected:
  virtual IssueLevel unfixed_level() const { return IssueLevel::error; }
  // PLACEHOLDER: the repairs are not built yet; fixing such an issue fails
  // with this message instead of pretending to succeed.
  Status not_built_yet() const {
    return fail("fixing `" + std::string(name()) + "` is not available yet");
  }
  bool fixed_ = false;
};

}  // namespace belvik
