// Tables of (source -> statements and diagnostics) for the driver, the
// statement parsers and the expression parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/parser/grammar.h"
#include "zelk/parser/speculation.h"
#include "zelk/testing/parse_cases.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

using testing::dumpDiagnostics;
using testing::dumpNode;
using testing::dumpStatements;

using Options = testing::CaseOptions;
using Parsed = testing::ParsedCase;
using testing::expectParseCases;
using testing::parseCase;
using testing::parseOptionsOf;
using testing::statementOf;

/// Parses a statement list with extra context flags set from the start (a
/// generator body without a function around it).
Parsed parseInContext(std::string_view source, uint8_t context_flags, const Options& o = {}) {
  // Sets up a parser by hand, as a parse would, so that context flags can be changed between the
  // first token and the statements.
  Parser p;
  initParser(p, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), parseOptionsOf(o));
  // The lexer starts after any hashbang line that findHashbang finds.
  startLexer(p, findHashbang(source.data(), static_cast<uint32_t>(source.size())));
  Parsed parsed;
  // A first token that fails ends the parse before any statement; the arena is released on this
  // path too.
  if (ErrorCode e = readFirstToken(p); e != ErrorCode::none) {
    parsed.error = e;
    p.tree.arena.release();
    return parsed;
  }
  // The flags are added after the first token is read and before any statement, so `yield` is read
  // as in a generator body even though no function surrounds it.
  p.context_flags |= context_flags;
  ListResult list = parseStatementList(p, stop_none, list_nested);
  parsed.error = list.error;
  // The diagnostics are copied into the tree so that dumpDiagnostics can read them, since no
  // driver finishes this tree.
  p.tree.diagnostics = p.diagnostics;
  // Statements are joined with single spaces, in the same form the expected strings of the tables
  // use.
  for (uint32_t i = 0; i < list.range.count; ++i) {
    if (i != 0) parsed.statements += ' ';
    parsed.statements += dumpNode(p.tree, p.tree.extra.data[list.range.start + i]);
  }
  parsed.diagnostics = dumpDiagnostics(p.tree);
  // Released last, after every dump has read the tree.
  p.tree.arena.release();
  return parsed;
}

TEST(Program, EmptySourceAndHashbangs) {
  // `#!` alone is an empty hashbang and gives neither statements nor diagnostics.
  expectParseCases({
      {"", "", ""},
      {"#!/usr/bin/env node\nx", "(expression_statement x)", ""},
      {"#!", "", ""},
  });
  // The statements start after the hashbang line: `x` is the only one.
  EXPECT_EQ(parseCase("#!/usr/bin/env node\nx").statements, statementOf("x"));
  // A lone `#` is no hashbang: it gives a diagnostic and no statement.
  Parsed hash = parseCase("#");
  EXPECT_NE(hash.diagnostics, "");
  EXPECT_EQ(hash.statements, "");
}

TEST(Program, ProgramNodeIsLastAndRoot) {
  // The program node is appended last, so the root is the last index.
  ParseResult result;
  std::string_view source = "#!/usr/bin/env node\nx";
  parseProgram(result, heapAllocator(), source.data(), source.size(), ParseOptions{});
  ASSERT_EQ(result.error, ErrorCode::none);
  const Tree& tree = result.tree;
  EXPECT_EQ(tree.root, tree.nodes.count - 1);
  const Node& program = nodeAt(tree, tree.root);
  EXPECT_EQ(program.kind, NodeKind::program);
  // The hashbang text excludes `#!` and the newline: `/usr/bin/env node` is 17 bytes, running from
  // 2 to 19.
  EXPECT_EQ(fields::program::hashbang.get(program), (StringRef{2, 19}));
  EXPECT_TRUE(fields::program::has_hashbang.get(program));
  // The program span covers the hashbang: 19 bytes, a newline and `x` make 21.
  EXPECT_EQ(spanAt(tree, tree.root), (Span{0, 21}));
  releaseTree(result.tree);
}

// An empty source still yields exactly one eof token when tokens are collected, and the root spans
// 0-0.
TEST(Program, EmptySourceWithTokensHasOneEofToken) {
  ParseResult result;
  ParseOptions options;
  options.collect_tokens = 1;
  parseProgram(result, heapAllocator(), "", 0, options);
  ASSERT_EQ(result.error, ErrorCode::none);
  ASSERT_EQ(result.tree.token_count, 1u);
  EXPECT_EQ(result.tree.tokens[0].kind, tok::eof);
  EXPECT_EQ(spanAt(result.tree, result.tree.root), (Span{0, 0}));
  releaseTree(result.tree);
}

// Builds one string from the collected tokens, each cut from the source by its span and joined by
// spaces, with eof written as <eof>.
std::string collectedTokens(std::string_view source) {
  ParseResult result;
  ParseOptions options;
  options.collect_tokens = 1;
  parseProgram(result, heapAllocator(), source.data(), source.size(), options);
  std::string texts;
  for (uint32_t i = 0; i < result.tree.token_count; ++i) {
    const Token& t = result.tree.tokens[i];
    if (i != 0) texts += ' ';
    texts += t.kind == tok::eof ? std::string("<eof>") : std::string(source.substr(t.start, t.end - t.start));
  }
  releaseTree(result.tree);
  return texts;
}

TEST(Program, CollectedTokensAppearOnce) {
  // Re-scanned tokens (regular expressions, template parts) and tokens
  // skipped by recovery are recorded once each, in order.
  EXPECT_EQ(collectedTokens("a = /x/g; `a${b}c`"), "a = /x/g ; `a${ b }c` <eof>");
  // The `)` that recovery skips is still recorded, in source order.
  EXPECT_EQ(collectedTokens(") a\nx\nif (y) z;"), ") a x if ( y ) z ; <eof>");
  EXPECT_EQ(collectedTokens("a b\nc"), "a b c <eof>");
}

TEST(Program, FirstTokenThatDoesNotScanIsReportedOnce) {
  // The unterminated string is reported once; parsing starts at the first
  // token that scans after it.
  Parsed parsed = parseCase("'abc\nx;");
  EXPECT_EQ(parsed.statements, statementOf("x"));
  // Diagnostics are joined with " | ", so the absence of `|` means there is exactly one.
  EXPECT_EQ(parsed.diagnostics.find('|'), std::string::npos) << parsed.diagnostics;
  EXPECT_NE(parsed.diagnostics.find("Unterminated string literal"), std::string::npos) << parsed.diagnostics;
}

