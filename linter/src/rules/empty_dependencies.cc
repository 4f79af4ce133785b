// empty-dependencies: a dependency field that is present but empty.
#include "rules/excerpt.h"
#include "rules/fixable.h"
#include "rules/rules.h"
#include "style.h"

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
        "  " + red("-") + "   " + excerpt::quoted_white(kind_) + ": " + white("{}") + "   " + red("← field is empty."),
        "  │ }",
    });
  }
  // Removes the field when it is still there and still empty; the root
  // manifest's empty fields are repaired too.
  Status fix(const IssueKey& key, FixSession& session) override {
    const auto dir = manifest_dir(key, session.root());
    if (!dir) return {};
    return record(session.edit_manifest(*dir / "package.json", [&](JsonValue& manifest) {
      if (!manifest.is_object()) return false;
      const JsonValue* field = manifest.as_object().find(kind_);
      if (field == nullptr || !field->is_object() || !field->as_object().empty()) return false;
      manifest.as_object().remove(kind_);
      return true;
    }));
  }

 private:
  std::string kind_;
};

}  // namespace

IssuePtr make_empty_dependencies(std::string kind) { return std::make_unique<EmptyDependencies>(std::move(kind)); }

}  // namespace belvik
