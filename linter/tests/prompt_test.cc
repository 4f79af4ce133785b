// The single-choice prompt: its filter as a table, and the version prompt
// of --fix driven through a pseudo-terminal (arrow keys, typing, paging,
// Escape, Ctrl-C, a signal), checking the manifests written and that the
// terminal is put back in every case.
#include <gtest/gtest.h>

#include "belvik_process.h"
#include "prompt.h"

namespace {

using namespace belvik_test;

// A filter matches when its characters appear in the text in the same order, ignoring case: "rc"
// and "RCT" match react but "tcr" does not. "18.3" fails because no 3 follows "18." anywhere in
// that option line.
TEST(Prompt, FuzzyFilter) {
  struct Case {
    const char* filter;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"", "anything", true},
      {"rc", "react", true},
      {"RCT", "react", true},
      {"tcr", "react", false},
      {"17", "^17.0.0   ↓ lowest   ./packages/c", true},
      {"18.3", "^18.2.0   ∼ between   ./packages/a, ./packages/b", false},
      // Styles are not text: the "3" of an escape sequence never matches.
      {"3", "\x1b[32m↑ highest\x1b[0m", false},
      {"é", "café", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(belvik::fuzzy_matches(c.filter, c.text), c.matches) << c.filter << " in " << c.text;
}

// strip_styles removes each escape sequence whole and keeps the visible characters, including
// non-ASCII ones like the check mark.
TEST(Prompt, StripStyles) {
  EXPECT_EQ(belvik::strip_styles("\x1b[1;90mgrey\x1b[0m text \x1b[32m✓\x1b[0m"), "grey text ✓");
}

// These are the bytes a terminal sends for each key: Down and Page Down as escape sequences, Enter
// as a carriage return, Escape as a lone ESC byte and Ctrl-C as 0x03.
constexpr char kDown[] = "\x1b[B";
constexpr char kPageDown[] = "\x1b[6~";
constexpr char kEnter[] = "\r";
constexpr char kEscape[] = "\x1b";
constexpr char kCtrlC[] = "\x03";

// Builds a package manifest with two-space indentation; dependencies is inserted as lines that are
// already indented.
std::string manifest(const std::string& name, const std::string& dependencies) {
  return "{\n  \"name\": \"" + name + "\",\n  \"dependencies\": {\n" + dependencies + "\n  }\n}\n";
}

// A monorepo whose packages p1, p2, ... declare react at `versions` (and
// zod at `zod`, where given); the root has nothing to fix.
class Monorepo {
 public:
  // Package i is written under packages/p(i+1) with name p(i+1); zod is added only to the first
  // zod.size() packages.
  Monorepo(const std::string& name, const std::vector<std::string>& versions, const std::vector<std::string>& zod = {})
      : scratch_(name) {
    write_file(root() / "package.json",
               "{\n  \"name\": \"mono\",\n  \"private\": true,\n  \"packageManager\": \"pnpm@9.0.0\",\n"
               "  \"workspaces\": [\n    \"packages/*\"\n  ]\n}\n");
    for (size_t i = 0; i < versions.size(); ++i) {
      std::string dependencies = "    \"react\": \"" + versions[i] + "\"";
      if (i < zod.size()) dependencies += ",\n    \"zod\": \"" + zod[i] + "\"";
      write_file(package(i) / "package.json", manifest("p" + std::to_string(i + 1), dependencies));
    }
  }
  fs::path root() const { return scratch_.path() / "repo"; }
  fs::path package(size_t i) const { return root() / "packages" / ("p" + std::to_string(i + 1)); }
  std::string react_of(size_t i) const { return field_of(i, "react"); }
  std::string zod_of(size_t i) const { return field_of(i, "zod"); }
  // Runs the linter at the root with --fix and --no-install inside a pseudo-terminal. Each step
  // names output text to wait for and the keys to send for it. signal_at_end is passed on for
  // tests that end the run with a signal.
  PtyOutcome fix(const std::vector<Step>& steps, int signal_at_end = 0) const {
    return run_in_pty({root(), {"--fix", "--no-install"}, {}, {}}, steps, signal_at_end);
  }

 private:
  // Returns the value after the first `"name": "` in the file, or an empty string when the key is
  // absent. The 5 covers the key's two quotes, the colon, the space and the value's opening quote,
  // so for react the value starts 10 characters past at. This relies on the one-space layout the
  // manifests are written with.
  std::string field_of(size_t i, const std::string& name) const {
    const std::string text = read_file(package(i) / "package.json");
    const size_t at = text.find("\"" + name + "\": \"");
    if (at == std::string::npos) return "";
    const size_t start = at + name.size() + 5;
    return text.substr(start, text.find('"', start) - start);
  }
  Scratch scratch_;
};

// A prompt in raw mode clears canonical input, echo and signal keys; all three must be set again
// when the run ends, whichever way it ends.
void expect_terminal_restored(const PtyOutcome& outcome) {
  EXPECT_TRUE(outcome.after.c_lflag & ICANON);
  EXPECT_TRUE(outcome.after.c_lflag & ECHO);
  EXPECT_TRUE(outcome.after.c_lflag & ISIG);
}

const std::string kReactPrompt = "Select the version of react to use:";

// Options are listed highest first, so one Down from ^18.3.0 lands on ^18.2.0. Every package,
// including the one already on that version, ends up declaring it.
TEST(PromptTerminal, DownAndEnterPicksTheSecondVersion) {
  Monorepo repo("prompt-down", {"^18.3.0", "^18.2.0", "^17.0.0"});
  const PtyOutcome got = repo.fix({{kReactPrompt, std::string(kDown) + kEnter}});
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 0) << got.output;
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(repo.react_of(i), "^18.2.0") << i;
  // The options, highest first, each with the manifests that declare it.
  EXPECT_NE(got.output.find("^18.3.0   ↑ highest   ./packages/p1"), std::string::npos) << got.output;
  EXPECT_NE(got.output.find("[Enter to select, Esc to skip]"), std::string::npos);
  EXPECT_NE(got.output.find("✓ fixed"), std::string::npos);
  expect_terminal_restored(got);
}

TEST(PromptTerminal, ARequirementIsWrittenWhole) {
  // The range sorts below ^2.0.0, so Down selects it, and its full text replaces each declaration.
  // field_of reads up to the closing quote, so the comma inside does not cut the value short.
  Monorepo repo("prompt-range", {"^2.0.0", ">=1.0.0, <2.0.0"});
  const PtyOutcome got = repo.fix({{kReactPrompt, std::string(kDown) + kEnter}});
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 0) << got.output;
  EXPECT_EQ(repo.react_of(0), ">=1.0.0, <2.0.0");
  EXPECT_EQ(repo.react_of(1), ">=1.0.0, <2.0.0");
}

