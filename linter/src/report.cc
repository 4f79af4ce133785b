// The report, the summary and the fatal block.
#include "report.h"

#include <cstdio>

#include "style.h"

namespace belvik {

// Only a count of exactly one keeps the noun singular, so zero takes the plural.
std::string count_noun(size_t count, std::string_view noun) {
  std::string out = std::to_string(count);
  out += ' ';
  out += noun;
  if (count != 1) out += 's';
  return out;
}

// A negative duration counts as zero. Traced for 734083ns: below a millisecond, so microseconds;
// 734 whole, fraction 83, padded to 3 digits as "083", giving "734.083µs". Below 1000ns no unit
// applies and plain nanoseconds are printed.
std::string format_duration(std::chrono::nanoseconds elapsed) {
  const uint64_t ns = elapsed.count() < 0 ? 0 : static_cast<uint64_t>(elapsed.count());
  struct Unit {
    uint64_t size;  // in nanoseconds
    int digits;     // decimals that reach down to a nanosecond
    const char* suffix;
  };
  static constexpr Unit kUnits[] = {{1'000'000'000, 9, "s"}, {1'000'000, 6, "ms"}, {1'000, 3, "µs"}};
  for (const Unit& unit : kUnits) {
    if (ns < unit.size) continue;
    std::string out = std::to_string(ns / unit.size);
    uint64_t fraction = ns % unit.size;
    if (fraction != 0) {
      int digits = unit.digits;
      // Trailing zeros go and the width shrinks with them: 1.5s has fraction 500000000, which
      // becomes 5 with 1 digit. A zero fraction never reaches this loop.
      while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
      }
      std::string text = std::to_string(fraction);
      out += '.';
      out += std::string(static_cast<size_t>(digits) - text.size(), '0');
      out += text;
    }
    return out + unit.suffix;
  }
  return std::to_string(ns) + "ns";
}

std::string level_label(IssueLevel level) {
  switch (level) {
    case IssueLevel::error:
      return paint("⨯ error", {Color::red, true});
    case IssueLevel::warning:
      return paint("⚠️ warning", {Color::yellow, true});
    case IssueLevel::fixed:
      return paint("✓ fixed", {Color::green, true});
  }
  // Reached only for a value outside the three levels, giving an empty label.
  return {};
}

std::string format_report(const IssueMap& issues) {
  std::string out;
  for (const auto& [key, list] : issues.entries()) {
    out += '\n' + count_noun(list.size(), "issue") + " found in " + bold(key.display()) + ":\n";
    for (const auto& issue : list) {
      // Piece by piece: a message can be long, and is copied only once.
      out += "\n ";
      out += level_label(issue->level());
      out += ' ';
      out += bold(printable(issue->why()));
      out += ' ';
      out += grey(issue->name());
      out += '\n';
      out += issue->message();
      out += '\n';
      // An issue with no reason to give gets no "Not fixed" line.
      if (const std::string reason = issue->not_fixed_reason(); !reason.empty())
        out += "   " + yellow("Not fixed: " + printable(reason) + ".") + "\n";
    }
  }
  return out;
}

std::string format_summary(const IssueMap& issues, size_t package_count, std::chrono::nanoseconds elapsed) {
  const std::string levels = "(" + std::to_string(issues.count(IssueLevel::error)) + " ⨯, " +
                             std::to_string(issues.count(IssueLevel::warning)) + " ⚠️, " +
                             std::to_string(issues.count(IssueLevel::fixed)) + " ✓)";
  // Reads, for example, "3 issues found (1 ⨯, 2 ⚠️, 0 ✓) across 1 package in 12ms." followed by
  // the grey note line.
  return "\n" + count_noun(issues.total(), "issue") + " found " + grey(levels) + " across " +
         count_noun(package_count, "package") + " in " + format_duration(elapsed) + ".\n" +
         grey(
             " Note: use `-i` to ignore dependencies, `-r` to ignore rules, `-p` to ignore packages, and "
             "`-f` to autofix fixable issues.") +
         "\n";
}

std::string format_no_issues() { return "\n" + green("✓ No issues found") + "\n"; }

void report_fatal(std::string_view context, std::string_view detail) {
  std::string block = "\n ";
  block += red("⨯ error");
  block += ' ';
  block += bold(context);
  // A detail of several lines (a list of files) keeps its lines, each
  // indented like the first.
  for (size_t start = 0;;) {
    // Each piece runs to the next '\n' or to the end; "a\nb" gives two indented lines, and an
    // empty detail one empty indented line.
    const size_t end = detail.find('\n', start);
    block += "\n   ";
    block += grey(printable(detail.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  block += '\n';
  // Flushing standard output first keeps anything already printed ahead of the block when both
  // streams share a terminal.
  std::fflush(stdout);
  std::fwrite(block.data(), 1, block.size(), stderr);
  std::fflush(stderr);
}

}  // namespace belvik
