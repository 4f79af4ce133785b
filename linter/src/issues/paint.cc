// Terminal styles as ANSI sequences.
// PLACEHOLDER: colours are off until the shared terminal-style module decides
// (terminal, CLICOLOR, CLICOLOR_FORCE, NO_COLOR); `enabled()` then asks it.
#include "issues/paint.h"

namespace belvik::paint {
namespace {

// Wraps text in an escape sequence with the given code and a closing reset, but only when
// enabled() allows; as enabled() returns false, every function here returns its text unchanged.
constexpr std::string_view kReset = "\x1b[0m";

bool enabled() { return false; }

std::string wrap(std::string_view code, std::string_view text) {
  if (!enabled()) return std::string(text);
  std::string out = "\x1b[";
  out += code;
  out += 'm';
  out += text;
  out += kReset;
  return out;
}

}  // namespace

std::string red(std::string_view text) { return wrap("31", text); }
std::string green(std::string_view text) { return wrap("32", text); }
std::string yellow(std::string_view text) { return wrap("33", text); }
std::string blue(std::string_view text) { return wrap("34", text); }
std::string white(std::string_view text) { return wrap("37", text); }
std::string bold(std::string_view text) { return wrap("1", text); }
std::string bold_red(std::string_view text) { return wrap("1;31", text); }
std::string bold_yellow(std::string_view text) { return wrap("1;33", text); }
std::string bold_green(std::string_view text) { return wrap("1;32", text); }

// Each reset inside `text` is followed by the grey code again, so a styled part does not end the
// grey early: grey("a" + red("b") + "c") keeps "c" grey.
std::string grey(std::string_view text) {
  if (!enabled()) return std::string(text);
  constexpr std::string_view kGrey = "\x1b[90m";
  std::string out(kGrey);
  for (size_t pos = 0;;) {
    const size_t reset = text.find(kReset, pos);
    if (reset == std::string_view::npos) {
      out += text.substr(pos);
      break;
    }
    // Copies up to and including the reset before grey is applied again.
    out += text.substr(pos, reset + kReset.size() - pos);
    out += kGrey;
    pos = reset + kReset.size();
  }
  out += kReset;
  return out;
}

}  // namespace belvik::paint
