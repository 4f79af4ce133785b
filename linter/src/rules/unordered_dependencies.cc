// unordered-dependencies: a dependency field whose names are not in byte
// order.
#include "style.h"
#include "rules/excerpt.h"
#include "rules/fixable.h"
#include "rules/rules.h"

namespace belvik {
namespace {

class UnorderedDependencies final : public FixableIssue {
 public:
  explicit UnorderedDependencies(std::string kind) : kind_(std::move(kind)) {}

  std::string_view name() const override { return "unordered-dependencies"; }
  std::string why() const override { return kind_ + " should be ordered alphabetically."; }
  std::string message() const override {
    return excerpt::grey_lines({
        "  │ {",
        "  │   " + excerpt::quoted_white(kind_) + ": {",
        "  " + blue("~") + "     ...   " + blue("← keys aren't sorted."),
        "  │   }",
        "  │ }",
    });
  }
  Status fix(const IssueKey&, const std::filesystem::path&) override { return not_built_yet(); }

 private:
  std::string kind_;
};

}  // namespace

IssuePtr make_unordered_dependencies(std::string kind) {
  return std::make_unique<UnorderedDependencies>(std::move(kind));
}

}  // namespace belvik
