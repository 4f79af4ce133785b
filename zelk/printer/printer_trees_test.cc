// The printer on trees a parse does not produce: nested past the limit,
// texts that would end their token early (trees handed back from
// JavaScript), unusual roots; and out of memory at every allocation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/failure_injection.h"
#include "zelk/testing/print_cases.h"
#include "zelk/testing/tree_builder.h"

namespace zelk {
namespace {

using testing::TreeBuilder;

constexpr uint32_t kMinified = print_minify_whitespace;

struct Printed {
  std::string code;
  std::vector<Diagnostic> diagnostics;
};

Printed print(const Tree& tree, NodeIndex root, uint32_t word) {
  PrintOptions options;
  EXPECT_EQ(testing::decodePrintOptions(word, &options), ErrorCode::none);
  PrintOutput out;
  Printed printed;
  EXPECT_EQ(printTree(out, heapAllocator(), tree, root, options), ErrorCode::none);
  printed.code = out.code;
  printed.diagnostics.assign(out.diagnostics, out.diagnostics + out.diagnostic_count);
  releasePrintOutput(out);
  return printed;
}

NodeIndex stringLiteral(TreeBuilder& b, std::string_view value, std::string_view raw) {
  Node n = makeNode(NodeKind::string_literal);
  fields::string_literal::value.set(n, b.text(value));
  fields::string_literal::raw.set(n, b.text(raw));
  return b.add(n);
}

NodeIndex identifier(TreeBuilder& b, std::string_view name) {
  Node n = makeNode(NodeKind::identifier_reference);
  fields::identifier_reference::name.set(n, b.text(name));
  return b.add(n);
}

NodeIndex statement(TreeBuilder& b, NodeIndex expression) {
  Node n = makeNode(NodeKind::expression_statement);
  fields::expression_statement::expression.set(n, expression);
  return b.add(n);
}

NodeIndex program(TreeBuilder& b, std::initializer_list<uint32_t> statements) {
  Node n = makeNode(NodeKind::program);
  fields::program::statements.set(n, b.list(statements));
  NodeIndex root = b.add(n);
  b.tree().root = root;
  return root;
}

/// A chain of `count` "!" nodes over `a`, each with a span of its own.
NodeIndex unaryChain(TreeBuilder& b, uint32_t count) {
  NodeIndex inner = identifier(b, "a");
  for (uint32_t i = 0; i < count; ++i) {
    Node n = makeNode(NodeKind::unary_expression);
    fields::unary_expression::argument.set(n, inner);
    fields::unary_expression::operator_.set(n, UnaryOperator::bang);
    inner = b.add(n, Span{i, i + 1});
  }
  return inner;
}

TEST(PrintNesting, ANodeAtTheLimitIsLeftOutWithOneDiagnostic) {
  // program (depth 1) > statement (2) > unary nodes (3, 4, ...): the node
  // entered at depth 2048 is the 2047th from the top.
  for (uint32_t count : {2046u, 2047u, 3000u}) {
    TreeBuilder b;
    NodeIndex chain = unaryChain(b, count);
    NodeIndex second = statement(b, identifier(b, "b"));
    program(b, {statement(b, chain), second});
    Printed printed = print(b.tree(), b.tree().root, kMinified);
    if (count == 2046) {
      EXPECT_TRUE(printed.diagnostics.empty());
      EXPECT_EQ(printed.code, std::string(2046, '!') + "a;b");
      continue;
    }
    ASSERT_EQ(printed.diagnostics.size(), 1u) << count;
    EXPECT_EQ(printed.diagnostics[0].message, "Code is nested too deeply to print");
    // The 2047th from the top is node count - 2047 of the chain.
    uint32_t cut = count - 2047;
    EXPECT_EQ(printed.diagnostics[0].span, (Span{cut, cut + 1}));
    // Everything above it prints, and so does the next statement.
    EXPECT_EQ(printed.code, std::string(2046, '!') + ";b") << count;
  }
}

TEST(PrintNesting, DeepButAllowedNestingPrintsCompletely) {
  // The parser's own limit keeps parsed trees far from the printer's.
  std::string source;
  for (int i = 0; i < 250; ++i) source += "{";
  source += "a";
  for (int i = 0; i < 250; ++i) source += "}";
  testing::expectPrinted(source, source, kMinified);
}

TEST(PrintRoots, ParameterListsAndEmptyTreesPrintNothing) {
  ParseOptions options;
  const char* source = "function f(a, b) {}";
  ParseResult result;
  parseProgram(result, heapAllocator(), source, std::strlen(source), options);
  ASSERT_EQ(result.error, ErrorCode::none);
  uint32_t roots = 0;
  for (NodeIndex i = 0; i < result.tree.nodes.count; ++i) {
    NodeKind kind = kindAt(result.tree, i);
    if (kind != NodeKind::formal_parameters && kind != NodeKind::formal_parameter) continue;
    Printed printed = print(result.tree, i, 0);
    EXPECT_EQ(printed.code, "");
    EXPECT_TRUE(printed.diagnostics.empty());
    ++roots;
  }
  EXPECT_EQ(roots, 3u);
  EXPECT_EQ(print(result.tree, node_none, 0).code, "");
  releaseTree(result.tree);
}

TEST(PrintRoots, AnyStatementOrExpression) {
  TreeBuilder b;
  NodeIndex a = identifier(b, "a");
  NodeIndex s = statement(b, a);
  EXPECT_EQ(print(b.tree(), a, 0).code, "a");
  EXPECT_EQ(print(b.tree(), s, 0).code, "a;");
  EXPECT_EQ(print(b.tree(), s, kMinified).code, "a");
}

TEST(PrintRoots, DecoratorsWithOptionalLinksStandInParentheses) {
  // A tree from JavaScript may mark a link optional with no chain node
  // around it; "@a?.b" does not parse, whichever link is optional.
  struct Case {
    bool inner_optional;  // a?.b
    bool call;            // ...()
    bool call_optional;   // ...?.()
    bool outer;           // ... .c
    bool minify_syntax;   // the name as a computed string, a["b"]
    std::string_view expected;
  };
  const Case cases[] = {
      {false, false, false, false, false, "@a.b"},    {true, false, false, false, false, "@(a?.b)"},
      {true, true, false, false, false, "@(a?.b())"}, {false, true, true, false, false, "@(a.b?.())"},
      {false, true, false, false, false, "@a.b()"},   {true, false, false, true, false, "@(a?.b.c)"},
      {false, false, false, false, true, "@a.b"},     {true, false, false, false, true, "@(a?.b)"},
  };
  for (const Case& c : cases) {
    TreeBuilder b;
    NodeIndex name =
        c.minify_syntax ? stringLiteral(b, "b", "'b'") : b.add(draft::identifier_name{.name = b.text("b")});
    NodeIndex e = b.add(draft::member_expression{
        .object = identifier(b, "a"), .property = name, .computed = c.minify_syntax, .optional = c.inner_optional});
    if (c.outer) {
      e = b.add(draft::member_expression{.object = e, .property = b.add(draft::identifier_name{.name = b.text("c")})});
    }
    if (c.call) e = b.add(draft::call_expression{.callee = e, .optional = c.call_optional});
    NodeIndex decorator = b.add(draft::decorator{.expression = e});
    uint32_t word = kMinified | (c.minify_syntax ? print_minify_syntax : 0);
    EXPECT_EQ(print(b.tree(), decorator, word).code, c.expected) << c.expected;
  }
}

// An if with an else whose consequent ends in an if without one, under
// labels and loops: no source parses to it (the else would bind to the inner
// if), so the consequent goes in braces.
TEST(PrintRoots, AnElseAfterAnInnerIfWithoutOneGetsBraces) {
  struct Case {
    const char* shape;
    std::string_view pretty;
    std::string_view minified;
  };
  const Case cases[] = {
      {"l: if (b) c;", "if (a) {\n  l: if (b) c;\n} else d;", "if(a){l:if(b)c}else d"},
      {"l: m: if (b) c;", "if (a) {\n  l: m: if (b) c;\n} else d;", "if(a){l:m:if(b)c}else d"},
      {"l: while (x) if (b) c;", "if (a) {\n  l: while (x) if (b) c;\n} else d;", "if(a){l:while(x)if(b)c}else d"},
      {"while (x) l: if (b) c;", "if (a) {\n  while (x) l: if (b) c;\n} else d;", "if(a){while(x)l:if(b)c}else d"},
      // Ends in an if that has its own else, or in no if: nothing to add.
      {"l: if (b) c; else e;", "if (a) l: if (b) c; else e; else d;", "if(a)l:if(b)c;else e;else d"},
      {"l: while (x) c;", "if (a) l: while (x) c; else d;", "if(a)l:while(x)c;else d"},
  };
  for (const Case& c : cases) {
    TreeBuilder b;
    const std::string_view shape = c.shape;
    auto label = [&](std::string_view name, NodeIndex body) {
      NodeIndex id = b.add(draft::label_identifier{.name = b.text(name)});
      return b.add(draft::labeled_statement{.label = id, .body = body});
    };
    auto whileLoop = [&](NodeIndex body) {
      return b.add(draft::while_statement{.test = identifier(b, "x"), .body = body});
    };
    NodeIndex inner_alternate = shape.ends_with("else e;") ? statement(b, identifier(b, "e")) : node_none;
    NodeIndex inner = shape.find("if (b)") == std::string_view::npos
                          ? statement(b, identifier(b, "c"))
                          : b.add(draft::if_statement{.test = identifier(b, "b"),
                                                      .consequent = statement(b, identifier(b, "c")),
                                                      .alternate = inner_alternate});
    NodeIndex consequent = inner;
    if (shape.starts_with("l: m:")) {
      consequent = label("l", label("m", inner));
    } else if (shape.starts_with("l: while")) {
      consequent = label("l", whileLoop(inner));
    } else if (shape.starts_with("while")) {
      consequent = whileLoop(label("l", inner));
    } else {
      consequent = label("l", inner);
    }
    NodeIndex outer = b.add(draft::if_statement{
        .test = identifier(b, "a"), .consequent = consequent, .alternate = statement(b, identifier(b, "d"))});
    EXPECT_EQ(print(b.tree(), outer, printIndent(2)).code, c.pretty) << c.shape;
    EXPECT_EQ(print(b.tree(), outer, kMinified).code, c.minified) << c.shape;
  }
}

// Texts of a tree from outside that would end their token early are
// escaped; each result reads back as one token.
TEST(PrintEscaping, DirectiveTextThatDiffersFromItsRawText) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      {"use strict", "\"use strict\""},
      {"a\"b", "'a\"b'"},
      {"a\"b'c\\", "'a\"b\\'c\\\\'"},
      {"a\\\"b", "'a\\\"b'"},
      {"a\nb\rc", "\"a\\nb\\rc\""},
      {"\\", "\"\\\\\""},
      // Line continuations: a backslash before CR LF, CR or LF.
      {"a\\\r\nb", "\"a\\\r\nb\""},
      {"a\\\rb", "\"a\\\rb\""},
      {"a\\\nb", "\"a\\\nb\""},
  };
  for (const Case& c : cases) {
    TreeBuilder b;
    NodeIndex literal = stringLiteral(b, "x", "'x'");
    Node d = makeNode(NodeKind::directive);
    fields::directive::expression.set(d, literal);
    fields::directive::text.set(d, b.text(c.text));
    program(b, {b.add(d)});
    EXPECT_EQ(print(b.tree(), b.tree().root, kMinified).code, c.expected) << c.text;
  }
}

