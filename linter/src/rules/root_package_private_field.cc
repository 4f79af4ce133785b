// root-package-private-field: the root manifest must be private so that it
// is never published.
#include "rules/excerpt.h"
#include "rules/fixable.h"
#include "rules/rules.h"
#include "style.h"

namespace belvik {
namespace {

class RootPackagePrivateField final : public FixableIssue {
 public:
  std::string_view name() const override { return "root-package-private-field"; }
  std::string why() const override {
    return "The root package.json should be private to prevent accidentaly publishing it to a registry.";
  }
  std::string message() const override {
    return excerpt::grey_lines({
        "  │ {",
        "  " + green("+") + "   " + excerpt::quoted_white("private") + ": " + excerpt::quoted_white("true") + "   " +
            green("← missing private field."),
        "  │ }",
    });
  }
  // Sets `private` to true in place, or appends it.
  Status fix(const IssueKey& key, FixSession& session) override {
    // The repair acts only when the issue is held in the root manifest's list; under a package or
    // workspace key it returns success without editing, and the level stays error.
    if (key.kind != IssueKey::Kind::root_manifest) return {};
    return record(session.edit_manifest(session.root() / "package.json", [](JsonValue& manifest) {
      if (!manifest.is_object()) return false;
      // An existing value such as false is replaced and a missing key is added. Returning true
      // asks for the edit to be staged; record marks the issue fixed only when the staged file
      // reports a change.
      manifest.as_object().set("private", JsonValue::boolean(true));
      return true;
    }));
  }
};

}  // namespace

IssuePtr make_root_package_private_field() { return std::make_unique<RootPackagePrivateField>(); }

IssuePtr check_root_package_private_field(const PackageInner& root) {
  // Only a value equal to true passes; false or no value at all raises the issue.
  if (root.is_private == true) return nullptr;
  return make_root_package_private_field();
}

}  // namespace belvik
