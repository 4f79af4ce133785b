// Building blocks of the manifest excerpts that issue messages show: a box
// margin "  │ ", coloured markers and annotations, white highlighted keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "style.h"

namespace belvik::excerpt {

/// `"text"` with the text white and the quotes in the surrounding colour.
inline std::string quoted_white(std::string_view text) { return "\"" + white(text) + "\""; }

/// Lines joined by line feeds, without a trailing one.
inline std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) out += '\n';
    out += lines[i];
  }
  return out;
}

/// The finished excerpt: grey as a whole, coloured parts keeping their colour.
inline std::string grey_lines(const std::vector<std::string>& lines) { return grey(join_lines(lines)); }

}  // namespace belvik::excerpt
