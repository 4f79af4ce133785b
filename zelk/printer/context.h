// What every print handler shares: the PrintContext of one print call, the
// PrintFlags a parent passes with each child, the precedence levels, the
// handler table (one entry per node kind, handlers named print_<kind>, see
// handlers.h), the entry steps every handler runs first, and the comment
// operations.
#pragma once

#include <cstdint>
#include <string_view>

#include "zelk/printer/writer.h"
#include "zelk/tree/diagnostics.h"
#include "zelk/tree/node.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// The level a position requires in bits 0-7, and these bits above it.
using PrintFlags = uint32_t;

inline constexpr PrintFlags level_mask = 0xFF;
/// An `in` operator here is parenthesized (a `for` head initializer).
inline constexpr PrintFlags no_in = 0x100;
/// Inside the callee of `new`: a call, `import()` or optional chain is
/// parenthesized.
inline constexpr PrintFlags new_callee = 0x200;
/// The operand of a non-null assertion: an optional chain is parenthesized.
inline constexpr PrintFlags non_null_operand = 0x400;
/// Yield, conditional and arrow expressions parenthesize themselves.
inline constexpr PrintFlags member_operand = 0x800;
/// A lone unconstrained type parameter gets a trailing comma.
inline constexpr PrintFlags arrow_type_parameters = 0x1000;
/// Template text without the minify-syntax HTML escaping.
inline constexpr PrintFlags tagged_template = 0x2000;
/// Trailing comments wait for the list separator.
inline constexpr PrintFlags list_element = 0x4000;
/// The class's decorators were written before `export`.
inline constexpr PrintFlags decorators_printed = 0x8000;
/// Right after a ">" that could close type arguments (TypeScript): the
/// printer opens no parentheses of its own for a "<<" chain or a guard
/// here, where "(" would have TypeScript take them.
inline constexpr PrintFlags after_greater = 0x10000;
/// The handler is re-entered from emitChild: no depth count, no comments.
inline constexpr PrintFlags comments_done = 0x20000;
/// The type parameter of an `infer` type: its constraint is read without
/// conditional types (see PrintContext::wrap_conditional_types).
inline constexpr PrintFlags infer_type_parameter = 0x40000;
/// An object or array literal that is itself the target of an assignment:
/// its elements and values are targets too. Only emitAssignmentTarget sets
/// it, on the literal alone, so nothing nested in a target (a computed key,
/// a default, a function body) reads as a pattern.
inline constexpr PrintFlags pattern_target = 0x80000;

/// Precedence levels, from the operator precedence of the token kinds.
inline constexpr uint8_t level_top = 0;
inline constexpr uint8_t level_sequence = 1;
inline constexpr uint8_t level_assignment = 2;
inline constexpr uint8_t level_nullish_or = 3;
inline constexpr uint8_t level_and = 4;
inline constexpr uint8_t level_relational = 9;
inline constexpr uint8_t level_prefix = 14;
inline constexpr uint8_t level_postfix = 15;
inline constexpr uint8_t level_new_callee = 16;
inline constexpr uint8_t level_member = 17;
inline constexpr uint8_t level_always = 18;  // forces parentheses on every kind that has a level

/// PrintContext::type_guard values.
inline constexpr uint8_t type_guard_less = 1;
inline constexpr uint8_t type_guard_shift = 2;

constexpr uint8_t levelOf(PrintFlags flags) { return static_cast<uint8_t>(flags & level_mask); }

enum class QuoteStyle : uint8_t { keep_quotes = 0, double_quotes = 1, single_quotes = 2, fewest_escapes = 3 };

/// Which comments are printed.
enum class PrintCommentMode : uint8_t {
  no_comments = 0,
  all_comments = 1,
  legal_comments = 2,
  line_comments = 3,
  block_comments = 4,
};

struct ChainSteps;

/// Marks of PrintContext::binding_pending, taken by the next binding.
inline constexpr uint8_t binding_definite = 1;   // "!" after the name
inline constexpr uint8_t binding_escape_of = 2;  // a name `of` written as "o\u0066"

