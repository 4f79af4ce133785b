// Terminal styles for everything belvik prints. Whether styles are written
// at all is decided once, from the environment and from whether standard
// output is a terminal; the same decision holds for standard error.
// A styled text that contains styled parts resumes its own style after each
// of them, so a grey excerpt stays grey around its coloured keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace belvik {

enum class Color : uint8_t {
  none,
  red,
  green,
  yellow,
  blue,
  magenta,
  cyan,
  white,
  grey,  // bright black
  bright_red,
  bright_green,
  bright_cyan,
};

struct Style {
  Color color = Color::none;
  bool bold = false;
};

/// The colour decision, first match wins:
/// 1. CLICOLOR_FORCE set to anything but "0": colours on;
/// 2. NO_COLOR set to a non-empty value: colours off;
/// 3. CLICOLOR set to "0": colours off;
/// 4. otherwise colours on exactly when standard output is a terminal.
/// Null means the variable is not set.
bool decide_colors(const char* clicolor, const char* clicolor_force, const char* no_color, bool stdout_is_terminal);

/// Makes the decision from the process environment and standard output.
void init_colors();

/// The current decision (off until init_colors or set_colors_enabled).
bool colors_enabled();
void set_colors_enabled(bool enabled);

/// `text` in `style`: "\x1b[1;31m" ... "\x1b[0m", with the style written
/// again after every reset inside `text`. Unchanged when colours are off or
/// the style is plain.
std::string paint(std::string_view text, Style style);

/// `text` safe to show on a terminal: control characters (C0, DEL, C1)
/// written as escapes ("\n", "\t", "\r", else "\u001b" with four lowercase
/// hexadecimal digits), so that a name read from a manifest or a directory
/// can neither send terminal sequences nor forge lines of the report;
/// ill-formed UTF-8 becomes U+FFFD.
std::string printable(std::string_view text);

std::string bold(std::string_view text);
std::string red(std::string_view text);
std::string green(std::string_view text);
std::string yellow(std::string_view text);
std::string blue(std::string_view text);
std::string white(std::string_view text);
std::string grey(std::string_view text);

}  // namespace belvik
