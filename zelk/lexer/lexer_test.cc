// The scanner as tables of source -> token dump (see zelk/testing/lex_dump.h):
// trivia and comments, identifiers and keywords, punctuators, JSX mode, and
// the literal scanners. Each case also runs with the fast path on and with
// the source padded, so the fast steps are held to the same results.
#include <gtest/gtest.h>

#include <string>

#include "zelk/lexer/keywords.h"
#include "zelk/lexer/lexer.h"
#include "zelk/testing/lex_dump.h"

namespace zelk {
namespace {

using testing::dumpTokens;
using testing::LexOptions;

// A source and its expected dump: kind(text) per token, flags in braces such as {lb} for a line
// break before or {esc}, and !code@start-end for an error. In these tables eof appears only when
// it carries a flag, for example "a\n" gives "eof{lb}".
struct LexCase {
  const char* source;
  const char* dump;
};

// Checks the dump, and that the fast path (reachable once the source is
// padded past the 80-byte margin) gives the same tokens.
void expectLexed(const LexCase* cases, size_t count, LexOptions options = {}) {
  for (size_t i = 0; i < count; ++i) {
    std::string source = cases[i].source;
    SCOPED_TRACE("source: " + ::testing::PrintToString(source));
    EXPECT_EQ(dumpTokens(source, options), cases[i].dump);
    // JSX cases are checked against the dump only; the fast comparison is skipped for them.
    if (options.jsx) continue;
    LexOptions fast = options;
    fast.fast = true;
    std::string padded = source + std::string(100, ' ');
    EXPECT_EQ(dumpTokens(padded, fast), dumpTokens(padded, options));
  }
}

// Lets a case table be passed as an array, with its length deduced.
template <size_t N>
void expectLexed(const LexCase (&cases)[N], LexOptions options = {}) {
  expectLexed(cases, N, options);
}

// Every line terminator sets {lb}: LF, CR, CRLF, U+2028 and U+2029. NBSP, U+1680, U+2000-U+200A,
// U+202F, U+205F, U+3000 and the BOM are plain blanks, while U+0085 and U+200B are not blanks and
// fail as identifier starts. The error span covers the whole character, for example 1-3 for the
// two-byte U+0085, but only one byte of invalid UTF-8.
TEST(Lexer, TriviaAndLineBreaks) {
  const LexCase cases[] = {
      {"", ""},
      {"a b", "identifier_token(a) identifier_token(b)"},
      {"a  b", "identifier_token(a) identifier_token(b)"},
      {"a\tb\v\fc", "identifier_token(a) identifier_token(b) identifier_token(c)"},
      {"a\nb", "identifier_token(a) identifier_token(b){lb}"},
      {"a\r\nb", "identifier_token(a) identifier_token(b){lb}"},
      {"a\rb", "identifier_token(a) identifier_token(b){lb}"},
      {"a\n", "identifier_token(a) eof{lb}"},
      {"a\xE2\x80\xA8"
       "b",
       "identifier_token(a) identifier_token(b){lb}"},
      {"a\xE2\x80\xA9"
       "b",
       "identifier_token(a) identifier_token(b){lb}"},
      {"b\xC2\xA0"
       "c\xEF\xBB\xBF"
       "d",
       "identifier_token(b) identifier_token(c) identifier_token(d)"},
      {"a\xC2\x85"
       "b",
       "identifier_token(a) !invalid_identifier_start@1-3"},  // U+0085 (NEL) is a control character
      {"a\xE1\x9A\x80"
       "b\xE2\x80\x80"
       "c\xE2\x80\x8A"
       "d\xE2\x80\xAF"
       "e\xE2\x81\x9F"
       "f\xE3\x80\x80"
       "g",
       "identifier_token(a) identifier_token(b) identifier_token(c) identifier_token(d) identifier_token(e) "
       "identifier_token(f) identifier_token(g)"},
      {"a\xE2\x80\x8B", "identifier_token(a) !invalid_identifier_start@1-4"},  // U+200B is no blank
      {"\xE2\x98\x83", "!invalid_identifier_start@0-3"},
      {"\xFF"
       "a",
       "!invalid_utf8@0-1"},
      {"a \xC3", "identifier_token(a) !invalid_utf8@2-3"},
      {"@\x01", "at(@) !invalid_identifier_start@1-2"},
      {"\x7F", "!invalid_identifier_start@0-1"},
  };
  expectLexed(cases);
}

TEST(Lexer, Comments) {
  const LexCase cases[] = {
      {"a // c\nb", "identifier_token(a) identifier_token(b){lb}"},
      {"a // c", "identifier_token(a)"},
      {"a /* c */ b", "identifier_token(a) identifier_token(b)"},
      {"a /* \n */ b", "identifier_token(a) identifier_token(b){lb}"},
      {"a /* \xE2\x80\xA8 */ b", "identifier_token(a) identifier_token(b){lb}"},
      {"a /**/ b /***/ c", "identifier_token(a) identifier_token(b) identifier_token(c)"},
      {"a /*/ b", "identifier_token(a) !unterminated_comment@7-7"},
      {"/*", "!unterminated_comment@2-2"},
      {"/* a\n b", "!unterminated_comment@7-7"},
      {"a // x \xE2\x80\xA8 b", "identifier_token(a) identifier_token(b){lb}"},
      {"a // x \xE2\x82\xAC b", "identifier_token(a)"},
      {"a /* x */ /* y */ // z\n b", "identifier_token(a) identifier_token(b){lb}"},
      // After a line break only "*/" ends the comment, wherever its '*' is.
      {"a /*\n*/ b", "identifier_token(a) identifier_token(b){lb}"},
      {"a /*\n**/ b /*\n * x/y * /\n */ c", "identifier_token(a) identifier_token(b){lb} identifier_token(c){lb}"},
      {"a /*\n/ b", "identifier_token(a) !unterminated_comment@8-8"},
      {"a /*\n*\n/ b", "identifier_token(a) !unterminated_comment@10-10"},
      {"/ /= //", "slash(/) slash_equal(/=)"},
  };
  expectLexed(cases);
}

// In scripts "-->" starts a comment only at a line start, which may follow trivia or a block
// comment holding a line break. "<!--" starts one anywhere, and "<!" or "<!-" alone stay
// punctuators. Module mode turns both off, so "-->" is "--" then ">".
TEST(Lexer, HtmlLikeComments) {
  const LexCase script[] = {
      {"a\n-->x", "identifier_token(a) eof{lb}"},
      {"a\n-->x\nb", "identifier_token(a) identifier_token(b){lb}"},
      {"-->x\nb", "identifier_token(b){lb}"},
      {"a -->x", "identifier_token(a) minus_minus(--) greater_than(>) identifier_token(x)"},
      {"a\n /* c */ --> x\nb", "identifier_token(a) identifier_token(b){lb}"},
      {"a /*\n*/ --> x\nb", "identifier_token(a) identifier_token(b){lb}"},
      {"<!-- a\nb", "identifier_token(b){lb}"},
      {"x <!-- a --> b", "identifier_token(x) identifier_token(b)"},
      {"x <!-- a -- b", "identifier_token(x)"},
      {"x <! y", "identifier_token(x) less_than(<) bang(!) identifier_token(y)"},
      {"x <!- y", "identifier_token(x) less_than(<) bang(!) minus(-) identifier_token(y)"},
  };
  expectLexed(script);
  const LexCase module[] = {
      {"a\n-->x", "identifier_token(a) minus_minus(--){lb} greater_than(>) identifier_token(x)"},
      {"-->x", "minus_minus(--) greater_than(>) identifier_token(x)"},
      {"x <!-- a", "identifier_token(x) less_than(<) bang(!) minus_minus(--) identifier_token(a)"},
  };
  LexOptions m;
  m.module = true;
  expectLexed(module, m);
}

// Offsets are in bytes. "// one" spans 2-8 with text " one" at 4-8, so the text starts after the
// two slashes and the line break is outside both spans. The "<!--" record is a line comment of
// kind comment_line that ends at 33, just after its "-->". The last block spans 45-54 because
// U+2028 takes three bytes.
TEST(Lexer, CommentRecords) {
  std::string src = "a // one\n/* two */ <!-- three --> b\n--> four\n/* \xE2\x80\xA8 */";
  testing::LexRun run = testing::lexAll(src);
  ASSERT_EQ(run.comments.size(), 5u);
  struct Expected {
    uint32_t text_start, text_end, start, end;
    uint8_t kind;
  };
  const Expected expected[] = {
      {4, 8, 2, 8, comment_line},      {11, 16, 9, 18, comment_block},
      {23, 33, 19, 33, comment_line},  // <!-- closed on its line
      {39, 44, 36, 44, comment_line},  // -->
      {47, 52, 45, 54, comment_block},
  };
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.comments[i].text_start, expected[i].text_start);
    EXPECT_EQ(run.comments[i].text_end, expected[i].text_end);
    EXPECT_EQ(run.comments[i].start, expected[i].start);
    EXPECT_EQ(run.comments[i].end, expected[i].end);
    EXPECT_EQ(run.comments[i].kind, expected[i].kind);
    EXPECT_EQ(run.comments[i].placement, 0);
    EXPECT_EQ(run.comments[i].same_line, 0);
  }
  // With collection off, comments are still skipped but no record is kept.
  testing::LexOptions off;
  off.collect_comments = false;
  EXPECT_TRUE(testing::lexAll(src, off).comments.empty());
}

