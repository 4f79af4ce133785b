// packages-without-package-json: a directory matched by the workspace that
// has no manifest. Raised by collection, once per directory.
#include "rewrite.h"
#include "rules/fixable.h"
#include "rules/rules.h"
#include "style.h"

namespace belvik {
namespace {

class PackagesWithoutPackageJson final : public FixableIssue {
 public:
  explicit PackagesWithoutPackageJson(std::string path) : path_(std::move(path)) {}

  std::string_view name() const override { return "packages-without-package-json"; }
  std::string why() const override { return "All packages matching the workspace should have a package.json file."; }
  std::string message() const override { return "   " + printable(path_) + "/package.json doesn't exist."; }
  IssueLevel unfixed_level() const override { return IssueLevel::warning; }
  // Writes a minimal manifest named after the directory, with no final line
  // break. A manifest that appeared meanwhile is never overwritten: the same
  // text (the directory was matched twice) counts as fixed, any other text
  // leaves the issue open.
  Status fix(const IssueKey&, FixSession& session) override {
    JsonObject manifest;
    manifest.append("name", JsonValue::string(directory_name()));
    manifest.append("version", JsonValue::string("0.0.0"));
    manifest.append("private", JsonValue::boolean(true));
    return record(session.create_file(std::filesystem::path(path_) / "package.json",
                                      render_json_pretty(JsonValue::object(std::move(manifest)), "  ")));
  }

 private:
  // The last component of the path text.
  std::string directory_name() const {
    std::string_view text = path_;
    while (text.size() > 1 && text.ends_with('/')) text.remove_suffix(1);
    const size_t slash = text.rfind('/');
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
  }

  std::string path_;
};

}  // namespace

IssuePtr make_packages_without_package_json(std::string path_text) {
  return std::make_unique<PackagesWithoutPackageJson>(std::move(path_text));
}

}  // namespace belvik
