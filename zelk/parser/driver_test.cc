// The lexer-free steps of the parse driver: options and context, presizing,
// the hashbang, the cover-grammar check, the program node, the parenthesis
// collapse and the nesting-too-deep result, with allocation failures.
#include "zelk/parser/driver.h"

#include <gtest/gtest.h>

#include <string>

#include "zelk/parser/report.h"
#include "zelk/testing/failure_injection.h"
#include "zelk/testing/test_parser.h"
#include "zelk/testing/tree_builder.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

using testing::TestAllocator;
using testing::TestParser;
using testing::TreeBuilder;

// Builds options from the three settings the tests vary; every other ParseOptions field keeps its
// default.
ParseOptions options(SourceType type, Language language = Language::js, uint8_t collect_tokens = 0) {
  ParseOptions o;
  o.source_type = type;
  o.language = language;
  o.collect_tokens = collect_tokens;
  return o;
}

// The source type and language alone pick the starting flags: module code starts with in_async,
// commonjs with return_allowed, and dts sets only the type context's in_ambient_context.
TEST(InitParser, StartsFromTheOptions) {
  struct Case {
    SourceType type;
    Language language;
    uint8_t context;
    uint8_t type_context;
  };
  const Case cases[] = {
      {SourceType::script, Language::js, 0, 0},
      {SourceType::module, Language::ts, in_async, 0},
      {SourceType::commonjs, Language::jsx, return_allowed, 0},
      {SourceType::script, Language::dts, 0, in_ambient_context},
  };
  for (const Case& c : cases) {
    TestParser t("abc", options(c.type, c.language));
    Parser& p = t.parser();
    EXPECT_EQ(p.context_flags, c.context);
    EXPECT_EQ(p.type_context_flags, c.type_context);
    EXPECT_EQ(p.tree.source_type, c.type);
    EXPECT_EQ(p.tree.language, c.language);
    EXPECT_EQ(p.tree.root, node_none);
    // The base string length is the source length, 3 for "abc".
    EXPECT_EQ(p.tree.strings.base_length, 3u);
    // Before any token is read, current holds an eof token at offset 0, so steps that read it see
    // a defined token.
    EXPECT_EQ(p.current.kind, tok::eof);
    EXPECT_EQ(p.current.start, 0u);
    EXPECT_EQ(p.nesting_limit, 256u);
    EXPECT_EQ(p.nesting_depth, 0u);
  }
}

// For each source length, presizing sets one capacity for the node store, one for the extra list
// and one for the token list. Each expected capacity is the target in the trailing comment plus
// half of it plus a few slots. For 6000 bytes, the node target of 3000 becomes 4502 and the extra
// target of 1000 becomes 1532.
TEST(Presize, FollowsTheSourceLength) {
  struct Case {
    uint32_t length;
    bool tokens;
    uint32_t nodes;
    uint32_t extra;
    uint32_t token_capacity;
  };
  // With no tokens collected the token capacity stays 0; the extra target for an empty source is 0
  // and its capacity stays 0.
  const Case cases[] = {
      {0, true, 386, 0, 104},                 // base 256; extra target 0; tokens target 64
      {6000, false, 4502, 1532, 0},           // base 3000; extra target 1000
      {600000, true, 225002, 75032, 300008},  // past 512,000: n / 4, n / 12; tokens n / 3
  };
  for (const Case& c : cases) {
    std::string source(c.length, ' ');
    TestParser t(source, options(SourceType::script, Language::js, c.tokens));
    ASSERT_EQ(presizeParser(t.parser()), ErrorCode::none);
    EXPECT_EQ(t.tree().nodes.capacity, c.nodes) << c.length;
    EXPECT_EQ(t.tree().extra.capacity, c.extra) << c.length;
    EXPECT_EQ(t.parser().tokens.capacity, c.token_capacity) << c.length;
    // The scratch stacks do not follow the source length: the decorator stack expects 224 slots
    // and every other stack expects 416.
    for (uint32_t s = 0; s < scratch_stack_count; ++s) {
      EXPECT_EQ(t.parser().scratch[s].capacity, s == decorator_stack ? 224u : 416u);
    }
  }
}