// Among these, `do x; while (a) y` ends the do-while without a line break, `break\nfoo` takes no
// label across the line break, and `await` is a label and catch binding in a script.
TEST(Statements, SimpleForms) {
  expectParseCases({
      {";", "(empty_statement)", ""},
      {";;", "(empty_statement) (empty_statement)", ""},
      {"debugger;", "(debugger_statement)", ""},
      {"throw e;", "(throw_statement e)", ""},
      {"{}", "(block_statement [])", ""},
      {"{ \"use strict\"; }", "(block_statement [(expression_statement \"use strict\")])", ""},
      {"if (a) b; else c;", "(if_statement a (expression_statement b) (expression_statement c))", ""},
      {"if (a) b", "(if_statement a (expression_statement b) _)", ""},
      {"while (x) y;", "(while_statement x (expression_statement y))", ""},
      {"do x; while (y)", "(do_while_statement (expression_statement x) y)", ""},
      {"do x; while (a) y", "(do_while_statement (expression_statement x) a) (expression_statement y)", ""},
      {"with (o) x;", "(with_statement o (expression_statement x))", ""},
      {"break\nfoo;", "(break_statement _) (expression_statement foo)", ""},
      {"continue foo;", "(continue_statement (label_identifier 'foo'))", ""},
      {"foo: bar: x;",
       "(labeled_statement (label_identifier 'foo') (labeled_statement (label_identifier 'bar') "
       "(expression_statement x)))",
       ""},
      {"await: ;", "(labeled_statement (label_identifier 'await') (empty_statement))", ""},
      {"async: x;", "(labeled_statement (label_identifier 'async') (expression_statement x))", ""},
      {"try {} catch {}", "(try_statement (block_statement []) (catch_clause _ (block_statement [])) _)", ""},
      {"try {} finally {}", "(try_statement (block_statement []) _ (block_statement []))", ""},
      {"try {} catch (e) {} finally {}",
       "(try_statement (block_statement []) (catch_clause (binding_identifier 'e' [] _) (block_statement [])) "
       "(block_statement []))",
       ""},
      {"try {} catch (await) {}",
       "(try_statement (block_statement []) (catch_clause (binding_identifier 'await' [] _) (block_statement [])) _)",
       ""},
      {"switch (x) {}", "(switch_statement x [])", ""},
      {"switch (x) { case 1: case 2: f; default: }",
       "(switch_statement x [(switch_case 1 []) (switch_case 2 [(expression_statement f)]) (switch_case _ [])])", ""},
      {"switch (x) { default: a; default: b; }",
       "(switch_statement x [(switch_case _ [(expression_statement a)]) (switch_case _ [(expression_statement b)])])",
       ""},
  });
}

TEST(Statements, Diagnostics) {
  // The @ ranges are byte offsets of the offending token: in `if a) b` the `a` is at 3-4. Some
  // cases keep a partial node beside their diagnostic.
  expectParseCases({
      {"if a) b", "", "Expected '(' after 'if', but found 'a' @3-4"},
      {"while x", "", "Expected '(' after 'while', but found 'x' @6-7"},
      {"with (o x", "", "Expected ')' after the 'with' object, but found 'x' @8-9"},
      {"do x; y", "", "Expected 'while' after the 'do' body, but found 'y' @6-7"},
      {"break foo bar;", "",
       "Expected ';' after the statement, but found 'bar' [Add ';' or a line break before it] @10-13"},
      {"continue class;", "(continue_statement (label_identifier 'class'))",
       "'class' is a reserved word and cannot be used as a label @9-14"},
      {"a.b: x;", "", "Expected ';' after the statement, but found ':' [Add ';' or a line break before it] @3-4"},
      {"{ a;", "",
       "Expected '}' to close the block, but found end of file [Check that every '{' in the block has a matching '}'] "
       "@4-4"},
      {"{ a; ) }", "(block_statement [(expression_statement a)])", "Expected an expression, but found ')' @5-6"},
      {"throw\nerr;", "",
       "Line break not permitted after 'throw' [Put the thrown expression on the same line as 'throw'] @6-9"},
      {"try {}", "", "Expected 'catch' or 'finally' after the 'try' block, but found end of file @6-6"},
      {"try {} catch (1) {}", "", "Expected an identifier or a destructuring pattern, but found '1' @14-15"},
      {"try {} catch (e: unknown) {}", "", "Expected ')' after the 'catch' parameter, but found ':' @15-16"},
      {"switch x {}", "", "Expected '(' after 'switch', but found 'x' @7-8"},
      {"switch (x) { case 1 f; }", "(switch_statement x [])",
       "Expected ':' after the 'case' expression, but found 'f' @20-21"},
      {"switch (x) { foo: ; }", "", "Expected '}' to close the 'switch' body, but found 'foo' @13-16"},
      {"switch (a) { default }", "(switch_statement a [])", "Expected ':' after 'default', but found '}' @21-22"},
      {"switch (a) x", "", "Expected '{' to start the 'switch' body, but found 'x' @11-12"},
      {"switch (a b", "", "Expected ')' after the 'switch' expression, but found 'b' @10-11"},
      {"if (a b", "", "Expected ')' after the 'if' condition, but found 'b' @6-7"},
      {"while (a b", "", "Expected ')' after the 'while' condition, but found 'b' @9-10"},
      {"with x", "", "Expected '(' after 'with', but found 'x' @5-6"},
      {"try x", "", "Expected '{' to start the block, but found 'x' @4-5"},
      {"function* g() { l: continue yield; }",
       "(function (binding_identifier 'g' [] _) _ (formal_parameters [] _) _ (function_body [(labeled_statement "
       "(label_identifier 'l') (continue_statement (label_identifier 'yield')))]) generator)",
       "'yield' is a reserved word in generators and cannot be used as a label @28-33"},
  });
  // In a module `await` is reserved even as a label, yet the break keeps its label node.
  expectParseCases({{"break await;", "(break_statement (label_identifier 'await'))",
                     "'await' is a reserved word in async functions and modules and cannot be used as a label @6-11"}},
                   Options{SourceType::module});
}

TEST(Statements, ReturnNeedsAFunctionOrCommonJs) {
  // Outside a function a return is reported but its node is kept; CommonJS code allows it without
  // a diagnostic.
  const char* message =
      "A 'return' statement can only be used within a function body [Remove the 'return', or move it into a "
      "function] @0-6";
  expectParseCases({{"return", "(return_statement _)", message}, {"return x;", "(return_statement x)", message}});
  // `return\nx` ends the return at the line break.
  expectParseCases({{"return", "(return_statement _)", ""},
                    {"return\nx", "(return_statement _) (expression_statement x)", ""},
                    {"return;", "(return_statement _)", ""},
                    {"return x", "(return_statement x)", ""}},
                   Options{SourceType::commonjs});
}

TEST(Statements, AutomaticSemicolons) {
  // Without a line break no semicolon is inserted: in `a = 1 b = 2` the `b` at 6-7 is reported.
  expectParseCases({
      {"a = 1\nb = 2",
       statementOf("(assignment_expression a 1 =)") + " " + statementOf("(assignment_expression b 2 =)"), ""},
      {"a = 1 b = 2", "", "Expected ';' after the statement, but found 'b' [Add ';' or a line break before it] @6-7"},
      {"x\n++y", statementOf("x") + " " + statementOf("(update_expression y ++ prefix)"), ""},
      {"{ f }", "(block_statement [(expression_statement f)])", ""},
  });
}

