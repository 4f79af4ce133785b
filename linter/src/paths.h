// Paths as text: what keys, comparisons and the report use.
#pragma once

#include <filesystem>
#include <string>

#include "utf8.h"

namespace belvik {

/// A path as text, lossily (ill-formed UTF-8 becomes U+FFFD): what
/// comparisons, keys and the report use.
std::string path_text(const std::filesystem::path& path);

}  // namespace belvik