/// One chain node on the left spine that emitChainIterative walks (chains.h).
struct ChainFrame {
  NodeIndex node;
  PrintFlags rest_flags;   // 0 when parenthesized, else the entry flags without list_element
  uint32_t first_comment;  // comment_chain_end when the node had none to print
  const ChainSteps* steps;
  bool parenthesized;
  bool list_element;  // its trailing comments wait for the list separator
};

struct PrintContext {
  Arena& arena;  // every list of the print call grows here
  const Tree& tree;
  const Node* nodes;
  uint32_t node_count;
  // TypeScript, TSX or a declaration file, asked on paths as hot as every
  // conditional: one byte.
  const bool typescript_language;
  uint32_t nesting_limit = 2048;
  bool minify_syntax = false;
  QuoteStyle quote_style = QuoteStyle::keep_quotes;
  PrintCommentMode comment_mode = PrintCommentMode::no_comments;
  OutputWriter w;
  ArenaList<Diagnostic> diagnostics;  // the printer's own
  ArenaList<uint8_t> scratch;         // JSX text decoded for comparison, cleared before each use

  NodeIndex suppressed_leading = node_none;  // leading comments already printed by its owner
  // More nodes down an operand's left spine whose leading comments went
  // ahead with suppressed_leading's (emitSpineCommentsAhead).
  static constexpr uint32_t kSuppressedSpine = 3;
  NodeIndex suppressed_spine[kSuppressedSpine] = {node_none, node_none, node_none};
  uint8_t suppressed_spine_count = 0;
  bool leadingSuppressed(NodeIndex node) const {
    if (node == suppressed_leading) return true;
    for (uint32_t i = 0; i < suppressed_spine_count; ++i) {
      if (suppressed_spine[i] == node) return true;
    }
    return false;
  }
  NodeIndex trailing_deferral = node_none;   // trailing comments emitChild must defer
  NodeIndex deferred = node_none;            // trailing comments waiting for flushDeferredComments
  // Nodes deferred before it at the same end (its last child, ...), which
  // flush first.
  static constexpr uint32_t kDeferredEarlier = 8;
  NodeIndex deferred_earlier[kDeferredEarlier] = {};
  uint32_t deferred_earlier_count = 0;
  // The last child of a node whose trailing comments are deferred: printed
  // at the same end, its own trailing comments are deferred too, so that
  // they do not stand before the token that reads them as the next node's.
  NodeIndex deferral_spine = node_none;
  // Trailing comments whose place is not known when their node ends: the
  // next node that starts before an enclosing one closes reads them back
  // as its own leading comments, so they go before it; if an enclosing
  // node closes first (writes a token and ends), they belong right after
  // the node they trail. Parsing the output then attaches them where they
  // print again.
  struct PendingTrailing {
    uint32_t first;         // the chain of the node's comments
    uint32_t at;            // output length after the node's last token
    uint32_t indent_level;  // at `at`
    uint32_t line;          // generated position at `at` (source maps)
    uint32_t column;
    bool on_the_line;   // no line may end at `at`
    uint8_t placement;  // placement_trailing, or placement_dangling for an owner's comments after its list
  };
  static constexpr uint32_t kPendingTrailing = 16;
  PendingTrailing pending_trailing[kPendingTrailing] = {};
  uint32_t pending_count = 0;
  ArenaList<uint8_t> tail;  // text cut off while comments go in before it
  // Leading comments written on the line since the last token: where each
  // starts, where the last ends, and the generated position of the first.
  // One that ends its line written next moves them onto lines of their own.
  static constexpr uint32_t kInlineRun = 8;
  uint32_t inline_run[kInlineRun] = {};
  uint32_t inline_run_count = 0;
  uint32_t inline_run_end = UINT32_MAX;
  uint32_t inline_run_line = 0;
  uint32_t inline_run_column = 0;
  ArenaList<uint8_t> run_text;
  // TypeScript tries type arguments after a "<" or "<<" that follows an
  // operand, reading leniently up to a ">": in the right operand of such an
  // operator, when it holds type syntax, what could read as the start of a
  // parameter list or of type arguments stands in parentheses of its own
  // (type_guard_less after "<", type_guard_shift after "<<").
  uint8_t type_guard = 0;
  // In such a right operand when it holds a ">" the try could reach, type
  // syntax or not: a "<" or "<<" there whose left operand ends with a name
  // would read as nested type arguments, and a ">" there stops nothing.
  bool type_argument_try = false;
  NodeIndex tried_operand = node_none;       // the right operand that try starts on
  bool tried_in_braces = false;              // in an object literal inside one
  NodeIndex after_open_paren = node_none;    // the node emitChild wrote "(" for, before its comments
  NodeIndex after_open_bracket = node_none;  // the computed key written after "[", before its comments
  NodeIndex wrapped_binary = node_none;    // a "<" or "<<" that stands in parentheses
  // Per node, computed on the first question: whether its subtree holds
  // type arguments, type parameters or a type assertion.
  ArenaList<uint64_t> type_syntax_bits;
  // The same for type syntax or an operator that starts with ">".
  ArenaList<uint64_t> closing_token_bits;
  uint32_t depth = 0;
  bool comments_enabled = false;
  bool pending_semicolon = false;     // minified statements end with ";" only before the next one
  bool directive_position = false;    // a string statement here would read back as a directive
  bool for_init_declaration = false;  // declarators of a `for` head: initializers get no_in
  uint8_t binding_pending = 0;        // binding_* marks: what the binding printed next owes
  bool ambient = false;               // inside `declare` or a declaration file: initializers are literals
  // Inside the constraint of an `infer` type, up to the next bracket: a
  // conditional type there is parenthesized, since the constraint is read
  // without them ("infer U extends A extends B ? C : D" ends it at the
  // second "extends"), also in the parameters of a function type in it.
  bool wrap_conditional_types = false;
  // Between an element's tags, where text is JSX text: a comment there is
  // written in braces of its own ("{/* c */}"). The second is what holds
  // after the element's last tag.
  bool jsx_children = false;
  bool jsx_after_tag = false;
  // Where the language allows no line break (after `break`, before type
  // arguments, between a modifier and its member): comments are written
  // on the line, as block comments.
  uint32_t inline_comments = 0;
  NodeIndex inline_leading = node_none;  // its leading comments stay on the line
  NodeIndex escaped_name = node_none;    // a name written with its first letter escaped
  ArenaList<ChainFrame> chain_stack;     // shared by nested iterative chain walks