TEST(Statements, DirectivesOnlyInThePrologue) {
  // Only leading string statements are directives, and the escaped text keeps its written form. A
  // parenthesised string, a string expression, or a string after another statement stays an
  // expression statement.
  expectParseCases({
      {"\"use strict\";", "(directive \"use strict\" 'use strict')", ""},
      {"'use\\x20strict'", "(directive 'use\\x20strict' 'use\\x20strict')", ""},
      {"(\"use strict\");", statementOf("\"use strict\""), ""},
      {"\"a\" + \"b\"; \"use strict\";",
       statementOf("(binary_expression \"a\" \"b\" +)") + " " + statementOf("\"use strict\""), ""},
      {"x; \"use strict\";", statementOf("x") + " " + statementOf("\"use strict\""), ""},
  });
}

TEST(Statements, RecoveryResumesAtTheNextLineKeyword) {
  // One diagnostic for the stray token, then parsing resumes at `debugger`
  // on the next line; the identifiers in between are skipped.
  expectParseCases({
      {") a b\nc\ndebugger;", "(debugger_statement)", "Expected an expression, but found ')' @0-1"},
      {"a b\nif (x) y;", "(if_statement x (expression_statement y) _)",
       "Expected ';' after the statement, but found 'b' [Add ';' or a line break before it] @2-3"},

      // A statement that fails at the block's closing brace leaves it to the
      // block: one diagnostic, and the block ends where it should.
      {"{ a + }\nb;", "(block_statement []) (expression_statement b)", "Expected an expression, but found '}' @6-7"},
      {"switch (x) { case 1: a + }\nb;", "(switch_statement x [(switch_case 1 [])]) (expression_statement b)",
       "Expected an expression, but found '}' @25-26"},
  });
}

TEST(Statements, RecoveryStopsAtTheEndAfterAScannerError) {
  // The scanner stops at the very end of the source while recovering; the
  // recovery must not step past it.
  Parsed parsed = parseCase("a b 'unterminated");
  EXPECT_EQ(parsed.error, ErrorCode::none);
  EXPECT_EQ(parsed.statements, "");
  EXPECT_EQ(parsed.diagnostics,
            "Expected ';' after the statement, but found 'b' [Add ';' or a line break before it] @2-3");
}

TEST(Statements, LetUsingAndAsyncAsIdentifiers) {
  // These words are names where no declaration or arrow can follow: `using\nx` is two statements
  // and `using in y` is an `in` expression.
  expectParseCases({
      {"let = 1", statementOf("(assignment_expression let 1 =)"), ""},
      {"let;", statementOf("let"), ""},
      {"using\nx", statementOf("using") + " " + statementOf("x"), ""},
      {"using in y", statementOf("(binary_expression using y in)"), ""},
      {"async\nx", statementOf("async") + " " + statementOf("x"), ""},
      {"let: x;", "(labeled_statement (label_identifier 'let') (expression_statement x))", ""},
      {"using: x;", "(labeled_statement (label_identifier 'using') (expression_statement x))", ""},
  });
}

// Where only one statement may stand no declaration can: `let` before a line
// break is the identifier, and a semicolon is inserted after it. A statement
// list declares across the line break, and `let [` is never an expression.
TEST(Statements, LetBeforeALineBreakInASingleStatementPosition) {
  // The cases run twice, in JavaScript and in TypeScript, with the same expected results.
  const std::vector<testing::ParseCase> cases = {
      {"if (1) let\n{}", "(if_statement 1 (expression_statement let) _) (block_statement [])", ""},
      {"while (0) let\nfoo", "(while_statement 0 (expression_statement let)) (expression_statement foo)", ""},
      {"if (a) ; else let\nx", "(if_statement a (empty_statement) (expression_statement let)) (expression_statement x)",
       ""},
      {"for (;;) let\nx", "(for_statement _ _ _ (expression_statement let)) (expression_statement x)", ""},
      {"for (a in b) let\nx", "(for_in_statement a b (expression_statement let)) (expression_statement x)", ""},
      {"with (a) let\nx", "(with_statement a (expression_statement let)) (expression_statement x)", ""},
      {"do let\nwhile (0)", "(do_while_statement (expression_statement let) 0)", ""},
      {"l: let\nx", "(labeled_statement (label_identifier 'l') (expression_statement let)) (expression_statement x)",
       ""},
      {"if (a) let: x", "(if_statement a (labeled_statement (label_identifier 'let') (expression_statement x)) _)", ""},
      {"let\n{a} = b",
       "(variable_declaration [(variable_declarator (object_pattern [] [(binding_property (identifier_name 'a') "
       "(binding_identifier 'a' [] _) shorthand)] _ _) b)] kind=1)",
       ""},
      {"if (a) let x",
       "(if_statement a (variable_declaration [(variable_declarator (binding_identifier 'x' [] _) _)] kind=1) _)",
       "'let' declarations can only be declared inside a block [Wrap the declaration in a block] @7-12"},
      {"if (a) let\n[x] = b",
       "(if_statement a (variable_declaration [(variable_declarator (array_pattern [] [(binding_identifier 'x' [] _)] "
       "_ _) b)] kind=1) _)",
       "'let' declarations can only be declared inside a block [Wrap the declaration in a block] @7-18"},
  };
  expectParseCases(cases);
  expectParseCases(cases, Options{SourceType::script, Language::ts});
}

TEST(Statements, SwitchCaseUsingDeclarationIsReported) {
  // The span covers the declaration with its semicolon: `using x = y;` is 12 bytes from 21, so
  // 21-33.
  expectParseCases({{"switch (a) { case 1: using x = y; default: await using z = w; }",
                     "(switch_statement a [(switch_case 1 [(variable_declaration [(variable_declarator "
                     "(binding_identifier 'x' [] _) y)] kind=3)]) (switch_case _ [(variable_declaration "
                     "[(variable_declarator (binding_identifier 'z' [] _) w)] kind=4)])])",
                     "'using' declarations are not allowed in 'case' or 'default' clauses unless contained within a "
                     "block [Wrap the clause body in a block] @21-33 | 'await using' declarations are not allowed in "
                     "'case' or 'default' clauses unless contained within a block [Wrap the clause body in a block] "
                     "@43-61"}},
                   Options{SourceType::module});
}