// Escaped keywords keep the keyword kind and gain {esc}. ZWNJ continues an identifier and astral
// letters start one. Escape errors point past the backslash, for example "\\x" gives 1-2, and a
// lone "\\" gives 1-1 at the end. An invalid UTF-8 byte inside an identifier fails the whole
// token, so "a\xC3" gives no identifier before the error.
TEST(Lexer, IdentifiersAndKeywords) {
  const LexCase cases[] = {
      {"if else null true false", "kw_if(if) kw_else(else) null_literal(null) kw_true(true) kw_false(false)"},
      {"iff i $ _ $a _1 a$b",
       "identifier_token(iff) identifier_token(i) identifier_token($) identifier_token(_) "
       "identifier_token($a) identifier_token(_1) identifier_token(a$b)"},
      {"instanceof constructor accessor",
       "kw_instanceof(instanceof) kw_constructor(constructor) kw_accessor(accessor)"},
      {"implements1 constructors", "identifier_token(implements1) identifier_token(constructors)"},
      {"If IF", "identifier_token(If) identifier_token(IF)"},
      {"caf\xC3\xA9 \xC3\xA9t\xC3\xA9", "identifier_token(caf\xC3\xA9) identifier_token(\xC3\xA9t\xC3\xA9)"},
      {"a\xE2\x80\x8C"
       "b",
       "identifier_token(a\xE2\x80\x8C"
       "b)"},                                                      // ZWNJ continues
      {"\xF0\x9D\x92\x9C", "identifier_token(\xF0\x9D\x92\x9C)"},  // U+1D49C
      {"x\xE2\x98\x83", "identifier_token(x) !invalid_identifier_start@1-4"},
      {"a\xC3", "!invalid_utf8@1-2"},
      {"\\u0069f", "kw_if(\\u0069f){esc}"},
      {"\\u{61}wait", "kw_await(\\u{61}wait){esc}"},
      {"a\\u0062c", "identifier_token(a\\u0062c){esc}"},
      {"\\u{1d49c}", "identifier_token(\\u{1d49c}){esc}"},
      {"\\u00e9f", "identifier_token(\\u00e9f){esc}"},
      {"i\\u0066\\u0066", "identifier_token(i\\u0066\\u0066){esc}"},
      {"\\u0030", "!invalid_identifier_start@1-2"},
      {"\\x", "!invalid_unicode_escape@1-2"},
      {"\\", "!invalid_unicode_escape@1-1"},
      {"\\u00", "!invalid_unicode_escape@1-2"},
      {"\\u{110000}", "!invalid_unicode_escape@1-2"},
      {"a\\u002d", "!invalid_identifier_part@2-3"},
      {"ab\\x", "!invalid_unicode_escape@3-4"},
      {"ab\\u{zz}", "!invalid_unicode_escape@3-4"},
      {"#foo", "private_identifier_token(#foo)"},
      {"#if #\\u0061", "private_identifier_token(#if) private_identifier_token(#\\u0061){esc}"},
      {"# foo", "!invalid_identifier_start@1-2"},
      {"#", "!invalid_identifier_start@1-1"},
      {"#1", "!invalid_identifier_start@1-2"},
      {"abcdefghijk", "identifier_token(abcdefghijk)"},
      {"abcdefghijkl", "identifier_token(abcdefghijkl)"},
      {"\\u0069nstanceof", "kw_instanceof(\\u0069nstanceof){esc}"},
      {"\\u0063onstructors", "identifier_token(\\u0063onstructors){esc}"},
  };
  expectLexed(cases);
}