TEST(PrintEscaping, TemplateText) {
  struct Case {
    std::string_view cooked;
    std::string_view raw;
    std::string_view expected;
  };
  const Case cases[] = {
      // Raw text as written; a bare backtick, "${" or final backslash escaped.
      {"", "a`b${c\\", "`a\\`b\\${c\\\\`"},
      {"", "a\\`b\\${c\\\\", "`a\\`b\\${c\\\\`"},
      {"", "$ {}$", "`$ {}$`"},
      // Without raw text, the cooked text escaped for a template.
      {std::string_view("a`b${c\\d\re\0"
                        "1\n",
                        13),
       "", "`a\\`b\\${c\\\\d\\re\\x001\n`"},
      {"\xed\xa0\x80", "", "`\\ud800`"},
  };
  for (const Case& c : cases) {
    TreeBuilder b;
    Node element = makeNode(NodeKind::template_element);
    fields::template_element::cooked.set(element, b.text(c.cooked));
    fields::template_element::raw.set(element, b.text(c.raw));
    NodeIndex e = b.add(element);
    Node t = makeNode(NodeKind::template_literal);
    fields::template_literal::quasis.set(t, b.list({e}));
    program(b, {statement(b, b.add(t))});
    EXPECT_EQ(print(b.tree(), b.tree().root, kMinified).code, c.expected) << c.raw;
  }
}

