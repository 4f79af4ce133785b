// ANSI styles and the colour decision.
#include "style.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "utf8.h"

namespace belvik {

// ASCII printable bytes are copied one at a time; every other byte starts a UTF-8 decode, so
// multi-byte characters pass through whole while control characters are rewritten.
std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7f) {
      out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    const Utf8Char c = decode_utf8(text, i);
    // An ill-formed sequence is replaced once, and the position moves by a single byte, so the
    // byte after the bad lead gets its own chance to start a character.
    if (c.length == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
      continue;
    }
    i += c.length;
    if (c.code_point == '\n') {
      out += "\\n";
    } else if (c.code_point == '\t') {
      out += "\\t";
    } else if (c.code_point == '\r') {
      out += "\\r";
    } else if (c.code_point < 0x20 || (c.code_point >= 0x7f && c.code_point <= 0x9f)) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out.push_back(hex[c.code_point >> 4]);
      out.push_back(hex[c.code_point & 15]);
    } else {
      // The code point was decoded from well-formed input, so re-encoding reproduces the original
      // bytes.
      append_utf8(out, c.code_point);
    }
  }
  return out;
}

namespace {

// The one colour decision shared by paint and colors_enabled; it stays false until init_colors or
// set_colors_enabled runs.
bool g_colors = false;

// Returns the SGR parameter for a colour; none gives null, so paint writes bold alone or no escape
// at all.
const char* color_code(Color c) {
  switch (c) {
    case Color::none:
      return nullptr;
    case Color::red:
      return "31";
    case Color::green:
      return "32";
    case Color::yellow:
      return "33";
    case Color::blue:
      return "34";
    case Color::magenta:
      return "35";
    case Color::cyan:
      return "36";
    case Color::white:
      return "37";
    case Color::grey:
      return "90";
    case Color::bright_red:
      return "91";
    case Color::bright_green:
      return "92";
    case Color::bright_cyan:
      return "96";
  }
  return nullptr;
}

}  // namespace

bool decide_colors(const char* clicolor, const char* clicolor_force, const char* no_color, bool stdout_is_terminal) {
  // The order matters: CLICOLOR_FORCE=1 wins even when NO_COLOR is also set, and an empty
  // CLICOLOR_FORCE counts as set because it is not "0".
  if (clicolor_force && std::strcmp(clicolor_force, "0") != 0) return true;
  if (no_color && *no_color) return false;
  if (clicolor && std::strcmp(clicolor, "0") == 0) return false;
  return stdout_is_terminal;
}

void init_colors() {
  g_colors = decide_colors(std::getenv("CLICOLOR"), std::getenv("CLICOLOR_FORCE"), std::getenv("NO_COLOR"),
                           isatty(STDOUT_FILENO) == 1);
}

bool colors_enabled() { return g_colors; }
void set_colors_enabled(bool enabled) { g_colors = enabled; }

std::string paint(std::string_view text, Style style) {
  const char* code = color_code(style.color);
  // A null code with no bold means there is nothing to write, so the text comes back unchanged.
  if (!g_colors || (!code && !style.bold)) return std::string(text);
  std::string escape = "\x1b[";
  if (style.bold) escape += "1";
  if (style.bold && code) escape += ";";
  if (code) escape += code;
  escape += "m";

  static constexpr std::string_view kReset = "\x1b[0m";
  std::string out = escape;
  size_t start = 0;
  // Each reset inside the text is kept and then followed by this style's escape again, so the
  // outer style resumes: red over "a\x1b[0mb" gives "\x1b[31ma\x1b[0m\x1b[31mb\x1b[0m".
  for (size_t at = text.find(kReset); at != std::string_view::npos; at = text.find(kReset, start)) {
    out.append(text.substr(start, at + kReset.size() - start));
    out += escape;
    start = at + kReset.size();
  }
  out.append(text.substr(start));
  out += kReset;
  return out;
}

std::string bold(std::string_view text) { return paint(text, {Color::none, true}); }
std::string red(std::string_view text) { return paint(text, {Color::red, false}); }
std::string green(std::string_view text) { return paint(text, {Color::green, false}); }
std::string yellow(std::string_view text) { return paint(text, {Color::yellow, false}); }
std::string blue(std::string_view text) { return paint(text, {Color::blue, false}); }
std::string white(std::string_view text) { return paint(text, {Color::white, false}); }
std::string grey(std::string_view text) { return paint(text, {Color::grey, false}); }

}  // namespace belvik
