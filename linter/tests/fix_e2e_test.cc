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
  EXPECT_NE(got.output.find("its directory was replaced while belvik ran; nothing was written"), std::string::npos)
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

// The same for a manifest the pass read and no fix writes: the answers
// rest on it (read while another run renamed files, it may hold half of
// that run's answer), so the fix writes nothing and names it.
TEST(FixChangedMeanwhile, AManifestReadButNotWrittenStopsTheFixToo) {
  Conflicts repo("fix-read-changed-meanwhile");
  write_file(repo.root() / "packages/c/package.json", "{\n  \"name\": \"c\"\n}\n");
  const std::string edited = "{\n  \"name\": \"c\",\n  \"devDependencies\": {\n    \"zod\": \"3.0.0\"\n  }\n}\n";
  const auto edit = [&] { write_file(repo.root() / "packages/c/package.json", edited); };
  auto expected = repo.tree();
  expected["repo/packages/c/package.json"] = edited;
  const PtyOutcome got =
      run_in_pty({repo.root(), {"--fix", "--no-install"}, {}, {}}, {{kAsking, "\r"}, {kAsking, "\r", edit}});
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 1) << got.output;
  EXPECT_NE(got.output.find("\"./packages/c/package.json\" was changed while belvik ran; nothing was written"),
            std::string::npos)
      << got.output;
  expect_tree(expected, repo.tree());
}

// Manifests that a fix rewrites, all of them: every package moves to the
// root's zod with `--select highest`, the root and every package to the
// lowest zod with `--select lowest`. Either answer leaves nothing for the
// other to fix. `padding` spaces in each package's manifest are not written
// back.
class Rewritten {
 public:
  explicit Rewritten(const std::string& name, int packages = 6, size_t padding = 0)
      : scratch_(name), packages_(packages) {
    write_file(root() / "package.json",
               "{\n  \"private\": true,\n  \"packageManager\": \"npm@10.0.0\",\n  \"workspaces\": "
               "[\"packages/*\"],\n  \"devDependencies\": {\n    \"zod\": \"^2.0.0\"\n  }\n}\n");
    for (int i = 1; i <= packages; ++i)
      write_file(manifest(i), "{\n  \"dependencies\": {\n    \"zod\": \"^1." + std::to_string(i) + ".0\"\n  }" +
                                  std::string(padding, ' ') + "\n}\n");
  }
  fs::path root() const { return scratch_.path() / "repo"; }
  fs::path manifest(int i) const { return root() / ("packages/p" + std::to_string(i)) / "package.json"; }
  int packages() const { return packages_; }
  std::map<std::string, std::string> tree() const { return read_tree(root()); }
  Run run(const std::string& select = "highest", const std::string& stop_after = {}) const {
    Run run{root(), {"--fix", "--no-install", "--select", select}, {}, {}};
    if (!stop_after.empty()) run.env.emplace_back("BELVIK_TEST_STOP_AFTER", stop_after);
    return run;
  }
  Outcome fix(const std::string& stop_after = {}, const std::function<void(pid_t)>& when_stopped = {},
              std::vector<int> ignored_signals = {}) const {
    Run r = run("highest", stop_after);
    r.ignored_signals = std::move(ignored_signals);
    return run_belvik(r, when_stopped);
  }

 private:
  Scratch scratch_;
  int packages_;
};

// The trees each answer leaves, from a repository like `Rewritten(name,
// packages)`.
struct Answers {
  std::map<std::string, std::string> old_tree, highest, lowest;
  explicit Answers(int packages = 6) {
    for (const char* select : {"highest", "lowest"}) {
      Rewritten repo(std::string("fix-answer-") + select, packages);
      old_tree = repo.tree();
      const Outcome got = run_belvik(repo.run(select));
      EXPECT_EQ(got.status, 0) << got.err;
      (select == std::string("highest") ? highest : lowest) = repo.tree();
    }
    EXPECT_NE(highest, old_tree);
    EXPECT_NE(lowest, old_tree);
    EXPECT_NE(highest, lowest);
  }
};