TEST(PrintEscaping, RegularExpressionPatterns) {
  struct Case {
    std::string_view pattern;
    std::string_view expected;
  };
  const Case cases[] = {
      {"", "/(?:)/g"},     {"a[/]\\/b", "/a[/]\\/b/g"}, {"a/b", "/a\\/b/g"}, {"a\nb\\\nc", "/a\\nb\\nc/g"},
      {"a\\", "/a\\\\/g"}, {"[\\]/]", "/[\\]/]/g"},
  };
  for (const Case& c : cases) {
    TreeBuilder b;
    Node r = makeNode(NodeKind::regexp_literal);
    fields::regexp_literal::pattern.set(r, b.text(c.pattern));
    fields::regexp_literal::flags.set(r, b.text("g"));
    program(b, {statement(b, b.add(r))});
    EXPECT_EQ(print(b.tree(), b.tree().root, kMinified).code, c.expected) << c.pattern;
  }
}

TEST(PrintEscaping, StringValues) {
  TreeBuilder b;
  program(b, {statement(b, stringLiteral(b, "a'\"\\\n\r\xe2\x80\xa8\xed\xbf\xbf", "''"))});
  // First in the program, the string statement is parenthesized.
  EXPECT_EQ(print(b.tree(), b.tree().root, kMinified).code, "('a\\'\"\\\\\\n\\r\xe2\x80\xa8\\udfff')");
}

