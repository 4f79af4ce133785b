// empty-dependencies: a dependency field that is present but empty.
#include "style.h"
#include "rules/excerpt.h"
#include "rules/fixable.h"
#include "rules/rules.h"

namespace belvik {
namespace {

class EmptyDependencies final : public FixableIssue {
 public:
  explicit EmptyDependencies(std::string kind) : kind_(std::move(kind)) {}

  std::string_view name() const override { return "empty-dependencies"; }
  std::string why() const override { return "package.json should not have empty dependencies fields."; }
  std::string message() const override {
    return excerpt::grey_lines({
        "  │ {",
        "  " + red("-") + "   " + excerpt::quoted_white(kind_) + ": " + white("{}") + "   " +
            red("← field is empty."),
        "  │ }",
    });
  }
  Status fix(const IssueKey&, const std::filesystem::path&) override { return not_built_yet(); }

 private:
  std::string kind_;
};

}  // namespace

IssuePtr make_empty_dependencies(std::string kind) { return std::make_unique<EmptyDependencies>(std::move(kind)); }

}  // namespace belvik
