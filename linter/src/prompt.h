// The interactive single-choice prompt: a message, a list of options paged
// seven at a time, a filter that narrows the options as the user types, and
// a help line. Our own small terminal code: raw mode through termios, the
// terminal put back on every way out (answer, Escape, interrupt, a fatal
// signal).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "error.h"

namespace belvik {

/// The look shared by every prompt of the program.
struct RenderConfig {
  std::string asking_prefix;       // before a prompt being asked
  std::string answered_prefix;     // before an answered prompt
  std::string highlighted_prefix;  // before the option under the cursor
  std::string plain_prefix;        // before every other option (same width)
  std::string cancelled;           // after a prompt skipped with Escape
  std::string more_above;          // first row when options are hidden above
  std::string more_below;          // last row when options are hidden below
  std::string help(const std::string& text) const;
};

/// The program's prompt look, coloured when colours are on.
RenderConfig render_config();

struct SelectPrompt {
  std::string message;
  std::vector<std::string> options;  // may hold terminal styles
  std::string help;
  size_t page_size = 7;
};

/// Error texts of a prompt that could not be answered.
inline constexpr const char* kNotATerminal = "The input device is not a TTY";
inline constexpr const char* kInterrupted = "Operation was interrupted by the user";

/// Whether standard input is a terminal, so a prompt can be shown.
bool prompt_available();

/// Shows the prompt on the terminal (keys from standard input, drawing on
/// standard error) and returns the index of the chosen option, or nullopt
/// when the user pressed Escape. Fails with kNotATerminal without a
/// terminal and with kInterrupted on Ctrl-C.
Result<std::optional<size_t>> select_prompt(const SelectPrompt& prompt);

/// Whether every character of `filter` occurs in `text` in order, ignoring
/// letter case and terminal styles.
bool fuzzy_matches(std::string_view filter, std::string_view text);

/// `text` without its terminal style sequences.
std::string strip_styles(std::string_view text);

}  // namespace belvik