/// A program of one template whose only element has these texts.
void templateProgram(TreeBuilder& b, std::string_view cooked, std::string_view raw) {
  Node element = makeNode(NodeKind::template_element);
  fields::template_element::cooked.set(element, b.text(cooked));
  fields::template_element::raw.set(element, b.text(raw));
  fields::template_element::tail.set(element, true);
  NodeIndex e = b.add(element);
  Node t = makeNode(NodeKind::template_literal);
  fields::template_literal::quasis.set(t, b.list({e}));
  program(b, {statement(b, b.add(t))});
}

// Without a source map, string and template texts are scanned 16 bytes at a
// time and laid down in one run; with one, piece by piece as each write
// counts positions. Every escape, at every place around the blocks' edges
// and at the end of the text, must come out as the piece-by-piece writes
// make it; the tree has no source, so the output also grows from nothing.
TEST(PrintEscaping, TextsAcrossBlockEdgesPrintAsPieceByPiece) {
  const std::string_view pieces[] = {
      std::string_view("\0", 1),
      std::string_view("\0"
                       "7",
                       2),
      "\x01\x07\b\t\n\v\f\r\x0e",
      "\\",
      "'",
      "\"",
      "`",
      "${",
      "$",
      "\r\n",
      "\\`",
      "</script>",
      "</ScRiPt/",
      "<!--",
      "-->",
      "\xed\xa0\x80",  // a lone surrogate in its three-byte form
      "\xed\x9f\xbf",  // U+D7FF, which is not one
      "\xe2\x80\xa8",
      "\xc3\xa9",
      "\xf0\x9f\x98\x80",
  };
  const uint32_t words[] = {kMinified, kMinified | print_minify_syntax,
                            kMinified | printQuotes(QuoteStyle::fewest_escapes),
                            kMinified | print_minify_syntax | printQuotes(QuoteStyle::single_quotes)};
  auto expectSame = [&](TreeBuilder& b, const std::string& label) {
    for (uint32_t word : words) {
      std::string pieces_written = print(b.tree(), b.tree().root, word | print_source_map).code;
      EXPECT_EQ(print(b.tree(), b.tree().root, word).code, pieces_written) << label << " word " << word;
    }
  };
  for (std::string_view piece : pieces) {
    for (size_t before = 0; before <= 34; ++before) {
      for (size_t after : {size_t{0}, size_t{1}, size_t{15}, size_t{17}}) {
        std::string text = std::string(before, 'a') + std::string(piece) + std::string(after, 'b');
        std::string label =
            "piece " + std::to_string(&piece - pieces) + " at " + std::to_string(before) + "+" + std::to_string(after);
        {
          TreeBuilder b;
          program(b, {statement(b, b.add(draft::sequence_expression{
                                       .expressions = b.list({identifier(b, "x"), stringLiteral(b, text, "''")})}))});
          expectSame(b, "string " + label);
        }
        {
          TreeBuilder b;
          templateProgram(b, text, "");
          expectSame(b, "cooked " + label);
        }
        if (piece != "\\" && piece != "`" && piece != "${") {
          TreeBuilder b;
          templateProgram(b, "", text);
          expectSame(b, "raw " + label);
        }
      }
    }
  }
  // A long text of escapes grows the output several times within one run.
  std::string many;
  for (int i = 0; i < 20000; ++i) many += i % 3 == 0 ? std::string_view("\xed\xb0\x80") : std::string_view("\n\0", 2);
  TreeBuilder b;
  program(b, {statement(b, b.add(draft::sequence_expression{
                               .expressions = b.list({identifier(b, "x"), stringLiteral(b, many, "''")})}))});
  expectSame(b, "many escapes");
}

