// unsync-similar-dependencies: members of one family of packages (a library
// and its renderer, a framework and its plugins) declared at different
// versions in one manifest.
#include <algorithm>
#include <unordered_map>

#include "rules/excerpt.h"
#include "rules/rules.h"
#include "rules/version_ops.h"
#include "style.h"

namespace belvik {
namespace {

// Detects, per manifest, families of related packages that are declared at more than one distinct
// version. SimilarDependencies::record is fed one dependency name together with the versions it
// has in each manifest. Names outside the fixed kGroups table are ignored; the rest are gathered
// into a list of distinct versions per manifest and per family. take_issues then turns every list
// with two or more versions into an error issue and empties the table. The versions are held as
// pointers, so the storage given to the constructor is passed on to each issue; the issue offers
// no fix.
struct SimilarGroup {
  // Family name shown in the issue's why text.
  const char* display;
  std::vector<std::string_view> members;
};

// The families, by number; a name belongs to at most one.
const SimilarGroup kGroups[] = {
    {"tRPC", {"@trpc/client", "@trpc/server", "@trpc/next", "@trpc/react-query"}},
    {"React", {"react", "react-dom"}},
    {"Next.js",
     {"eslint-config-next", "@next/eslint-plugin-next", "@next/font", "@next/bundle-analyzer", "@next/mdx", "next",
      "@next/third-parties"}},
    {"Storybook",
     {"sb",
      "storybook",
      "@storybook/codemod",
      "@storybook/cli",
      "@storybook/channels",
      "@storybook/addon-actions",
      "@storybook/addon-links",
      "@storybook/react",
      "@storybook/react-native",
      "@storybook/components",
      "@storybook/addon-backgrounds",
      "@storybook/addon-viewport",
      "@storybook/angular",
      "@storybook/addon-a11y",
      "@storybook/addon-jest",
      "@storybook/client-logger",
      "@storybook/node-logger",
      "@storybook/core",
      "@storybook/addon-storysource",
      "@storybook/html",
      "@storybook/core-events",
      "@storybook/svelte",
      "@storybook/ember",
      "@storybook/addon-ondevice-backgrounds",
      "@storybook/addon-ondevice-notes",
      "@storybook/preact",
      "@storybook/theming",
      "@storybook/router",
      "@storybook/addon-docs",
      "@storybook/addon-ondevice-actions",
      "@storybook/source-loader",
      "@storybook/preset-create-react-app",
      "@storybook/web-components",
      "@storybook/addon-essentials",
      "@storybook/server",
      "@storybook/addon-toolbars",
      "@storybook/addon-controls",
      "@storybook/core-common",
      "@storybook/builder-webpack5",
      "@storybook/core-server",
      "@storybook/csf-tools",
      "@storybook/addon-measure",
      "@storybook/addon-outline",
      "@storybook/addon-ondevice-controls",
      "@storybook/instrumenter",
      "@storybook/addon-interactions",
      "@storybook/docs-tools",
      "@storybook/builder-vite",
      "@storybook/telemetry",
      "@storybook/core-webpack",
      "@storybook/preset-html-webpack",
      "@storybook/preset-preact-webpack",
      "@storybook/preset-svelte-webpack",
      "@storybook/preset-react-webpack",
      "@storybook/html-webpack5",
      "@storybook/preact-webpack5",
      "@storybook/svelte-webpack5",
      "@storybook/web-components-webpack5",
      "@storybook/preset-server-webpack",
      "@storybook/react-webpack5",
      "@storybook/server-webpack5",
      "@storybook/addon-highlight",
      "@storybook/blocks",
      "@storybook/builder-manager",
      "@storybook/react-vite",
      "@storybook/svelte-vite",
      "@storybook/web-components-vite",
      "@storybook/nextjs",
      "@storybook/types",
      "@storybook/manager",
      "@storybook/csf-plugin",
      "@storybook/preview",
      "@storybook/manager-api",
      "@storybook/preview-api",
      "@storybook/html-vite",
      "@storybook/sveltekit",
      "@storybook/preact-vite",
      "@storybook/addon-mdx-gfm",
      "@storybook/react-dom-shim",
      "create-storybook",
      "@storybook/addon-onboarding",
      "@storybook/react-native-theming",
      "@storybook/addon-themes",
      "@storybook/test",
      "@storybook/react-native-ui",
      "@storybook/experimental-nextjs-vite",
      "@storybook/experimental-addon-test",
      "@storybook/react-native-web-vite"}},
    {"Turborepo", {"eslint-config-turbo", "eslint-plugin-turbo", "@turbo/gen", "turbo-ignore", "turbo"}},
    {"Prisma",
     {"prisma", "@prisma/client", "@prisma/instrumentation", "@prisma/adapter-pg", "@prisma/adapter-neon",
      "@prisma/adapter-planetscale", "@prisma/adapter-d1", "@prisma/adapter-libsql", "@prisma/adapter-pg-worker",
      "@prisma/pg-worker"}},
    {"typescript-eslint", {"typescript-eslint", "@typescript-eslint/eslint-plugin", "@typescript-eslint/parser"}},
    {"ESLint Stylistic",
     {"@stylistic/eslint-plugin-js", "@stylistic/eslint-plugin-ts", "@stylistic/eslint-plugin-migrate",
      "@stylistic/eslint-plugin", "@stylistic/eslint-plugin-jsx", "@stylistic/eslint-plugin-plus"}},
    {"Playwright", {"playwright", "@playwright/test"}},
    {"Lexical",
     {"lexical",
      "@lexical/clipboard",
      "@lexical/code",
      "@lexical/devtools-core",
      "@lexical/dragon",
      "@lexical/eslint-plugin",
      "@lexical/file",
      "@lexical/hashtag",
      "@lexical/headless",
      "@lexical/history",
      "@lexical/html",
      "@lexical/link",
      "@lexical/list",
      "@lexical/mark",
      "@lexical/markdown",
      "@lexical/offset",
      "@lexical/overflow",
      "@lexical/plain-text",
      "@lexical/react",
      "@lexical/rich-text",
      "@lexical/selection",
      "@lexical/table",
      "@lexical/text",
      "@lexical/utils",
      "@lexical/yjs"}},
};

// Group number of a dependency name, or -1.
int group_of(std::string_view name) {
  // Built once, on first use, from kGroups. emplace keeps the first group for a name, so table
  // order would decide if a name were ever listed twice.
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> map;
    for (size_t g = 0; g < std::size(kGroups); ++g)
      for (std::string_view member : kGroups[g].members) map.emplace(member, static_cast<int>(g));
    return map;
  }();
  const auto it = index.find(name);
  // Example: `react-dom` gives 1, the React family's index; `lodash` gives -1.
  return it == index.end() ? -1 : it->second;
}

// Versions of one group in one manifest, each with the member that declared
// it last.
using GroupVersions = std::vector<std::pair<const DependencyVersion*, std::string>>;

class UnsyncSimilarDependencies final : public Issue {
 public:
  // `group` must be a valid kGroups index, because why indexes the table with it directly.
  UnsyncSimilarDependencies(GroupVersions versions, int group, Keepalive storage)
      : versions_(std::move(versions)), group_(group), storage_(std::move(storage)) {}

