// The walk over a tree, expanded from analyzer_kinds.def: one recursive
// handler per kind (children unrolled from the kind's payload layout), and
// for the explicit-stack walk one entry step, one exit step and one
// child-frame step per kind. Both paths run the same steps of steps.h; the
// walk with checks has tables of its own that add each kind's rule.
#include "zelk/analyzer/walk.h"

#include <cstring>
#include <utility>

#include "zelk/analyzer/checks.h"
#include "zelk/analyzer/steps.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

// The rows must follow node_kinds.def one for one.
constexpr NodeKind row_kinds[] = {
#define KIND(name, flags, open, enter, check) NodeKind::name,
#include "zelk/analyzer/analyzer_kinds.def"
#undef KIND
};
static_assert(sizeof(row_kinds) / sizeof(row_kinds[0]) == node_kind_count, "one row per node kind");
constexpr bool rowsInKindOrder() {
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    if (static_cast<uint32_t>(row_kinds[k]) != k) return false;
  }
  return true;
}
static_assert(rowsInKindOrder(), "rows in NodeKind order");

// ---------------------------------------------------------------------------
// Entry and exit of one node, shared by both paths.

inline void recordNode(AnalyzerState& state, NodeIndex node) {
  if (!state.recording) return;
  state.node_scopes[node] = state.current_scope;
  state.node_parents[node] = parentNode(state);
}

constexpr bool hasChildSlots(NodeKind kind) {
  const KindLayout& layout = kindLayout(kind);
  for (uint32_t f = 0; f < layout.field_count; ++f) {
    if (layout.fields[f].form == FieldForm::child || layout.fields[f].form == FieldForm::list) return true;
  }
  return false;
}

// Rows that name `nothing` compile to no call at all.
template <Step S>
constexpr bool is_nothing = false;
template <>
constexpr bool is_nothing<&nothing> = true;

template <uint32_t Flags, Step Open, Step Enter, Step Check>
inline ErrorCode enterKind(AnalyzerState& state, NodeIndex index, const Node& node) {
  if constexpr ((Flags & type_node) != 0) ++state.type_depth;
  if constexpr (!is_nothing<Open>) {
    ErrorCode e = Open(state, index, node);
    if (e != ErrorCode::none) return e;
  }
  recordNode(state, index);
  constexpr bool check_first = (Flags & checks_first) != 0;
  if constexpr (check_first && !is_nothing<Check>) {
    ErrorCode e = Check(state, index, node);
    if (e != ErrorCode::none) return e;
  }
  if constexpr (!is_nothing<Enter>) {
    ErrorCode e = Enter(state, index, node);
    if (e != ErrorCode::none) return e;
  }
  if constexpr (!check_first && !is_nothing<Check>) return Check(state, index, node);
  return ErrorCode::none;
}

template <uint32_t Flags>
inline void exitKind(AnalyzerState& state, NodeIndex index) {
  if constexpr ((Flags & pops_context) != 0) popContext(state, (Flags & keeps_marker) != 0);
  if constexpr ((Flags & leaves_scopes) != 0) leaveScopes(state, index);
  if constexpr ((Flags & type_node) != 0) --state.type_depth;
  if constexpr ((Flags & resets_marker) != 0) state.context.export_marker = ExportMarker::not_exported;
  if constexpr ((Flags & restores_scope) != 0) {
    if (state.saved_scopes.length != 0) state.current_scope = state.saved_scopes.data[--state.saved_scopes.length];
  }
  --state.ancestor_count;
}

// ---------------------------------------------------------------------------
// Recursive handlers: one table for the walk without checks and one for the
// walk with checks, both expanded from the same rows.

using Handler = ErrorCode (*)(AnalyzerState&, NodeIndex, uint32_t depth);

/// The handler of each kind, for the walk without checks and with them.
template <bool Checked>
struct Handlers {
  static const Handler table[node_kind_count];
};

template <bool Checked>
ErrorCode visitDeepFrom(AnalyzerState& state, NodeIndex node);