TEST(Expressions, PrecedenceAndAssociativity) {
  expectParseCases({
      {"a - b - c", statementOf("(binary_expression (binary_expression a b -) c -)"), ""},
      {"2 ** 3 ** 2", statementOf("(binary_expression 2 (binary_expression 3 2 **) **)"), ""},
      {"a = b = c", statementOf("(assignment_expression a (assignment_expression b c =) =)"), ""},
      {"a, b, c", statementOf("(sequence_expression [a b c])"), ""},
      {"a + b * c", statementOf("(binary_expression a (binary_expression b c *) +)"), ""},
      {"a * b + c", statementOf("(binary_expression (binary_expression a b *) c +)"), ""},
      {"a < b == c", statementOf("(binary_expression (binary_expression a b <) c ==)"), ""},
      {"a | b ^ c & d", statementOf("(binary_expression a (binary_expression b (binary_expression c d &) ^) |)"), ""},
      {"a << b + c", statementOf("(binary_expression a (binary_expression b c +) <<)"), ""},
      {"a && b || c", statementOf("(logical_expression (logical_expression a b &&) c ||)"), ""},
      {"a || b && c", statementOf("(logical_expression a (logical_expression b c &&) ||)"), ""},
      {"a ?"
       "? b ?"
       "? c",
       statementOf("(logical_expression (logical_expression a b ?"
                   "?) c ?"
                   "?)"),
       ""},
      {"(a ?"
       "? b) || c",
       statementOf("(logical_expression (logical_expression a b ?"
                   "?) c ||)"),
       ""},
      {"a ? b : c ? d : e", statementOf("(conditional_expression a b (conditional_expression c d e))"), ""},
      {"a ? b = 1 : c = 2",
       statementOf("(conditional_expression a (assignment_expression b 1 =) (assignment_expression c 2 =))"), ""},
      {"a = b ? c : d", statementOf("(assignment_expression a (conditional_expression b c d) =)"), ""},
      {"a += b -= c", statementOf("(assignment_expression a (assignment_expression b c -=) +=)"), ""},
      {"a ?"
       "?= b",
       statementOf("(assignment_expression a b ?"
                   "?=)"),
       ""},
      {"a in b", statementOf("(binary_expression a b in)"), ""},
      {"a instanceof b", statementOf("(binary_expression a b instanceof)"), ""},
      {"a.b.c", statementOf("(member_expression (member_expression a (identifier_name 'b')) (identifier_name 'c'))"),
       ""},
      {"a.if", statementOf("(member_expression a (identifier_name 'if'))"), ""},
      {"-x", statementOf("(unary_expression x -)"), ""},
      {"!-~+x", statementOf("(unary_expression (unary_expression (unary_expression (unary_expression x +) ~) -) !)"),
       ""},
      {"typeof x === void 0",
       statementOf("(binary_expression (unary_expression x typeof) (unary_expression 0 void) ===)"), ""},
      {"delete a.b", statementOf("(unary_expression (member_expression a (identifier_name 'b')) delete)"), ""},
      {"++a", statementOf("(update_expression a ++ prefix)"), ""},
      {"a--", statementOf("(update_expression a --)"), ""},
      {"++(a)", statementOf("(update_expression a ++ prefix)"), ""},
      {"a.b++", statementOf("(update_expression (member_expression a (identifier_name 'b')) ++)"), ""},
      {"(-x) ** 2", statementOf("(binary_expression (unary_expression x -) 2 **)"), ""},
      {"-(x ** 2)", statementOf("(unary_expression (binary_expression x 2 **) -)"), ""},
      {"#x in obj", statementOf("(binary_expression (private_identifier 'x') obj in)"), ""},
      {"(a, b)", statementOf("(sequence_expression [a b])"), ""},
      {"((x))", statementOf("x"), ""},
      {"x = (1)", statementOf("(assignment_expression x 1 =)"), ""},
  });
}

TEST(Expressions, ParenthesesKeptOnRequest) {
  // With keep_parentheses set, the parenthesised nodes stay in the dump, except around assignment
  // and update targets, which become the node they enclose.
  Options keep;
  keep.keep_parentheses = true;
  expectParseCases(
      {
          {"((x))", statementOf("(parenthesized_expression (parenthesized_expression x))"), ""},
          {"(a, b)", statementOf("(parenthesized_expression (sequence_expression [a b]))"), ""},
          // The target of a compound assignment loses its parentheses...
          {"(a) += 1", statementOf("(assignment_expression a 1 +=)"), ""},
          // ... and a parenthesised target of `=` becomes the node it encloses.
          {"(a) = 1", statementOf("(assignment_expression a 1 =)"), ""},
          {"((a)) = 1", statementOf("(assignment_expression a 1 =)"), ""},
          {"++(a)", statementOf("(update_expression a ++ prefix)"), ""},
          {"(a ?"
           "? b) || c",
           statementOf("(logical_expression (parenthesized_expression (logical_expression a b ?"
                       "?)) c ||)"),
           ""},
      },
      keep);
}

// Attempts that fail (an arrow with a return type, type arguments) drop the
// parenthesised nodes they made and reuse their indices; every parenthesis
// left in the tree is still collapsed.
TEST(Expressions, ParenthesesCollapsedAfterFailedAttempts) {
  // Each source makes the parser try an arrow or type arguments that fail. The check is that the
  // dump holds no parenthesised node and no diagnostic.
  Options ts;
  ts.language = Language::ts;
  for (const char* source : {
           "a ? (b) : (c);",
           "a ? ((b)) : (c) => ((d));",
           "x = (a) ? ((b), (c)) : ((d));",
           "f<(T)>((x)); a < (b) > ((c));",
           "let v: ((string)) = (((w)));",
           "((a)) = ((b) as (C)); (p) => ((q));",
       }) {
    Parsed parsed = parseCase(source, ts);
    EXPECT_EQ(parsed.diagnostics, "") << source;
    EXPECT_NE(parsed.statements, "") << source;
    EXPECT_EQ(parsed.statements.find("parenthesized"), std::string::npos) << source << "\n" << parsed.statements;
  }
}

TEST(Expressions, OperatorDiagnostics) {
  // `-x ** 2` and `1 = 2` keep their nodes beside the diagnostic. For `(a + b) = 1` the report
  // covers only the inner `a + b`, at 1-6.
  expectParseCases({
      {"a?.b++", "", "The operand of an increment or decrement operator may not be an optional property access @0-4"},
      {"--a?.b", "", "The operand of an increment or decrement operator may not be an optional property access @2-6"},
      {"a ?"
       "? b || c",
       "",
       "'?"
       "?' and '||' operations cannot be mixed without parentheses [Wrap one of the operations in parentheses] @0-11"},
      {"a || b ?"
       "? c",
       "",
       "'||' and '?"
       "?' operations cannot be mixed without parentheses [Wrap one of the operations in parentheses] @0-11"},
      {"a ?"
       "? b && c",
       "",
       "'?"
       "?' and '&&' operations cannot be mixed without parentheses [Wrap one of the operations in parentheses] @0-11"},
      {"a ?"
       "? b ?"
       "? c && d",
       "",
       "'?"
       "?' and '&&' operations cannot be mixed without parentheses [Wrap one of the operations in parentheses] @0-16"},
      {"-x ** 2", statementOf("(binary_expression (unary_expression x -) 2 **)"),
       "A unary expression with the '-' operator is not allowed in the left-hand side of an exponentiation "
       "expression [Add parentheses to make the precedence explicit, such as '(-x) ** y' or '-(x ** y)'] @0-2"},
      {"typeof x ** 2", statementOf("(binary_expression (unary_expression x typeof) 2 **)"),
       "A unary expression with the 'typeof' operator is not allowed in the left-hand side of an exponentiation "
       "expression [Add parentheses to make the precedence explicit, such as '(typeof x) ** y' or 'typeof (x ** "
       "y)'] @0-8"},
      {"a ? b", "",
       "Expected ':' in the conditional expression, but found end of file [Separate the two branches with ':'] @5-5"},
      {"a, b,", "", "Expected an expression, but found end of file @5-5"},
      {"a +", "", "Expected an expression, but found end of file @3-3"},
      {"1++", "", "The operand of an increment or decrement operator must be a variable or a property access @0-1"},
      {"++1", "", "The operand of an increment or decrement operator must be a variable or a property access @2-3"},
      {"1 = 2", statementOf("(assignment_expression 1 2 =)"),
       "The left-hand side of an assignment expression must be a variable or a property access @0-1"},
      {"a + 1 += 2", statementOf("(assignment_expression (binary_expression a 1 +) 2 +=)"),
       "The left-hand side of an assignment expression must be a variable or a property access @0-5"},
      {"(a + b) = 1", statementOf("(assignment_expression (binary_expression a b +) 1 =)"),
       "A parenthesized assignment target must be a variable or a property access [Optional chains cannot be "
       "assigned to, even in parentheses] @1-6"},
      {"a + b => c", "",
       "Unexpected token '=>' [An arrow function takes an identifier or a parenthesized parameter list] @0-5"},
      {"x\n=> y", "", "Line terminator not permitted before arrow [Move '=>' to the line of the parameters] @2-4"},
      {"a as T", "",
       "Unexpected token 'as' after the expression [Add an operator, or end the expression with ';'] @2-4"},
      {"#x", statementOf("(private_identifier 'x')"),
       "Private identifiers are only allowed in class bodies and may only be used as part of a class member "
       "declaration, property access, or on the left-hand-side of an 'in' expression [Use it as 'this.#name' or "
       "'#name in obj'] @0-2"},
      {"a \\u0069n b", statementOf("(binary_expression a b in)"),
       "Keywords cannot contain escape characters [Write the keyword without escapes] @2-9"},
  });
}

