// The run flow: parse the command line, load the root, find the workspace
// patterns, collect the packages, merge the configuration, run the rules,
// fix on request, report, and choose the exit status.
#include "run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "cli.h"
#include "collect.h"
#include "file_io.h"
#include "fixes/session.h"
#include "install.h"
#include "issues/engine.h"
#include "paths.h"
#include "prompt.h"
#include "report.h"
#include "style.h"
#include "utf8.h"

namespace fs = std::filesystem;

namespace belvik {
namespace {

constexpr int kFatalStatus = 1;

int fatal(std::string_view context, std::string_view detail) {
  report_fatal(context, detail);
  return kFatalStatus;
}

// Where the workspace patterns come from: the root manifest's `workspaces`,
// else pnpm-workspace.yaml beside it.
struct Patterns {
  std::vector<std::string> list;
  bool from_yaml = false;
  FileStamp yaml_read_as;  // when from_yaml
};

std::optional<Fatal> workspace_patterns(const Package& root, Patterns& patterns) {
  if (root.inner.workspaces) {
    patterns.list = root.inner.workspaces->packages;
    return std::nullopt;
  }
  const fs::path yaml = root.path / "pnpm-workspace.yaml";
  std::error_code ec;
  if (!fs::is_regular_file(yaml, ec))
    return Fatal{"Failed to collect packages",
                 "No `workspaces` field in the root `package.json`, or `pnpm-workspace.yaml` file not found in " +
                     belvik::quoted(root.path.native())};
  const std::string shown = belvik::quoted(yaml.native());
  struct stat read_as {};
  Result<std::string> text = read_text_file(yaml, &read_as);
  if (!text) return Fatal{"Failed to collect packages", "Cannot read " + shown + ": " + text.error().message};
  Result<PnpmWorkspace> workspace = parse_pnpm_workspace(*text);
  if (!workspace)
    return Fatal{"Failed to collect packages", "Error while parsing " + shown + ": " + workspace.error().message};
  patterns.list = std::move(workspace->packages);
  patterns.from_yaml = true;
  patterns.yaml_read_as = FileStamp::of(read_as);
  return std::nullopt;
}

// Fixing rewrites manifests; a CI job must not. Any value that is text, the
// empty string included, counts as set.
bool inside_ci() {
  const char* value = std::getenv("CI");
  return value != nullptr && is_valid_utf8(value);
}

bool write_stdout(const std::string& text) {
  errno = 0;
  const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  return ok;
}

}  // namespace

int run(int argc, const char* const* argv) {
  const auto start = std::chrono::steady_clock::now();
  init_colors();

  auto parsed = parse_args(argc, argv, std::cout, std::cerr);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const Args& args = std::get<Args>(parsed);

  auto root = load_package(args.path);
  if (!root) return fatal("Failed to collect packages", root.error().message);

  Patterns patterns;
  if (auto failure = workspace_patterns(*root, patterns)) return fatal(failure->context, failure->detail);

  Collected collected;
  if (auto failure = collect_packages(args.path, patterns.list, patterns.from_yaml, collected))
    return fatal(failure->context, failure->detail);

  const Config options = merge_options(root->inner.belvik ? &*root->inner.belvik : nullptr, args);
  if (options.fix && inside_ci()) return fatal("Failed to fix issues", "Cannot fix issues inside a CI environment");

  IssueMap issues = collect_issues(options, *root, collected.packages, std::move(collected.issues));

  if (options.fix) {
    if (options.select) {
      std::string note = " " +
                         grey("Note: automatically selecting " + std::string(to_string(*options.select)) +
                              " dependencies for `multiple-dependency-versions` rule...") +
                         "\n\n";
      write_stdout(note);
    }
    // A repair that must ask the user would fail without a terminal; fail
    // before the first file is written rather than after some were.
    if (!prompt_available()) {
      for (const auto& [key, list] : issues.entries())
        for (const auto& issue : list)
          if (issue->fix_needs_terminal())
            return fatal("Failed to fix issues", "Error while fixing " + key.display() + ": " + kNotATerminal);
    }
    // Every fix is staged (and every question asked) before any file is
    // written, so a failure or an interruption changes nothing.
    auto session = FixSession::open(args.path);
    if (!session) return fatal("Failed to fix issues", session.error().message);
    // What the answers rest on: another run's commit between these reads
    // would show each fix half of its answer.
    session->read_before(root->path / "package.json", root->read_as);
    if (patterns.from_yaml) session->read_before(root->path / "pnpm-workspace.yaml", patterns.yaml_read_as);
    for (const Package& package : collected.packages)
      session->read_before(package.path / "package.json", package.read_as);
    for (auto& [key, list] : issues.entries()) {
      for (auto& issue : list) {
        const Status result = issue->fix(key, *session);
        if (!result)
          return fatal("Failed to fix issues", "Error while fixing " + key.display() + ": " + result.error().message);
      }
    }
    if (Status written = session->commit(); !written) return fatal("Failed to fix issues", written.error().message);
  }

  if (issues.total() == 0) {
    write_stdout(format_no_issues());
    return 0;
  }

  const size_t errors = issues.count(IssueLevel::error);
  const size_t warnings = issues.count(IssueLevel::warning);
  const size_t fixed = issues.count(IssueLevel::fixed);
  // The install's output comes before the report.
  if (fixed > 0 && options.fix && !options.no_install)
    if (auto failure = run_install_step()) return fatal(failure->context, failure->detail);

  if (!write_stdout(format_report(issues))) return fatal("Failed to print issues", os_error_text(errno ? errno : EIO));

  write_stdout(format_summary(issues, collected.packages.size(), std::chrono::steady_clock::now() - start));

  if (errors > 0) return 1;
  if (warnings > 0 && options.fail_on_warnings) return 1;
  return 0;
}

}  // namespace belvik
