// Pattern expansion over a small directory tree.
#include "collect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "belvik_process.h"

namespace fs = std::filesystem;

namespace belvik {
namespace {

class CollectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("belvik-collect-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* dir : {"packages/app-web/src/deep", "packages/app-api", "packages/lib/src", "packages/legacy",
                            "packages/legacy-tools", "packages/.hidden/inner", "packages/empty", "app-root", "other",
                            "packages/lib/node_modules/dep"})
      fs::create_directories(root_ / dir);
    for (const char* file : {"packages/app-web/f", "packages/app-api/f", "packages/lib/f", "packages/legacy/f",
                             "packages/legacy-tools/f", "packages/.hidden/f", "packages/file", "app-root/f"})
      std::ofstream(root_ / file) << "x";
    fs::create_directory_symlink(root_ / "packages/lib", root_ / "packages/link");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Matched directories relative to the root ("~" after those reached
  // through "**"), then "|", then the unmatched patterns; both sorted, since
  // listings come in file system order.
  std::string expand(const std::vector<std::string>& patterns) {
    std::vector<std::string> matched, unmatched;
    const std::string prefix = root_.native() + "/";
    auto fatal = expand_patterns(root_, patterns, unmatched, [&](const Match& match) -> std::optional<Fatal> {
      std::string text = match.dir.native();
      if (text.starts_with(prefix)) text.erase(0, prefix.size());
      matched.push_back(text + (match.under_globstar ? "~" : ""));
      return std::nullopt;
    });
    EXPECT_FALSE(fatal.has_value());
    std::sort(matched.begin(), matched.end());
    std::sort(unmatched.begin(), unmatched.end());
    std::string out;
    for (const auto& m : matched) out += m + " ";
    out += "|";
    for (const auto& u : unmatched) out += " " + u;
    return out;
  }

  fs::path root_;
};

TEST_F(CollectTest, Patterns) {
  const struct {
    std::vector<std::string> patterns;
    const char* expected;
  } cases[] = {
      // Listings take directories only, not symbolic links; hidden and empty
      // directories are filtered later, when each directory is loaded.
      {{"packages/*"},
       "packages/.hidden packages/app-api packages/app-web packages/empty packages/legacy packages/legacy-tools "
       "packages/lib |"},
      // "**" is any depth, the directory itself included; never into hidden
      // directories or node_modules, never through a symbolic link.
      {{"packages/**"},
       "packages/app-api~ packages/app-web/src/deep~ packages/app-web/src~ packages/app-web~ packages/empty~ "
       "packages/legacy-tools~ packages/legacy~ packages/lib/src~ packages/lib~ packages~ |"},
      {{"packages/**/src"}, "packages/app-web/src~ packages/lib/src~ |"},
      {{"packages/**", "!packages/lib"},
       "packages/app-api~ packages/app-web/src/deep~ packages/app-web/src~ packages/app-web~ packages/empty~ "
       "packages/legacy-tools~ packages/legacy~ packages/lib/src~ packages~ |"},
      {{"missing/**", "missing/**/x"}, "| missing/** missing/**/x"},
      // Glob syntax that is not expanded neither matches nor is unmatched.
      {{"packages/{app-web,lib}", "packages/[l]ib", "packages/[al]*", "*/src", "packages/*/src/*/x", "pack?ges/*",
        "packages/+(lib)", "packages/**/src/*/x"},
       "|"},
      {{"packages/app-*"}, "packages/app-api packages/app-web |"},
      {{"app-*"}, "app-root |"},
      // A negated pattern excludes by prefix, wherever it stands.
      {{"packages/*", "!packages/legacy"},
       "packages/.hidden packages/app-api packages/app-web packages/empty packages/lib |"},
      {{"!packages/legacy*", "packages/*"},
       "packages/.hidden packages/app-api packages/app-web packages/empty packages/lib |"},
      // ...but not a literal pattern.
      {{"packages/legacy", "!packages/legacy"}, "packages/legacy |"},
      // A literal symbolic link is followed.
      {{"packages/link"}, "packages/link |"},
      // An inner wildcard follows symbolic links; each subdirectory without
      // the tail is an unmatched pattern of its own.
      {{"packages/*/src"},
       "packages/app-web/src packages/lib/src packages/link/src | packages/.hidden/src packages/app-api/src "
       "packages/empty/src packages/legacy-tools/src packages/legacy/src"},
      {{"missing", "missing/*", "missing/*/x", "packages/file"}, "| missing missing/* missing/*/x packages/file"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.patterns), c.expected) << c.patterns[0];
}

// A listing that fails for any reason but "not found" ends the pass with an
// error naming the directory; a manifest that cannot be looked at is not a
// missing one. Without privileges: the superuser lists every directory.
TEST_F(CollectTest, UnreadableDirectoriesAreErrors) {
  fs::create_directories(root_ / "locked/inner");
  fs::create_directories(root_ / "packages/secret");
  ::chmod((root_ / "locked").c_str(), 0);
  ::chmod((root_ / "packages/secret").c_str(), 0);
  const std::string outcome = belvik_test::run_unprivileged([&] {
    std::string out;
    for (const std::vector<std::string>& patterns :
         std::vector<std::vector<std::string>>{{"locked/*"}, {"locked/*/x"}, {"locked/inner"}, {"locked/**"}}) {
      std::vector<std::string> unmatched;
      auto fatal = expand_patterns(root_, patterns, unmatched, [](const Match&) { return std::optional<Fatal>(); });
      out += patterns[0] + ": " + (fatal ? fatal->context + ": " + fatal->detail : "no error") + "\n";
    }
    auto package = load_package(root_ / "packages/secret");
    out += "load: " + (package ? std::string("loaded") : package.error().message) + "\n";
    return out;
  });
  ::chmod((root_ / "locked").c_str(), 0755);
  ::chmod((root_ / "packages/secret").c_str(), 0755);
  const std::string locked = "\"" + (root_ / "locked").string() + "\"";
  const std::string denied = ": Permission denied (os error 13)";
  EXPECT_EQ(outcome, "locked/*: Failed to collect packages: Cannot list " + locked + denied +
                         "\n"
                         "locked/*/x: Failed to collect packages: Cannot list " +
                         locked + denied +
                         "\n"
                         "locked/inner: Failed to collect packages: Cannot list \"" +
                         (root_ / "locked/inner").string() + "\"" + denied +
                         "\n"
                         "locked/**: Failed to collect packages: Cannot list " +
                         locked + denied +
                         "\n"
                         "load: Cannot read \"" +
                         (root_ / "packages/secret/package.json").string() + "\"" + denied + "\n");
}

TEST_F(CollectTest, SkippedDirectories) {
  EXPECT_TRUE(is_hidden_directory(root_ / "packages/.hidden"));
  EXPECT_TRUE(is_hidden_directory(root_ / "packages/.hidden/"));
  EXPECT_FALSE(is_hidden_directory(root_ / "packages/lib"));
  EXPECT_FALSE(is_hidden_directory(root_ / "packages/lib/."));
  EXPECT_FALSE(is_hidden_directory(root_ / ".."));
  EXPECT_TRUE(is_empty_directory(root_ / "packages/empty"));
  EXPECT_TRUE(is_empty_directory(root_ / "packages/empty/"));
  EXPECT_FALSE(is_empty_directory(root_ / "packages/lib"));
  EXPECT_FALSE(is_empty_directory(root_ / "missing"));  // cannot be listed: loaded, then reported
}

// The manifest is looked for beside the directory's own path text; the
// empty path names no directory, even where the working directory holds a
// manifest.
TEST_F(CollectTest, LoadPackageMessages) {
  std::ofstream(root_ / "packages/lib/package.json") << R"({"name": "lib"})";
  std::ofstream(root_ / "packages/app-web/package.json") << "{\n  \"name\": 1\n}";
  std::ofstream(root_ / "package.json") << "{}";
  struct Case {
    std::string dir;
    LoadError::Kind kind;
    std::string message;  // empty: loads
  } cases[] = {
      {"packages/lib", {}, ""},
      {"packages/lib/", {}, ""},
      {"packages/app-web", LoadError::Kind::invalid,
       "Error while parsing \"packages/app-web/package.json\": invalid type: integer `1`, expected a string at line 2 "
       "column 11"},
      {"packages/app-api", LoadError::Kind::manifest_missing, "`package.json` not found in \"packages/app-api\""},
      {"packages/file", LoadError::Kind::not_a_directory, "Path \"packages/file\" is not a directory"},
      {"", LoadError::Kind::not_a_directory, "Path \"\" is not a directory"},
  };
  const fs::path previous = fs::current_path();
  fs::current_path(root_);
  for (const Case& c : cases) {
    auto package = load_package(c.dir);
    if (c.message.empty()) {
      ASSERT_TRUE(package) << c.dir << ": " << package.error().message;
      EXPECT_EQ(package->path.native(), c.dir);
      EXPECT_EQ(package->inner.name, "lib");
    } else {
      ASSERT_FALSE(package) << c.dir;
      EXPECT_EQ(package.error().kind, c.kind) << c.dir;
      EXPECT_EQ(package.error().message, c.message) << c.dir;
    }
  }
  fs::current_path(previous);
}

// A workspace large enough to be loaded on several threads comes out as if
// each directory had been loaded when matched: packages in listing order,
// directories without a manifest reported in that order, hidden and empty
// ones skipped, and the first invalid manifest in listing order ending the
// pass.
TEST_F(CollectTest, LargeWorkspacesKeepTheOrderOfTheListing) {
  const fs::path big = root_ / "big";
  for (int i = 0; i < 600; ++i) {
    const std::string name = "p" + std::to_string(i);
    fs::create_directories(big / "packages" / name);
    if (i % 97 == 5) {
      std::ofstream(big / "packages" / name / "README") << "x";  // no manifest
    } else if (i % 101 != 7) {                                   // otherwise empty
      std::ofstream(big / "packages" / name / "package.json") << "{\"name\": \"" << name << "\"}";
    }
  }
  fs::create_directories(big / "packages/.hidden");
  std::ofstream(big / "packages/.hidden/package.json") << "not json";

  // The order in which the directories are matched.
  std::vector<std::string> order;
  std::vector<std::string> unmatched;
  expand_patterns(big, {"packages/*"}, unmatched, [&](const Match& match) -> std::optional<Fatal> {
    order.push_back(match.dir.filename().native());
    return std::nullopt;
  });
  std::vector<std::string> expected_names, expected_missing;
  for (const std::string& name : order) {
    if (name == ".hidden") continue;
    const int i = std::stoi(name.substr(1));
    if (i % 97 == 5)
      expected_missing.push_back("big/packages/" + name);
    else if (i % 101 != 7)
      expected_names.push_back(name);
  }

  const fs::path previous = fs::current_path();
  fs::current_path(root_);
  Collected collected;
  auto fatal = collect_packages("big", {"packages/*"}, false, collected);
  EXPECT_FALSE(fatal.has_value()) << fatal->detail;
  std::vector<std::string> names;
  for (const Package& package : collected.packages) names.push_back(package.inner.name.value_or("?"));
  EXPECT_EQ(names, expected_names);
  ASSERT_EQ(collected.issues.size(), expected_missing.size());
  for (size_t i = 0; i < expected_missing.size(); ++i)
    EXPECT_EQ(collected.issues[i]->message(), "   " + expected_missing[i] + "/package.json doesn't exist.");

  // Two invalid manifests: the one matched first is reported.
  std::ofstream(big / "packages/p300/package.json") << "{";
  std::ofstream(big / "packages/p40/package.json") << "[";
  const auto first =
      std::find_if(order.begin(), order.end(), [](const std::string& n) { return n == "p300" || n == "p40"; });
  ASSERT_NE(first, order.end());
  Collected failed;
  fatal = collect_packages("big", {"packages/*"}, false, failed);
  fs::current_path(previous);
  ASSERT_TRUE(fatal.has_value());
  EXPECT_EQ(fatal->context, "Failed to collect package");
  EXPECT_EQ(fatal->detail, "Error while parsing \"big/packages/" + *first + "/package.json\": " +
                               (*first == "p300" ? "EOF while parsing an object" : "EOF while parsing a list") +
                               " at line 1 column 1");
}

TEST(PositivePatterns, NegatedPatternsBecomeExclusions) {
  std::vector<std::string> exclusions;
  const auto positive = positive_patterns({"a/*", "!!b/*", "!c/", "!d//**", "e"}, ".", exclusions);
  EXPECT_EQ(positive, (std::vector<std::string>{"a/*", "e"}));
  EXPECT_EQ(exclusions, (std::vector<std::string>{"./b", "./c/", "./d"}));
}

}  // namespace
}  // namespace belvik