TEST(Expressions, ParenthesizedLists) {
  // `(a,` ends at end of file at the top of the list loop and is reported at the `(`. `(a` misses
  // a separator at end of file and is reported at 2-2.
  expectParseCases({
      {"()", "",
       "Empty parentheses are only allowed as arrow function parameters [Add '=>' after ')' to make this an arrow "
       "function] @0-2"},
      {"(a,)", "",
       "A parenthesized expression cannot have a trailing comma [Remove the trailing comma, or add '=>' after ')' to "
       "make this an arrow function] @0-4"},
      {"(a b)", "",
       "Expected ',' or ')' in the parenthesized expression, but found 'b' [Separate the expressions with ','] @3-4"},
      {"(a,", "", "Unterminated parenthesized expression [Add ')' to close the expression] @0-1"},
      {"(a", "",
       "Expected ',' or ')' in the parenthesized expression, but found end of file [Separate the expressions with ','] "
       "@2-2"},
  });
}

TEST(Expressions, AwaitInModules) {
  // `(await x) ** 2` is allowed because the parentheses separate the operand; without them the
  // report covers `await x`, at 0-7.
  expectParseCases(
      {
          {"await x", statementOf("(await_expression x)"), ""},
          {"await x ** 2", statementOf("(binary_expression (await_expression x) 2 **)"),
           "An 'await' expression is not allowed in the left-hand side of an exponentiation expression [Add "
           "parentheses to make the precedence explicit, such as '(await x) ** y'] @0-7"},
          {"(await x) ** 2", statementOf("(binary_expression (await_expression x) 2 **)"), ""},
      },
      Options{SourceType::module});
  // In a script `await` is an identifier.
  expectParseCases({{"await + 1", statementOf("(binary_expression await 1 +)"), ""}});
}

TEST(Expressions, YieldOnlyWhereAnAssignmentExpressionMayStand) {
  struct YieldCase {
    const char* source;
    const char* statements;
    const char* diagnostics;
  };
  const char* misplaced =
      "A 'yield' expression is only allowed where an assignment expression may stand [Wrap the 'yield' expression "
      "in parentheses]";
  // Each source is parsed with in_generator set, as in a generator body.
  std::vector<YieldCase> cases = {
      {"yield", "(expression_statement (yield_expression _))", ""},
      {"yield a", "(expression_statement (yield_expression a))", ""},
      {"yield\nx", "(expression_statement (yield_expression _)) (expression_statement x)", ""},
      {"yield* a", "(expression_statement (yield_expression a delegate))", ""},
      {"yield*\na", "(expression_statement (yield_expression a delegate))", ""},
      {"yield a, b", "(expression_statement (sequence_expression [(yield_expression a) b]))", ""},
      {"x = yield a", "(expression_statement (assignment_expression x (yield_expression a) =))", ""},
      {"a ? yield : yield b",
       "(expression_statement (conditional_expression a (yield_expression _) (yield_expression b)))", ""},
      {"yield yield a", "(expression_statement (yield_expression (yield_expression a)))", ""},
      {"(yield a)", "(expression_statement (parenthesized_expression (yield_expression a)))", ""},
      {"yield*;", "", "Expected an expression after 'yield*', but found ';' @6-7"},
  };
  for (const YieldCase& c : cases) {
    Parsed parsed = parseInContext(c.source, in_generator);
    EXPECT_EQ(parsed.statements, c.statements) << c.source;
    EXPECT_EQ(parsed.diagnostics, c.diagnostics) << c.source;
  }
  // Operands of binary and prefix operators are not assignment positions.
  struct Misplaced {
    const char* source;
    const char* span;
  };
  // Each span is that of the misplaced `yield` and its operand: `yield b` in `a < yield b` is 4-9.
  for (Misplaced m : {Misplaced{"a < yield b", "@4-9"}, Misplaced{"x || yield", "@5-10"},
                      Misplaced{"a * yield", "@4-9"}, Misplaced{"!yield", "@1-6"}}) {
    Parsed parsed = parseInContext(m.source, in_generator);
    EXPECT_EQ(parsed.diagnostics, std::string(misplaced) + " " + m.span) << m.source;
  }
  // Outside a generator `yield` is an identifier.
  expectParseCases({{"yield + 1", statementOf("(binary_expression yield 1 +)"), ""}});
  // Even in a generator a catch binding may not be named `yield`.
  Parsed binding = parseInContext("try {} catch (yield) {}", in_generator);
  EXPECT_EQ(binding.diagnostics,
            "'yield' is a reserved word in generators and cannot be used as a binding identifier @14-19");
}

TEST(Literals, LeafOperands) {
  // An escaped `true` is reported and still taken as the keyword, while an escaped `await` in a
  // script is a name and gives no diagnostic.
  expectParseCases({
      {"1", statementOf("1"), ""},
      {"0x1F", statementOf("(numeric_literal '0x1F' base=1)"), ""},
      {"0o17", statementOf("(numeric_literal '0o17' base=2)"), ""},
      {"1_000", statementOf("1_000"), ""},
      {"10n", statementOf("(bigint_literal '10')"), ""},
      {"true", statementOf("(boolean_literal value)"), ""},
      {"false", statementOf("(boolean_literal)"), ""},
      {"null", statementOf("(null_expression)"), ""},
      {"this", statementOf("(this_expression)"), ""},
      {"super.x", statementOf("(member_expression (super) (identifier_name 'x'))"), ""},
      {"super;", "",
       "'super' must be followed by an argument list or member access [Call it as 'super()', or access a member as "
       "'super.name' or 'super[name]'] @5-6"},
      {"t\\u0072ue", statementOf("(boolean_literal value)"),
       "Keywords cannot contain escape characters [Write the keyword without escapes] @0-9"},
      {"\\u0061wait", statementOf("await"), ""},
      {"super?.x", "",
       "'super' must be followed by an argument list or member access [Call it as 'super()', or access a member as "
       "'super.name' or 'super[name]'] @5-7"},
  });
}

