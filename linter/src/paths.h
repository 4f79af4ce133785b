// Paths as text: what keys, comparisons and the report use.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace belvik {

/// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view text);

/// A path as text, lossily: what comparisons, keys and the report use.
std::string path_text(const std::filesystem::path& path);

}  // namespace belvik
