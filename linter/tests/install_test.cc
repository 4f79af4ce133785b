// The install step: which lock file chooses the package manager, and the
// child process run through stand-in npm, yarn, pnpm and bun scripts put
// first on PATH (the working directory, the output order, failures), plus
// the package-manager prompt on a pseudo-terminal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "belvik_process.h"
#include "install.h"

namespace {

using namespace belvik_test;
using belvik::PackageManager;

TEST(Install, LockFilePrecedence) {
  struct Case {
    std::vector<const char*> files;
    std::optional<PackageManager> chosen;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"package-lock.json", "yarn.lock"}, PackageManager::npm},
      {{"bun.lockb", "yarn.lock"}, PackageManager::bun},
      {{"bun.lock", "pnpm-lock.yaml"}, PackageManager::bun},
      {{"yarn.lock", "pnpm-lock.yaml"}, PackageManager::yarn},
      {{"pnpm-lock.yaml"}, PackageManager::pnpm},
      {{"npm-shrinkwrap.json", "bun.lockb.bak"}, std::nullopt},
  };
  for (const Case& c : cases) {
    Scratch dir("probe");
    for (const char* name : c.files) write_file(dir.path() / name, "");
    EXPECT_EQ(belvik::probe_lock_files(dir.path()), c.chosen) << (c.files.empty() ? "none" : c.files[0]);
  }
}

TEST(Install, LockFileAsDirectoryOrLink) {
  Scratch dir("probe-links");
  fs::create_directory(dir.path() / "yarn.lock");
  EXPECT_EQ(belvik::probe_lock_files(dir.path()), PackageManager::yarn);
  // A dangling link is not a present lock file; a link to one is.
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "package-lock.json");
  EXPECT_EQ(belvik::probe_lock_files(dir.path()), PackageManager::yarn);
  write_file(dir.path() / "real.lock", "");
  fs::create_symlink(dir.path() / "real.lock", dir.path() / "bun.lock");
  EXPECT_EQ(belvik::probe_lock_files(dir.path()), PackageManager::bun);
}

// A monorepo at mono/ with one thing to fix (the root is not private), a
// working directory work/ beside it, and stand-in package managers in bin/
// that say where they ran and log their arguments.
class InstallRun : public ::testing::Test {
 protected:
  InstallRun() : scratch_("install") {
    write_root();
    write_file(mono() / "packages/a/package.json", "{\n  \"name\": \"a\"\n}\n");
    // A lock file of the monorepo itself is not looked at.
    write_file(mono() / "yarn.lock", "");
    fs::create_directories(work());
    for (const char* name : {"npm", "yarn", "pnpm", "bun"}) {
      const fs::path script = bin() / name;
      write_file(script,
                 "#!/bin/sh\n"
                 "echo \"stand-in $(basename \"$0\") $* in $(pwd)\"\n"
                 "echo \"$(basename \"$0\") $*\" >> \"" +
                     log().string() +
                     "\"\n"
                     "if [ -n \"$STAND_IN_SIGNAL\" ]; then kill -TERM $$; fi\n"
                     "exit ${STAND_IN_EXIT:-0}\n");
      fs::permissions(script, fs::perms::owner_all);
    }
  }

  // A root manifest without `private`, which the fix sets.
  void write_root() {
    write_file(mono() / "package.json",
               "{\n  \"name\": \"mono\",\n  \"packageManager\": \"pnpm@9.0.0\",\n  \"workspaces\": [\n"
               "    \"packages/*\"\n  ]\n}\n");
  }

  fs::path mono() const { return scratch_.path() / "mono"; }
  fs::path work() const { return scratch_.path() / "work"; }
  fs::path bin() const { return scratch_.path() / "bin"; }
  fs::path log() const { return scratch_.path() / "log"; }

  Outcome fix(std::vector<std::string> extra_args = {}, std::vector<std::pair<std::string, std::string>> env = {}) {
    std::vector<std::string> args{"--fix", mono().string()};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    return run_belvik({work(), args, std::move(env), bin().string()});
  }

  Scratch scratch_;
};

TEST_F(InstallRun, RunsTheChosenManagerInTheWorkingDirectoryBeforeTheReport) {
  write_file(work() / "pnpm-lock.yaml", "");
  write_file(work() / "bun.lock", "");
  const Outcome got = fix();
  EXPECT_EQ(got.status, 0) << got.err;
  const std::string head = " Note: running install command using bun...\n\nstand-in bun install in " +
                           fs::canonical(work()).string() + "\n\n";
  EXPECT_EQ(got.out.substr(0, head.size()), head) << got.out;
  EXPECT_NE(got.out.find("✓ fixed", head.size()), std::string::npos) << got.out;
  EXPECT_EQ(read_file(log()), "bun install\n");
  EXPECT_NE(read_file(mono() / "package.json").find("\"private\": true"), std::string::npos);
}

TEST_F(InstallRun, AFailingInstallEndsThePassWithoutAReport) {
  write_file(work() / "package-lock.json", "");
  for (const auto& env : {std::pair<std::string, std::string>{"STAND_IN_EXIT", "3"}, {"STAND_IN_SIGNAL", "1"}}) {
    write_root();
    const Outcome got = fix({}, {env});
    EXPECT_EQ(got.status, 1) << env.first;
    EXPECT_EQ(got.err, "\n ⨯ error Failed to install packages\n   Install command failed\n") << env.first;
    EXPECT_NE(got.out.find("stand-in npm install"), std::string::npos) << got.out;
    EXPECT_EQ(got.out.find("found"), std::string::npos) << "no report: " << got.out;
  }
}

TEST_F(InstallRun, AManagerThatIsNotInstalled) {
  write_file(work() / "yarn.lock", "");
  fs::create_directories(scratch_.path() / "empty");
  const Outcome got =
      run_belvik({work(), {"--fix", mono().string()}, {{"PATH", (scratch_.path() / "empty").string()}}, {}});
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.err, "\n ⨯ error Failed to install packages\n   No such file or directory (os error 2)\n");
}

TEST_F(InstallRun, NothingInstalledWithoutAFixOrWithNoInstall) {
  write_file(work() / "package-lock.json", "");
  EXPECT_EQ(fix({"--no-install"}).status, 0);
  EXPECT_FALSE(fs::exists(log()));
  // The root is private now: nothing left to fix, so nothing to install.
  EXPECT_EQ(fix().status, 0);
  EXPECT_FALSE(fs::exists(log()));
}

TEST_F(InstallRun, AskedOnTheTerminalWithoutALockFile) {
  const PtyOutcome got = run_in_pty({work(), {"--fix", mono().string()}, {}, bin().string()},
                                    {{"Select a package manager to use", "pn"}, {"pnpm", "\r"}});
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 0) << got.output;
  EXPECT_EQ(read_file(log()), "pnpm install\n");
  EXPECT_NE(got.output.find("[Enter to select]"), std::string::npos) << got.output;
}

TEST_F(InstallRun, EscapeAtTheManagerPromptSelectsNone) {
  const PtyOutcome got =
      run_in_pty({work(), {"--fix", mono().string()}, {}, bin().string()}, {{"[Enter to select]", "\x1b"}});
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 1);
  EXPECT_NE(got.output.find("No package manager selected"), std::string::npos) << got.output;
  EXPECT_FALSE(fs::exists(log()));
}

}  // namespace
