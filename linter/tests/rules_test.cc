// The rule checks that decide by text: byte order of dependency names, the
// ignore-package entries and the ignore-dependency wildcards.
#include <gtest/gtest.h>

#include "issues/engine.h"
#include "rules/rules.h"

namespace belvik {
namespace {

// Table-driven tests of the rule checks that decide by text alone. Each case builds a dependency
// field, a package entry or a set of recorded versions, then calls one check. It then compares
// whether an issue comes back and, for the field check, which rule it names. The field helper
// gives every name the same version 1.0.0, so the cases differ only in their names. Recorded owns
// the path and version objects and hands out VersionsByPath entries that point into them, so it
// must outlive every view taken from it.
DependencyMap field(std::vector<std::string> names) {
  DependencyMap map;
  for (auto& name : names) map.push_back({std::move(name), "1.0.0"});
  return map;
}

// A case whose rule is nullptr must give no issue; any other case must give an issue with exactly
// that rule name. A single name gives none, while an empty field gives empty-dependencies.
TEST(DependencyField, EmptyOrUnsortedByBytes) {
  const struct {
    std::vector<std::string> names;
    const char* rule;  // nullptr: no issue
  } cases[] = {
      {{}, "empty-dependencies"},
      {{"only"}, nullptr},
      {{"b", "a"}, "unordered-dependencies"},
      {{"@scope/x", "Zed", "a-b", "ab"}, nullptr},  // "@" < capitals < "-" < letters
      {{"Zed", "zed"}, nullptr},
      {{"zed", "Zed"}, "unordered-dependencies"},
      {{"react", "react-dom"}, nullptr},  // a prefix sorts first
      {{"react-dom", "react"}, "unordered-dependencies"},
  };
  for (const auto& c : cases) {
    const DependencyMap map = field(c.names);
    const IssuePtr issue = check_dependency_field(DependencyKind::dev_dependencies, &map);
    if (c.rule == nullptr) {
      EXPECT_EQ(issue, nullptr) << ::testing::PrintToString(c.names);
    } else {
      // This is ASSERT rather than EXPECT because the next line dereferences the issue and would
      // crash on a null result.
      ASSERT_NE(issue, nullptr) << ::testing::PrintToString(c.names);
      EXPECT_EQ(issue->name(), c.rule);
    }
  }
  // A missing field (nullptr) is not an empty one: it gives no issue, whereas an empty map gives
  // empty-dependencies.
  EXPECT_EQ(check_dependency_field(DependencyKind::dependencies, nullptr), nullptr);
}

TEST(IgnorePackage, NamesPathsAndPrefixes) {
  const struct {
    const char* entry;
    bool ignored;
  } cases[] = {
      {"@scope/a", true},    {"@scope/*", true}, {"@scope", false},   {"./packages/a", true}, {"./packages/*", true},
      {"packages/*", false}, {"*", true},        {"@scope/a*", true}, {"@Scope/*", false},    {"a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ignores_package(c.entry, "@scope/a", "./packages/a"), c.ignored) << c.entry;
}

// Versions as the engine records them: views of owned paths and versions.
struct Recorded {
  // views() stores pointers into these elements, so the vector must not grow after views are
  // taken, or those pointers dangle.
  std::vector<std::pair<std::string, DependencyVersion>> owned;
  VersionsByPath views() const {
    VersionsByPath out;
    for (const auto& [path, version] : owned) out.push_back({&path, &version});
    return out;
  }
};

Recorded recorded(std::vector<std::pair<std::string, std::string>> entries) {
  Recorded r;
  // The parse result is dereferenced unchecked, so every text passed in must be one that parses.
  for (auto& [path, text] : entries) r.owned.emplace_back(path, *DependencyVersion::parse(text));
  return r;
}

TEST(MultipleDependencyVersions, IgnoreEntries) {
  const Recorded react_versions = recorded({{"./packages/a", "^18.2.0"}, {"./packages/b", "^17.0.0"}});
  const VersionsByPath react = react_versions.views();
  const struct {
    std::vector<std::string> ignore;
    bool reported;
  } cases[] = {
      {{}, true},
      {{"react"}, false},
      {{"react*"}, false},
      {{"*eact"}, false},
      {{"*eac*"}, false},
      {{"*"}, false},
      {{"rea"}, true},             // a plain entry must equal the name
      {{"react@^18.2.0"}, false},  // one pair left
      {{"react@18.2.0"}, true},
      {{"React"}, true},
  };
  for (const auto& c : cases) {
    const IssuePtr issue = check_multiple_dependency_versions("react", react, c.ignore, std::nullopt, nullptr);
    EXPECT_EQ(issue != nullptr, c.reported) << ::testing::PrintToString(c.ignore);
  }
}

// Versions differ by their parsed form, not by what they admit. Two ^1.0.0 entries give no issue,
// but the exact 1.0.0 and the requirement =1.0.0 are unequal, so an issue is reported.
TEST(MultipleDependencyVersions, EqualVersionsAreNoIssue) {
  const Recorded same = recorded({{"./a", "^1.0.0"}, {"./b", "^1.0.0"}});
  EXPECT_EQ(check_multiple_dependency_versions("x", same.views(), {}, std::nullopt, nullptr), nullptr);
  const Recorded exact_and_equal = recorded({{"./a", "1.0.0"}, {"./b", "=1.0.0"}});
  EXPECT_NE(check_multiple_dependency_versions("x", exact_and_equal.views(), {}, std::nullopt, nullptr), nullptr);
}

}  // namespace
}  // namespace belvik
