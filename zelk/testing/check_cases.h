// Test-only: the early errors of a source as text, so that the tests of the
// checks are tables of (source -> diagnostics), each case run through every
// path that reaches the rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zelk/testing/parse_cases.h"

namespace zelk::testing {

/// How the walk with checks is reached.
enum class CheckPath {
  parse,           // initAnalyzer without recording, then runEarlyErrorChecks ("parse")
  analysis,        // runAnalysis with checks ("analyze")
  explicit_stack,  // the explicit-stack walk from the root
};

struct CheckedSource {
  std::string parse_diagnostics = {};  // the parser's, without labels
  std::string diagnostics;             // the checks', with labels
  ErrorCode error = ErrorCode::none;
};

/// Parses `source` and runs the checks along `path`.
CheckedSource checkSource(std::string_view source, const CaseOptions& options = {}, CheckPath path = CheckPath::parse);

struct EarlyErrorCase {
  std::string source;
  std::string diagnostics;             // "message [hint] @s-e {label @s-e; ...} | ..."
  std::string parse_diagnostics = {};  // the parser's ("message @s-e | ..."); usually none
};

/// Checks every case along every path: the parse must give the case's
/// parser diagnostics (usually none) and the checks exactly its
/// diagnostics.
void expectEarlyErrors(const std::vector<EarlyErrorCase>& cases, const CaseOptions& options = {});

}  // namespace zelk::testing
