// packages-without-package-json: a directory matched by the workspace that
// has no manifest. Raised by collection, once per directory.
#include "rules/fixable.h"
#include "rules/rules.h"

namespace belvik {
namespace {

class PackagesWithoutPackageJson final : public FixableIssue {
 public:
  explicit PackagesWithoutPackageJson(std::string path) : path_(std::move(path)) {}

  std::string_view name() const override { return "packages-without-package-json"; }
  std::string why() const override { return "All packages matching the workspace should have a package.json file."; }
  std::string message() const override { return "   " + path_ + "/package.json doesn't exist."; }
  IssueLevel unfixed_level() const override { return IssueLevel::warning; }
  Status fix(const IssueKey&, const std::filesystem::path&) override { return not_built_yet(); }

 private:
  std::string path_;
};

}  // namespace

IssuePtr make_packages_without_package_json(std::string path_text) {
  return std::make_unique<PackagesWithoutPackageJson>(std::move(path_text));
}

}  // namespace belvik