// Identifier lengths and lead blanks around 64 and 128 make identifiers start and end on both
// sides of window boundaries. For example, lead 60 with n 65 covers bytes 60-124, crossing into
// the second window at 64. Each source is checked unpadded and, with the fast path, padded.
TEST(Lexer, LongIdentifiersCrossWindows) {
  for (size_t n : {1, 2, 11, 12, 62, 63, 64, 65, 127, 128, 129, 200}) {
    for (size_t lead : {0, 1, 60, 63, 64, 100}) {
      std::string id(n, 'a');
      id[0] = '_';
      std::string src = std::string(lead, ' ') + id + " if";
      SCOPED_TRACE(::testing::PrintToString(n) + "/" + ::testing::PrintToString(lead));
      EXPECT_EQ(dumpTokens(src), "identifier_token(" + id + ") kw_if(if)");
      std::string padded = src + std::string(100, ' ');
      LexOptions fast;
      fast.fast = true;
      EXPECT_EQ(dumpTokens(padded, fast), "identifier_token(" + id + ") kw_if(if)");
    }
  }
}

// Walks every token kind. A kind with a spelling must map back through lookupKeyword exactly when
// it is identifier-like; every other spelling, such as a punctuator, gives identifier_token. Each
// word must also be found with its first letter escaped and must lex as its own kind.
TEST(Lexer, EveryKeywordIsFound) {
  for (uint32_t id = 1; id <= token_kind_count; ++id) {
    TokenKind kind = tokenKindFromId(id);
    std::string_view word = tokenSpelling(kind);
    bool is_word = tokenHas(kind, k_identifier_like) && !word.empty();
    if (word.empty()) continue;
    EXPECT_EQ(lookupKeyword(word.data(), word.size()), is_word ? kind : tok::identifier_token) << word;
    if (!is_word) continue;
    std::string escaped = "\\u00" + std::string(word[0] < 0x70 ? "6" : "7") + "0";
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(word[0]));
    escaped = std::string(hex) + std::string(word.substr(1));
    EXPECT_EQ(lookupEscapedKeyword(escaped.data(), escaped.size()), kind) << escaped;
    EXPECT_EQ(testing::dumpTokens(std::string(word)),
              std::string(testing::tokenKindName(kind)) + "(" + std::string(word) + ")");
  }
  // The empty word, "i" and an escaped "i" are plain identifiers. Braced escapes still find "if",
  // and a trailing escaped é turns "if" into a plain identifier.
  EXPECT_EQ(lookupKeyword("", 0), tok::identifier_token);
  EXPECT_EQ(lookupKeyword("i", 1), tok::identifier_token);
  EXPECT_EQ(lookupEscapedKeyword("\\u0069", 6), tok::identifier_token);
  EXPECT_EQ(lookupEscapedKeyword("\\u{69}\\u{66}", 12), tok::kw_if);
  EXPECT_EQ(lookupEscapedKeyword("\\u0069f\\u00e9", 13), tok::identifier_token);
}

