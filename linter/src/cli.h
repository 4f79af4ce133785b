// The belvik command line: what it declares, how it is parsed, and how its
// values merge with the `belvik` object of the root manifest.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "manifest.h"

namespace belvik {

/// The parsed command line.
struct Args {
  std::filesystem::path path = ".";
  bool fix = false;
  std::optional<SelectMode> select;
  bool no_install = false;
  bool fail_on_warnings = false;
  std::vector<std::string> ignore_dependency;
  std::vector<std::string> ignore_package;
  std::vector<std::string> ignore_rule;
};

/// The configuration of one pass: the root manifest's `belvik` object (or
/// the defaults) with the command line merged in. The command line can
/// switch flags on but never off, its `select` wins, and its lists are
/// appended to the configuration's.
Config merge_options(const Config* config, const Args& args);

/// Parses argv. Returns the values, or the exit status the process should end
/// with after the parser has printed help or version (0, on `out`) or an
/// argument error with the usage (2, on `err`).
std::variant<Args, int> parse_args(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace belvik
