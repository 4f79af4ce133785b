// End-to-end tests of --fix: each case under fix_fixtures/ holds the files
// before the run (before/, belvik runs in before/repo) and the exact bytes
// expected after it (after/; absent when nothing may change), together with
// these files:
//   args     the command-line arguments, one per line
//   cwd      another directory of before/ to run in (may be absent)
//   chmod    lines "MODE PATH" (octal, PATH below before/) applied before
//            the run (may be absent)
//   unprivileged   present: the run drops the superuser's privileges, for
//            cases about permissions, which do not bind the superuser
//   file-size-limit   the size in bytes a file may grow to (may be absent)
//   stdout, stderr, status   the expected results
// CI is unset for the run and standard input is not a terminal. The file
// trees are written by hand; BELVIK_UPDATE_SNAPSHOTS=1 records only stdout,
// stderr and status (never while CI is set).
//
// The cases that need a terminal (a question answered, an interruption, a
// directory swapped while belvik waits for an answer) follow, built in code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "belvik_process.h"

namespace {

using namespace belvik_test;

const fs::path kCases = fs::path(BELVIK_FIXTURES_DIR).parent_path() / "fix_fixtures";

// Every file of `expected` is in `written` with the same bytes, and nothing
// else is.
void expect_tree(const std::map<std::string, std::string>& expected,
                 const std::map<std::string, std::string>& written) {
  for (const auto& [name, bytes] : expected) {
    const auto it = written.find(name);
    if (it == written.end())
      ADD_FAILURE() << name << " is missing";
    else
      EXPECT_EQ(it->second, bytes) << "in " << name;
  }
  for (const auto& [name, bytes] : written)
    if (!expected.contains(name)) ADD_FAILURE() << name << " was not expected:\n" << bytes;
}

class FixCase : public ::testing::TestWithParam<std::string> {};

TEST_P(FixCase, WritesExactly) {
  const fs::path source = kCases / GetParam();
  if (!check_snapshot_mode(source)) return;
  Scratch scratch("fix-" + GetParam());
  fs::copy(source / "before", scratch.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const std::string& line : read_lines(source / "chmod")) {
    const size_t space = line.find(' ');
    ASSERT_EQ(::chmod((scratch.path() / line.substr(space + 1)).c_str(),
                      static_cast<mode_t>(std::stoul(line.substr(0, space), nullptr, 8))),
              0)
        << line;
  }

  const std::vector<std::string> cwd = read_lines(source / "cwd");
  const std::vector<std::string> limit = read_lines(source / "file-size-limit");
  belvik_test::Run run{scratch.path() / (cwd.empty() ? "repo" : cwd[0]), read_lines(source / "args"), {}, {}};
  run.unprivileged = fs::exists(source / "unprivileged");
  if (run.unprivileged) {
    const std::string why = unreachable_without_privileges({unprivileged_binary(), run.cwd});
    if (!why.empty()) GTEST_SKIP() << "needs a run without privileges, but " << why;
  }
  if (!limit.empty()) run.file_size_limit = std::stol(limit[0]);
  compare_with_snapshots(source, run_belvik(run));

  const fs::path after = fs::exists(source / "after") ? source / "after" : source / "before";
  expect_tree(read_tree(after), read_tree(scratch.path()));
}

INSTANTIATE_TEST_SUITE_P(Belvik, FixCase, ::testing::ValuesIn(case_names(kCases)),
                         [](const auto& info) { return test_name(info.param); });

// Two dependencies declared at two versions each in packages a and b: two
// questions, and packages/a's unsorted fields fixed before them.
class Conflicts {
 public:
  explicit Conflicts(const std::string& name) : scratch_(name) {
    write_file(
        root() / "package.json",
        "{\n  \"private\": true,\n  \"packageManager\": \"npm@10.0.0\",\n  \"workspaces\": [\"packages/*\"]\n}\n");
    write_file(root() / "packages/a/package.json", kA);
    write_file(root() / "packages/b/package.json", kB);
    write_file(outside() / "a/package.json", kA);
  }
  fs::path root() const { return scratch_.path() / "repo"; }
  fs::path outside() const { return scratch_.path() / "outside"; }
  std::map<std::string, std::string> tree() const { return read_tree(scratch_.path()); }

  static constexpr const char* kA =
      "{\n  \"devDependencies\": {\n    \"zod\": \"1.0.0\",\n    \"react\": \"1.0.0\"\n  }\n}\n";
  static constexpr const char* kB =
      "{\n  \"devDependencies\": {\n    \"react\": \"2.0.0\",\n    \"zod\": \"2.0.0\"\n  }\n}\n";