TEST(Literals, RegularExpressions) {
  // Flag problems are reported one at a time, each at its own flag's bytes; the node keeps the
  // flags as written, and a multi-byte flag spans both its bytes.
  expectParseCases({
      {"/[/]/g", statementOf("(regexp_literal '[/]' 'g')"), ""},
      {"/a\\/b/", statementOf("(regexp_literal 'a\\/b' '')"), ""},
      {"a = /=/", statementOf("(assignment_expression a (regexp_literal '=' '') =)"), ""},
      {"/x/dgimsvy", statementOf("(regexp_literal 'x' 'dgimsvy')"), ""},
      {"/x/gg", statementOf("(regexp_literal 'x' 'gg')"),
       "Duplicate regular expression flag 'g' [Remove the repeated flag] @4-5"},
      {"/x/uv", statementOf("(regexp_literal 'x' 'uv')"),
       "The Unicode (u) flag and the Unicode Sets (v) flag cannot be set simultaneously [Keep only one of the two "
       "flags] @4-5"},
      {"/x/uvu", statementOf("(regexp_literal 'x' 'uvu')"),
       "The Unicode (u) flag and the Unicode Sets (v) flag cannot be set simultaneously [Keep only one of the two "
       "flags] @4-5 | Duplicate regular expression flag 'u' [Remove the repeated flag] @5-6"},
      {"/x/q1", statementOf("(regexp_literal 'x' 'q1')"),
       "Unknown regular expression flag 'q' [Valid flags are 'd', 'g', 'i', 'm', 's', 'u', 'v', and 'y'] @3-4 | "
       "Unknown regular expression flag '1' [Valid flags are 'd', 'g', 'i', 'm', 's', 'u', 'v', and 'y'] @4-5"},
      {"/x/\xC3\xA9", statementOf("(regexp_literal 'x' '\xC3\xA9')"),
       "Unknown regular expression flag '\xC3\xA9' [Valid flags are 'd', 'g', 'i', 'm', 's', 'u', 'v', and 'y'] @3-5"},
      {"/x/g.y", statementOf("(member_expression (regexp_literal 'x' 'g') (identifier_name 'y'))"), ""},
  });
  // The two scanner errors give no node; their texts are the lexer's.
  Parsed unterminated = parseCase("/a\\");
  EXPECT_EQ(unterminated.statements, "");
  EXPECT_NE(unterminated.diagnostics.find("Unterminated regular expression literal"), std::string::npos);
  Parsed line_break = parseCase("/a[\n]/");
  EXPECT_EQ(line_break.statements.find("regexp"), std::string::npos);
  EXPECT_NE(line_break.diagnostics.find("Line terminators are not allowed in regular expression literals"),
            std::string::npos);
}

TEST(Literals, Templates) {
  // Element spans and texts exclude the `${` and `}` delimiters; every template ends with a tail
  // element. An invalid escape leaves the cooked text empty and keeps the raw text.
  expectParseCases({
      {"``", statementOf("(template_literal [(template_element '' '' tail)] [])"), ""},
      {"`a`", statementOf("(template_literal [(template_element 'a' 'a' tail)] [])"), ""},
      {"`a${x}b`", statementOf("(template_literal [(template_element 'a' 'a') (template_element 'b' 'b' tail)] [x])"),
       ""},
      {"`${a}${b}`",
       statementOf(
           "(template_literal [(template_element '' '') (template_element '' '') (template_element '' '' tail)] [a "
           "b])"),
       ""},
      {"`${a, b}`",
       statementOf(
           "(template_literal [(template_element '' '') (template_element '' '' tail)] [(sequence_expression [a "
           "b])])"),
       ""},
      {"`a\\nb`", statementOf("(template_literal [(template_element 'a\nb' 'a\\nb' tail)] [])"), ""},
      {"`\\unicode`", statementOf("(template_literal [(template_element '' '\\unicode' tail invalid_escape)] [])"),
       "Invalid escape sequence in an untagged template literal [Only tagged templates can contain invalid "
       "escapes] @1-9"},
      {"`${a", "", "Expected '}' to close the template placeholder, but found end of file @4-4"},
      {"`${a}b", "", "Unterminated template literal [Add a closing backtick to end the template] @5-6"},
  });
}

TEST(Literals, TaggedTemplatePartsKeepInvalidEscapesSilently) {
  std::string_view source = "`\\unicode`";
  Parser p;
  initParser(p, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), ParseOptions{});
  startLexer(p, findHashbang(source.data(), static_cast<uint32_t>(source.size())));
  ASSERT_EQ(readFirstToken(p), ErrorCode::none);
  // Called directly with 1, the literal keeps its invalid escape and gives no diagnostic, unlike
  // the same text in the Templates test, which is reported.
  NodeResult literal = parseNoSubstitutionTemplate(p, 1);
  ASSERT_TRUE(literal.present());
  EXPECT_EQ(p.diagnostics.length, 0u);
  EXPECT_EQ(dumpNode(p.tree, literal.index()),
            "(template_literal [(template_element '' '\\unicode' tail invalid_escape)] [])");
  p.tree.arena.release();
}

// Decoded texts are read from the tree directly: the dump shows literals as
// written.
TEST(Literals, StringAndIdentifierDecoding) {
  struct DecodeCase {
    const char* source;
    const char* decoded;
  };
  // Legacy escapes such as `\8` and line continuations decode to their text. A surrogate pair
  // decodes to one four-byte sequence, and a lone surrogate is still encoded as three bytes.
  for (DecodeCase c :
       {DecodeCase{"'a\\x41\\101\\u{42}'", "aAAB"}, DecodeCase{"'\\8'", "8"}, DecodeCase{"'a\\\nb'", "ab"},
        DecodeCase{"'\\uD83D\\uDE00'", "\xF0\x9F\x98\x80"}, DecodeCase{"'\\uD83D'", "\xED\xA0\xBD"},
        DecodeCase{"'\\0'", std::string_view("\0", 1).data()}}) {
    ParseResult result;
    // In parentheses, so that the literal is no directive.
    std::string source = std::string("(") + c.source + ")";
    parseProgram(result, heapAllocator(), source.data(), source.size(), ParseOptions{});
    ASSERT_EQ(result.error, ErrorCode::none);
    const Tree& tree = result.tree;
    ExtraRange statements = fields::program::statements.get(nodeAt(tree, tree.root));
    ASSERT_EQ(statements.count, 1u) << c.source;
    const Node& statement = nodeAt(tree, tree.extra.data[statements.start]);
    const Node& literal = nodeAt(tree, fields::expression_statement::expression.get(statement));
    ASSERT_EQ(literal.kind, NodeKind::string_literal) << c.source;
    // A decoded text of one NUL byte would read as empty through a C string, so that case is built
    // with an explicit length of 1.
    std::string_view expected = c.decoded[0] == '\0' ? std::string_view("\0", 1) : std::string_view(c.decoded);
    EXPECT_EQ(textOf(tree, fields::string_literal::value.get(literal)), expected) << c.source;
    releaseTree(result.tree);
  }
}