/// Parses `source` with the options, or prints the tree back to text.
ParseResult parsed(std::string_view source, Language language) {
  ParseOptions options;
  options.language = language;
  ParseResult result;
  parseProgram(result, heapAllocator(), source.data(), source.size(), options);
  EXPECT_EQ(result.error, ErrorCode::none);
  EXPECT_EQ(result.tree.diagnostics.length, 0u) << source;
  return result;
}

Node* firstOf(Tree& tree, NodeKind kind) {
  for (NodeIndex i = 0; i < tree.nodes.count; ++i) {
    if (tree.nodes.nodes[i].kind == kind) return &tree.nodes.nodes[i];
  }
  return nullptr;
}

/// A pattern with its "\u2028" and "\u2029" escapes as the characters
/// they match; the other escapes stay as written.
std::string unescapeLineSeparators(std::string_view pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    std::string_view rest = pattern.substr(i);
    if (rest.starts_with("\\u2028") || rest.starts_with("\\u2029")) {
      out += rest[5] == '8' ? "\xe2\x80\xa8" : "\xe2\x80\xa9";
      i += 5;
    } else {
      if (rest[0] == '\\' && rest.size() > 1) out += pattern[i++];
      out += pattern[i];
    }
  }
  return out;
}

// U+2028 and U+2029 in every text that a tree from outside can put them in.
// Each place writes them its own way (as they are in strings, templates and
// JSX text, escaped in a pattern, where no line end may stand); read back,
// each must be the character it was, not the other one.
TEST(PrintEscaping, LineSeparatorsKeepTheirMeaningInEveryText) {
  struct Place {
    const char* what;
    const char* source;
    Language language;
    NodeKind kind;
    void (*set)(Node& n, StringRef text);
    std::string (*read)(const Tree& tree, const Node& n);
  };
  const Place places[] = {
      {"pattern", "/a/", Language::js, NodeKind::regexp_literal,
       [](Node& n, StringRef t) { fields::regexp_literal::pattern.set(n, t); },
       [](const Tree& tree, const Node& n) {
         return unescapeLineSeparators(textOf(tree, fields::regexp_literal::pattern.get(n)));
       }},
      {"string", "x = 'a'", Language::js, NodeKind::string_literal,
       [](Node& n, StringRef t) { fields::string_literal::value.set(n, t); },
       [](const Tree& tree, const Node& n) { return std::string(textOf(tree, fields::string_literal::value.get(n))); }},
      {"template text", "x = `a`", Language::js, NodeKind::template_element,
       [](Node& n, StringRef t) {
         fields::template_element::cooked.set(n, t);
         fields::template_element::raw.set(n, t);
       },
       [](const Tree& tree, const Node& n) {
         return std::string(textOf(tree, fields::template_element::cooked.get(n)));
       }},
      {"template value without raw text", "x = `a`", Language::js, NodeKind::template_element,
       [](Node& n, StringRef t) {
         fields::template_element::cooked.set(n, t);
         fields::template_element::raw.set(n, StringRef{0, 0});
       },
       [](const Tree& tree, const Node& n) {
         return std::string(textOf(tree, fields::template_element::cooked.get(n)));
       }},
      {"tagged template text", "x = t`a`", Language::js, NodeKind::template_element,
       [](Node& n, StringRef t) {
         fields::template_element::cooked.set(n, t);
         fields::template_element::raw.set(n, t);
       },
       [](const Tree& tree, const Node& n) { return std::string(textOf(tree, fields::template_element::raw.get(n))); }},
      {"JSX text", "<a>a</a>", Language::jsx, NodeKind::jsx_text,
       [](Node& n, StringRef t) {
         fields::jsx_text::value.set(n, t);
         fields::jsx_text::raw.set(n, t);
       },
       [](const Tree& tree, const Node& n) { return std::string(textOf(tree, fields::jsx_text::value.get(n))); }},
      {"JSX text whose raw text differs", "<a>a</a>", Language::jsx, NodeKind::jsx_text,
       [](Node& n, StringRef t) { fields::jsx_text::value.set(n, t); },
       [](const Tree& tree, const Node& n) { return std::string(textOf(tree, fields::jsx_text::value.get(n))); }},
      {"JSX attribute string", "<a b='a'/>", Language::jsx, NodeKind::string_literal,
       [](Node& n, StringRef t) { fields::string_literal::value.set(n, t); },
       [](const Tree& tree, const Node& n) { return std::string(textOf(tree, fields::string_literal::value.get(n))); }},
  };
  for (std::string_view separator : {"\xe2\x80\xa8", "\xe2\x80\xa9"}) {
    std::string text = "a" + std::string(separator) + "b" + std::string(separator);
    for (const Place& place : places) {
      for (uint32_t word : {printIndent(2), kMinified, kMinified | print_minify_syntax}) {
        ParseResult source = parsed(place.source, place.language);
        StringResult interned = internString(source.tree, text);
        ASSERT_EQ(interned.error, ErrorCode::none);
        place.set(*firstOf(source.tree, place.kind), interned.ref);
        std::string code = print(source.tree, source.tree.root, word).code;
        releaseTree(source.tree);
        ParseResult back = parsed(code, place.language);
        const Node* node = firstOf(back.tree, place.kind);
        ASSERT_NE(node, nullptr) << place.what << ": " << code;
        EXPECT_EQ(place.read(back.tree, *node), text) << place.what << ", print word " << word << ": " << code;
        releaseTree(back.tree);
      }
    }
  }
}