// Longest match wins and the rest lexes again: "!===" is "!==" then "=", and "...." is "..." then
// ".". ".." is two dots, and "?" followed by ".5" is question then a number, since "?." before a
// digit is not optional chaining.
TEST(Lexer, Punctuators) {
  const LexCase cases[] = {
      {"( ) , : ; @ [ ] { } ~",
       "left_paren(() right_paren()) comma(,) colon(:) semicolon(;) at(@) left_bracket([) "
       "right_bracket(]) left_brace({) right_brace(}) tilde(~)"},
      {"! != !== !===", "bang(!) bang_equal(!=) bang_equal_equal(!==) bang_equal_equal(!==) equal(=)"},
      {"% %= ^ ^=", "percent(%) percent_equal(%=) caret(^) caret_equal(^=)"},
      {"& && &= &&= &&&",
       "ampersand(&) ampersand_ampersand(&&) ampersand_equal(&=) ampersand_ampersand_equal(&&=) "
       "ampersand_ampersand(&&) ampersand(&)"},
      {"* ** *= **= ***", "star(*) star_star(**) star_equal(*=) star_star_equal(**=) star_star(**) star(*)"},
      {"+ ++ += +++", "plus(+) plus_plus(++) plus_equal(+=) plus_plus(++) plus(+)"},
      {"- -- -= ---", "minus(-) minus_minus(--) minus_equal(-=) minus_minus(--) minus(-)"},
      {"< << <= <<= <<<",
       "less_than(<) shift_left(<<) less_equal(<=) shift_left_equal(<<=) shift_left(<<) less_than(<)"},
      {"= == === => ====", "equal(=) equal_equal(==) equal_equal_equal(===) arrow(=>) equal_equal_equal(===) equal(=)"},
      {"> >> >>> >= >>= >>>= >>>>",
       "greater_than(>) shift_right(>>) shift_right_unsigned(>>>) greater_equal(>=) "
       "shift_right_equal(>>=) shift_right_unsigned_equal(>>>=) "
       "shift_right_unsigned(>>>) greater_than(>)"},
      {"? ?\? ?\?= ?. ?.5",
       "question(?) question_question(?\?) question_question_equal(?\?=) question_dot(?.) "
       "question(?) numeric_decimal(.5)"},
      {"a?.5:b", "identifier_token(a) question(?) numeric_decimal(.5) colon(:) identifier_token(b)"},
      {"a?.b", "identifier_token(a) question_dot(?.) identifier_token(b)"},
      {"| || |= ||=", "pipe(|) pipe_pipe(||) pipe_equal(|=) pipe_pipe_equal(||=)"},
      {". .. ... ....", "dot(.) dot(.) dot(.) dot_dot_dot(...) dot_dot_dot(...) dot(.)"},
      {"a.b", "identifier_token(a) dot(.) identifier_token(b)"},
      {"x>>=", "identifier_token(x) shift_right_equal(>>=)"},
      {"`", "!unterminated_template@1-1"},
  };
  expectLexed(cases);
}

