// Test support for running the built belvik: a scratch directory per test,
// the whole file tree read back as bytes, and one run of the program with
// its outputs and exit status.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace belvik_test {

namespace fs = std::filesystem;

inline const fs::path kBinary = BELVIK_BINARY;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

/// Every regular file under `root` by relative path, with its bytes; a
/// symbolic link as "-> target".
inline std::map<std::string, std::string> read_tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  if (!fs::exists(root)) return tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = it->path().lexically_relative(root).string();
    if (it->is_symlink())
      tree[relative] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      tree[relative] = read_file(it->path());
  }
  return tree;
}

/// Lines of a file that are not empty; none when it is missing.
inline std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

/// The names of the directories in `dir`, sorted: one test case each.
inline std::vector<std::string> case_names(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

/// A case name as a test name: letters and digits kept, the rest "_".
inline std::string test_name(std::string name) {
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

/// Whether snapshots are to be rewritten: only BELVIK_UPDATE_SNAPSHOTS=1
/// asks for it, and never in CI, where a test must check, not record.
inline bool updating_snapshots() {
  const char* update = std::getenv("BELVIK_UPDATE_SNAPSHOTS");
  return update != nullptr && std::string_view(update) == "1";
}

/// An unprivileged account for tests whose point is a permission: the
/// superuser is not held back by permission bits.
inline constexpr uid_t kNobody = 65534;

/// Drops the superuser's privileges in a child process (nothing to do for
/// anyone else): groups, group and user become nobody's.
inline bool drop_privileges() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

/// Runs `body` in a child process without privileges and returns what it
/// returned (or a note on how the child failed).
inline std::string run_unprivileged(const std::function<std::string()>& body) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "<pipe failed>";
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    const std::string result = drop_privileges() ? body() : "<could not drop privileges>";
    (void)!write(pipe_fds[1], result.data(), result.size());
    close(pipe_fds[1]);
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child failed> " + result;
  return result;
}

/// Whether an unprivileged run can reach `paths` (search every directory on
/// the way; a path that is a file must be executable): empty if so, else
/// why not. Always empty for anyone but the superuser, who runs as is.
inline std::string unreachable_without_privileges(const std::vector<fs::path>& paths) {
  if (geteuid() != 0) return {};
  return run_unprivileged([&] {
    for (const fs::path& path : paths)
      if (access(path.c_str(), X_OK) != 0)
        return "user " + std::to_string(kNobody) + " cannot reach " + path.string() + ": " + std::strerror(errno);
    return std::string();
  });
}

/// The program for runs without privileges: a copy in a directory of its
/// own, open to every user, under the system's temporary directory. The
/// build tree may lie where only its owner can go (a clone in a directory
/// made by `mktemp -d`), and then nobody could start the built one. The copy
/// is removed when the test process ends.
inline const fs::path& unprivileged_binary() {
  struct Copy {
    fs::path dir, binary;
    Copy() {
      if (geteuid() != 0) {
        binary = kBinary;
        return;
      }
      std::string pattern = (fs::temp_directory_path() / "belvik-binary-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) return;
      dir = pattern;
      fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
      std::error_code ec;
      fs::copy_file(kBinary, dir / "belvik", ec);
      if (!ec) binary = dir / "belvik";
      chmod(binary.c_str(), 0755);
    }
    ~Copy() {
      std::error_code ec;
      if (!dir.empty()) fs::remove_all(dir, ec);
    }
  };
  static const Copy copy;
  return copy.binary;
}

/// A fresh directory under the system's temporary directory, open to every
/// user so that a test may run belvik without privileges in it.
class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : path_(fs::temp_directory_path() / ("belvik-" + name + "-" + std::to_string(getpid()))) {
    remove();
    fs::create_directories(path_);
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
  ~Scratch() { remove(); }
  const fs::path& path() const { return path_; }

 private:
  // Tests take permissions away; give them back so that everything goes.
  void remove() {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }

  fs::path path_;
};

struct Outcome {
  std::string out, err;
  int status = -1;       // exit status, or 128 + signal
  bool stopped = false;  // the run stopped itself (a test hook) and went on
};

struct Run {
  fs::path cwd;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;  // set for the run
  std::string path_prefix;                               // put before PATH
  bool unprivileged = false;                             // drop the superuser's privileges
  long file_size_limit = -1;                             // bytes a file may grow to (RLIMIT_FSIZE)
  std::vector<int> ignored_signals = {};                 // ignored from the start, as a shell may
  std::vector<std::string> wrapper = {};                 // a program (full path) and its arguments
                                                         // that run belvik, as strace does
};

/// A run of belvik started and not yet waited for.
struct Started {
  pid_t pid = -1;
  std::string out_name, err_name;
};

/// Starts belvik with standard input from /dev/null and CI, the colour
/// variables and every variable of `run.env` cleared or set. An
/// unprivileged run starts the copy of unprivileged_binary().
inline Started start_belvik(const Run& run) {
  const fs::path binary = run.unprivileged ? unprivileged_binary() : kBinary;
  char out_name[] = "/tmp/belvik-out-XXXXXX";
  char err_name[] = "/tmp/belvik-err-XXXXXX";
  const int out = mkstemp(out_name);
  const int err = mkstemp(err_name);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(run.cwd.c_str()) != 0) _exit(127);
    if (run.unprivileged && !drop_privileges()) _exit(126);
    if (run.file_size_limit >= 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
      struct rlimit limit;
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(run.file_size_limit);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (int sig : run.ignored_signals) signal(sig, SIG_IGN);
    for (const char* name : {"CI", "CLICOLOR", "CLICOLOR_FORCE", "NO_COLOR"}) unsetenv(name);
    for (const auto& [name, value] : run.env) setenv(name.c_str(), value.c_str(), 1);
    if (!run.path_prefix.empty()) {
      const char* path = std::getenv("PATH");
      setenv("PATH", (run.path_prefix + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    }
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    for (const std::string& arg : run.wrapper) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& arg : run.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out);
  close(err);
  return {pid, out_name, err_name};
}

/// Waits for a started run to end. Should the program stop itself
/// (SIGSTOP), `when_stopped` is called with its process id and then the
/// program continued.
inline Outcome wait_belvik(const Started& started, const std::function<void(pid_t)>& when_stopped = {}) {
  int wstatus = 0;
  bool stopped = false;
  while (waitpid(started.pid, &wstatus, WUNTRACED) == started.pid && WIFSTOPPED(wstatus)) {
    stopped = true;
    if (when_stopped) when_stopped(started.pid);
    kill(started.pid, SIGCONT);
  }
  Outcome outcome;
  outcome.stopped = stopped;
  outcome.out = read_file(started.out_name);
  outcome.err = read_file(started.err_name);
  unlink(started.out_name.c_str());
  unlink(started.err_name.c_str());
  outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return outcome;
}

/// Runs belvik as start_belvik does and waits for it as wait_belvik does.
inline Outcome run_belvik(const Run& run, const std::function<void(pid_t)>& when_stopped = {}) {
  return wait_belvik(start_belvik(run), when_stopped);
}

/// The full path of `program` on PATH, or empty.
inline fs::path find_program(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return fs::path(dir) / program;
  return {};
}

/// The summary's elapsed time as "<elapsed>".
inline std::string mask_elapsed(const std::string& text) {
  static const std::regex elapsed(R"( in [0-9.]+(s|ms|µs|ns)\.\n)");
  return std::regex_replace(text, elapsed, " in <elapsed>.\n");
}

/// The snapshots of a case: standard output, standard error, exit status.
inline constexpr const char* kSnapshotFiles[] = {"stdout", "stderr", "status"};

/// Whether the case in `source` can run: a request to update snapshots is
/// refused when CI is set (a CI run must check, not record), and a case
/// without its snapshots fails unless they are being recorded. Records the
/// failure and returns false otherwise.
inline bool check_snapshot_mode(const fs::path& source) {
  if (updating_snapshots()) {
    if (std::getenv("CI") != nullptr) {
      ADD_FAILURE() << "BELVIK_UPDATE_SNAPSHOTS=1 is refused while CI is set";
      return false;
    }
    return true;
  }
  for (const char* name : kSnapshotFiles)
    if (!fs::exists(source / name)) {
      ADD_FAILURE() << source << " has no " << name << " snapshot; record it with BELVIK_UPDATE_SNAPSHOTS=1";
      return false;
    }
  return true;
}

/// Compares a run with the snapshots in `source`, or records them.
inline void compare_with_snapshots(const fs::path& source, const Outcome& got) {
  const std::string out = mask_elapsed(got.out);
  const std::string status = std::to_string(got.status) + "\n";
  if (updating_snapshots()) {
    write_file(source / "stdout", out);
    write_file(source / "stderr", got.err);
    write_file(source / "status", status);
    return;
  }
  EXPECT_EQ(out, read_file(source / "stdout"));
  EXPECT_EQ(got.err, read_file(source / "stderr"));
  EXPECT_EQ(status, read_file(source / "status"));
}

/// One step of a terminal session: wait until the output holds `expect`
/// (after the previous step's match), then do `action`, if any, and type
/// `keys`.
struct Step {
  std::string expect;
  std::string keys;
  std::function<void()> action = {};
};

struct PtyOutcome {
  std::string output;  // everything the terminal showed
  int status = -1;     // exit status, or 128 + signal
  bool timed_out = false;
  struct termios after {};  // the terminal's settings once belvik ended
};

/// Runs belvik on a fresh pseudo-terminal (standard input, output and error
/// all on it), plays `steps`, optionally sends `signal_at_end` once the
/// steps are done, and waits for the program to end.
inline PtyOutcome run_in_pty(const Run& run, const std::vector<Step>& steps, int signal_at_end = 0) {
  struct winsize size {};
  size.ws_row = 40;
  size.ws_col = 120;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (chdir(run.cwd.c_str()) != 0) _exit(127);
    for (const char* name : {"CI", "CLICOLOR", "CLICOLOR_FORCE"}) unsetenv(name);
    setenv("NO_COLOR", "1", 1);
    for (const auto& [name, value] : run.env) setenv(name.c_str(), value.c_str(), 1);
    if (!run.path_prefix.empty()) {
      const char* path = std::getenv("PATH");
      setenv("PATH", (run.path_prefix + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    }
    std::vector<char*> argv{const_cast<char*>(kBinary.c_str())};
    for (const std::string& arg : run.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(kBinary.c_str(), argv.data());
    _exit(127);
  }
  PtyOutcome outcome;
  size_t searched = 0;
  size_t step = 0;
  bool open = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (open) {
    while (step < steps.size()) {
      const size_t at = outcome.output.find(steps[step].expect, searched);
      if (at == std::string::npos) break;
      searched = at + steps[step].expect.size();
      if (steps[step].action) steps[step].action();
      if (!steps[step].keys.empty()) (void)!write(master, steps[step].keys.data(), steps[step].keys.size());
      ++step;
      if (step == steps.size() && signal_at_end != 0) kill(pid, signal_at_end);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      outcome.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    struct pollfd fd {
      master, POLLIN, 0
    };
    if (poll(&fd, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0)
      open = false;  // EIO once the program and its terminal are gone
    else
      outcome.output.append(buffer, static_cast<size_t>(n));
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  tcgetattr(master, &outcome.after);
  close(master);
  outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return outcome;
}

}  // namespace belvik_test
