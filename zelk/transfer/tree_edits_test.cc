// Trees a caller edits before handing them back, as a codemod or a service
// that prints trees it was sent would: texts swapped between nodes, names
// replaced by keywords or emptied, raw texts replaced, comments moved to
// other nodes. Whatever the reader accepts prints as code that reads back,
// with the same parse options and without a diagnostic, as the tree it was
// given (comments aside); whatever it refuses, it refuses as malformed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zelk/transfer/tree_reader.h"
#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/corpus.h"
#include "zelk/testing/transfer_input.h"
#include "zelk/testing/tree_compare.h"
#include "zelk/testing/tree_dump.h"
#include "zelk/tree/node_layout.h"
#include "zelk/tree/options.h"

namespace zelk {
namespace {

using testing::TransferInput;

constexpr uint32_t kModule = parse_option::source_type.with(SourceType::module);
constexpr uint32_t kCommonJs = parse_option::source_type.with(SourceType::commonjs);
constexpr uint32_t kTypeScript = parse_option::language.with(Language::ts);
constexpr uint32_t kJsx = parse_option::language.with(Language::jsx);
constexpr uint32_t kTsx = parse_option::language.with(Language::tsx);
constexpr uint32_t kAllComments = print_option::comment_mode.with(PrintCommentMode::all_comments);
constexpr uint32_t kPretty = print_option::indent_width.with(2) | kAllComments;
constexpr uint32_t kMinified = print_option::minify_whitespace.with(1) | kAllComments;

ParseOptions parseOptionsOf(uint32_t word, uint8_t comment_mode) {
  ParseOptions options;
  options.source_type = static_cast<uint8_t>(parse_option::source_type.of(word));
  options.language = static_cast<uint8_t>(parse_option::language.of(word));
  options.comment_mode = comment_mode;
  return options;
}

/// A parse released on scope exit.
struct Parsed {
  ParseResult result;
  Parsed(std::string_view source, uint32_t word, uint8_t comment_mode = 2) {
    parseProgram(result, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()),
                 parseOptionsOf(word, comment_mode));
  }
  ~Parsed() {
    if (result.error == ErrorCode::none) releaseTree(result.tree);
  }
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;
  const Tree& tree() const { return result.tree; }
};

/// What became of edited arrays: refused (and how), or printed.
struct Outcome {
  ErrorCode read = ErrorCode::none;
  std::string code;
  std::string fault;  // why the printed code is not the tree, "" when it is
  // The tree has an empty name where the parser leaves one after reporting
  // a token that is no name ("break (", "enum ( {}"): it prints, but as
  // the erroneous source did, so the code is not read again.
  bool empty_name = false;
};

bool hasEmptyName(const Tree& tree) {
  for (uint32_t i = 0; i < tree.nodes.count; ++i) {
    const Node& n = tree.nodes.nodes[i];
    StringRef name;
    switch (n.kind) {
      case NodeKind::identifier_reference:
        name = fields::identifier_reference::name.get(n);
        break;
      case NodeKind::binding_identifier:
        name = fields::binding_identifier::name.get(n);
        break;
      case NodeKind::label_identifier:
        name = fields::label_identifier::name.get(n);
        break;
      default:
        continue;
    }
    if (name.start == name.end) return true;
  }
  return false;
}

/// Reads the arrays back over `source`, prints the tree and parses the code
/// again with the same options.
Outcome printAndReadAgain(const TransferInput& input, std::string_view source, uint32_t parse_word,
                          uint32_t print_word) {
  Outcome outcome;
  Tree tree;
  outcome.read = decodeTransferTree(tree, heapAllocator(), input.arrays(), source.data(),
                                    static_cast<uint32_t>(source.size()),
                                    static_cast<SourceType>(parse_option::source_type.of(parse_word)),
                                    static_cast<Language>(parse_option::language.of(parse_word)));
  if (outcome.read != ErrorCode::none) return outcome;
  outcome.empty_name = hasEmptyName(tree);
  PrintOptions options;
  EXPECT_EQ(decodePrintOptions(print_word, &options), ErrorCode::none);
  PrintOutput out;
  ErrorCode printed = printTree(out, heapAllocator(), tree, options);
  if (printed != ErrorCode::none) {
    outcome.fault = "print failed";
  } else {
    outcome.code = out.code;
    if (out.diagnostic_count != 0) outcome.fault = "printer diagnostic";
  }
  releasePrintOutput(out);
  if (outcome.fault.empty() && !outcome.empty_name) {
    Parsed again(outcome.code, parse_word, 0);
    if (again.result.error != ErrorCode::none) {
      outcome.fault = "the code does not parse";
    } else if (std::string diagnostics = testing::dumpDiagnostics(again.tree()); !diagnostics.empty()) {
      outcome.fault = "the code reads back with diagnostics: " + diagnostics.substr(0, 300);
    } else {
      testing::CompareOptions compare;
      compare.edited = true;
      outcome.fault = testing::compareTrees(tree, tree.root, again.tree(), again.tree().root, compare);
    }
  }
  releaseTree(tree);
  return outcome;
}

// ---------------------------------------------------------------------------
// The edits a hostile caller makes first: a directive's raw text, comments
// on JSX children and tags, comments between a keyword and its operand.

/// The index-th node of a kind.
uint32_t nth(const TransferInput& in, NodeKind kind, size_t index = 0) {
  std::vector<uint32_t> nodes = in.nodesOf(kind);
  EXPECT_LT(index, nodes.size()) << nodeKindName(kind);
  return index < nodes.size() ? nodes[index] : 0;
}

/// Sets the directive's text and its literal's raw text and value.
void setDirective(TransferInput& in, std::u16string_view text, std::u16string_view raw, std::u16string_view value) {
  uint32_t i = nth(in, NodeKind::directive);
  Node directive = in.node(i);
  fields::directive::text.set(directive, in.appendText(text));
  in.setNode(i, directive);
  uint32_t l = fields::directive::expression.get(directive);
  Node literal = in.node(l);
  fields::string_literal::raw.set(literal, in.appendText(raw));
  fields::string_literal::value.set(literal, in.appendText(value));
  in.setNode(l, literal);
}

constexpr bool kBlock = true;
constexpr bool kLine = false;

/// A comment on the index-th node of a kind.
std::function<void(TransferInput&)> comment(NodeKind kind, size_t index, bool block, CommentPlacement placement,
                                            std::u16string_view text = u"c", bool same_line = false) {
  return [=](TransferInput& in) { in.addComment(nth(in, kind, index), text, block, placement, same_line); };
}

TEST(TreeEdits, CallerTextsAndCommentsPrintAsCodeThatMeansTheTree) {
  struct Row {
    const char* name;
    std::string_view source;
    uint32_t word;
    std::function<void(TransferInput&)> edit;
    std::string_view printed;  // "" when the tree is refused as malformed
  };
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
       [](TransferInput& in) { setDirective(in, u"Hello\\\r\nworld", u"x", u"Helloworld"); },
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
      {"export default: line comment before async", "export default async function () {}", kModule,
       comment(NodeKind::function, 0, kLine, placement_leading), "export default /*c*/ async function() {}"},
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
         for (std::u16string_view text : {u"c", u"d"}) {
           in.addComment(nth(in, NodeKind::identifier_reference, 1), text, kLine, placement_trailing, true);
         }
       },
       "x = a //c\n//d\n;"},
      {"type: line comment before the alias name", "type A = B", kTypeScript,
       comment(NodeKind::binding_identifier, 0, kLine, placement_leading), "type /*c*/ A = B;"},
  };
  for (const Row& row : rows) {
    Parsed parsed(row.source, row.word);
    ASSERT_EQ(parsed.result.error, ErrorCode::none) << row.name;
    TransferInput input = testing::transferInputOf(parsed.tree());
    row.edit(input);
    Outcome outcome = printAndReadAgain(input, row.source, row.word, kPretty);
    if (row.printed.empty()) {
      EXPECT_EQ(outcome.read, ErrorCode::malformed) << row.name << ": " << outcome.code;
      continue;
    }
    EXPECT_EQ(outcome.read, ErrorCode::none) << row.name;
    EXPECT_EQ(outcome.code, row.printed) << row.name;
    EXPECT_EQ(outcome.fault, "") << row.name;
  }
}