// In tag contents, identifiers may hold '-' and a leading '#'. ">>" and ">>=" split into single
// characters. Strings take no escapes and may span lines, so "'a\\'" ends at its second quote. A
// backslash is an error, with a different code at the start of a name than inside it.
TEST(Lexer, JsxMode) {
  const LexCase cases[] = {
      {"data-x class", "jsx_identifier_token(data-x) jsx_identifier_token(class)"},
      {">>", "greater_than(>) greater_than(>)"},
      {">>=", "greater_than(>) greater_than(>) equal(=)"},
      {"\\u0061", "!backslash_at_jsx_tag_start@0-1"},
      {"a\\u0061", "!escape_in_jsx_tag_name@1-2"},
      {"#x-y", "jsx_identifier_token(#x-y)"},
      {"a-\xC3\xA9", "jsx_identifier_token(a-\xC3\xA9)"},
      {"'a\\'", "string_token('a\\')"},
      {"\"a\nb\"", "string_token(\"a\nb\")"},
      {"'abc", "!unterminated_string@4-4"},
      {"a={1}", "jsx_identifier_token(a) equal(=) left_brace({) numeric_decimal(1) right_brace(})"},
      {"/> </", "slash(/) greater_than(>) less_than(<) slash(/)"},
  };
  LexOptions jsx;
  jsx.jsx = true;
  expectLexed(cases, jsx);
}

TEST(Lexer, Strings) {
  const LexCase cases[] = {
      {"'a' \"b\"", "string_token('a') string_token(\"b\")"},
      {"'a\"' \"b'\"", "string_token('a\"') string_token(\"b'\")"},
      {"'a\\\nb'", "string_token('a\\\nb'){esc}"},
      {"'a\\\r\nb'", "string_token('a\\\r\nb'){esc}"},
      {"'a\\\xE2\x80\xA8"
       "b'",
       "string_token('a\\\xE2\x80\xA8"
       "b'){esc}"},
      {"'a\xE2\x80\xA8"
       "b'",
       "string_token('a\xE2\x80\xA8"
       "b')"},  // allowed in strings
      {"'a\nb'", "!unterminated_string@2-3"},
      {"'a\r\nb'", "!unterminated_string@2-3"},
      {"'abc", "!unterminated_string@4-4"},
      {"'abc\\", "!unterminated_string@5-5"},
      {"'\\''", "string_token('\\''){esc}"},
      {"'\\08'", "string_token('\\08'){esc}"},
      {"'\\1234'", "string_token('\\1234'){esc}"},
      {"'\\8\\9\\0'", "string_token('\\8\\9\\0'){esc}"},
      {"'\\x41'", "string_token('\\x41'){esc}"},
      {"\"\\xG0\"", "!invalid_hex_escape@2-3"},
      {"'\\x4'", "!invalid_hex_escape@2-3"},
      {"'\\u0041\\u{1F600}'", "string_token('\\u0041\\u{1F600}'){esc}"},
      {"'\\u004'", "!invalid_unicode_escape@2-3"},
      {"'\\u{110000}'", "!invalid_unicode_escape@2-3"},
      {"'\\u{1F600'", "!invalid_unicode_escape@2-3"},
      {"\"\\uD83D\\uDE00\"", "string_token(\"\\uD83D\\uDE00\"){esc}"},
      {"\"\\uD83D\"", "string_token(\"\\uD83D\"){esc,lone}"},
      {"\"\\uDE00\"", "string_token(\"\\uDE00\"){esc,lone}"},
      {"\"\\uD83D\\u0041\"", "string_token(\"\\uD83D\\u0041\"){esc,lone}"},
      {"\"\\uD83D\\uD83D\\uDE00\"", "string_token(\"\\uD83D\\uD83D\\uDE00\"){esc,lone}"},
      {"\"\\u{D83D}\\u{DE00}\"", "string_token(\"\\u{D83D}\\u{DE00}\"){esc}"},
      {"\"\\uD83D\\u00\"", "!invalid_unicode_escape@8-9"},
      {"\"\\uD83Dx\"", "string_token(\"\\uD83Dx\"){esc,lone}"},
      {"'\xC3\xA9\\\xC3\xA9'", "string_token('\xC3\xA9\\\xC3\xA9'){esc}"},
      {"'0123456789abcdef0123456789abcdef'", "string_token('0123456789abcdef0123456789abcdef')"},
      {"'0123456789abcdef0123456789abcde\\n'", "string_token('0123456789abcdef0123456789abcde\\n'){esc}"},
  };
  expectLexed(cases);
}

