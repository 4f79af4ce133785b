// End-to-end: runs the built belvik on each fixture monorepo under
// fixtures/ and compares standard output, standard error and the exit
// status with the snapshots beside it.
//
// A fixture directory holds the monorepo and these files:
//   args     the command-line arguments, one per line (may be absent)
//   env      lines NAME=VALUE to set for the run (may be absent)
//   mkdir    directories to create before the run, one per line: git keeps
//            no empty directory (may be absent)
//   stdout, stderr, status   the expected results (a fixture without them
//            is skipped: it waits for a part of the program not built yet)
// The fixture is copied to a scratch directory and belvik runs there, so
// paths in the output are relative. The elapsed time of the summary is
// masked as "<elapsed>". BELVIK_UPDATE_SNAPSHOTS=1 rewrites the snapshots.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = BELVIK_FIXTURES_DIR;
const fs::path kBinary = BELVIK_BINARY;
constexpr const char* kSnapshotFiles[] = {"args", "env", "mkdir", "stdout", "stderr", "status"};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> fixture_names() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kFixtures, ec))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Outcome {
  std::string out, err;
  int status = -1;
};

// Runs belvik in `dir` with `args`; the environment is the test's, less the
// variables that would change the output, plus `env`.
Outcome run_belvik(const fs::path& dir, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  const fs::path out_file = dir.parent_path() / "stdout.txt";
  const fs::path err_file = dir.parent_path() / "stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    for (const char* name : {"CI", "CLICOLOR", "CLICOLOR_FORCE", "NO_COLOR"}) unsetenv(name);
    for (const std::string& assignment : env) {
      const size_t eq = assignment.find('=');
      setenv(assignment.substr(0, eq).c_str(), assignment.substr(eq + 1).c_str(), 1);
    }
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(kBinary.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(kBinary.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Outcome outcome;
  outcome.out = read_file(out_file);
  outcome.err = read_file(err_file);
  outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return outcome;
}

std::string mask_elapsed(const std::string& text) {
  static const std::regex elapsed(R"( in [0-9.]+(s|ms|µs|ns)\.\n)");
  return std::regex_replace(text, elapsed, " in <elapsed>.\n");
}

class Fixture : public ::testing::TestWithParam<std::string> {};

TEST_P(Fixture, Matches) {
  const fs::path source = kFixtures / GetParam();
  const bool update = std::getenv("BELVIK_UPDATE_SNAPSHOTS") != nullptr;
  if (!update && !fs::exists(source / "status"))
    GTEST_SKIP() << "no snapshot yet; BELVIK_UPDATE_SNAPSHOTS=1 records one";

  const fs::path scratch = fs::temp_directory_path() / ("belvik-e2e-" + std::to_string(getpid()) + "-" + GetParam());
  fs::remove_all(scratch);
  const fs::path repo = scratch / "repo";
  fs::create_directories(repo);
  fs::copy(source, repo, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const char* name : kSnapshotFiles) fs::remove(repo / name);
  for (const std::string& dir : read_lines(source / "mkdir")) fs::create_directories(repo / dir);

  const Outcome got = run_belvik(repo, read_lines(source / "args"), read_lines(source / "env"));
  const std::string out = mask_elapsed(got.out);
  const std::string status = std::to_string(got.status) + "\n";
  fs::remove_all(scratch);

  if (update) {
    std::ofstream(source / "stdout", std::ios::binary) << out;
    std::ofstream(source / "stderr", std::ios::binary) << got.err;
    std::ofstream(source / "status", std::ios::binary) << status;
    return;
  }
  EXPECT_EQ(out, read_file(source / "stdout"));
  EXPECT_EQ(got.err, read_file(source / "stderr"));
  EXPECT_EQ(status, read_file(source / "status"));
}

INSTANTIATE_TEST_SUITE_P(Belvik, Fixture, ::testing::ValuesIn(fixture_names()), [](const auto& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
