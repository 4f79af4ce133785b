// Counted nouns, durations and the report layout (colours off in tests).
#include "report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace belvik {
namespace {

// The noun takes an s for every count but 1, zero included.
TEST(Report, CountNoun) {
  EXPECT_EQ(count_noun(0, "issue"), "0 issues");
  EXPECT_EQ(count_noun(1, "issue"), "1 issue");
  EXPECT_EQ(count_noun(2, "package"), "2 packages");
}

// The largest unit that fits is chosen, and the fraction keeps every digit down to the nanosecond
// with trailing zeros dropped. For example, 734,083ns is 734.083µs, 1,500,000,000ns is 1.5s, and
// 2,000,000,001ns keeps all nine decimals.
TEST(Report, FormatDuration) {
  using std::chrono::nanoseconds;
  const struct {
    int64_t ns;
    const char* text;
  } cases[] = {
      {0, "0ns"},
      {80, "80ns"},
      {1'000, "1µs"},
      {734'083, "734.083µs"},
      {12'000'000, "12ms"},
      {12'345'678, "12.345678ms"},
      {1'500'000'000, "1.5s"},
      {2'000'000'001, "2.000000001s"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_duration(nanoseconds(c.ns)), c.text) << c.ns;
}

// An issue with fixed message and explanation text. The default empty reason adds no "Not fixed"
// line, as the Layout test shows.
class FakeIssue : public Issue {
 public:
  FakeIssue(std::string name, IssueLevel level, std::string reason = {})
      : name_(std::move(name)), level_(level), reason_(std::move(reason)) {}
  std::string_view name() const override { return name_; }
  IssueLevel level() const override { return level_; }
  std::string message() const override { return "  │ {\n  │ }"; }
  std::string why() const override { return "Because."; }
  // Fixing does nothing and returns a default Status.
  Status fix(const IssueKey&, FixSession&) override { return {}; }
  std::string not_fixed_reason() const override { return reason_; }

 private:
  std::string name_;
  IssueLevel level_;
  std::string reason_;
};

// "dropped-rule" is ignored by exact name and the null issue is skipped, which leaves four issues.
// Neither one claims a key position. The root manifest is first kept by Dropped-rule, after the
// workspace key, so the order is packages/a, ./, ./package.json.
TEST(IssueMap, KeysInFirstUseOrderAndRuleFilter) {
  IssueMap map({"dropped-rule"});
  map.add(IssueKey::package("packages/a"), std::make_unique<FakeIssue>("a-rule", IssueLevel::error));
  map.add(IssueKey::root_manifest(), std::make_unique<FakeIssue>("dropped-rule", IssueLevel::error));
  map.add(IssueKey::workspace(), std::make_unique<FakeIssue>("w-rule", IssueLevel::warning));
  map.add(IssueKey::package("packages/a"), std::make_unique<FakeIssue>("b-rule", IssueLevel::fixed));
  map.add(IssueKey::root_manifest(), nullptr);
  // A rule name differing only in case is not filtered.
  map.add(IssueKey::root_manifest(), std::make_unique<FakeIssue>("Dropped-rule", IssueLevel::error));

  ASSERT_EQ(map.entries().size(), 3u);
  EXPECT_EQ(map.entries()[0].first.display(), "packages/a/package.json");
  EXPECT_EQ(map.entries()[0].second.size(), 2u);
  EXPECT_EQ(map.entries()[1].first.display(), "./");
  EXPECT_EQ(map.entries()[2].first.display(), "./package.json");
  EXPECT_EQ(map.total(), 4u);
  EXPECT_EQ(map.count(IssueLevel::error), 2u);
  EXPECT_EQ(map.count(IssueLevel::warning), 1u);
  EXPECT_EQ(map.count(IssueLevel::fixed), 1u);
}

TEST(Report, Layout) {
  IssueMap map;
  map.add(IssueKey::package("packages/a"), std::make_unique<FakeIssue>("a-rule", IssueLevel::error));
  // format_summary takes the package count, here 1, and the duration, giving "1 package in 1.5s";
  // the bracketed counts are errors, warnings and fixed issues, in that order.
  EXPECT_EQ(format_report(map) + format_summary(map, 1, std::chrono::nanoseconds(1'500'000'000)),
            "\n1 issue found in packages/a/package.json:\n"
            "\n ⨯ error Because. a-rule\n"
            "  │ {\n  │ }\n"
            "\n1 issue found (1 ⨯, 0 ⚠️, 0 ✓) across 1 package in 1.5s.\n"
            " Note: use `-i` to ignore dependencies, `-r` to ignore rules, `-p` to ignore packages, and "
            "`-f` to autofix fixable issues.\n");
}

// Names from manifests and directories cannot reach the terminal as control
// sequences or forge report lines; an unfixed issue says why.
TEST(Report, ControlCharactersEscapedAndWhyNotFixed) {
  IssueMap map;
  map.add(IssueKey::package("packages/\x1b[2Jx\n ⨯ error"),
          std::make_unique<FakeIssue>("a-rule", IssueLevel::error, "packages/\x1b[2Jx\n/package.json is read-only"));
  EXPECT_EQ(format_report(map),
            "\n1 issue found in packages/\\u001b[2Jx\\n ⨯ error/package.json:\n"
            "\n ⨯ error Because. a-rule\n"
            "  │ {\n  │ }\n"
            "   Not fixed: packages/\\u001b[2Jx\\n/package.json is read-only.\n");
}

}  // namespace
}  // namespace belvik
