// The fixing session: edits are staged and written only on commit, each file
// reached through a directory opened beneath the root, read-only files left
// alone, and a failed commit naming what was and was not written.
#include "fixes/session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>

#include "belvik_process.h"

namespace belvik {
namespace {

namespace fs = std::filesystem;
using belvik_test::read_file;
using belvik_test::read_tree;
using belvik_test::Scratch;
using belvik_test::write_file;

bool set_private(JsonValue& manifest) {
  manifest.as_object().set("private", JsonValue::boolean(true));
  return true;
}

size_t entries(const fs::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(FixSession, NothingIsWrittenBeforeCommit) {
  Scratch scratch("session-commit");
  const fs::path root = scratch.path();
  const fs::path manifest = root / "package.json";
  write_file(manifest, "{\r\n    \"name\": \"a\",\r\n    \"private\": false\r\n}");
  ::chmod(manifest.c_str(), 0640);
  auto session = FixSession::open(root);
  ASSERT_TRUE(session) << session.error().message;
  auto staged = session->edit_manifest(manifest, set_private);
  ASSERT_TRUE(staged) << staged.error().message;
  EXPECT_TRUE(staged->changed);
  // A second edit of the same file, reached by another path, sees the first.
  auto again = session->edit_manifest(root / "." / "package.json", [](JsonValue& v) {
    EXPECT_TRUE(v.as_object().find("private")->as_bool());
    v.as_object().set("version", JsonValue::string("1.0.0"));
    return true;
  });
  ASSERT_TRUE(again);
  // An edit that changes nothing stages nothing.
  auto unchanged = session->edit_manifest(manifest, [](JsonValue&) { return false; });
  ASSERT_TRUE(unchanged);
  EXPECT_FALSE(unchanged->changed);
  EXPECT_EQ(read_file(manifest), "{\r\n    \"name\": \"a\",\r\n    \"private\": false\r\n}");

  ASSERT_TRUE(session->commit());
  EXPECT_EQ(read_file(manifest),
            "{\r\n    \"name\": \"a\",\r\n    \"private\": true,\r\n    \"version\": \"1.0.0\"\r\n}\r\n");
  struct stat st;
  ASSERT_EQ(::stat(manifest.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(root), 1u);  // no temporary file left
}

TEST(FixSession, ReadAndParseErrors) {
  Scratch scratch("session-errors");
  const fs::path root = scratch.path() / "repo";
  write_file(root / "invalid/package.json", "{\"a\": }");
  write_file(root / "binary/package.json", "{\"a\": \"\xff\"}");
  write_file(scratch.path() / "outside/package.json", "{}");
  auto session = FixSession::open(root);
  ASSERT_TRUE(session);
  const auto cannot_read = [&](const char* file, const std::string& why) {
    return "Cannot read \"" + (root / file).string() + "\": " + why;
  };
  const struct {
    fs::path file;
    std::string message;
  } cases[] = {
      {root / "missing/package.json", cannot_read("missing/package.json", "No such file or directory (os error 2)")},
      {root / "package.json", cannot_read("package.json", "No such file or directory (os error 2)")},
      {root / "invalid/package.json",
       "Error while parsing \"" + (root / "invalid/package.json").string() + "\": expected value at line 1 column 7"},
      {root / "binary/package.json",
       cannot_read("binary/package.json", "stream did not contain valid UTF-8 at line 1 column 8")},
      {root / "../outside/package.json", "Refusing to write \"" + (root / "../outside/package.json").string() +
                                             "\", which leads outside the monorepo root \"" + root.string() + "\""},
  };
  for (const auto& c : cases) {
    auto staged = session->edit_manifest(c.file, set_private);
    ASSERT_FALSE(staged) << c.file;
    EXPECT_EQ(staged.error().message, c.message) << c.file;
  }
}

// A symbolic link in the manifest's place is followed to the file it names,
// which is the one replaced; the link stays.
TEST(FixSession, FollowsALinkToItsTarget) {
  Scratch scratch("session-link");
  const fs::path root = scratch.path();
  write_file(root / "real/package.json", "{}\n");
  fs::create_symlink("real/package.json", root / "package.json");
  auto session = FixSession::open(root);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->edit_manifest(root / "package.json", set_private));
  ASSERT_TRUE(session->commit());
  EXPECT_TRUE(fs::is_symlink(root / "package.json"));
  EXPECT_EQ(read_file(root / "real/package.json"), "{\n\"private\": true\n}\n");
  EXPECT_EQ(entries(root / "real"), 1u);
}

// A new file is created, never put over one that is there: the same text
// needs nothing more, another text is left alone.
TEST(FixSession, CreatesWithoutOverwriting) {
  Scratch scratch("session-create");
  const fs::path root = scratch.path();
  write_file(root / "same/package.json", "{}");
  write_file(root / "other/package.json", "{\"name\": \"mine\"}");
  fs::create_directories(root / "new");
  auto session = FixSession::open(root);
  ASSERT_TRUE(session);
  auto created = session->create_file(root / "new/package.json", "{}");
  ASSERT_TRUE(created);
  EXPECT_TRUE(created->changed);
  EXPECT_TRUE(session->create_file(root / "new/package.json", "{}")->changed);  // matched twice
  EXPECT_TRUE(session->create_file(root / "same/package.json", "{}")->changed);
  EXPECT_FALSE(session->create_file(root / "other/package.json", "{}")->changed);
  EXPECT_FALSE(fs::exists(root / "new/package.json"));
  ASSERT_TRUE(session->commit());
  EXPECT_EQ(read_file(root / "new/package.json"), "{}");
  EXPECT_EQ(read_file(root / "other/package.json"), "{\"name\": \"mine\"}");
}

// A manifest without any write permission is the author's choice: it is not
// fixed, whoever runs belvik, and the outcome says why.
TEST(FixSession, ReadOnlyManifestsAreNotFixed) {
  Scratch scratch("session-read-only");
  const fs::path root = scratch.path();
  write_file(root / "a/package.json", "{}\n");
  write_file(root / "b/package.json", "{}\n");
  ::chmod((root / "a/package.json").c_str(), 0444);
  auto session = FixSession::open(root);
  ASSERT_TRUE(session);
  // Both or neither: with one of them read-only, neither is staged.
  auto staged = session->edit_manifests({root / "b/package.json", root / "a/package.json"}, set_private);
  ASSERT_TRUE(staged) << staged.error().message;
  EXPECT_FALSE(staged->changed);
  EXPECT_EQ(staged->not_fixed, (root / "a/package.json").string() + " is read-only");
  auto why = session->why_not_writable({root / "b/package.json", root / "a/package.json"});
  ASSERT_TRUE(why);
  EXPECT_EQ(*why, staged->not_fixed);
  ASSERT_TRUE(session->commit());
  EXPECT_EQ(read_file(root / "a/package.json"), "{}\n");
  EXPECT_EQ(read_file(root / "b/package.json"), "{}\n");
}

// A directory whose permissions forbid a new file beside the manifest: the
// manifest is not fixed. Without privileges, since the superuser's writes
// are not held back by a directory's permission bits.
TEST(FixSession, ReadOnlyDirectoryIsNotFixed) {
  Scratch scratch("session-read-only-dir");
  const fs::path root = scratch.path();
  write_file(root / "a/package.json", "{}\n");
  ::chmod((root / "a/package.json").c_str(), 0666);
  // Readable and searchable by everyone, writable by no one but root.
  ::chmod((root / "a").c_str(), 0555);
  const std::string outcome = belvik_test::run_unprivileged([&] {
    auto session = FixSession::open(root);
    if (!session) return "open: " + session.error().message;
    auto staged = session->edit_manifest(root / "a/package.json", set_private);
    if (!staged) return "edit: " + staged.error().message;
    if (Status s = session->commit(); !s) return "commit: " + s.error().message;
    return std::string(staged->changed ? "changed" : "unchanged") + ": " + staged->not_fixed;
  });
  EXPECT_EQ(outcome, "unchanged: " + (root / "a").string() + " is not writable");
  EXPECT_EQ(read_file(root / "a/package.json"), "{}\n");
  EXPECT_EQ(entries(root / "a"), 1u);
}

// The directory was checked when the edit was staged; swapped for a link to
// somewhere outside the root afterwards, or for another directory, it gets
// nothing written, and neither does anything else.
TEST(FixSession, ASwappedDirectoryGetsNothingWritten) {
  Scratch scratch("session-swap");
  const fs::path root = scratch.path() / "repo";
  write_file(root / "package.json", "{}\n");
  write_file(root / "packages/a/package.json", "{}\n");
  write_file(root / "packages/b/package.json", "{}\n");
  write_file(scratch.path() / "outside/a/package.json", "{}\n");
  auto session = FixSession::open(root);
  ASSERT_TRUE(session);
  for (const char* file : {"package.json", "packages/a/package.json", "packages/b/package.json"})
    ASSERT_TRUE(session->edit_manifest(root / file, set_private));
  fs::rename(root / "packages/a", root / "moved-a");
  fs::create_directory_symlink("../../outside/a", root / "packages/a");
  fs::rename(root / "packages/b", root / "moved-b");
  fs::create_directory(root / "packages/b");
  const auto before = read_tree(scratch.path());

  const Status committed = session->commit();
  ASSERT_FALSE(committed);
  const std::string a = (root / "packages/a/package.json").string();
  EXPECT_EQ(committed.error().message,
            "Could not write \"" + a + "\": its directory was replaced while belvik ran; nothing was written");
  EXPECT_EQ(read_tree(scratch.path()), before);
  // A new session follows the link, finds it outside and refuses.
  auto later = FixSession::open(root);
  ASSERT_TRUE(later);
  EXPECT_FALSE(later->edit_manifest(root / "packages/a/package.json", set_private));
}

// Every new text is written beside its file before any file is replaced: a
// write that fails (here at the file size limit) leaves every file as it
// was, and no temporary file.
TEST(FixSession, AFailedWriteWritesNothing) {
  Scratch scratch("session-full");
  const fs::path root = scratch.path();
  write_file(root / "package.json", "{}\n");
  write_file(root / "big/package.json", "{}\n");
  auto session = FixSession::open(root);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->edit_manifest(root / "package.json", set_private));
  ASSERT_TRUE(session->edit_manifest(root / "big/package.json", [](JsonValue& v) {
    v.as_object().set("padding", JsonValue::string(std::string(4096, 'x')));
    return true;
  }));

  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Status committed = session->commit();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().message, "Could not write \"" + (root / "big/package.json").string() +
                                           "\": File too large (os error 27); nothing was written");
  EXPECT_EQ(read_tree(root),
            (std::map<std::string, std::string>{{"package.json", "{}\n"}, {"big/package.json", "{}\n"}}));
}

// A file changed after the pass read it (or, for a new one, created
// meanwhile) is not overwritten: the commit writes nothing at all, leaves no
// temporary file, and names every such file.
TEST(FixSession, FilesChangedSinceTheyWereReadStopTheCommit) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> change;  // of the manifest at the path
  } cases[] = {
      // Same size, same inode, and likely the same time stamps.
      {"edited in place", [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::in) << "[]"; }},
      {"replaced by a rename",
       [](const fs::path& p) {
         write_file(p.string() + ".new", "{}\n");
         fs::rename(p.string() + ".new", p);
       }},
      {"removed", [](const fs::path& p) { fs::remove(p); }},
      {"turned into a directory",
       [](const fs::path& p) {
         fs::remove(p);
         write_file(p / "keep", "x");
       }},
      {"turned into a link",
       [](const fs::path& p) {
         fs::rename(p, p.string() + ".old");
         fs::create_symlink("package.json.old", p);
       }},
  };
  for (const auto& c : cases) {
    Scratch scratch("session-changed");
    const fs::path root = scratch.path();
    for (const char* dir : {"a", "b", "c"}) write_file(root / dir / "package.json", "{}\n");
    fs::create_directories(root / "d");
    auto session = FixSession::open(root);
    ASSERT_TRUE(session);
    for (const char* dir : {"a", "b", "c"})
      ASSERT_TRUE(session->edit_manifest(root / dir / "package.json", set_private));
    ASSERT_TRUE(session->create_file(root / "d/package.json", "{}\n"));
    c.change(root / "b/package.json");
    write_file(root / "d/package.json", "{\"name\": \"mine\"}\n");
    const auto before = read_tree(root);

    const Status committed = session->commit();
    ASSERT_FALSE(committed) << c.name;
    EXPECT_EQ(committed.error().message, "2 files were changed while belvik ran; nothing was written:\n  \"" +
                                             (root / "b/package.json").string() + "\"\n  \"" +
                                             (root / "d/package.json").string() + "\"")
        << c.name;
    EXPECT_EQ(read_tree(root), before) << c.name;
  }
}

