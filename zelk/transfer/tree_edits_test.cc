// Trees a caller edits before handing them back, as a codemod or a service
// that prints trees it was sent would: texts swapped between nodes, names
// replaced by keywords or emptied, raw texts replaced, comments moved to
// other nodes. Whatever the reader accepts prints as code that reads back,
// with the same parse options and without a diagnostic, as the tree it was
// given (comments aside); whatever it refuses, it refuses as malformed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zelk/analyzer/analyzer.h"
#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/corpus.h"
#include "zelk/testing/growth.h"
#include "zelk/testing/option_words.h"
#include "zelk/testing/transfer_input.h"
#include "zelk/testing/tree_compare.h"
#include "zelk/testing/tree_dump.h"
#include "zelk/transfer/tree_reader.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

using testing::TransferInput;

// Checks that trees edited through their transfer arrays are either refused as malformed or print
// as code that parses back to the edited tree. Each case parses a source under a parse-option
// word, converts the tree to a TransferInput, edits its nodes, texts, extra lists or comments, and
// passes the arrays to printAndReadAgain. That function decodes the arrays, prints them under a
// print-option word, reparses the code under the same parse word and reports the first difference
// in an Outcome. Table tests pin the exact printed code or the refusal of each edit. Randomized
// tests apply text, comment, shape and byte-field edits to hand-written and corpus seeds, and one
// test times reading and printing at two input sizes.
constexpr uint32_t kModule = parse_option::source_type.with(SourceType::module);
constexpr uint32_t kCommonJs = parse_option::source_type.with(SourceType::commonjs);
// Language and source type sit in separate fields of a parse word, so the words combine with |, as
// kTypeScript | kModule does below; the word 0 leaves both fields at their zero value.
constexpr uint32_t kTypeScript = parse_option::language.with(Language::ts);
constexpr uint32_t kJsx = parse_option::language.with(Language::jsx);
constexpr uint32_t kTsx = parse_option::language.with(Language::tsx);
// Both print words below keep every comment, so each comment edit is printed, and then dropped
// only at the reparse, in the pretty and in the minified style alike.
constexpr uint32_t kAllComments = print_option::comment_mode.with(PrintCommentMode::all_comments);
// Pretty output indents by two, which is why the expected texts below nest bodies two spaces deep.
constexpr uint32_t kPretty = print_option::indent_width.with(2) | kAllComments;
// Minified output is never compared to text; its code only has to read back as the tree.
constexpr uint32_t kMinified = print_option::minify_whitespace.with(1) | kAllComments;

/// A parse released on scope exit.
struct Parsed {
  // Holds the tree, diagnostics and error code; tree() is meaningful only when error is
  // ErrorCode::none.
  ParseResult result;
  // Parses through the heap allocator with options derived from the word; comments are attached
  // unless the caller asks otherwise, as printAndReadAgain does with CommentMode::none.
  Parsed(std::string_view source, uint32_t word, CommentMode comments = CommentMode::attach) {
    parseProgram(result, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()),
                 testing::parseOptionsOfWord(word, comments));
  }
  // A tree exists to release only when the parse reported no error, so callers check result.error
  // before reading tree().
  ~Parsed() {
    if (result.error == ErrorCode::none) releaseTree(result.tree);
  }
  // A copy would release the same tree a second time when both copies leave scope.
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;
  const Tree& tree() const { return result.tree; }
};

/// What became of edited arrays: refused (and how), or printed.
struct Outcome {
  // Stays none unless decoding refused the arrays, in which case code and fault both stay empty.
  ErrorCode read = ErrorCode::none;
  // The printed code, kept only when printing succeeded; empty for a refused or failed print.
  std::string code;
  std::string fault;  // why the printed code is not the tree, "" when it is
};

/// The diagnostics of a tree, but those that only resolving names through
/// scopes finds (a name declared twice, an export of no declaration): the
/// reader holds a tree to its grammar and resolves no name.
std::string judgedDiagnostics(const Tree& tree) {
  // Each entry is the start of a message, matched by prefix, so the name quoted after it may be
  // anything.
  static constexpr std::string_view kResolved[] = {"Cannot redeclare block-scoped variable '",
                                                   "Duplicate identifier '",
                                                   "Cannot export '",
                                                   "Duplicate export '",
                                                   "Duplicate private name '",
                                                   "Private field '#"};
  std::string out;
  // Walks the reparsed tree's diagnostics in their stored order, so the joined text lists them as
  // the parser reported them.
  for (uint32_t d = 0; d < tree.diagnostics.length; ++d) {
    std::string_view message = tree.diagnostics.data[d].message;
    bool resolved = false;
    // A message counts as resolved when any prefix begins it: "Duplicate identifier 'a'." is
    // dropped, while a message such as "Expected an identifier" is kept.
    for (std::string_view prefix : kResolved) resolved |= message.starts_with(prefix);
    // Each kept message is followed by "; ", so two kept messages give "m1; m2; " and none gives
    // "", the value callers test for.
    if (!resolved) out += std::string(message) + "; ";
  }
  return out;
}

/// Reads the arrays back over `source`, prints the tree and parses the code
/// again with the same options.
Outcome printAndReadAgain(const TransferInput& input, std::string_view source, uint32_t parse_word, uint32_t print_word,
                          bool checks = false) {
  // Each early return leaves the Outcome in the state the caller checks: read set and nothing
  // else, or read none with code and fault filled in step by step.
  Outcome outcome;
  Tree tree;
  // Source type and language are taken from the same parse word the source was parsed with, so the
  // reader holds the arrays to that grammar; the source text is passed along because the arrays'
  // texts may point into it.
  outcome.read =
      decodeTransferTree(tree, heapAllocator(), input.arrays(), source.data(), static_cast<uint32_t>(source.size()),
                         static_cast<SourceType>(parse_option::source_type.of(parse_word)),
                         static_cast<Language>(parse_option::language.of(parse_word)));
  // On refusal the decoded tree is not released here; nothing past this point runs.
  if (outcome.read != ErrorCode::none) return outcome;
  PrintOptions options;
  // A print word that fails to decode is a test failure, but printing still goes on with whatever
  // options holds.
  EXPECT_EQ(testing::decodePrintOptions(print_word, &options), ErrorCode::none);
  PrintOutput out;
  // A print error and a printer diagnostic are both faults; the code is kept only when printing
  // succeeded, so a caller can show it.
  ErrorCode printed = printTree(out, heapAllocator(), tree, options);
  if (printed != ErrorCode::none) {
    outcome.fault = "print failed";
  } else {
    outcome.code = out.code;
    if (out.diagnostic_count != 0) outcome.fault = "printer diagnostic";
  }
  // The output is released whatever happened, after its code has been copied into the Outcome.
  releasePrintOutput(out);
  if (outcome.fault.empty()) {
    // Reparsed without comments because the comparison leaves comments aside; this Parsed releases
    // the reparsed tree at the end of the block.
    Parsed again(outcome.code, parse_word, CommentMode::none);
    // The analysis runs only when the reparse succeeded and the caller asked for checks, that is,
    // in the tests that pass true.
    if (again.result.error == ErrorCode::none && checks) {
      // The early errors too, as "parse" with its checks reports them.
      AnalysisResult analysis;
      EXPECT_EQ(runAnalysis(analysis, again.result.tree, true), ErrorCode::none);
    }
    // The order of checks decides which fault is named: parse failure first, then any diagnostic
    // that is not a resolution one, then the structural comparison.
    if (again.result.error != ErrorCode::none) {
      outcome.fault = "the code does not parse";
    } else if (std::string diagnostics = judgedDiagnostics(again.tree()); !diagnostics.empty()) {
      // At most 300 characters of the joined diagnostics go into the fault to keep failure
      // messages short.
      outcome.fault = "the code reads back with diagnostics: " + diagnostics.substr(0, 300);
    } else {
      testing::CompareOptions compare;
      // The comparison is told that the left tree was edited, unlike a tree straight from the
      // parser.
      compare.edited = true;
      // compareTrees returns "" when the decoded tree and the reparsed tree match, which leaves
      // fault empty and counts as a pass.
      outcome.fault = testing::compareTrees(tree, tree.root, again.tree(), again.tree().root, compare);
    }
  }
  // The decoded tree is released only after the comparison, which needs both trees.
  releaseTree(tree);
  return outcome;
}

// ---------------------------------------------------------------------------
// The edits a hostile caller makes first: a directive's raw text, comments
// on JSX children and tags, comments between a keyword and its operand.

/// The index-th node of a kind.
uint32_t nth(const TransferInput& in, NodeKind kind, size_t index = 0) {
  // Indexes into the nodes of one kind, in the order nodesOf returns them; the rows' indices
  // depend on that order.
  std::vector<uint32_t> nodes = in.nodesOf(kind);
  // An index past the end fails the test with the kind's name in the message.
  EXPECT_LT(index, nodes.size()) << nodeKindName(kind);
  // Returns node 0 on a miss, so a failed lookup edits the wrong node instead of reading past the
  // vector.
  return index < nodes.size() ? nodes[index] : 0;
}

/// Sets the directive's text and its literal's raw text and value.
void setDirective(TransferInput& in, std::u16string_view text, std::u16string_view raw, std::u16string_view value) {
  // Only the first directive is edited; every row using this helper has a single one.
  uint32_t i = nth(in, NodeKind::directive);
  Node directive = in.node(i);
  // The directive's own text and its literal's texts are separate fields, so the reader can
  // compare them; each appendText returns a new reference into the input's text storage.
  fields::directive::text.set(directive, in.appendText(text));
  // Node is a copy, so each edit ends with setNode to write it back.
  in.setNode(i, directive);
  // The literal is reached through the directive's expression field, and edited the same way.
  uint32_t l = fields::directive::expression.get(directive);
  Node literal = in.node(l);
  // raw is the literal's text as written, value its decoded text; rows set them to agree or to
  // differ.
  fields::string_literal::raw.set(literal, in.appendText(raw));
  fields::string_literal::value.set(literal, in.appendText(value));
  in.setNode(l, literal);
}

// Names for the block argument of addComment, so rows read kBlock and kLine instead of true and
// false.
constexpr bool kBlock = true;
constexpr bool kLine = false;

/// A comment on the index-th node of a kind.
std::function<void(TransferInput&)> comment(NodeKind kind, size_t index, bool block, CommentPlacement placement,
                                            std::u16string_view text = u"c", bool same_line = false) {
  // Captures kind, index and text by value; text is a view, so it must point to storage that
  // outlives the returned function, as string literals do.
  return [=](TransferInput& in) { in.addComment(nth(in, kind, index), text, block, placement, same_line); };
}

