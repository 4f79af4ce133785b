// Where a fix may write. Fixes only ever touch files of the monorepo being
// linted; a path that leads elsewhere (a workspace pattern such as
// "../shared/*", a symlinked package directory or manifest) is refused
// before anything is written.
#pragma once

#include <filesystem>

#include "error.h"

namespace belvik {

/// Checks that writing `file` (following symbolic links to the file that
/// would really be replaced or created) lands inside `root`. Returns `file`
/// unchanged when it does; otherwise an error naming both paths.
Result<std::filesystem::path> fix_target(const std::filesystem::path& root, const std::filesystem::path& file);

}  // namespace belvik

#include <functional>

#include "json.h"

namespace belvik {

/// The read-edit-write protocol of a manifest (`edit_manifest`) for a file
/// that must lie inside `root`. Returns whether the file was written.
Result<bool> edit_manifest_within(const std::filesystem::path& root, const std::filesystem::path& file,
                                  const std::function<bool(JsonValue&)>& edit);

/// How a JSON value is described in an error: "null", "a string", ...
std::string_view json_kind_text(const JsonValue& value);

}  // namespace belvik
