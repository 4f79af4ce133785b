// End-to-end tests of --fix: each case under fix_fixtures/ holds the files
// before the run (before/, belvik runs in before/repo) and the exact bytes
// expected after it (after/; absent when nothing may change), together with
// args (one per line), stdout, stderr and status; cwd names another
// directory of before/ to run in. CI is unset for the run
// and standard input is not a terminal. The file trees are written by hand;
// BELVIK_UPDATE_SNAPSHOTS=1 records only stdout, stderr and status.
#include <gtest/gtest.h>

#include "belvik_process.h"

namespace {

using namespace belvik_test;

const fs::path kCases = fs::path(BELVIK_FIXTURES_DIR).parent_path() / "fix_fixtures";

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kCases, ec))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

class FixCase : public ::testing::TestWithParam<std::string> {};

TEST_P(FixCase, WritesExactly) {
  const fs::path source = kCases / GetParam();
  Scratch scratch("fix-" + GetParam());
  fs::copy(source / "before", scratch.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);

  const std::vector<std::string> cwd = read_lines(source / "cwd");
  const Outcome got =
      run_belvik({scratch.path() / (cwd.empty() ? "repo" : cwd[0]), read_lines(source / "args"), {}, {}});
  const std::string out = mask_elapsed(got.out);
  const std::string status = std::to_string(got.status) + "\n";
  if (std::getenv("BELVIK_UPDATE_SNAPSHOTS") != nullptr) {
    write_file(source / "stdout", out);
    write_file(source / "stderr", got.err);
    write_file(source / "status", status);
  } else {
    EXPECT_EQ(out, read_file(source / "stdout"));
    EXPECT_EQ(got.err, read_file(source / "stderr"));
    EXPECT_EQ(status, read_file(source / "status"));
  }

  const fs::path after = fs::exists(source / "after") ? source / "after" : source / "before";
  const auto expected = read_tree(after);
  const auto written = read_tree(scratch.path());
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

INSTANTIATE_TEST_SUITE_P(Belvik, FixCase, ::testing::ValuesIn(case_names()), [](const auto& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