// length counts the bytes after "#!" up to the first LF or CR, and lexer_start is 2 plus that
// length. For "#!/usr/bin/env node\n", "/usr/bin/env node" is 17 bytes, so scanning starts at 19.
// In "#!a\r\nb" the CR ends the text first, giving 1 and 3. A lone "#" or a "#!" after a space is
// absent, and lexer_start stays 0.
TEST(Hashbang, OnlyAtByteZero) {
  struct Case {
    const char* source;
    bool present;
    uint32_t length;
    uint32_t start;
  };
  const Case cases[] = {
      {"#!/usr/bin/env node\nx", true, 17, 19},
      {"#!", true, 0, 2},
      {"#!a\r\nb", true, 1, 3},
      {"#", false, 0, 0},
      {" #!x", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    // The length comes from std::string because each case is a NUL-terminated literal and the
    // empty case must give 0.
    Hashbang h = findHashbang(c.source, static_cast<uint32_t>(std::string(c.source).size()));
    EXPECT_EQ(h.present, c.present) << c.source;
    EXPECT_EQ(h.length, c.length) << c.source;
    EXPECT_EQ(h.lexer_start, c.start) << c.source;
  }
}

// ({a = 1}): a shorthand property with a default that never became a pattern.
NodeIndex addShorthandDefault(Parser& p, AssignmentOperator op, bool shorthand) {
  // The key node serves both as the property key and as the assignment target, so the property and
  // the assignment share it. The spans are the offsets of "a" (2..3) and "1" (6..7) in "({a =
  // 1})".
  NodeIndex key = appendNode(p, toNode(draft::identifier_reference{.name = {2, 3}}), {2, 3}).index();
  NodeIndex one = appendNode(p, toNode(draft::numeric_literal{.raw = {6, 7}}), {6, 7}).index();
  NodeIndex value =
      appendNode(p, toNode(draft::assignment_expression{.target = key, .value = one, .operator_ = op}), {2, 7}).index();
  return appendNode(p, toNode(draft::object_property{.key = key, .value = value, .shorthand = shorthand}), {2, 7})
      .index();
}

// Only a shorthand property whose value is a plain '=' assignment is reported, and only while the
// pending count is nonzero. A '+=' value or a non-shorthand property yields no diagnostic. A
// report spans the whole property, 2..7.
TEST(CoverGrammar, ReportsShorthandDefaultsLeftInLiterals) {
  struct Case {
    uint32_t pending;
    AssignmentOperator op;
    bool shorthand;
    uint32_t diagnostics;
  };
  const Case cases[] = {
      {1, AssignmentOperator::equal, true, 1},
      {0, AssignmentOperator::equal, true, 0},  // nothing pending: no scan
      {1, AssignmentOperator::plus_equal, true, 0},
      {1, AssignmentOperator::equal, false, 0},
  };
  for (const Case& c : cases) {
    TestParser t("({a = 1})");
    addShorthandDefault(t.parser(), c.op, c.shorthand);
    // The count is set after the nodes are built, because checkCoverGrammar uses it to decide
    // whether to scan at all.
    t.parser().pending_shorthand_defaults = c.pending;
    ASSERT_EQ(checkCoverGrammar(t.parser()), ErrorCode::none);
    ASSERT_EQ(t.parser().diagnostics.length, c.diagnostics);
    if (c.diagnostics == 1) {
      const Diagnostic& d = t.parser().diagnostics[0];
      EXPECT_EQ(d.message,
                "An '=' can only follow a property name when the containing object literal is part of a "
                "destructuring pattern");
      EXPECT_EQ(d.hint, "Use ':' to give the property a value, or destructure into the object");
      EXPECT_EQ(d.span, (Span{2, 7}));
    }
  }
}

// The identifier is node 0 and the statement is node 1, so the program node appended last is 2 and
// becomes the root. Its span covers the whole source, hashbang included.
TEST(ProgramNode, IsLastAndTheRoot) {
  TestParser t("#!node\nx", options(SourceType::module, Language::js, 1));
  Parser& p = t.parser();
  NodeIndex x = appendNode(p, toNode(draft::identifier_reference{.name = {7, 8}}), {7, 8}).index();
  NodeIndex statement = appendNode(p, toNode(draft::expression_statement{.expression = x}), Span{7, 8}).index();
  ASSERT_EQ(pushScratch(p, statement_stack, statement), ErrorCode::none);
  // The single statement is copied from the statement stack into the extra list, giving the range
  // {0, 1} that the program node stores.
  ListResult statements = copyToExtra(p, statement_stack, 0, 1);
  // This diagnostic is reported on the parser before the program node is built, and the test
  // checks that it is found in the tree afterwards.
  ASSERT_EQ(reportDiagnostic(p, {0, 1}, "something", no_hint), ErrorCode::none);
  // No lexer has run, so current is set by hand to the eof token an 8-byte source ends with; with
  // tokens collected, appendProgramNode adds it as the only token.
  p.current = Token{8, 8, tok::eof, 0, {0, 0, 0}};
  ASSERT_EQ(appendProgramNode(p, statements.range, findHashbang("#!node\nx", 8)), ErrorCode::none);

  Tree& tree = p.tree;
  EXPECT_EQ(tree.root, 2u);
  EXPECT_EQ(tree.nodes.count, 3u);
  const Node& program = nodeAt(tree, tree.root);
  EXPECT_EQ(program.kind, NodeKind::program);
  EXPECT_EQ(fields::program::statements.get(program), (ExtraRange{0, 1}));
  // "#!node" gives a hashbang of length 4 starting at 2, stored as the string reference 2..6.
  EXPECT_EQ(fields::program::hashbang.get(program), (StringRef{2, 6}));
  EXPECT_TRUE(fields::program::has_hashbang.get(program));
  EXPECT_EQ(fields::program::module_.get(program), 1);
  EXPECT_EQ(spanAt(tree, tree.root), (Span{0, 8}));
  EXPECT_EQ(tree.diagnostics.length, 1u);
  ASSERT_EQ(p.tokens.length, 1u);
  EXPECT_EQ(p.tokens[0].kind, tok::eof);
  for (NodeIndex i = 0; i < tree.nodes.count; ++i) EXPECT_EQ(validateNode(tree, i), ErrorCode::none);
}

// A commonjs source gives a program with module_ 0. Without a hashbang, the stored reference is
// {0, 0} and has_hashbang is false.
TEST(ProgramNode, CommonjsIsNotAModule) {
  TestParser t("", options(SourceType::commonjs));
  ASSERT_EQ(appendProgramNode(t.parser(), {0, 0}, Hashbang{false, 0, 0}), ErrorCode::none);
  const Node& program = nodeAt(t.tree(), t.tree().root);
  EXPECT_EQ(fields::program::module_.get(program), 0);
  EXPECT_FALSE(fields::program::has_hashbang.get(program));
  EXPECT_EQ(fields::program::hashbang.get(program), (StringRef{0, 0}));
}

// Each parenthesis node is overwritten in place by a copy of the innermost enclosed node, span
// included, so inner and outer both end up as the identifier at 2..3.
TEST(Collapse, ReplacesParenthesesByWhatTheyEnclose) {
  // ((x)); and a parenthesised type (T)
  TreeBuilder b("((x)); (T)");
  NodeIndex x = b.identifier(NodeKind::identifier_reference, 2, 3);
  NodeIndex inner = b.add(draft::parenthesized_expression{.expression = x}, {1, 4});
  NodeIndex outer = b.add(draft::parenthesized_expression{.expression = inner}, {0, 5});
  NodeIndex statement = b.add(draft::expression_statement{.expression = outer}, {0, 6});
  NodeIndex name = b.identifier(NodeKind::identifier_reference, 8, 9);
  NodeIndex type = b.add(draft::ts_type_reference{.name = name}, {8, 9});
  NodeIndex paren_type = b.add(draft::ts_parenthesized_type{.type = type}, {7, 10});
  // Outer before inner, a node of another kind and one past the store:
  // the order does not matter and the others are skipped.
  const NodeIndex candidates[] = {outer, statement, paren_type, inner, b.tree().nodes.count + 3};
  collapseParentheses(b.tree(), candidates, 5);

  for (NodeIndex i : {inner, outer}) {
    EXPECT_EQ(kindAt(b.tree(), i), NodeKind::identifier_reference);
    EXPECT_EQ(fields::identifier_reference::name.get(nodeAt(b.tree(), i)), (StringRef{2, 3}));
    EXPECT_EQ(spanAt(b.tree(), i), (Span{2, 3}));
  }
  EXPECT_EQ(kindAt(b.tree(), statement), NodeKind::expression_statement);
  // The statement still refers to outer's index. Its parent is not rewritten, but that index now
  // holds the identifier copy.
  EXPECT_EQ(fields::expression_statement::expression.get(nodeAt(b.tree(), statement)), outer);
  EXPECT_EQ(kindAt(b.tree(), paren_type), NodeKind::ts_type_reference);
  EXPECT_EQ(fields::ts_type_reference::name.get(nodeAt(b.tree(), paren_type)), name);
  EXPECT_EQ(spanAt(b.tree(), paren_type), (Span{8, 9}));
  for (NodeIndex i = 0; i < b.tree().nodes.count; ++i) EXPECT_EQ(validateNode(b.tree(), i), ErrorCode::none);
}

// Node 0 encloses itself and node 1 encloses index 5, which is past this two-node store. Neither
// enclosed index is below the candidate's own, and both nodes stay parenthesised.
TEST(Collapse, StopsAtAForwardReference) {
  TreeBuilder b("x");
  b.add(draft::parenthesized_expression{.expression = 0});  // itself: malformed, must not loop
  b.add(draft::parenthesized_expression{.expression = 5});
  const NodeIndex candidates[] = {0, 1};
  collapseParentheses(b.tree(), candidates, 2);
  EXPECT_EQ(kindAt(b.tree(), 0), NodeKind::parenthesized_expression);
  EXPECT_EQ(kindAt(b.tree(), 1), NodeKind::parenthesized_expression);
}

TEST(NestingTooDeep, EmptyProgramAndOneDiagnostic) {
  for (uint8_t tokens : {0, 1}) {
    TestAllocator alloc;
    const std::string source(300, '(');
    ParseResult result;
    nestingTooDeepResult(result, alloc.allocator(), source.data(), 300,
                         options(SourceType::module, Language::ts, tokens), Span{256, 257});
    ASSERT_EQ(result.error, ErrorCode::none);
    Tree& tree = result.tree;
    ASSERT_EQ(tree.diagnostics.length, 1u);
    const Diagnostic& d = tree.diagnostics[0];
    EXPECT_EQ(d.message, "Code is nested too deeply to parse");
    EXPECT_EQ(d.hint, "Split the code into smaller functions or expressions");
    EXPECT_EQ(d.span, (Span{256, 257}));
    EXPECT_EQ(d.label_count, 0u);
    EXPECT_EQ(d.severity, 0);
    EXPECT_EQ(tree.nodes.count, 1u);
    EXPECT_EQ(tree.root, 0u);
    const Node& program = nodeAt(tree, 0);
    EXPECT_EQ(program.kind, NodeKind::program);
    EXPECT_EQ(fields::program::statements.get(program).count, 0u);
    EXPECT_EQ(fields::program::module_.get(program), 1);
    EXPECT_EQ(spanAt(tree, 0), (Span{0, 300}));
    EXPECT_EQ(tree.source_type, SourceType::module);
    EXPECT_EQ(tree.language, Language::ts);
    // The tree holds no comments and an empty extra list; only the program node and the diagnostic
    // come from this step.
    EXPECT_EQ(tree.comment_count, 0u);
    EXPECT_EQ(tree.extra.length, 0u);
    // When tokens are collected, the only token is eof at the source end, 300..300.
    if (tokens) {
      ASSERT_EQ(tree.token_count, 1u);
      EXPECT_EQ(tree.tokens[0].kind, tok::eof);
      EXPECT_EQ(tree.tokens[0].start, 300u);
      EXPECT_EQ(tree.tokens[0].end, 300u);
    } else {
      EXPECT_EQ(tree.token_count, 0u);
    }
    releaseTree(tree);
    // After releaseTree no bytes remain live, so everything the step allocated is owned by the
    // tree.
    EXPECT_EQ(alloc.liveBytes(), 0u);
  }
}

// The lambda runs once for each allocation, with that allocation made to fail. On success the tree
// is released; on failure it must hold no nodes. The error is returned to the harness.
TEST(NestingTooDeep, OutOfMemoryLeavesNothing) {
  testing::failAtEveryAllocation(
      [](TestAllocator& alloc) {
        ParseResult result;
        nestingTooDeepResult(result, alloc.allocator(), "((", 2, options(SourceType::script, Language::js, 1), {1, 2});
        ErrorCode e = result.error;
        if (e == ErrorCode::none)
          releaseTree(result.tree);
        else
          EXPECT_EQ(result.tree.nodes.count, 0u);
        return e;
      },
      "nestingTooDeepResult");
}

// The length is one past max_source_length, and the source is an empty literal that is never read
// at that length. The call must fail with out_of_memory before any allocation.
TEST(ParseProgram, RefusesASourceTooLongBeforeAllocating) {
  TestAllocator alloc;
  ParseResult result;
  parseProgram(result, alloc.allocator(), "", max_source_length + 1, ParseOptions{});
  EXPECT_EQ(result.error, ErrorCode::out_of_memory);
  EXPECT_EQ(result.tree.nodes.count, 0u);
  EXPECT_EQ(alloc.allocations(), 0u);
}

// An empty source gives one program node at 0..0 as root, no diagnostics and, with tokens
// collected, one eof token at 0.
TEST(ParseProgram, EmptySourceGivesAnEmptyProgram) {
  TestAllocator alloc;
  ParseResult result;
  parseProgram(result, alloc.allocator(), "", 0, options(SourceType::script, Language::js, 1));
  ASSERT_EQ(result.error, ErrorCode::none);
  Tree& tree = result.tree;
  EXPECT_EQ(tree.root, 0u);
  EXPECT_EQ(tree.nodes.count, 1u);
  EXPECT_EQ(spanAt(tree, 0), (Span{0, 0}));
  EXPECT_EQ(tree.diagnostics.length, 0u);
  ASSERT_EQ(tree.token_count, 1u);
  EXPECT_EQ(tree.tokens[0].kind, tok::eof);
  EXPECT_EQ(tree.tokens[0].start, 0u);
  releaseTree(tree);
  EXPECT_EQ(alloc.liveBytes(), 0u);
}

// The allocation failures run through a source with a hashbang. On success, "/usr/bin/env node"
// must appear as the hashbang at 2..19; on failure the tree must have no nodes and no root.
TEST(ParseProgram, OutOfMemoryLeavesNothing) {
  testing::failAtEveryAllocation(
      [](TestAllocator& alloc) {
        const std::string source = "#!/usr/bin/env node\n" + std::string(5000, ' ');
        ParseResult result;
        parseProgram(result, alloc.allocator(), source.data(), source.size(),
                     options(SourceType::module, Language::js, 1));
        ErrorCode e = result.error;
        if (e == ErrorCode::none) {
          EXPECT_EQ(fields::program::hashbang.get(nodeAt(result.tree, result.tree.root)), (StringRef{2, 19}));
          releaseTree(result.tree);
        } else {
          EXPECT_EQ(result.tree.nodes.count, 0u);
          EXPECT_EQ(result.tree.root, node_none);
        }
        return e;
      },
      "parseProgram");
}

// Each of the 3000 iterations appends one identifier, pushes it twice onto the list stack and
// copies those two entries to the extra list. It also interns a distinct string, and every tenth
// iteration reports a diagnostic. A full run therefore ends with 3000 nodes, 6000 extra entries
// and 3000 strings.
TEST(TreeOperations, OutOfMemoryAtEveryStep) {
  // Nodes, lists, strings and diagnostics built together, failing at each
  // allocation in turn.
  testing::failAtEveryAllocation(
      [](TestAllocator& alloc) {
        Parser parser;
        const std::string source(3000, 'a');
        initParser(parser, alloc.allocator(), source.data(), 3000, ParseOptions{});
        ErrorCode e = ErrorCode::none;
        for (uint32_t i = 0; i < 3000 && e == ErrorCode::none; ++i) {
          NodeResult r = appendNode(parser, toNode(draft::identifier_reference{.name = {i, i + 1}}), {i, i + 1});
          if (r.failed()) {
            e = r.error();
            break;
          }
          // The mark is taken inside the loop body, so each copy takes only this iteration's two
          // entries, and the stack is expected to end empty.
          ScratchMark mark(parser, list_stack);
          e = pushScratch(parser, list_stack, r.index());
          if (e == ErrorCode::none) e = pushScratch(parser, list_stack, r.index());
          if (e == ErrorCode::none) e = copyToExtra(parser, list_stack, mark).error;
          if (e == ErrorCode::none) e = internString(parser.tree, "s" + std::to_string(i)).error;
          if (e == ErrorCode::none && i % 10 == 0) e = reportExpected(parser, {i, i}, "Expected a name", no_hint);
        }
        if (e == ErrorCode::none) {
          EXPECT_EQ(parser.tree.nodes.count, 3000u);
          EXPECT_EQ(parser.tree.extra.length, 6000u);
          EXPECT_EQ(parser.scratch[list_stack].length, 0u);
          EXPECT_EQ(parser.tree.strings.count, 3000u);
        }
        // The tree is released whether or not a step failed, so a partly built tree must be
        // releasable.
        releaseTree(parser.tree);
        return e;
      },
      "tree operations");
}

// With a limit of 2, the third guard is refused and does not raise the depth past 2. When all
// three go out of scope, the depth is back to 0.
TEST(Nesting, GuardStopsAtTheLimit) {
  TestParser t("");
  Parser& p = t.parser();
  p.nesting_limit = 2;
  {
    NestingGuard a(p);
    EXPECT_TRUE(a.entered());
    NestingGuard b(p);
    EXPECT_TRUE(b.entered());
    NestingGuard c(p);
    EXPECT_FALSE(c.entered());
    EXPECT_EQ(p.nesting_depth, 2u);
  }
  EXPECT_EQ(p.nesting_depth, 0u);
}

}  // namespace
}  // namespace zelk
