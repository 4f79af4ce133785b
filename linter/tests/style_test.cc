// The colour decision and the escape sequences of styled text.
#include <gtest/gtest.h>

#include "style.h"

namespace belvik {
namespace {

// Tests of the colour decision and of styled output. decide_colors takes the clicolor, force and
// no_color values, where nullptr means unset, together with whether output is a terminal. The
// painting helpers read a process-wide flag set by set_colors_enabled. The Paint test turns that
// flag on and then off again, so any test after it sees colours disabled.
TEST(Colors, Decision) {
  struct Case {
    const char* clicolor;
    const char* force;
    const char* no_color;
    bool terminal;
    bool expected;
  };
  // With nothing set, colour follows the terminal. A clicolor of '0' turns it off, and any other
  // clicolor value, even empty, leaves the terminal to decide. A non-empty no_color turns it off.
  // Any force other than '0', even empty, turns colour on away from a terminal and beats both
  // no_color and clicolor '0'. A force of '0' acts as unset.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, true, true}, {nullptr, nullptr, nullptr, false, false},
      {"1", nullptr, nullptr, false, false},  // CLICOLOR only allows colour on a terminal
      {"0", nullptr, nullptr, true, false},    {"", nullptr, nullptr, true, true},
      {nullptr, nullptr, "1", true, false},    {nullptr, nullptr, "0", true, false},  // any non-empty NO_COLOR
      {nullptr, nullptr, "", true, true},                                             // an empty NO_COLOR is not set
      {nullptr, "1", nullptr, false, true},    {nullptr, "", nullptr, false, true},
      {nullptr, "0", nullptr, false, false},   {nullptr, "0", nullptr, true, true},
      {nullptr, "1", "1", false, true},  // forcing wins over NO_COLOR
      {"0", "1", nullptr, false, true},        {"0", "0", "1", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide_colors(c.clicolor, c.force, c.no_color, c.terminal), c.expected)
        << (c.clicolor ? c.clicolor : "-") << " " << (c.force ? c.force : "-") << " " << (c.no_color ? c.no_color : "-")
        << " " << c.terminal;
  }
}

TEST(Colors, Paint) {
  // The flag is global and stays set until the end of this test, where it is turned off again.
  set_colors_enabled(true);
  EXPECT_EQ(red("x"), "\x1b[31mx\x1b[0m");
  EXPECT_EQ(grey("x"), "\x1b[90mx\x1b[0m");
  EXPECT_EQ(bold("x"), "\x1b[1mx\x1b[0m");
  // A bold colour puts both codes into one opening sequence, and a default style returns the text
  // with no codes at all, not even the reset.
  EXPECT_EQ(paint("x", {Color::green, true}), "\x1b[1;32mx\x1b[0m");
  EXPECT_EQ(paint("x", {}), "x");
  // Empty text still gets the opening and reset codes.
  EXPECT_EQ(blue(""), "\x1b[34m\x1b[0m");
  // Grey resumes after each coloured part.
  EXPECT_EQ(grey("a " + white("k") + " b " + red("-")),
            "\x1b[90ma \x1b[37mk\x1b[0m\x1b[90m b \x1b[31m-\x1b[0m\x1b[90m\x1b[0m");
  set_colors_enabled(false);
  // With colours off, every helper returns its text unchanged, nested styles included.
  EXPECT_EQ(grey("a " + white("k")), "a k");
  EXPECT_EQ(paint("x", {Color::red, true}), "x");
}

TEST(Printable, EscapesControlCharactersOnly) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"@scope/name-1.0", "@scope/name-1.0"},
      {"é/ü/😀 ⨯", "é/ü/😀 ⨯"},
      {"a\x1b[31mb", "a\\u001b[31mb"},
      {"line\nforged", "line\\nforged"},
      {"\t\r\x7f", "\\t\\r\\u007f"},
      {std::string("nul\0x", 5), "nul\\u0000x"},
      {"\xc2\x9b", "\\u009b"},  // C1 control sequence introducer
      {"back\\slash", "back\\slash"},
      {"bad\xff", "bad\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace belvik
