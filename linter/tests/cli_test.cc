// The command line: values, repetition, select, and the exit statuses.
#include "cli.h"

#include <gtest/gtest.h>

#include <sstream>

namespace belvik {
namespace {

struct Parsed {
  std::variant<Args, int> result;
  std::string out, err;
};

// parse_args takes argc and argv as main receives them, so the program name is put first; the
// pointers in argv borrow from words, which lives until the call returns.
Parsed parse(std::vector<std::string> words) {
  words.insert(words.begin(), "belvik");
  std::vector<const char*> argv;
  for (const auto& w : words) argv.push_back(w.c_str());
  std::ostringstream out, err;
  // parse_args returns either the parsed Args or an exit status, and it writes any help, version
  // or usage text to the given out and err streams.
  auto result = parse_args(static_cast<int>(argv.size()), argv.data(), out, err);
  return {std::move(result), out.str(), err.str()};
}

// With no words at all, the path is "." and every flag and list is left empty.
TEST(Cli, DefaultsWithoutArguments) {
  const Parsed p = parse({});
  const Args& args = std::get<Args>(p.result);
  EXPECT_EQ(args.path, ".");
  EXPECT_FALSE(args.fix);
  EXPECT_FALSE(args.no_install);
  EXPECT_FALSE(args.fail_on_warnings);
  EXPECT_FALSE(args.select.has_value());
  EXPECT_TRUE(args.ignore_dependency.empty());
}

TEST(Cli, FlagsAndPath) {
  const Args args = std::get<Args>(parse({"-f", "--no-install", "--fail-on-warnings", "repo"}).result);
  EXPECT_EQ(args.path, "repo");
  EXPECT_TRUE(args.fix);
  EXPECT_TRUE(args.no_install);
  EXPECT_TRUE(args.fail_on_warnings);
}

// Each occurrence adds exactly one value, so "a,b" stays whole and the "=" form counts like a
// separate word.
TEST(Cli, RepeatedOptionsKeepEveryValueUnsplit) {
  const Args args = std::get<Args>(
      parse({"-i", "a,b", "--ignore-dependency", "c", "--ignore-dependency=d", "-p", "x", "-r", "y", "repo"}).result);
  EXPECT_EQ(args.ignore_dependency, (std::vector<std::string>{"a,b", "c", "d"}));
  EXPECT_EQ(args.ignore_package, (std::vector<std::string>{"x"}));
  EXPECT_EQ(args.ignore_rule, (std::vector<std::string>{"y"}));
  // One value per occurrence: the word after the value is the path.
  EXPECT_EQ(args.path, "repo");
}

// Each case is one spelling of the option: a separate word, the long form, the long form with "=",
// and the short form with the value joined on.
TEST(Cli, SelectValues) {
  const struct {
    std::vector<std::string> words;
    std::optional<SelectMode> select;
  } cases[] = {
      {{"-s", "highest"}, SelectMode::highest},
      {{"--select", "lowest"}, SelectMode::lowest},
      {{"--select=highest"}, SelectMode::highest},
      {{"-slowest"}, SelectMode::lowest},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.words);
    ASSERT_TRUE(std::holds_alternative<Args>(p.result)) << c.words[0] << p.err;
    EXPECT_EQ(std::get<Args>(p.result).select, c.select) << c.words[0];
  }
}

// Each case is wrong in one way: wrong case, a list given as the value, a missing value, an
// unknown option, a second path, a value given to a flag, and a byte that is not text.
TEST(Cli, MalformedCommandLinesExitWithTwo) {
  const std::vector<std::string> cases[] = {
      {"-s", "Highest"}, {"--select", "lowest,highest"}, {"-s"}, {"--bogus"}, {"-i"}, {"a", "b"}, {"--fix=false"},
      {"-r", "\xff"},
  };
  for (const auto& words : cases) {
    const Parsed p = parse(words);
    ASSERT_TRUE(std::holds_alternative<int>(p.result)) << words[0];
    EXPECT_EQ(std::get<int>(p.result), 2) << words[0];
    EXPECT_NE(p.err.find("Usage: belvik [OPTIONS] [PATH]"), std::string::npos) << p.err;
    EXPECT_TRUE(p.out.empty());
  }
}

// Help and version write to out and return status 0 instead of Args.
TEST(Cli, HelpAndVersionExitWithZero) {
  const Parsed help = parse({"--help"});
  EXPECT_EQ(std::get<int>(help.result), 0);
  EXPECT_NE(help.out.find("Path to the monorepo root"), std::string::npos);
  const Parsed version = parse({"-V"});
  EXPECT_EQ(std::get<int>(version.result), 0);
  EXPECT_EQ(version.out, "belvik 1.13.0\n");
}

// A flag set in the config stays set, and lists join with the config's values first.
TEST(MergeOptions, CommandLineSwitchesOnAppendsAndWinsSelect) {
  Config config;
  config.fail_on_warnings = true;
  config.select = SelectMode::highest;
  config.ignore_dependency = {"x"};
  config.ignore_rule = {"r1"};

  Args args;
  args.ignore_dependency = {"a", "b"};
  args.ignore_rule = {"r1"};
  args.no_install = true;

  // For example, ignore_dependency {"x"} merged with {"a", "b"} gives {"x", "a", "b"}, while
  // select keeps the config's highest because args leaves it unset.
  Config merged = merge_options(&config, args);
  EXPECT_TRUE(merged.fail_on_warnings);  // nothing on the command line turns it off
  EXPECT_TRUE(merged.no_install);
  EXPECT_FALSE(merged.fix);
  EXPECT_EQ(merged.select, SelectMode::highest);
  EXPECT_EQ(merged.ignore_dependency, (std::vector<std::string>{"x", "a", "b"}));
  EXPECT_EQ(merged.ignore_rule, (std::vector<std::string>{"r1", "r1"}));  // not de-duplicated

  // A select given on the command line overrides the config's value.
  args.select = SelectMode::lowest;
  EXPECT_EQ(merge_options(&config, args).select, SelectMode::lowest);

  // A null config leaves only what args carries.
  const Config without_config = merge_options(nullptr, Args{});
  EXPECT_FALSE(without_config.fix || without_config.no_install || without_config.fail_on_warnings);
  EXPECT_FALSE(without_config.select.has_value());
  EXPECT_TRUE(without_config.ignore_package.empty());
}

}  // namespace
}  // namespace belvik
