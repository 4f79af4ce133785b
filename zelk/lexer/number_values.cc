// The numeric values of literal texts.
#include "zelk/lexer/number_values.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zelk {

// Copies the text without `_` separators into scratch, terminates it and parses it with strtod;
// fails when the text and terminator don't fit, the text is empty, or strtod stops early, as in
// `1.5x`.
bool decimalToDouble(std::string_view text, char* scratch, size_t scratch_size, double* out) {
  size_t n = 0;
  for (char c : text) {
    if (c == '_') continue;
    // `n + 1` keeps room for the terminating 0 byte.
    if (n + 1 >= scratch_size) return false;
    scratch[n++] = c;
  }
  scratch[n] = '\0';
  if (n == 0) return false;
  char* end = nullptr;
  *out = std::strtod(scratch, &end);
  return end == scratch + n;
}

// True only when the text equals how its value prints as a number string: `100` and `1e+21` pass,
// while `1e21`, `1.50` and `-0` (printed as `0`) fail.
bool isCanonicalNumericString(std::string_view text) {
  if (text.empty() || text.size() > 25) return false;
  // A leading `+` or `.` could never match the printed form.
  if (text[0] != '-' && (text[0] < '0' || text[0] > '9')) return false;
  char scratch[32];
  double value = 0;
  if (!decimalToDouble(text, scratch, sizeof scratch, &value) || !std::isfinite(value)) return false;

  // Number-to-String in radix 10 from the shortest round-trip digits.
  char printed[40];
  size_t n = 0;
  if (value == 0) {
    printed[n++] = '0';
  } else {
    if (value < 0) {
      printed[n++] = '-';
      value = -value;
    }
    char sci[40];
    // Scientific format without a precision yields the shortest digits that round-trip.
    std::to_chars_result r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    // sci is "d[.ddd]e[+-]xx": the digits d1..dk and the exponent n - 1.
    char digits[24];
    int k = 0;
    const char* c = sci;
    for (; c < r.ptr && *c != 'e'; ++c) {
      if (*c != '.') digits[k++] = *c;
    }
    int exponent = 0;
    // c is on the `e`; a `+` sign is skipped, while a `-` is left for from_chars to parse.
    std::from_chars(c + (c[1] == '+' ? 2 : 1), r.ptr, exponent);
    const int point = exponent + 1;  // n: value = 0.d1..dk * 10^n
    // Example: 123.45 has digits 12345, k 5 and point 3, so the second case prints `123.45`; 0.001
    // has point -2, so the third prints `0.001`.
    if (k <= point && point <= 21) {
      for (int i = 0; i < k; ++i) printed[n++] = digits[i];
      for (int i = k; i < point; ++i) printed[n++] = '0';
    } else if (0 < point && point <= 21) {
      for (int i = 0; i < point; ++i) printed[n++] = digits[i];
      printed[n++] = '.';
      for (int i = point; i < k; ++i) printed[n++] = digits[i];
    } else if (-6 < point && point <= 0) {
      printed[n++] = '0';
      printed[n++] = '.';
      for (int i = 0; i < -point; ++i) printed[n++] = '0';
      for (int i = 0; i < k; ++i) printed[n++] = digits[i];
    } else {
      printed[n++] = digits[0];
      if (k > 1) {
        printed[n++] = '.';
        for (int i = 1; i < k; ++i) printed[n++] = digits[i];
      }
      printed[n++] = 'e';
      printed[n++] = point - 1 >= 0 ? '+' : '-';
      int magnitude = point - 1 >= 0 ? point - 1 : 1 - point;
      std::to_chars_result e = std::to_chars(printed + n, printed + sizeof printed, magnitude);
      n = static_cast<size_t>(e.ptr - printed);
    }
  }
  return std::string_view(printed, n) == text;
}

double radixDigitsToDouble(std::string_view digits, uint32_t radix) {
  // Radix 16 and 8 take 4 and 3 bits per digit; every other radix takes 1.
  const uint32_t bits = radix == 16 ? 4 : radix == 8 ? 3 : 1;
  unsigned __int128 accumulator = 0;
  uint32_t sticky = 0;
  int extra_exponent = 0;
  for (char c : digits) {
    if (c == '_') continue;
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'z') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'Z') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return 0.0;
    }
    // Any digit outside the radix, or any other character, makes the result 0.
    if (digit >= radix) return 0.0;
    // Shifting further would push set bits out of the 128-bit accumulator.
    if ((accumulator >> (128 - bits)) != 0) {
      // Past 128 bits only the scale and whether anything was dropped matter.
      if (extra_exponent < 4096) extra_exponent += static_cast<int>(bits);  // 2^4096 is infinite already
      if (digit != 0) sticky = 1;
    } else {
      accumulator = (accumulator << bits) | digit;
    }
  }
  // The conversion rounds to nearest, ties to even; the sticky bit keeps a
  // dropped tail from looking like an exact tie.
  double value = static_cast<double>(accumulator | sticky);
  // Scales the value back up by the bits that were dropped.
  return std::ldexp(value, extra_exponent);
}

// `raw` is the whole literal including any prefix; a decimal that fails to parse gives 0.
double numericLiteralValue(std::string_view raw, NumericBase base, char* scratch, size_t scratch_size) {
  double value = 0;
  switch (base) {
    case NumericBase::decimal:
      if (!decimalToDouble(raw, scratch, scratch_size, &value)) value = 0;
      break;
    case NumericBase::hexadecimal:
      value = raw.size() > 2 ? radixDigitsToDouble(raw.substr(2), 16) : 0;
      break;
    case NumericBase::octal:
      // 0o17, or the legacy 017.
      value = raw.size() > 1 && (raw[1] == 'o' || raw[1] == 'O') ? radixDigitsToDouble(raw.substr(2), 8)
                                                                 : radixDigitsToDouble(raw.substr(1), 8);
      break;
    case NumericBase::binary:
      value = raw.size() > 2 ? radixDigitsToDouble(raw.substr(2), 2) : 0;
      break;
  }
  return value;
}

}  // namespace zelk
