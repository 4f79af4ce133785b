// End-to-end: runs the built belvik on each fixture monorepo under
// fixtures/ and compares standard output, standard error and the exit
// status with the snapshots beside it.
//
// A fixture directory holds the monorepo and these files:
//   args     the command-line arguments, one per line (may be absent)
//   env      lines NAME=VALUE to set for the run (may be absent)
//   mkdir    directories to create before the run, one per line: git keeps
//            no empty directory (may be absent)
//   stdout, stderr, status   the expected results; a fixture without them
//            fails until they are recorded
// The fixture is copied to a scratch directory and belvik runs there, so
// paths in the output are relative. The elapsed time of the summary is
// masked as "<elapsed>". BELVIK_UPDATE_SNAPSHOTS=1 (and no other value)
// records the results as the snapshots instead, except when CI is set.
#include <gtest/gtest.h>

#include "belvik_process.h"

namespace {

using namespace belvik_test;

const fs::path kFixtures = BELVIK_FIXTURES_DIR;
constexpr const char* kControlFiles[] = {"args", "env", "mkdir", "stdout", "stderr", "status"};

class Fixture : public ::testing::TestWithParam<std::string> {};

TEST_P(Fixture, Matches) {
  const fs::path source = kFixtures / GetParam();
  if (!check_snapshot_mode(source)) return;

  Scratch scratch("e2e-" + GetParam());
  const fs::path repo = scratch.path() / "repo";
  fs::create_directories(repo);
  fs::copy(source, repo, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const char* name : kControlFiles) fs::remove(repo / name);
  for (const std::string& dir : read_lines(source / "mkdir")) fs::create_directories(repo / dir);

  std::vector<std::pair<std::string, std::string>> env;
  for (const std::string& assignment : read_lines(source / "env")) {
    const size_t eq = assignment.find('=');
    env.emplace_back(assignment.substr(0, eq), assignment.substr(eq + 1));
  }
  const Outcome got = run_belvik({repo, read_lines(source / "args"), env, {}});
  compare_with_snapshots(source, got);
}

INSTANTIATE_TEST_SUITE_P(Belvik, Fixture, ::testing::ValuesIn(case_names(kFixtures)),
                         [](const auto& info) { return test_name(info.param); });

}  // namespace