// However long, an escaped name is the name it spells: two spellings of one
// name are one name to the analyzer, and the printer writes it decoded.
TEST(Literals, EscapedIdentifiersOfAnyLength) {
  // Lengths reach well past short buffers; even and odd positions alternate between the two escape
  // forms.
  for (int length : {1, 128, 200, 5000}) {
    std::string escaped, decoded;
    for (int i = 0; i < length; ++i) {
      escaped += i % 2 == 0 ? "\\u00e9" : "\\u{61}";
      decoded += i % 2 == 0 ? "\xC3\xA9" : "a";
    }
    EXPECT_EQ(parseCase(escaped).statements, statementOf(decoded)) << length;
  }
}

TEST(Statements, EscapedKeywordsAreReportedAndTaken) {
  // An escaped `if` is reported and still parsed as an `if` statement.
  expectParseCases({{"\\u0069f (x) y;", "(if_statement x (expression_statement y) _)",
                     "Keywords cannot contain escape characters [Write the keyword without escapes] @0-7"}});
}

TEST(ParseNesting, DeepButAllowed) {
  // 256 nested blocks is exactly the default limit and is still accepted.
  std::string blocks = std::string(256, '{') + std::string(256, '}');
  Parsed parsed = parseCase(blocks);
  EXPECT_EQ(parsed.diagnostics, "");
  EXPECT_EQ(parsed.statements.substr(0, 18), "(block_statement [");
}

TEST(ParseNesting, TooDeepGivesOneDiagnosticAndAnEmptyProgram) {
  for (std::string source :
       {std::string(257, '{') + std::string(257, '}'), std::string(300, '{') + std::string(300, '}'),
        std::string(300, '(') + "a" + std::string(300, ')'), std::string(300, '!') + "a"}) {
    ParseResult result;
    parseProgram(result, heapAllocator(), source.data(), source.size(), ParseOptions{});
    ASSERT_EQ(result.error, ErrorCode::none);
    ASSERT_EQ(result.tree.diagnostics.length, 1u) << source.substr(0, 5);
    EXPECT_EQ(result.tree.diagnostics.data[0].message, "Code is nested too deeply to parse");
    EXPECT_EQ(dumpStatements(result.tree), "");
    // Only the program node remains.
    EXPECT_EQ(result.tree.nodes.count, 1u);
    // Reported at the token where the limit was reached: the 257th brace
    // (each block is one statement level), or the 256th parenthesis or
    // operator (the statement around the expression is one level too).
    uint32_t at = source[0] == '{' ? 256 : 255;
    EXPECT_EQ(result.tree.diagnostics.data[0].span, (Span{at, at + 1})) << source.substr(0, 5);
    releaseTree(result.tree);
  }
}

TEST(ParseNesting, LongChainsDoNotNest) {
  struct Chain {
    std::string link;
    uint32_t nodes_per_link;
  };
  // `a+a+...`: one identifier and one binary node per link; `a.b.c...`: one
  // name and one member node per link.
  for (const Chain& chain : {Chain{"+a", 2}, Chain{".b", 2}}) {
    std::string source = "a";
    // Chains are built by iteration, not recursion, so 99999 links stay within the nesting limit.
    for (int i = 1; i < 100000; ++i) source += chain.link;
    ParseResult result;
    parseProgram(result, heapAllocator(), source.data(), source.size(), ParseOptions{});
    ASSERT_EQ(result.error, ErrorCode::none);
    EXPECT_EQ(result.tree.diagnostics.length, 0u);
    // The first identifier, the links, the statement and the program.
    EXPECT_EQ(result.tree.nodes.count, 1u + 99999u * chain.nodes_per_link + 2u);
    releaseTree(result.tree);
  }
}

// Spans of the first statement and, for expression statements, of the
// expression: [start of the first token, end of the last token consumed].
TEST(Spans, StatementsAndExpressions) {
  struct SpanCase {
    const char* source;
    Span statement;
    Span expression;  // {0, 0}: not an expression statement
  };
  constexpr Span none{0, 0};
  // A statement includes its semicolon but not a trailing newline: `a = 1\n` ends at 5. In `(a,
  // b)` the sequence keeps 1-5 after its parentheses collapse.
  const SpanCase cases[] = {
      {"a = 1;", {0, 6}, {0, 5}},
      {"a = 1\n", {0, 5}, {0, 5}},
      {"\"use strict\";", {0, 13}, none},
      {";", {0, 1}, none},
      {"debugger", {0, 8}, none},
      {"throw e;", {0, 8}, none},
      {"break;", {0, 6}, none},
      {"break foo", {0, 9}, none},
      {"break\nfoo", {0, 5}, none},
      {"do x; while (y)", {0, 15}, none},
      {"do x; while (y);", {0, 16}, none},
      {"if (a) b; else c;", {0, 17}, none},
      {"if (a) b", {0, 8}, none},
      {"while (a) {}", {0, 12}, none},
      {"{ a }", {0, 5}, none},
      {"try {} catch (e) {}", {0, 19}, none},
      {"try {} finally {}", {0, 17}, none},
      {"switch (x) { case 1: a; }", {0, 25}, none},
      {"foo: x;", {0, 7}, none},
      {"++(a)", {0, 5}, {0, 5}},
      {"(a)++", {0, 5}, {0, 5}},
      {"`a${x}b`", {0, 8}, {0, 8}},
      {"/x/g.y", {0, 6}, {0, 6}},
      {"10n", {0, 3}, {0, 3}},
      {"a ? b : c", {0, 9}, {0, 9}},
      {"a.b", {0, 3}, {0, 3}},
      {"-x ;", {0, 4}, {0, 2}},
      {"(a, b)", {0, 6}, {1, 5}},
  };
  for (const SpanCase& c : cases) {
    ParseResult result;
    std::string_view source = c.source;
    parseProgram(result, heapAllocator(), source.data(), source.size(), ParseOptions{});
    ASSERT_EQ(result.error, ErrorCode::none);
    const Tree& tree = result.tree;
    ExtraRange statements = fields::program::statements.get(nodeAt(tree, tree.root));
    ASSERT_GE(statements.count, 1u) << c.source << dumpDiagnostics(tree);
    NodeIndex first = tree.extra.data[statements.start];
    EXPECT_EQ(spanAt(tree, first), c.statement) << c.source;
    if (kindAt(tree, first) == NodeKind::expression_statement) {
      EXPECT_EQ(spanAt(tree, fields::expression_statement::expression.get(nodeAt(tree, first))), c.expression)
          << c.source;
    }
    releaseTree(result.tree);
  }
}

TEST(Spans, ClausesAndTemplateParts) {
  ParseResult result;
  std::string_view source = "switch (x) { case 1: } `a${x}b`";
  parseProgram(result, heapAllocator(), source.data(), source.size(), ParseOptions{});
  ASSERT_EQ(result.error, ErrorCode::none);
  const Tree& tree = result.tree;
  std::vector<Span> seen;
  for (uint32_t i = 0; i < tree.nodes.count; ++i) {
    NodeKind kind = kindAt(tree, i);
    if (kind == NodeKind::switch_case || kind == NodeKind::template_element) seen.push_back(spanAt(tree, i));
  }
  // The clause ends at its ':'; template parts exclude their delimiters.
  EXPECT_EQ(seen, (std::vector<Span>{{13, 20}, {24, 25}, {29, 30}}));
  releaseTree(result.tree);
}

