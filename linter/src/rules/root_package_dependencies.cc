// root-package-dependencies: the private root should declare only
// development dependencies.
#include "rules/excerpt.h"
#include "rules/rules.h"
#include "style.h"

namespace belvik {
namespace {

// Derives from Issue rather than FixableIssue, so its level is always warning and a fix call never
// marks it fixed or gives a reason.
class RootPackageDependencies final : public Issue {
 public:
  std::string_view name() const override { return "root-package-dependencies"; }
  IssueLevel level() const override { return IssueLevel::warning; }
  std::string why() const override {
    return "The root package.json is private and should only have devDependencies. Declare dependencies in "
           "each package.";
  }
  std::string message() const override {
    const std::string minus = red("-");
    const std::string plus = green("+");
    // The excerpt is the same for every root: it shows no real dependency names, only "..."
    // placeholders. Minus lines mark the dependencies field to drop and plus lines mark
    // devDependencies as where they belong.
    return excerpt::grey_lines({
        "  │ {",
        "  │   " + excerpt::quoted_white("private") + ": " + excerpt::quoted_white("true") + ",     " +
            blue("← root package is private..."),
        "  │   ...",
        "  " + minus + "   " + excerpt::quoted_white("dependencies") + ": {      " + red("← but has dependencies..."),
        "  " + minus + "      ...",
        "  " + minus + "   },",
        "  │   ...",
        "  " + plus + "   " + excerpt::quoted_white("devDependencies") + ": {   " +
            green("← instead of devDependencies."),
        "  " + plus + "      ...",
        "  " + plus + "   }",
        "  │ }",
    });
  }
  // Moving dependencies is a decision for each package: no repair.
  Status fix(const IssueKey&, FixSession&) override { return {}; }
};

}  // namespace

IssuePtr make_root_package_dependencies() { return std::make_unique<RootPackageDependencies>(); }

IssuePtr check_root_package_dependencies(const PackageInner& root) {
  // Only the presence of the dependencies field is tested, not its contents, so an empty
  // dependencies field still raises this warning.
  if (!root.dependencies) return nullptr;
  return make_root_package_dependencies();
}

}  // namespace belvik