// The manifests of `now` that still hold their text of `old_tree`: those
// not yet renamed.
std::vector<std::string> not_yet_written(const std::map<std::string, std::string>& old_tree,
                                         const std::map<std::string, std::string>& now) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : now)
    if (name != "package.json" && old_tree.contains(name) && bytes == old_tree.at(name)) names.push_back(name);
  return names;
}

// SIGINT, SIGTERM or SIGHUP while the fixed files are being written: before the
// first rename nothing changes, from the first rename on every file is
// put in place; either way no temporary file stays, and the process ends
// by the signal, with no report. A signal the process was started to
// ignore (as a shell starts background jobs) changes nothing.
TEST(FixInterrupted, BySignalsWhileWritingFilesAllOldOrAllNew) {
  const Answers answers;
  const auto& old_tree = answers.old_tree;
  const auto& new_tree = answers.highest;

  const struct {
    std::string stop_after;
    int signal;
    bool ignored;
    bool all_new;
  } cases[] = {
      // temporary:6 is every temporary written, none in place.
      {"temporary:1", SIGINT, false, false}, {"temporary:6", SIGTERM, false, false},
      {"rename:1", SIGINT, false, true},     {"rename:3", SIGTERM, false, true},
      {"rename:6", SIGINT, false, true},     {"temporary:1", SIGINT, true, true},
      {"temporary:3", SIGHUP, false, false}, {"rename:2", SIGHUP, false, true},
      {"temporary:6", SIGHUP, true, true},
  };
  for (const auto& c : cases) {
    Rewritten repo("fix-signal");
    const Outcome got = repo.fix(
        c.stop_after, [&](pid_t pid) { kill(pid, c.signal); },
        c.ignored ? std::vector<int>{c.signal} : std::vector<int>{});
    const std::string row = c.stop_after + " " + strsignal(c.signal) + (c.ignored ? " (ignored)" : "");
    EXPECT_TRUE(got.stopped) << row;
    EXPECT_EQ(got.status, c.ignored ? 0 : 128 + c.signal) << row << "\n" << got.err;
    // A report only when the run went on to its end.
    EXPECT_EQ(got.out.find("found") != std::string::npos, c.ignored) << row << "\n" << got.out;
    EXPECT_EQ(repo.tree(), c.all_new ? new_tree : old_tree) << row;
  }
}

// A manifest changed while the renames go on (here stopped after the
// second), after the check that every file is as read: its rename is not
// made, the renames made are put back, and the error names it. The change
// stays, every other manifest is as it was, and no temporary file is left.
TEST(FixChangedMeanwhile, AChangeDuringTheRenamesPutsBackThoseMade) {
  const Answers answers;
  const struct {
    const char* name;
    std::function<void(const fs::path&)> change;  // of the manifest at the path
  } cases[] = {
      {"edited in place", [](const fs::path& p) { write_file(p, "{\"name\": \"mine\"}\n"); }},
      {"saved by a rename",
       [](const fs::path& p) {
         write_file(p.string() + ".new", "{\"name\": \"mine\"}\n");
         fs::rename(p.string() + ".new", p);
       }},
      {"swapped for a link",
       [](const fs::path& p) {
         fs::rename(p, p.parent_path() / "mine.json");
         fs::create_symlink("mine.json", p);
       }},
      {"removed", [](const fs::path& p) { fs::remove(p); }},
      {"turned into a directory",
       [](const fs::path& p) {
         fs::remove(p);
         write_file(p / "keep", "x");
       }},
      {"given another mode", [](const fs::path& p) { fs::permissions(p, fs::perms(0600)); }},
  };
  for (const auto& c : cases) {
    Rewritten repo("fix-renames-changed");
    std::string changed;
    const Outcome got = run_belvik(repo.run("highest", "rename:2"), [&](pid_t) {
      const std::vector<std::string> waiting = not_yet_written(answers.old_tree, repo.tree());
      if (waiting.empty()) return;
      changed = waiting[0];
      c.change(repo.root() / changed);
    });
    ASSERT_FALSE(changed.empty()) << c.name;
    EXPECT_EQ(got.status, 1) << c.name << "\n" << got.err;
    EXPECT_NE(got.err.find("\"./" + changed +
                           "\" was changed while belvik ran; the files written before it were put back as they were"),
              std::string::npos)
        << c.name << "\n"
        << got.err;
    Rewritten expected("fix-renames-expected");
    c.change(expected.root() / changed);
    EXPECT_EQ(repo.tree(), expected.tree()) << c.name;
    struct stat now {
    }, wanted{};
    ::lstat((repo.root() / changed).c_str(), &now);
    ::lstat((expected.root() / changed).c_str(), &wanted);
    EXPECT_EQ(now.st_mode, wanted.st_mode) << c.name;
  }
}