// Each row shows how the printer writes the raw text of a directive, a JSX comment or a comment
// after a restricted keyword, or that the reader refuses it.
TEST(TreeEdits, CallerTextsAndCommentsPrintAsCodeThatMeansTheTree) {
  struct Row {
    const char* name;
    std::string_view source;
    uint32_t word;
    std::function<void(TransferInput&)> edit;
    std::string_view printed;  // "" when the tree is refused as malformed
  };
  // Each row parses source under word, applies edit to the converted arrays and expects the exact
  // pretty-printed code, or a malformed refusal when printed is empty.
  const Row rows[] = {
      // Directives: the raw text is written only as one string token whose
      // value is the literal's.
      {"raw text that is no string", "'use strict'; a", 0,
       [](TransferInput& in) { setDirective(in, u";alert(1);//", u"x;alert(1);//x", u"use strict"); }, ""},
      {"the same text and value, written as a string", "'use strict'; a", 0,
       [](TransferInput& in) { setDirective(in, u";alert(1);//", u"x;alert(1);//x", u";alert(1);//"); },
       "\";alert(1);//\";\na;"},
      {"quotes that do not match", "'use strict'; a", 0,
       [](TransferInput& in) { setDirective(in, u"b", u"'b\"", u"b"); }, "\"b\";\na;"},
      {"a double quote in the text", "'use strict'; a", 0,
       [](TransferInput& in) { setDirective(in, u"b\" + \"", u"x", u"b\" + \""); }, "'b\" + \"';\na;"},
      {"both quotes in the text", "'use strict'; a", 0,
       [](TransferInput& in) { setDirective(in, u"b'+'\"", u"x", u"b'+'\""); }, ""},
      {"a line break in the text", "'use strict'; a", 0,
       [](TransferInput& in) { setDirective(in, u"b\nc", u"x", u"b\nc"); }, ""},
      {"an escape that decodes to the value", "'use strict'; a", 0,
       [](TransferInput& in) { setDirective(in, u"\\x41", u"'\\x41'", u"A"); }, "'\\x41';\na;"},
      {"an escape that does not decode to the value", "'use strict'; a", 0,
       [](TransferInput& in) { setDirective(in, u"\\x41", u"'\\x41'", u"B"); }, ""},
      {"an invalid escape", "'use strict'; a", 0,
       [](TransferInput& in) { setDirective(in, u"\\x4", u"'\\x4'", u"x4"); }, ""},
      {"an octal escape in strict code", "'use strict'; a", kModule,
       [](TransferInput& in) { setDirective(in, u"\\01", u"'\\01'", u"\x01"); }, ""},
      // A backslash before CR LF continues the line: the LF is no line end
      // to escape.
      {"a line continuation by CR LF", "'use strict'; a", 0,
       [](TransferInput& in) { setDirective(in, u"Hello\\\r\nworld", u"'Helloworld'", u"Helloworld"); },
       "\"Hello\\\r\nworld\";\na;"},

      // Comments between an element's tags stay comments.
      {"block comment on JSX text", "<a>text</a>", kJsx,
       comment(NodeKind::jsx_text, 0, kBlock, placement_trailing, u"{alert(1)}"), "<a>text{/*{alert(1)}*/}</a>;"},
      {"line comment on an expression container", "<a>{x}</a>", kJsx,
       comment(NodeKind::jsx_expression_container, 0, kLine, placement_leading, u"{alert(1)}"),
       "<a>{//{alert(1)}\n}{x}</a>;"},
      {"comment on a closing tag", "<a>b</a>", kJsx,
       comment(NodeKind::jsx_closing_element, 0, kBlock, placement_leading), "<a>b{/*c*/}</a>;"},
      {"trailing comment on an opening tag", "<a>b</a>", kJsx,
       comment(NodeKind::jsx_opening_element, 0, kBlock, placement_trailing), "<a>{/*c*/}b</a>;"},
      {"comment on a child element", "<a><b /></a>", kJsx, comment(NodeKind::jsx_element, 0, kLine, placement_leading),
       "<a>{//c\n}<b /></a>;"},
      {"comment on a fragment's closing tag", "<>b</>", kJsx,
       comment(NodeKind::jsx_closing_fragment, 0, kBlock, placement_leading), "<>b{/*c*/}</>;"},
      {"comment on a child with an element in an attribute", "<p><a b=<c /> /></p>", kJsx,
       comment(NodeKind::jsx_element, 1, kBlock, placement_trailing), "<p><a b=<c /> />{/*c*/}</p>;"},
      {"comment after a whole element", "x = <a />", kJsx,
       comment(NodeKind::jsx_element, 0, kBlock, placement_trailing, u"c", true), "x = <a /> /*c*/;"},

      // No line break between a keyword and what must follow it on its line.
      {"return: dangling line comment", "function f() { return x }", 0,
       comment(NodeKind::return_statement, 0, kLine, placement_dangling), "function f() {\n  return /*c*/ x;\n}"},
      {"return: comment text with a line break", "function f() { return x }", 0,
       comment(NodeKind::return_statement, 0, kBlock, placement_dangling, u"a\nb"),
       "function f() {\n  return /*a b*/ x;\n}"},
      {"return: line comment before the argument", "function f() { return x }", 0,
       comment(NodeKind::identifier_reference, 0, kLine, placement_leading),
       "function f() {\n  return (\n  //c\n  x);\n}"},
      {"break: dangling line comment", "l: for (;;) break l", 0,
       comment(NodeKind::break_statement, 0, kLine, placement_dangling), "l: for (;;) break /*c*/ l;"},
      {"continue: line comment before the label", "l: for (;;) continue l", 0,
       comment(NodeKind::label_identifier, 1, kLine, placement_leading), "l: for (;;) continue /*c*/ l;"},
      {"throw: line comment before the argument", "throw x", 0,
       comment(NodeKind::identifier_reference, 0, kLine, placement_leading), "throw (\n//c\nx);"},
      {"yield: line comment before the argument", "function* g() { yield x }", 0,
       comment(NodeKind::identifier_reference, 0, kLine, placement_leading),
       "function* g() {\n  yield (\n  //c\n  x);\n}"},
      {"postfix ++: line comment inside the operand's end", "a.b++", 0,
       comment(NodeKind::identifier_name, 0, kLine, placement_trailing), "a.b++\n//c\n;"},
      {"!: line comment at the operand's end", "a.b!", kTypeScript,
       comment(NodeKind::identifier_name, 0, kLine, placement_trailing), "a.b!\n//c\n;"},
      {"as: line comment at the operand's end", "a.b as T", kTypeScript,
       comment(NodeKind::identifier_name, 0, kLine, placement_trailing), "a.b as\n//c\nT;"},
      {"type arguments: line comment before them", "f<T>()", kTypeScript,
       comment(NodeKind::ts_type_argument_list, 0, kLine, placement_leading), "f<\n//c\nT>();"},
      {"=>: line comment in the return type", "(): T => x", kTypeScript,
       comment(NodeKind::identifier_reference, 0, kLine, placement_trailing), "(): T =>\n//c\nx;"},
      {"async: line comment before an arrow's type parameters", "async <T,>(x: T) => x", kTypeScript,
       comment(NodeKind::ts_type_parameter_list, 0, kLine, placement_leading), "async /*c*/ <T,>(x: T) => x;"},
      {"async: line comment before a method's name", "({ async m() {} })", 0,
       comment(NodeKind::identifier_name, 0, kLine, placement_leading), "({ async /*c*/ m() {} });"},
      {"using: line comment before the binding", "{ using x = f() }", 0,
       comment(NodeKind::binding_identifier, 0, kLine, placement_leading), "{\n  using /*c*/ x = f();\n}"},
      // ... or goes before the keyword, where a line may end and it stays a
      // line comment.
      {"export default: line comment before async", "export default async function () {}", kModule,
       comment(NodeKind::function, 0, kLine, placement_leading), "export\n//c\ndefault async function() {}"},
      {"readonly: line comment before a signature's name", "interface I { readonly x: T }", kTypeScript,
       comment(NodeKind::identifier_name, 0, kLine, placement_leading), "interface I {\n  //c\n  readonly x: T;\n}"},
      {"get: line comment before a signature's name", "interface I { get x(): T }", kTypeScript,
       comment(NodeKind::identifier_name, 0, kLine, placement_leading), "interface I {\n  //c\n  get x(): T;\n}"},
      {".: line comment before the property name", "a.b as T", kTypeScript,
       comment(NodeKind::identifier_name, 0, kLine, placement_leading), "a\n//c\n.b as T;"},
      // Parentheses would end the optional chain, and no line may end before
      // "<": the comment goes after it, where it reads back as the type's.
      {"optional chain: line comment before type arguments", "y?.()<T>()", kTypeScript,
       comment(NodeKind::call_expression, 0, kLine, placement_trailing), "y?.()<\n//c\nT>();"},
      // The second starts the next line, as it does when printed again.
      {"two trailing line comments", "x = a", 0,
       [](TransferInput& in) {
         // Both comments go on the second identifier_reference, the a on the right-hand side, each
         // with same_line set; the expected code puts only the first on that line.
         for (std::u16string_view text : {u"c", u"d"}) {
           in.addComment(nth(in, NodeKind::identifier_reference, 1), text, kLine, placement_trailing, true);
         }
       },
       "x = a //c\n//d\n;"},
      {"type: line comment before the alias name", "type A = B", kTypeScript,
       comment(NodeKind::binding_identifier, 0, kLine, placement_leading), "type /*c*/ A = B;"},
  };
  // A source that fails to parse stops the whole test, since every later row would rest on the
  // same parser.
  for (const Row& row : rows) {
    Parsed parsed(row.source, row.word);
    ASSERT_EQ(parsed.result.error, ErrorCode::none) << row.name;
    TransferInput input = testing::transferInputOf(parsed.tree());
    row.edit(input);
    // Rows are printed pretty only; this test has no check of the minified style.
    Outcome outcome = printAndReadAgain(input, row.source, row.word, kPretty);
    if (row.printed.empty()) {
      // On refusal no code was printed; the code is streamed only so that an unexpected acceptance
      // shows what was printed.
      EXPECT_EQ(outcome.read, ErrorCode::malformed) << row.name << ": " << outcome.code;
      continue;
    }
    // An accepted row must match its text exactly and read back with no fault.
    EXPECT_EQ(outcome.read, ErrorCode::none) << row.name;
    EXPECT_EQ(outcome.code, row.printed) << row.name;
    EXPECT_EQ(outcome.fault, "") << row.name;
  }
}

// A line end after a modifier turns it into a name of its own ("readonly"
// as the parameter's name, "static" as a field): a comment between a
// modifier and its name, on whatever node down the name's side it hangs,
// stays on the line or goes before the modifiers.
TEST(TreeEdits, CommentsBetweenAModifierAndItsName) {
  // Every row is parsed as TypeScript, so no parse word is stored per row.
  struct Row {
    const char* name;
    std::string_view source;
    std::function<void(TransferInput&)> edit;
    std::string_view printed;
  };
  // One class with six members, each with modifiers before its key; identifier_name indices 0 to 5
  // are the keys x, y, z, m, g and s, as the rows' expected outputs place the comment before each
  // in turn.
  const std::string_view members =
      "abstract class A { static accessor x = 1; declare readonly y: T; abstract override z(): void; static async *m() "
      "{} get g() { return 1 } set s(v) {} }";
  // binding_identifier index 1 is the parameter's name, index 0 being the class name A.
  const Row rows[] = {
      {"readonly: line comment before a defaulted name", "class A { constructor(readonly x = 0) {} }",
       comment(NodeKind::binding_identifier, 1, kLine, placement_leading),
       "class A {\n  constructor(readonly /*c*/ x = 0) {}\n}"},
      {"readonly: block comment on a line of its own", "class A { constructor(readonly x = 0) {} }",
       comment(NodeKind::binding_identifier, 1, kBlock, placement_leading),
       "class A {\n  constructor(readonly /*c*/ x = 0) {}\n}"},
      {"readonly: line comment with a line end in its text", "class A { constructor(readonly x = 0) {} }",
       comment(NodeKind::binding_identifier, 1, kLine, placement_leading, u"a\nb"),
       "class A {\n  constructor(readonly /*a b*/ x = 0) {}\n}"},
      {"readonly: line comment before the defaulted parameter", "class A { constructor(readonly x = 0) {} }",
       comment(NodeKind::assignment_pattern, 0, kLine, placement_leading),
       "class A {\n  constructor(readonly /*c*/ x = 0) {}\n}"},
      {"protected override: line comment before a defaulted name",
       "class A { constructor(private readonly x: T = 0, protected override y = 1) {} }",
       comment(NodeKind::binding_identifier, 2, kLine, placement_leading),
       "class A {\n  constructor(private readonly x: T = 0, protected override /*c*/ y = 1) {}\n}"},
      {"public: line comment before an optional name", "class A { constructor(public x?: T) {} }",
       comment(NodeKind::binding_identifier, 1, kLine, placement_leading),
       "class A {\n  constructor(public /*c*/ x?: T) {}\n}"},
      {"decorated readonly: line comment before a defaulted name", "class A { constructor(@d readonly x = 0) {} }",
       comment(NodeKind::binding_identifier, 1, kLine, placement_leading),
       "class A {\n  constructor(@d readonly /*c*/ x = 0) {}\n}"},
      // A member's key: its comments go before the modifiers.
      {"static accessor: line comment before the key", members,
       comment(NodeKind::identifier_name, 0, kLine, placement_leading),
       "abstract class A {\n  //c\n  static accessor x = 1;\n  declare readonly y: T;\n  abstract override z(): "
       "void;\n  "
       "static async *m() {}\n  get g() {\n    return 1;\n  }\n  set s(v) {}\n}"},
      {"declare readonly: line comment before the key", members,
       comment(NodeKind::identifier_name, 1, kLine, placement_leading),
       "abstract class A {\n  static accessor x = 1;\n  //c\n  declare readonly y: T;\n  abstract override z(): "
       "void;\n  "
       "static async *m() {}\n  get g() {\n    return 1;\n  }\n  set s(v) {}\n}"},
      {"abstract override: line comment before the key", members,
       comment(NodeKind::identifier_name, 2, kLine, placement_leading),
       "abstract class A {\n  static accessor x = 1;\n  declare readonly y: T;\n  //c\n  abstract override z(): "
       "void;\n  "
       "static async *m() {}\n  get g() {\n    return 1;\n  }\n  set s(v) {}\n}"},
      {"static async: line comment before the key", members,
       comment(NodeKind::identifier_name, 3, kLine, placement_leading),
       "abstract class A {\n  static accessor x = 1;\n  declare readonly y: T;\n  abstract override z(): void;\n  "
       "//c\n  "
       "static async *m() {}\n  get g() {\n    return 1;\n  }\n  set s(v) {}\n}"},
      {"get: line comment before the key", members, comment(NodeKind::identifier_name, 4, kLine, placement_leading),
       "abstract class A {\n  static accessor x = 1;\n  declare readonly y: T;\n  abstract override z(): void;\n  "
       "static async *m() {}\n  //c\n  get g() {\n    return 1;\n  }\n  set s(v) {}\n}"},
      {"set: line comment before the key", members, comment(NodeKind::identifier_name, 5, kLine, placement_leading),
       "abstract class A {\n  static accessor x = 1;\n  declare readonly y: T;\n  abstract override z(): void;\n  "
       "static async *m() {}\n  get g() {\n    return 1;\n  }\n  //c\n  set s(v) {}\n}"},
  };
  // No row here expects a refusal: each edit must be accepted and must read back.
  for (const Row& row : rows) {
    Parsed parsed(row.source, kTypeScript);
    ASSERT_EQ(parsed.result.error, ErrorCode::none) << row.name;
    TransferInput input = testing::transferInputOf(parsed.tree());
    row.edit(input);
    // Both print styles are tried on the same edited arrays; only the pretty code is compared to
    // text, while the minified code must still read back without fault.
    for (uint32_t print_word : {kPretty, kMinified}) {
      Outcome outcome = printAndReadAgain(input, row.source, kTypeScript, print_word);
      EXPECT_EQ(outcome.read, ErrorCode::none) << row.name;
      if (print_word == kPretty) {
        EXPECT_EQ(outcome.code, row.printed) << row.name;
      }
      EXPECT_EQ(outcome.fault, "") << row.name << ": " << outcome.code;
    }
  }
}

/// Edits the index-th node of a kind through its fields.
template <typename Edit>
std::function<void(TransferInput&)> editNode(NodeKind kind, size_t index, Edit edit) {
  // Copies the node, lets edit change it or append texts through the input, then writes the copy
  // back; index is resolved when the function runs, on the edited input.
  return [=](TransferInput& in) {
    uint32_t i = nth(in, kind, index);
    Node n = in.node(i);
    edit(in, n);
    in.setNode(i, n);
  };
}

/// Renames the index-th name of a kind (its `name` text).
std::function<void(TransferInput&)> rename(NodeKind kind, size_t index, std::u16string_view name) {
  // Finds the kind's text fields named "name" by walking its layout; the text is appended even
  // when no such field exists, and the node is then written back unchanged.
  return [=](TransferInput& in) {
    uint32_t i = nth(in, kind, index);
    Node n = in.node(i);
    StringRef text = in.appendText(name);
    // Every field of the layout is checked, so a kind with two fields named "name" would have both
    // set.
    for (uint32_t f = 0; f < kindLayout(kind).field_count; ++f) {
      const FieldLayout& field = kindLayout(kind).fields[f];
      if (field.form == FieldForm::text && std::string_view(field.name) == "name") {
        // A text field is two words, start and end, at position and position + 1.
        n.words[field.position] = text.start;
        n.words[field.position + 1] = text.end;
      }
    }
    in.setNode(i, n);
  };
}

/// Swaps two entries of the extra array.
void swapEntries(TransferInput& in, ExtraRange list, uint32_t a, uint32_t b) {
  // a and b are offsets from the list's start; they are not checked against the list's count.
  std::swap(in.extra[list.start + a], in.extra[list.start + b]);
}

