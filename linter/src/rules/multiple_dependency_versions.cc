// multiple-dependency-versions: one dependency declared at different
// versions across the workspace's manifests.
#include <algorithm>
#include <optional>
#include <string_view>

#include "prompt.h"
#include "rules/fixable.h"
#include "rules/rules.h"
#include "rules/version_ops.h"
#include "style.h"

namespace belvik {
namespace {

// Path text and version, highest version first.
using Entries = VersionsByPath;

// Entries run from the highest version to the lowest.
std::string version_label(const DependencyVersion& version, const Entries& entries, bool uncoloured) {
  const std::string text = version_text(version);
  const auto paint_as = [&](std::string (*colour)(std::string_view), std::string_view marker) {
    return (uncoloured ? text : colour(text)) + "   " + colour(marker);
  };
  if (version == *entries.front().version) return paint_as(green, "↑ highest");
  if (version == *entries.back().version) return paint_as(red, "↓ lowest");
  return paint_as(yellow, "∼ between");
}

class MultipleDependencyVersions final : public FixableIssue {
 public:
  MultipleDependencyVersions(std::string dependency, Entries entries, std::optional<SelectMode> select,
                             Keepalive storage)
      : dependency_(std::move(dependency)),
        entries_(std::move(entries)),
        select_(select),
        storage_(std::move(storage)) {}

  std::string_view name() const override { return "multiple-dependency-versions"; }
  std::string why() const override {
    return "Dependency " + dependency_ + " has multiple versions defined in the workspace.";
  }
  // One line per manifest, grouped under its directory; the versions line
  // up at column 26 of the package names. Large workspaces make this a long
  // text, so it is built in place from views of the paths.
  std::string message() const override {
    std::string out;
    // The directory of the previous line: the path up to its last "/",
    // or none for a path without one.
    std::optional<std::string_view> previous_dir;
    const DependencyVersion* labelled = nullptr;  // versions are shared: the last label is reused
    std::string label;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const std::string_view path = *entries_[i].path;
      const DependencyVersion& version = *entries_[i].version;
      const size_t slash = path.rfind('/');
      const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
      std::optional<std::string_view> dir;
      if (slash != std::string_view::npos) dir = path.substr(0, slash);
      const std::string display = printable(last == "." ? "./" : last);
      const size_t gap = display.size() >= 26 ? 3 : 26 - display.size();
      if (labelled != &version) {
        label = version_label(version, entries_, false);
        labelled = &version;
      }
      const bool sibling = previous_dir && dir && *previous_dir == *dir;
      previous_dir = dir;

      if (i != 0) out += '\n';
      if (sibling) {
        out += "      ";
      } else if (dir && *dir == ".") {
        out += "  ";
        out += grey("./");
      } else {
        out += "  ";
        out += grey(printable(dir ? *dir : std::string_view()));
        out += "\n      ";
      }
      out += grey(display);
      if (!sibling && dir && *dir == ".") out += "  ";
      out.append(gap, ' ');
      out += label;
    }
    return out;
  }
  bool fix_needs_terminal() const override { return !select_; }

  // Writes one version into every manifest of the entries, or into none:
  // the highest or lowest by `select`, else the one the user picks (Escape
  // skips). Nobody is asked about manifests that cannot be written.
  Status fix(const IssueKey&, FixSession& session) override {
    std::vector<std::filesystem::path> files;
    for (const VersionAt& entry : entries_) files.push_back(std::filesystem::path(*entry.path) / "package.json");
    auto unwritable = session.why_not_writable(files);
    if (!unwritable) return tl::unexpected(unwritable.error());
    if (!unwritable->empty()) return record(FixSession::Staged{false, std::move(*unwritable)});

    std::vector<DependencyVersion> versions;
    for (const VersionAt& entry : entries_) versions.push_back(*entry.version);
    std::stable_sort(versions.begin(), versions.end(),
                     [](const auto& a, const auto& b) { return version_order(a, b) > 0; });

    std::optional<DependencyVersion> chosen;
    if (select_) {
      chosen = *select_ == SelectMode::highest ? versions.front() : versions.back();
    } else {
      auto picked = ask(versions);
      if (!picked) return tl::unexpected(picked.error());
      if (!*picked) return {};
      chosen = **picked;
    }

    const std::string text = text_to_write(*chosen);
    auto staged = session.edit_manifests(files, [&](JsonValue& manifest) {
      if (!manifest.is_object()) return false;
      bool changed = false;
      for (const char* field : {"dependencies", "devDependencies"})
        changed = overwrite(manifest.as_object().find(field), text) || changed;
      return changed;
    });
    if (!staged) return tl::unexpected(staged.error());
    if (!staged->not_fixed.empty()) return record(*staged);
    // Fixed even where every manifest already said the chosen version.
    fixed_ = true;
    return {};
  }