 private:
  Scratch scratch_;
};

// Drawn once a question waits for its answer, the terminal in raw mode.
constexpr const char* kAsking = "[Enter to select, Esc to skip]";

// Ctrl-C at the second question: the first answer and the fixes staged
// before it are not written; every file stays as it was.
TEST(FixInterrupted, AtTheSecondQuestionNothingIsWritten) {
  Conflicts repo("fix-interrupted");
  const auto before = repo.tree();
  const PtyOutcome got =
      run_in_pty({repo.root(), {"--fix", "--no-install"}, {}, {}}, {{kAsking, "\r"}, {kAsking, "\x03"}});
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 1) << got.output;
  EXPECT_NE(got.output.find("Operation was interrupted by the user"), std::string::npos) << got.output;
  expect_tree(before, repo.tree());
}

// packages/a's directory is checked when its fix is staged. While belvik
// waits for an answer it is swapped for a link to a directory outside the
// root: nothing is written there, nor anywhere else.
TEST(FixSwapped, ADirectorySwappedForALinkGetsNothingWritten) {
  Conflicts repo("fix-swapped");
  const auto swap = [&] {
    fs::rename(repo.root() / "packages/a", repo.root() / "moved-a");
    fs::create_directory_symlink("../../outside/a", repo.root() / "packages/a");
  };
  const PtyOutcome got =
      run_in_pty({repo.root(), {"--fix", "--no-install"}, {}, {}}, {{kAsking, "\r", swap}, {kAsking, "\r"}});
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 1) << got.output;
  EXPECT_NE(got.output.find("its directory was replaced while belvik ran; written: none"), std::string::npos)
      << got.output;
  expect_tree(
      {
          {"outside/a/package.json", Conflicts::kA},
          {"repo/package.json",
           "{\n  \"private\": true,\n  \"packageManager\": \"npm@10.0.0\",\n  \"workspaces\": [\"packages/*\"]\n}\n"},
          {"repo/packages/a", "-> ../../outside/a"},
          {"repo/moved-a/package.json", Conflicts::kA},
          {"repo/packages/b/package.json", Conflicts::kB},
      },
      repo.tree());
}

// A change made while belvik waits for an answer, to a manifest it read
// before asking: the fix writes nothing at all and names the file.
TEST(FixChangedMeanwhile, AManifestEditedDuringTheQuestionStopsTheFix) {
  Conflicts repo("fix-changed-meanwhile");
  const std::string edited = "{\n  \"devDependencies\": {\n    \"zod\": \"1.0.0\",\n    \"react\": \"1.0.1\"\n  }\n}\n";
  const auto edit = [&] { write_file(repo.root() / "packages/a/package.json", edited); };
  auto expected = repo.tree();
  expected["repo/packages/a/package.json"] = edited;
  const PtyOutcome got =
      run_in_pty({repo.root(), {"--fix", "--no-install"}, {}, {}}, {{kAsking, "\r"}, {kAsking, "\r", edit}});
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 1) << got.output;
  EXPECT_NE(got.output.find("\"./packages/a/package.json\" was changed while belvik ran; nothing was written"),
            std::string::npos)
      << got.output;
  expect_tree(expected, repo.tree());
}

// Six manifests that a fix rewrites, all of them: every package moves to
// the root's zod.
class Rewritten {
 public:
  explicit Rewritten(const std::string& name) : scratch_(name) {
    write_file(root() / "package.json",
               "{\n  \"private\": true,\n  \"packageManager\": \"npm@10.0.0\",\n  \"workspaces\": "
               "[\"packages/*\"],\n  \"devDependencies\": {\n    \"zod\": \"^2.0.0\"\n  }\n}\n");
    for (int i = 1; i <= kPackages; ++i)
      write_file(manifest(i), "{\n  \"dependencies\": {\n    \"zod\": \"^1." + std::to_string(i) + ".0\"\n  }\n}\n");
  }
  static constexpr int kPackages = 6;
  fs::path root() const { return scratch_.path() / "repo"; }
  fs::path manifest(int i) const { return root() / ("packages/p" + std::to_string(i)) / "package.json"; }
  std::map<std::string, std::string> tree() const { return read_tree(root()); }
  Outcome fix(const std::string& stop_after = {}, const std::function<void(pid_t)>& when_stopped = {},
              std::vector<int> ignored_signals = {}) const {
    Run run{root(), {"--fix", "--no-install", "--select", "highest"}, {}, {}};
    run.ignored_signals = std::move(ignored_signals);
    if (!stop_after.empty()) run.env.emplace_back("BELVIK_TEST_STOP_AFTER", stop_after);
    return run_belvik(run, when_stopped);
  }