  PrintContext(Arena& a, const Tree& t)
      : arena(a),
        tree(t),
        nodes(t.nodes.nodes),
        node_count(t.nodes.count),
        typescript_language(t.language == Language::ts || t.language == Language::tsx || t.language == Language::dts) {}

  const Node& node(NodeIndex index) const { return nodes[index]; }
  NodeKind kind(NodeIndex index) const { return nodes[index].kind; }
  /// Whether `index` is a node of this kind (node_none is of none).
  bool is(NodeIndex index, NodeKind k) const { return index != node_none && nodes[index].kind == k; }
  Span span(NodeIndex index) const { return tree.nodes.spans[index]; }
  std::string_view text(StringRef ref) const { return textOf(tree, ref); }
  const uint32_t* entries(ExtraRange range) const { return extraEntries(tree, range); }
  bool hasComments(NodeIndex index) const { return comments_enabled && nodeHasComments(tree.attachments, index); }
  /// Whether the tree is TypeScript, which TypeScript's own parser reads.
  bool typescript() const { return typescript_language; }
  /// Whether TypeScript's own parser reads the output: TypeScript, and JSX
  /// too, where it reads some JavaScript its own way.
  bool typeScriptReads() const { return typescript_language || w.jsx; }
  /// The no_in of `flags` for the parts that the language reads with `in`
  /// and TypeScript without it while the whole has none (a `for` head):
  /// array elements, spreads, parameters, a class's method parameters, the
  /// expressions of an element. It only lifts at parentheses, brackets,
  /// braces of a body, arguments, templates and property values.
  PrintFlags typeScriptNoIn(PrintFlags flags) const { return typeScriptReads() ? flags & no_in : 0; }
};

/// Sets the ambient byte while a declared body prints, when `declared`,
/// and puts the earlier value back.
class AmbientScope {
 public:
  AmbientScope(PrintContext& ctx, bool declared) : ctx_(ctx), saved_(ctx.ambient) { ctx.ambient = saved_ || declared; }
  ~AmbientScope() { ctx_.ambient = saved_; }
  AmbientScope(const AmbientScope&) = delete;
  AmbientScope& operator=(const AmbientScope&) = delete;