TEST(PromptTerminal, TypingFiltersTheOptions) {
  Monorepo repo("prompt-filter", {"^18.3.0", "^18.2.0", "^17.0.0"});
  // Typing 17 leaves only ^17.0.0, since neither 18 version contains a 7. The second step waits
  // for the typed text to appear before Enter picks that option.
  const PtyOutcome got = repo.fix({{kReactPrompt, "17"}, {"17", kEnter}});
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 0) << got.output;
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(repo.react_of(i), "^17.0.0") << i;
}

TEST(PromptTerminal, PagesSevenOptions) {
  std::vector<std::string> versions;
  // Nine packages, from 9.0.0 down to 1.0.0, give nine options: two more than a page of seven.
  for (int major = 9; major >= 1; --major) versions.push_back(std::to_string(major) + ".0.0");
  Monorepo repo("prompt-page", versions);
  // The first page ends with a marker of more below; page down lands seven
  // further, on the eighth option, and the page then has more above.
  const PtyOutcome got = repo.fix({{kReactPrompt, ""}, {" ↓ 3.0.0   ∼ between", kPageDown}, {" ↑ 8.0.0", kEnter}});
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 0) << got.output;
  // The arrow marks the cursor. Seven rows past 9.0.0 is 2.0.0, and Enter writes it to all nine
  // packages, while the line for 1.0.0 is never drawn.
  EXPECT_NE(got.output.find(" → 2.0.0   ∼ between"), std::string::npos) << got.output;
  EXPECT_EQ(got.output.find(" 1.0.0   ↓ lowest   ./packages/p9"), std::string::npos) << "one page only";
  for (size_t i = 0; i < versions.size(); ++i) EXPECT_EQ(repo.react_of(i), "2.0.0") << i;
}