// What the reader refuses because the language forbids it where it stands,
// beside the same edit where the language allows it.
TEST(TreeEdits, RefusedWhereTheLanguageForbidsIt) {
  // refused true expects ErrorCode::malformed; false expects the edited tree to be accepted and to
  // read back without fault.
  struct Row {
    const char* name;
    std::string_view source;
    uint32_t word;
    std::function<void(TransferInput&)> edit;
    bool refused;
  };
  // Returns the program's statement range as stored at the time of the call, so it sees earlier
  // edits.
  const auto program = [](TransferInput& in) {
    return fields::program::statements.get(in.node(nth(in, NodeKind::program)));
  };
  // Drops the program's first statement, whose nodes an edit moves into a
  // later one: each is then reached once, and still before its new parent.
  const auto dropFirstStatement = [&](TransferInput& in) {
    // The program is found by kind because its node index is not fixed.
    uint32_t top = nth(in, NodeKind::program);
    Node n = in.node(top);
    ExtraRange statements = program(in);
    // Shrinks the range by one from its front: statement 0 is dropped from the root's list while
    // the entries after it stay where they are.
    fields::program::statements.set(n, ExtraRange{statements.start + 1, statements.count - 1});
    in.setNode(top, n);
  };
  // Puts the return of the function, the program's first statement, first
  // in `list`.
  const auto moveReturnInto = [&](TransferInput& in, ExtraRange list) {
    // Overwrites the list's first entry, so the statement that stood there is no longer
    // referenced.
    in.extra[list.start] = nth(in, NodeKind::return_statement);
    dropFirstStatement(in);
  };
  // Puts node `from` of the first statement in `field` of the index-th node
  // of kind K.
  const auto moveInto = [&]<NodeKind K>(TransferInput& in, uint32_t from, auto field, size_t index = 0) {
    // K is given explicitly at each call as moveInto.operator()<K>, since a lambda's template
    // parameter cannot be deduced from a kind.
    uint32_t to = nth(in, K, index);
    Node n = in.node(to);
    // field.set replaces what the slot held; the displaced child stays in the arrays without a
    // parent.
    field.set(n, from);
    in.setNode(to, n);
    dropFirstStatement(in);
  };
  // Puts node `from` of the first statement first in list `field` of the
  // index-th node of kind K.
  const auto moveIntoList = [&]<NodeKind K>(TransferInput& in, uint32_t from, auto field, size_t index = 0) {
    // Overwrites the first entry of the list; the list needs at least one entry, as every source
    // used with it has.
    in.extra[field.get(in.node(nth(in, K, index))).start] = from;
    dropFirstStatement(in);
  };
  // Puts the first statement's yield or await expression in the index-th
  // parameter default, or the index-th expression statement.
  const auto moveIntoDefault = [&](NodeKind kind) {
    // Only the first assignment_pattern is used, the one default in each of the sources given to
    // this helper.
    return [=](TransferInput& in) {
      moveInto.operator()<NodeKind::assignment_pattern>(in, nth(in, kind), fields::assignment_pattern::right);
    };
  };
  const auto moveIntoStatement = [&](NodeKind kind) {
    return [=](TransferInput& in) {
      // Index 1 skips the expression statement that holds the yield or await in the first
      // function, which dropFirstStatement then removes.
      moveInto.operator()<NodeKind::expression_statement>(in, nth(in, kind), fields::expression_statement::expression,
                                                          1);
    };
  };
  // Puts the first statement of the outer if's block in the block's place.
  const auto unbraceConsequent = editNode(NodeKind::if_statement, 1, [](TransferInput& in, Node& n) {
    // The consequent must be a block statement; every source given to this edit has one.
    ExtraRange inside = fields::block_statement::statements.get(in.node(fields::if_statement::consequent.get(n)));
    fields::if_statement::consequent.set(n, in.extra[inside.start]);
  });
  const Row rows[] = {
      // Statements and expressions in each other's places.
      {"a bare expression in a statement list", "a; [1]", 0,
       [&](TransferInput& in) {
         // Replaces the second statement entry with the expression it wraps, putting the array
         // literal straight into the statement list.
         uint32_t list = program(in).start;
         in.extra[list + 1] = fields::expression_statement::expression.get(in.node(in.extra[list + 1]));
       },
       true},
      {"a statement as an argument", "debugger; f(1)", 0,
       [&](TransferInput& in) {
         // Drops debugger from the program's list, keeping the single call statement after it,
         // then makes debugger the call's first argument.
         ExtraRange statements = program(in);
         uint32_t debugger = in.extra[statements.start];
         Node p = in.node(nth(in, NodeKind::program));
         // The count is set to 1 because the source has exactly two statements.
         fields::program::statements.set(p, ExtraRange{statements.start + 1, 1});
         in.setNode(nth(in, NodeKind::program), p);
         in.extra[fields::call_expression::arguments.get(in.node(nth(in, NodeKind::call_expression))).start] = debugger;
       },
       true},
      {"a directive after a statement", "'use strict'; a", 0,
       [&](TransferInput& in) { swapEntries(in, program(in), 0, 1); }, true},
      {"a lexical declaration alone under if", "if (a) var x = 1", 0,
       editNode(NodeKind::variable_declaration, 0,
                [](TransferInput&, Node& n) { fields::variable_declaration::kind.set(n, VariableKind::let); }),
       true},
      {"a var declaration alone under if", "if (a) var x = 1", 0, [](TransferInput&) {}, false},

      // TypeScript and JSX in trees of other languages.
      {"declare in JavaScript", "var x = 1", 0,
       editNode(NodeKind::variable_declaration, 0,
                [](TransferInput&, Node& n) { fields::variable_declaration::declare.set(n, true); }),
       true},
      {"declare in TypeScript", "var x = 1", kTypeScript,
       editNode(NodeKind::variable_declaration, 0,
                [](TransferInput&, Node& n) { fields::variable_declaration::declare.set(n, true); }),
       false},
      {"an optional parameter in JavaScript", "function f(a) {}", 0,
       editNode(NodeKind::binding_identifier, 1,
                [](TransferInput&, Node& n) { fields::binding_identifier::optional.set(n, true); }),
       true},
      {"a definite binding in JavaScript", "let x = 1", 0,
       editNode(NodeKind::variable_declarator, 0,
                [](TransferInput&, Node& n) { fields::variable_declarator::definite.set(n, true); }),
       true},

      // JSX tags.
      {"self-closing with children and a closing tag", "<a>b</a>", kJsx,
       editNode(NodeKind::jsx_opening_element, 0,
                [](TransferInput&, Node& n) { fields::jsx_opening_element::self_closing.set(n, true); }),
       true},
      {"a closing tag of another name", "<a>b</a>", kJsx, rename(NodeKind::jsx_identifier, 1, u"c"), true},
      {"empty JSX text", "<a>b</a>", kJsx,
       editNode(NodeKind::jsx_text, 0,
                [](TransferInput& in, Node& n) {
                  fields::jsx_text::value.set(n, in.appendText(u""));
                  fields::jsx_text::raw.set(n, in.appendText(u""));
                }),
       true},

      // Literal texts.
      {"a repeated regular-expression flag", "/x/g", 0,
       editNode(NodeKind::regexp_literal, 0,
                [](TransferInput& in, Node& n) { fields::regexp_literal::flags.set(n, in.appendText(u"gg")); }),
       true},
      {"the u and v flags together", "/x/g", 0,
       editNode(NodeKind::regexp_literal, 0,
                [](TransferInput& in, Node& n) { fields::regexp_literal::flags.set(n, in.appendText(u"uv")); }),
       true},
      {"every flag once", "/x/g", 0,
       editNode(NodeKind::regexp_literal, 0,
                [](TransferInput& in, Node& n) { fields::regexp_literal::flags.set(n, in.appendText(u"dgimsuy")); }),
       false},
      {"an invalid escape in an untagged template", "`a`", 0,
       editNode(NodeKind::template_element, 0,
                [](TransferInput& in, Node& n) {
                  fields::template_element::raw.set(n, in.appendText(u"\\unicode"));
                  fields::template_element::cooked.set(n, in.appendText(u""));
                  fields::template_element::invalid_escape.set(n, true);
                }),
       true},
      {"the same escape in a tagged template", "f`a`", 0,
       editNode(NodeKind::template_element, 0,
                [](TransferInput& in, Node& n) {
                  fields::template_element::raw.set(n, in.appendText(u"\\unicode"));
                  fields::template_element::cooked.set(n, in.appendText(u""));
                  fields::template_element::invalid_escape.set(n, true);
                }),
       false},
      {"template text that does not decode to its cooked text", "`a`", 0,
       editNode(NodeKind::template_element, 0,
                [](TransferInput& in, Node& n) { fields::template_element::raw.set(n, in.appendText(u"\\x41")); }),
       true},
      {"a legacy octal number in a module", "x = 1", kModule,
       editNode(NodeKind::numeric_literal, 0,
                [](TransferInput& in, Node& n) { fields::numeric_literal::raw.set(n, in.appendText(u"08")); }),
       true},
      {"the same in a script", "x = 1", 0,
       editNode(NodeKind::numeric_literal, 0,
                [](TransferInput& in, Node& n) { fields::numeric_literal::raw.set(n, in.appendText(u"08")); }),
       false},

      // Names.
      {"a reserved word as a reference", "f(1)", 0, rename(NodeKind::identifier_reference, 0, u"if"), true},
      {"an escaped reserved word", "f(1)", 0, rename(NodeKind::identifier_reference, 0, u"\\u0069f"), true},
      {"an empty binding", "let x = 1", 0, rename(NodeKind::binding_identifier, 0, u""), true},
      // The parser leaves an empty label after "Expected an identifier"; it
      // prints as a break without one.
      {"an empty label after break, as the parser leaves it", "l: for (;;) break l", 0,
       rename(NodeKind::label_identifier, 1, u""), true},
      {"yield as a name in a generator", "function* g() { x }", 0, rename(NodeKind::identifier_reference, 0, u"yield"),
       true},
      {"yield as a name elsewhere", "function g() { x }", 0, rename(NodeKind::identifier_reference, 0, u"yield"),
       false},
      {"await as a name in a module", "x", kModule, rename(NodeKind::identifier_reference, 0, u"await"), true},
      {"await as a name in a script", "x", 0, rename(NodeKind::identifier_reference, 0, u"await"), false},
      {"static as a name in a class", "class A { m() { x } }", 0, rename(NodeKind::identifier_reference, 0, u"static"),
       true},
      {"new.target of another name", "function f() { new.target }", 0, rename(NodeKind::identifier_name, 1, u"foo"),
       true},
      {"a shorthand property whose value is another name", "({ a })", 0,
       rename(NodeKind::identifier_reference, 0, u"b"), true},
      {"a method named constructor that is not the constructor", "class A { m() {} }", 0,
       rename(NodeKind::identifier_name, 0, u"constructor"), true},
      {"a static method named constructor in TypeScript", "class A { static m() {} }", kTypeScript,
       rename(NodeKind::identifier_name, 0, u"constructor"), true},
      {"a static method named constructor", "class A { static m() {} }", 0,
       rename(NodeKind::identifier_name, 0, u"constructor"), false},
      {"a type named void", "let x: T", kTypeScript, rename(NodeKind::identifier_reference, 0, u"void"), true},
      {"a reserved word beginning a type argument", "let x: A<T>", kTypeScript,
       rename(NodeKind::identifier_reference, 1, u"class"), true},
      {"a reserved word beginning a tuple element", "let x: [T[]]", kTypeScript,
       rename(NodeKind::identifier_reference, 0, u"class"), true},
      {"a reserved word labeling a tuple element", "let x: [a: T]", kTypeScript,
       rename(NodeKind::identifier_name, 0, u"class"), true},
      {"a reserved word in a call's type arguments", "f<T>()", kTypeScript,
       rename(NodeKind::identifier_reference, 1, u"class"), true},

      // A return outside every function.
      {"a return at the top of a script", "function f() { return 1 }", 0,
       [&](TransferInput& in) { in.extra[program(in).start] = nth(in, NodeKind::return_statement); }, true},
      {"a return at the top of a module", "function f() { return 1 }", kModule,
       [&](TransferInput& in) { in.extra[program(in).start] = nth(in, NodeKind::return_statement); }, true},
      {"a return at the top of CommonJS", "function f() { return 1 }", kCommonJs,
       [&](TransferInput& in) { in.extra[program(in).start] = nth(in, NodeKind::return_statement); }, false},
      {"a return in a static block", "function f() { return } class A { static { x; } }", kCommonJs,
       [&](TransferInput& in) {
         moveReturnInto(in, fields::static_block::statements.get(in.node(nth(in, NodeKind::static_block))));
       },
       true},
      {"a return in an arrow's body", "function f() { return } () => { x; };", 0,
       [&](TransferInput& in) {
         moveReturnInto(in, fields::function_body::statements.get(in.node(nth(in, NodeKind::function_body, 1))));
       },
       false},

      // Types and expressions in each other's places.
      {"a call as the type of as", "f(); x as T", kTypeScript,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::ts_as_expression>(in, nth(in, NodeKind::call_expression),
                                                         fields::ts_as_expression::type);
       },
       true},
      {"a call as a type parameter's constraint", "g(); function f<T extends U>() {}", kTypeScript,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::ts_type_parameter>(in, nth(in, NodeKind::call_expression),
                                                          fields::ts_type_parameter::constraint);
       },
       true},
      {"a type as an initializer", "let a: string; let b = x", kTypeScript,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::variable_declarator>(in, nth(in, NodeKind::ts_string_keyword),
                                                            fields::variable_declarator::init, 1);
       },
       true},
      {"a type moved between type slots", "let a: string; let b: T[]", kTypeScript,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::ts_array_type>(in, nth(in, NodeKind::ts_string_keyword),
                                                      fields::ts_array_type::element_type);
       },
       false},

      // Names, targets and list parts where they read as something else.
      {"a property name as an argument", "o.p; f(a)", 0,
       [&](TransferInput& in) {
         moveIntoList.operator()<NodeKind::call_expression>(in, nth(in, NodeKind::identifier_name),
                                                            fields::call_expression::arguments);
       },
       true},
      {"a reference as a member's name", "a; o.p", 0,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::member_expression>(in, nth(in, NodeKind::identifier_reference),
                                                          fields::member_expression::property);
       },
       true},
      {"a property name in brackets", "o.p; o[k]", 0,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::member_expression>(in, nth(in, NodeKind::identifier_name),
                                                          fields::member_expression::property, 1);
       },
       true},
      {"a property name as a key in brackets", "o.p; x = { [k]: 1 }", 0,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::object_property>(in, nth(in, NodeKind::identifier_name),
                                                        fields::object_property::key);
       },
       true},
      {"a binding name as a reference", "let a; f(b)", 0,
       [&](TransferInput& in) {
         moveIntoList.operator()<NodeKind::call_expression>(in, nth(in, NodeKind::binding_identifier),
                                                            fields::call_expression::arguments);
       },
       true},
      {"a call assigned to", "f(); a = 1", 0,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::assignment_expression>(in, nth(in, NodeKind::call_expression),
                                                              fields::assignment_expression::target);
       },
       true},
      {"a member assigned to", "o.p; a = 1", 0,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::assignment_expression>(in, nth(in, NodeKind::member_expression),
                                                              fields::assignment_expression::target);
       },
       false},
      {"a pattern in a compound assignment", "[a] = b; c += 1", 0,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::assignment_expression>(in, nth(in, NodeKind::array_pattern),
                                                              fields::assignment_expression::target, 1);
       },
       true},
      {"a call updated", "f(); a++", 0,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::update_expression>(in, nth(in, NodeKind::call_expression),
                                                          fields::update_expression::argument);
       },
       true},
      {"a call as a for-of head", "f(); for (a of b);", 0,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::for_of_statement>(in, nth(in, NodeKind::call_expression),
                                                         fields::for_of_statement::left);
       },
       true},
      {"a spread as a condition", "[...a]; if (b);", 0,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::if_statement>(in, nth(in, NodeKind::spread_element),
                                                     fields::if_statement::test);
       },
       true},
      {"a call in a binding pattern", "f(); let [a] = b", 0,
       [&](TransferInput& in) {
         moveIntoList.operator()<NodeKind::array_pattern>(in, nth(in, NodeKind::call_expression),
                                                          fields::array_pattern::elements);
       },
       true},
      {"a reference in a binding pattern", "x; let [a] = b", 0,
       [&](TransferInput& in) {
         moveIntoList.operator()<NodeKind::array_pattern>(in, nth(in, NodeKind::identifier_reference),
                                                          fields::array_pattern::elements);
       },
       true},
      {"a member in an assigning pattern", "o.p; [a] = b", 0,
       [&](TransferInput& in) {
         moveIntoList.operator()<NodeKind::array_pattern>(in, nth(in, NodeKind::member_expression),
                                                          fields::array_pattern::elements);
       },
       false},
      {"a default as a declarator's name", "[a = 1] = c; let b", 0,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::variable_declarator>(in, nth(in, NodeKind::assignment_pattern),
                                                            fields::variable_declarator::id);
       },
       true},
      {"an import exported", "import a from 'm'; export const b = 1", kModule,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::export_named_declaration>(in, nth(in, NodeKind::import_declaration),
                                                                 fields::export_named_declaration::declaration);
       },
       true},
      {"a default import after a named one", "import a, { b } from 'm'", kModule,
       [&](TransferInput& in) {
         ExtraRange list = fields::import_declaration::specifiers.get(in.node(nth(in, NodeKind::import_declaration)));
         std::swap(in.extra[list.start], in.extra[list.start + 1]);
       },
       true},
      {"super as an argument", "super.x; f(b)", 0,
       [&](TransferInput& in) {
         moveIntoList.operator()<NodeKind::call_expression>(in, nth(in, NodeKind::super),
                                                            fields::call_expression::arguments);
       },
       true},
      {"a spread as an argument", "[...a]; f(b)", 0,
       [&](TransferInput& in) {
         moveIntoList.operator()<NodeKind::call_expression>(in, nth(in, NodeKind::spread_element),
                                                            fields::call_expression::arguments);
       },
       false},

      // Labels.
      {"break to a label that is not there", "l: for (;;) break l", 0, rename(NodeKind::label_identifier, 1, u"m"),
       true},
      {"continue to a label that is no loop", "l: { for (;;) continue l }", 0, [](TransferInput&) {}, true},
      {"a label given twice", "l: m: for (;;);", 0, rename(NodeKind::label_identifier, 1, u"l"), true},

      // Class code: a static member named prototype, names a static block's
      // strict code reserves.
      {"a static field named prototype", "class A { static x = 1 }", 0,
       rename(NodeKind::identifier_name, 0, u"prototype"), true},
      {"a field named prototype", "class A { x = 1 }", 0, rename(NodeKind::identifier_name, 0, u"prototype"), false},
      {"implements as a name in a static block", "class A { static { var x; } }", 0,
       rename(NodeKind::binding_identifier, 1, u"implements"), true},
      {"implements as a name in a function", "function f() { var x; }", 0,
       rename(NodeKind::binding_identifier, 1, u"implements"), false},
      {"await as a name in a static block", "class A { static { var x; } }", 0,
       rename(NodeKind::binding_identifier, 1, u"await"), true},
      {"await as an async arrow's parameter", "async (x) => 1", 0, rename(NodeKind::binding_identifier, 0, u"await"),
       true},
      {"await as an arrow's parameter", "(x) => 1", 0, rename(NodeKind::binding_identifier, 0, u"await"), false},

      // A generator's or async function's parameters are read before its
      // body runs: a yield or await expression stands in the body only.
      {"yield in a generator's parameter default", "function* f() { yield; } function* g(a = 1) {}", 0,
       moveIntoDefault(NodeKind::yield_expression), true},
      {"yield in a generator's body", "function* f() { yield; } function* g(a = 1) { b; }", 0,
       moveIntoStatement(NodeKind::yield_expression), false},
      {"await in an async function's parameter default", "async function f() { await a; } async function g(b = 1) {}",
       0, moveIntoDefault(NodeKind::await_expression), true},
      {"await in an async function's body", "async function f() { await a; } async function g(b = 1) { c; }", 0,
       moveIntoStatement(NodeKind::await_expression), false},
      {"yield in an async generator's parameter default", "async function* f() { yield; } async function* g(a = 1) {}",
       0, moveIntoDefault(NodeKind::yield_expression), true},
      {"await in an async generator's parameter default",
       "async function* f() { await a; } async function* g(b = 1) {}", 0, moveIntoDefault(NodeKind::await_expression),
       true},
      {"yield in an async generator's body", "async function* f() { yield; } async function* g(a = 1) { b; }", 0,
       moveIntoStatement(NodeKind::yield_expression), false},
      {"await in an async generator's body", "async function* f() { await a; } async function* g(b = 1) { c; }", 0,
       moveIntoStatement(NodeKind::await_expression), false},
      {"yield in a generator method's parameter default", "function* f() { yield; } ({ *m(a = 1) {} })", 0,
       moveIntoDefault(NodeKind::yield_expression), true},
      {"await in an async method's parameter default", "async function f() { await a; } class A { async m(b = 1) {} }",
       0, moveIntoDefault(NodeKind::await_expression), true},
      {"await in an async method's body", "async function f() { await a; } class A { async m(b = 1) { c; } }", 0,
       moveIntoStatement(NodeKind::await_expression), false},
      {"await in an async arrow's parameter default", "async function f() { await a; } async (b = 1) => 1", 0,
       moveIntoDefault(NodeKind::await_expression), true},
      {"await in an async arrow's body", "async function f() { await a; } async (b = 1) => { c; }", 0,
       moveIntoStatement(NodeKind::await_expression), false},
      {"yield in a generator's arrow's parameter default", "function* f() { yield; } function* g() { (a = 1) => 1; }",
       0, moveIntoDefault(NodeKind::yield_expression), true},

      // An else after a consequent that ends in an if without one would
      // print as that if's.
      {"a labeled if without else before an else", "if (a) { l: if (b) c; } else d;", 0, unbraceConsequent, true},
      {"a labeled loop of an if without else before an else", "if (a) { l: while (x) if (b) c; } else d;", 0,
       unbraceConsequent, true},
      {"a loop of a labeled if without else before an else", "if (a) { while (x) l: if (b) c; } else d;", 0,
       unbraceConsequent, true},
      {"a labeled if with its own else before an else", "if (a) { l: if (b) c; else e; } else d;", 0,
       unbraceConsequent, false},

      // Flags that would print another program, or none.
      {"async cleared around await", "async function f() { await (a, b); }", 0,
       editNode(NodeKind::function, 0, [](TransferInput&, Node& n) { fields::function::async.set(n, false); }), true},
      {"generator cleared around yield*", "function* g() { yield* a; }", 0,
       editNode(NodeKind::function, 0, [](TransferInput&, Node& n) { fields::function::generator.set(n, false); }),
       true},
      {"for await outside async code", "function f() { for (a of b); }", 0,
       editNode(NodeKind::for_of_statement, 0,
                [](TransferInput&, Node& n) { fields::for_of_statement::await.set(n, true); }),
       true},
      {"for await at the top of a module", "for (a of b);", kModule,
       editNode(NodeKind::for_of_statement, 0,
                [](TransferInput&, Node& n) { fields::for_of_statement::await.set(n, true); }),
       false},
      {"an async getter", "({ get a() {} })", 0,
       editNode(NodeKind::function, 0, [](TransferInput&, Node& n) { fields::function::async.set(n, true); }), true},
      {"a lone surrogate in an export name", "export * as 'a' from 'b'", kModule,
       editNode(NodeKind::string_literal, 0,
                [](TransferInput& in, Node& n) { fields::string_literal::value.set(n, in.appendText(u"\xD800")); }),
       true},
      {"a lone surrogate in a module specifier", "export * as 'a' from 'b'", kModule,
       editNode(NodeKind::string_literal, 1,
                [](TransferInput& in, Node& n) { fields::string_literal::value.set(n, in.appendText(u"\xD800")); }),
       false},
      {"a lone surrogate in an imported name", "import { 'a' as b } from 'c'", kModule,
       editNode(NodeKind::string_literal, 0,
                [](TransferInput& in, Node& n) { fields::string_literal::value.set(n, in.appendText(u"\xDC00")); }),
       true},
      {"a lone surrogate in an exported name", "export { a as 'b' }; let a;", kModule,
       editNode(NodeKind::string_literal, 0,
                [](TransferInput& in, Node& n) { fields::string_literal::value.set(n, in.appendText(u"\xD800")); }),
       true},
      {"an optional getter", "class A { get a() {} }", kTypeScript,
       editNode(NodeKind::method_definition, 0,
                [](TransferInput&, Node& n) { fields::method_definition::optional.set(n, true); }),
       true},
      {"an optional method", "class A { a() {} }", kTypeScript,
       editNode(NodeKind::method_definition, 0,
                [](TransferInput&, Node& n) { fields::method_definition::optional.set(n, true); }),
       false},
      {"an optional set signature", "interface I { set a(v: T) }", kTypeScript,
       editNode(NodeKind::ts_method_signature, 0,
                [](TransferInput&, Node& n) { fields::ts_method_signature::optional.set(n, true); }),
       true},
      {"an optional method signature", "interface I { a(v: T) }", kTypeScript,
       editNode(NodeKind::ts_method_signature, 0,
                [](TransferInput&, Node& n) { fields::ts_method_signature::optional.set(n, true); }),
       false},
      {"yield* without an argument", "function* g() { yield; }", 0,
       editNode(NodeKind::yield_expression, 0,
                [](TransferInput&, Node& n) { fields::yield_expression::delegate.set(n, true); }),
       true},
      {"a member optional outside a chain", "a.b", 0,
       editNode(NodeKind::member_expression, 0,
                [](TransferInput&, Node& n) { fields::member_expression::optional.set(n, true); }),
       true},
      {"const without an initializer", "const a = 1", 0,
       editNode(NodeKind::variable_declarator, 0,
                [](TransferInput&, Node& n) { fields::variable_declarator::init.set(n, node_none); }),
       true},
      {"a declared const without one", "declare const a = 1", kTypeScript,
       editNode(NodeKind::variable_declarator, 0,
                [](TransferInput&, Node& n) { fields::variable_declarator::init.set(n, node_none); }),
       false},
      {"a class declaration without a name", "class A {}", 0,
       editNode(NodeKind::class_definition, 0,
                [](TransferInput&, Node& n) { fields::class_definition::id.set(n, node_none); }),
       true},
      {"declare on a class expression", "x = class {}", kTypeScript,
       editNode(NodeKind::class_definition, 0,
                [](TransferInput&, Node& n) { fields::class_definition::declare.set(n, true); }),
       true},
      {"const on an infer parameter", "type T<X> = X extends infer U ? U : 1", kTypeScript,
       editNode(NodeKind::ts_type_parameter, 1,
                [](TransferInput&, Node& n) { fields::ts_type_parameter::const_.set(n, true); }),
       true},
      {"a defer phase on a default import", "import a from 'b'", kModule,
       editNode(NodeKind::import_declaration, 0,
                [](TransferInput&, Node& n) {
                  fields::import_declaration::has_phase.set(n, true);
                  fields::import_declaration::phase.set(n, ImportPhase::defer);
                }),
       true},
      {"an optional name in let", "let x: T = 1", kTypeScript,
       editNode(NodeKind::binding_identifier, 0,
                [](TransferInput&, Node& n) { fields::binding_identifier::optional.set(n, true); }),
       true},
      {"a quoted namespace", "declare module 'm' {}", kTypeScript,
       editNode(NodeKind::ts_module_declaration, 0,
                [](TransferInput&, Node& n) { fields::ts_module_declaration::keyword.set(n, ModuleKeyword::namespace_); }),
       true},

      {"a function expression without a body", "x = function () {}", kTypeScript,
       editNode(NodeKind::function, 0,
                [](TransferInput&, Node& n) {
                  fields::function::kind.set(n, FunctionKind::expression_without_body);
                  fields::function::body.set(n, node_none);
                }),
       true},
      {"a method without a body", "declare class A { m() {} }", kTypeScript,
       editNode(NodeKind::function, 0,
                [](TransferInput&, Node& n) {
                  fields::function::kind.set(n, FunctionKind::expression_without_body);
                  fields::function::body.set(n, node_none);
                }),
       false},
      {"an arrow with a this parameter, as the parser takes it", "x = (this: T) => 1", kTypeScript,
       [](TransferInput&) {}, false},

      // Nodes where their context forbids them.
      {"new.target at the top level", "function f() { new.target; } x;", 0,
       [&](TransferInput& in) {
         // Expression statement index 1 is x; at the top level, index 0 being new.target; inside
         // f.
         uint32_t statement = nth(in, NodeKind::expression_statement, 1);
         Node n = in.node(statement);
         fields::expression_statement::expression.set(n, nth(in, NodeKind::meta_property));
         in.setNode(statement, n);
         // Dropping f removes the meta property's old parent, so the node is reached once, from
         // its new place.
         dropFirstStatement(in);
       },
       true},
      {"a pattern as an assignment's value", "[...a] = b", 0,
       editNode(NodeKind::assignment_expression, 0,
                [](TransferInput&, Node& n) {
                  // Swaps the two children, so the rest pattern becomes the value and the
                  // reference b becomes the target.
                  NodeIndex target = fields::assignment_expression::target.get(n);
                  fields::assignment_expression::target.set(n, fields::assignment_expression::value.get(n));
                  fields::assignment_expression::value.set(n, target);
                }),
       true},
      {"an optional chain as an assignment target", "a?.b; c = 1", 0,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::assignment_expression>(in, nth(in, NodeKind::chain_expression),
                                                              fields::assignment_expression::target);
       },
       true},
      {"an annotated name as an interface's name", "let b: string; interface a {}", kTypeScript,
       [&](TransferInput& in) {
         moveInto.operator()<NodeKind::ts_interface_declaration>(in, nth(in, NodeKind::binding_identifier),
                                                                 fields::ts_interface_declaration::id);
       },
       true},
      {"a default inside a default", "function f(a = 1, b = 2) {}", 0,
       [&](TransferInput& in) {
         // inner is the default of a and outer that of b, in node order.
         uint32_t inner = nth(in, NodeKind::assignment_pattern, 0);
         uint32_t outer = nth(in, NodeKind::assignment_pattern, 1);
         Node n = in.node(outer);
         // The default of b now wraps the default of a.
         fields::assignment_pattern::left.set(n, inner);
         in.setNode(outer, n);
         // The first parameter's slot takes the outer default.
         uint32_t first = nth(in, NodeKind::formal_parameter, 0);
         uint32_t second = nth(in, NodeKind::formal_parameter, 1);
         Node p = in.node(first);
         fields::formal_parameter::binding.set(p, outer);
         in.setNode(second, p);
         Node list = in.node(nth(in, NodeKind::formal_parameters));
         ExtraRange params = fields::formal_parameters::params.get(list);
         // The parameter list keeps a single entry, the second parameter's index.
         in.extra[params.start] = second;
         fields::formal_parameters::params.set(list, ExtraRange{params.start, 1});
         in.setNode(nth(in, NodeKind::formal_parameters), list);
       },
       true},
  };
  // Rows share one loop: parse, edit, print pretty and judge by the refused flag.
  for (const Row& row : rows) {
    Parsed parsed(row.source, row.word);
    ASSERT_EQ(parsed.result.error, ErrorCode::none) << row.name;
    TransferInput input = testing::transferInputOf(parsed.tree());
    row.edit(input);
    // Checks stay off here, so this test judges by decoding and reparsing only.
    Outcome outcome = printAndReadAgain(input, row.source, row.word, kPretty);
    if (row.refused) {
      // The code is streamed only to show what an unexpectedly accepted tree printed.
      EXPECT_EQ(outcome.read, ErrorCode::malformed) << row.name << ": " << outcome.code;
    } else {
      EXPECT_EQ(outcome.read, ErrorCode::none) << row.name;
      EXPECT_EQ(outcome.fault, "") << row.name << ": " << outcome.code;
    }
  }
}

