// Reading and replacing whole files. A replaced file is never left half
// written: the new contents go to a temporary file in the same directory,
// which is then renamed over the original.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "error.h"

namespace belvik {

/// The whole file as UTF-8 text. Errors: the operating system's text
/// ("No such file or directory (os error 2)"), or "stream did not contain
/// valid UTF-8".
Result<std::string> read_text_file(const std::filesystem::path& path);

/// Replaces the contents of `path` (or creates it) atomically: a temporary
/// file in the target's directory is written, flushed and renamed over the
/// target. A symbolic link is followed to its final target, which is the
/// file replaced (the link stays). An existing file keeps its permission
/// bits (and, where allowed, its owner); a new one gets 0666 less the umask.
/// On failure the original is untouched and the temporary file removed.
Status replace_file(const std::filesystem::path& path, std::string_view contents);

}  // namespace belvik