TEST(PromptTerminal, EscapeSkipsAndTheNextPromptFollows) {
  // The two packages disagree on both react and zod, so two prompts come in turn. Skipping react
  // leaves it unfixed, while Down picks the lower zod, ^3.1.0, for both packages.
  Monorepo repo("prompt-escape", {"^18.3.0", "^17.0.0"}, {"^3.2.0", "^3.1.0"});
  const PtyOutcome got =
      repo.fix({{kReactPrompt, kEscape}, {"Select the version of zod to use:", std::string(kDown) + kEnter}});
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 1) << "the skipped issue stays an error";
  EXPECT_EQ(repo.react_of(0), "^18.3.0");
  EXPECT_EQ(repo.react_of(1), "^17.0.0");
  EXPECT_EQ(repo.zod_of(0), "^3.1.0");
  EXPECT_EQ(repo.zod_of(1), "^3.1.0");
  EXPECT_NE(got.output.find("✗"), std::string::npos);
  expect_terminal_restored(got);
}

TEST(PromptTerminal, EscapeAloneWritesNothing) {
  Monorepo repo("prompt-escape-only", {"^18.3.0", "^17.0.0"});
  // The whole files are kept, so byte-for-byte equality shows that nothing was rewritten, not just
  // that react kept its value.
  const std::string before0 = read_file(repo.package(0) / "package.json");
  const std::string before1 = read_file(repo.package(1) / "package.json");
  const PtyOutcome got = repo.fix({{kReactPrompt, kEscape}});
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(read_file(repo.package(0) / "package.json"), before0);
  EXPECT_EQ(read_file(repo.package(1) / "package.json"), before1);
  EXPECT_NE(got.output.find("⨯ error Dependency react has multiple versions"), std::string::npos) << got.output;
}

// Ctrl-C arrives as a byte while the prompt reads raw input. The run reports an interruption
// against the workspace key ./, exits with 1, writes nothing and restores the terminal.
TEST(PromptTerminal, CtrlCEndsWithTheInterruptMessage) {
  Monorepo repo("prompt-interrupt", {"^18.3.0", "^17.0.0"});
  const PtyOutcome got = repo.fix({{kReactPrompt, kCtrlC}});
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 1);
  EXPECT_NE(got.output.find("Failed to fix issues"), std::string::npos) << got.output;
  EXPECT_NE(got.output.find("Error while fixing ./: Operation was interrupted by the user"), std::string::npos)
      << got.output;
  EXPECT_EQ(repo.react_of(0), "^18.3.0");
  EXPECT_EQ(repo.react_of(1), "^17.0.0");
  expect_terminal_restored(got);
}

TEST(PromptTerminal, ASignalRestoresTheTerminal) {
  Monorepo repo("prompt-signal", {"^18.3.0", "^17.0.0"});
  // The step waits for the key hint and sends nothing, so SIGTERM arrives while the prompt holds
  // the terminal. The expected status is 128 + SIGTERM, which is 143 where SIGTERM is 15.
  const PtyOutcome got = repo.fix({{"[Enter to select, Esc to skip]", ""}}, SIGTERM);
  ASSERT_FALSE(got.timed_out) << got.output;
  EXPECT_EQ(got.status, 128 + SIGTERM);
  EXPECT_EQ(repo.react_of(0), "^18.3.0");
  expect_terminal_restored(got);
}

}  // namespace