 private:
  PrintContext& ctx_;
  bool saved_;
};

/// Sets or clears wrap_conditional_types while a part prints and puts the
/// earlier value back.
class ConditionalTypesScope {
 public:
  ConditionalTypesScope(PrintContext& ctx, bool wrap) : ctx_(ctx), saved_(ctx.wrap_conditional_types) {
    ctx.wrap_conditional_types = wrap;
  }
  ~ConditionalTypesScope() { ctx_.wrap_conditional_types = saved_; }
  ConditionalTypesScope(const ConditionalTypesScope&) = delete;
  ConditionalTypesScope& operator=(const ConditionalTypesScope&) = delete;

 private:
  PrintContext& ctx_;
  bool saved_;
};

// ---------------------------------------------------------------------------
// Dispatch.

using PrintHandler = void (*)(PrintContext& ctx, NodeIndex node, PrintFlags flags);

/// One handler per NodeKind (print_table.cc).
extern const PrintHandler print_table[node_kind_count];

/// Prints a node through its handler; node_none prints nothing.
inline void printNode(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (node == node_none) return;
  print_table[static_cast<uint8_t>(ctx.nodes[node].kind)](ctx, node, flags);
}

/// Starts loading the records of a node and of the nodes just below it,
/// where its subtree's first printed nodes lie (children come before their
/// parents), so that a list printer fetches its next item while it prints
/// this one: a large tree does not fit the cache, and each miss would
/// otherwise wait in turn.
/// Always inlined: a function of prefetches alone counts as one without
/// effects, and its calls would be dropped.
[[gnu::always_inline]] inline void prefetchSubtree(const PrintContext& ctx, NodeIndex node) {
  constexpr uint32_t kNodesBelow = 16;
  if (node >= ctx.node_count) return;
  const uint32_t below = node < kNodesBelow ? node : kNodesBelow;
  const uintptr_t last = reinterpret_cast<uintptr_t>(ctx.nodes + node + 1) - 1;
  const uint32_t lines = static_cast<uint32_t>((below + 1) * sizeof(Node) + 63) / 64;
  for (uint32_t k = 0; k < lines; ++k) __builtin_prefetch(reinterpret_cast<const void*>(last - 64 * k));
}

/// Prints the node through its handler inside parentheses (when asked) and
/// its attached comments.
void emitChild(PrintContext& ctx, NodeIndex node, PrintFlags flags, bool parenthesize);

/// At the end of a node's text: trailing comments waiting behind one of its
/// children go right after that child when the node wrote a token since
/// (or owes its statement's semicolon), else they keep waiting (comments.cc).
void placePendingAtNodeEnd(PrintContext& ctx);

/// Where a node's leading comments go (after its "(" when parenthesized):
/// the trailing comments still waiting, written after the last token, where
/// they read back as the node's or as the trailing comments of the one
/// before. `next` may be node_none (a list separator's place).
/// `after_opening`: the place follows a list's opening token ("<"), with no
/// node before it in the list.
void placePendingBefore(PrintContext& ctx, NodeIndex next, bool after_opening = false);
/// Every waiting trailing comment at its own place (the end of printing).
void placeAllPending(PrintContext& ctx);
/// Whether a waiting comment would end its line.
bool pendingEndsLine(const PrintContext& ctx);
/// Trailing comments waiting right behind the last token, queued where no
/// line could end, may end a line there after all (after a name printed on
/// the line for the token before it).
void letPendingEndLines(PrintContext& ctx);
/// Whether a waiting comment would end its line or holds a line end.
bool pendingBreaksLine(const PrintContext& ctx);
/// Whether one of the node's printed leading comments ends a line or holds
/// a line end.
bool leadingCommentsBreak(const PrintContext& ctx, NodeIndex node);
/// Whether the node has a leading comment to print (not already printed
/// ahead of it).
bool hasPrintedLeadingComment(const PrintContext& ctx, NodeIndex node);
/// Waiting trailing comments move behind the token just written, which no
/// line end may come before ("]" of T[], the "?" of an optional type or
/// member, a definite "!").
void movePendingBehind(PrintContext& ctx);
inline void keepPendingAfterToken(PrintContext& ctx) {
  if (ctx.pending_count != 0) movePendingBehind(ctx);
}