// A line comment after an arrow's return type, which only a tree from
// outside can hold there: the type is wrapped so that "=>" stays on its
// line, and wrapped twice where "(T) =>" would read as a function type.
TEST(PrintEscaping, LineCommentAfterAnArrowsReturnType) {
  struct Case {
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      // No line may end before "=>": the comment follows it.
      {"f = (a): T => a", "f = (a): T => // c\na;"},
      {"f = (a): { b: T } => a", "f = (a): {\n  b: T;\n} => // c\na;"},
      {"f = (a): [T] => a", "f = (a): [T] => // c\na;"},
      {"f = (a): A.B => a", "f = (a): A.B => // c\na;"},
      {"f = (a): T[] => a", "f = (a): T[] => // c\na;"},
  };
  for (const Case& c : cases) {
    ParseResult source = parsed(c.source, Language::ts);
    Tree& tree = source.tree;
    NodeIndex annotation = fields::arrow_function::ret.get(*firstOf(tree, NodeKind::arrow_function));
    NodeIndex type = fields::ts_type_annotation::type.get(tree.nodes.nodes[annotation]);
    NodeKind kind = tree.nodes.nodes[type].kind;
    static Comment comment;
    comment = Comment{};
    comment.kind = comment_line;
    comment.placement = placement_trailing;
    comment.same_line = 1;
    StringRef text = internString(tree, " c").ref;
    comment.text_start = text.start;
    comment.text_end = text.end;
    tree.comments = &comment;
    tree.comment_count = 1;
    ASSERT_EQ(storeCommentAttachment(tree.attachments, tree.arena, type, 0), ErrorCode::none);
    std::string code = print(tree, tree.root, printIndent(2) | print_all_comments).code;
    EXPECT_EQ(code, c.expected);
    tree.comments = nullptr;
    tree.comment_count = 0;
    releaseTree(tree);
    // Read back, the return type is still the type it was.
    ParseResult back = parsed(code, Language::ts);
    NodeIndex back_annotation = fields::arrow_function::ret.get(*firstOf(back.tree, NodeKind::arrow_function));
    ASSERT_NE(back_annotation, node_none) << code;
    EXPECT_EQ(back.tree.nodes.nodes[fields::ts_type_annotation::type.get(back.tree.nodes.nodes[back_annotation])].kind,
              kind)
        << code;
    releaseTree(back.tree);
  }
}

