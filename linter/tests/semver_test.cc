// Dependency versions: which texts parse (and as what), their display text,
// their order and their equality.
#include <gtest/gtest.h>

#include <unordered_set>

#include "semver.h"

namespace belvik {
namespace {

// Tests of DependencyVersion: which texts parse and as which kind, the text shown and the text a
// fix writes back, the weak order between versions, and equality with hashing. The helper v parses
// a text the case expects to be valid. If parsing fails it records a failure and falls back to an
// empty requirement, so the test goes on. Order and equality answer different questions. The cases
// show order ranking a requirement by its first admitted version, while equality compares the
// parsed form. So '1.2.3' and '^1.2.3' are equivalent in order but unequal.
DependencyVersion v(const char* text) {
  auto parsed = DependencyVersion::parse(text);
  // This is EXPECT because an ASSERT cannot be used in a function that returns a value. A bad text
  // is reported and the caller continues with the fallback.
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(DependencyVersion::requirement({}));
}

TEST(DependencyVersion, ParseAndDisplay) {
  struct Case {
    const char* text;
    DependencyVersion::Kind kind;
    const char* display;
    const char* written;  // what a fix writes: no caret where the text had no operator
  };
  using K = DependencyVersion::Kind;
  // An operator-less partial such as '1.2' is a requirement: it is shown with a caret but written
  // back bare. Surrounding spaces do the same to '1.2.3'. An x or X component folds to '*' and
  // ends the version. A caret on a wildcard gives the plain wildcard, while a tilde keeps the
  // prefix ('~1.x' becomes '~1'). Build metadata stays on exact versions but is dropped from
  // requirements. Comparators are re-joined with ', ' and no inner spaces. A major of twenty
  // digits still fits at the top of the 64-bit range.
  const Case cases[] = {
      {"1.2.3", K::exact, "1.2.3", "1.2.3"},
      {"1.2.3-beta.1", K::exact, "1.2.3-beta.1", "1.2.3-beta.1"},
      {"1.0.0+build.5", K::exact, "1.0.0+build.5", "1.0.0+build.5"},
      {"1.0.0-rc.1+sha.01", K::exact, "1.0.0-rc.1+sha.01", "1.0.0-rc.1+sha.01"},
      {"18446744073709551615.0.0", K::exact, "18446744073709551615.0.0", "18446744073709551615.0.0"},
      {"=1.2.3", K::requirement, "=1.2.3", "=1.2.3"},
      {"^1.2.3", K::requirement, "^1.2.3", "^1.2.3"},
      {"~1.2", K::requirement, "~1.2", "~1.2"},
      {"1.2", K::requirement, "^1.2", "1.2"},
      {"1", K::requirement, "^1", "1"},
      {"1.x", K::requirement, "1.*", "1.*"},
      {"1.2.*", K::requirement, "1.2.*", "1.2.*"},
      {"1.X.x", K::requirement, "1.*", "1.*"},
      {"^1.x", K::requirement, "1.*", "1.*"},
      {"~1.x", K::requirement, "~1", "~1"},
      {">=1.0.0, <2.0.0", K::requirement, ">=1.0.0, <2.0.0", ">=1.0.0, <2.0.0"},
      {">= 1.0.0 ,<2", K::requirement, ">=1.0.0, <2", ">=1.0.0, <2"},
      {"> 1,<=2.0", K::requirement, ">1, <=2.0", ">1, <=2.0"},
      {">=1.0.0, 1.2", K::requirement, ">=1.0.0, ^1.2", ">=1.0.0, 1.2"},
      {"^1.2.3-rc.1", K::requirement, "^1.2.3-rc.1", "^1.2.3-rc.1"},
      {"^1.2.3+build", K::requirement, "^1.2.3", "^1.2.3"},
      {" 1.2.3 ", K::requirement, "^1.2.3", "1.2.3"},
      {"*", K::requirement, "*", "*"},
      {"x", K::requirement, "*", "*"},
      {"  * ", K::requirement, "*", "*"},
  };
  for (const Case& c : cases) {
    auto parsed = DependencyVersion::parse(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->kind(), c.kind) << c.text;
    EXPECT_EQ(parsed->to_string(), c.display) << c.text;
    EXPECT_EQ(parsed->written_text(), c.written) << c.text;
  }
}

// Each of these texts is rejected: protocols and tags, hyphen ranges, '||' unions and a leading
// 'v'. So are leading zeros in a numeric part, empty pre-release or build parts and a number after
// a wildcard. So are '*' joined with another comparator, two versions without a comma, a major
// past the 64-bit maximum, a lone operator and a trailing comma.
TEST(DependencyVersion, DroppedTexts) {
  const char* cases[] = {
      "workspace:*",
      "latest",
      "file:../x",
      "1.0.0 - 2.0.0",
      "^1.0.0 || ^2.0.0",
      "npm:react@18.2.0",
      "",
      "v1.2.3",
      "01.2.3",
      "1.2.3-",
      "1.2.3-01",
      "1.2.3+",
      "1.2.3-a..b",
      "1.x.3",
      "*, 1",
      "1.2.3 4",
      "18446744073709551616.0.0",
      "https://example.com/x.tgz",
      "github:user/repo",
      ">=",
      "^",
      "1.2.3-beta,",
  };
  for (const char* text : cases) EXPECT_FALSE(DependencyVersion::parse(text)) << text;
}

TEST(DependencyVersion, MoreThan32ComparatorsAreDropped) {
  std::string text = ">=1";
  // One comparator plus 31 more gives exactly 32, which parses; the second call adds a 33rd, which
  // is rejected.
  for (int i = 1; i < 32; ++i) text += ", >=1";
  EXPECT_TRUE(DependencyVersion::parse(text));
  EXPECT_FALSE(DependencyVersion::parse(text + ", >=1"));
}

TEST(DependencyVersion, Order) {
  struct Case {
    const char* a;
    const char* b;
    std::weak_ordering expected;
  };
  const auto less = std::weak_ordering::less;
  const auto equivalent = std::weak_ordering::equivalent;
  const auto greater = std::weak_ordering::greater;
  // In pre-releases, numeric identifiers compare as numbers, even past 64 bits (2 < 11). Text
  // identifiers compare by bytes ('Z' < 'a'), and a numeric one sorts before a text one. A shorter
  // list sorts before a longer one it begins, and any pre-release sorts before its release. A
  // higher major still wins over any tag ('2.0.0-beta.1' > '1.0.0').
  const Case cases[] = {
      {"2.0.0-beta.1", "1.0.0", greater},
      {"1.0.0-beta", "1.0.0", less},
      {"2.0.0-alpha", "1.0.0-beta", greater},
      {"1.0.0+a", "1.0.0+b", equivalent},
      {"1.2.3", "^1.2.3", equivalent},
      {">=1.0.0, <2.0.0", "1.0.0", equivalent},
      {"*", "0.0.0", equivalent},
      {"~1.2", "1.2.0", equivalent},
      {"^1.2.3-rc.1", "1.2.3", less},
      {"^18.3.0", "^18.2.0", greater},
      {"1.10.0", "1.9.0", greater},
      {"1.x", "1.0.0", equivalent},
      // Pre-release precedence.
      {"1.0.0-alpha", "1.0.0-alpha.1", less},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", less},
      {"1.0.0-alpha.beta", "1.0.0-beta", less},
      {"1.0.0-beta.2", "1.0.0-beta.11", less},
      {"1.0.0-beta.11", "1.0.0-rc.1", less},
      {"1.0.0-rc.1", "1.0.0", less},
      {"1.0.0-Z", "1.0.0-a", less},
      {"1.0.0-1", "1.0.0-a", less},
      {"1.0.0-99999999999999999999", "1.0.0-100000000000000000000", less},
  };
  // Each pair is checked both ways. 0 <=> c.expected turns less into greater and keeps equivalent,
  // so the reversed call must give the mirror result.
  for (const Case& c : cases) {
    EXPECT_EQ(order(v(c.a), v(c.b)), c.expected) << c.a << " vs " << c.b;
    // The order is antisymmetric.
    EXPECT_EQ(order(v(c.b), v(c.a)), 0 <=> c.expected) << c.b << " vs " << c.a;
  }
}

TEST(DependencyVersion, EqualityAndHash) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // Spellings normalize: spaces, x against '*', and '1.2' against '^1.2'. Comparator order, build
  // metadata and a missing patch number all make values unequal.
  const Case cases[] = {
      {"1.2.3", "1.2.3", true},
      {"1.2.3", "^1.2.3", false},
      {"1.2.3", "=1.2.3", false},
      {"1.0.0+a", "1.0.0+b", false},
      {"1.2", "^1.2", true},
      {"1.2", "1.2.0", false},
      {"1.x", "1.*", true},
      {">=1, <2", ">= 1 , < 2", true},
      {">=1, <2", "<2, >=1", false},
      {"*", "x", true},
      {"~1.2.3-rc.1", "~1.2.3-rc.2", false},
  };
  for (const Case& c : cases) {
    DependencyVersion a = v(c.a);
    DependencyVersion b = v(c.b);
    EXPECT_EQ(a == b, c.equal) << c.a << " vs " << c.b;
    if (c.equal) {
      EXPECT_EQ(a.hash(), b.hash()) << c.a;
    }
  }
  // Equal values must hash equally, so the two copies of 1.2.3 collapse and only ^1.2.3 stays
  // apart, leaving 2.
  std::unordered_set<DependencyVersion> set{v("1.2.3"), v("^1.2.3"), v("1.2.3")};
  EXPECT_EQ(set.size(), 2u);
}

TEST(DependencyVersion, ParseFieldKeepsParsedEntriesInOrder) {
  // A null field gives a result that tests false. A present field keeps, in field order, only the
  // entries whose version parses: 'workspace:*' is dropped, so b and c end up at indices 0 and 1.
  EXPECT_FALSE(parse_dependencies(nullptr));
  DependencyMap field{{"b", "^1.0.0"}, {"a", "workspace:*"}, {"c", "2.0.0"}};
  auto parsed = parse_dependencies(&field);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_EQ((*parsed)[0].first, "b");
  EXPECT_EQ((*parsed)[1].first, "c");
  EXPECT_EQ((*parsed)[1].second, v("2.0.0"));
}

}  // namespace
}  // namespace belvik