  std::string_view name() const override { return "unsync-similar-dependencies"; }
  IssueLevel level() const override { return IssueLevel::error; }
  std::string why() const override {
    return std::string("Similar ") + kGroups[group_].display + " dependencies should use the same version.";
  }
  std::string message() const override {
    std::string entries;
    // One line per distinct version, named by the member that declared it last, joined by commas
    // like JSON members.
    for (size_t i = 0; i < versions_.size(); ++i) {
      if (i != 0) entries += ",\n";
      entries += "  " + yellow("~") + "      " + excerpt::quoted_white(printable(versions_[i].second)) + ": \"" +
                 yellow(version_text(*versions_[i].first)) + "\"";
    }
    return excerpt::grey_lines({
        "  │ {",
        "  │   " + excerpt::quoted_white("dependencies") + ": {",
        entries,
        "  │   }",
        "  │ }",
    });
  }
  // Which family version is right is the author's call: no repair.
  Status fix(const IssueKey&, FixSession&) override { return {}; }

 private:
  GroupVersions versions_;
  int group_;
  Keepalive storage_;  // what the versions point into
};

}  // namespace

struct SimilarDependencies::Table {
  struct Manifest {
    const std::string* path;
    // Each family seen in this manifest, with its distinct versions. A family appears once, at the
    // position of its first recorded member.
    std::vector<std::pair<int, GroupVersions>> groups;  // in first-seen order
  };
  std::vector<Manifest> manifests;
  // Maps a path to its index in manifests. The keys view the path strings that the VersionAt
  // entries point to, so those strings must outlive the table.
  std::unordered_map<std::string_view, size_t> by_path;  // views of the paths
  Keepalive storage;
};

SimilarDependencies::SimilarDependencies(Keepalive storage) : table_(std::make_unique<Table>()) {
  table_->storage = std::move(storage);
}
SimilarDependencies::~SimilarDependencies() = default;

// Each call adds one name's versions across the manifests it appears in; issues reflect only the
// names recorded before take_issues.
void SimilarDependencies::record(const std::string& name, const VersionsByPath& versions) {
  const int group = group_of(name);
  if (group < 0) return;
  for (const VersionAt& at : versions) {
    const std::string& path = *at.path;
    const DependencyVersion& version = *at.version;
    // A path seen for the first time gets the next manifest slot, so manifests stay in
    // first-recorded order.
    auto [it, inserted] = table_->by_path.try_emplace(path, table_->manifests.size());
    if (inserted) table_->manifests.push_back({&path, {}});
    auto& groups = table_->manifests[it->second].groups;
    // Families and versions are searched linearly, which keeps their first-seen order without a
    // map.
    auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& entry) { return entry.first == group; });
    if (g == groups.end()) g = groups.insert(groups.end(), {group, {}});
    // Versions are compared by value, not by pointer, so two members that declare the same version
    // share one entry.
    auto v =
        std::find_if(g->second.begin(), g->second.end(), [&](const auto& entry) { return *entry.first == version; });
    // Example: react `^18.2.0` then react-dom `^18.2.0` leave one entry, named react-dom. A later
    // react-dom `^17.0.0` adds a second entry, which makes the family reportable.
    if (v == g->second.end())
      g->second.emplace_back(&version, name);
    else
      v->second = name;
  }
}

// Issues come out with manifests in first-recorded order and, within each manifest, families in
// first-seen order. A family with only one distinct version yields nothing.
std::vector<std::pair<std::string, IssuePtr>> SimilarDependencies::take_issues() {
  std::vector<std::pair<std::string, IssuePtr>> issues;
  for (auto& manifest : table_->manifests)
    for (auto& [group, versions] : manifest.groups)
      if (versions.size() >= 2)
        issues.emplace_back(*manifest.path,
                            std::make_unique<UnsyncSimilarDependencies>(std::move(versions), group, table_->storage));
  // Clearing both lets the object be filled again from empty. by_path must be cleared along with
  // manifests, because its values index into manifests.
  table_->manifests.clear();
  table_->by_path.clear();
  return issues;
}

}  // namespace belvik
