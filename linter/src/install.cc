// Lock-file probe, package-manager prompt and the `install` child process.
// The child is started with posix_spawnp (searched on PATH, no shell) and
// shares our standard streams, so its output lands between the note and the
// report.
#include "install.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

#include "prompt.h"
#include "style.h"

// Chooses a package manager and runs its install. Lock files in the working directory are probed
// in a fixed order, and a select prompt asks only when none is present. A grey note names the
// choice. Then the manager's name is run as a program with the single argument "install" and this
// process's environment (hence `environ`), and the call waits for it. Each failure comes back as a
// Fatal under one context text.
extern char** environ;

namespace belvik {

// The switch names every enumerator; the trailing return is reached only for a value outside them.
std::string_view to_string(PackageManager manager) {
  switch (manager) {
    case PackageManager::npm:
      return "npm";
    case PackageManager::yarn:
      return "yarn";
    case PackageManager::pnpm:
      return "pnpm";
    case PackageManager::bun:
      return "bun";
  }
  return "npm";
}

namespace {

struct LockFile {
  const char* name;
  PackageManager manager;
};

// Order decides: the first name present wins, so a directory holding both package-lock.json and
// yarn.lock picks npm.
constexpr LockFile kLockFiles[] = {
    {"package-lock.json", PackageManager::npm}, {"bun.lockb", PackageManager::bun},
    {"bun.lock", PackageManager::bun},          {"yarn.lock", PackageManager::yarn},
    {"pnpm-lock.yaml", PackageManager::pnpm},
};

constexpr PackageManager kManagers[] = {PackageManager::npm, PackageManager::yarn, PackageManager::pnpm,
                                        PackageManager::bun};

// Flushing before the child starts keeps the note ahead of the child's output on the shared
// stream.
void print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::optional<PackageManager> ask_package_manager() {
  SelectPrompt prompt;
  prompt.message = "Select a package manager to use";
  for (PackageManager manager : kManagers) prompt.options.emplace_back(to_string(manager));
  prompt.help = "Enter to select";
  auto picked = select_prompt(prompt);
  // An empty result at either level means no choice was made.
  if (!picked || !*picked) return std::nullopt;
  for (PackageManager manager : kManagers)
    if (to_string(manager) == prompt.options[**picked]) return manager;
  return std::nullopt;
}

}  // namespace

std::optional<PackageManager> probe_lock_files(const std::filesystem::path& dir) {
  for (const LockFile& lock : kLockFiles) {
    struct stat st;
    if (::stat((dir / lock.name).c_str(), &st) == 0) return lock.manager;
  }
  return std::nullopt;
}

std::optional<Fatal> run_install_step() {
  constexpr const char* kContext = "Failed to install packages";
  std::optional<PackageManager> manager = probe_lock_files(".");
  if (!manager) manager = ask_package_manager();
  if (!manager) return Fatal{kContext, "No package manager selected"};

  const std::string program(to_string(*manager));
  print(" " + grey("Note: running install command using " + program + "...") + "\n\n");

  // posix_spawnp takes non-const argument strings, hence the writable copies.
  char install[] = "install";
  std::string name = program;
  char* argv[] = {name.data(), install, nullptr};
  pid_t child = 0;
  if (const int err = ::posix_spawnp(&child, name.c_str(), nullptr, nullptr, argv, environ); err != 0)
    return Fatal{kContext, os_error_text(err)};
  int status = 0;
  // A wait interrupted by a signal is retried; any other error ends the step.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Fatal{kContext, os_error_text(errno)};
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Fatal{kContext, "Install command failed"};
  print("\n");
  return std::nullopt;
}

}  // namespace belvik
