// The two option words of a call (zelk/tree/options.def), decoded once where
// the call enters: the stages below receive typed options, never a word.
#pragma once

#include <cstdint>

#include "zelk/parser/parser.h"
#include "zelk/printer/printer.h"
#include "zelk/tree/base.h"

namespace zelk {

/// What the parse options word asks of a call.
struct ParseWord {
  ParseOptions parse;  // comments always collected; attached when asked
  /// The early-error checks after "parse"; the analyzer's checks with
  /// "analyze". Only the binding reads it.
  bool run_checks = false;
};

/// malformed for a field above its largest value (source type 3, a
/// language above 4); bits no field names are ignored.
[[nodiscard]] ErrorCode decodeParseWord(uint32_t word, ParseWord* out);

/// malformed for a field above its largest value (a comment mode above 4);
/// bits no field names are ignored.
[[nodiscard]] ErrorCode decodePrintWord(uint32_t word, PrintOptions* out);

}  // namespace zelk
