// The token table: every kind keeps its published packed value, and the
// class facts the parser relies on hold.
#include "zelk/lexer/token.h"

#include <gtest/gtest.h>

#include <string>

namespace zelk {
namespace {

// Token kind values as published: the packed words that must not change.
struct ExpectedToken {
  // Row label only: SCOPED_TRACE prints it, so a failing check names the kind instead of an id.
  const char* name;
  // The packed TokenKind word that tokenKindFromId must return for this row's id and that tokenId
  // must map back to it.
  uint32_t value;
};
// The id of each kind is its position here plus one, so row order is part of the contract: a row
// inserted mid-table moves the id of every row after it, and both directions of the round trip
// then fail for all of them.
constexpr ExpectedToken kExpectedTokens[] = {
    {"numeric_decimal", 0x2001},
    {"numeric_hex", 0x2002},
    {"numeric_octal", 0x2003},
    {"numeric_binary", 0x2004},
    {"numeric_bigint", 0x2005},
    {"string_token", 0x6},
    {"regex_token", 0x7},
    {"template_no_substitution", 0x1108},
    {"template_head", 0x1109},
    {"template_middle", 0xa},
    {"template_tail", 0xb},
    {"kw_true", 0x2c000c},
    {"kw_false", 0x2c000d},
    {"null_literal", 0x2c000e},
    {"plus", 0x14b0f},
    {"minus", 0x14b10},
    {"star", 0x4c11},
    {"slash", 0x4c12},
    {"percent", 0x4c13},
    {"star_star", 0x4d14},
    {"equal", 0x20215},
    {"plus_equal", 0x20216},
    {"minus_equal", 0x20217},
    {"star_equal", 0x20218},
    {"slash_equal", 0x20219},
    {"percent_equal", 0x2021a},
    {"star_star_equal", 0x2021b},
    {"plus_plus", 0xf1c},
    {"minus_minus", 0xf1d},
    {"equal_equal", 0x481e},
    {"bang_equal", 0x481f},
    {"equal_equal_equal", 0x4820},
    {"bang_equal_equal", 0x4821},
    {"less_than", 0x4922},
    {"greater_than", 0x4923},
    {"less_equal", 0x4924},
    {"greater_equal", 0x4925},
    {"ampersand_ampersand", 0x8426},
    {"pipe_pipe", 0x8327},
    {"bang", 0x10e28},
    {"ampersand", 0x4729},
    {"pipe", 0x452a},
    {"caret", 0x462b},
    {"tilde", 0x1002c},
    {"shift_left", 0x4a2d},
    {"shift_right", 0x4a2e},
    {"shift_right_unsigned", 0x4a2f},
    {"ampersand_equal", 0x20230},
    {"pipe_equal", 0x20231},
    {"caret_equal", 0x20232},
    {"shift_left_equal", 0x20233},
    {"shift_right_equal", 0x20234},
    {"shift_right_unsigned_equal", 0x20235},
    {"question_question", 0x8336},
    {"question_question_equal", 0x20237},
    {"ampersand_ampersand_equal", 0x20238},
    {"pipe_pipe_equal", 0x20239},
    {"question_dot", 0x113a},
    {"left_paren", 0x113b},
    {"right_paren", 0x3c},
    {"left_brace", 0x3d},
    {"right_brace", 0x3e},
    {"left_bracket", 0x113f},
    {"right_bracket", 0x40},
    {"semicolon", 0x41},
    {"comma", 0x142},
    {"dot", 0x1143},
    {"dot_dot_dot", 0x44},
    {"arrow", 0x245},
    {"question", 0x246},
    {"colon", 0x47},
    {"at", 0x48},
    {"kw_if", 0x2c0049},
    {"kw_else", 0x2c004a},
    {"kw_switch", 0x2c004b},
    {"kw_case", 0x2c004c},
    {"kw_default", 0x2c004d},
    {"kw_for", 0x2c004e},
    {"kw_while", 0x2c004f},
    {"kw_do", 0x2c0050},
    {"kw_break", 0x2c0051},
    {"kw_continue", 0x2c0052},
    {"kw_function", 0x2c0053},
    {"kw_return", 0x2c0054},
    {"kw_async", 0x240055},
    {"kw_await", 0x240056},
    {"kw_yield", 0x340057},
    {"kw_var", 0x2c0058},
    {"kw_let", 0x340059},
    {"kw_const", 0x2c005a},
    {"kw_using", 0x24005b},
    {"kw_class", 0x2c005c},
    {"kw_extends", 0x2c005d},
    {"kw_super", 0x2c005e},
    {"kw_static", 0x34005f},
    {"kw_enum", 0x2c0060},
    {"kw_public", 0x340061},
    {"kw_private", 0x340062},
    {"kw_protected", 0x340063},
    {"kw_interface", 0x340064},
    {"kw_implements", 0x340065},
    {"kw_package", 0x340066},
    {"kw_import", 0x2c0067},
    {"kw_export", 0x2c0068},
    {"kw_from", 0x240069},
    {"kw_as", 0x24096a},
    {"kw_namespace", 0x24006b},
    {"kw_assert", 0x24006c},
    {"kw_source", 0x24006d},
    {"kw_defer", 0x24006e},
    {"kw_try", 0x2c006f},
    {"kw_catch", 0x2c0070},
    {"kw_finally", 0x2c0071},
    {"kw_throw", 0x2c0072},
    {"kw_new", 0x2c0073},
    {"kw_this", 0x2c0074},
    {"kw_typeof", 0x2d0075},
    {"kw_instanceof", 0x2c4976},
    {"kw_in", 0x2c4977},
    {"kw_of", 0x240078},
    {"kw_delete", 0x2d0079},
    {"kw_void", 0x2d007a},
    {"kw_with", 0x2c007b},
    {"kw_debugger", 0x2c007c},
    {"identifier_token", 0x4007d},
    {"private_identifier_token", 0x7e},
    {"kw_get", 0x24007f},
    {"kw_set", 0x240080},
    {"kw_accessor", 0x40081},
    {"kw_constructor", 0x40082},
    {"kw_declare", 0x240083},
    {"kw_type", 0x240084},
    {"kw_abstract", 0x240085},
    {"kw_override", 0x240086},
    {"kw_readonly", 0x240087},
    {"kw_keyof", 0x240088},
    {"kw_unique", 0x240089},
    {"kw_infer", 0x24008a},
    {"kw_out", 0x24008b},
    {"kw_asserts", 0x24008c},
    {"kw_satisfies", 0x24098d},
    {"kw_intrinsic", 0x24008e},
    {"kw_is", 0x24008f},
    {"kw_global", 0x240090},
    {"kw_module", 0x240091},
    {"kw_require", 0x240092},
    {"kw_any", 0x240093},
    {"kw_bigint", 0x240094},
    {"kw_boolean", 0x240095},
    {"kw_never", 0x240096},
    {"kw_number", 0x240097},
    {"kw_object", 0x240098},
    {"kw_string", 0x240099},
    {"kw_symbol", 0x24009a},
    {"kw_undefined", 0x24009b},
    {"kw_unknown", 0x24009c},
    {"jsx_identifier_token", 0x9d},
    {"jsx_text_token", 0x9e},
    {"eof", 0x9f},
    {"invalid", 0xa0},
};

// Checks both directions for every kind: id to packed word through tokenKindFromId, and packed
// word back to id through tokenId, so neither mapping can drift on its own.
TEST(TokenKinds, EveryKindKeepsItsPackedValue) {
  // The static_assert turns a missing or extra row into a compile error, so a kind added to the
  // enum without a row here fails the build instead of shifting every later comparison.
  static_assert(std::size(kExpectedTokens) == token_kind_count);
  // Ids start at 1 and follow table order, so numeric_decimal is id 1 and each later row is one
  // more than the row above it.
  uint32_t id = 1;
  for (const ExpectedToken& e : kExpectedTokens) {
    // Attaches the row's name to every failure raised in this iteration of the loop.
    SCOPED_TRACE(e.name);
    EXPECT_EQ(tokenKindFromId(id), e.value);
    EXPECT_EQ(tokenId(e.value), id);
    ++id;
  }
}

// Precedence and class bits are separate facts. A kind can carry a precedence without k_binary_op,
// as kw_as and kw_satisfies both do at 9, and plus_plus has 15 without k_unary_op.
TEST(TokenKinds, ClassFacts) {
  EXPECT_EQ(tokenPrecedence(tok::kw_as), 9u);
  EXPECT_FALSE(tokenHas(tok::kw_as, k_binary_op));
  EXPECT_EQ(tokenPrecedence(tok::kw_satisfies), 9u);
  EXPECT_FALSE(tokenHas(tok::kw_satisfies, k_binary_op));
  // Comma's precedence is 1, the lowest value asserted in this test.
  EXPECT_EQ(tokenPrecedence(tok::comma), 1u);
  EXPECT_EQ(tokenPrecedence(tok::plus_plus), 15u);
  EXPECT_FALSE(tokenHas(tok::plus_plus, k_unary_op));
  // The three word operators carry both the unary-operator class and the reserved class together.
  for (TokenKind k : {tok::kw_delete, tok::kw_void, tok::kw_typeof}) {
    EXPECT_TRUE(tokenHas(k, k_unary_op) && tokenHas(k, k_reserved));
  }
  // These nine words are reserved only in strict code: each has k_strict_reserved and lacks
  // k_reserved.
  for (TokenKind k : {tok::kw_let, tok::kw_static, tok::kw_yield, tok::kw_public, tok::kw_private, tok::kw_protected,
                      tok::kw_interface, tok::kw_implements, tok::kw_package}) {
    EXPECT_TRUE(tokenHas(k, k_strict_reserved));
    EXPECT_FALSE(tokenHas(k, k_reserved));
  }
  // await is checked against both reserved masks at once, combined into one mask argument.
  EXPECT_FALSE(tokenHas(tok::kw_await, k_reserved | k_strict_reserved));
}

// Spellings are fixed texts for keywords and punctuators; kinds whose text varies from token to
// token have an empty spelling.
TEST(TokenKinds, Spellings) {
  EXPECT_EQ(tokenSpelling(tok::null_literal), "null");
  EXPECT_EQ(tokenSpelling(tok::kw_accessor), "accessor");
  EXPECT_EQ(tokenSpelling(tok::kw_constructor), "constructor");
  // A spelling does not imply keyword class: accessor is spelled "accessor" yet lacks k_keyword.
  EXPECT_FALSE(tokenHas(tok::kw_accessor, k_keyword));
  EXPECT_EQ(tokenSpelling(tok::pipe_pipe_equal), "||=");
  EXPECT_EQ(tokenSpelling(tok::shift_right_unsigned_equal), ">>>=");
  // Literals, names, template pieces, eof and invalid have no fixed text, so each returns an empty
  // spelling.
  for (TokenKind k : {tok::identifier_token, tok::string_token, tok::eof, tok::invalid, tok::numeric_hex,
                      tok::template_head, tok::private_identifier_token, tok::jsx_text_token}) {
    EXPECT_TRUE(tokenSpelling(k).empty());
  }
}

}  // namespace
}  // namespace zelk