/// Sets a text field of the index-th node of a kind.
std::function<void(TransferInput&)> setText(NodeKind kind, size_t index, TextField field, std::u16string_view text) {
  // The returned function appends text on each run and points field at the new copy through
  // editNode.
  return editNode(kind, index, [=](TransferInput& in, Node& n) { field.set(n, in.appendText(text)); });
}

/// Moves the type of the `from`-th annotation into the `to`-th one, and takes
/// the function's return type away (the type goes to a later parent, as
/// children come before parents).
std::function<void(TransferInput&)> moveAnnotatedType(size_t from, size_t to) {
  // Annotations are found by index among ts_type_annotation nodes, so the rows choose from and to
  // by the order of those nodes in each source.
  return [=](TransferInput& in) {
    uint32_t source = nth(in, NodeKind::ts_type_annotation, from);
    uint32_t target = nth(in, NodeKind::ts_type_annotation, to);
    Node t = in.node(target);
    // Only the type is shared; the source annotation keeps its node but is dropped with the return
    // type below.
    fields::ts_type_annotation::type.set(t, fields::ts_type_annotation::type.get(in.node(source)));
    in.setNode(target, t);
    uint32_t function = nth(in, NodeKind::function);
    Node f = in.node(function);
    // Clearing the function's return type leaves the moved type with a single parent, the later
    // one.
    fields::function::ret.set(f, node_none);
    in.setNode(function, f);
  };
}

