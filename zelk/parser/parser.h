// The Parser record that every parse function of the statement, expression
// and TypeScript parsers takes first, the parse options, and the small inline
// services they share: node appends, scratch stacks and the nesting guard.
// The Tree comes first in the record and leaves it whole at the end.
#pragma once

#include <cstdint>

#include "zelk/lexer/lexer.h"
#include "zelk/lexer/token.h"
#include "zelk/tree/arena.h"
#include "zelk/tree/base.h"
#include "zelk/tree/diagnostics.h"
#include "zelk/tree/node.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// The nesting limit the binding passes.
inline constexpr uint32_t default_nesting_limit = 256;

enum class CommentMode : uint8_t { none = 0, collect = 1, attach = 2 };

/// What a parse is asked for. The binding fills it from the call's options
/// word; the parser never sees the word.
struct ParseOptions {
  uint32_t nesting_limit = default_nesting_limit;
  SourceType source_type = SourceType::script;
  Language language = Language::js;
  bool keep_parentheses = false;  // do not collapse parenthesised nodes
  CommentMode comment_mode = CommentMode::none;
  bool collect_tokens = false;  // keep the token list
};

/// ContextFlags bits. Only these five are saved and compared by speculation.
enum ContextFlag : uint8_t {
  in_generator = 1u << 0,
  in_async = 1u << 1,
  return_allowed = 1u << 2,
  in_single_statement = 1u << 3,
  in_directive_prologue = 1u << 4,
};

/// TypeContextFlags bits.
enum TypeContextFlag : uint8_t {
  in_ambient_context = 1u << 0,
  in_conditional_extends = 1u << 1,
};

/// The failed-speculation memo: a set of 43-bit keys, open addressing in
/// the tree's arena (speculation_memo.cc).
struct SpeculationMemo {
  uint64_t* slots = nullptr;  // 0: empty; else key | 1 << 63
  uint32_t capacity = 0;      // a power of two, or 0
  uint32_t count = 0;
};

/// Which scratch stack a list is gathered on. Nested lists share a stack in
/// stack order.
enum ScratchStackId : uint8_t {
  statement_stack = 0,  // statement lists, blocks, function bodies
  member_stack = 1,     // array and object literal members, parenthesised lists
  decorator_stack = 2,
  list_stack = 3,         // every other list: arguments, params, declarators, ...
  second_list_stack = 4,  // template expressions, JSX children, case statements,
                          // a second list kept beside one on list_stack
};
inline constexpr uint32_t scratch_stack_count = 5;

struct Parser {
  Tree tree;  // first: handed back whole
  const char* source = nullptr;
  uint32_t source_length = 0;
  Lexer lexer;
  ArenaList<Diagnostic> diagnostics;  // moved into the tree at the end
  ArenaList<Token> tokens;            // appended only when tokens are collected
  ArenaList<uint32_t> scratch[scratch_stack_count];
  ArenaList<uint8_t> byte_buffer;  // decoded text before it is interned
  // Every parenthesised expression or type appended (unless they are kept),
  // so that the collapse visits them alone. Speculation may leave stale
  // entries: the collapse checks each.
  ArenaList<NodeIndex> parentheses;
  SpeculationMemo failed_speculations;
  uint32_t nesting_limit = default_nesting_limit;
  uint32_t nesting_depth = 0;
  Token current{0, 0, tok::eof, 0, {0, 0, 0}};
  uint32_t previous_end = 0;
  uint32_t pending_shorthand_defaults = 0;
  NodeIndex paren_target = node_none;
  uint8_t paren_target_set = 0;
  uint8_t keep_parentheses = 0;
  CommentMode comment_mode = CommentMode::none;
  uint8_t collect_tokens = 0;
  uint8_t context_flags = 0;       // ContextFlag bits
  uint8_t type_context_flags = 0;  // TypeContextFlag bits
  uint8_t in_type = 0;             // a type is being read: its names are read outside the code around it
  uint8_t declared_async = 0;      // a `declare` declaration stands in async code (which it does not take on)

  Parser() = default;
  Parser(const Parser&) = delete;  // the lexer points into the tree's arena
  Parser& operator=(const Parser&) = delete;
};

/// Sets every field as a parse starts: lists empty, root node_none, the
/// string pool over the source, current token eof at (0, 0), the option
/// copies, the initial context flags, the tree's arena on `allocator`. The
/// lexer is left for the lexer's own set-up.
void initParser(Parser& parser, Allocator allocator, const char* source, uint32_t source_length,
                const ParseOptions& options);

inline bool isModule(const Parser& p) { return p.tree.source_type == SourceType::module; }

/// A type's names are read apart from the code around it: `await` and
/// `yield` are names there, in async code and generators too.
class TypeScope {
 public:
  explicit TypeScope(Parser& p) : p_(p), flags_(p.context_flags & kBits), in_type_(p.in_type) {
    p.context_flags &= static_cast<uint8_t>(~kBits);
    p.in_type = 1;
  }
  TypeScope(const TypeScope&) = delete;
  TypeScope& operator=(const TypeScope&) = delete;
  ~TypeScope() {
    p_.context_flags = static_cast<uint8_t>((p_.context_flags & ~kBits) | flags_);
    p_.in_type = in_type_;
  }

 private:
  static constexpr uint8_t kBits = in_async | in_generator;
  Parser& p_;
  uint8_t flags_;
  uint8_t in_type_;
};

/// Gives `in_generator` and `in_async` the values of the code around a
/// function while its type parameters and return type are read (TypeScript
/// reads their names there), and back on every way out.
class OuterCodeScope {
 public:
  OuterCodeScope(Parser& p, uint8_t outer) : p_(p), saved_(p.context_flags & kBits) {
    p.context_flags = static_cast<uint8_t>((p.context_flags & ~kBits) | (outer & kBits));
  }
  OuterCodeScope(const OuterCodeScope&) = delete;
  OuterCodeScope& operator=(const OuterCodeScope&) = delete;
  ~OuterCodeScope() { p_.context_flags = static_cast<uint8_t>((p_.context_flags & ~kBits) | saved_); }