TEST(PrintEscaping, CommentTexts) {
  TreeBuilder b;
  NodeIndex x = statement(b, identifier(b, "x"));
  NodeIndex y = statement(b, identifier(b, "y"));
  program(b, {x, y});
  Tree& tree = b.tree();
  // A line comment holding a line end and a block comment holding "*/".
  static Comment comments[2];
  comments[0] = Comment{};
  comments[0].kind = comment_line;
  comments[0].placement = placement_trailing;
  comments[0].same_line = 1;
  StringRef line = b.text(
      " a\nb\xe2\x80\xa8"
      "c");
  comments[0].text_start = line.start;
  comments[0].text_end = line.end;
  comments[1] = Comment{};
  comments[1].kind = comment_block;
  comments[1].placement = placement_leading;
  comments[1].same_line = 1;
  StringRef block = b.text(" a */ b ");
  comments[1].text_start = block.start;
  comments[1].text_end = block.end;
  tree.comments = comments;
  tree.comment_count = 2;
  ASSERT_EQ(storeCommentAttachment(tree.attachments, tree.arena, x, 0), ErrorCode::none);
  ASSERT_EQ(storeCommentAttachment(tree.attachments, tree.arena, y, 1), ErrorCode::none);
  EXPECT_EQ(print(tree, tree.root, kMinified | print_all_comments).code, "x;// a b c\n/* a * / b */y");
  tree.comments = nullptr;
  tree.comment_count = 0;
}

TEST(PrintMemory, OutOfMemoryAtEveryAllocation) {
  // Pretty output far longer than the source, mappings, comments, a
  // diagnostic and a chain long enough to print from the chain stack: every
  // list of the print grows.
  std::string source = "/** a\n * b\n */\n";
  for (int i = 0; i < 400; ++i) source += "if (a) { while (b) { x = 'abc' + 1e3; } } // c\n";
  source += "a";
  for (int i = 0; i < 1000; ++i) source += ".b";
  ParseOptions parse_options;
  parse_options.comment_mode = CommentMode::attach;
  ParseResult parsed;
  parseProgram(parsed, heapAllocator(), source.data(), source.size(), parse_options);
  ASSERT_EQ(parsed.error, ErrorCode::none);
  PrintOptions options;
  ASSERT_EQ(testing::decodePrintOptions(print_source_map | print_all_comments | printIndent(8), &options),
            ErrorCode::none);
  std::string expected;
  {
    PrintOutput out;
    ASSERT_EQ(printTree(out, heapAllocator(), parsed.tree, options), ErrorCode::none);
    expected = out.code;
    releasePrintOutput(out);
  }
  ASSERT_GT(expected.size(), source.size() * 3 / 2 + 128);
  uint64_t points = testing::failAtEveryAllocation(
      [&](testing::TestAllocator& allocator) {
        PrintOutput out;
        ErrorCode e = printTree(out, allocator.allocator(), parsed.tree, options);
        if (e == ErrorCode::none) {
          EXPECT_EQ(out.code, expected);
          releasePrintOutput(out);
        }
        return e;
      },
      "printTree");
  EXPECT_GT(points, 2u);
  releaseTree(parsed.tree);
}

TEST(PrintMemory, OutOfMemoryWhileATextRunGrows) {
  // No source: the output starts empty and the string's run grows it.
  std::string value;
  for (int i = 0; i < 3000; ++i) value += "a\n\xed\xa0\x80";
  TreeBuilder b;
  program(b, {statement(b, b.add(draft::sequence_expression{
                               .expressions = b.list({identifier(b, "x"), stringLiteral(b, value, "''")})}))});
  PrintOptions options;
  ASSERT_EQ(testing::decodePrintOptions(kMinified, &options), ErrorCode::none);
  const std::string expected = print(b.tree(), b.tree().root, kMinified).code;
  ASSERT_GT(expected.size(), value.size() * 3 / 2);
  uint64_t points = testing::failAtEveryAllocation(
      [&](testing::TestAllocator& allocator) {
        PrintOutput out;
        ErrorCode e = printTree(out, allocator.allocator(), b.tree(), options);
        if (e == ErrorCode::none) {
          EXPECT_EQ(out.code, expected);
          releasePrintOutput(out);
        }
        return e;
      },
      "printTree");
  EXPECT_GT(points, 1u);
}

}  // namespace
}  // namespace zelk
