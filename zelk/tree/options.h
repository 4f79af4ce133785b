// The option words' fields (options.def) as constants: where each sits in
// its word and the largest value it may hold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelk {

struct OptionField {
  uint8_t first_bit;
  uint8_t bit_count;
  uint32_t max_value;

  constexpr uint32_t mask() const { return ((uint32_t{1} << bit_count) - 1) << first_bit; }
  constexpr uint32_t of(uint32_t word) const { return (word & mask()) >> first_bit; }
  constexpr bool fits(uint32_t word) const { return of(word) <= max_value; }
  /// The bits of a word that set this field to `value`.
  template <typename T>
  constexpr uint32_t with(T value) const { return static_cast<uint32_t>(value) << first_bit; }
};

#define OPTION(word, name, first_bit, bit_count, max_value, Type) \
  namespace word##_option {                                       \
  inline constexpr OptionField name{first_bit, bit_count, max_value}; \
  }
#define OPTION_VALUE(Type, name, value)
#include "zelk/tree/options.def"
#undef OPTION
#undef OPTION_VALUE

#define OPTION(word, ...) ZELK_OPTION_ROW_##word(__VA_ARGS__)
#define OPTION_VALUE(Type, name, value)
#define ZELK_OPTION_ROW_parse(name, ...) parse_option::name,
#define ZELK_OPTION_ROW_print(name, ...)
/// Every field of the parse options word.
inline constexpr OptionField parse_option_fields[] = {
#include "zelk/tree/options.def"
};
#undef ZELK_OPTION_ROW_parse
#undef ZELK_OPTION_ROW_print
#define ZELK_OPTION_ROW_parse(name, ...)
#define ZELK_OPTION_ROW_print(name, ...) print_option::name,
/// Every field of the print options word.
inline constexpr OptionField print_option_fields[] = {
#include "zelk/tree/options.def"
};
#undef ZELK_OPTION_ROW_parse
#undef ZELK_OPTION_ROW_print
#undef OPTION
#undef OPTION_VALUE

/// Whether every field of `word` holds a value in its range.
template <size_t N>
constexpr bool optionWordFits(const OptionField (&fields)[N], uint32_t word) {
  for (const OptionField& f : fields) {
    if (!f.fits(word)) return false;
  }
  return true;
}

}  // namespace zelk
