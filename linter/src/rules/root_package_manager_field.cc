// root-package-manager-field: the root manifest must name the package
// manager, through `packageManager` or `devEngines.packageManager`.
#include "rules/excerpt.h"
#include "rules/rules.h"
#include "style.h"

namespace belvik {
namespace {

class RootPackageManagerField final : public Issue {
 public:
  std::string_view name() const override { return "root-package-manager-field"; }
  IssueLevel level() const override { return IssueLevel::error; }
  std::string why() const override {
    return "The root package.json should specify the package manager and version to use, via the "
           "`packageManager` or `devEngines.packageManager` field. Useful for tools like corepack.";
  }
  std::string message() const override {
    return excerpt::grey_lines({
        "  │ {",
        "  " + green("+") + "   " + excerpt::quoted_white("packageManager") + ": \"...\"   " +
            green("← missing packageManager field."),
        "  │ }",
    });
  }
  // Which manager and version to name is the author's choice: no repair.
  Status fix(const IssueKey&, FixSession&) override { return {}; }
};

}  // namespace

IssuePtr make_root_package_manager_field() { return std::make_unique<RootPackageManagerField>(); }

IssuePtr check_root_package_manager_field(const PackageInner& root) {
  // Any declaration satisfies the rule, even an empty text or an empty list.
  if (root.package_manager) return nullptr;
  if (root.dev_engines && root.dev_engines->package_manager) return nullptr;
  return make_root_package_manager_field();
}

}  // namespace belvik
