// How an issue key is shown.
#include "rules/issue.h"

namespace belvik {

std::string IssueKey::display() const {
  switch (kind) {
    case Kind::workspace:
      return "./";
    case Kind::root_manifest:
      return "./package.json";
    case Kind::package:
      return path + "/package.json";
  }
  return {};
}

}  // namespace belvik
