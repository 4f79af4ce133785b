// Each field of a word read through its row of the option table into a
// variable of the row's type, then handed on as the stages' options.
#include "zelk/binding/option_words.h"

#include "zelk/tree/options.h"

namespace zelk {

// The table's named values are the enums' own.
#define OPTION(...)
#define OPTION_VALUE(Type, name, value) \
  static_assert(static_cast<uint32_t>(Type::name) == (value), "the option table names another value");
#include "zelk/tree/options.def"
#undef OPTION
#undef OPTION_VALUE

ErrorCode decodeParseWord(uint32_t word, ParseWord* out) {
  if (!optionWordFits(parse_option_fields, word)) return ErrorCode::malformed;
#define OPTION(word_name, name, first_bit, bit_count, max_value, Type) ZELK_PARSE_FIELD_##word_name(name, Type)
#define OPTION_VALUE(Type, name, value)
#define ZELK_PARSE_FIELD_parse(name, Type) const Type name = static_cast<Type>(parse_option::name.of(word));
#define ZELK_PARSE_FIELD_print(name, Type)
#include "zelk/tree/options.def"
#undef ZELK_PARSE_FIELD_parse
#undef ZELK_PARSE_FIELD_print
#undef OPTION_VALUE
#undef OPTION
  out->parse.nesting_limit = default_nesting_limit;
  out->parse.source_type = source_type;
  out->parse.language = language;
  out->parse.keep_parentheses = keep_parentheses;
  out->parse.comment_mode = attach_comments ? CommentMode::attach : CommentMode::collect;
  out->parse.collect_tokens = collect_tokens;
  out->run_checks = run_checks;
  return ErrorCode::none;
}

ErrorCode decodePrintWord(uint32_t word, PrintOptions* out) {
  if (!optionWordFits(print_option_fields, word)) return ErrorCode::malformed;
#define OPTION(word_name, name, first_bit, bit_count, max_value, Type) ZELK_PRINT_FIELD_##word_name(name, Type)
#define OPTION_VALUE(Type, name, value)
#define ZELK_PRINT_FIELD_parse(name, Type)
#define ZELK_PRINT_FIELD_print(name, Type) out->name = static_cast<Type>(print_option::name.of(word));
#include "zelk/tree/options.def"
#undef ZELK_PRINT_FIELD_parse
#undef ZELK_PRINT_FIELD_print
#undef OPTION_VALUE
#undef OPTION
  return ErrorCode::none;
}

}  // namespace zelk