/// Records "Code is nested too deeply to print" for the node.
void reportTooDeep(PrintContext& ctx, NodeIndex node);

/// "{...", the node at assignment level (with `no_in_flag`), "}".
void emitBracedSpread(PrintContext& ctx, NodeIndex node, PrintFlags no_in_flag = 0);

/// The child whose text ends the node's text (node_none when the node ends
/// with a token of its own); helpers.cc.
NodeIndex printedLastChild(const PrintContext& ctx, NodeIndex node);

/// The entry steps of a handler of a kind that can have children: the
/// nesting limit and depth count, then parentheses or attached comments
/// through emitChild, then the source mark. The handler goes on only when
/// the entry converts to true; the depth is given back when it goes out of
/// scope.
class EnterNode {
 public:
  EnterNode(PrintContext& ctx, NodeIndex node, PrintFlags flags, bool parenthesize) : ctx_(ctx) {
    if ((flags & comments_done) == 0) {
      if (ctx.depth >= ctx.nesting_limit) {
        reportTooDeep(ctx, node);
        return;
      }
      ++ctx.depth;
      counted_ = true;
      if (ctx.comments_enabled) [[unlikely]] {
        // At the end of a node whose trailing comments wait: so do its own,
        // and so do its last child's, printed inside emitChild.
        if (node == ctx.deferral_spine) flags |= list_element;
        if ((flags & list_element) != 0) {
          NodeIndex spine = ctx.deferral_spine;
          ctx.deferral_spine = printedLastChild(ctx, node);
          emitChild(ctx, node, flags, parenthesize);
          ctx.deferral_spine = spine;
          return;
        }
        if (parenthesize || nodeHasComments(ctx.tree.attachments, node) || ctx.pending_count != 0) {
          emitChild(ctx, node, flags, parenthesize);
          return;
        }
        watch_ = true;
      } else if (parenthesize) {
        emitChild(ctx, node, flags, parenthesize);
        return;
      }
    } else {
      watch_ = ctx.comments_enabled;
    }
    ctx.w.markSourcePosition(ctx.span(node));
    proceed_ = true;
  }
  ~EnterNode() {
    if (counted_) --ctx_.depth;
    // The handler's text ends here: comments waiting behind one of its
    // children may belong before its last tokens.
    if (watch_ && ctx_.pending_count != 0) [[unlikely]] {
      placePendingAtNodeEnd(ctx_);
    }
  }
  EnterNode(const EnterNode&) = delete;
  EnterNode& operator=(const EnterNode&) = delete;
  explicit operator bool() const { return proceed_; }

 private:
  PrintContext& ctx_;
  bool counted_ = false;
  bool proceed_ = false;
  bool watch_ = false;  // comments are printed: the end may place pending ones
};

/// The entry steps of a leaf handler: no depth count.
[[nodiscard]] inline bool enterLeaf(PrintContext& ctx, NodeIndex node, PrintFlags flags, bool parenthesize) {
  if ((flags & comments_done) == 0 &&
      (parenthesize ||
       (ctx.comments_enabled && (ctx.pending_count != 0 || nodeHasComments(ctx.tree.attachments, node))))) {
    emitChild(ctx, node, node == ctx.deferral_spine ? flags | list_element : flags, parenthesize);
    return false;
  }
  ctx.w.markSourcePosition(ctx.span(node));
  return true;
}

/// Writes every comment on the line while it lives (nested scopes count).
class InlineComments {
 public:
  explicit InlineComments(PrintContext& ctx) : ctx_(ctx) { ++ctx.inline_comments; }
  ~InlineComments() { --ctx_.inline_comments; }
  InlineComments(const InlineComments&) = delete;
  InlineComments& operator=(const InlineComments&) = delete;

 private:
  PrintContext& ctx_;
};

/// Lets comments end lines again while it lives: inside "<" and ">" a line
/// may end, although the list stands where none may before it.
class CommentLinesAllowed {
 public:
  explicit CommentLinesAllowed(PrintContext& ctx) : ctx_(ctx), saved_(ctx.inline_comments) { ctx.inline_comments = 0; }
  ~CommentLinesAllowed() { ctx_.inline_comments = saved_; }
  CommentLinesAllowed(const CommentLinesAllowed&) = delete;
  CommentLinesAllowed& operator=(const CommentLinesAllowed&) = delete;

