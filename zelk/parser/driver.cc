// The parse driver: sets up the Parser, runs the top-level parse and the
// post-passes (cover-grammar check, program node, parenthesis collapse,
// comment attachment) and hands back the Tree.
#include "zelk/parser/driver.h"

#include <utility>

#include "zelk/parser/report.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

// For sources below this length, `presizeParser` estimates capacities with the larger ratios (n/2
// nodes, n/6 extra words); at or above it, with n/4 and n/12.
constexpr uint32_t kLargeSource = 512000;
constexpr uint32_t kScratchPresize = 416;
constexpr uint32_t kDecoratorScratchPresize = 224;

// This text must match the message that callers compare diagnostics against, such as the
// deep-input tests.
constexpr std::string_view kNestingMessage = "Code is nested too deeply to parse";
constexpr std::string_view kShorthandDefaultMessage =
    "An '=' can only follow a property name when the containing object literal is part of a destructuring pattern";

uint8_t moduleByte(SourceType type) { return type == SourceType::module ? 1 : 0; }

void setTreeMode(Tree& tree, const ParseOptions& options) {
  tree.source_type = options.source_type;
  tree.language = options.language;
}

// The tree is replaced by an empty one, so no partial tree reaches the caller. Every caller
// releases the arena before calling this.
void failWith(ParseResult& result, ErrorCode code) {
  result.tree = Tree{};
  result.error = code;
}

}  // namespace

// Every field is reset, so the same Parser can be set up again for a new source. CommonJS allows a
// top-level return and a module starts in the `in_async` context, where 'await' is reserved. A
// .d.ts language starts in the ambient type context.
void initParser(Parser& parser, Allocator allocator, const char* source, uint32_t source_length,
                const ParseOptions& options) {
  initTree(parser.tree, allocator, source, source_length);
  setTreeMode(parser.tree, options);
  parser.source = source;
  parser.source_length = source_length;
  parser.lexer = Lexer{};
  parser.diagnostics = {};
  parser.tokens = {};
  for (auto& stack : parser.scratch) stack = {};
  parser.byte_buffer = {};
  parser.parentheses = {};
  parser.failed_speculations = {};
  parser.nesting_limit = options.nesting_limit;
  parser.nesting_depth = 0;
  // A placeholder end-of-file token sits here until `readFirstToken` reads the real first token.
  parser.current = Token{0, 0, tok::eof, 0, {0, 0, 0}};
  parser.previous_end = 0;
  parser.pending_shorthand_defaults = 0;
  parser.paren_target = node_none;
  parser.paren_target_set = 0;
  parser.keep_parentheses = options.keep_parentheses;
  parser.comment_mode = options.comment_mode;
  parser.collect_tokens = options.collect_tokens;
  parser.context_flags = 0;
  if (parser.tree.source_type == SourceType::commonjs) parser.context_flags = return_allowed;
  if (parser.tree.source_type == SourceType::module) parser.context_flags = in_async;
  parser.type_context_flags = parser.tree.language == Language::dts ? in_ambient_context : 0;
}

// For "#!node\n", `end` stops at 6, just before the newline. The result is present with length 4,
// which counts only the text after "#!".
Hashbang findHashbang(const char* source, uint32_t source_length) {
  if (source_length < 2 || source[0] != '#' || source[1] != '!') return {false, 0, 0};
  uint32_t end = 2;
  while (end < source_length && source[end] != '\n' && source[end] != '\r') ++end;
  return {true, end - 2, end};
}

// Capacities are estimated from the source length. For 1000 bytes, base = 500, giving 752 node
// slots, and the extra target of 166 gives a capacity of 281. Small sources get a base of at least
// 256, and the token estimate is at least 64.
ErrorCode presizeParser(Parser& parser) {
  Tree& tree = parser.tree;
  uint64_t n = parser.source_length;
  uint64_t base = n < kLargeSource ? (n / 2 > 256 ? n / 2 : 256) : n / 4;
  ErrorCode e = reserveNodes(tree, static_cast<uint32_t>(base + base / 2 + 2));
  if (e != ErrorCode::none) return e;

  uint64_t target = n < kLargeSource ? n / 6 : n / 12;
  // Extra storage only grows here and is never shrunk below what it already holds.
  if (tree.extra.capacity < target) {
    e = tree.extra.setCapacity(tree.arena, static_cast<uint32_t>(target + target / 2 + 32));
    if (e != ErrorCode::none) return e;
  }
  for (uint32_t s = 0; s < scratch_stack_count; ++s) {
    uint32_t want = s == decorator_stack ? kDecoratorScratchPresize : kScratchPresize;
    e = parser.scratch[s].setCapacity(tree.arena, want);
    if (e != ErrorCode::none) return e;
  }
  if (parser.collect_tokens) {
    uint64_t tokens = n / 3 > 64 ? n / 3 : 64;
    if (parser.tokens.capacity < tokens) {
      e = parser.tokens.setCapacity(tree.arena, static_cast<uint32_t>(tokens + tokens / 2 + 8));
      if (e != ErrorCode::none) return e;
    }
  }
  return ErrorCode::none;
}

