// non-existant-packages: workspace patterns that match no package. Raised by
// collection, once for all such patterns.
#include <algorithm>

#include "style.h"
#include "rules/excerpt.h"
#include "rules/fixable.h"
#include "rules/rules.h"

namespace belvik {
namespace {

constexpr std::string_view kNoMatch = "← but this one doesn't match any package";

class NonExistantPackages final : public FixableIssue {
 public:
  NonExistantPackages(std::vector<std::string> patterns, std::vector<std::string> unmatched, bool from_yaml)
      : patterns_(std::move(patterns)), unmatched_(std::move(unmatched)), from_yaml_(from_yaml) {}

  std::string_view name() const override { return "non-existant-packages"; }
  std::string why() const override { return "All paths defined in the workspace should match at least one package."; }
  std::string message() const override {
    std::vector<std::string> lines;
    const std::string defined = blue("← Workspace has paths defined...");
    if (from_yaml_) {
      lines.push_back("  │ packages:   " + defined);
      for (const std::string& pattern : patterns_) {
        if (is_unmatched(pattern))
          lines.push_back("  " + red("-") + "  - '" + white(pattern) + "'   " + red(kNoMatch));
        else
          lines.push_back("  │  - '" + pattern + "'");
      }
    } else {
      lines.push_back("  │ {");
      lines.push_back("  │   \"workspaces\": [   " + defined);
      for (const std::string& pattern : patterns_) {
        if (is_unmatched(pattern))
          lines.push_back("  " + red("-") + "     " + excerpt::quoted_white(pattern) + ",   " +
                          red(kNoMatch));
        else
          lines.push_back("  │     \"" + pattern + "\",");
      }
      lines.push_back("  │   ],");
      lines.push_back("  │ }");
    }
    return excerpt::grey_lines(lines);
  }
  IssueLevel unfixed_level() const override { return IssueLevel::warning; }
  Status fix(const IssueKey&, const std::filesystem::path&) override { return not_built_yet(); }

 private:
  bool is_unmatched(const std::string& pattern) const {
    return std::find(unmatched_.begin(), unmatched_.end(), pattern) != unmatched_.end();
  }

  std::vector<std::string> patterns_;
  std::vector<std::string> unmatched_;
  bool from_yaml_;
};

}  // namespace

IssuePtr make_non_existant_packages(std::vector<std::string> patterns, std::vector<std::string> unmatched,
                                    bool from_yaml) {
  return std::make_unique<NonExistantPackages>(std::move(patterns), std::move(unmatched), from_yaml);
}

}  // namespace belvik