// Texts the printer has no escape for hold no lone surrogate, and TypeScript
// forms that TypeScript or @babel/parser reads otherwise than the tree says
// are refused; beside each, its neighbour that prints as itself.
TEST(TreeEdits, LoneSurrogatesAndTypeScriptFormsReadBackOrAreRefused) {
  struct Row {
    const char* name;
    std::string_view source;
    uint32_t word;
    std::function<void(TransferInput&)> edit;
    std::string_view printed;  // "" when the tree is refused as malformed
  };
  // A TypeScript module: strict code, which some rows rely on to reserve words such as static and
  // await.
  constexpr uint32_t kTsModule = kTypeScript | kModule;
  // A letter followed by a high surrogate with no low surrogate after it.
  const std::u16string_view lone = u"a\xD800";
  // Returns the element list of the first tuple type, for rows that swap its entries.
  const auto tuple = [](TransferInput& in) {
    return fields::ts_tuple_type::element_types.get(in.node(nth(in, NodeKind::ts_tuple_type)));
  };
  // Builds an edit that sets a boolean field of the first node of a kind to true.
  const auto flag = [](NodeKind kind, auto field) {
    return editNode(kind, 0, [=](TransferInput&, Node& n) { field.set(n, true); });
  };
  // Builds a declaration whose annotation is an import type with the given options object, for the
  // loop after the rows.
  const auto importOptions = [](std::string_view options) {
    return std::string("let x: import(\"m\", ") + std::string(options) + ");";
  };
  // The first kReadOptions read back; the others are refused.
  constexpr size_t kReadOptions = 5;
  // The first five shapes read back; the rest are refused, and the parser reports each of them.
  const std::string options[] = {
      importOptions("{ with: { a: \"b\", \"c\": \"d\" } }"),
      importOptions("{ with: {} }"),
      importOptions("{ assert: { a: \"b\" } }"),
      importOptions("{ with: { a: 1, b: c + d } }"),
      importOptions("{ with: { default: \"b\" } }"),
      importOptions("{}"),
      importOptions("{ \"with\": { a: \"b\" } }"),
      importOptions("{ with: { a: \"b\" }, x: 1 }"),
      importOptions("{ with: { a } }"),
      importOptions("{ with: { [a]: \"b\" } }"),
      importOptions("{ with: { a() {} } }"),
      importOptions("{ with: x }"),
      importOptions("x"),
  };
  // Rows are judged with checks on and the printed field works as in the first test: empty means
  // refused.
  const Row rows[] = {
      // Lone surrogates: written as an escape where the slot has one, else
      // refused.
      {"a string's value", "a = 'b'", 0, setText(NodeKind::string_literal, 0, fields::string_literal::value, lone),
       "a = 'a\\ud800';"},
      {"a string's raw text", "a = 'b'", 0,
       [&](TransferInput& in) {
         // Value and raw text are both set; the expected code is the same as when only the value
         // changes.
         setText(NodeKind::string_literal, 0, fields::string_literal::value, lone)(in);
         setText(NodeKind::string_literal, 0, fields::string_literal::raw, u"'a\xD800'")(in);
       },
       "a = 'a\\ud800';"},
      {"a template's cooked text without raw text", "`b`", 0,
       [](TransferInput& in) {
         // The cooked text is set and the raw text emptied, so the printer has only the cooked
         // text to write from.
         setText(NodeKind::template_element, 0, fields::template_element::cooked, u"a\xD800")(in);
         setText(NodeKind::template_element, 0, fields::template_element::raw, u"")(in);
       },
       "`a\\ud800`;"},
      {"a template's raw text", "`b`", 0, setText(NodeKind::template_element, 0, fields::template_element::raw, lone),
       ""},
      {"a directive's text", "'b'", 0, setText(NodeKind::directive, 0, fields::directive::text, lone), ""},
      {"JSX text", "<a>b</a>", kJsx, setText(NodeKind::jsx_text, 0, fields::jsx_text::value, lone),
       "<a>a&#55296;</a>;"},
      {"JSX text and its raw text", "<a>b</a>", kJsx,
       [&](TransferInput& in) {
         setText(NodeKind::jsx_text, 0, fields::jsx_text::value, lone)(in);
         setText(NodeKind::jsx_text, 0, fields::jsx_text::raw, lone)(in);
       },
       "<a>a&#55296;</a>;"},
      {"a JSX attribute string", "<a b='c' />", kJsx,
       setText(NodeKind::string_literal, 0, fields::string_literal::value, u"\xDC00\""), "<a b=\"&#56320;&#34;\" />;"},
      {"a JSX attribute string and its raw text", "<a b='c' />", kJsx,
       [&](TransferInput& in) {
         setText(NodeKind::string_literal, 0, fields::string_literal::value, u"\xDC00")(in);
         setText(NodeKind::string_literal, 0, fields::string_literal::raw, u"'\xDC00'")(in);
       },
       "<a b=\"&#56320;\" />;"},
      {"a comment", "a", 0,
       [](TransferInput& in) {
         // A block comment placed before the whole statement, whose text is a lone surrogate.
         in.addComment(nth(in, NodeKind::expression_statement), u"\xD800", true, placement_leading, false);
       },
       ""},
      {"a comment with a surrogate pair", "a", 0,
       [](TransferInput& in) {
         in.addComment(nth(in, NodeKind::expression_statement), u"\xD83D\xDE00", true, placement_leading, false);
       },
       "/*\xF0\x9F\x98\x80*/\na;"},
      {"a name", "a", 0, rename(NodeKind::identifier_reference, 0, lone), ""},
      {"a private name", "class A { #b }", 0, rename(NodeKind::private_identifier, 0, lone), ""},
      {"a JSX name", "<a />", kJsx, rename(NodeKind::jsx_identifier, 0, lone), ""},
      {"a regular expression", "/b/", 0, setText(NodeKind::regexp_literal, 0, fields::regexp_literal::pattern, lone),
       ""},
      {"a hashbang", "#!b\na", 0, setText(NodeKind::program, 0, fields::program::hashbang, lone), ""},
      {"a number", "1", 0, setText(NodeKind::numeric_literal, 0, fields::numeric_literal::raw, u"1\xD800"), ""},

      // Type names: any word but a keyword type's (TypeScript reads it as
      // the keyword, escaped or not) or one that begins another form.
      {"a type named string", "let x: T", kTypeScript, rename(NodeKind::identifier_reference, 0, u"string"), ""},
      {"a type named keyof", "let x: T", kTypeScript, rename(NodeKind::identifier_reference, 0, u"keyof"), ""},
      {"a type named abstract", "let x: T", kTypeScript, rename(NodeKind::identifier_reference, 0, u"abstract"),
       "let x: \\u0061bstract;"},
      {"a type named if", "let x: T", kTypeScript, rename(NodeKind::identifier_reference, 0, u"if"), "let x: if;"},
      {"a type named default", "let x: T", kTypeScript, rename(NodeKind::identifier_reference, 0, u"default"),
       "let x: default;"},
      {"a type named const", "let x: T", kTypeScript, rename(NodeKind::identifier_reference, 0, u"const"),
       "let x: const;"},
      {"a type named void", "let x: T", kTypeScript, rename(NodeKind::identifier_reference, 0, u"void"), ""},
      {"a type named new", "let x: T", kTypeScript, rename(NodeKind::identifier_reference, 0, u"new"), ""},
      {"void before a dot", "let x: A.B", kTypeScript, rename(NodeKind::identifier_reference, 0, u"void"), ""},
      {"function before a dot", "let x: A.B", kTypeScript, rename(NodeKind::identifier_reference, 0, u"function"),
       ""},
      {"a type named function with type arguments", "let x: A<B>", kTypeScript,
       rename(NodeKind::identifier_reference, 0, u"function"), ""},
      {"a type named const after as", "x as T", kTypeScript, rename(NodeKind::identifier_reference, 1, u"const"),
       "x as const;"},
      {"a type named const after satisfies", "x satisfies T", kTypeScript,
       rename(NodeKind::identifier_reference, 1, u"const"), "x satisfies const;"},
      {"a type named const in an array after as", "x as T[]", kTypeScript,
       rename(NodeKind::identifier_reference, 1, u"const"), "x as const[];"},
      {"readonly before a dot", "let x: A.B", kTypeScript, rename(NodeKind::identifier_reference, 0, u"readonly"), ""},
      {"this before a dot", "let x: A.B", kTypeScript,
       editNode(NodeKind::identifier_reference, 0, [](TransferInput&, Node& n) { n = makeNode(NodeKind::this_expression); }),
       ""},
      {"this before a dot after typeof", "let x: typeof A.B", kTypeScript,
       editNode(NodeKind::identifier_reference, 0, [](TransferInput&, Node& n) { n = makeNode(NodeKind::this_expression); }),
       "let x: typeof this.B;"},
      {"string before a dot", "let x: A.B", kTypeScript, rename(NodeKind::identifier_reference, 0, u"string"),
       "let x: string.B;"},
      {"if after a dot", "let x: A.B", kTypeScript, rename(NodeKind::identifier_name, 0, u"if"), "let x: A.if;"},
      {"an alias's intrinsic with type arguments", "type A = B<C>", kTypeScript,
       rename(NodeKind::identifier_reference, 0, u"intrinsic"), "type A = (intrinsic<C>);"},

      // Names that `import A =`, `export as namespace` and a namespace read
      // as names.
      {"import A = B.if", "import A = B.C", kTypeScript, rename(NodeKind::identifier_name, 0, u"if"), ""},
      {"import A = B.string", "import A = B.C", kTypeScript, rename(NodeKind::identifier_name, 0, u"string"),
       "import A = B.string;"},
      {"import A = B.await in a module", "import A = B.C", kTsModule, rename(NodeKind::identifier_name, 0, u"await"),
       "import A = B.await;"},
      {"export as namespace default", "export as namespace A", kTsModule,
       rename(NodeKind::identifier_name, 0, u"default"), ""},
      {"export as namespace string", "export as namespace A", kTsModule,
       rename(NodeKind::identifier_name, 0, u"string"), "export as namespace string;"},
      {"namespace A.if", "namespace A.B {}", kTypeScript, rename(NodeKind::identifier_name, 0, u"if"),
       "namespace A.if {}"},
      {"import A = B.let in a module", "import A = B.C", kTsModule, rename(NodeKind::identifier_name, 0, u"let"),
       "import A = B.let;"},
      {"import A = B.let in a script", "import A = B.C", kTypeScript, rename(NodeKind::identifier_name, 0, u"let"),
       "import A = B.let;"},
      {"import A = let.B in a module", "import A = B.C", kTsModule,
       rename(NodeKind::identifier_reference, 0, u"let"), ""},
      {"namespace A.static in a module", "namespace A.B {}", kTsModule,
       rename(NodeKind::identifier_name, 0, u"static"), ""},
      // A modifier's word as a constrained type parameter's name ends its
      // line, which keeps it the name; `static` does not survive one.
      {"a type parameter named accessor with a constraint", "type U<T extends string> = 1", kTypeScript,
       rename(NodeKind::binding_identifier, 1, u"accessor"), "type U<accessor\nextends string> = 1;"},
      {"a type parameter named static with a constraint", "type U<T extends string> = 1", kTypeScript,
       rename(NodeKind::binding_identifier, 1, u"static"), ""},

      // Strict code reserves its words in every name of a type that is no
      // property's, a type's own too.
      {"typeof static in a module", "let x: typeof a", kTsModule, rename(NodeKind::identifier_reference, 0, u"static"),
       ""},
      {"typeof static in a script", "let x: typeof a", kTypeScript,
       rename(NodeKind::identifier_reference, 0, u"static"), "let x: typeof static;"},
      {"static before a dot in a module", "let x: A.B", kTsModule, rename(NodeKind::identifier_reference, 0, u"static"),
       ""},
      {"a type named static in a module", "let x: A", kTsModule, rename(NodeKind::identifier_reference, 0, u"static"),
       ""},
      {"a type named static in a script", "let x: A", kTypeScript,
       rename(NodeKind::identifier_reference, 0, u"static"), "let x: static;"},
      {"await before a dot in a module", "let x: A.B", kTsModule, rename(NodeKind::identifier_reference, 0, u"await"),
       ""},
      {"null after typeof", "let x: typeof a", kTypeScript, rename(NodeKind::identifier_reference, 0, u"null"),
       "let x: typeof null;"},
      {"import after typeof", "let x: typeof a", kTypeScript, rename(NodeKind::identifier_reference, 0, u"import"),
       ""},
      {"a type named asserts before as", "x = b as T as U", kTypeScript,
       rename(NodeKind::identifier_reference, 2, u"asserts"), "x = b as (asserts) as U;"},
      {"a mapped type's constraint named asserts before as", "type M = { [K in T as U]: 1 }", kTypeScript,
       rename(NodeKind::identifier_reference, 0, u"asserts"), "type M = { [K in (asserts) as U]: 1; };"},

      // What a declaration declares is ambient code, but its decorators; a
      // declared field is none; ambient code binds what strict code reserves.
      {"a declared field's decorator declaring a function",
       "class A { @d(function () { function g() {} }) declare x: T; }", kTsModule, [](TransferInput&) {}, "class A {\n  @d(function() {\n    function g() {}\n  })\n  declare x: T;\n}"},
      {"a declared class's decorator declaring a function", "@d(function () { function g() {} }) declare class A {}",
       kTsModule, [](TransferInput&) {}, "@d(function() {\n  function g() {}\n})\ndeclare class A {}"},
      {"a declared field's key declaring a function", "class A { declare [f(function () { function g() {} })]: T; }",
       kTsModule, [](TransferInput&) {}, "class A {\n  declare [f(function() {\n    function g() {}\n  })]: T;\n}"},
      {"declare on a class whose method declares a function", "class A { m() { function g() {} } }", kTypeScript,
       flag(NodeKind::class_definition, fields::class_definition::declare), ""},
      {"await in a declared constant's value", "const r = await x;", kTsModule,
       flag(NodeKind::variable_declaration, fields::variable_declaration::declare), ""},
      {"await in an async arrow in a declared constant's value", "const r = async () => { await x; };", kTsModule,
       flag(NodeKind::variable_declaration, fields::variable_declaration::declare), "declare const r = async () => {\n  await x;\n};"},
      {"eval assigned in a declared field's key", "class A { declare [x = 1]: T; }", kTypeScript,
       rename(NodeKind::identifier_reference, 0, u"eval"), ""},
      {"static bound in ambient code", "declare let x: T;", kTsModule, rename(NodeKind::binding_identifier, 0, u"static"),
       "declare let static: T;"},
      {"static as a declared function's parameter", "declare function f(x: T): void;", kTsModule,
       rename(NodeKind::binding_identifier, 1, u"static"), "declare function f(static: T): void;"},
      {"static bound outside ambient code", "let x: T;", kTsModule, rename(NodeKind::binding_identifier, 0, u"static"),
       ""},
      {"static as an overload's parameter", "function f(x: T): void;", kTsModule,
       rename(NodeKind::binding_identifier, 1, u"static"), ""},
      {"eval as a function type's parameter", "type F = (x: T) => U;", kTsModule,
       rename(NodeKind::binding_identifier, 1, u"eval"), ""},

      // Flags TypeScript reads on a declared function, and not in a loop's
      // head.
      {"a declared async generator", "declare function f(): void;", kTypeScript,
       [&](TransferInput& in) {
         flag(NodeKind::function, fields::function::async)(in);
         flag(NodeKind::function, fields::function::generator)(in);
       },
       "declare async function* f(): void;"},
      {"a definite name in a declaration", "let k: T;", kTypeScript,
       flag(NodeKind::variable_declarator, fields::variable_declarator::definite), "let k!: T;"},
      {"a definite name in a for-in head", "for (const k: T in o);", kTypeScript,
       flag(NodeKind::variable_declarator, fields::variable_declarator::definite), ""},
      {"a definite name in a for head", "for (let k: T;;);", kTypeScript,
       flag(NodeKind::variable_declarator, fields::variable_declarator::definite), ""},

      // Type parameters named by a modifier take no constraint.
      {"a type parameter named static with a constraint", "type U<T extends string> = 1", kTypeScript,
       rename(NodeKind::binding_identifier, 1, u"static"), ""},
      {"a type parameter named static", "type U<T> = 1", kTypeScript, rename(NodeKind::binding_identifier, 1, u"static"),
       "type U<static> = 1;"},

      // Literal types: a sign is `-`.
      {"+1 as a type", "let x: -1", kTypeScript,
       editNode(NodeKind::unary_expression, 0,
                [](TransferInput&, Node& n) { fields::unary_expression::operator_.set(n, UnaryOperator::plus); }),
       ""},
      {"-1n as a type", "let x: -1", kTypeScript,
       [](TransferInput& in) {
         // Changes only the kind of the literal node and keeps its fields, so the same raw text
         // now belongs to a bigint literal.
         uint32_t literal = nth(in, NodeKind::numeric_literal);
         Node n = in.node(literal);
         n.kind = NodeKind::bigint_literal;
         in.setNode(literal, n);
       },
       "let x: -1n;"},

      // Tuples: no required member after an optional one, rests anywhere.
      {"a required member after an optional one", "type T = [a: string, b?: number]", kTypeScript,
       [&](TransferInput& in) { swapEntries(in, tuple(in), 0, 1); }, ""},
      {"a required type after an optional one", "type T = [string, number?]", kTypeScript,
       [&](TransferInput& in) { swapEntries(in, tuple(in), 0, 1); }, ""},
      {"a required type after an optional one and a rest", "type T = [boolean, ...number[], string?]", kTypeScript,
       [&](TransferInput& in) { swapEntries(in, tuple(in), 0, 2); }, ""},
      {"an optional type after a rest", "type T = [string?, ...number[]]", kTypeScript,
       [&](TransferInput& in) { swapEntries(in, tuple(in), 0, 1); }, "type T = [...number[], string?];"},

      // `export default` declares nothing `declare`d.
      {"export default declare interface", "export default interface A {}", kTsModule,
       flag(NodeKind::ts_interface_declaration, fields::ts_interface_declaration::declare), ""},
      {"export default declare function", "export default function f(): void;", kTsModule,
       flag(NodeKind::function, fields::function::declare), ""},
      {"export default declare class", "export default class A {}", kTsModule,
       flag(NodeKind::class_definition, fields::class_definition::declare), ""},
      {"export default abstract class", "export default class A {}", kTsModule,
       flag(NodeKind::class_definition, fields::class_definition::abstract), "export default abstract class A {}"},

      // Predicates: `x is T` in a return type only; `asserts x` and `this is
      // T` wherever a type stands.
      {"x is T in a variable's annotation", "function f(x): x is T {} let y: U", kTypeScript, moveAnnotatedType(1, 2),
       ""},
      {"x is T in a function type's return type", "function f(x): x is T {} type F = (y) => U", kTypeScript,
       moveAnnotatedType(1, 2), "function f(x) {}\ntype F = (y) => x is T;"},
      {"asserts this in a field's annotation", "function f(x): asserts this {} class A { p: U }", kTypeScript,
       moveAnnotatedType(0, 1), "function f(x) {}\nclass A {\n  p: asserts this;\n}"},
      {"asserts x is T in a parameter's annotation", "function f(x): asserts x is T {} (y: U) => 1", kTypeScript,
       moveAnnotatedType(1, 2), "function f(x) {}\n(y: asserts x is T) => 1;"},
      {"asserts x in a method signature's return type", "function f(x): asserts x {} interface I { m(): U }",
       kTypeScript, moveAnnotatedType(0, 1), "function f(x) {}\ninterface I {\n  m(): asserts x;\n}"},
      {"a predicate's parameter named asserts", "function f(x): x is T {}", kTypeScript,
       rename(NodeKind::identifier_name, 0, u"asserts"), "function f(x): asserts is T {}"},
      {"a predicate's parameter named is", "function f(x): x is T {}", kTypeScript,
       rename(NodeKind::identifier_name, 0, u"is"), "function f(x): is is T {}"},
      {"an asserts predicate's parameter named is", "function f(x): asserts x {}", kTypeScript,
       rename(NodeKind::identifier_name, 0, u"is"), ""},
      {"infer is beginning a return type", "type F<T> = T extends () => infer U ? U : 0", kTypeScript,
       rename(NodeKind::binding_identifier, 2, u"is"), "type F<T> = T extends (() => (infer is)) ? U : 0;"},
      {"infer is elsewhere", "type F<T> = T extends infer U ? U : 0", kTypeScript,
       rename(NodeKind::binding_identifier, 2, u"is"), "type F<T> = T extends (infer is) ? U : 0;"},
      {"keyof is beginning a return type", "type F = () => keyof T[]", kTypeScript,
       rename(NodeKind::identifier_reference, 0, u"is"), "type F = () => (keyof is[]);"},
      {"this is T in a variable's annotation", "function f(): this is T {} let y: U", kTypeScript,
       moveAnnotatedType(1, 2), "function f() {}\nlet y: this is T;"},
  };
  // Same loop as the first test, with two more checks: the source must be free of judged
  // diagnostics, and the reparse runs with checks.
  for (const Row& row : rows) {
    Parsed parsed(row.source, row.word);
    ASSERT_EQ(parsed.result.error, ErrorCode::none) << row.name;
    // A diagnostic in the untouched source would make a fault on reparse that no edit caused.
    ASSERT_EQ(judgedDiagnostics(parsed.tree()), "") << row.name;
    TransferInput input = testing::transferInputOf(parsed.tree());
    row.edit(input);
    // checks is true, so printAndReadAgain also runs the analysis on the reparsed tree.
    Outcome outcome = printAndReadAgain(input, row.source, row.word, kPretty, true);
    if (row.printed.empty()) {
      EXPECT_EQ(outcome.read, ErrorCode::malformed) << row.name << ": " << outcome.code;
      continue;
    }
    EXPECT_EQ(outcome.read, ErrorCode::none) << row.name;
    EXPECT_EQ(outcome.code, row.printed) << row.name;
    EXPECT_EQ(outcome.fault, "") << row.name;
  }
  // The options of an import type: one `with` or `assert` of names or
  // strings and their values; any other shape is refused, and our parser
  // reports it.
  for (size_t k = 0; k < std::size(options); ++k) {
    // Each option shape is a whole source, converted and printed without any edit.
    Parsed parsed(options[k], kTypeScript);
    ASSERT_EQ(parsed.result.error, ErrorCode::none) << options[k];
    // The parser reports diagnostics for exactly the shapes from kReadOptions on; k = 4 has none,
    // k = 5 has some.
    EXPECT_EQ(judgedDiagnostics(parsed.tree()).empty(), k < kReadOptions) << options[k];
    TransferInput input = testing::transferInputOf(parsed.tree());
    Outcome outcome = printAndReadAgain(input, options[k], kTypeScript, kPretty, true);
    // The reader's verdict must match the parser's: accepted below kReadOptions, malformed from it
    // on.
    EXPECT_EQ(outcome.read, k < kReadOptions ? ErrorCode::none : ErrorCode::malformed)
        << options[k] << ": " << outcome.code;
    // Fault is empty for a refused shape too, since nothing is printed then.
    EXPECT_EQ(outcome.fault, "") << options[k];
  }
}

