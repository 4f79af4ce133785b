// Where a fix may write. Fixes only ever touch files of the monorepo being
// linted; a path that leads elsewhere (a workspace pattern such as
// "../shared/*", a symlinked package directory or manifest) is refused
// before anything is read or written.
#pragma once

#include <filesystem>
#include <string>

#include "error.h"

namespace belvik {

/// The file that writing a path really replaces or creates, inside the root.
struct FixTarget {
  /// Its directory relative to the root, symbolic links resolved: no "."
  /// or ".." parts; empty for the root itself.
  std::filesystem::path directory;
  std::string name;
};

/// Resolves `file` (symbolic links followed to the file that would really be
/// replaced or created) and checks that it lands inside `root`, also
/// resolved. Otherwise an error naming both paths as the pass knows them.
Result<FixTarget> fix_target(const std::filesystem::path& root, const std::filesystem::path& file);

/// The same with the root resolved once by the caller (`std::filesystem::
/// canonical`), for a pass that checks thousands of files.
Result<FixTarget> fix_target(const std::filesystem::path& root, const std::filesystem::path& resolved_root,
                             const std::filesystem::path& file);

}  // namespace belvik
