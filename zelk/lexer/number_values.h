// The numeric values of literal texts, for the rules that depend on them:
// TypeScript's enum members are named by no number, and a name is numeric
// when it is how JavaScript prints some finite number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zelk/tree/node.h"

namespace zelk {

/// Decimal text to double with `_` between digits allowed; false when the
/// text is not a number. `scratch` holds the NUL-terminated copy.
bool decimalToDouble(std::string_view text, char* scratch, size_t scratch_size, double* out);

/// Whether `text` is exactly how JavaScript prints some finite number.
bool isCanonicalNumericString(std::string_view text);

/// The value of hexadecimal, octal or binary digits (`_` skipped), correctly
/// rounded; 0 for a digit outside the radix.
double radixDigitsToDouble(std::string_view digits, uint32_t radix);

/// The value of a numeric literal's raw text in its base: a decimal one
/// through `scratch` (at least the text's length + 1 bytes), 0 when it does
/// not convert.
double numericLiteralValue(std::string_view raw, NumericBase base, char* scratch, size_t scratch_size);

}  // namespace zelk