// A digit outside the base ends the literal ("0b12" is 0b1 then 2), but an identifier character
// errors ("0x1g" at 3-4). A non-ASCII letter after a number is not checked ("3é" is two tokens).
// Legacy octal stops before a fraction ("07.5" is 07 then .5), while "08.5" is decimal. An empty
// part reports the byte after it, for example "0x " at 2-3.
TEST(Lexer, Numbers) {
  const LexCase cases[] = {
      {"0 1 123 1.5 .5 1. 1e3 1E+3 1e-3 1.5e3",
       "numeric_decimal(0) numeric_decimal(1) numeric_decimal(123) "
       "numeric_decimal(1.5) numeric_decimal(.5) numeric_decimal(1.) "
       "numeric_decimal(1e3) numeric_decimal(1E+3) numeric_decimal(1e-3) "
       "numeric_decimal(1.5e3)"},
      {"0x1F 0XaB 0o17 0O7 0b101 0B1",
       "numeric_hex(0x1F) numeric_hex(0XaB) numeric_octal(0o17) numeric_octal(0O7) "
       "numeric_binary(0b101) numeric_binary(0B1)"},
      {"0n 12n 0x1Fn 0o7n 0b1n",
       "numeric_bigint(0n) numeric_bigint(12n) numeric_bigint(0x1Fn) numeric_bigint(0o7n) "
       "numeric_bigint(0b1n)"},
      {"1_000 0x_1", "numeric_decimal(1_000) !misplaced_numeric_separator@8-9"},
      {"1_000_000.5_5e1_0", "numeric_decimal(1_000_000.5_5e1_0)"},
      {"0xF_F 0b1_0 0o1_7", "numeric_hex(0xF_F) numeric_binary(0b1_0) numeric_octal(0o1_7)"},
      {"1__0", "!consecutive_numeric_separators@2-3"},
      {"1_", "!misplaced_numeric_separator@1-2"},
      {"1_ ", "!misplaced_numeric_separator@1-2"},
      {"1_.5", "!misplaced_numeric_separator@1-2"},
      {"1._5", "!misplaced_numeric_separator@2-3"},
      {"1e_5", "!misplaced_numeric_separator@2-3"},
      {"0_1", "!identifier_after_number@1-2"},
      {"0b1_2", "!misplaced_numeric_separator@3-4"},
      {"0x", "!empty_hex_literal@2-2"},
      {"0x ", "!empty_hex_literal@2-3"},
      {"0o8", "!empty_octal_literal@2-3"},
      {"0b", "!empty_binary_literal@2-2"},
      {"1e", "!empty_exponent@2-2"},
      {"1e+", "!empty_exponent@3-3"},
      {"1e+;", "!empty_exponent@3-4"},
      {"1ex", "!empty_exponent@2-3"},
      {"1e5n", "!bigint_with_exponent@3-4"},
      {"1.5n", "!bigint_with_fraction@3-4"},
      {"1.n", "!bigint_with_fraction@2-3"},
      {"0777 07.5", "numeric_octal(0777) numeric_octal(07) numeric_decimal(.5)"},
      {"0789 08.5 09e1", "numeric_decimal(0789) numeric_decimal(08.5) numeric_decimal(09e1)"},
      {"08n", "!identifier_after_number@2-3"},
      {"07n", "!identifier_after_number@2-3"},
      {"00", "numeric_octal(00)"},
      {"0_0", "!identifier_after_number@1-2"},
      {"3in", "!identifier_after_number@1-2"},
      {"3 in", "numeric_decimal(3) kw_in(in)"},
      {"3\\u0061", "!identifier_after_number@1-2"},
      {"3$", "!identifier_after_number@1-2"},
      {"3\xC3\xA9", "numeric_decimal(3) identifier_token(\xC3\xA9)"},
      {"0b12", "numeric_binary(0b1) numeric_decimal(2)"},
      {"0x1g", "!identifier_after_number@3-4"},
      {"1..toString", "numeric_decimal(1.) dot(.) identifier_token(toString)"},
      {"1.e5", "numeric_decimal(1.e5)"},
      {"12345678901234567890123456789012", "numeric_decimal(12345678901234567890123456789012)"},
      {"123456789012345678901234567890123", "numeric_decimal(123456789012345678901234567890123)"},
      {"0.0 0e0 0.", "numeric_decimal(0.0) numeric_decimal(0e0) numeric_decimal(0.)"},
      {"5-1 5+1", "numeric_decimal(5) minus(-) numeric_decimal(1) numeric_decimal(5) plus(+) numeric_decimal(1)"},
  };
  expectLexed(cases);
}