/// Kinds without children whose visit only records the node: their
/// parent records them in place, without a handler call. In the walk with
/// checks the kinds with a rule are not among them.
template <bool Checked>
constexpr KindSet leaf_kinds = [] {
  KindSet set;
  uint32_t k = 0;
#define KIND(name, flags, open, enter, check)                                                                        \
  if (((flags) & ~checks_first) == 0 && is_nothing<&open> && is_nothing<&enter> && !hasChildSlots(NodeKind::name) && \
      (!Checked || is_nothing<&check>)) {                                                                            \
    set.bits[k >> 6] |= uint64_t{1} << (k & 63);                                                                     \
  }                                                                                                                  \
  ++k;
#include "zelk/analyzer/analyzer_kinds.def"
#undef KIND
  return set;
}();

/// Leaves whose rule has a gate cheap enough to test in the parent: while
/// it fails they stay leaves in the walk with checks too.
constexpr KindSet gated_leaf_kinds =
    kindSet({NodeKind::numeric_literal, NodeKind::string_literal, NodeKind::label_identifier});

inline void recordLeaf(AnalyzerState& state, NodeIndex child) {
  if (state.recording) {
    state.node_scopes[child] = state.current_scope;
    state.node_parents[child] = state.ancestors[state.ancestor_count - 1];
  }
}

template <bool Checked>
[[gnu::always_inline]] inline ErrorCode visitChild(AnalyzerState& state, NodeIndex child, uint32_t depth) {
  const Node& node = state.nodes[child];
  NodeKind kind = node.kind;
  if (leaf_kinds<Checked>.contains(kind)) {
    recordLeaf(state, child);
    return ErrorCode::none;
  }
  if constexpr (Checked) {
    if (gated_leaf_kinds.contains(kind) && !leafRuleApplies(state, node)) {
      recordLeaf(state, child);
      return ErrorCode::none;
    }
  }
  // Most identifiers are read outside types under a parent that gives them
  // no flags: recorded here, as recordIdentifierReference would.
  if (kind == NodeKind::identifier_reference && state.type_depth == 0 &&
      !(Checked && referenceRuleApplies(state, node))) {
    if (!state.recording) return ErrorCode::none;
    NodeIndex parent = state.ancestors[state.ancestor_count - 1];
    if (!reference_parent_set.contains(state.nodes[parent].kind)) {
      uint32_t scope = state.current_scope;
      state.node_scopes[child] = scope;
      state.node_parents[child] = parent;
      return appendReference(state,
                             Reference{fields::identifier_reference::name.get(node), scope, child, no_symbol, 0});
    }
  }
  if (depth < max_recursion_depth) [[likely]] {
    return Handlers<Checked>::table[static_cast<uint8_t>(kind)](state, child, depth + 1);
  }
  return visitDeepFrom<Checked>(state, child);
}

template <NodeKind K, size_t F, bool Checked>
inline ErrorCode visitField(AnalyzerState& state, const Node& node, uint32_t depth) {
  constexpr FieldLayout field = kindLayout(K).fields[F];
  if constexpr (field.form == FieldForm::child) {
    NodeIndex child = node.words[field.position];
    if (child == node_none) return ErrorCode::none;
    return visitChild<Checked>(state, child, depth);
  } else if constexpr (field.form == FieldForm::list) {
    ExtraRange range{node.words[field.position], node.words[field.position + 1]};
    for (uint32_t i = 0; i < range.count; ++i) {
      NodeIndex child = state.extra[range.start + i];
      if (child == node_none) continue;
      ErrorCode e = visitChild<Checked>(state, child, depth);
      if (e != ErrorCode::none) return e;
    }
    return ErrorCode::none;
  } else {
    return ErrorCode::none;
  }
}

template <NodeKind K, bool Checked, size_t... F>
inline ErrorCode visitFields(AnalyzerState& state, const Node& node, [[maybe_unused]] uint32_t depth,
                             std::index_sequence<F...>) {
  ErrorCode e = ErrorCode::none;
  (void)((e = visitField<K, F, Checked>(state, node, depth), e == ErrorCode::none) && ...);
  return e;
}