 private:
  PrintContext& ctx_;
  uint32_t saved_;
};

// ---------------------------------------------------------------------------
// Comments (comments.cc).

/// The comment with this index: the tree's own below its comment count, else
/// one of the attachment store's extra comments.
const Comment& commentAt(const Tree& tree, uint32_t index);

/// The first comment attached to the node, or comment_chain_end.
uint32_t firstComment(const PrintContext& ctx, NodeIndex node);

/// The next comment of a chain, or comment_chain_end.
uint32_t nextComment(const PrintContext& ctx, uint32_t comment);

std::string_view commentText(const PrintContext& ctx, const Comment& comment);

/// Whether the comment mode prints this comment.
bool commentPrinted(const PrintContext& ctx, const Comment& comment);

/// Block-comment text that a legal-comments policy keeps: "!" or "*" first,
/// "#" or "@" first after blanks, or "@license", "@preserve", "@cc_on".
bool isLegalComment(std::string_view text);

/// Whether printing the node would write one of its leading or trailing
/// comments.
bool hasPrintedComment(const PrintContext& ctx, NodeIndex node);

/// Whether the node has a dangling comment that the comment mode prints.
bool hasPrintedDanglingComment(const PrintContext& ctx, NodeIndex node);

/// The node's leading comments: on the line those the source had on the
/// line of what follows them, each other one on a line of its own.
void emitLeadingComments(PrintContext& ctx, NodeIndex node, uint32_t first);

/// Leading comments just written on the line, with nothing after them yet,
/// move onto lines of their own: what they lead starts on a later line.
void breakInlineRun(PrintContext& ctx);

/// The leading comments of a node that a printer writes in place of its
/// handler, with the statement-start flag kept (comments in front of a
/// statement must not hide how it starts). Returns the node's first comment,
/// or comment_chain_end when it has none to print.
uint32_t emitOwnLeadingComments(PrintContext& ctx, NodeIndex node);
/// The node's leading comments now, ahead of tokens that come before the
/// node where no line may end (a member's modifiers before its key, the dot
/// before a property name); the node then prints without them. The caller
/// sets suppressed_leading back once the node is printed.
void emitCommentsAheadOf(PrintContext& ctx, NodeIndex node);
/// After a node printed with emitSpineCommentsAhead.
inline void endCommentsAhead(PrintContext& ctx) {
  ctx.suppressed_leading = node_none;
  ctx.suppressed_spine_count = 0;
}
inline void emitCommentsAhead(PrintContext& ctx, NodeIndex node) {
  if (node == node_none) return;
  if (ctx.pending_count != 0) placePendingBefore(ctx, node);
  if (ctx.hasComments(node)) emitCommentsAheadOf(ctx, node);
}

/// Its trailing comments after it: deferred to the next list separator when
/// `defer` or the node is the trailing deferral node, else printed now.
void emitOwnTrailingComments(PrintContext& ctx, NodeIndex node, uint32_t first, bool defer = false);

void emitTrailingComments(PrintContext& ctx, uint32_t first);
/// Trailing comments of the deferred node, after a list separator.
void flushDeferredComments(PrintContext& ctx);
/// Dangling comments before a closing token, inline where they can be.
void emitInnerComments(PrintContext& ctx, NodeIndex node);
/// The node's dangling comments after the last item of its list: they read
/// back as that item's trailing comments and wait with them.
void queueDanglingComments(PrintContext& ctx, NodeIndex node);
/// Dangling comments of an empty body, each on a line of its own, one level
/// deeper unless `raise_indent` is false.
void emitDanglingComments(PrintContext& ctx, NodeIndex node, bool raise_indent = true);
/// Writes block-comment text, its continuation lines re-indented in pretty
/// output when they form a star column. Otherwise, for a comment on lines of
/// its own before `below` (node_none when there is none), its continuation
/// lines move with it from the indentation of that node's source line to the
/// current one.
void reindentBlockComment(PrintContext& ctx, std::string_view text, NodeIndex below = node_none);

}  // namespace zelk
