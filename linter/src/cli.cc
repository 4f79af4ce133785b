// The command line, declared with CLI11. CLI11 does the matching, the help
// and the usage; this file pins what it must not do on its own: take more
// than one value per occurrence, accept `--fix=false`, exit with its own
// per-error codes.
#include "cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <ostream>
#include <utility>

#include "paths.h"
#include "utf8.h"

namespace belvik {
namespace {

constexpr const char* kVersion = "1.13.0";
// The only values --select accepts; the validator compares the raw text with to_string of each,
// case-sensitively.
constexpr SelectMode kSelectModes[] = {SelectMode::highest, SelectMode::lowest};

// Accepts "highest" or "lowest", exactly.
CLI::Validator select_validator() {
  // A CLI11 validator returns an empty string to accept and a message to reject. The empty
  // description keeps validator text out of the help. The rejected value passes through lossy_utf8
  // before it goes into the message.
  CLI::Validator v(
      [](std::string& value) -> std::string {
        for (SelectMode mode : kSelectModes)
          if (value == to_string(mode)) return {};
        return "invalid value '" + lossy_utf8(value) + "' [possible values: highest, lowest]";
      },
      "");
  return v;
}

// Ignore values are compared as text, so they must be text.
CLI::Validator utf8_validator() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (is_valid_utf8(value)) return {};
        return "invalid UTF-8 in value '" + lossy_utf8(value) + "'";
      },
      "");
}

// Help in the common layout: usage, then one aligned, wrapped line per
// argument, the positional first and help and version last.
class HelpFormatter : public CLI::Formatter {
  // Names up to this length set the description column; longer names put their description on the
  // next line.
  static constexpr size_t kNameColumn = 26;

 public:
  // Positionals are kept apart, with their default shown after the description. Help and version
  // are held back so they close the Options list. The format mode is ignored.
  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const override {
    std::vector<std::pair<std::string, std::string>> rows;  // (names, description)
    std::vector<std::pair<std::string, std::string>> positionals;
    const CLI::Option* help = app->get_help_ptr();
    const CLI::Option* version = nullptr;
    for (const CLI::Option* opt : app->get_options()) {
      if (opt->get_positional()) {
        std::string desc = opt->get_description();
        if (!opt->get_default_str().empty()) desc += " [default: " + opt->get_default_str() + "]";
        positionals.emplace_back("[" + opt->get_name() + "]", desc);
        continue;
      }
      if (opt == help) continue;
      if (opt->get_single_name() == "version") {
        version = opt;
        continue;
      }
      rows.emplace_back(option_names(opt), opt->get_description() + possible_values(opt));
    }
    for (const CLI::Option* last : {help, version})
      if (last != nullptr) rows.emplace_back(option_names(last), last->get_description());

    // Names longer than the column get their description on the next line.
    size_t width = 0;
    // The width is the longest name that fits the column, so one long name does not push every
    // description right. For example, names of 20 and 30 characters give width 20, and the
    // 30-character row wraps.
    for (const auto* list : {&positionals, &rows})
      for (const auto& row : *list)
        if (row.first.size() <= kNameColumn) width = std::max(width, row.first.size());

    std::string out = make_usage(app, name);
    const auto section = [&](const char* title, const auto& list) {
      if (list.empty()) return;
      out += "\n";
      out += title;
      out += ":\n";
      for (const auto& [names, desc] : list) out += wrap_row(names, desc, width);
    };
    section("Arguments", positionals);
    section("Options", rows);
    return out;
  }

  // Positionals follow in declaration order, e.g. "Usage: belvik [OPTIONS] [PATH]".
  std::string make_usage(const CLI::App* app, std::string name) const override {
    std::string out = "Usage: " + name + " [OPTIONS]";
    for (const CLI::Option* opt : app->get_options())
      if (opt->get_positional()) out += " [" + opt->get_name() + "]";
    return out + "\n";
  }

 private:
  // Four spaces stand in for a missing short name so long names line up under "-f, ". An example
  // result is "-s, --select <SELECT>".
  static std::string option_names(const CLI::Option* opt) {
    std::string names;
    const auto& shorts = opt->get_snames();
    names += shorts.empty() ? "    " : "-" + shorts.front() + ", ";
    names += "--" + opt->get_lnames().front();
    if (!opt->get_type_name().empty()) names += " <" + opt->get_type_name() + ">";
    return names;
  }

  // The value list is fixed text and matches kSelectModes only as long as both are kept in step.
  static std::string possible_values(const CLI::Option* opt) {
    return opt->get_lnames().front() == "select" ? " [possible values: highest, lowest]" : "";
  }

