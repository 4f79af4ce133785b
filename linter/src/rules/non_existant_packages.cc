// non-existant-packages: workspace patterns that match no package. Raised by
// collection, once for all such patterns.
#include <algorithm>

#include "rules/excerpt.h"
#include "rules/fixable.h"
#include "rules/rules.h"
#include "style.h"
#include "yaml_value.h"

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
          lines.push_back("  " + red("-") + "  - '" + white(printable(pattern)) + "'   " + red(kNoMatch));
        else
          lines.push_back("  │  - '" + printable(pattern) + "'");
      }
    } else {
      lines.push_back("  │ {");
      lines.push_back("  │   \"workspaces\": [   " + defined);
      for (const std::string& pattern : patterns_) {
        if (is_unmatched(pattern))
          lines.push_back("  " + red("-") + "     " + excerpt::quoted_white(printable(pattern)) + ",   " +
                          red(kNoMatch));
        else
          lines.push_back("  │     \"" + printable(pattern) + "\",");
      }
      lines.push_back("  │   ],");
      lines.push_back("  │ }");
    }
    return excerpt::grey_lines(lines);
  }
  IssueLevel unfixed_level() const override { return IssueLevel::warning; }
  // Removes every item equal to a dead pattern from the file that declared
  // the patterns; fixed only when something was removed.
  Status fix(const IssueKey& key, FixSession& session) override {
    if (key.kind != IssueKey::Kind::workspace) return {};
    if (from_yaml_) return record(remove_from_yaml(session));
    return record(session.edit_manifest(session.root() / "package.json", [&](JsonValue& manifest) {
      if (!manifest.is_object()) return false;
      JsonValue* workspaces = manifest.as_object().find("workspaces");
      if (workspaces == nullptr) return false;
      // The object form keeps its patterns under `packages`.
      if (workspaces->is_object()) workspaces = workspaces->as_object().find("packages");
      if (workspaces == nullptr || !workspaces->is_array()) return false;
      return remove_unmatched(workspaces->as_array(), [](const JsonValue& item) -> const std::string* {
        return item.is_string() ? &item.as_string() : nullptr;
      });
    }));
  }

 private:
  bool is_unmatched(const std::string& pattern) const {
    return std::find(unmatched_.begin(), unmatched_.end(), pattern) != unmatched_.end();
  }

  // Drops the items whose text is a dead pattern; true when any went.
  template <class Item, class TextOf>
  bool remove_unmatched(std::vector<Item>& items, TextOf text_of) const {
    const size_t before = items.size();
    std::erase_if(items, [&](const Item& item) {
      const std::string* text = text_of(item);
      return text != nullptr && is_unmatched(*text);
    });
    return items.size() != before;
  }

  // pnpm-workspace.yaml is rewritten whole in the YAML writer's layout. An
  // unquoted scalar item (a bare number) is compared by its text, which is
  // what collection read as the pattern.
  Result<FixSession::Staged> remove_from_yaml(FixSession& session) const {
    return session.edit_yaml(session.root() / "pnpm-workspace.yaml", [&](YamlNode& document) {
      YamlNode* packages = document.is_mapping() ? document.find("packages") : nullptr;
      if (packages == nullptr || !packages->is_sequence()) return false;
      return remove_unmatched(packages->items(), [](const YamlNode& item) -> const std::string* {
        return item.is_scalar() ? &item.value() : nullptr;
      });
    });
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
