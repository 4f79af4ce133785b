// Tables for variable declarations, every head of `for`, and catch
// parameters written as patterns.
#include <gtest/gtest.h>

#include <string>

#include "zelk/parser/driver.h"
#include "zelk/testing/parse_cases.h"

namespace zelk {
namespace {

using testing::CaseOptions;
using testing::expectParseCases;

// Builds the printed form of a plain binding name; the trailing `_` is the empty annotation slot,
// which the TypeScript case `let a: T` fills with a ts_type_annotation instead.
std::string bind(const std::string& n) { return "(binding_identifier '" + n + "' [] _)"; }
// An omitted initializer prints as `_`, so `declarator(bind("b"))` stands for a declarator with no
// `= ...`. Flags are appended right after the initializer with no separator, so any flags text
// must begin with its own space.
std::string declarator(const std::string& target, const std::string& init = "_", const std::string& flags = "") {
  return "(variable_declarator " + target + " " + init + flags + ")";
}
// Declarators are joined by the caller with single spaces inside the brackets. `var` cases pass no
// kind at all, while the other keywords pass text such as " kind=1" that starts with its own
// space.
std::string declaration(const std::string& declarators, const std::string& kind = "") {
  return "(variable_declaration [" + declarators + "]" + kind + ")";
}

// Module options for the tables that need them: `for await` at the top level is accepted only
// here, and a binding named `await` is reported here.
constexpr CaseOptions kModule{SourceType::module};

// Each case lists the source, the printed statements (empty when the parse yields none) and the
// diagnostics, each written as `message [hint] @start-end` with `|` between them. Spans are byte
// offsets with an exclusive end: in "const x;" the span @6-7 covers just `x`.
TEST(Variables, Declarations) {
  // Script-level statement cases. A recoverable diagnostic still leaves the declaration in the
  // tree, as with "const x;". The block-only error spans the whole declaration including its `;`:
  // @7-17 in "if (a) let x = 1;". A `var` as the body of `if` is accepted without a diagnostic.
  expectParseCases({
      {"var a = 1, b;", declaration(declarator(bind("a"), "1") + " " + declarator(bind("b"))), ""},
      {"let\nx = 1", declaration(declarator(bind("x"), "1"), " kind=1"), ""},
      {"let {a = 1, b: [c]} = d;",
       declaration(declarator("(object_pattern [] [(binding_property (identifier_name 'a') (assignment_pattern [] " +
                                  bind("a") +
                                  " _ 1) shorthand) (binding_property (identifier_name 'b') "
                                  "(array_pattern [] [" +
                                  bind("c") + "] _ _))] _ _)",
                              "d"),
                   " kind=1"),
       ""},
      {"var [a, , ...b] = c;",
       declaration(declarator("(array_pattern [] [" + bind("a") + " _] (rest_element [] " + bind("b") + " _) _)", "c")),
       ""},
      {"const x;", declaration(declarator(bind("x")), " kind=2"),
       "'const' declarations must be initialized [Add an initializer, or use 'let' to assign the value later] @6-7"},
      {"let [a, b];",
       declaration(declarator("(array_pattern [] [" + bind("a") + " " + bind("b") + "] _ _)"), " kind=1"),
       "A destructuring declaration must have an initializer [Add an initializer with the value to destructure] @4-10"},
      {"var [a.b] = c;",
       declaration(declarator("(array_pattern [] [(member_expression a (identifier_name 'b'))] _ _)", "c")),
       "Member expressions are not allowed in binding patterns [Use an identifier instead] @5-8"},
      {"let yield = 1;", declaration(declarator(bind("yield"), "1"), " kind=1"), ""},
      {"var if = 1;", declaration(declarator(bind("if"), "1")),
       "'if' is a reserved word and cannot be used as a binding identifier @4-6"},
      // A reserved word with a default is checked like a plain shorthand.
      {"let {this = 1} = o;",
       declaration(declarator("(object_pattern [] [(binding_property (identifier_name 'this') (assignment_pattern [] " +
                                  bind("this") + " _ 1) shorthand)] _ _)",
                              "o"),
                   " kind=1"),
       "'this' is a reserved word and cannot be used as an identifier @5-9"},
      {"if (a) let x = 1;", "(if_statement a " + declaration(declarator(bind("x"), "1"), " kind=1") + " _)",
       "'let' declarations can only be declared inside a block [Wrap the declaration in a block] @7-17"},
      {"while (a) const x = 1", "(while_statement a " + declaration(declarator(bind("x"), "1"), " kind=2") + ")",
       "'const' declarations can only be declared inside a block [Wrap the declaration in a block] @10-21"},
      {"if (a) var x = 1;", "(if_statement a " + declaration(declarator(bind("x"), "1")) + " _)", ""},
      {"var 1;", "", "Expected an identifier or a destructuring pattern, but found '1' @4-5"},
      {"let x = 1 y", "", "Expected ';' after the statement, but found 'y' [Add ';' or a line break before it] @10-11"},
      {"let x!;", "", "Expected ';' after the statement, but found '!' [Add ';' or a line break before it] @5-6"},
  });
  // Cases that run under module options. In "using a = x, {b} = y;" the first declarator must be a
  // name, but the pattern in the second one is reported only at its own span, @13-16, and stays in
  // the tree. The same check applies inside a `for` head.
  expectParseCases(
      {
          {"using x = f();", declaration(declarator(bind("x"), "(call_expression f _ [])"), " kind=3"), ""},
          {"using x;", declaration(declarator(bind("x")), " kind=3"),
           "'using' declarations must be initialized [Add an initializer with the resource to dispose] @6-7"},
          {"await using x;", declaration(declarator(bind("x")), " kind=4"),
           "'await using' declarations must be initialized [Add an initializer with the resource to dispose] @12-13"},
          {"if (a) await using x = y;", "(if_statement a " + declaration(declarator(bind("x"), "y"), " kind=4") + " _)",
           "'await using' declarations can only be declared inside a block [Wrap the declaration in a block] @7-25"},
          {"let await = 1;", declaration(declarator(bind("await"), "1"), " kind=1"),
           "'await' is a reserved word in async functions and modules and cannot be used as a binding identifier @4-9"},
          // Only a name can follow `using`, but a later declarator may be a pattern.
          {"using a = x, {b} = y;",
           declaration(declarator(bind("a"), "x") + " " +
                           declarator("(object_pattern [] [(binding_property (identifier_name 'b') " + bind("b") +
                                          " shorthand)] _ _)",
                                      "y"),
                       " kind=3"),
           "'using' declarations may not have binding patterns @13-16"},
          {"for (await using a = x, [b] = y;;);",
           "(for_statement " +
               declaration(
                   declarator(bind("a"), "x") + " " + declarator("(array_pattern [] [" + bind("b") + "] _ _)", "y"),
                   " kind=4") +
               " _ _ (empty_statement))",
           "'await using' declarations may not have binding patterns @24-27"},
      },
      kModule);
}

// A declaration's span ends at its `;` when there is one. Otherwise it ends at the last
// declarator: in "var a = 1, b\nx" it stops at 12, before the line break. It also takes in a
// closing parenthesis around the initializer, so "let [a] = (b)" reaches 13.
TEST(Variables, SpanRunsToTheSemicolonOrTheLastDeclarator) {
  // Each pair is a source and the expected span of its first statement; none of these sources may
  // report a diagnostic.
  for (auto [source, span] : {std::pair<std::string_view, Span>{"var a = 1, b;", Span{0, 13}},
                              {"var a = 1, b\nx", Span{0, 12}},
                              {"let [a] = (b)", Span{0, 13}}}) {
    // A fresh result for each source, so no tree from an earlier loop is reused.
    ParseResult result;
    // Default options and the heap allocator. The tree this returns is owned by the result until
    // releaseTree is called.
    parseProgram(result, heapAllocator(), source.data(), source.size(), ParseOptions{});
    // The tree is read only after this check passes; an ASSERT failure leaves the test at this
    // point.
    ASSERT_EQ(result.error, ErrorCode::none);
    const Tree& tree = result.tree;
    // The program node's statements field gives an offset into tree.extra.data. The entry at that
    // offset is the NodeIndex of the first statement, whose span is compared next.
    NodeIndex first = tree.extra.data[fields::program::statements.get(nodeAt(tree, tree.root)).start];
    EXPECT_EQ(tree.nodes.spans[first], span) << source;
    // Frees the heap tree before the next source is parsed.
    releaseTree(result.tree);
  }
}

// The flag that marks a declaration as the body of `if` must be read before
// the initializer: a function there runs statements that clear it.
TEST(Variables, SingleStatementFlagIsReadOnEntry) {
  // The `function` initializer has a `return` inside its body. The single-statement state must
  // therefore be captured on entry, as the comment above explains.
  testing::ParsedCase parsed = testing::parseCase("if (a) let x = function(){ return 1; };");
  // The span @7-39 runs from `let` to the final `;`, which is byte 38. That shows the error covers
  // the whole declaration even though the initializer's statements ran in between.
  EXPECT_EQ(parsed.diagnostics,
            "'let' declarations can only be declared inside a block [Wrap the declaration in a block] @7-39");
}

// All forms of a `for` head under default options, the legal ones and the reported ones.
TEST(For, Heads) {
  // The printed body `;` shared by most cases below.
  std::string empty = "(empty_statement)";
  // The right side of for-in takes a full comma expression, while for-of stops at `,` and reports
  // a missing `)`. `let` and `async` start an expression head only under the rules shown, and
  // parentheses or an escape lift them. This table accepts "for (var x = 1 in o)" with no
  // diagnostic, but the pattern form is reported. When a for-in or for-of head has extra
  // declarators, the extra-declarator diagnostic comes first, spanning from the second declarator
  // to the last (@20-24 covers "b, c"). The initializer diagnostic follows, spanning the whole
  // declarator (@9-14 is "a = 1"). A plain `for` allows several declarators without initializers.
  // An uninitialized `const` or pattern in a `for` head leaves no statement in the tree.
  expectParseCases({
      {"for (;;) x;", "(for_statement _ _ _ (expression_statement x))", ""},
      {"for (var i = 0, n = a; i < n; i++) {}",
       "(for_statement " + declaration(declarator(bind("i"), "0") + " " + declarator(bind("n"), "a")) +
           " (binary_expression i n <) (update_expression i ++) (block_statement []))",
       ""},
      {"for (x in y) ;", "(for_in_statement x y " + empty + ")", ""},
      {"for (x in a, b) ;", "(for_in_statement x (sequence_expression [a b]) " + empty + ")", ""},
      {"for (a.b of c) ;", "(for_of_statement (member_expression a (identifier_name 'b')) c " + empty + ")", ""},
      {"for ([a, b] of c) ;", "(for_of_statement (array_pattern [] [a b] _ _) c " + empty + ")", ""},
      {"for ((a in b);;) ;", "(for_statement (binary_expression a b in) _ _ " + empty + ")", ""},
      {"for (let in obj) ;", "(for_in_statement let obj " + empty + ")", ""},
      {"for (let [a] of xs) ;",
       "(for_of_statement " + declaration(declarator("(array_pattern [] [" + bind("a") + "] _ _)"), " kind=1") +
           " xs " + empty + ")",
       ""},
      {"for (let.x of xs) ;", "(for_of_statement (member_expression let (identifier_name 'x')) xs " + empty + ")",
       "The left-hand side of a 'for...of' statement may not start with 'let' [Wrap 'let' in parentheses, such as "
       "'for ((let).x of y)'] @5-8"},
      {"for ((let).x of xs) ;", "(for_of_statement (member_expression let (identifier_name 'x')) xs " + empty + ")",
       ""},
      {"for (async of xs) ;", "(for_of_statement async xs " + empty + ")",
       "The left-hand side of a 'for...of' statement may not be 'async' [Wrap 'async' in parentheses, such as "
       "'for ((async) of y)'] @5-10"},
      {"for ((async) of xs) ;", "(for_of_statement async xs " + empty + ")", ""},
      {"for (\\u0061sync of xs) ;", "(for_of_statement async xs " + empty + ")", ""},
      {"for (var x = 1 in o) ;", "(for_in_statement " + declaration(declarator(bind("x"), "1")) + " o " + empty + ")",
       ""},
      {"for (var [x] = 1 in o) ;",
       "(for_in_statement " + declaration(declarator("(array_pattern [] [" + bind("x") + "] _ _)", "1")) + " o " +
           empty + ")",
       "The variable declaration of a 'for...in' statement cannot have an initializer [Remove the initializer] @9-16"},
      // A for-in or for-of head declares one binding.
      {"for (let a = 1, b of xs) ;",
       "(for_of_statement " + declaration(declarator(bind("a"), "1") + " " + declarator(bind("b")), " kind=1") +
           " xs " + empty + ")",
       "Only a single variable declaration is allowed in a 'for...of' statement [Declare the other variables before "
       "the loop] @16-17 | The variable declaration of a 'for...of' statement cannot have an initializer [Remove the "
       "initializer] @9-14"},
      {"for (var i, i2 in {});",
       "(for_in_statement " + declaration(declarator(bind("i")) + " " + declarator(bind("i2"))) +
           " (object_expression []) " + empty + ")",
       "Only a single variable declaration is allowed in a 'for...in' statement [Declare the other variables before "
       "the loop] @12-14"},
      {"for (let i, j of x);",
       "(for_of_statement " + declaration(declarator(bind("i")) + " " + declarator(bind("j")), " kind=1") + " x " +
           empty + ")",
       "Only a single variable declaration is allowed in a 'for...of' statement [Declare the other variables before "
       "the loop] @12-13"},
      {"for (const [a] = x, b, c of y);",
       "(for_of_statement " +
           declaration(declarator("(array_pattern [] [" + bind("a") + "] _ _)", "x") + " " + declarator(bind("b")) +
                           " " + declarator(bind("c")),
                       " kind=2") +
           " y " + empty + ")",
       "Only a single variable declaration is allowed in a 'for...of' statement [Declare the other variables before "
       "the loop] @20-24 | The variable declaration of a 'for...of' statement cannot have an initializer [Remove the "
       "initializer] @11-18"},
      {"for (var a = 1, b in o);",
       "(for_in_statement " + declaration(declarator(bind("a"), "1") + " " + declarator(bind("b"))) + " o " + empty +
           ")",
       "Only a single variable declaration is allowed in a 'for...in' statement [Declare the other variables before "
       "the loop] @16-17"},
      {"for (var a, b;;);",
       "(for_statement " + declaration(declarator(bind("a")) + " " + declarator(bind("b"))) + " _ _ " + empty + ")",
       ""},
      {"for (a = 1 of c) ;", "(for_of_statement (assignment_pattern [] a _ 1) c " + empty + ")",
       "The left-hand side of a 'for...of' statement must be a variable or a property access @5-10"},
      {"for (i = 0 in o) ;", "(for_in_statement (assignment_pattern [] i _ 0) o " + empty + ")",
       "The left-hand side of a 'for...in' statement must be a variable or a property access @5-10"},
      {"for (f() of c) ;", "(for_of_statement (call_expression f _ []) c " + empty + ")",
       "The left-hand side of an assignment expression must be a variable or a property access @5-8"},
      {"for (const x;;) ;", "",
       "'const' declarations in a 'for' loop head must be initialized [Add an initializer, or use 'let' to assign the "
       "value later] @11-12"},
      {"for (let [a];;) ;", "",
       "A destructuring declaration in a 'for' loop head must have an initializer [Add an initializer with the value "
       "to destructure] @9-12"},
      {"for (x of a, b) ;", "", "Expected ')' after the 'for...of' expression, but found ',' @11-12"},
      {"for (x in y ;", "", "Expected ')' after the 'for...in' expression, but found ';' @12-13"},
      {"for (x y) ;", "", "Expected ';' after the loop initializer, but found 'y' @7-8"},
      {"for (;x) ;", "", "Expected ';' after the loop condition, but found ')' @7-8"},
      {"for (;;x ;", "", "Expected ')' after the loop update, but found ';' @9-10"},
      {"for x", "", "Expected '(' after 'for', but found 'x' @4-5"},
      {"for (var 1;;) ;", "", "Expected an identifier or a destructuring pattern, but found '1' @9-10"},
      {"for await (x of y) ;", "(for_of_statement x y " + empty + " await)",
       "'for await' loops are only allowed within async functions and at the top levels of modules @4-9"},
  });
}

// Heads that need module options, where `for await` is legal at the top level. Here "for (var x =
// 1 in o)" gets the initializer error @9-14, which the script table above accepted.
TEST(For, HeadsInModules) {
  std::string empty = "(empty_statement)";
  // `using` starts a declaration only when a name follows on the same line. `using of` declares
  // `of` only when `=`, `;` or `:` follows, and reads as for-of over the identifier `using`
  // otherwise. An escaped `of` is always a name. A keyword `of` written with an escape is
  // reported, but the loop is still built. A `using` or `await using` head before `in` keeps its
  // tree and is reported over the keyword and name (@5-12, @5-18).
  expectParseCases(
      {
          {"for (var x = 1 in o) ;",
           "(for_in_statement " + declaration(declarator(bind("x"), "1")) + " o " + empty + ")",
           "The variable declaration of a 'for...in' statement cannot have an initializer [Remove the initializer] "
           "@9-14"},
          {"for await (x of y) ;", "(for_of_statement x y " + empty + " await)", ""},
          {"for await (async of xs) ;", "(for_of_statement async xs " + empty + " await)", ""},
          {"for await (x in y) ;", "",
           "Expected 'of' in the 'for await' loop, but found 'in' ['for await' only works with 'for...of' loops] "
           "@13-15"},
          {"for await (;;) ;", "",
           "Expected 'of' in the 'for await' loop, but found ';' ['for await' only works with 'for...of' loops] "
           "@11-12"},
          {"for await x", "", "Expected '(' after 'for await', but found 'x' @10-11"},
          // `using of` declares `of` only before `;`, `:` or `=`.
          {"for (using of = r;;) ;",
           "(for_statement " + declaration(declarator(bind("of"), "r"), " kind=3") + " _ _ " + empty + ")", ""},
          {"for (using of xs) ;", "(for_of_statement using xs " + empty + ")", ""},
          {"for (using\nx of xs) ;", "", "Expected ';' after the loop initializer, but found 'x' @11-12"},
          {"for (using x of y) ;",
           "(for_of_statement " + declaration(declarator(bind("x")), " kind=3") + " y " + empty + ")", ""},
          {"for (await using x of y) ;",
           "(for_of_statement " + declaration(declarator(bind("x")), " kind=4") + " y " + empty + ")", ""},
          {"for (using x;;) ;", "",
           "'using' declarations in a 'for' loop head must be initialized [Add an initializer with the resource to "
           "dispose] @11-12"},
          {"for (await using x;;) ;", "",
           "'await using' declarations in a 'for' loop head must be initialized [Add an initializer with the resource "
           "to "
           "dispose] @17-18"},
          {"for (using a = r, b of y) ;",
           "(for_of_statement " + declaration(declarator(bind("a"), "r") + " " + declarator(bind("b")), " kind=3") +
               " y " + empty + ")",
           "Only a single variable declaration is allowed in a 'for...of' statement [Declare the other variables "
           "before the loop] @18-19 | The variable declaration of a 'for...of' statement cannot have an initializer "
           "[Remove the initializer] @11-16"},
          {"for (await using a, b of y) ;",
           "(for_of_statement " + declaration(declarator(bind("a")) + " " + declarator(bind("b")), " kind=4") + " y " +
               empty + ")",
           "Only a single variable declaration is allowed in a 'for...of' statement [Declare the other variables "
           "before the loop] @20-21"},
          // An escaped `of` is a name, never the keyword.
          {"for (using o\\u0066 of of) ;",
           "(for_of_statement " + declaration(declarator(bind("of")), " kind=3") + " of " + empty + ")", ""},
          {"for (await using o\\u0066 of of) ;",
           "(for_of_statement " + declaration(declarator(bind("of")), " kind=4") + " of " + empty + ")", ""},
          {"for (using o\\u0066 = r;;) ;",
           "(for_statement " + declaration(declarator(bind("of"), "r"), " kind=3") + " _ _ " + empty + ")", ""},
          {"for (let o\\u0066 of of) ;",
           "(for_of_statement " + declaration(declarator(bind("of")), " kind=1") + " of " + empty + ")", ""},
          {"for (x o\\u0066 y) ;", "(for_of_statement x y " + empty + ")",
           "Keywords cannot contain escape characters [Write the keyword without escapes] @7-14"},
          {"for (using x in y) ;",
           "(for_in_statement " + declaration(declarator(bind("x")), " kind=3") + " y " + empty + ")",
           "The left-hand side of a 'for...in' statement cannot be a 'using' declaration [Use a 'for...of' statement "
           "instead] @5-12"},
          {"for (await using x in y) ;",
           "(for_in_statement " + declaration(declarator(bind("x")), " kind=4") + " y " + empty + ")",
           "The left-hand side of a 'for...in' statement cannot be an 'await using' declaration [Use a 'for...of' "
           "statement instead] @5-18"},
      },
      kModule);
  // TypeScript in a script. The initializer error for `var x = 1 in o` is reported here as well.
  // An annotated first declarator followed by a second one gives only the extra-declarator
  // diagnostic, because neither has an initializer. `using` with an escaped `of` parses the same
  // as in modules.
  expectParseCases(
      {{"for (var x = 1 in o) ;", "(for_in_statement " + declaration(declarator(bind("x"), "1")) + " o " + empty + ")",
        "The variable declaration of a 'for...in' statement cannot have an initializer [Remove the "
        "initializer] @9-14"},
       {"for (let a: T, b of c) ;",
        "(for_of_statement " +
            declaration(declarator("(binding_identifier 'a' [] (ts_type_annotation (ts_type_reference T _)))") + " " +
                            declarator(bind("b")),
                        " kind=1") +
            " c " + empty + ")",
        "Only a single variable declaration is allowed in a 'for...of' statement [Declare the other variables before "
        "the loop] @15-16"},
       {"for (using o\\u0066 of of) ;",
        "(for_of_statement " + declaration(declarator(bind("of")), " kind=3") + " of " + empty + ")", ""}},
      CaseOptions{SourceType::script, Language::ts});
}

// `in` is off only at the top level of what a head reads before its `in`,
// `of` or first `;`: brackets, calls, templates and the branch between `?`
// and `:` turn it on again; an arrow body and the branch after `:` inherit it.
TEST(For, InIsOffOnlyAtTheTopOfTheHead) {
  // The printed body shared by every loop below.
  std::string empty = "(empty_statement)";
  // Wraps a printed init in a plain `for` with empty test and update, which is the shape these
  // cases expect when `in` does not end the head.
  auto loop = [&empty](const std::string& init) { return "(for_statement " + init + " _ _ " + empty + ")"; };
  // A single `var x = init` declaration with that initializer.
  auto var = [](const std::string& init) { return declaration(declarator(bind("x"), init)); };
  // A binary expression prints its operands first and its operator last.
  const std::string b_in_c = "(binary_expression b c in)";
  // `in` inside brackets, calls, templates, parentheses and the branch after `?` is folded into a
  // binary expression, so the loop stays a plain `for`. After `:` or in an arrow body, `in` ends
  // the head instead. The `;;` left over then fails as the for-in's missing `)`, as the last two
  // cases show.
  expectParseCases({
      {"for (var x = a ? b in c : d;;);", loop(var("(conditional_expression a " + b_in_c + " d)")), ""},
      {"for (a ? b in c : d;;);", loop("(conditional_expression a " + b_in_c + " d)"), ""},
      {"for (var x = a ? b ? c in d : e : f;;);",
       loop(var("(conditional_expression a (conditional_expression b (binary_expression c d in) e) f)")), ""},
      {"for (var x = a ? () => b in c : d;;);",
       loop(var("(conditional_expression a (arrow_function _ (formal_parameters [] _ kind=2) _ " + b_in_c +
                " expression_body) d)")),
       ""},
      {"for (var x = [b in c];;);", loop(var("(array_expression [" + b_in_c + "])")), ""},
      {"for (var x = {a: b in c};;);",
       loop(var("(object_expression [(object_property (identifier_name 'a') " + b_in_c + ")])")), ""},
      {"for (var x = f(b in c);;);", loop(var("(call_expression f _ [" + b_in_c + "])")), ""},
      {"for (var x = `${b in c}`;;);",
       loop(var("(template_literal [(template_element '' '') (template_element '' '' "
                "tail)] [" +
                b_in_c + "])")),
       ""},
      {"for (var x = (b in c);;);", loop(var(b_in_c)), ""},
      {"for (;b in c;);", "(for_statement _ " + b_in_c + " _ " + empty + ")", ""},
      // After `:` or in an arrow body `in` still ends the head.
      {"for (var x = a ? b : c in d;;);", "", "Expected ')' after the 'for...in' expression, but found ';' @27-28"},
      {"for (var x = () => b in c;;);", "", "Expected ')' after the 'for...in' expression, but found ';' @25-26"},
  });
}

// A private name alone is an operand only before an `in` that is folded, so
// not before the `in` that ends a head.
TEST(For, PrivateNamesBeforeTheHeadsIn) {
  // Wraps one statement in a class that declares `#a` and a method `m`, so the private name is in
  // scope. The result is the printed class the parser is expected to build.
  auto inMethod = [](const std::string& statement) {
    // The method's body holds only the given statement; everything around it prints the same in
    // every case.
    return "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(property_definition [] "
           "(private_identifier 'a') _ _) (method_definition [] (identifier_name 'm') (function _ _ (formal_parameters "
           "[] _ kind=1) _ (function_body [" +
           statement + "]) kind=1) kind=1)]))";
  };
  // The shared text of the private-name error; each case appends its own span.
  const std::string private_name =
      "Private identifiers are only allowed in class bodies and may only be used as part of a class member "
      "declaration, property access, or on the left-hand-side of an 'in' expression [Use it as 'this.#name' or "
      "'#name in obj']";
  // The folded `#a in y` expression that a legal private-name operand produces.
  const std::string a_in_y = "(binary_expression (private_identifier 'a') y in)";
  // When the `in` ends the head, `#a` is left alone as the initializer and reported at @33-35,
  // while the for-in is still built. Parenthesized, inside a `?` branch, or in the test clause,
  // `#a in y` folds without a diagnostic. With `#a` as the whole left side there are two
  // diagnostics, the private-name one and the assignment-target one, both at @25-27.
  expectParseCases({
      {"class A { #a; m() { for (var x = #a in y); } }",
       inMethod("(for_in_statement " + declaration(declarator(bind("x"), "(private_identifier 'a')")) +
                " y (empty_statement))"),
       private_name + " @33-35"},
      {"class A { #a; m() { for (var x = (#a in y);;); } }",
       inMethod("(for_statement " + declaration(declarator(bind("x"), a_in_y)) + " _ _ (empty_statement))"), ""},
      {"class A { #a; m() { for (var x = a ? #a in y : z;;); } }",
       inMethod("(for_statement " + declaration(declarator(bind("x"), "(conditional_expression a " + a_in_y + " z)")) +
                " _ _ (empty_statement))"),
       ""},
      {"class A { #a; m() { for (;#a in y;); } }", inMethod("(for_statement _ " + a_in_y + " _ (empty_statement))"),
       ""},
      {"class A { #a; m() { for (#a in y); } }",
       inMethod("(for_in_statement (private_identifier 'a') y (empty_statement))"),
       private_name +
           " @25-27 | The left-hand side of an assignment expression must be a variable or a property access @25-27"},
  });
}

TEST(For, DeclarationBindingsCountAgainstNesting) {
  // 255 nested loops leave one level: enough for a name, not for a pattern
  // (the binding takes the level, its element expression one more).
  auto nested = [](std::string_view head) {
    // Each copy of the head opens one more nested loop statement.
    std::string source;
    for (int i = 0; i < 255; ++i) source += head;
    // A single `;` is the innermost body and closes all 255 loops at once.
    return source + ";";
  };
  // With plain names every loop fits, so there is neither an error code nor a diagnostic.
  testing::ParsedCase names = testing::parseCase(nested("for (let a of b) "));
  EXPECT_EQ(names.error, ErrorCode::none);
  EXPECT_EQ(names.diagnostics, "");
  // Patterns need one more level at the innermost loop. The limit is reported as a diagnostic
  // rather than returned as an error code, and no statements are printed.
  testing::ParsedCase patterns = testing::parseCase(nested("for (let [a] of b) "));
  EXPECT_EQ(patterns.error, ErrorCode::none);
  EXPECT_EQ(patterns.statements, "");
  // rfind with position 0 checks only for a prefix: the nesting message must come first.
  EXPECT_EQ(patterns.diagnostics.rfind("Code is nested too deeply to parse", 0), 0u) << patterns.diagnostics;
  // No `|` means exactly one diagnostic, so nothing more is reported once the limit is reached.
  EXPECT_EQ(patterns.diagnostics.find('|'), std::string::npos);
}

// Catch parameters reuse the declaration binding rules. A member expression inside a pattern gets
// the same message as in `var [a.b]`, and a literal gets the same message as `var 1`.
TEST(Catch, Patterns) {
  // An unclosed array pattern is read as an array literal first, so the error names `,` or `]` in
  // the array.
  expectParseCases({
      {"try {} catch ({ a, b: [c] }) {}",
       "(try_statement (block_statement []) (catch_clause (object_pattern [] [(binding_property (identifier_name "
       "'a') " +
           bind("a") + " shorthand) (binding_property (identifier_name 'b') (array_pattern [] [" + bind("c") +
           "] _ _))] _ _) (block_statement [])) _)",
       ""},
      {"try {} catch ([x, , y]) {}",
       "(try_statement (block_statement []) (catch_clause (array_pattern [] [" + bind("x") + " _ " + bind("y") +
           "] _ _) (block_statement [])) _)",
       ""},
      {"try {} catch ({a = 1}) {}",
       "(try_statement (block_statement []) (catch_clause (object_pattern [] [(binding_property (identifier_name 'a') "
       "(assignment_pattern [] " +
           bind("a") + " _ 1) shorthand)] _ _) (block_statement [])) _)",
       ""},
      {"try {} catch ([a.b]) {}",
       "(try_statement (block_statement []) (catch_clause (array_pattern [] [(member_expression a (identifier_name "
       "'b'))] _ _) (block_statement [])) _)",
       "Member expressions are not allowed in binding patterns [Use an identifier instead] @15-18"},
      {"try {} catch ([a) {}", "",
       "Expected ',' or ']' in the array, but found ')' [Separate the elements with ','] @16-17"},
      {"try {} catch (1) {}", "", "Expected an identifier or a destructuring pattern, but found '1' @14-15"},
  });
}

}  // namespace
}  // namespace zelk