// Should a file written before the change not go back (here its old text,
// padded, is past a file size limit that the new one fits), the error
// lists the files that keep the new text and those that do not, one a
// line, the first ten of each and how many more; each is as said.
TEST(FixChangedMeanwhile, FilesThatCannotBePutBackAreListed) {
  Rewritten repo("fix-put-back-fails", 15, 2000);
  const auto old_tree = repo.tree();
  belvik_test::Run run = repo.run("highest", "rename:2");
  run.file_size_limit = 1024;
  // Every manifest not yet renamed is changed, so the next rename stops.
  std::map<std::string, std::string> renamed;
  std::vector<std::string> changed;
  const Outcome got = run_belvik(run, [&](pid_t) {
    const auto now = repo.tree();
    for (const auto& [name, bytes] : now)
      if (old_tree.contains(name) && bytes != old_tree.at(name)) renamed[name] = bytes;
    changed = not_yet_written(old_tree, now);
    for (const std::string& name : changed) write_file(repo.root() / name, "{}\n");
  });
  ASSERT_EQ(renamed.size(), 2u);
  ASSERT_EQ(changed.size(), 13u);
  EXPECT_EQ(got.status, 1);

  // The lines of the error after its first.
  std::vector<std::string> lines;
  std::istringstream err(got.err);
  for (std::string line; std::getline(err, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4 + 2 + 1 + 11) << got.err;
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " \xE2\xA8\xAF error Failed to fix issues");
  const std::string why = "\" was changed while belvik ran; some files written before it could not be put back";
  ASSERT_TRUE(lines[2].starts_with("   \"./") && lines[2].ends_with(why)) << lines[2];
  const std::string named = lines[2].substr(6, lines[2].size() - 6 - why.size());
  EXPECT_NE(std::find(changed.begin(), changed.end(), named), changed.end()) << named;
  EXPECT_EQ(lines[3], "   written:");
  for (size_t i = 4; i < 6; ++i) {
    const size_t close = lines[i].find("\" (could not put it back: File too large (os error 27))");
    ASSERT_NE(close, std::string::npos) << lines[i];
    EXPECT_TRUE(renamed.contains(lines[i].substr(8, close - 8))) << lines[i];
  }
  EXPECT_EQ(lines[6], "   not written:");
  for (size_t i = 7; i < 17; ++i) {
    ASSERT_TRUE(lines[i].starts_with("     \"./packages/p")) << lines[i];
    EXPECT_FALSE(renamed.contains(lines[i].substr(8, lines[i].size() - 9))) << lines[i];
  }
  EXPECT_EQ(lines[17], "     and 3 more");

  auto expected = old_tree;
  for (const auto& [name, bytes] : renamed) expected[name] = bytes;
  for (const std::string& name : changed) expected[name] = "{}\n";
  EXPECT_EQ(repo.tree(), expected);
}

// One commit at a time in a monorepo: a run that comes to its commit while
// another holds the lock (here stopped between two renames) stops, writes
// nothing and names the lock; the other ends with its answer whole. A lock
// ends with its process, however it ends.
TEST(FixTogether, ASecondRunStopsAtTheLock) {
  const Answers answers;
  Rewritten repo("fix-lock");
  Outcome second;
  const Outcome first =
      run_belvik(repo.run("highest", "rename:2"), [&](pid_t) { second = run_belvik(repo.run("lowest")); });
  EXPECT_TRUE(first.stopped);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("Cannot lock the monorepo root \".\": another belvik run is writing its fixes there; "
                            "nothing was written"),
            std::string::npos)
      << second.err;
  EXPECT_EQ(repo.tree(), answers.highest);

  Rewritten killed("fix-lock-killed");
  const Outcome gone = run_belvik(killed.run("highest", "temporary:1"), [](pid_t pid) { kill(pid, SIGKILL); });
  EXPECT_EQ(gone.status, 128 + SIGKILL);
  const Outcome after = run_belvik(killed.run("lowest"));
  EXPECT_EQ(after.status, 0) << after.err;
}

