// The install step after fixes changed manifests: choose the package
// manager by the lock file in the working directory (or ask), announce it,
// run its `install` as a child process and wait for it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "collect.h"

namespace belvik {

enum class PackageManager : uint8_t { npm, yarn, pnpm, bun };

/// "npm", "yarn", "pnpm" or "bun": the text shown and the program run.
std::string_view to_string(PackageManager manager);

/// The manager chosen by the first lock file present in `dir`, probed in the
/// order package-lock.json, bun.lockb, bun.lock, yarn.lock, pnpm-lock.yaml
/// (links followed; a directory of that name counts too).
std::optional<PackageManager> probe_lock_files(const std::filesystem::path& dir);

/// Runs the whole step in the current directory, writing the note to
/// standard output. Returns the fatal failure that ends the pass, if any.
std::optional<Fatal> run_install_step();

}  // namespace belvik