TEST(Lexer, Templates) {
  const LexCase cases[] = {
      {"`abc`", "template_no_substitution(`abc`)"},
      {"``", "template_no_substitution(``)"},
      {"`a${", "template_head(`a${)"},
      {"`$`", "template_no_substitution(`$`)"},
      {"`$ {`", "template_no_substitution(`$ {`)"},
      {"`a\nb`", "template_no_substitution(`a\nb`)"},
      {"`a\r\nb`", "template_no_substitution(`a\r\nb`){esc}"},
      {"`a", "!unterminated_template@2-2"},
      {"`a\\`", "!unterminated_template@4-4"},
      {"`a\\u{zz}b`", "template_no_substitution(`a\\u{zz}b`){esc,inv}"},
      {"`\\01`", "template_no_substitution(`\\01`){esc,inv}"},
      {"`\\0`", "template_no_substitution(`\\0`){esc}"},
      {"`\\1`", "template_no_substitution(`\\1`){esc,inv}"},
      {"`\\x4`", "template_no_substitution(`\\x4`){esc,inv}"},
      {"`\\x41`", "template_no_substitution(`\\x41`){esc}"},
      {"`\\``", "template_no_substitution(`\\``){esc}"},
      {"`\\${`", "template_no_substitution(`\\${`){esc}"},
      {"`\\uD83D\\uDE00`", "template_no_substitution(`\\uD83D\\uDE00`){esc}"},
      {"`\\uD83D`", "template_no_substitution(`\\uD83D`){esc,lone}"},
      {"`\\uD83D\\u{zz}`", "template_no_substitution(`\\uD83D\\u{zz}`){esc,inv}"},
      {"`\\u`", "template_no_substitution(`\\u`){esc,inv}"},
      {"`\\\xE2\x80\xA8`", "template_no_substitution(`\\\xE2\x80\xA8`){esc}"},
      {"`\\", "!unterminated_template@2-2"},
  };
  expectLexed(cases);
}

// Scans one continuation with a fresh lexer. On failure, token.start is overwritten with the lexer
// position, so the table can compare where the error points; on success it is the token's own
// start.
ScanResult continuation(const std::string& src, uint32_t brace) {
  Arena arena(heapAllocator());
  Lexer lx;
  initLexer(lx, &arena, src.data(), static_cast<uint32_t>(src.size()), 0, true, false);
  // Set beforehand so the cases expecting flags 0 show that the scan resets pending_flags.
  lx.pending_flags = line_break_before;  // cleared by the scan
  ScanResult r = scanTemplateContinuation(lx, brace);
  if (r.error != ErrorCode::none) {
    r.token.start = lx.position;  // where the error points, for the test
  }
  arena.release();
  return r;
}