// Two fixes with opposite answers started together, round after round: the
// manifests end with one answer or the other, whole (or as they were); a
// run that exits 0 having fixed something finds every one of its writes in
// place, and one that fails wrote nothing.
TEST(FixTogether, TwoRunsAtOnceLeaveOneAnswerWhole) {
  constexpr int kPackages = 40;
  const Answers answers(kPackages);
  const std::map<std::string, std::string>* answer[] = {&answers.highest, &answers.lowest};
  for (int round = 0; round < 8; ++round) {
    Rewritten repo("fix-together", kPackages);
    const Started started[] = {start_belvik(repo.run("highest")), start_belvik(repo.run("lowest"))};
    const Outcome got[] = {wait_belvik(started[0]), wait_belvik(started[1])};
    const auto tree = repo.tree();
    EXPECT_TRUE(tree == answers.old_tree || tree == answers.highest || tree == answers.lowest) << "round " << round;
    for (int k = 0; k < 2; ++k) {
      if (got[k].status == 0) {
        if (got[k].out.find("fixed") != std::string::npos) {
          EXPECT_EQ(tree, *answer[k]) << "round " << round;
        }
      } else {
        EXPECT_EQ(got[k].status, 1) << got[k].err;
        EXPECT_NE(got[k].err.find("nothing was written"), std::string::npos) << got[k].err;
      }
    }
  }
}

// The new texts reach the disk before the first of them replaces a file,
// and the renames after the last: seen in the system calls of a run under
// strace, where it is installed and may trace.
TEST(FixDurable, NewTextsAreFlushedBeforeTheFirstRename) {
  const fs::path strace = find_program("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
  Rewritten repo("fix-strace");
  const fs::path log = repo.root().parent_path() / "strace.log";
  belvik_test::Run run = repo.run();
  const std::string calls_traced = "trace=openat,rename,renameat,renameat2,link,linkat,sync,syncfs,fsync,fdatasync";
  run.wrapper = {strace.string(), "-f", "-qq", "-o", log.string(), "-e", calls_traced};
  // The sanitizer build's leak check cannot run under a tracer.
  run.env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
  const Outcome got = run_belvik(run);
  const std::vector<std::string> calls = read_lines(log);
  if (got.status != 0 && calls.empty()) GTEST_SKIP() << "strace cannot trace here: " << got.err;
  ASSERT_EQ(got.status, 0) << got.err;

  const auto is = [](const std::string& line, std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (line.find(std::string(" ") + name + "(") != std::string::npos) return true;
    return false;
  };
  std::vector<size_t> created, placed, flushed;
  for (size_t i = 0; i < calls.size(); ++i) {
    const std::string& line = calls[i];
    if (is(line, {"openat"}) && line.find(".belvik-") != std::string::npos && line.find("O_CREAT") != std::string::npos)
      created.push_back(i);
    else if (is(line, {"rename", "renameat", "renameat2", "link", "linkat"}) &&
             line.find(".belvik-") != std::string::npos)
      placed.push_back(i);
    else if (is(line, {"sync", "syncfs", "fsync", "fdatasync"}) && line.find("= 0") != std::string::npos)
      flushed.push_back(i);
  }
  ASSERT_EQ(created.size(), static_cast<size_t>(repo.packages())) << read_file(log);
  ASSERT_EQ(placed.size(), created.size()) << read_file(log);
  const auto flushed_between = [&](size_t after, size_t before) {
    return std::any_of(flushed.begin(), flushed.end(), [&](size_t i) { return i > after && i < before; });
  };
  EXPECT_TRUE(flushed_between(created.back(), placed.front())) << read_file(log);
  EXPECT_TRUE(flushed_between(placed.back(), calls.size())) << read_file(log);
}

}  // namespace