 private:
  // The chosen version as the manifests wrote it: 1.2 stays 1.2, where the
  // display says ^1.2. Texts that differ only by carets read as the same
  // version; the one with the fewest is the narrowest range, which widens
  // nobody's.
  std::string text_to_write(const DependencyVersion& chosen) const {
    std::string text = chosen.written_text();
    for (const VersionAt& entry : entries_)
      if (*entry.version == chosen)
        if (std::string written = entry.version->written_text(); written.size() < text.size())
          text = std::move(written);
    return text;
  }

  // Only an entry that took part is replaced: one whose text reads as a
  // version. `workspace:*`, `npm:...`, `file:...` and "*" stay as written.
  // Whether the entry changed.
  bool overwrite(JsonValue* field, const std::string& text) const {
    if (field == nullptr || !field->is_object()) return false;
    JsonValue* member = field->as_object().find(dependency_);
    if (member == nullptr || !member->is_string()) return false;
    const auto version = parse_version(member->as_string());
    if (!version || is_any_version(*version) || member->as_string() == text) return false;
    *member = JsonValue::string(text);
    return true;
  }

  // One option per distinct version, highest first, with the manifests
  // that declare it; nullopt when the user skipped.
  Result<std::optional<DependencyVersion>> ask(const std::vector<DependencyVersion>& versions) const {
    std::vector<std::string> options;
    std::vector<size_t> option_version;
    for (size_t v = 0; v < versions.size(); ++v) {
      std::string paths;
      for (const VersionAt& entry : entries_) {
        if (!(*entry.version == versions[v])) continue;
        if (!paths.empty()) paths += ", ";
        paths += *entry.path == "." ? "./" : printable(*entry.path);
      }
      std::string option = version_label(versions[v], entries_, true) + "   " + grey(paths);
      if (!options.empty() && options.back() == option) continue;
      options.push_back(std::move(option));
      option_version.push_back(v);
    }
    SelectPrompt prompt;
    prompt.message = "Select the version of " + bold(printable(dependency_)) + " to use:";
    prompt.options = std::move(options);
    prompt.help = "Enter to select, Esc to skip";
    auto picked = select_prompt(prompt);
    if (!picked) return tl::unexpected(picked.error());
    if (!*picked) return std::optional<DependencyVersion>();
    return std::optional<DependencyVersion>(versions[option_version[**picked]]);
  }

  std::string dependency_;
  Entries entries_;
  std::optional<SelectMode> select_;
  Keepalive storage_;  // what entries_ points into
};

// An ignore entry with a "*" at one or both ends matches names by prefix,
// suffix or substring; "*" alone matches every name.
bool matches_wildcard(std::string_view entry, std::string_view name) {
  const bool leading = entry.starts_with('*');
  const bool trailing = entry.ends_with('*');
  if (!leading && !trailing) return false;
  std::string_view rest = entry;
  while (rest.starts_with('*')) rest.remove_prefix(1);
  while (rest.ends_with('*')) rest.remove_suffix(1);
  if (leading && trailing) return name.find(rest) != std::string_view::npos;
  if (trailing) return name.starts_with(rest);
  return name.ends_with(rest);
}

}  // namespace

IssuePtr check_multiple_dependency_versions(const std::string& name, const VersionsByPath& versions,
                                            const std::vector<std::string>& ignore_dependency,
                                            std::optional<SelectMode> select, Keepalive storage) {
  const auto ignored = [&](std::string_view text) {
    return std::find(ignore_dependency.begin(), ignore_dependency.end(), text) != ignore_dependency.end();
  };
  VersionsByPath kept;
  kept.reserve(versions.size());
  for (const VersionAt& entry : versions)
    if (ignore_dependency.empty() || !ignored(name + "@" + version_text(*entry.version))) kept.push_back(entry);
  if (kept.size() < 2) return nullptr;
  const bool all_equal = std::adjacent_find(kept.begin(), kept.end(), [](const VersionAt& a, const VersionAt& b) {
                           return !(*a.version == *b.version);
                         }) == kept.end();
  if (all_equal) return nullptr;
  if (ignored(name)) return nullptr;
  for (const std::string& entry : ignore_dependency)
    if (matches_wildcard(entry, name)) return nullptr;

  std::sort(kept.begin(), kept.end(), [](const VersionAt& a, const VersionAt& b) { return *a.path < *b.path; });
  // Entries of one version text share its parsed value: no need to compare those.
  std::stable_sort(kept.begin(), kept.end(), [](const VersionAt& a, const VersionAt& b) {
    return a.version != b.version && version_order(*a.version, *b.version) > 0;
  });
  return std::make_unique<MultipleDependencyVersions>(name, std::move(kept), select, std::move(storage));
}

}  // namespace belvik