 private:
  Scratch scratch_;
};

// SIGINT or SIGTERM while the fixed files are being written: before the
// first rename nothing changes, from the first rename on every file is
// put in place; either way no temporary file stays, and the process ends
// by the signal, with no report. A signal the process was started to
// ignore (as a shell starts background jobs) changes nothing.
TEST(FixInterrupted, BySignalsWhileWritingFilesAllOldOrAllNew) {
  Rewritten reference("fix-signal-reference");
  const auto old_tree = reference.tree();
  ASSERT_EQ(reference.fix().status, 0);
  const auto new_tree = reference.tree();
  ASSERT_NE(old_tree, new_tree);

  const struct {
    std::string stop_after;
    int signal;
    bool ignored;
    bool all_new;
  } cases[] = {
      {"temporary:1", SIGINT, false, false}, {"temporary:6", SIGTERM, false, false},  // every temporary written, none
                                                                                      // in place
      {"rename:1", SIGINT, false, true},     {"rename:3", SIGTERM, false, true},     {"rename:6", SIGINT, false, true},
      {"temporary:1", SIGINT, true, true},
  };
  for (const auto& c : cases) {
    Rewritten repo("fix-signal");
    const Outcome got = repo.fix(
        c.stop_after, [&](pid_t pid) { kill(pid, c.signal); },
        c.ignored ? std::vector<int>{c.signal} : std::vector<int>{});
    EXPECT_TRUE(got.stopped) << c.stop_after;
    EXPECT_EQ(got.status, c.ignored ? 0 : 128 + c.signal) << c.stop_after << "\n" << got.err;
    // A report only when the run went on to its end.
    EXPECT_EQ(got.out.find("found") != std::string::npos, c.ignored) << c.stop_after << "\n" << got.out;
    EXPECT_EQ(repo.tree(), c.all_new ? new_tree : old_tree) << c.stop_after;
  }
}

// A rename that fails halfway (the next manifest turned into a directory
// meanwhile) ends the fix with the files written and not written named;
// each named file is as said, and no temporary file stays.
TEST(FixInterrupted, AFailedRenameSaysWhatWasWritten) {
  Rewritten reference("fix-rename-reference");
  const auto old_tree = reference.tree();
  ASSERT_EQ(reference.fix().status, 0);
  const auto new_tree = reference.tree();

  Rewritten repo("fix-rename-fails");
  std::string blocked;
  const Outcome got = repo.fix("rename:2", [&](pid_t) {
    // The first manifest not yet in place (temporary files lie beside them).
    for (const auto& [name, bytes] : repo.tree())
      if (name != "package.json" && old_tree.contains(name) && bytes == old_tree.at(name)) {
        blocked = name;
        break;
      }
    fs::remove(repo.root() / blocked);
    write_file(repo.root() / blocked / "keep", "x");
  });
  ASSERT_TRUE(got.stopped);
  ASSERT_FALSE(blocked.empty());
  EXPECT_EQ(got.status, 1);
  // Named as the pass names them, from the working directory.
  const std::string prefix = "Could not write \"./" + blocked + "\": Is a directory (os error 21); written: ";
  const size_t at = got.err.find(prefix);
  ASSERT_NE(at, std::string::npos) << got.err;
  const std::string lists = got.err.substr(at + prefix.size());
  const std::string written = lists.substr(0, lists.find("; not written: "));
  const std::string not_written = lists.substr(lists.find("; not written: "));

  auto tree = repo.tree();
  EXPECT_EQ(tree.erase(blocked + "/keep"), 1u);
  int in_place = 0;
  for (const auto& [name, bytes] : tree) {
    const std::string quoted = "\"./" + name + "\"";
    if (name == "package.json") {
      EXPECT_EQ(bytes, old_tree.at(name));
    } else if (written.find(quoted) != std::string::npos) {
      EXPECT_EQ(bytes, new_tree.at(name)) << name;
      ++in_place;
    } else {
      EXPECT_NE(not_written.find(quoted), std::string::npos) << name << " is named nowhere: " << got.err;
      EXPECT_EQ(bytes, old_tree.at(name)) << name;
    }
  }
  EXPECT_GE(in_place, 2);                       // the two put in place before the stop, and any before the blocked one
  EXPECT_EQ(tree.size(), old_tree.size() - 1);  // no temporary file
}

}  // namespace