// The checks of the reader and the printer's comment placement stay linear:
// shapes that repeat what they look at, read back and printed at two sizes.
TEST(TreeEdits, ReadingAndPrintingStayLinear) {
  // A source is head, then link repeated n times, then tail; each shape repeats the construct
  // whose check might scan it again and again.
  struct Shape {
    uint32_t word;
    std::string_view head, link, tail;
  };
  // The word gives each shape's language; 0 is a plain script.
  const Shape shapes[] = {
      {0, "", "'a';", "x"},                    // a long prologue
      {kJsx, "<a", ".b", "></a"},              // tag names compared link by link
      {0, "`", "${a}", "`"},                   // template text held to its cooked text
      {kTypeScript, "a", "! /*c*/", ""},       // operands checked for a line-ending comment
      {kTypeScript, "f", "<T>(a) /*c*/", ""},  // type arguments after each callee
      {0, "a", ".b // c\n", "++"},             // the end of a postfix operand
  };
  // Parsing and conversion happen outside the timed block; only printAndReadAgain is measured, so
  // reading and printing alone decide the growth.
  auto timed = [](const std::string& source, uint32_t word) {
    Parsed parsed(source, word);
    EXPECT_EQ(parsed.result.error, ErrorCode::none);
    TransferInput input = testing::transferInputOf(parsed.tree());
    Outcome outcome;
    // The lambda writes outcome by reference so the result can be checked after timing.
    double seconds = testing::cpuSecondsOf([&] { outcome = printAndReadAgain(input, source, word, kPretty); });
    // Every shape must still be accepted and read back; only 40 characters of the source are shown
    // on failure.
    EXPECT_EQ(outcome.read, ErrorCode::none) << source.substr(0, 40);
    EXPECT_EQ(outcome.fault, "") << source.substr(0, 40);
    return seconds;
  };
  for (const Shape& shape : shapes) {
    // n is the number of links; small uses 5000 and large 20000, four times as many.
    auto build = [&](int n) {
      std::string source(shape.head);
      for (int i = 0; i < n; ++i) source += shape.link;
      // A closing tag repeats the opening tag's name.
      if (shape.word == kJsx) {
        for (int i = 0; i < n; ++i) source += shape.link;
        source += ">";
      } else {
        // Shapes other than JSX end with their tail, once.
        source += shape.tail;
      }
      return source;
    };
    std::string small = build(5000);
    std::string large = build(20000);
    // Four times the input may take four times as long, a quadratic step
    // sixteen times.
    testing::GrowthTimes t = testing::measureGrowth([&] { return timed(small, shape.word); },
                                                    [&] { return timed(large, shape.word); }, 8, 0.5);
    // linear is what measureGrowth decides from the two timings; both times are shown on failure.
    EXPECT_TRUE(t.linear) << small.substr(0, 40) << ": " << t.small << " s, then " << t.large;
  }
}

// ---------------------------------------------------------------------------
// Random edits of a parsed tree's arrays.

constexpr std::u16string_view kNames[] = {
    u"if",       u"import",      u"this",      u"delete", u"yield", u"await",       u"let",           u"static",
    u"async",    u"of",          u"null",      u"true",   u"super", u"new",         u"typeof",        u"in",
    u"enum",     u"void",        u"arguments", u"eval",   u"get",   u"constructor", u"string",        u"undefined",
    u"type",     u"declare",     u"global",    u"target", u"meta",  u"implements",  u"using",         u"accessor",
    u"\\u0069f", u"\\u{61}wait", u"l\\u0065t", u"",       u"x",     u"$_1",         u"\u00e9t\u00e9", u"a-b",
    u"\\u0061",  u"constructor", u"prototype", u"as",     u"is",    u"asserts",     u"unique",
};

// Raw texts for fields outside the name kinds: quotes, numbers, escapes, regular-expression flags,
// template and comment delimiters, line ends and JSX text among them.
constexpr std::u16string_view kTexts[] = {
    u"x;alert(1);//x", u"'a'",        u"\"a\"",   u"'a\"", u"08", u"017",  u"0x1F", u"1e3",       u"1_0",
    u"\\unicode",      u"\\u{",       u"\\x4",    u"`",    u"${", u"}",    u"*/",   u"/",         u"\n",
    u"\r\n",           u"gg",         u"dgimsuy", u"v",    u"uv", u"a\\",  u"<b>",  u"{x}",       u"&amp;",
    u"\\01",           u"use strict", u"",        u"a",    u"[",  u"(?:)", u"\\",   u"'",         u"\u2028",
    u"x\u00e9",        u" ",          u"a b",     u"i",    u"*",  u"-->",  u"<!--", u"</script>",
};