TEST(Lexer, TemplateContinuation) {
  struct Case {
    const char* source;
    uint32_t brace;
    TokenKind kind;
    uint32_t end;
    uint8_t flags;
    ErrorCode error;
    uint32_t error_position;
  };
  // `brace` is the index of the '}' that ends the substitution. In "`a${x}b`" it is 5, and the
  // tail then runs from 5 to 8, the end of the source.
  const Case cases[] = {
      {"`a${x}b`", 5, tok::template_tail, 8, 0, ErrorCode::none, 0},
      {"`a${x}b${", 5, tok::template_middle, 9, 0, ErrorCode::none, 0},
      {"}\\u{zz}`", 0, tok::template_tail, 8, has_escape | invalid_escape, ErrorCode::none, 0},
      {"}\\uD800`", 0, tok::template_tail, 8, has_escape | lone_surrogate, ErrorCode::none, 0},
      {"}abc", 0, 0, 0, 0, LexerError::unterminated_template, 1},
      {"}a\\nbc", 0, 0, 0, 0, LexerError::unterminated_template, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ScanResult r = continuation(c.source, c.brace);
    EXPECT_EQ(r.error, c.error);
    if (c.error == ErrorCode::none) {
      EXPECT_EQ(r.token.start, c.brace);
      EXPECT_EQ(r.token.end, c.end);
      EXPECT_EQ(r.token.kind, c.kind);
      EXPECT_EQ(r.token.flags, c.flags);
    } else {
      EXPECT_EQ(r.token.start, c.error_position);
    }
  }
}

// Which tokens the fast path decides (the rest go to nextToken, with the
// same result, as the differential tests check).
TEST(Lexer, FastPathDecidesTheCommonCasesOnly) {
  // Counts of tokens the fast path decides, with 100 blanks of padding. A single space keeps both
  // identifiers fast, while two spaces or a tab leave one to nextToken. Only plain decimal
  // integers of up to 32 digits are fast, and templates, private names, non-ASCII and escapes are
  // never fast.
  struct Case {
    const char* source;
    uint32_t fast_tokens;
  };
  const Case cases[] = {
      {"a b", 2},
      {"a  b", 1},
      {"a\tb", 1},
      {"a\n\n  b", 2},
      {"a // c\nb", 2},
      {"a /* c */ b", 2},
      {"a;", 2},
      {"a += 1", 3},
      {"'s' \"t\"", 2},
      {"'\\n'", 1},
      {"12", 1},
      {"0", 1},
      {"0123", 0},
      {"1e3", 0},
      {"12n", 0},
      {"1_0", 0},
      {"1.5", 0},
      {"12345678901234567890123456789012", 1},
      {"123456789012345678901234567890123", 0},
      {"a\xC3\xA9", 0},
      {"a\\u0062", 0},
      {"--x", 1},
      {"...a", 1},
      {"a<!--b", 1},
      {"`t`", 0},
      {"#x", 0},
      {"\xC2\xA0"
       "a",
       0},
  };
  for (const Case& c : cases) {
    std::string source = std::string(c.source) + std::string(100, ' ');
    LexOptions fast;
    fast.fast = true;
    SCOPED_TRACE(c.source);
    EXPECT_EQ(testing::lexAll(source, fast).fast_tokens, c.fast_tokens);
  }
  std::string id64(64, 'x');
  LexOptions fast;
  fast.fast = true;
  // A 64-byte identifier goes to nextToken, leaving only y fast; at 63 bytes both are fast.
  EXPECT_EQ(testing::lexAll(id64 + " y" + std::string(100, ' '), fast).fast_tokens, 1u);  // only y
  EXPECT_EQ(testing::lexAll(id64.substr(1) + " y" + std::string(100, ' '), fast).fast_tokens, 2u);
}

// The hashbang ends at LF, U+2028 or U+2029. A leading space stops it being one, so " #!x" fails
// at the '!' (2-3).
TEST(Lexer, HashbangIsSkipped) {
  EXPECT_EQ(dumpTokens("#!/usr/bin/env node\nx"), "identifier_token(x){lb}");
  EXPECT_EQ(dumpTokens("#!"), "");
  EXPECT_EQ(dumpTokens(" #!x"), "!invalid_identifier_start@2-3");
  EXPECT_EQ(dumpTokens("#!a\xE2\x80\xA8x"), "identifier_token(x){lb}");
  EXPECT_EQ(dumpTokens("#!a\xE2\x80\xA9x"), "identifier_token(x){lb}");
  Arena arena(heapAllocator());
  Lexer lx;
  std::string src = "#!/usr/bin/env node\nx";
  initLexer(lx, &arena, src.data(), static_cast<uint32_t>(src.size()), 0, true, false);
  EXPECT_EQ(lx.has_hashbang, 1);
  EXPECT_EQ(lx.hashbang_start, 2u);
  // "/usr/bin/env node" is 17 bytes after the 2-byte "#!", so scanning starts at its line break, 2
  // + 17 = 19.
  EXPECT_EQ(lx.hashbang_length, 17u);
  EXPECT_EQ(lx.position, 19u);
  arena.release();
}

// lookaheadToken really moves the lexer: after "a", it returns b at 10, leaves position at 11 and
// has recorded the block comment. Callers that only peek must undo all three.
TEST(Lexer, LookaheadMovesLikeNextToken) {
  Arena arena(heapAllocator());
  Lexer lx;
  std::string src = "a /* c */ b";
  initLexer(lx, &arena, src.data(), static_cast<uint32_t>(src.size()), 0, true, false);
  Token t{};
  ASSERT_EQ(nextToken(lx, t), ErrorCode::none);
  ScanResult r = lookaheadToken(lx);
  EXPECT_EQ(r.error, ErrorCode::none);
  EXPECT_EQ(r.token.start, 10u);
  EXPECT_EQ(lx.position, 11u);
  EXPECT_EQ(lx.comments.length, 1u);
  std::string bad = "'abc";
  // The same arena is reused for the second source. A failed lookahead returns an all-zero token,
  // so its kind is 0.
  initLexer(lx, &arena, bad.data(), static_cast<uint32_t>(bad.size()), 0, true, false);
  r = lookaheadToken(lx);
  EXPECT_EQ(r.error, LexerError::unterminated_string);
  EXPECT_EQ(r.token.kind, 0u);
  arena.release();
}

}  // namespace
}  // namespace zelk
