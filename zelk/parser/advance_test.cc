// The token advance on a real Parser: token recording, scanner errors as
// diagnostics (every code with its message, hint and span), re-scanned
// tokens, escaped keywords, the first token of a parse, and the agreement
// of the inline fast path with the recording path.
#include "zelk/parser/advance.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/testing/failure_injection.h"
#include "zelk/testing/lex_dump.h"

namespace zelk {
namespace {

// A parser over a source, lexer set up as the driver does.
struct TestParser {
  // The parser reads the source through source.data(), so the string must outlive every use of the
  // parser; this struct keeps both together.
  Parser parser;
  std::string source;

  // Comments are collected so walks can compare comment counts. startLexer is given the hashbang
  // length, so a leading "#!" line is skipped as the driver skips it.
  explicit TestParser(std::string text, bool collect_tokens = false, bool module = false) : source(std::move(text)) {
    ParseOptions options;
    options.collect_tokens = collect_tokens;
    options.comment_mode = CommentMode::collect;
    options.source_type = module ? SourceType::module : SourceType::script;
    initParser(parser, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), options);
    startLexer(parser, findHashbang(source.data(), static_cast<uint32_t>(source.size())));
  }
  // Tokens, comments and diagnostics live in the tree's arena; releasing it here frees them all.
  ~TestParser() { parser.tree.arena.release(); }
};

// What one walk saw, for comparing one lexing path with another.
struct Walk {
  std::vector<Token> tokens;  // every current token, in order, eof excluded
  std::vector<Diagnostic> diagnostics;
  std::vector<Token> recorded;  // the token list (collecting parsers)
  // Comments the lexer collected by the end of the walk.
  uint32_t comments = 0;
};

// Advances to eof; after a reported scanner error skips one byte, as a
// recovering parser would move on.
Walk walk(const std::string& source, bool collect_tokens, bool module = false) {
  TestParser tp(source, collect_tokens, module);
  Parser& p = tp.parser;
  Walk w;
  // The guard bounds the loop if advancing ever stops making progress.
  for (int guard = 0; guard < 10000000; ++guard) {
    AdvanceResult r = advance(p);
    EXPECT_FALSE(r.failed());
    // After a reported error the current token is unchanged. Skipping one byte moves past the bad
    // spot; without it, the next advance would report the same error again.
    if (!r.ok()) {
      if (p.lexer.position < p.lexer.length) ++p.lexer.position;
      continue;
    }
    // eof ends the walk and is not stored, matching the recorded list, which never holds eof.
    if (p.current.kind == tok::eof) break;
    w.tokens.push_back(p.current);
  }
  w.diagnostics.assign(p.diagnostics.begin(), p.diagnostics.end());
  w.recorded.assign(p.tokens.begin(), p.tokens.end());
  w.comments = p.lexer.comments.length;
  return w;
}

// Compares the four fields that the lexer sets, nothing else of Token.
bool sameToken(const Token& a, const Token& b) {
  return a.start == b.start && a.end == b.end && a.kind == b.kind && a.flags == b.flags;
}

// Renders a token as kind@start-end/flags for failure messages.
std::string describe(const Token& t) {
  return std::string(testing::tokenKindName(t.kind)) + "@" + std::to_string(t.start) + "-" + std::to_string(t.end) +
         "/" + std::to_string(t.flags);
}

// Two walks agree when their tokens, their diagnostics' messages and spans, and their comment
// counts all match.
void expectSameWalk(const Walk& a, const Walk& b, const char* what) {
  ASSERT_EQ(a.tokens.size(), b.tokens.size()) << what;
  for (size_t i = 0; i < a.tokens.size(); ++i) {
    ASSERT_TRUE(sameToken(a.tokens[i], b.tokens[i]))
        << what << " token " << i << ": " << describe(a.tokens[i]) << " vs " << describe(b.tokens[i]);
  }
  ASSERT_EQ(a.diagnostics.size(), b.diagnostics.size()) << what;
  for (size_t i = 0; i < a.diagnostics.size(); ++i) {
    EXPECT_EQ(a.diagnostics[i].message, b.diagnostics[i].message) << what;
    EXPECT_EQ(a.diagnostics[i].span, b.diagnostics[i].span) << what;
  }
  EXPECT_EQ(a.comments, b.comments) << what;
}

// Inputs: hand-written cases covering comments, errors and escaped keywords; a real file when one
// is found; and 400 random mixes of fragments chosen to cut tokens at awkward places.
std::vector<std::string> sources() {
  std::vector<std::string> out = {
      "a b c",
      "let x = a + 1;\nconst y = 'str' + \"q\\n\" + `t${x}`;\n",
      "a // c\nb /* d\n */ c <!-- e\n--> f\ng",
      "x = 'unterminated\ny = 1__0 + 3in + 0x;\nz = \\u0069f + #priv;",
      std::string(200, 'a') + " " + std::string(64, 'b') + " if",
      "\\u0069f (x) y;",
  };
  std::string real;
  for (const char* prefix : {"", "../", "../../"}) {
    // Looked up in the working directory and up to two parents; the first one found wins, and none
    // found only drops this input.
    std::ifstream in(std::string(prefix) + "node_modules/typescript/lib/typescript.js", std::ios::binary);
    if (!in) continue;
    std::ostringstream ss;
    ss << in.rdbuf();
    real = ss.str();
    break;
  }
  // Only the first 300000 bytes are used, which bounds the test's run time.
  if (!real.empty()) out.push_back(real.substr(0, 300000));
  // A fixed seed makes the random sources the same on every run, so a failure can be reproduced.
  std::mt19937 rng(99);
  const char* bits[] = {"a",   " ",       "\n",   "//c\n", "/*x*/", "/*\n*/", "'s'", "1",        "07",
                        "1.5", "if",      ".",    "..",    "?.",    "--",     "-->", "<!--",     "(",
                        ")",   "\\u0061", "'\\u", "`a${",  "}",     "`",      "#p",  "\xC3\xA9", "\xFF",
                        "  ",  "\t",      "=>",   ">>>=",  "1_",    "0x",     "1e5n"};
  for (int i = 0; i < 400; ++i) {
    std::string s;
    // Each source has 20 to 79 fragments, from 20 + i % 60.
    for (int k = 0; k < 20 + i % 60; ++k) s += bits[rng() % std::size(bits)];
    out.push_back(s);
  }
  return out;
}

TEST(Advance, FastPathsAndTokenCollectionAgree) {
  for (const std::string& source : sources()) {
    SCOPED_TRACE(::testing::PrintToString(source.substr(0, 120)));
    for (bool module : {false, true}) {
      // The 100 trailing spaces push the length past the 80-byte margin, so the fast paths run;
      // the unpadded text may be too short for them.
      for (const std::string& text : {source, source + std::string(100, ' ')}) {
        Walk inline_path = walk(text, false, module);
        Walk collected = walk(text, true, module);
        expectSameWalk(inline_path, collected, "collection on/off");
        // The list holds every token once, in order, and no eof.
        ASSERT_EQ(collected.recorded.size(), collected.tokens.size());
        for (size_t i = 0; i < collected.tokens.size(); ++i) {
          ASSERT_TRUE(sameToken(collected.recorded[i], collected.tokens[i])) << i;
        }
        // Plain nextToken (no fast path anywhere) agrees as well.
        testing::LexOptions slow;
        slow.stop_at_error = false;
        slow.module = module;
        testing::LexRun run = testing::lexAll(text, slow);
        size_t t = 0, d = 0;
        for (const testing::LexedToken& item : run.items) {
          if (item.error != 0) {
            ASSERT_LT(d, inline_path.diagnostics.size());
            EXPECT_EQ(inline_path.diagnostics[d++].span, item.error_span);
          } else if (item.token.kind != tok::eof) {
            ASSERT_LT(t, inline_path.tokens.size());
            ASSERT_TRUE(sameToken(inline_path.tokens[t++], item.token)) << t;
          }
        }
        EXPECT_EQ(t, inline_path.tokens.size());
        EXPECT_EQ(d, inline_path.diagnostics.size());
      }
    }
  }
}

// The fast limits are the length minus 80: "a b c" is 5 bytes and gets 0, and the padded text gets
// 25. Collecting tokens keeps inline_limit at 0, so every step goes through advanceSlow.
TEST(Advance, ShortSourcesUseOnlyNextToken) {
  TestParser tp("a b c");
  EXPECT_EQ(tp.parser.lexer.fast_limit, 0u);
  EXPECT_EQ(tp.parser.lexer.inline_limit, 0u);
  std::string longer = "a b c" + std::string(100, ' ');
  TestParser fast(longer);
  EXPECT_EQ(fast.parser.lexer.fast_limit, longer.size() - 80);
  EXPECT_EQ(fast.parser.lexer.inline_limit, longer.size() - 80);
  TestParser collecting(longer, true);
  EXPECT_EQ(collecting.parser.lexer.inline_limit, 0u);
}

// In "a // note\nb", b starts at 10 and carries the line break after the comment. previous_end is
// a's end, 1, and the comment is counted once on either path.
TEST(Advance, LineCommentThenIdentifierBelowTheLimit) {
  std::string src = "a // note\nb" + std::string(100, ' ');
  for (bool collect : {false, true}) {
    TestParser tp(src, collect);
    Parser& p = tp.parser;
    ASSERT_TRUE(advance(p).ok());
    ASSERT_TRUE(advance(p).ok());
    EXPECT_EQ(p.current.kind, tok::identifier_token);
    EXPECT_EQ(p.current.start, 10u);
    EXPECT_EQ(p.current.flags, line_break_before);
    EXPECT_EQ(p.previous_end, 1u);
    EXPECT_EQ(p.lexer.comments.length, 1u);
  }
}

// The string opened at 4 meets a line break at 9. The diagnostic spans that break, {9, 10}, and
// current stays on b at 2.
TEST(Advance, ScannerErrorKeepsTheCurrentToken) {
  std::string src = "a b 'oops\nc" + std::string(100, ' ');
  for (bool collect : {false, true}) {
    TestParser tp(src, collect);
    Parser& p = tp.parser;
    ASSERT_TRUE(advance(p).ok());
    ASSERT_TRUE(advance(p).ok());
    AdvanceResult r = advance(p);
    EXPECT_FALSE(r.failed());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(p.current.start, 2u);  // still `b`
    ASSERT_EQ(p.diagnostics.length, 1u);
    EXPECT_EQ(p.diagnostics[0].message, "Unterminated string literal");
    EXPECT_EQ(p.diagnostics[0].span, (Span{9, 10}));
  }
}

// One lexer error: the source, whether JSX mode is entered first, and the expected message, hint
// and span.
struct ErrorCase {
  const char* source;
  bool jsx;
  const char* message;
  const char* hint;
  Span span;
};

// Spans point at the offending spot. "'abc" gives {4, 4}, zero width at the end. "1e5n" points at
// the n, {3, 4}. "3in" points at the i, {1, 2}.
TEST(Advance, EveryLexerErrorHasItsDiagnostic) {
  const ErrorCase cases[] = {
      {"\xFF", false, "Invalid UTF-8 byte sequence", "Save the file with UTF-8 encoding", {0, 1}},
      {"a\xE2\x82", false, "Invalid UTF-8 byte sequence", "Save the file with UTF-8 encoding", {1, 2}},
      {"'abc", false, "Unterminated string literal", "Add a closing quote to end the string", {4, 4}},
      {"'a\r\nb'", false, "Unterminated string literal", "Add a closing quote to end the string", {2, 3}},
      {"`abc", false, "Unterminated template literal", "Add a closing backtick to end the template", {4, 4}},
      {"\xE2\x98\x83",
       false,
       "Invalid character at the start of an identifier",
       "Start the identifier with a letter, '_', or '$'",
       {0, 3}},
      {"\xC2\xA0\xE2\x98\x83",
       false,
       "Invalid character at the start of an identifier",
       "Start the identifier with a letter, '_', or '$'",
       {2, 5}},
      {"#\xE2\x98\x83",
       false,
       "Invalid character at the start of an identifier",
       "Start the identifier with a letter, '_', or '$'",
       {1, 4}},
      {"\\u0031",
       false,
       "Invalid character at the start of an identifier",
       "Start the identifier with a letter, '_', or '$'",
       {1, 2}},
      {"a\\u0020",
       false,
       "Invalid character in an identifier",
       "Use only letters, digits, '_', and '$' in an identifier",
       {2, 3}},
      {"/* abc", false, "Unterminated multi-line comment", "Add '*/' to close the comment", {6, 6}},
      {"'\\u{110000}'",
       false,
       "Invalid Unicode escape sequence",
       "Write four hexadecimal digits, such as '\\u00e9', or a code point of one to six digits in braces, such as "
       "'\\u{1f600}'",
       {2, 3}},
      {"a\\x",
       false,
       "Invalid Unicode escape sequence",
       "Write four hexadecimal digits, such as '\\u00e9', or a code point of one to six digits in braces, such as "
       "'\\u{1f600}'",
       {2, 3}},
      {"\"\\xG0\"",
       false,
       "Invalid hexadecimal escape sequence",
       "Write two hexadecimal digits after '\\x', such as '\\x41'",
       {2, 3}},
      {"0o",
       false,
       "An octal literal must contain at least one octal digit",
       "Add an octal digit (0-7) after '0o', such as '0o17'",
       {2, 2}},
      {"0b2",
       false,
       "A binary literal must contain at least one binary digit",
       "Add a binary digit (0 or 1) after '0b', such as '0b101'",
       {2, 3}},
      {"0x ",
       false,
       "A hexadecimal literal must contain at least one hexadecimal digit",
       "Add a hexadecimal digit (0-9, a-f) after '0x', such as '0xff'",
       {2, 3}},
      {"1e+",
       false,
       "An exponent must contain at least one digit",
       "Add digits after the exponent, such as '1e10' or '1e-5'",
       {3, 3}},
      {"0x_1",
       false,
       "Numeric separators are only allowed between two digits",
       "Place the separator between two digits, or remove it",
       {2, 3}},
      {"1__0",
       false,
       "Multiple consecutive numeric separators are not permitted",
       "Remove the extra separator",
       {2, 3}},
      {"1e5n",
       false,
       "A bigint literal cannot use exponential notation",
       "Write the value without an exponent, or remove the 'n' suffix",
       {3, 4}},
      {"1.5n",
       false,
       "A bigint literal must be an integer",
       "Remove the fractional part, or remove the 'n' suffix",
       {3, 4}},
      {"3in",
       false,
       "An identifier or keyword cannot immediately follow a numeric literal",
       "Add a space between the number and the identifier",
       {1, 2}},
      {"a\\u0062",
       true,
       "JSX tag names cannot contain escape sequences",
       "Write the character itself instead of the escape",
       {1, 2}},
      {"\\u0061",
       true,
       "JSX tag names cannot start with a backslash",
       "Write the tag name without escape sequences",
       {0, 1}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    TestParser tp(c.source);
    Parser& p = tp.parser;
    // Entered before the first advance, so the tag-name rules on escapes apply to the first token.
    if (c.jsx) enterJsxMode(p.lexer);
    AdvanceResult r = advance(p);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.failed());
    ASSERT_EQ(p.diagnostics.length, 1u);
    const Diagnostic& d = p.diagnostics[0];
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(d.hint, c.hint);
    EXPECT_EQ(d.span, c.span);
    // Lexer errors are reported with severity 0 and no labels.
    EXPECT_EQ(d.severity, 0);
    EXPECT_EQ(d.label_count, 0u);
  }
}

// Called directly, with the position set by hand: the span covers the whole character starting at
// 2, bytes 2 to 4, not a single byte.
TEST(Advance, ReportLexerErrorCoversTheTableCodes) {
  // Codes no scanner of this lexer returns still have their texts.
  struct Code {
    ErrorCode code;
    const char* message;
    const char* hint;
  };
  const Code codes[] = {
      {LexerError::out_of_memory, "Out of memory", "The system ran out of memory while parsing"},
      {LexerError::unterminated_regex, "Unterminated regular expression literal",
       "Add a closing '/' to end the regular expression, followed by any flags"},
      {LexerError::regex_line_terminator, "Line terminators are not allowed in regular expression literals",
       "Remove the line break, or match it with '\\n'"},
      {LexerError::octal_escape_in_template, "Octal escape sequences are not allowed in template literals",
       "Use a hexadecimal escape instead, such as '\\x07'"},
  };
  for (const Code& c : codes) {
    TestParser tp("ab\xC3\xA9");
    tp.parser.lexer.position = 2;
    ASSERT_EQ(reportLexerError(tp.parser, c.code), ErrorCode::none);
    ASSERT_EQ(tp.parser.diagnostics.length, 1u);
    EXPECT_EQ(tp.parser.diagnostics[0].message, c.message);
    EXPECT_EQ(tp.parser.diagnostics[0].hint, c.hint);
    EXPECT_EQ(tp.parser.diagnostics[0].span, (Span{2, 4}));
  }
}

TEST(Advance, EscapedKeyword) {
  TestParser tp("\\u0069f (x) y;");
  Parser& p = tp.parser;
  ASSERT_TRUE(advance(p).ok());
  EXPECT_EQ(p.current.kind, tok::kw_if);
  EXPECT_EQ(p.current.flags, has_escape);
  ASSERT_EQ(reportEscapedKeyword(p, Span{p.current.start, p.current.end}), ErrorCode::none);
  ASSERT_EQ(p.diagnostics.length, 1u);
  EXPECT_EQ(p.diagnostics[0].message, "Keywords cannot contain escape characters");
  EXPECT_EQ(p.diagnostics[0].hint, "Write the keyword without escapes");
  EXPECT_EQ(p.diagnostics[0].span, (Span{0, 7}));
}

TEST(Advance, RescannedTokenSplitsTheCurrentOne) {
  for (bool collect : {false, true}) {
    TestParser tp("a\n>> b", collect);
    Parser& p = tp.parser;
    ASSERT_TRUE(advance(p).ok());
    ASSERT_TRUE(advance(p).ok());
    ASSERT_EQ(p.current.kind, tok::shift_right);
    // Split off the first '>'.
    p.lexer.position = p.current.start + 1;
    p.lexer.pending_flags = 0;
    Token first{p.current.start, p.current.start + 1, tok::greater_than, 0, {0, 0, 0}};
    ASSERT_TRUE(consumeRescannedToken(p, first).ok());
    EXPECT_EQ(p.current.kind, tok::greater_than);
    EXPECT_EQ(p.current.start, 3u);
    EXPECT_EQ(p.current.flags, 0);
    EXPECT_EQ(p.previous_end, 3u);
    ASSERT_TRUE(advance(p).ok());
    ASSERT_TRUE(advance(p).ok());
    EXPECT_EQ(p.current.kind, tok::eof);
    // Collected order: a; the first ">", with the line break of the ">>" it came from; the second
    // ">" at 3; then b. ">>" itself is never recorded.
    if (collect) {
      // a, the first '>' (with the line break of the token it came from), the second '>', b.
      ASSERT_EQ(p.tokens.length, 4u);
      EXPECT_EQ(p.tokens[1].kind, tok::greater_than);
      EXPECT_EQ(p.tokens[1].flags, line_break_before);
      EXPECT_EQ(p.tokens[2].start, 3u);
      EXPECT_EQ(p.tokens[2].kind, tok::greater_than);
    }
  }
}

// The rescanned token at 2 starts after a ends at 1, so a is recorded. The next step records the
// rescanned token, and scanning resumes at 3, reaching c at 4.
TEST(Advance, RescannedTokenAfterTheCurrentOneRecordsIt) {
  TestParser tp("a b c", true);
  Parser& p = tp.parser;
  ASSERT_TRUE(advance(p).ok());  // a
  // A token the caller scanned itself after `a` (as the JSX text scanner does).
  p.lexer.position = 3;
  Token b{2, 3, tok::jsx_text_token, 0, {0, 0, 0}};
  ASSERT_TRUE(consumeRescannedToken(p, b).ok());
  EXPECT_EQ(p.current.start, 4u);  // c
  ASSERT_EQ(p.tokens.length, 2u);
  EXPECT_EQ(p.tokens[0].start, 0u);
  EXPECT_EQ(p.tokens[1].kind, tok::jsx_text_token);
}

// The rescan replaces the token from before the first advance, which is zero-width and so not
// recorded, and the escape is still reported.
TEST(Advance, RescannedEscapedKeywordIsReported) {
  TestParser tp("\\u0069f x");
  Parser& p = tp.parser;
  p.lexer.position = 7;
  Token kw{0, 7, tok::kw_if, has_escape, {0, 0, 0}};
  ASSERT_TRUE(consumeRescannedToken(p, kw).ok());
  ASSERT_EQ(p.diagnostics.length, 1u);
  EXPECT_EQ(p.diagnostics[0].span, (Span{0, 7}));
}

// readFirstToken skips a hashbang, so x starts at 20. A run of bad bytes gives a single diagnostic
// before x at 4. An unterminated string leaves eof at 4.
TEST(Advance, FirstTokenSearchesPastBadBytes) {
  struct Case {
    const char* source;
    TokenKind kind;
    uint32_t start;
    uint32_t diagnostics;
  };
  const Case cases[] = {
      {"a", tok::identifier_token, 0, 0},
      {"", tok::eof, 0, 0},
      {"#!/usr/bin/env node\nx", tok::identifier_token, 20, 0},
      {"\xFF\xFF\xFF x", tok::identifier_token, 4, 1},
      {"'abc", tok::eof, 4, 1},
      {"\xE2\x98\x83\xE2\x98\x83 y", tok::identifier_token, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TestParser tp(c.source);
    ASSERT_EQ(readFirstToken(tp.parser), ErrorCode::none);
    EXPECT_EQ(tp.parser.current.kind, c.kind);
    EXPECT_EQ(tp.parser.current.start, c.start);
    EXPECT_EQ(tp.parser.diagnostics.length, c.diagnostics);
  }
}

// Restoring position, pending_flags and the comment count after lookaheadToken leaves no trace:
// the following advance finds b at 10 and counts the comment once.
TEST(Advance, PeekingLeavesNoTrace) {
  std::string src = "a /* c */ b" + std::string(100, ' ');
  TestParser tp(src);
  Parser& p = tp.parser;
  ASSERT_TRUE(advance(p).ok());
  Lexer& lx = p.lexer;
  uint32_t position = lx.position, comments = lx.comments.length;
  uint8_t flags = lx.pending_flags;
  ScanResult peek = lookaheadToken(lx);
  EXPECT_EQ(peek.error, ErrorCode::none);
  EXPECT_EQ(peek.token.start, 10u);
  lx.position = position;
  lx.pending_flags = flags;
  // Undoes whatever the peek appended to the comment list.
  lx.comments.length = comments;
  ASSERT_TRUE(advance(p).ok());
  EXPECT_EQ(p.current.start, 10u);
  EXPECT_EQ(lx.comments.length, 1u);
}

// failAtEveryAllocation reruns the body, failing each allocation in turn. The body must return the
// failure and release the arena on every run. 1500 copies give 3000 comments and 1500
// unterminated-string diagnostics, enough for each list to grow many times.
TEST(Advance, OutOfMemoryEndsTheWalkAndLeaksNothing) {
  // Comments, collected tokens and diagnostics all grow lists in the arena.
  std::string source;
  for (int i = 0; i < 1500; ++i) source += "a /* c */ b // d\n'x\n";
  for (bool collect : {false, true}) {
    uint64_t points = testing::failAtEveryAllocation(
        [&](testing::TestAllocator& allocator) {
          Parser p;
          ParseOptions options;
          options.collect_tokens = collect;
          options.comment_mode = CommentMode::collect;
          initParser(p, allocator.allocator(), source.data(), static_cast<uint32_t>(source.size()), options);
          startLexer(p, findHashbang(source.data(), static_cast<uint32_t>(source.size())));
          ErrorCode result = ErrorCode::none;
          // A token of kind eof that ends at 0 does not stop the loop. The source is not empty, so
          // the real eof ends later.
          while (p.current.kind != tok::eof || p.current.end == 0) {
            AdvanceResult r = advance(p);
            if (r.failed()) {
              result = r.error();
              break;
            }
            // Each chunk's unterminated 'x ends at a line break; one skipped byte moves past it.
            if (!r.ok()) ++p.lexer.position;  // past the unterminated string's line break
          }
          if (result == ErrorCode::none) {
            EXPECT_EQ(p.lexer.comments.length, 3000u);
            EXPECT_EQ(p.diagnostics.length, 1500u);
          }
          p.tree.arena.release();
          return result;
        },
        collect ? "advance, collecting tokens" : "advance");
    // More than three failure points shows that failures were in fact injected into the walk.
    EXPECT_GT(points, 3u);
  }
}

// JSX mode zeroes both fast limits, so every step scans through nextToken. Leaving JSX mode
// restores the earlier limit in both.
TEST(Advance, JsxModeTurnsTheFastPathOff) {
  TestParser tp("a b c" + std::string(100, ' '));
  Lexer& lx = tp.parser.lexer;
  uint32_t limit = lx.fast_limit;
  ASSERT_NE(limit, 0u);
  enterJsxMode(lx);
  EXPECT_EQ(lx.fast_limit, 0u);
  EXPECT_EQ(lx.inline_limit, 0u);
  leaveJsxMode(lx);
  EXPECT_EQ(lx.fast_limit, limit);
  EXPECT_EQ(lx.inline_limit, limit);
}

}  // namespace
}  // namespace zelk
