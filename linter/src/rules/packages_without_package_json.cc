// packages-without-package-json: a directory matched by the workspace that
// has no manifest. Raised by collection, once per directory.
#include "file_io.h"
#include "fixes/target.h"
#include "rewrite.h"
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
  // Writes a minimal manifest named after the directory, with no final line
  // break. A manifest that appeared meanwhile is never overwritten: the same
  // text (the directory was matched twice) counts as fixed, any other text
  // leaves the issue open.
  Status fix(const IssueKey&, const std::filesystem::path& root) override {
    const std::filesystem::path file = std::filesystem::path(path_) / "package.json";
    auto target = fix_target(root, file);
    if (!target) return tl::unexpected(target.error());
    JsonObject manifest;
    manifest.append("name", JsonValue::string(directory_name()));
    manifest.append("version", JsonValue::string("0.0.0"));
    manifest.append("private", JsonValue::boolean(true));
    const std::string text = render_json_pretty(JsonValue::object(std::move(manifest)), "  ");
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(*target, ec))) {
      auto existing = read_text_file(*target);
      fixed_ = existing && *existing == text;
      return {};
    }
    if (Status written = replace_file(*target, text); !written) return written;
    fixed_ = true;
    return {};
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
