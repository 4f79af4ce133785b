// Chains: the expressions that grow on the left (a + b + c, a.b.c, f()()())
// and print their first child before anything else of their own. Each
// chain kind is described by its steps, and one handler body serves them
// all, so the recursive path and the iterative one (emitChainIterative)
// print the same text by construction. Below a quarter of the nesting
// limit a chain recurses into its first child; from there on the rest of
// the left spine is printed with an explicit stack, one frame per link, so
// a chain of any length costs no native stack per link.
#pragma once

#include "zelk/printer/context.h"
#include "zelk/printer/helpers.h"

namespace zelk {

/// A first child and the flags it is printed with; a type child (type level
/// above 0) goes through emitTypeChild with that required level, and one
/// with kWrappedOperand stands in parentheses of its own whatever its kind,
/// printed inside them with no flags but list_element.
struct ChainOperand {
  NodeIndex node = node_none;
  PrintFlags flags = 0;
  uint8_t type_level = 0;
};
inline constexpr uint8_t kWrappedOperand = 0xFF;

/// An operand in parentheses of its own, printed with flags 0 inside them,
/// or list_element when the caller writes a token after it that its
/// trailing comments follow.
void printWrappedOperand(PrintContext& ctx, NodeIndex node, PrintFlags flags = 0);

/// What makes a kind a chain kind. `flags` given to `first` and `finish`
/// are the node's entry flags without `list_element` and `comments_done`,
/// or 0 when the node is parenthesized.
struct ChainSteps {
  /// Whether the node needs parentheses at a position with these flags.
  bool (*parenthesize)(const PrintContext& ctx, NodeIndex node, PrintFlags flags);
  /// The first child and its flags.
  ChainOperand (*first)(const PrintContext& ctx, NodeIndex node, PrintFlags flags);
  /// Everything of the node after its first child.
  void (*finish)(PrintContext& ctx, NodeIndex node, PrintFlags flags);
};

// The steps of each chain kind, defined in the file of its family. A new
// chain kind defines its steps and names them in its print_kinds.def row.
extern const ChainSteps binary_chain_steps;           // operators.cc
extern const ChainSteps logical_chain_steps;          // operators.cc
extern const ChainSteps member_chain_steps;           // calls.cc
extern const ChainSteps call_chain_steps;             // calls.cc
extern const ChainSteps optional_chain_steps;         // calls.cc (chain_expression)
extern const ChainSteps tagged_template_chain_steps;  // calls.cc
extern const ChainSteps as_chain_steps;               // ts_expressions.cc
extern const ChainSteps satisfies_chain_steps;        // ts_expressions.cc
extern const ChainSteps non_null_chain_steps;         // ts_expressions.cc
extern const ChainSteps instantiation_chain_steps;    // ts_expressions.cc
extern const ChainSteps array_type_chain_steps;       // ts_types.cc
extern const ChainSteps indexed_access_chain_steps;   // ts_types.cc
extern const ChainSteps jsdoc_type_chain_steps;       // ts_types.cc (both JSDoc marks)
extern const ChainSteps qualified_name_chain_steps;   // jsx.cc (also jsx_member_expression)

/// The parentheses rule of the chain kinds that never take their own
/// (types and dotted names).
bool neverParenthesize(const PrintContext& ctx, NodeIndex node, PrintFlags flags);

/// The steps of a chain kind, or null for every other kind.
const ChainSteps* chainSteps(NodeKind kind);

/// The whole handler of a chain kind: the entry steps, the first child
/// (iteratively from a quarter of the nesting limit on), then the rest.
void printChainNode(PrintContext& ctx, NodeIndex node, PrintFlags flags, const ChainSteps& steps);

/// Before a token no line may end after (`node` printed with `flags` next):
/// the leading comments of the nodes down the node's left spine, through
/// parentheses too, when one of them would end a line, and the waiting
/// comments when one of those would, which read back as the node's own.
/// Only on the comments path: each node is on the left spine of at most
/// one such operand. Whether it wrote them; the caller then calls
/// endCommentsAhead once the node is printed.
bool emitSpineCommentsAhead(PrintContext& ctx, NodeIndex node, PrintFlags flags);

/// Under "<<" TypeScript reads on leniently as type arguments, and commits
/// at a ">" that "(" or a template follows: a node with type arguments
/// (f<T>(), f<T>``, f<T>), and a parenthesized <T>x, stands in two pairs of
/// parentheses, which it does not read through, but right after a ">". An
/// optional chain that holds type syntax stands in them as a whole (the
/// guard is lifted inside): parentheses around one of its links would end
/// it.
bool shiftGuarded(const PrintContext& ctx, NodeIndex node, PrintFlags flags);
/// The node in two pairs of parentheses, no type guard inside.
void printDoublyWrapped(PrintContext& ctx, NodeIndex node);

/// The first child of a chain node: by recursion below a quarter of the
/// nesting limit, from there on by emitChainIterative.
void emitChainOperand(PrintContext& ctx, const ChainOperand& operand);

/// Prints the node and the whole left spine below it with an explicit
/// stack; the text is the one the recursive handlers would print. A chain
/// stack that cannot grow sets the writer's failed flag.
void emitChainIterative(PrintContext& ctx, const ChainOperand& start);

}  // namespace zelk