 private:
  static constexpr uint8_t kBits = in_generator | in_async;
  Parser& p_;
  uint8_t saved_;
};

/// Whether `await` is no name here: in async code, and in a module outside
/// its types (TypeScript reads a type's names apart from the code around it;
/// the checks report what a module reserves there).
inline bool awaitReserved(const Parser& p) {
  return (p.context_flags & in_async) != 0 || (isModule(p) && p.in_type == 0);
}

/// Whether the code here is an async function's (a module's top level is
/// not, though it reads `await` as an operator; a declaration's `declare`
/// does not take it away): TypeScript's parser keeps `await` from the names
/// only TypeScript has there (type parameters, a predicate's parameter, an
/// index signature's, a type alias's name ...).
inline bool asyncCode(const Parser& p) {
  const bool async = (p.context_flags & in_async) != 0 || p.declared_async != 0;
  return async && (!isModule(p) || (p.context_flags & return_allowed) != 0);
}
inline bool isTypeScript(const Parser& p) { return isTypeScript(p.tree.language); }

// ---------------------------------------------------------------------------
// Nodes.

/// Appends a parenthesised expression or type and lists it for the
/// collapse (unless parentheses are kept).
NodeResult appendParenthesis(Parser& parser, const Node& node, Span span);

/// Appends a node; the common case is an inline store.
inline NodeResult appendNode(Parser& parser, const Node& node, Span span) {
  if (node.kind == NodeKind::parenthesized_expression || node.kind == NodeKind::ts_parenthesized_type) [[unlikely]] {
    return appendParenthesis(parser, node, span);
  }
  return appendNode(parser.tree, node, span);
}

/// Appends a node of a kind without payload.
inline NodeResult appendNode(Parser& parser, NodeKind kind, Span span) {
  return appendNode(parser.tree, makeNode(kind), span);
}

inline Node& nodeAt(Parser& parser, NodeIndex index) { return parser.tree.nodes.nodes[index]; }
inline const Node& nodeAt(const Parser& parser, NodeIndex index) { return parser.tree.nodes.nodes[index]; }
inline Span spanAt(const Parser& parser, NodeIndex index) { return parser.tree.nodes.spans[index]; }
inline NodeKind kindAt(const Parser& parser, NodeIndex index) { return parser.tree.nodes.nodes[index].kind; }

// ---------------------------------------------------------------------------
// Scratch stacks: note the length, push members, copyToExtra, put the length
// back (ScratchMark does the last step on every way out).

/// Pushes a node index on a scratch stack, growing it in the tree's arena.
[[nodiscard]] inline ErrorCode pushScratch(Parser& parser, ScratchStackId stack, NodeIndex index) {
  ArenaList<uint32_t>& s = parser.scratch[stack];
  if (s.length < s.capacity) [[likely]] {
    s.data[s.length++] = index;
    return ErrorCode::none;
  }
  return s.push(parser.tree.arena, index, 32);
}

/// Copies entries start .. end - 1 of a scratch stack to the extra list.
inline ListResult copyToExtra(Parser& parser, ScratchStackId stack, uint32_t start, uint32_t end) {
  return copyToExtra(parser.tree, parser.scratch[stack].data, start, end);
}

/// Remembers a scratch stack's length and puts it back when it goes out of
/// scope, also on an early return.
class ScratchMark {
 public:
  ScratchMark(Parser& parser, ScratchStackId stack)
      : stack_(parser.scratch[stack]), mark_(parser.scratch[stack].length) {}
  ScratchMark(const ScratchMark&) = delete;
  ScratchMark& operator=(const ScratchMark&) = delete;
  ~ScratchMark() { stack_.length = mark_; }
  uint32_t start() const { return mark_; }
  uint32_t end() const { return stack_.length; }

 private:
  ArenaList<uint32_t>& stack_;
  uint32_t mark_;
};

/// Copies what was pushed since the mark to the extra list.
inline ListResult copyToExtra(Parser& parser, ScratchStackId stack, const ScratchMark& mark) {
  return copyToExtra(parser, stack, mark.start(), mark.end());
}

// ---------------------------------------------------------------------------
// Nesting: the functions that recurse without consuming a bracket of their
// own hold a NestingGuard and return its error when entered() fails.

class NestingGuard {
 public:
  explicit NestingGuard(Parser& parser) : parser_(parser) {
    if (parser.nesting_depth >= parser.nesting_limit) {
      ok_ = false;
    } else {
      ++parser.nesting_depth;
      ok_ = true;
    }
  }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  ~NestingGuard() {
    if (ok_) --parser_.nesting_depth;
  }
  /// False at the limit: return NodeResult::failure(ErrorCode::nesting_too_deep).
  bool entered() const { return ok_; }

 private:
  Parser& parser_;
  bool ok_;
};

/// Saves a set of context flags and gives them back on every way out.
class ContextFlagsScope {
 public:
  ContextFlagsScope(Parser& parser)
      : parser_(parser), saved_(parser.context_flags), saved_type_(parser.type_context_flags) {}
  ContextFlagsScope(const ContextFlagsScope&) = delete;
  ContextFlagsScope& operator=(const ContextFlagsScope&) = delete;
  ~ContextFlagsScope() {
    parser_.context_flags = saved_;
    parser_.type_context_flags = saved_type_;
  }

 private:
  Parser& parser_;
  uint8_t saved_;
  uint8_t saved_type_;
};

}  // namespace zelk
