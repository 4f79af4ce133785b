// Where fixes may write: only inside the monorepo root, with symbolic links
// followed to the file that would really be replaced.
#include <gtest/gtest.h>

#include "belvik_process.h"
#include "fixes/target.h"

namespace {

using namespace belvik_test;

TEST(FixTarget, InsideOrOutsideTheRoot) {
  Scratch scratch("target");
  const fs::path root = scratch.path() / "repo";
  write_file(root / "package.json", "{}");
  write_file(root / "packages/a/package.json", "{}");
  write_file(scratch.path() / "outside/package.json", "{}");
  fs::create_directories(root / "packages/new");
  fs::create_symlink("../../../outside/package.json", root / "packages/a/linked.json");
  fs::create_symlink("../outside", root / "escape");
  fs::create_symlink("a/package.json", root / "packages/inner.json");

  struct Case {
    fs::path file;
    const char* resolved;  // below the root; null when refused
  };
  const Case cases[] = {
      {root / "package.json", "package.json"},
      {root / "packages/a/package.json", "packages/a/package.json"},
      {root / "packages/new/package.json", "packages/new/package.json"},  // created
      {root / "packages/inner.json", "packages/a/package.json"},          // a link that stays inside
      {root / "packages/../package.json", "package.json"},
      {root / "packages/a/linked.json", nullptr},               // a link that leads out
      {root / "escape/package.json", nullptr},                  // a linked directory
      {root / "../outside/package.json", nullptr},              // a pattern such as "../x/*"
      {scratch.path() / "repo-sibling/package.json", nullptr},  // a name that only starts like the root
  };
  for (const Case& c : cases) {
    const auto got = belvik::fix_target(root, c.file);
    EXPECT_EQ(got.has_value(), c.resolved != nullptr) << c.file;
    if (got && c.resolved != nullptr) {
      EXPECT_EQ((got->directory / got->name).string(), c.resolved);
    }
    if (!got) {
      EXPECT_EQ(got.error().message, "Refusing to write \"" + c.file.string() +
                                         "\", which leads outside the monorepo root \"" + root.string() + "\"");
    }
  }
  // The root given relatively, as on the command line.
  const fs::path cwd = fs::current_path();
  fs::current_path(root);
  EXPECT_TRUE(belvik::fix_target(".", "./packages/a/package.json"));
  EXPECT_FALSE(belvik::fix_target(".", "./../outside/package.json"));
  EXPECT_TRUE(belvik::fix_target("./", "package.json"));
  fs::current_path(cwd);
}

}  // namespace