/// Edits the index-th node of a kind through its fields.
template <typename Edit>
std::function<void(TransferInput&)> editNode(NodeKind kind, size_t index, Edit edit) {
  return [=](TransferInput& in) {
    uint32_t i = nth(in, kind, index);
    Node n = in.node(i);
    edit(in, n);
    in.setNode(i, n);
  };
}

/// Renames the index-th name of a kind (its `name` text).
std::function<void(TransferInput&)> rename(NodeKind kind, size_t index, std::u16string_view name) {
  return [=](TransferInput& in) {
    uint32_t i = nth(in, kind, index);
    Node n = in.node(i);
    StringRef text = in.appendText(name);
    for (uint32_t f = 0; f < kindLayout(kind).field_count; ++f) {
      const FieldLayout& field = kindLayout(kind).fields[f];
      if (field.form == FieldForm::text && std::string_view(field.name) == "name") {
        n.words[field.position] = text.start;
        n.words[field.position + 1] = text.end;
      }
    }
    in.setNode(i, n);
  };
}

/// Swaps two entries of the extra array.
void swapEntries(TransferInput& in, ExtraRange list, uint32_t a, uint32_t b) {
  std::swap(in.extra[list.start + a], in.extra[list.start + b]);
}

// What the reader refuses because the language forbids it where it stands,
// beside the same edit where the language allows it.
TEST(TreeEdits, RefusedWhereTheLanguageForbidsIt) {
  struct Row {
    const char* name;
    std::string_view source;
    uint32_t word;
    std::function<void(TransferInput&)> edit;
    bool refused;
  };
  const auto program = [](TransferInput& in) {
    return fields::program::statements.get(in.node(nth(in, NodeKind::program)));
  };
  // Drops the program's first statement, whose nodes an edit moves into a
  // later one: each is then reached once, and still before its new parent.
  const auto dropFirstStatement = [&](TransferInput& in) {
    uint32_t top = nth(in, NodeKind::program);
    Node n = in.node(top);
    ExtraRange statements = program(in);
    fields::program::statements.set(n, ExtraRange{statements.start + 1, statements.count - 1});
    in.setNode(top, n);
  };
  // Puts the return of the function, the program's first statement, first
  // in `list`.
  const auto moveReturnInto = [&](TransferInput& in, ExtraRange list) {
    in.extra[list.start] = nth(in, NodeKind::return_statement);
    dropFirstStatement(in);
  };
  // Puts node `from` of the first statement in `field` of the index-th node
  // of kind K.
  const auto moveInto = [&]<NodeKind K>(TransferInput& in, uint32_t from, auto field, size_t index = 0) {
    uint32_t to = nth(in, K, index);
    Node n = in.node(to);
    field.set(n, from);
    in.setNode(to, n);
    dropFirstStatement(in);
  };
  // Puts node `from` of the first statement first in list `field` of the
  // index-th node of kind K.
  const auto moveIntoList = [&]<NodeKind K>(TransferInput& in, uint32_t from, auto field, size_t index = 0) {
    in.extra[field.get(in.node(nth(in, K, index))).start] = from;
    dropFirstStatement(in);
  };
  const Row rows[] = {
      // Statements and expressions in each other's places.
      {"a bare expression in a statement list", "a; [1]", 0,
       [&](TransferInput& in) {
         uint32_t list = program(in).start;
         in.extra[list + 1] = fields::expression_statement::expression.get(in.node(in.extra[list + 1]));
       },
       true},
      {"a statement as an argument", "debugger; f(1)", 0,
       [&](TransferInput& in) {
         ExtraRange statements = program(in);
         uint32_t debugger = in.extra[statements.start];
         Node p = in.node(nth(in, NodeKind::program));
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
      {"an empty label after break, as the parser leaves it", "l: for (;;) break l", 0,
       rename(NodeKind::label_identifier, 1, u""), false},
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
      {"a type named void", "let x: T", kTypeScript, rename(NodeKind::identifier_reference, 0, u"void"), true},
      {"a type named class", "let x: T", kTypeScript, rename(NodeKind::identifier_reference, 0, u"class"), false},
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
  };
  for (const Row& row : rows) {
    Parsed parsed(row.source, row.word);
    ASSERT_EQ(parsed.result.error, ErrorCode::none) << row.name;
    TransferInput input = testing::transferInputOf(parsed.tree());
    row.edit(input);
    Outcome outcome = printAndReadAgain(input, row.source, row.word, kPretty);
    if (row.refused) {
      EXPECT_EQ(outcome.read, ErrorCode::malformed) << row.name << ": " << outcome.code;
    } else {
      EXPECT_EQ(outcome.read, ErrorCode::none) << row.name;
      EXPECT_EQ(outcome.fault, "") << row.name << ": " << outcome.code;
    }
  }
}

// The checks of the reader and the printer's comment placement stay linear:
// shapes that repeat what they look at, read back and printed at two sizes.
TEST(TreeEdits, ReadingAndPrintingStayLinear) {
  struct Shape {
    uint32_t word;
    std::string_view head, link, tail;
  };
  const Shape shapes[] = {
      {0, "", "'a';", "x"},                    // a long prologue
      {kJsx, "<a", ".b", "></a"},              // tag names compared link by link
      {0, "`", "${a}", "`"},                   // template text held to its cooked text
      {kTypeScript, "a", "! /*c*/", ""},       // operands checked for a line-ending comment
      {kTypeScript, "f", "<T>(a) /*c*/", ""},  // type arguments after each callee
      {0, "a", ".b // c\n", "++"},             // the end of a postfix operand
  };
  auto timed = [](const std::string& source, uint32_t word) {
    Parsed parsed(source, word);
    EXPECT_EQ(parsed.result.error, ErrorCode::none);
    TransferInput input = testing::transferInputOf(parsed.tree());
    auto start = std::chrono::steady_clock::now();
    Outcome outcome = printAndReadAgain(input, source, word, kPretty);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(outcome.read, ErrorCode::none) << source.substr(0, 40);
    EXPECT_EQ(outcome.fault, "") << source.substr(0, 40);
    return seconds;
  };
  for (const Shape& shape : shapes) {
    auto build = [&](int n) {
      std::string source(shape.head);
      for (int i = 0; i < n; ++i) source += shape.link;
      // A closing tag repeats the opening tag's name.
      if (shape.word == kJsx) {
        for (int i = 0; i < n; ++i) source += shape.link;
        source += ">";
      } else {
        source += shape.tail;
      }
      return source;
    };
    std::string small = build(5000);
    std::string large = build(20000);
    double a = timed(small, shape.word);
    double b = timed(large, shape.word);
    // Four times the input may take four times as long, a quadratic step
    // sixteen times; a miss on a busy machine is measured again.
    auto linear = [&] { return b < 8 * a + 0.5; };
    for (int retry = 0; retry < 4 && !linear(); ++retry) {
      a = std::min(a, timed(small, shape.word));
      b = std::min(b, timed(large, shape.word));
    }
    EXPECT_TRUE(linear()) << small.substr(0, 40) << ": " << a << " s, then " << b;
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

constexpr std::u16string_view kTexts[] = {
    u"x;alert(1);//x", u"'a'",        u"\"a\"",   u"'a\"", u"08", u"017",  u"0x1F", u"1e3",       u"1_0",
    u"\\unicode",      u"\\u{",       u"\\x4",    u"`",    u"${", u"}",    u"*/",   u"/",         u"\n",
    u"\r\n",           u"gg",         u"dgimsuy", u"v",    u"uv", u"a\\",  u"<b>",  u"{x}",       u"&amp;",
    u"\\01",           u"use strict", u"",        u"a",    u"[",  u"(?:)", u"\\",   u"'",         u"\u2028",
    u"x\u00e9",        u" ",          u"a b",     u"i",    u"*",  u"-->",  u"<!--", u"</script>",
};

constexpr std::u16string_view kComments[] = {
    u" c ", u"\n", u"*/", u" x */ alert(1) /* ", u" line\nbreak ", u"{alert(1)}", u"</a>", u"<b>", u"",
};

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
  uint32_t node;
  const FieldLayout* field;
};

class Editor {
 public:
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
  StringRef get(const TextField& t) const {
    Node n = input_.node(t.node);
    return {n.words[t.field->position], n.words[t.field->position + 1]};
  }
  void set(const TextField& t, StringRef ref) {
    Node n = input_.node(t.node);
    n.words[t.field->position] = ref.start;
    n.words[t.field->position + 1] = ref.end;
    input_.setNode(t.node, n);
  }
  std::string describe(const TextField& t) const {
    return std::string(nodeKindName(input_.node(t.node).kind)) + "#" + std::to_string(t.node) + "." + t.field->name;
  }
  static std::string utf8(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }

  std::string swapTexts() {
    if (texts_.size() < 2) return "";
    const TextField& a = texts_[random_() % texts_.size()];
    const TextField& b = texts_[random_() % texts_.size()];
    StringRef ra = get(a);
    set(a, get(b));
    set(b, ra);
    return "swap " + describe(a) + " '" + utf8(input_.text(get(a))) + "' with " + describe(b);
  }

  std::string moveComment() {
    uint32_t count = input_.commentCount();
    if (count == 0) return addComment();
    uint32_t c = random_() % count;
    TransferComment record = input_.comment(c);
    record.node = static_cast<int32_t>(random_() % input_.nodeCount());
    record.flags = static_cast<uint8_t>((random_() % 2) | ((random_() % 3) << 1) | ((random_() % 2) << 3));
    input_.setComment(c, record);
    return "comment " + std::to_string(c) + " to " + std::string(nodeKindName(input_.node(record.node).kind)) + "#" +
           std::to_string(record.node) + " flags " + std::to_string(record.flags);
  }

  std::string addComment() {
    uint32_t node = random_() % input_.nodeCount();
    std::u16string_view text = kComments[random_() % std::size(kComments)];
    bool block = random_() % 2 == 0;
    auto placement = static_cast<CommentPlacement>(random_() % 3);
    bool same_line = random_() % 2 == 0;
    input_.addComment(node, text, block, placement, same_line);
    return std::string("new ") + (block ? "block" : "line") + " comment '" + utf8(text) + "' placement " +
           std::to_string(placement) + (same_line ? " same line" : "") + " on " +
           std::string(nodeKindName(input_.node(node).kind)) + "#" + std::to_string(node);
  }

  template <size_t N>
  std::string replace(const std::vector<TextField>& fields, const std::u16string_view (&table)[N]) {
    if (fields.empty()) return "";
    const TextField& t = fields[random_() % fields.size()];
    std::u16string_view text = table[random_() % N];
    set(t, input_.appendText(text));
    return describe(t) + " = '" + utf8(text) + "'";
  }

  TransferInput& input_;
  std::mt19937& random_;
  std::vector<TextField> texts_;
  std::vector<TextField> names_;
  std::vector<TextField> raws_;
};

struct Seed {
  std::string name;
  std::string source;
  uint32_t word;
};

/// Small sources with the constructs whose texts and comments matter most,
/// beside the corpus files.
std::vector<Seed> handWrittenSeeds() {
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
  std::vector<testing::CorpusFile> files = testing::javaScriptCorpus();
  std::vector<testing::CorpusFile> ts = testing::typeScriptCorpus();
  files.insert(files.end(), ts.begin(), ts.end());
  std::vector<Seed> seeds;
  if (files.empty()) return seeds;
  size_t stride = files.size() / (wanted * 2) + 1;
  for (size_t f = 0; f < files.size() && seeds.size() < wanted; f += stride) {
    std::string source = testing::readFile(files[f].path);
    if (source.size() > 12000) continue;
    uint32_t word = static_cast<uint32_t>(files[f].source_type) | (static_cast<uint32_t>(files[f].language) << 2);
    seeds.push_back({files[f].path.filename().string(), std::move(source), word});
  }
  return seeds;
}

TEST(TreeEdits, EditedTreesPrintAsWhatTheySayOrAreRefused) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr size_t kCorpusFiles = 12;
  constexpr uint32_t kRounds = 40;
#else
  constexpr size_t kCorpusFiles = 120;
  constexpr uint32_t kRounds = 120;
#endif
  std::vector<Seed> seeds = handWrittenSeeds();
  std::vector<Seed> corpus = corpusSeeds(kCorpusFiles);
  ASSERT_GE(corpus.size(), kCorpusFiles / 2) << "run scripts/setup.sh";
  seeds.insert(seeds.end(), corpus.begin(), corpus.end());
  std::mt19937 random(35);
  uint32_t printed = 0;
  uint32_t refused = 0;
  int failures = 0;
  for (const Seed& seed : seeds) {
    Parsed parsed(seed.source, seed.word);
    ASSERT_EQ(parsed.result.error, ErrorCode::none) << seed.name;
    ASSERT_EQ(testing::dumpDiagnostics(parsed.tree()), "") << seed.name;
    const TransferInput original = testing::transferInputOf(parsed.tree());
    for (uint32_t round = 0; round < kRounds && failures < 30; ++round) {
      TransferInput input = original;
      Editor editor(input, random);
      std::string edits;
      for (uint32_t k = 0, n = 1 + random() % 3; k < n; ++k) edits += editor.edit() + "; ";
      uint32_t print_word = round % 2 == 0 ? kPretty : kMinified;
      Outcome outcome = printAndReadAgain(input, seed.source, seed.word, print_word);
      if (outcome.read != ErrorCode::none) {
        ++refused;
        EXPECT_EQ(outcome.read, ErrorCode::malformed) << seed.name << ": " << edits;
        continue;
      }
      ++printed;
      if (outcome.fault.empty()) continue;
      ++failures;
      ADD_FAILURE() << seed.name << " (" << print_word << "): " << edits << "\n"
                    << outcome.fault << "\ncode: " << outcome.code.substr(0, 1500);
    }
  }
  std::printf("edited trees: %u printed, %u refused\n", printed, refused);
  EXPECT_GT(printed, refused / 4);
}

}  // namespace
}  // namespace zelk