// Thousands of changed files (a branch checked out while belvik waited)
// make a short error: the first ten, one a line, and how many more.
TEST(FixSession, ManyChangedFilesAreCounted) {
  Scratch scratch("session-many-changed");
  const fs::path root = scratch.path();
  auto session = FixSession::open(root);
  ASSERT_TRUE(session);
  std::string expected = "25 files were changed while belvik ran; nothing was written:";
  for (int i = 10; i < 35; ++i) {
    const fs::path manifest = root / std::to_string(i) / "package.json";
    write_file(manifest, "{}\n");
    ASSERT_TRUE(session->edit_manifest(manifest, set_private));
    write_file(manifest, "[]\n");
    if (i < 20) expected += "\n  \"" + manifest.string() + "\"";
  }
  const Status committed = session->commit();
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().message, expected + "\n  and 15 more");
}

// While another process holds the lock of the root, a commit writes nothing
// and says so; the lock is the root's own, whatever path leads to it, and
// each commit lets go of it.
TEST(FixSession, OneCommitAtATime) {
  Scratch scratch("session-lock");
  const fs::path root = scratch.path() / "repo";
  write_file(root / "a/package.json", "{}\n");
  fs::create_directory_symlink("repo", scratch.path() / "link");
  const auto before = read_tree(root);
  auto session = FixSession::open(scratch.path() / "link");
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->edit_manifest(scratch.path() / "link/a/package.json", set_private));

  belvik::FileDescriptor other(::open(root.c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0);
  const Status refused = session->commit();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Cannot lock the monorepo root \"" + (scratch.path() / "link").string() +
                                         "\": another belvik run is writing its fixes there; nothing was written");
  EXPECT_EQ(read_tree(root), before);

  other = belvik::FileDescriptor();
  ASSERT_TRUE(session->commit());
  EXPECT_EQ(read_file(root / "a/package.json"), "{\n\"private\": true\n}\n");
  // Let go of: another process may take it now.
  other = belvik::FileDescriptor(::open(root.c_str(), O_RDONLY | O_DIRECTORY));
  EXPECT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0);
}

