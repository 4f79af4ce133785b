// How an issue key is shown.
#include "rules/issue.h"

#include "style.h"

namespace belvik {

std::string IssueKey::display() const {
  switch (kind) {
    case Kind::workspace:
      return "./";
    case Kind::root_manifest:
      return "./package.json";
    case Kind::package:
      return printable(path) + "/package.json";
  }
  return {};
}

}  // namespace belvik
