// unordered-dependencies: a dependency field whose names are not in byte
// order.
#include <algorithm>

#include "rules/excerpt.h"
#include "rules/fixable.h"
#include "rules/rules.h"
#include "style.h"

namespace belvik {
namespace {

// Reports one dependency field, named by the kind given at construction, whose member names are
// out of order. It repairs the field by sorting it in the package's package.json through the fix
// session. message shows a placeholder excerpt rather than the actual keys.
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
  // Sorts the field's members by name in byte order; the field keeps its
  // place in the manifest.
  Status fix(const IssueKey& key, FixSession& session) override {
    // When manifest_dir gives no directory for this key, the fix does nothing and reports success.
    const auto dir = manifest_dir(key, session.root());
    if (!dir) return {};
    return record(session.edit_manifest(*dir / "package.json", [&](JsonValue& manifest) {
      if (!manifest.is_object()) return false;
      JsonValue* field = manifest.as_object().find(kind_);
      if (field == nullptr || !field->is_object()) return false;
      std::vector<JsonMember>& members = field->as_object().members();
      // std::string comparison orders by byte, so `Zod` sorts before `axios`. stable_sort keeps
      // duplicate names in their written order.
      std::stable_sort(members.begin(), members.end(),
                       [](const JsonMember& a, const JsonMember& b) { return a.key < b.key; });
      return true;
    }));
  }

 private:
  std::string kind_;
};

}  // namespace

IssuePtr make_unordered_dependencies(std::string kind) {
  return std::make_unique<UnorderedDependencies>(std::move(kind));
}

}  // namespace belvik