// Two manifests that are hard links of one file: the rename over the first
// changes that file's link count and change time, which is no change to
// the second.
TEST(FixSession, HardLinkedManifestsAreBothWritten) {
  Scratch scratch("session-hard-links");
  const fs::path root = scratch.path();
  write_file(root / "a/package.json", "{}\n");
  fs::create_directories(root / "b");
  fs::create_hard_link(root / "a/package.json", root / "b/package.json");
  auto session = FixSession::open(root);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->edit_manifest(root / "a/package.json", set_private));
  ASSERT_TRUE(session->edit_manifest(root / "b/package.json", [](JsonValue& v) {
    v.as_object().set("name", JsonValue::string("b"));
    return true;
  }));
  const Status committed = session->commit();
  ASSERT_TRUE(committed) << committed.error().message;
  EXPECT_EQ(read_tree(root), (std::map<std::string, std::string>{{"a/package.json", "{\n\"private\": true\n}\n"},
                                                                 {"b/package.json", "{\n\"name\": \"b\"\n}\n"}}));
}

// Unchanged files, and a new file whose place is still free, are written.
TEST(FixSession, UnchangedFilesAreWritten) {
  Scratch scratch("session-unchanged");
  const fs::path root = scratch.path();
  write_file(root / "a/package.json", "{}\n");
  fs::create_directories(root / "b");
  auto session = FixSession::open(root);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->edit_manifest(root / "a/package.json", set_private));
  ASSERT_TRUE(session->create_file(root / "b/package.json", "{}\n"));
  // Touched but not changed: the bytes decide.
  fs::last_write_time(root / "a/package.json", fs::file_time_type::clock::now() + std::chrono::hours(1));
  ASSERT_TRUE(session->commit());
  EXPECT_EQ(read_tree(root), (std::map<std::string, std::string>{{"a/package.json", "{\n\"private\": true\n}\n"},
                                                                 {"b/package.json", "{}\n"}}));
}

}  // namespace
}  // namespace belvik
