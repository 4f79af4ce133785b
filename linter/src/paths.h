// Turning paths and raw bytes into text for messages and comparisons.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace belvik {

/// True when `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

/// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view text);

/// A path as text, lossily: what comparisons, keys and the report use.
std::string path_text(const std::filesystem::path& path);

/// `text` in double quotes with quotes, backslashes and control characters
/// escaped (bytes that are not UTF-8 as \xNN): how error messages show paths.
std::string quote_path(std::string_view text);

/// `quote_path` of a path's raw bytes.
std::string quote_path(const std::filesystem::path& path);

}  // namespace belvik