template <NodeKind K, uint32_t Flags, Step Open, Step Enter, Step Check, bool Checked>
ErrorCode visitNode(AnalyzerState& state, NodeIndex index, uint32_t depth) {
  const Node& node = state.nodes[index];
  state.ancestors[state.ancestor_count++] = index;
  ErrorCode e = enterKind<Flags, Open, Enter, Check>(state, index, node);
  if (e != ErrorCode::none) return e;
  e = visitFields<K, Checked>(state, node, depth, std::make_index_sequence<kindLayout(K).field_count>{});
  if (e != ErrorCode::none) return e;
  exitKind<Flags>(state, index);
  return ErrorCode::none;
}

template <>
const Handler Handlers<false>::table[node_kind_count] = {
#define KIND(name, flags, open, enter, check) &visitNode<NodeKind::name, (flags), &open, &enter, &nothing, false>,
#include "zelk/analyzer/analyzer_kinds.def"
#undef KIND
};
template <>
const Handler Handlers<true>::table[node_kind_count] = {
#define KIND(name, flags, open, enter, check) &visitNode<NodeKind::name, (flags), &open, &enter, &check, true>,
#include "zelk/analyzer/analyzer_kinds.def"
#undef KIND
};

// ---------------------------------------------------------------------------
// The explicit-stack walk.

struct Frame {
  NodeIndex node;
  uint32_t exit;  // 0: enter the node; 1: leave it
};

using DeepEnter = ErrorCode (*)(AnalyzerState&, NodeIndex);
using DeepExit = void (*)(AnalyzerState&, NodeIndex);
using PushChildren = ErrorCode (*)(AnalyzerState&, const Node&, ArenaList<Frame>&);

template <uint32_t Flags, Step Open, Step Enter, Step Check>
ErrorCode deepEnter(AnalyzerState& state, NodeIndex index) {
  state.ancestors[state.ancestor_count++] = index;
  return enterKind<Flags, Open, Enter, Check>(state, index, state.nodes[index]);
}

template <uint32_t Flags>
void deepExit(AnalyzerState& state, NodeIndex index) {
  exitKind<Flags>(state, index);
}

/// Appends an enter frame per child (list holes included; they are dropped
/// when popped), then reverses the new run so the first child is on top.
template <NodeKind K>
ErrorCode pushChildFrames(AnalyzerState& state, const Node& node, ArenaList<Frame>& frames) {
  const KindLayout& layout = kindLayout(K);
  uint32_t first = frames.length;
  for (uint32_t f = 0; f < layout.field_count; ++f) {
    const FieldLayout& field = layout.fields[f];
    if (field.form == FieldForm::child) {
      if (frames.push(*state.arena, Frame{node.words[field.position], 0}, 2) != ErrorCode::none) {
        return ErrorCode::out_of_memory;
      }
    } else if (field.form == FieldForm::list) {
      ExtraRange range{node.words[field.position], node.words[field.position + 1]};
      if (frames.reserve(*state.arena, uint64_t{frames.length} + range.count, 2) != ErrorCode::none) {
        return ErrorCode::out_of_memory;
      }
      for (uint32_t i = 0; i < range.count; ++i) frames.data[frames.length++] = Frame{state.extra[range.start + i], 0};
    }
  }
  for (uint32_t i = first, j = frames.length; i + 1 < j; ++i, --j) std::swap(frames.data[i], frames.data[j - 1]);
  return ErrorCode::none;
}

constexpr DeepEnter deep_enter[node_kind_count] = {
#define KIND(name, flags, open, enter, check) &deepEnter<(flags), &open, &enter, &nothing>,
#include "zelk/analyzer/analyzer_kinds.def"
#undef KIND
};
constexpr DeepEnter checked_deep_enter[node_kind_count] = {
#define KIND(name, flags, open, enter, check) &deepEnter<(flags), &open, &enter, &check>,
#include "zelk/analyzer/analyzer_kinds.def"
#undef KIND
};
constexpr DeepExit deep_exit[node_kind_count] = {
#define KIND(name, flags, open, enter, check) &deepExit<(flags)>,
#include "zelk/analyzer/analyzer_kinds.def"
#undef KIND
};
constexpr PushChildren push_children[node_kind_count] = {
#define KIND(name, flags, open, enter, check) &pushChildFrames<NodeKind::name>,
#include "zelk/analyzer/analyzer_kinds.def"
#undef KIND
};

