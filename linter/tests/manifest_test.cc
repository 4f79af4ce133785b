// package.json text to PackageInner, or to the exact error text the user
// would see.
#include <gtest/gtest.h>

#include "manifest.h"

// The expected records below name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace belvik {
namespace {

// One input that must be rejected, with the full message the user is expected to see.
struct ErrorCase {
  const char* text;
  const char* message;
};

TEST(ParsePackageJson, Errors) {
  // Each case is a wrong type, an enum form that matches no variant, a repeated field, a struct
  // given the wrong shape, or text that is not JSON. The message is compared whole, position
  // included. Columns count characters on the line. In the first case, column 18 is the closing
  // quote of "true": the brace is 1, the key fills 2 to 10, the colon is 11, the space 12 and the
  // value 13 to 18. A repeated field is reported at the closing quote of its second key: column 35
  // for dependencies, 30 for fix.
  const ErrorCase cases[] = {
      {R"({"private": "true"})", "invalid type: string \"true\", expected a boolean at line 1 column 18"},
      {"{\n  \"name\": \"a\",\n  \"private\": \"true\"\n}",
       "invalid type: string \"true\", expected a boolean at line 3 column 19"},
      {R"({"private": {}})", "invalid type: map, expected a boolean at line 1 column 12"},
      {R"({"private": 1.5})", "invalid type: floating point `1.5`, expected a boolean at line 1 column 15"},
      {R"({"name": ["a"]})", "invalid type: sequence, expected a string at line 1 column 9"},
      {R"({"name": -3})", "invalid type: integer `-3`, expected a string at line 1 column 11"},
      {R"({"workspaces": {"foo": []}})",
       "data did not match any variant of untagged enum Workspaces at line 1 column 27"},
      {"{\n  \"workspaces\": {\"a\": 1}\n}",
       "data did not match any variant of untagged enum Workspaces at line 3 column 1"},
      {"{\n  \"workspaces\": {\"a\": 1},\n  \"name\": \"x\"\n}",
       "data did not match any variant of untagged enum Workspaces at line 2 column 24"},
      {R"({"workspaces": ["a", 1]})", "data did not match any variant of untagged enum Workspaces at line 1 column 24"},
      {R"({"workspaces": {"packages": ["a"], "packages": ["b"]}})",
       "data did not match any variant of untagged enum Workspaces at line 1 column 54"},
      {R"({"dependencies": {"a": 1}})", "invalid type: integer `1`, expected a string at line 1 column 24"},
      {R"({"dependencies": []})", "invalid type: sequence, expected a map at line 1 column 17"},
      {R"({"dependencies": {}, "dependencies": {}})", "duplicate field `dependencies` at line 1 column 35"},
      {R"({"devEngines": {"packageManager": {}}})",
       "data did not match any variant of untagged enum DevEngineField at line 1 column 37"},
      {R"({"devEngines": {"packageManager": [{"version": "1"}]}})",
       "data did not match any variant of untagged enum DevEngineField at line 1 column 53"},
      {R"({"devEngines": "npm"})", "invalid type: string \"npm\", expected struct DevEngines at line 1 column 20"},
      {R"({"belvik": {"select": "Highest"}})",
       "unknown variant `Highest`, expected `highest` or `lowest` at line 1 column 31"},
      {R"({"belvik": {"select": 1}})", "expected value at line 1 column 23"},
      {R"({"belvik": {"select": true}})", "expected value at line 1 column 23"},
      {R"({"belvik": {"ignoreRule": "x"}})", "invalid type: string \"x\", expected a sequence at line 1 column 29"},
      {R"({"belvik": {"fix": null}})", "invalid type: null, expected a boolean at line 1 column 23"},
      {R"({"belvik": {"fix": true, "fix": true}})", "duplicate field `fix` at line 1 column 30"},
      {R"({"belvik": 1})", "invalid type: integer `1`, expected struct Config at line 1 column 12"},
      {R"("x")", "invalid type: string \"x\", expected struct PackageInner at line 1 column 3"},
      {"[]", "invalid length 0, expected struct PackageInner with 10 elements at line 1 column 2"},
      {R"({"devEngines": []})", "invalid length 0, expected struct DevEngines with 1 element at line 1 column 17"},
      // Unknown keys are skipped, but their text must still be JSON.
      {R"({"scripts": [1,]})", "expected value at line 1 column 16"},
      {R"({"scripts": {"a" 1}})", "expected `:` at line 1 column 18"},
      {R"({"name": "a"} x)", "trailing characters at line 1 column 15"},
      {R"({"name": "a",})", "trailing comma at line 1 column 14"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const ErrorCase& c : cases) {
    auto p = parse_package_json(c.text);
    // ASSERT stops at the first input that parses, so p.error() below is read only from a failed
    // result.
    ASSERT_FALSE(p) << c.text;
    EXPECT_EQ(p.error().message, c.message) << c.text;
  }
}

TEST(ParsePackageJson, NestingLimitCountsTheRecordsToo) {
  // Only opening brackets follow, so the message shows that the depth limit fires before the
  // missing closers are ever reached.
  std::string deep = R"({"workspaces": )" + std::string(200, '[');
  auto p = parse_package_json(deep);
  ASSERT_FALSE(p);
  // The outer object counts as a level. The 128th '[' sits at column 15 + 128 = 143, so the object
  // plus 127 brackets is the deepest value that still reads.
  EXPECT_EQ(p.error().message, "recursion limit exceeded at line 1 column 143");
  // Skipped values are not limited: they never build anything.
  std::string skipped = R"({"x": )" + std::string(1000, '[') + std::string(1000, ']') + "}";
  // Every bracket is closed here, so the text is valid JSON and depth is the only thing that could
  // make it fail.
  EXPECT_TRUE(parse_package_json(skipped));
}

// A manifest text and the record it must parse to; records compare whole, so every field a case
// leaves out must stay at its default.
struct ValueCase {
  const char* text;
  PackageInner expected;
};

// null for an optional top-level field reads as absent, and "select": null falls back to the
// default, yet "fix": null is an error (see Errors).
TEST(ParsePackageJson, Values) {
  // Yarn's object form keeps only packages and ignores nohoist even when it holds non-strings, and
  // [["a"]] reads as that same form by position. A repeated dependency name keeps its first
  // position and its last value: b stays first with "3". Config given as [true] fills its fields
  // in order, setting only fix. select also accepts a one-key map naming the variant.
  const ValueCase cases[] = {
      {"{}", {}},
      {R"({"private": null, "name": null, "belvik": null})", {}},
      {R"({"private": true, "name": "root", "packageManager": ""})",
       {.name = "root", .is_private = true, .package_manager = ""}},
      {R"({"workspaces": []})", {.workspaces = Workspaces{Workspaces::Form::array, {}}}},
      {R"({"workspaces": ["a/*", "!a/b"]})", {.workspaces = Workspaces{Workspaces::Form::array, {"a/*", "!a/b"}}}},
      {R"({"workspaces": {"packages": ["a"], "nohoist": [1]}})",
       {.workspaces = Workspaces{Workspaces::Form::yarn, {"a"}}}},
      {R"({"workspaces": [["a"]]})", {.workspaces = Workspaces{Workspaces::Form::yarn, {"a"}}}},
      {R"({"dependencies": {}})", {.dependencies = DependencyMap{}}},
      {R"({"dependencies": {"b": "1", "a": "2", "b": "3"}})", {.dependencies = DependencyMap{{"b", "3"}, {"a", "2"}}}},
      {R"({"devDependencies": {"x": "1"}, "peerDependencies": {"y": "2"}, "optionalDependencies": {"z": "3"}})",
       {.dev_dependencies = DependencyMap{{"x", "1"}},
        .peer_dependencies = DependencyMap{{"y", "2"}},
        .optional_dependencies = DependencyMap{{"z", "3"}}}},
      {R"({"devEngines": {}})", {.dev_engines = DevEngines{}}},
      {R"({"devEngines": {"packageManager": null, "runtime": 1}})", {.dev_engines = DevEngines{}}},
      {R"({"devEngines": {"packageManager": {"name": "pnpm", "version": "9"}}})",
       {.dev_engines = DevEngines{DevEngineField{DevEngineField::Form::single, {{"pnpm"}}}}}},
      {R"({"devEngines": {"packageManager": []}})",
       {.dev_engines = DevEngines{DevEngineField{DevEngineField::Form::multiple, {}}}}},
      {R"({"devEngines": {"packageManager": [{"name": "npm"}, {"name": "bun"}]}})",
       {.dev_engines = DevEngines{DevEngineField{DevEngineField::Form::multiple, {{"npm"}, {"bun"}}}}}},
      {R"({"belvik": {}})", {.belvik = Config{}}},
      {R"({"belvik": {"fix": true, "select": "lowest", "noInstall": true, "failOnWarnings": true,
           "ignoreDependency": ["a"], "ignorePackage": ["b"], "ignoreRule": ["c"]}})",
       {.belvik = Config{true, SelectMode::lowest, true, true, {"a"}, {"b"}, {"c"}}}},
      {R"({"belvik": {"select": null}})", {.belvik = Config{}}},
      {R"({"belvik": {"select": {"highest": null}}})", {.belvik = Config{.select = SelectMode::highest}}},
      {R"({"belvik": [true]})", {.belvik = Config{.fix = true}}},
      {R"({"Private": "x", "scripts": {"a": [1, {"b": null}], "c": -1.5e3}, "version": "1.0.0"})", {}},
  };
  for (const ValueCase& c : cases) {
    auto p = parse_package_json(c.text);
    // The streamed message is built only when the assertion fails, so p.error() is read only on a
    // failed parse.
    ASSERT_TRUE(p) << c.text << ": " << p.error().message;
    EXPECT_EQ(*p, c.expected) << c.text;
  }
}

// Past a few dozen names a repeated one is found through an index rather
// than by scanning: both ways keep the first position and the last value.
TEST(ParsePackageJson, LongDependencyMapsWithRepeatedNames) {
  // With count 1 all four repeats land on entry 0, so the last of them must win; 200 is far past a
  // few dozen.
  for (int count : {1, 31, 32, 33, 34, 200}) {
    std::string text = "{\"dependencies\": {";
    DependencyMap expected;
    for (int i = 0; i < count; ++i) {
      const std::string name = "dependency-with-a-long-name-" + std::to_string(i);
      // The first entry gets no leading comma; entry i maps to version 1.i.
      text += (i ? ", \"" : "\"") + name + "\": \"1." + std::to_string(i) + "\"";
      expected.push_back({name, "1." + std::to_string(i)});
    }
    // Repeat the first, the last and a middle one, and the first again.
    for (int i : {0, count - 1, count / 2, 0}) {
      // The version ends with the text's current length, which grows with every repeat, so the two
      // repeats of entry 0 carry different versions and only the later one may remain.
      const std::string version = "2." + std::to_string(i) + "." + std::to_string(text.size());
      text += ", \"dependency-with-a-long-name-" + std::to_string(i) + "\": \"" + version + "\"";
      // The expected entry stays at index i and takes the newer version: first position, last
      // value.
      expected[static_cast<size_t>(i)].version = version;
    }
    text += "}}";
    auto p = parse_package_json(text);
    ASSERT_TRUE(p) << count << ": " << p.error().message;
    // The parse must have created the map; an absent one would fail here before being
    // dereferenced.
    ASSERT_TRUE(p->dependencies) << count;
    EXPECT_EQ(*p->dependencies, expected) << count;
  }
}

// Names and versions with escapes are decoded; reading one map after
// another starts each afresh.
TEST(ParsePackageJson, EscapedNamesAndSeveralMaps) {
  // dependencies appears twice at the top level, which is a duplicate-field error even though the
  // second map is empty; repeated keys inside one map are not.
  auto p = parse_package_json(
      R"({"dependencies": {"a\"b": "^1", "\u0063": "\u00e9"}, "devDependencies": {"c": "2"}, "dependencies": {}})");
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().message, "duplicate field `dependencies` at line 1 column 98");
  p = parse_package_json(
      R"({"dependencies": {"a\"b": "^1", "\u0063": "\u00e9", "c": "3"}, "devDependencies": {"c": "2"}})");
  ASSERT_TRUE(p) << p.error().message;
  EXPECT_EQ(*p->dependencies, (DependencyMap{{"a\"b", "^1"}, {"c", "3"}}));
  EXPECT_EQ(*p->dev_dependencies, (DependencyMap{{"c", "2"}}));
}

// kDependencyKinds lists the four kinds in manifest order, and to_string gives each one its
// package.json key.
TEST(DependencyKind, NamesAndFields) {
  PackageInner p;
  p.dev_dependencies = DependencyMap{{"a", "1"}};
  const char* names[] = {"dependencies", "devDependencies", "peerDependencies", "optionalDependencies"};
  for (size_t i = 0; i < kDependencyKinds.size(); ++i) {
    EXPECT_EQ(to_string(kDependencyKinds[i]), names[i]);
    // dependency_map gives nullptr for a map the manifest does not set, so only devDependencies,
    // at index 1, is non-null.
    EXPECT_EQ(dependency_map(p, kDependencyKinds[i]) != nullptr, i == 1);
  }
  // find_dependency returns a pointer to the version, or nullptr when the name is absent.
  EXPECT_EQ(*find_dependency(*p.dev_dependencies, "a"), "1");
  EXPECT_EQ(find_dependency(*p.dev_dependencies, "b"), nullptr);
}

// npm reads a manifest that begins with a byte order mark.
TEST(PackageJson, ByteOrderMark) {
  auto p = parse_package_json("\xEF\xBB\xBF{\"name\": \"a\"}");
  ASSERT_TRUE(p) << p.error().message;
  EXPECT_EQ(p->name, "a");
  auto twice = parse_package_json("\xEF\xBB\xBF\xEF\xBB\xBF{}");
  ASSERT_FALSE(twice);
  // One mark is dropped before parsing and columns count from after it, so the second mark is
  // reported at column 1.
  EXPECT_EQ(twice.error().message, "expected value at line 1 column 1");
}

}  // namespace
}  // namespace belvik
