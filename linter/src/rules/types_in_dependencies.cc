// types-in-dependencies: a private package that ships `@types/` packages as
// runtime dependencies.
#include "rules/excerpt.h"
#include "rules/fixable.h"
#include "rules/rules.h"
#include "style.h"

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
        lines.push_back("  " + marker + "      " + excerpt::quoted_white(printable(name)) + ": \"...\",");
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
  // Moves the `@types/` entries from `dependencies` to `devDependencies`
  // (created at the end of the manifest when missing). A `devDependencies`
  // that is not an object is refused before anything is edited.
  Status fix(const IssueKey& key, FixSession& session) override {
    // Only package keys name a directory that holds a package.json; any other key is accepted as
    // done, with nothing edited.
    if (key.kind != IssueKey::Kind::package) return {};
    // The edit callback can only return whether it changed anything, so a refusal is carried out
    // through this variable and turned into an error after edit_manifest returns.
    std::optional<Error> refused;
    auto written = session.edit_manifest(std::filesystem::path(key.path) / "package.json", [&](JsonValue& manifest) {
      if (!manifest.is_object()) return false;
      JsonObject& object = manifest.as_object();
      // Checked before anything is removed, so a refused manifest keeps its `dependencies` as they
      // were.
      if (const JsonValue* dev = object.find("devDependencies"); dev != nullptr && !dev->is_object()) {
        refused = Error{"`devDependencies` is " + std::string(json_kind_text(*dev)) +
                        ", so the @types/* dependencies cannot be moved into it"};
        return false;
      }
      JsonValue* dependencies = object.find("dependencies");
      if (dependencies == nullptr || !dependencies->is_object()) return false;
      std::vector<JsonMember> moved;
      for (const std::string& name : names_)
        if (auto value = dependencies->as_object().remove(name)) moved.push_back({name, std::move(*value), {}});
      if (moved.empty()) return false;
      // Created only once something is to be moved, and appended after every existing member.
      if (!object.contains("devDependencies")) object.append("devDependencies", JsonValue::object());
      JsonObject& dev = object.find("devDependencies")->as_object();
      for (JsonMember& member : moved) dev.set(std::move(member.key), std::move(member.value));
      return true;
    });
    // A refusal wins over whatever edit_manifest reported.
    if (refused) return tl::unexpected(*refused);
    return record(written);
  }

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
  // A null result tells the caller this manifest has nothing to report.
  if (types.empty()) return nullptr;
  return make_types_in_dependencies(std::move(types));
}

}  // namespace belvik