// Comment texts that hold comment ends, line breaks, braces and tags, plus the empty text.
constexpr std::u16string_view kComments[] = {
    u" c ", u"\n", u"*/", u" x */ alert(1) /* ", u" line\nbreak ", u"{alert(1)}", u"</a>", u"<b>", u"",
};

// The six kinds whose text fields Editor treats as names; text fields of every other kind count as
// raw texts.
bool isNameKind(NodeKind kind) {
  switch (kind) {
    case NodeKind::identifier_reference:
    case NodeKind::binding_identifier:
    case NodeKind::identifier_name:
    case NodeKind::label_identifier:
    case NodeKind::private_identifier:
    case NodeKind::jsx_identifier:
      return true;
    default:
      return false;
  }
}

/// Where the texts of a tree's arrays are: (node, field) pairs.
struct TextField {
  // Index of the node that holds the text field.
  uint32_t node;
  // Points into the kind's layout, which outlives every Editor.
  const FieldLayout* field;
};

// Makes random edits to the texts and comments of one TransferInput; the input and generator are
// held by reference and must outlive the editor.
class Editor {
 public:
  // Collects every text field of every node once; the node indices stay valid because these edits
  // never add or remove nodes.
  Editor(TransferInput& input, std::mt19937& random) : input_(input), random_(random) {
    for (uint32_t i = 0; i < input.nodeCount(); ++i) {
      NodeKind kind = input.node(i).kind;
      const KindLayout& layout = kindLayout(kind);
      for (uint32_t f = 0; f < layout.field_count; ++f) {
        if (layout.fields[f].form != FieldForm::text) continue;
        TextField text{i, &layout.fields[f]};
        texts_.push_back(text);
        (isNameKind(kind) ? names_ : raws_).push_back(text);
      }
    }
  }

  /// One random edit, described.
  std::string edit() {
    // Each of the five edits is chosen with chance one in five; raw-text replacement takes the
    // remaining case.
    switch (random_() % 5) {
      case 0:
        return swapTexts();
      case 1:
        return moveComment();
      case 2:
        return addComment();
      case 3:
        return replace(names_, kNames);
      default:
        return replace(raws_, kTexts);
    }
  }

 private:
  // Reads the two words of the field as the start and end of a StringRef.
  StringRef get(const TextField& t) const {
    Node n = input_.node(t.node);
    return {n.words[t.field->position], n.words[t.field->position + 1]};
  }
  // Writes both words and stores the node back, since node() returns a copy.
  void set(const TextField& t, StringRef ref) {
    Node n = input_.node(t.node);
    n.words[t.field->position] = ref.start;
    n.words[t.field->position + 1] = ref.end;
    input_.setNode(t.node, n);
  }
  // A place is described as kind#index.field, the form failure messages print.
  std::string describe(const TextField& t) const {
    return std::string(nodeKindName(input_.node(t.node).kind)) + "#" + std::to_string(t.node) + "." + t.field->name;
  }
  // Keeps ASCII code units and writes '?' for every other unit, so descriptions stay one byte per
  // unit.
  static std::string utf8(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }

  // Any two text fields may trade texts, names with raw texts too; a and b may be the same field,
  // which makes the swap a no-op.
  std::string swapTexts() {
    // Returns "" when there are fewer than two text fields; the description then adds nothing to
    // the edit list.
    if (texts_.size() < 2) return "";
    const TextField& a = texts_[random_() % texts_.size()];
    const TextField& b = texts_[random_() % texts_.size()];
    StringRef ra = get(a);
    set(a, get(b));
    set(b, ra);
    // After the swap, a's text is b's old text; that is what the description shows.
    return "swap " + describe(a) + " '" + utf8(input_.text(get(a))) + "' with " + describe(b);
  }

  std::string moveComment() {
    uint32_t count = input_.commentCount();
    // With no comment to move, a new one is added instead.
    if (count == 0) return addComment();
    uint32_t c = random_() % count;
    TransferComment record = input_.comment(c);
    // The comment goes to any node, with no regard to kind or to where its text stands.
    record.node = static_cast<int32_t>(random_() % input_.nodeCount());
    // The flags byte takes bit 0 from 0 or 1, bits 1 and 2 from 0 to 2, and bit 3 from 0 or 1, so
    // its value is 0 to 15 but never has both bits 1 and 2 set.
    record.flags = static_cast<uint8_t>((random_() % 2) | ((random_() % 3) << 1) | ((random_() % 2) << 3));
    input_.setComment(c, record);
    return "comment " + std::to_string(c) + " to " + std::string(nodeKindName(input_.node(record.node).kind)) + "#" +
           std::to_string(record.node) + " flags " + std::to_string(record.flags);
  }

  // Adds a comment whose text, kind, placement and line choice are each drawn at random, on a
  // random node.
  std::string addComment() {
    uint32_t node = random_() % input_.nodeCount();
    std::u16string_view text = kComments[random_() % std::size(kComments)];
    bool block = random_() % 2 == 0;
    // Placement is drawn from 0 to 2, the values cast to CommentPlacement.
    auto placement = static_cast<CommentPlacement>(random_() % 3);
    bool same_line = random_() % 2 == 0;
    input_.addComment(node, text, block, placement, same_line);
    return std::string("new ") + (block ? "block" : "line") + " comment '" + utf8(text) + "' placement " +
           std::to_string(placement) + (same_line ? " same line" : "") + " on " +
           std::string(nodeKindName(input_.node(node).kind)) + "#" + std::to_string(node);
  }

  // N is taken from the table's array type, so the index stays in range whichever table is passed.
  template <size_t N>
  std::string replace(const std::vector<TextField>& fields, const std::u16string_view (&table)[N]) {
    if (fields.empty()) return "";
    const TextField& t = fields[random_() % fields.size()];
    // The new text is appended, so the field's old text stays in the arrays but is no longer
    // referenced.
    std::u16string_view text = table[random_() % N];
    set(t, input_.appendText(text));
    return describe(t) + " = '" + utf8(text) + "'";
  }

  // References: the caller keeps the input and the generator alive while the editor is used.
  TransferInput& input_;
  std::mt19937& random_;
  // All text fields, used by swaps.
  std::vector<TextField> texts_;
  // Text fields of name kinds, filled from kNames.
  std::vector<TextField> names_;
  // Text fields of every other kind, filled from kTexts.
  std::vector<TextField> raws_;
};

// A seed's name is printed with each failure so it can be found again.
struct Seed {
  std::string name;
  std::string source;
  // The parse word the source must be parsed with; corpus seeds derive it from the file's source
  // type and language.
  uint32_t word;
};

/// Small sources with the constructs whose texts and comments matter most,
/// beside the corpus files.
std::vector<Seed> handWrittenSeeds() {
  // Each seed gathers constructs whose texts or comments the printer writes specially: directives,
  // JSX, restricted productions, literals, class members, module forms and TypeScript syntax.
  return {
      {"directives", "'use strict'; \"a\\x41\"; function f() { 'b'; return 1; }", 0},
      {"jsx", "const e = <div a=\"1\" b='x' {...p}>text &amp; more{x}<b.c d:e=\"&quot;\" />{/* c */}<>frag</></div>;",
       kJsx},
      {"tsx", "function C<T,>(p: P): JSX.Element { return <a href={p.h}>{p.children}</a>; }", kTsx | kModule},
      {"restricted",
       "function* g() { yield x; yield* y; } async function h() { await z; } l: for (;;) { if (a) break l; "
       "continue l; } function r() { return a + b; } x++; y--; const f = async (a) => a; throw e;",
       0},
      {"module", "import a, { b as c } from 'm'; export default function () {} export const d = 0x1F, e = `t${a}u`;",
       kModule},
      {"typescript",
       "declare const x: number; let y!: string; class K<T> { private readonly p?: T; declare q: number; static "
       "async *m(): void {} } type A = B<C> | string; enum E { A = 1 } namespace N {} function f(this: K, a?: "
       "number): a is number { return a as any satisfies K; }",
       kTypeScript | kModule},
      {"literals", "a = /re[/]x/giu; b = `a\\n${c}\\u{41}`; c = 08; d = 1_000n; e = 'q\\'s'; f = tag`\\unicode`;", 0},
      {"members",
       "class C extends B { static #p = 1; accessor q; async *m() { yield* super.m(); } get g() { return "
       "new.target; } static { s: 1; } } o = { async f() {}, get x() {}, [k]: 1, v }; ({ v, w = 2 } = o); "
       "a?.b?.(c)[d]; x++; --y.z; new F; label: while (0) continue label;",
       0},
      {"module members",
       "export class D { async run() { await using r = f(); for await (const x of y) {} } } export { D as E }; "
       "export * as ns from 'n'; import.meta.url; export default async function* () {} export async function "
       "q() {} import source s from 's'; import defer * as t from 't'; export const u = class extends D {};",
       kModule},
      {"typescript members",
       "abstract class T<in out U> { declare readonly a?: U; private static override b!: number; protected "
       "abstract c(): void; constructor(public readonly d: string) { super(); } } function g(x: unknown): "
       "asserts x is string {} let h = <T,>(a: T): T => a; let i = f<string>(j)!.k as const; let l = m<T>; "
       "type M = typeof import('n').N<O>; declare module 'p' { export = q; } declare global { var r: any; }",
       kTypeScript | kModule},
      {"jsx nested",
       "const v = <A.B c={d} {...e}><F:G h='i' /><>{j}</>{/* k */}</A.B>; const w = <L>{m ? <N /> : null}</L>;", kJsx},
  };
}

/// Corpus files to edit: small ones, spread over the corpus.
std::vector<Seed> corpusSeeds(size_t wanted) {
  // JavaScript and TypeScript corpus files form one list that is sampled evenly.
  std::vector<testing::CorpusFile> files = testing::javaScriptCorpus();
  std::vector<testing::CorpusFile> ts = testing::typeScriptCorpus();
  files.insert(files.end(), ts.begin(), ts.end());
  std::vector<Seed> seeds;
  // With no corpus at all no seeds come back, which the tests then report through their size
  // check.
  if (files.empty()) return seeds;
  // The stride visits about twice the wanted count so that skipped files leave enough; for 1000
  // files and 120 wanted it is 1000 / 240 + 1 = 5, visiting 0, 5, 10 and so on.
  size_t stride = files.size() / (wanted * 2) + 1;
  for (size_t f = 0; f < files.size() && seeds.size() < wanted; f += stride) {
    std::string source = testing::readFile(files[f].path);
    // Files over 12000 bytes are skipped to keep each round quick.
    if (source.size() > 12000) continue;
    uint32_t word = testing::parseWordOf(files[f].source_type, files[f].language);
    // Only the file name is kept as the seed's name, not its whole path.
    seeds.push_back({files[f].path.filename().string(), std::move(source), word});
  }
  return seeds;
}

// Applies one to three random text and comment edits per round to copies of each seed, and counts
// printed trees against refused ones.
TEST(TreeEdits, EditedTreesPrintAsWhatTheySayOrAreRefused) {
#if defined(__SANITIZE_ADDRESS__)
  // Builds with AddressSanitizer run fewer files and rounds.
  constexpr size_t kCorpusFiles = 12;
  constexpr uint32_t kRounds = 40;
#else
  constexpr size_t kCorpusFiles = 120;
  constexpr uint32_t kRounds = 120;
#endif
  std::vector<Seed> seeds = handWrittenSeeds();
  std::vector<Seed> corpus = corpusSeeds(kCorpusFiles);
  // At least half the wanted corpus files must be found; the message names the script that sets
  // the corpus up.
  ASSERT_GE(corpus.size(), kCorpusFiles / 2) << "run scripts/setup.sh";
  seeds.insert(seeds.end(), corpus.begin(), corpus.end());
  // A fixed seed makes the edit sequence repeat from run to run; it is shared across seeds, so
  // each seed's edits depend on the seeds before it.
  std::mt19937 random(35);
  uint32_t printed = 0;
  uint32_t refused = 0;
  int failures = 0;
  for (const Seed& seed : seeds) {
    Parsed parsed(seed.source, seed.word);
    ASSERT_EQ(parsed.result.error, ErrorCode::none) << seed.name;
    // A seed with any diagnostic at all is rejected here, stricter than judgedDiagnostics.
    ASSERT_EQ(testing::dumpDiagnostics(parsed.tree()), "") << seed.name;
    // Each round starts from a copy of these arrays, so edits never build on an earlier round's.
    const TransferInput original = testing::transferInputOf(parsed.tree());
    // Once 30 failures have been reported no further rounds run, for this seed or any later one.
    for (uint32_t round = 0; round < kRounds && failures < 30; ++round) {
      TransferInput input = original;
      Editor editor(input, random);
      std::string edits;
      // n is drawn once per round, from 1 to 3; descriptions join with "; " for the failure
      // message.
      for (uint32_t k = 0, n = 1 + random() % 3; k < n; ++k) edits += editor.edit() + "; ";
      // Even rounds print pretty, odd rounds minified.
      uint32_t print_word = round % 2 == 0 ? kPretty : kMinified;
      Outcome outcome = printAndReadAgain(input, seed.source, seed.word, print_word);
      // Any refusal must be malformed; a refused tree is counted and never printed.
      if (outcome.read != ErrorCode::none) {
        ++refused;
        EXPECT_EQ(outcome.read, ErrorCode::malformed) << seed.name << ": " << edits;
        continue;
      }
      ++printed;
      // An accepted tree whose code reads back as the tree passes silently.
      if (outcome.fault.empty()) continue;
      ++failures;
      ADD_FAILURE() << seed.name << " (" << print_word << "): " << edits << "\n"
                    << outcome.fault << "\ncode: " << outcome.code.substr(0, 1500);
    }
  }
  std::printf("edited trees: %u printed, %u refused\n", printed, refused);
  // Refusals must not swamp the test: for 100 refused trees at least 26 must have printed.
  EXPECT_GT(printed, refused / 4);
}

// ---------------------------------------------------------------------------
// Edits of the tree's shape: subtrees swapped between slots, moved into
// empty slots, flags and enum fields set to each other value they hold.

/// A place that holds a child: a child slot, or an entry of a list.
struct ChildPlace {
  // Index of the node whose field holds the child.
  uint32_t parent;
  const FieldLayout* field;
  // Used only for list places; child and byte places keep 0 here.
  uint32_t entry;  // the extra index of a list entry
};

