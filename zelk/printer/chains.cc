// The chain handler shared by every chain kind, and the iterative walk of a
// left spine. The walk enters each chain node as its handler would (the
// parentheses, the leading comments, the source mark), descends to the first
// child that is no chain node, prints it, then finishes the frames from the
// innermost out: the rest of the node, its trailing comments, ")".
#include "zelk/printer/chains.h"

#include "zelk/printer/helpers.h"

namespace zelk {
namespace {

/// The flags a chain node's first child and rest are computed from.
constexpr PrintFlags restFlags(PrintFlags flags, bool parenthesized) {
  return parenthesized ? 0 : flags & ~(list_element | comments_done);
}

void printOperand(PrintContext& ctx, const ChainOperand& operand) {
  if (operand.type_level == 0) {
    printNode(ctx, operand.node, operand.flags);
  } else if (operand.type_level != kWrappedOperand) {
    emitTypeChild(ctx, operand.node, operand.type_level, operand.flags);
  } else [[unlikely]] {
    printWrappedOperand(ctx, operand.node, operand.flags & list_element);
  }
}

/// The entry steps of a chain node on the spine; depth is neither counted
/// nor checked for it.
ChainFrame enterChainNode(PrintContext& ctx, NodeIndex node, PrintFlags flags, const ChainSteps* steps) {
  ChainFrame frame{};
  frame.node = node;
  frame.steps = steps;
  frame.parenthesized = steps->parenthesize(ctx, node, flags);
  frame.list_element = (flags & list_element) != 0;
  frame.rest_flags = restFlags(flags, frame.parenthesized);
  if (frame.parenthesized) {
    ctx.w.writeByte('(');
    ctx.after_open_paren = node;
  }
  frame.first_comment = emitOwnLeadingComments(ctx, node);
  ctx.w.markSourcePosition(ctx.span(node));
  return frame;
}

void finishChainFrame(PrintContext& ctx, const ChainFrame& frame) {
  frame.steps->finish(ctx, frame.node, frame.rest_flags);
  emitOwnTrailingComments(ctx, frame.node, frame.first_comment, frame.list_element);
  if (frame.parenthesized) ctx.w.writeByte(')');
}

}  // namespace

// Rare: kept out of the path of every operand.
[[gnu::noinline]] void printWrappedOperand(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  ctx.w.writeByte('(');
  printNode(ctx, node, flags);
  ctx.w.writeByte(')');
  // Before the ")" its trailing comments would read back as those of what
  // follows it; with list_element they wait to go after the token there,
  // as they do unwrapped.
  if (ctx.pending_count != 0 && (flags & list_element) == 0) placePendingAtNodeEnd(ctx);
}

bool neverParenthesize(const PrintContext&, NodeIndex, PrintFlags) { return false; }

namespace {

constexpr const ChainSteps* chain_table[node_kind_count] = {
#define PRINT(name, chain) chain,
#include "zelk/printer/print_kinds.def"
#undef PRINT
};

}  // namespace

const ChainSteps* chainSteps(NodeKind kind) {
  auto k = static_cast<uint32_t>(kind);
  return k < node_kind_count ? chain_table[k] : nullptr;
}

void printChainNode(PrintContext& ctx, NodeIndex node, PrintFlags flags, const ChainSteps& steps) {
  bool parenthesize = (flags & comments_done) == 0 && steps.parenthesize(ctx, node, flags);
  EnterNode entry(ctx, node, flags, parenthesize);
  if (!entry) return;
  // Re-entered from emitChild inside parentheses, the flags are just
  // comments_done; restFlags then gives 0, as for a parenthesized frame.
  PrintFlags rest = restFlags(flags, false);
  emitChainOperand(ctx, steps.first(ctx, node, rest));
  steps.finish(ctx, node, rest);
}

namespace {

/// The next node down the left spine: the node whose text starts the
/// node's text, with the flags it is printed with; node_none at a leaf or a
/// type.
NodeIndex nextOnSpine(const PrintContext& ctx, NodeIndex node, PrintFlags& flags) {
  // x++ starts with its operand.
  if (ctx.is(node, NodeKind::update_expression) && !fields::update_expression::prefix.get(ctx.node(node))) {
    flags = 0;
    return fields::update_expression::argument.get(ctx.node(node));
  }
  const Node& n = ctx.node(node);
  switch (n.kind) {
    case NodeKind::sequence_expression: {
      ExtraRange list = fields::sequence_expression::expressions.get(n);
      flags = level_assignment;
      return list.count != 0 ? ctx.entries(list)[0] : node_none;
    }
    case NodeKind::conditional_expression:
      flags = level_nullish_or;
      return fields::conditional_expression::test.get(n);
    case NodeKind::assignment_expression:
      flags = 0;
      return fields::assignment_expression::target.get(n);
    default:
      break;
  }
  const ChainSteps* steps = chainSteps(n.kind);
  if (steps == nullptr) return node_none;
  bool parenthesized = (flags & comments_done) == 0 && steps->parenthesize(ctx, node, flags);
  ChainOperand first = steps->first(ctx, node, restFlags(flags, parenthesized));
  if (first.type_level != 0 && first.type_level != kWrappedOperand) return node_none;
  flags = first.type_level == kWrappedOperand ? 0 : first.flags;
  return first.node;
}

}  // namespace

bool emitSpineCommentsAhead(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  // The commented nodes down the spine, a few at most, and whether the
  // comments of one of them end a line.
  constexpr uint32_t kMost = PrintContext::kSuppressedSpine + 1;
  NodeIndex found[kMost];
  uint32_t count = 0;
  uint32_t through = 0;
  for (NodeIndex n = node; n != node_none && count < kMost; n = nextOnSpine(ctx, n, flags)) {
    if (!hasPrintedLeadingComment(ctx, n)) continue;
    found[count++] = n;
    if (leadingCommentsBreak(ctx, n)) through = count;
  }
  if (through == 0) {
    if (!pendingBreaksLine(ctx)) return false;
    if (count == 0) {
      emitCommentsAhead(ctx, node);
      return true;
    }
  }
  // Once a line ends ahead, comments left after the token would read back
  // as the operand's own and go ahead the next time: all of them go now.
  through = count;
  for (uint32_t i = 0; i < through; ++i) {
    emitCommentsAhead(ctx, found[i]);
    if (i != 0) ctx.suppressed_spine[i - 1] = found[i];
  }
  ctx.suppressed_leading = found[0];
  ctx.suppressed_spine_count = static_cast<uint8_t>(through - 1);
  return true;
}

namespace {

/// Whether the handler of a link would print it in two pairs of
/// parentheses: the walk leaves such a link to it.
bool doublyWrappedUnderShift(PrintContext& ctx, const ChainOperand& operand) {
  if (ctx.type_guard != type_guard_shift || operand.type_level != 0) return false;
  if (ctx.is(operand.node, NodeKind::chain_expression)) {
    return (operand.flags & comments_done) == 0 && containsTypeSyntax(ctx, operand.node);
  }
  return shiftGuarded(ctx, operand.node, operand.flags);
}

}  // namespace

bool shiftGuarded(const PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  // Right after a ">" the try takes "(" as the start of arguments: what
  // follows there stands as the input wrote it.
  if ((flags & (comments_done | after_greater)) != 0) return false;
  const Node& n = ctx.node(node);
  switch (n.kind) {
    case NodeKind::call_expression:
      return fields::call_expression::targs.get(n) != node_none;
    case NodeKind::tagged_template_expression:
      return fields::tagged_template_expression::targs.get(n) != node_none;
    case NodeKind::ts_instantiation_expression:
      return true;
    case NodeKind::ts_type_assertion:
      return levelOf(flags) > level_prefix;
    default:
      return false;
  }
}

[[gnu::noinline]] void printDoublyWrapped(PrintContext& ctx, NodeIndex node) {
  uint8_t guard = ctx.type_guard;
  ctx.type_guard = 0;
  ctx.w.writeByte('(');
  printNode(ctx, node, level_always);
  ctx.w.writeByte(')');
  ctx.type_guard = guard;
}

void emitChainOperand(PrintContext& ctx, const ChainOperand& operand) {
  if (ctx.depth >= ctx.nesting_limit / 4) {
    emitChainIterative(ctx, operand);
  } else {
    printOperand(ctx, operand);
  }
}

void emitChainIterative(PrintContext& ctx, const ChainOperand& start) {
  if (start.node == node_none) return;
  const ChainSteps* steps = chainSteps(ctx.kind(start.node));
  if (steps == nullptr || doublyWrappedUnderShift(ctx, start)) {
    printOperand(ctx, start);
    return;
  }
  ArenaList<ChainFrame>& stack = ctx.chain_stack;
  const uint32_t base = stack.length;
  ChainFrame current = enterChainNode(ctx, start.node, start.flags, steps);
  // Down the left spine to the first child that is no chain node.
  for (;;) {
    ChainOperand first = current.steps->first(ctx, current.node, current.rest_flags);
    const ChainSteps* next =
        first.node == node_none || first.type_level == kWrappedOperand ? nullptr : chainSteps(ctx.kind(first.node));
    if (next == nullptr || doublyWrappedUnderShift(ctx, first)) {
      if (first.node != node_none) printOperand(ctx, first);
      break;
    }
    if (stack.push(ctx.arena, current) != ErrorCode::none) {
      ctx.w.failed = true;
      stack.length = base;
      return;
    }
    current = enterChainNode(ctx, first.node, first.flags, next);
  }
  // Back up: each frame's rest, innermost first.
  for (;;) {
    finishChainFrame(ctx, current);
    if (stack.length == base) return;
    current = stack.data[--stack.length];
  }
}

}  // namespace zelk