  // "  names  description", the description wrapped at 80 columns with a
  // hanging indent.
  static std::string wrap_row(const std::string& names, const std::string& desc, size_t width) {
    // The indent is 2 + width + 2; width 26 gives 30. Words are split at single spaces, and the
    // first word is never moved to a new line, so a long first word may pass column 80.
    constexpr size_t kColumns = 80;
    const size_t indent = 2 + width + 2;
    std::string out = "  " + names;
    if (names.size() > width)
      out += "\n" + std::string(indent, ' ');
    else
      out += std::string(width - names.size() + 2, ' ');
    size_t column = indent;
    size_t pos = 0;
    bool first = true;
    while (pos < desc.size()) {
      size_t end = desc.find(' ', pos);
      if (end == std::string::npos) end = desc.size();
      const std::string word = desc.substr(pos, end - pos);
      if (!first && column + 1 + word.size() > kColumns) {
        out += "\n" + std::string(indent, ' ');
        column = indent;
      } else if (!first) {
        out += ' ';
        ++column;
      }
      out += word;
      column += word.size();
      first = false;
      pos = end + 1;
    }
    return out + "\n";
  }
};

// The layout is error line, blank line, usage, then the help hint; it is used for every parse
// failure that is not help or version.
std::string failure_message(const CLI::App* app, const CLI::Error& e) {
  std::string text = "error: " + lossy_utf8(e.what()) + "\n\n";
  text += HelpFormatter().make_usage(app, app->get_name());
  text += "\nFor more information, try '--help'.\n";
  return text;
}

}  // namespace

// Flags are ORed, so the command line can turn a config flag on but never off. A given --select
// replaces the config's value. Ignore lists are appended with config entries first, and duplicates
// are kept.
Config merge_options(const Config* config, const Args& args) {
  Config options = config != nullptr ? *config : Config{};
  options.fix = options.fix || args.fix;
  options.no_install = options.no_install || args.no_install;
  options.fail_on_warnings = options.fail_on_warnings || args.fail_on_warnings;
  if (args.select) options.select = args.select;
  const auto append = [](std::vector<std::string>& to, const std::vector<std::string>& from) {
    to.insert(to.end(), from.begin(), from.end());
  };
  append(options.ignore_dependency, args.ignore_dependency);
  append(options.ignore_package, args.ignore_package);
  append(options.ignore_rule, args.ignore_rule);
  return options;
}

// Returns the parsed Args, or the exit status. CLI11 signals help and version as ParseError too;
// they exit 0 here, and every real error becomes 2 in place of CLI11's per-error codes.
std::variant<Args, int> parse_args(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  Args args;
  std::string path = ".";
  std::string select;

  CLI::App app{"", "belvik"};
  app.set_help_flag("-h,--help", "Print help");
  app.set_version_flag("-V,--version", std::string("belvik ") + kVersion, "Print version");
  app.failure_message(failure_message);
  app.formatter(std::make_shared<HelpFormatter>());

  // The empty type name keeps a placeholder out of the positional's help row, and the default
  // string shows as "[default: .]".
  app.add_option("PATH", path, "Path to the monorepo root")->type_name("")->default_str(".");
  // disable_flag_override makes "--fix=false" an error instead of turning the flag off.
  app.add_flag("-f,--fix", args.fix, "Fix the issues automatically, if possible")->disable_flag_override();
  app.add_option("-s,--select", select,
                 "When using `--fix` with the `multiple-dependency-versions` rule, automatically "
                 "select the highest or lower version of the dependency")
      ->type_name("SELECT")
      ->check(select_validator());
  app.add_flag("--no-install", args.no_install, "Don't run your package manager's install command when autofixing")
      ->disable_flag_override();
  app.add_flag("--fail-on-warnings", args.fail_on_warnings, "Fail with a non-zero exit code if any warnings are found")
      ->disable_flag_override();
  // One value per occurrence, appended; never split at commas.
  const auto repeatable = [&](const char* names, std::vector<std::string>& into, const char* value_name,
                              const char* help) {
    // Without extra args, "-i a b" gives -i only "a", and "b" falls to PATH. TakeAll keeps the
    // value of every occurrence.
    app.add_option(names, into, help)
        ->type_name(value_name)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(utf8_validator());
  };
  repeatable("-i,--ignore-dependency", args.ignore_dependency, "IGNORE_DEPENDENCY",
             "Ignore the `multiple-dependency-versions` rule for the given dependency name and/or version");
  repeatable("-p,--ignore-package", args.ignore_package, "IGNORE_PACKAGE",
             "Ignore rules for the given package name or path");
  repeatable("-r,--ignore-rule", args.ignore_rule, "IGNORE_RULE", "Ignore the given rule");

  try {
    // CLI11 takes the arguments last to first.
    std::vector<std::string> rest;
    for (int i = argc - 1; i >= 1; --i) rest.emplace_back(argv[i]);
    app.parse(rest);
  } catch (const CLI::ParseError& e) {
    // app.exit prints help or version to out and errors to err, and returns 0 only for help and
    // version.
    const int status = app.exit(e, out, err);
    return status == 0 ? 0 : 2;
  }

  args.path = path;
  // The validator has already limited the value to the two names, so anything but "highest" is
  // "lowest". An empty string means --select was not given.
  if (!select.empty()) args.select = select == "highest" ? SelectMode::highest : SelectMode::lowest;
  return args;
}

}  // namespace belvik
