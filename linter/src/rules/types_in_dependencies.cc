// types-in-dependencies: a private package that ships `@types/` packages as
// runtime dependencies.
#include "style.h"
#include "rules/excerpt.h"
#include "rules/fixable.h"
#include "rules/rules.h"

namespace belvik {
namespace {

class TypesInDependencies final : public FixableIssue {
 public:
  explicit TypesInDependencies(std::vector<std::string> names) : names_(std::move(names)) {}

  std::string_view name() const override { return "types-in-dependencies"; }
  std::string why() const override { return "Private packages shouldn't have @types/* in dependencies."; }
  std::string message() const override {
    const auto block = [&](const std::string& marker) {
      std::vector<std::string> lines;
      for (const std::string& name : names_)
        lines.push_back("  " + marker + "      " + excerpt::quoted_white(name) + ": \"...\",");
      return excerpt::join_lines(lines);
    };
    return excerpt::grey_lines({
        "  │ {",
        "  │   " + excerpt::quoted_white("private") + ": " + excerpt::quoted_white("true") + ",     " +
            blue("← package is private..."),
        "  │   ...",
        "  " + red("-") + "   " + excerpt::quoted_white("dependencies") + ": {      " +
            red("← but has @types/* in dependencies..."),
        block(red("-")),
        "  " + red("-") + "   },",
        "  │   ...",
        "  " + green("+") + "   " + excerpt::quoted_white("devDependencies") + ": {   " +
            green("← instead of devDependencies."),
        block(green("+")),
        "  " + green("+") + "   }",
        "  │ }",
    });
  }
  Status fix(const IssueKey&, const std::filesystem::path&) override { return not_built_yet(); }

 private:
  std::vector<std::string> names_;
};

}  // namespace

IssuePtr make_types_in_dependencies(std::vector<std::string> names) {
  return std::make_unique<TypesInDependencies>(std::move(names));
}

IssuePtr check_types_in_dependencies(const std::vector<std::string_view>& names) {
  std::vector<std::string> types;
  for (std::string_view name : names)
    if (name.starts_with("@types/")) types.emplace_back(name);
  if (types.empty()) return nullptr;
  return make_types_in_dependencies(std::move(types));
}

}  // namespace belvik