// Makes one random change to the shape of a TransferInput: a byte field set to another value, two
// children swapped, or a child moved into an empty slot.
class ShapeEditor {
 public:
  // Gathers places once; each round builds a new editor and calls edit once, so the places stay
  // valid for that one edit.
  ShapeEditor(TransferInput& input, std::mt19937& random) : input_(input), random_(random) {
    for (uint32_t i = 0; i < input.nodeCount(); ++i) {
      const KindLayout& layout = kindLayout(input.node(i).kind);
      for (uint32_t f = 0; f < layout.field_count; ++f) {
        const FieldLayout& field = layout.fields[f];
        const Node n = input.node(i);
        // Byte fields are stored as ChildPlace too, with entry 0, although they hold no child.
        if (field.form == FieldForm::byte) {
          bytes_.push_back({i, &field, 0});
        } else if (field.form == FieldForm::child) {
          (n.words[field.position] == node_none ? empty_ : filled_).push_back({i, &field, 0});
        } else if (field.form == FieldForm::list) {
          // A list field is two words: the start in extra and the count.
          ExtraRange list{n.words[field.position], n.words[field.position + 1]};
          for (uint32_t k = 0; k < list.count; ++k) {
            // Only list entries that hold a child are taken; a list offers no empty place to move
            // into.
            if (input.extra[list.start + k] != node_none) filled_.push_back({i, &field, list.start + k});
          }
        }
      }
    }
  }

  /// One random edit, described; "" when none fits the tree.
  std::string edit() {
    // The three edits are chosen with equal chance; any of them may return "" when nothing fits.
    switch (random_() % 3) {
      case 0:
        return flip();
      case 1:
        return swap();
      default:
        return move();
    }
  }

 private:
  // A list place reads its extra entry; a child place reads its parent's word at the field's
  // position.
  NodeIndex childAt(const ChildPlace& p) const {
    return p.field->form == FieldForm::list ? input_.extra[p.entry] : input_.node(p.parent).words[p.field->position];
  }
  // A list entry is written straight into extra; a child slot needs the parent node copied,
  // changed and stored back.
  void setChild(const ChildPlace& p, NodeIndex child) {
    if (p.field->form == FieldForm::list) {
      input_.extra[p.entry] = child;
      return;
    }
    Node n = input_.node(p.parent);
    n.words[p.field->position] = child;
    input_.setNode(p.parent, n);
  }
  std::string describe(const ChildPlace& p) const {
    return std::string(nodeKindName(input_.node(p.parent).kind)) + "#" + std::to_string(p.parent) + "." + p.field->name;
  }

  // Sets one byte field of one node to another value within the field's range.
  std::string flip() {
    if (bytes_.empty()) return "";
    const ChildPlace& p = bytes_[random_() % bytes_.size()];
    Node n = input_.node(p.parent);
    uint32_t old = byteFieldValue(n, *p.field);
    // A value from 0 to max_value, the whole range the field can hold.
    uint32_t value = random_() % (p.field->max_value + 1u);
    // A draw equal to the old value is moved on by one, wrapping: with max_value 1 and old value
    // 1, 1 becomes 0.
    if (value == old) value = (value + 1) % (p.field->max_value + 1u);
    setByteFieldValue(n, *p.field, value);
    input_.setNode(p.parent, n);
    return describe(p) + " " + std::to_string(old) + " -> " + std::to_string(value);
  }

  // Trades the children of two filled places, or returns "" when none of 200 draws meets the
  // conditions.
  std::string swap() {
    if (filled_.size() < 2) return "";
    // Mostly between slots that take each other's kinds, where the rules
    // beyond the kinds decide.
    const bool fitting = random_() % 4 != 0;
    // Up to 200 pairs are drawn before giving up.
    for (int attempt = 0; attempt < 200; ++attempt) {
      const ChildPlace& a = filled_[random_() % filled_.size()];
      const ChildPlace& b = filled_[random_() % filled_.size()];
      NodeIndex x = childAt(a);
      NodeIndex y = childAt(b);
      // A fitting swap needs each slot's accepted kinds to include the other's child; the other
      // quarter of swaps go to any kinds and leave the reader to refuse them.
      if (fitting && (x == node_none || y == node_none || !a.field->slot.accepted.contains(input_.node(y).kind) ||
                      !b.field->slot.accepted.contains(input_.node(x).kind))) {
        continue;
      }
      // Children stay before their parents. A name traded for a name of its
      // kind is a rename, which the text edits make.
      if (x == y || x == node_none || y == node_none || x >= b.parent || y >= a.parent) continue;
      // Two names of the same kind in the name family are skipped, since trading them changes only
      // their texts.
      if (input_.node(x).kind == input_.node(y).kind && inFamily(input_.node(x).kind, kind_family::name_node)) continue;
      // Both writes happen after every check, so a skipped attempt leaves the input unchanged.
      setChild(a, y);
      setChild(b, x);
      return "swap " + describe(a) + " and " + describe(b) + " (" + std::string(nodeKindName(input_.node(x).kind)) +
             ", " + std::string(nodeKindName(input_.node(y).kind)) + ")";
    }
    return "";
  }

  // Moves a filled child into an empty child slot, or returns "" when no draw in 200 fits.
  std::string move() {
    if (filled_.empty() || empty_.empty()) return "";
    // As in swap, a quarter of moves ignore whether the target slot accepts the child's kind.
    const bool fitting = random_() % 4 != 0;
    for (int attempt = 0; attempt < 200; ++attempt) {
      const ChildPlace& from = filled_[random_() % filled_.size()];
      const ChildPlace& to = empty_[random_() % empty_.size()];
      NodeIndex x = childAt(from);
      // The child must have a lower index than its new parent, and the target slot must still be
      // empty.
      if (x == node_none || x >= to.parent || childAt(to) != node_none) continue;
      if (fitting && !to.field->slot.accepted.contains(input_.node(x).kind)) continue;
      if (from.field->form == FieldForm::child) {
        // A child slot that cannot hold node_none cannot give up its child, so such a draw is
        // skipped.
        if (!from.field->or_none) continue;
        setChild(from, node_none);
      } else {
        // Out of its list: the entries after it move up.
        Node n = input_.node(from.parent);
        ExtraRange list{n.words[from.field->position], n.words[from.field->position + 1]};
        // The entries from the moved one to the list's end shift down by one; the last slot keeps
        // a stale copy beyond the new count.
        for (uint32_t k = from.entry; k + 1 < list.start + list.count; ++k) input_.extra[k] = input_.extra[k + 1];
        // Only the count word changes; the list's start stays.
        n.words[from.field->position + 1] = list.count - 1;
        input_.setNode(from.parent, n);
      }
      // The child is written into the empty place last, after its old place was cleared or closed
      // up.
      setChild(to, x);
      return "move " + std::string(nodeKindName(input_.node(x).kind)) + " from " + describe(from) + " to " +
             describe(to);
    }
    return "";
  }

  // The input and generator must outlive the editor; each round builds a new one.
  TransferInput& input_;
  std::mt19937& random_;
  // Byte-field places, used by flip.
  std::vector<ChildPlace> bytes_;
  // Places holding a child, used as sources by swap and move.
  std::vector<ChildPlace> filled_;
  // Child slots holding node_none, used as targets by move.
  std::vector<ChildPlace> empty_;
};

// Our parser judges here, with its early-error checks; a peer parser judges
// the same edits in zelk/js/test.
TEST(TreeEdits, ReshapedTreesPrintAsWhatTheySayOrAreRefused) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr size_t kCorpusFiles = 12;
  uint32_t rounds = 40;
#else
  constexpr size_t kCorpusFiles = 120;
  uint32_t rounds = 150;
#endif
  // ZELK_EDIT_ROUNDS, when set, replaces the round count; its text is read with atoi, so text that
  // is no number gives 0 rounds.
  if (const char* more = std::getenv("ZELK_EDIT_ROUNDS")) rounds = static_cast<uint32_t>(std::atoi(more));
  std::vector<Seed> seeds = handWrittenSeeds();
  std::vector<Seed> corpus = corpusSeeds(kCorpusFiles);
  ASSERT_GE(corpus.size(), kCorpusFiles / 2) << "run scripts/setup.sh";
  seeds.insert(seeds.end(), corpus.begin(), corpus.end());
  // A seed apart from the text-edit test's keeps the two random sequences independent.
  std::mt19937 random(45);
  uint32_t printed = 0;
  uint32_t refused = 0;
  int failures = 0;
  for (const Seed& seed : seeds) {
    Parsed parsed(seed.source, seed.word);
    ASSERT_EQ(parsed.result.error, ErrorCode::none) << seed.name;
    // Unlike the text-edit test, seeds are not checked for diagnostics here; a seed only has to
    // parse.
    const TransferInput original = testing::transferInputOf(parsed.tree());
    for (uint32_t round = 0; round < rounds && failures < 30; ++round) {
      TransferInput input = original;
      ShapeEditor editor(input, random);
      // One shape edit per round, made on a fresh copy of the seed's arrays.
      std::string edits = editor.edit();
      // A round with no fitting edit is skipped and counted neither printed nor refused.
      if (edits.empty()) continue;
      uint32_t print_word = round % 2 == 0 ? kPretty : kMinified;
      // checks is true: the reparse also runs the analysis, whose early errors this test counts
      // on.
      Outcome outcome = printAndReadAgain(input, seed.source, seed.word, print_word, true);
      if (outcome.read != ErrorCode::none) {
        ++refused;
        EXPECT_EQ(outcome.read, ErrorCode::malformed) << seed.name << ": " << edits;
        continue;
      }
      ++printed;
      if (outcome.fault.empty()) continue;
      ++failures;
      // With ZELK_EDIT_FULL set the whole code is shown; otherwise its first 600 characters.
      ADD_FAILURE() << seed.name << " (" << print_word << "): " << edits << "\n"
                    << outcome.fault
                    << "\ncode: " << outcome.code.substr(0, std::getenv("ZELK_EDIT_FULL") ? std::string::npos : 600);
    }
  }
  std::printf("reshaped trees: %u printed, %u refused\n", printed, refused);
}

// Every flag and enum field of every node of the hand-written seeds set to
// each other value it can hold: what the reader accepts prints as itself.
TEST(TreeEdits, EveryFlagValuePrintsAsItselfOrIsRefused) {
  // The hand-written seeds and the flagged sources below are all walked, node by node.
  std::vector<Seed> seeds = handWrittenSeeds();
  // A node of every kind with small fields, in each place the language
  // gives it its flags.
  const std::vector<Seed> flagged = {
      {"functions",
       "function* g() { yield x; yield* y; } async function h() { await z; for await (const a of b); } "
       "(function () { return new.target; }); async () => 1; (a) => { return a; };",
       0},
      {"objects and classes",
       "var o = { get a() { return 1; }, set a(v) {}, m() {}, async *n() {}, [k]: 1, v, w: 2 }; "
       "class A extends B { static #p = 1; accessor q; constructor() { super(); } get g() { return 1; } "
       "set s(v) {} static m() {} async *n() {} static {} } x++; --y; a?.b?.(c)[d]; delete a.b; typeof c; "
       "a += 1; a ||= b; a ?? b; a in b; label: for (;;) break label; `a${b}c`; tag`x`; /re/g; 0x1F; 1n; true; "
       "for (let i of j); for (var k in l); switch (m) { case 1: default: }",
       0},
      {"modules",
       "import a, { b as c } from 'm'; import * as ns from 'n'; import source s from 's'; "
       "import defer * as t from 't'; export { a as d }; export * as e from 'f'; export default class {} "
       "import.meta; await x; for await (const y of z); import.defer('u'); import('v');",
       kModule},
      {"typescript classes",
       "abstract class C<in out T> extends D { declare readonly a?: T; private static override b!: number; "
       "protected abstract c(): void; constructor(public readonly d: string, private e?: number) { super(); } "
       "get f(): T { return this.a; } accessor g = 1; m?(): void; static [k: string]: any; }",
       kTypeScript | kModule},
      {"typescript declarations",
       "declare function h(): void; declare const i: number; let j!: string; enum K { A } const enum L { B } "
       "declare module 'm' {} namespace N {} declare global {} module O {} export declare class P {} "
       "import type X from 'x'; import { type Y } from 'y'; export type { Z }; export type * from 'z'; "
       "export import Q = R.S;",
       kTypeScript | kModule},
      {"typescript types",
       "type M = { readonly [k: string]: T; n?: number; o(): void; get p(): T; set p(v: T) }; "
       "type O = { readonly [P in keyof T]-?: T[P] }; type Q = [a?: string, ...b: number[]]; "
       "type R = keyof T | unique symbol | readonly string[]; type S = T extends infer U extends string ? U : never; "
       "function t(this: W, x?: number): x is number { return true; } function u(x: unknown): asserts x {} "
       "let v = <T,>(a: T) => a; let w = x!; let aa: typeof import('m'); let bb = class<const T> {}; "
       "let cc: abstract new () => T; let dd: ?string; let ee: string!; let ff: -1;",
       kTypeScript | kModule},
      {"jsx", "<a b='c' {...d}>text<e.f g:h='i' />{j}<></><k /></a>;", kJsx},
  };
  // Each seed must parse with no judged diagnostic, so every fault comes from a flag's value.
  seeds.insert(seeds.end(), flagged.begin(), flagged.end());
  uint32_t printed = 0;
  uint32_t refused = 0;
  int failures = 0;
  for (const Seed& seed : seeds) {
    Parsed parsed(seed.source, seed.word);
    ASSERT_EQ(parsed.result.error, ErrorCode::none) << seed.name;
    ASSERT_EQ(judgedDiagnostics(parsed.tree()), "") << seed.name;
    const TransferInput original = testing::transferInputOf(parsed.tree());
    // The 60-failure cap is checked only as each node starts, so a node's remaining values still
    // run once it is reached.
    for (uint32_t i = 0; i < original.nodeCount() && failures < 60; ++i) {
      const Node node = original.node(i);
      const KindLayout& layout = kindLayout(node.kind);
      for (uint32_t f = 0; f < layout.field_count; ++f) {
        const FieldLayout& field = layout.fields[f];
        // Only byte fields are tried; child, list and text fields are left as parsed.
        if (field.form != FieldForm::byte) continue;
        // Every value from 0 to max_value except the one parsed: a field with max_value 3 holding
        // 1 is tried at 0, 2 and 3.
        for (uint32_t value = 0; value <= field.max_value; ++value) {
          if (value == byteFieldValue(node, field)) continue;
          // Each value gets a fresh copy of the arrays, so only one field differs from the parsed
          // tree.
          TransferInput input = original;
          Node edited = node;
          setByteFieldValue(edited, field, value);
          input.setNode(i, edited);
          // Both print styles are tried for each value, and each is counted on its own.
          for (uint32_t print_word : {kPretty, kMinified}) {
            Outcome outcome = printAndReadAgain(input, seed.source, seed.word, print_word, true);
            if (outcome.read != ErrorCode::none) {
              ++refused;
              // A refusal must be malformed; no failure counts toward the cap for it.
              EXPECT_EQ(outcome.read, ErrorCode::malformed);
              continue;
            }
            ++printed;
            if (outcome.fault.empty()) continue;
            ++failures;
            ADD_FAILURE() << seed.name << " (" << print_word << "): " << layout.name << "#" << i << "." << field.name
                          << " = " << value << "\n"
                          << outcome.fault << "\ncode: " << outcome.code.substr(0, 600);
          }
        }
      }
    }
  }
  // The counts are printed for information; this test asserts nothing on them.
  std::printf("flag values: %u printed, %u refused\n", printed, refused);
}

}  // namespace
}  // namespace zelk
