// One pass of belvik over a monorepo, from the command line to the exit
// status.
#pragma once

namespace belvik {

/// Runs the pass on the process arguments and returns the exit status:
/// 0 clean (or only warnings), 1 for remaining errors, warnings under
/// fail-on-warnings and every fatal failure, 2 for a malformed command line.
int run(int argc, const char* const* argv);

}  // namespace belvik