// The node scan is skipped while the counter is zero. Otherwise every node is checked, and each
// shorthand property whose value is still a plain '=' assignment is reported, meaning one that no
// pattern conversion rewrote.
ErrorCode checkCoverGrammar(Parser& parser) {
  if (parser.pending_shorthand_defaults == 0) return ErrorCode::none;
  const NodeStore& store = parser.tree.nodes;
  for (NodeIndex i = 0; i < store.count; ++i) {
    const Node& node = store.nodes[i];
    if (node.kind != NodeKind::object_property || !fields::object_property::shorthand.get(node)) continue;
    NodeIndex value = fields::object_property::value.get(node);
    // A value index at or past the node count, `node_none` included, has no node to inspect.
    if (value >= store.count) continue;
    const Node& v = store.nodes[value];
    if (v.kind != NodeKind::assignment_expression ||
        fields::assignment_expression::operator_.get(v) != AssignmentOperator::equal) {
      continue;
    }
    ErrorCode e = reportDiagnostic(parser, store.spans[i], kShorthandDefaultMessage, Hint{hints::shorthand_default});
    if (e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

// The final end-of-file token is added to the token list, and the program spans from 0 to the end
// of that token. Diagnostics are copied into the tree last, so this must run after
// `checkCoverGrammar`.
ErrorCode appendProgramNode(Parser& parser, ExtraRange statements, const Hashbang& hashbang) {
  if (parser.collect_tokens) {
    ErrorCode e = parser.tokens.push(parser.tree.arena, parser.current, 8);
    if (e != ErrorCode::none) return e;
  }
  draft::program program{.statements = statements, .module_ = moduleByte(parser.tree.source_type)};
  if (hashbang.present) {
    // The hashbang text begins after "#!", at offset 2, and runs for the length `findHashbang`
    // measured.
    program.hashbang = StringRef{2, 2 + hashbang.length};
    program.has_hashbang = true;
  }
  NodeResult r = appendNode(parser, toNode(program), Span{0, parser.current.end});
  if (r.failed()) return r.error();
  parser.tree.root = r.index();
  parser.tree.diagnostics = parser.diagnostics;
  return ErrorCode::none;
}

// The node's index is recorded for `collapseParentheses` unless parentheses are kept. If recording
// it fails, the result is out of memory even though the node was already appended.
NodeResult appendParenthesis(Parser& parser, const Node& node, Span span) {
  NodeResult r = appendNode(parser.tree, node, span);
  if (r.present() && !parser.keep_parentheses &&
      parser.parentheses.push(parser.tree.arena, r.index(), 64) != ErrorCode::none) {
    return NodeResult::failure(ErrorCode::out_of_memory);
  }
  return r;
}

// For each recorded index, the walk follows the chain of parenthesized expressions and types down
// to the innermost other node, then copies that node and its span over the recorded slot. Parents
// keep pointing at the same index; for "((a))" the slot becomes `a` with a's span.
void collapseParentheses(Tree& tree, const NodeIndex* candidates, uint32_t count) {
  NodeStore& store = tree.nodes;
  for (uint32_t k = 0; k < count; ++k) {
    NodeIndex i = candidates[k];
    if (i >= store.count) continue;
    NodeIndex j = i;
    // Children precede parents, so the walk only goes down and ends.
    for (;;) {
      const Node& node = store.nodes[j];
      NodeIndex inner = node_none;
      if (node.kind == NodeKind::parenthesized_expression) {
        inner = fields::parenthesized_expression::expression.get(node);
      } else if (node.kind == NodeKind::ts_parenthesized_type) {
        inner = fields::ts_parenthesized_type::type.get(node);
      }
      if (inner >= j) break;  // node_none too
      j = inner;
    }
    if (j != i) {
      store.nodes[i] = store.nodes[j];
      store.spans[i] = store.spans[j];
    }
  }
}

// Everything parsed so far has been discarded. A fresh tree gets exactly one diagnostic at the
// stopping span and an empty program covering the whole source. When tokens are collected, the
// only token is an end-of-file token at the end of the source.
void nestingTooDeepResult(ParseResult& result, Allocator allocator, const char* source, uint32_t source_length,
                          const ParseOptions& options, Span span) {
  Tree& tree = result.tree;
  initTree(tree, allocator, source, source_length);
  setTreeMode(tree, options);

  auto fail = [&] {
    tree.arena.release();
    failWith(result, ErrorCode::out_of_memory);
  };
  Diagnostic diagnostic{kNestingMessage, hints::nesting_too_deep, nullptr, 0, span, 0};
  if (appendDiagnostic(tree.diagnostics, tree.arena, diagnostic) != ErrorCode::none) return fail();

  NodeResult r =
      appendNode(tree, toNode(draft::program{.module_ = moduleByte(tree.source_type)}), Span{0, source_length});
  if (r.failed()) return fail();
  tree.root = r.index();

  if (options.collect_tokens) {
    Token* token = tree.arena.allocArray<Token>(1);
    if (token == nullptr) return fail();
    *token = Token{source_length, source_length, tok::eof, 0, {0, 0, 0}};
    tree.tokens = token;
    tree.token_count = 1;
  }
  result.error = ErrorCode::none;
}

void parseProgram(ParseResult& result, Allocator allocator, const char* source, uint64_t source_length,
                  const ParseOptions& options) {
  // The length is checked before the narrowing cast, so a source above `max_source_length` can
  // never wrap around to a small `uint32_t`.
  if (source_length > max_source_length) return failWith(result, ErrorCode::out_of_memory);
  auto length = static_cast<uint32_t>(source_length);

  Parser parser;
  initParser(parser, allocator, source, length, options);
  Hashbang hashbang = findHashbang(source, length);
  startLexer(parser, hashbang);

  // A code from the parse itself: out of memory or nesting too deep.
  auto parseFailed = [&](ErrorCode code) {
    // The span is taken from the current token, where the parse stopped, before the arena is
    // released.
    Span at{parser.current.start, parser.current.end};
    parser.tree.arena.release();
    if (code == ErrorCode::nesting_too_deep)
      return nestingTooDeepResult(result, allocator, source, length, options, at);
    failWith(result, ErrorCode::out_of_memory);
  };
  // Any allocation failure after the first token.
  auto allocationFailed = [&] {
    parser.tree.arena.release();
    failWith(result, ErrorCode::out_of_memory);
  };

  if (ErrorCode e = readFirstToken(parser); e != ErrorCode::none) return parseFailed(e);
  // Presizing runs after the first token has been read, and any failure here can only be an
  // allocation failure.
  if (presizeParser(parser) != ErrorCode::none) return allocationFailed();

  ListResult statements = parseTopLevelStatements(parser);
  if (statements.failed()) return parseFailed(statements.error);

  // The order matters: the cover-grammar diagnostics must exist before `appendProgramNode` copies
  // the diagnostics into the tree. Collapsing comes after that.
  if (checkCoverGrammar(parser) != ErrorCode::none) return allocationFailed();
  if (appendProgramNode(parser, statements.range, hashbang) != ErrorCode::none) return allocationFailed();
  if (!parser.keep_parentheses) collapseParentheses(parser.tree, parser.parentheses.data, parser.parentheses.length);

  // The lexer's comments are handed to the tree in every comment mode; they are attached to nodes
  // only in `attach` mode.
  parser.tree.comments = parser.lexer.comments.data;
  parser.tree.comment_count = parser.lexer.comments.length;
  if (parser.comment_mode == CommentMode::attach && parser.tree.comment_count != 0) {
    if (attachComments(parser) != ErrorCode::none) return allocationFailed();
  }
  if (parser.collect_tokens) {
    parser.tree.tokens = parser.tokens.data;
    parser.tree.token_count = parser.tokens.length;
  }
  // The tree and its arena are moved into the result, so the Parser no longer owns them.
  result.tree = std::move(parser.tree);
  result.error = ErrorCode::none;
}

}  // namespace zelk