template <bool Checked>
ErrorCode runFrames(AnalyzerState& state, ArenaList<Frame>& frames) {
  Arena& arena = *state.arena;
  while (frames.length != 0) {
    Frame frame = frames.data[--frames.length];
    if (frame.exit != 0) {
      deep_exit[static_cast<uint8_t>(state.nodes[frame.node].kind)](state, frame.node);
      continue;
    }
    if (frame.node == node_none) continue;
    if (state.ancestor_count == state.ancestor_capacity) {
      uint64_t capacity = uint64_t{state.ancestor_capacity} * 2;
      if (capacity > 0xFFFFFFFFu) return ErrorCode::out_of_memory;
      auto* grown = arena.allocArray<uint32_t>(capacity);
      if (grown == nullptr) return ErrorCode::out_of_memory;
      std::memcpy(grown, state.ancestors, size_t{state.ancestor_count} * sizeof(uint32_t));
      state.ancestors = grown;
      state.ancestor_capacity = static_cast<uint32_t>(capacity);
    }
    const Node& node = state.nodes[frame.node];
    auto kind = static_cast<uint8_t>(node.kind);
    ErrorCode e = (Checked ? checked_deep_enter : deep_enter)[kind](state, frame.node);
    if (e != ErrorCode::none) return e;
    if (frames.push(arena, Frame{frame.node, 1}, 2) != ErrorCode::none) return ErrorCode::out_of_memory;
    e = push_children[kind](state, node, frames);
    if (e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

template <bool Checked>
ErrorCode visitDeepFrom(AnalyzerState& state, NodeIndex node) {
  Arena& arena = *state.arena;
  uint32_t* replaced = state.ancestors;
  uint32_t replaced_capacity = state.ancestor_capacity;
  uint32_t capacity = replaced_capacity > state.ancestor_count ? replaced_capacity : state.ancestor_count + 1;
  auto* copy = arena.allocArray<uint32_t>(capacity);
  if (copy == nullptr) return ErrorCode::out_of_memory;
  if (state.ancestor_count != 0) std::memcpy(copy, replaced, size_t{state.ancestor_count} * sizeof(uint32_t));
  state.ancestors = copy;
  state.ancestor_capacity = capacity;
  ArenaList<Frame> frames;
  ErrorCode e = frames.setCapacity(arena, 3);
  if (e == ErrorCode::none) {
    frames.data[frames.length++] = Frame{node, 0};
    e = runFrames<Checked>(state, frames);
  }
  state.ancestors = replaced;
  state.ancestor_capacity = replaced_capacity;
  return e;
}

template <bool Checked>
ErrorCode walkFrom(AnalyzerState& state, NodeIndex root, uint32_t* ancestors) {
  state.ancestors = ancestors;
  state.ancestor_capacity = max_recursion_depth + 1;
  state.ancestor_count = 0;
  ErrorCode e = ErrorCode::none;
  if (root != node_none && root < state.node_count) {
    e = Handlers<Checked>::table[static_cast<uint8_t>(state.nodes[root].kind)](state, root, 0);
  }
  state.ancestors = nullptr;
  state.ancestor_capacity = 0;
  state.ancestor_count = 0;
  return e;
}

}  // namespace

ErrorCode visitDeep(AnalyzerState& state, NodeIndex node) { return visitDeepFrom<false>(state, node); }
ErrorCode visitDeepChecked(AnalyzerState& state, NodeIndex node) { return visitDeepFrom<true>(state, node); }

ErrorCode walkTree(AnalyzerState& state, NodeIndex root, uint32_t* ancestors) {
  return walkFrom<false>(state, root, ancestors);
}
ErrorCode walkTreeChecked(AnalyzerState& state, NodeIndex root, uint32_t* ancestors) {
  return walkFrom<true>(state, root, ancestors);
}

}  // namespace zelk