TEST(Speculation, RestoringACheckpointUndoesAnAttempt) {
  // The attempt fails at `c` inside the parentheses, after nodes and one diagnostic have been
  // made.
  std::string_view source = "a + (b c) + d; e";
  Parser p;
  initParser(p, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), ParseOptions{});
  startLexer(p, findHashbang(source.data(), static_cast<uint32_t>(source.size())));
  ASSERT_EQ(readFirstToken(p), ErrorCode::none);
  p.context_flags = in_generator;
  Checkpoint checkpoint = takeCheckpoint(p);
  uint32_t position = p.lexer.position;
  // The attempt builds nodes, reports a diagnostic and changes the flags.
  NodeResult attempt = parseExpression(p, precedence_lowest, expression_flags_default);
  // The flags are changed after the attempt so that the restore can be seen to bring them back.
  p.context_flags = in_async | in_directive_prologue;
  EXPECT_FALSE(attempt.present());
  EXPECT_EQ(p.diagnostics.length, 1u);
  EXPECT_GT(p.tree.nodes.count, 0u);
  restoreCheckpoint(p, checkpoint);
  EXPECT_EQ(p.tree.nodes.count, 0u);
  EXPECT_EQ(p.diagnostics.length, 0u);
  EXPECT_EQ(p.lexer.position, position);
  EXPECT_EQ(p.current.kind, tok::identifier_token);
  EXPECT_EQ(p.current.start, 0u);
  EXPECT_EQ(p.context_flags, in_generator);
  // Parsing again from the checkpoint gives the same result.
  NodeResult again = parseExpression(p, precedence_lowest, expression_flags_default);
  EXPECT_FALSE(again.present());
  EXPECT_EQ(p.diagnostics.length, 1u);
  p.tree.arena.release();
}

TEST(Names, QualifiedNames) {
  struct NameCase {
    const char* source;
    const char* dump;
    const char* diagnostics;
  };
  for (NameCase c :
       {NameCase{"a.b.c", "(ts_qualified_name (ts_qualified_name a (identifier_name 'b')) (identifier_name 'c'))", ""},
        NameCase{"a", "a", ""},
        NameCase{"a.(", "",
                 "Expected an identifier after '.', but found '(' [Follow each '.' in a qualified name with an "
                 "identifier] @2-3"}}) {
    std::string_view source = c.source;
    Parser p;
    initParser(p, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), ParseOptions{});
    startLexer(p, findHashbang(source.data(), static_cast<uint32_t>(source.size())));
    ASSERT_EQ(readFirstToken(p), ErrorCode::none);
    // The first name is read on its own, and parseQualifiedNameRest then extends it with each
    // `.name` that follows.
    NodeResult left = parseIdentifierReferenceToken(p);
    ASSERT_TRUE(left.present());
    NodeResult name = parseQualifiedNameRest(p, left.index());
    EXPECT_EQ(name.present() ? dumpNode(p.tree, name.index()) : "", c.dump) << c.source;
    p.tree.diagnostics = p.diagnostics;
    EXPECT_EQ(dumpDiagnostics(p.tree), c.diagnostics) << c.source;
    p.tree.arena.release();
  }
}

TEST(Names, ChecksReportAtTheCheckedToken) {
  std::string_view source = "x";
  Parser p;
  initParser(p, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()),
             parseOptionsOf(Options{SourceType::module}));
  startLexer(p, findHashbang(source.data(), 1));
  ASSERT_EQ(readFirstToken(p), ErrorCode::none);
  // Each check reports at the offsets it is given, not at the current token, although the third
  // message still names the current token 'x'.
  ASSERT_EQ(checkIdentifierReference(p, tok::kw_class, 10, 15), ErrorCode::none);
  ASSERT_EQ(checkBindingIdentifier(p, tok::kw_await, 20, 25), ErrorCode::none);
  ASSERT_EQ(checkIdentifierReference(p, tok::left_paren, 30, 31), ErrorCode::none);
  ASSERT_EQ(checkBindingIdentifier(p, tok::kw_let, 40, 43), ErrorCode::none);  // strict-only words pass here
  p.tree.diagnostics = p.diagnostics;
  EXPECT_EQ(dumpDiagnostics(p.tree),
            "'class' is a reserved word and cannot be used as an identifier @10-15 | "
            "'await' is a reserved word in async functions and modules and cannot be used as a binding identifier "
            "@20-25 | Expected an identifier, but found 'x' [Identifiers start with a letter, '_', or '$'] @30-31");
  p.tree.arena.release();
}

TEST(Languages, TypeScriptAndJsxOperandsAndOperators) {
  Options ts{SourceType::script, Language::ts};
  Options tsx{SourceType::script, Language::tsx};
  Options jsx{SourceType::script, Language::jsx};
  // `<` after an expression stays an operator while no type arguments can
  // be read there.
  expectParseCases(
      {{"a < b", statementOf("(binary_expression a b <)"), ""},
       {"type = 1", statementOf("(assignment_expression type 1 =)"), ""},
       {"x\n!y", statementOf("x") + " " + statementOf("(unary_expression y !)"), ""},
       {"<T>x", statementOf("(ts_type_assertion (ts_type_reference T _) x)"), ""},
       {"a as T", statementOf("(ts_as_expression a (ts_type_reference T _))"), ""},
       // `const` names the type of a const assertion, and, as any
       // reserved word, a type elsewhere (TypeScript's checker
       // alone refuses these).
       {"a as const", statementOf("(ts_as_expression a (ts_type_reference const _))"), ""},
       {"<const>a", statementOf("(ts_type_assertion (ts_type_reference const _) a)"), ""},
       {"a as const[]", statementOf("(ts_as_expression a (ts_array_type (ts_type_reference const _)))"), ""},
       {"a satisfies const", statementOf("(ts_satisfies_expression a (ts_type_reference const _))"), ""},
       {"a as T | const",
        statementOf("(ts_as_expression a (ts_union_type [(ts_type_reference T _) (ts_type_reference "
                    "const _)]))"),
        ""},
       {"a!", statementOf("(ts_non_null_expression a)"), ""}},
      ts);
  struct LanguageCase {
    const char* source;
    Options options;
    const char* diagnostic_start;
  };
  for (const LanguageCase& c : {LanguageCase{"new <div/>", tsx, "JSX expressions must be parenthesized"},
                                LanguageCase{"<div></span>", jsx, "Expected corresponding JSX closing tag"},
                                LanguageCase{"<div/>", Options{}, "Expected an expression, but found '<'"}}) {
    Parsed parsed = parseCase(c.source, c.options);
    // rfind with position 0 matches only at the start, so only the beginning of the first
    // diagnostic is compared.
    EXPECT_EQ(parsed.diagnostics.rfind(c.diagnostic_start, 0), 0u) << c.source << ": " << parsed.diagnostics;
  }
}

}  // namespace
}  // namespace zelk
