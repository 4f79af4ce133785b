// What belvik prints about issues and failures: the per-key report, the
// summary, the no-issues line and the fatal block.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "issues/engine.h"

namespace belvik {

/// "1 issue", "0 packages", "2 issues".
std::string count_noun(size_t count, std::string_view noun);

/// "1.5s", "734.083µs", "12ms", "80ns": the largest unit that keeps an
/// integer part, with as many decimals as needed.
std::string format_duration(std::chrono::nanoseconds elapsed);

/// The label of a level in its colour and bold, as the report shows it.
std::string level_label(IssueLevel level);

/// The report of every key in map order; written to standard output in one
/// piece.
std::string format_report(const IssueMap& issues);

/// The summary line and the note on the options.
std::string format_summary(const IssueMap& issues, size_t package_count, std::chrono::nanoseconds elapsed);

/// The line printed when there is nothing to report.
std::string format_no_issues();

/// Writes the fatal block to standard error; the caller exits with status 1.
void report_fatal(std::string_view context, std::string_view detail);

}  // namespace belvik
