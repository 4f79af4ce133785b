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

// The walk comes in forms, each a template of its own: with or without the
// rules, and recording nothing ("parse" with the checks), each node's scope
// (analyze), or also each node's parent (analyze of TypeScript, whose
// visibility rules climb from names to their owners).

/// What the walk records per node.
enum class Record : uint8_t { nothing, scopes, scopes_and_parents };

// ---------------------------------------------------------------------------
// Entry and exit of one node, shared by both paths.

template <Record Recording>
inline void recordNode(AnalyzerState& state, NodeIndex node) {
  if constexpr (Recording != Record::nothing) state.node_scopes[node] = state.current_scope;
  if constexpr (Recording == Record::scopes_and_parents) state.node_parents[node] = parentNode(state);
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

template <uint32_t Flags, Step Open, Step Enter, Step Check, Record Recording>
[[gnu::always_inline]] inline ErrorCode enterKind(AnalyzerState& state, NodeIndex index, const Node& node) {
  if constexpr ((Flags & type_node) != 0) ++state.type_depth;
  if constexpr (!is_nothing<Open>) {
    ErrorCode e = Open(state, index, node);
    if (e != ErrorCode::none) return e;
  }
  recordNode<Recording>(state, index);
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
[[gnu::always_inline]] inline void exitKind(AnalyzerState& state, NodeIndex index) {
  if constexpr ((Flags & pops_context) != 0) popContext(state, (Flags & keeps_marker) != 0);
  if constexpr ((Flags & leaves_scopes) != 0) leaveScopes(state, index);
  if constexpr ((Flags & type_node) != 0) --state.type_depth;
  if constexpr ((Flags & resets_marker) != 0) state.context.export_marker = ExportMarker::not_exported;
  if constexpr ((Flags & restores_scope) != 0) {
    if (state.saved_scopes.length != 0) state.current_scope = state.saved_scopes.data[--state.saved_scopes.length];
  }
  --state.ancestor_count;
}

// Node records lie after their children: the records just before a node
// are those of its last children. Fetching them as the node is entered
// overlaps the waits for a large tree's records.
inline void prefetchBefore(const Node& node) {
  auto address = reinterpret_cast<uintptr_t>(&node);
  __builtin_prefetch(reinterpret_cast<const void*>(address - 64));
  __builtin_prefetch(reinterpret_cast<const void*>(address - 128));
}

// ---------------------------------------------------------------------------
// Recursive handlers: one table per form of the walk, all expanded from the
// same rows.

using Handler = ErrorCode (*)(AnalyzerState&, NodeIndex, uint32_t depth);

template <bool Checked, Record Recording>
struct Handlers {
  static const Handler table[node_kind_count];
};

template <bool Checked, Record Recording>
ErrorCode visitDeepFrom(AnalyzerState& state, NodeIndex node);

/// What a parent does with a child of each kind before calling its handler.
enum class ChildAction : uint8_t {
  handler,
  leaf,        // only recorded: no children, no steps (a type keyword's depth change shows nowhere)
  gated_leaf,  // a leaf while its rule's gate fails (the walk with checks)
  identifier,  // identifier_reference: most are recorded in place
};

template <bool Checked>
constexpr auto child_actions = [] {
  struct Table {
    ChildAction actions[256] = {};
  } table;
  uint32_t k = 0;
#define KIND(name, flags, open, enter, check)                                                                 \
  if ((walkFlags(rowFlags(NodeKind::name, flags)) & ~(checks_first | type_node)) == 0 && is_nothing<&open> && \
      is_nothing<&enter> && !hasChildSlots(NodeKind::name) && (!Checked || is_nothing<&check>)) {             \
    table.actions[k] = ChildAction::leaf;                                                                     \
  }                                                                                                           \
  ++k;
#include "zelk/analyzer/analyzer_kinds.def"
#undef KIND
  if (Checked) {
    // Leaves whose rule has a gate cheap enough to test in the parent.
    for (NodeKind kind : {NodeKind::numeric_literal, NodeKind::string_literal, NodeKind::label_identifier}) {
      table.actions[static_cast<uint8_t>(kind)] = ChildAction::gated_leaf;
    }
  }
  table.actions[static_cast<uint8_t>(NodeKind::identifier_reference)] = ChildAction::identifier;
  return table;
}();

template <Record Recording>
[[gnu::always_inline]] inline void recordLeaf(AnalyzerState& state, NodeIndex child) {
  if constexpr (Recording != Record::nothing) state.node_scopes[child] = state.current_scope;
  if constexpr (Recording == Record::scopes_and_parents) {
    state.node_parents[child] = state.ancestors[state.ancestor_count - 1];
  }
}

/// Records an identifier_reference under a parent of kind P in place, when
/// its reference flags follow from P alone: under a parent that neither
/// writes the name nor passes it on, 0 outside types and a type's name
/// inside them where P names a type. Returns false when the handler must
/// decide.
template <NodeKind P, bool Checked, Record Recording>
[[gnu::always_inline]] inline bool identifierInPlace(AnalyzerState& state, NodeIndex child, const Node& node,
                                                     ErrorCode& e) {
  if (state.type_depth == 0) {
    if (Checked && referenceRuleApplies(state, node)) return false;
  } else if constexpr (Checked) {
    if (typeWordRuleApplies(state, node)) return false;
  }
  if constexpr (Recording == Record::nothing) return true;
  if constexpr (reference_parent_set.contains(P)) return false;
  if (state.type_depth != 0 && type_steps.steps[static_cast<uint8_t>(P)] != TypeStep::stop) return false;
  // Read before the stores, which may alias it.
  uint32_t scope = state.current_scope;
  recordLeaf<Recording>(state, child);
  uint8_t flags = state.type_depth == 0 ? 0 : type_stop_flags;
  e = appendReference(state, Reference{fields::identifier_reference::name.get(node), scope, child, no_symbol, flags});
  return true;
}

/// Visits a child of a node of kind P.
template <NodeKind P, bool Checked, Record Recording>
[[gnu::always_inline]] inline ErrorCode visitChild(AnalyzerState& state, NodeIndex child, uint32_t depth) {
  const Node& node = state.nodes[child];
  NodeKind kind = node.kind;
  ChildAction action = child_actions<Checked>.actions[static_cast<uint8_t>(kind)];
  if (action != ChildAction::handler) {
    if (action == ChildAction::leaf ||
        (Checked && action == ChildAction::gated_leaf && !leafRuleApplies(state, node))) {
      recordLeaf<Recording>(state, child);
      return ErrorCode::none;
    }
    if (action == ChildAction::identifier) {
      ErrorCode e = ErrorCode::none;
      if (identifierInPlace<P, Checked, Recording>(state, child, node, e)) return e;
    }
  }
  if (depth < max_recursion_depth) [[likely]] {
    return Handlers<Checked, Recording>::table[static_cast<uint8_t>(kind)](state, child, depth + 1);
  }
  return visitDeepFrom<Checked, Recording>(state, child);
}

template <NodeKind K, size_t F, bool Checked, Record Recording>
[[gnu::always_inline]] inline ErrorCode visitField(AnalyzerState& state, const Node& node, uint32_t depth) {
  constexpr FieldLayout field = kindLayout(K).fields[F];
  if constexpr (field.form == FieldForm::child) {
    NodeIndex child = node.words[field.position];
    if (child == node_none) return ErrorCode::none;
    return visitChild<K, Checked, Recording>(state, child, depth);
  } else if constexpr (field.form == FieldForm::list) {
    ExtraRange range{node.words[field.position], node.words[field.position + 1]};
    const uint32_t* children = state.extra + range.start;
    for (uint32_t i = 0; i < range.count; ++i) {
      NodeIndex child = children[i];
      // The next element's record is on its way while this one's subtree
      // is walked.
      if (i + 1 < range.count && children[i + 1] != node_none) __builtin_prefetch(&state.nodes[children[i + 1]]);
      if (child == node_none) continue;
      ErrorCode e = visitChild<K, Checked, Recording>(state, child, depth);
      if (e != ErrorCode::none) return e;
    }
    return ErrorCode::none;
  } else {
    return ErrorCode::none;
  }
}

template <NodeKind K, bool Checked, Record Recording, size_t... F>
[[gnu::always_inline]] inline ErrorCode visitFields(AnalyzerState& state, const Node& node,
                                                    [[maybe_unused]] uint32_t depth, std::index_sequence<F...>) {
  ErrorCode e = ErrorCode::none;
  (void)((e = visitField<K, F, Checked, Recording>(state, node, depth), e == ErrorCode::none) && ...);
  return e;
}

template <NodeKind K, uint32_t Flags, Step Open, Step Enter, Step Check, bool Checked, Record Recording>
ErrorCode visitNode(AnalyzerState& state, NodeIndex index, uint32_t depth) {
  const Node& node = state.nodes[index];
  if constexpr (hasChildSlots(K)) prefetchBefore(node);
  state.ancestors[state.ancestor_count++] = index;
  ErrorCode e = enterKind<Flags, Open, Enter, Check, Recording>(state, index, node);
  if (e != ErrorCode::none) return e;
  e = visitFields<K, Checked, Recording>(state, node, depth, std::make_index_sequence<kindLayout(K).field_count>{});
  if (e != ErrorCode::none) return e;
  exitKind<Flags>(state, index);
  return ErrorCode::none;
}

template <bool Checked, Record Recording>
const Handler Handlers<Checked, Recording>::table[node_kind_count] = {
#define KIND(name, flags, open, enter, check)                                                                        \
  &visitNode<NodeKind::name, walkFlags(rowFlags(NodeKind::name, flags)), &open, &enter, Checked ? &check : &nothing, \
             Checked, Recording>,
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

template <uint32_t Flags, Step Open, Step Enter, Step Check, Record Recording>
ErrorCode deepEnter(AnalyzerState& state, NodeIndex index) {
  state.ancestors[state.ancestor_count++] = index;
  return enterKind<Flags, Open, Enter, Check, Recording>(state, index, state.nodes[index]);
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

template <bool Checked, Record Recording>
constexpr DeepEnter deep_enter[node_kind_count] = {
#define KIND(name, flags, open, enter, check) \
  &deepEnter<walkFlags(rowFlags(NodeKind::name, flags)), &open, &enter, Checked ? &check : &nothing, Recording>,
#include "zelk/analyzer/analyzer_kinds.def"
#undef KIND
};
constexpr DeepExit deep_exit[node_kind_count] = {
#define KIND(name, flags, open, enter, check) &deepExit<walkFlags(rowFlags(NodeKind::name, flags))>,
#include "zelk/analyzer/analyzer_kinds.def"
#undef KIND
};
constexpr PushChildren push_children[node_kind_count] = {
#define KIND(name, flags, open, enter, check) &pushChildFrames<NodeKind::name>,
#include "zelk/analyzer/analyzer_kinds.def"
#undef KIND
};

template <bool Checked, Record Recording>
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
    ErrorCode e = deep_enter<Checked, Recording>[kind](state, frame.node);
    if (e != ErrorCode::none) return e;
    if (frames.push(arena, Frame{frame.node, 1}, 2) != ErrorCode::none) return ErrorCode::out_of_memory;
    e = push_children[kind](state, node, frames);
    if (e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

template <bool Checked, Record Recording>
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
    e = runFrames<Checked, Recording>(state, frames);
  }
  state.ancestors = replaced;
  state.ancestor_capacity = replaced_capacity;
  return e;
}

template <bool Checked, Record Recording>
ErrorCode walkFrom(AnalyzerState& state, NodeIndex root, uint32_t* ancestors) {
  state.ancestors = ancestors;
  state.ancestor_capacity = max_recursion_depth + 1;
  state.ancestor_count = 0;
  ErrorCode e = ErrorCode::none;
  if (root != node_none && root < state.node_count) {
    e = Handlers<Checked, Recording>::table[static_cast<uint8_t>(state.nodes[root].kind)](state, root, 0);
  }
  state.ancestors = nullptr;
  state.ancestor_capacity = 0;
  state.ancestor_count = 0;
  return e;
}

}  // namespace

namespace {

/// What the state asks the walk to record.
Record recordingOf(const AnalyzerState& state) {
  if (!state.recording) return Record::nothing;
  return state.node_parents != nullptr ? Record::scopes_and_parents : Record::scopes;
}

template <bool Checked>
ErrorCode visitDeepAs(AnalyzerState& state, NodeIndex node) {
  switch (recordingOf(state)) {
    case Record::nothing:
      return visitDeepFrom<Checked, Record::nothing>(state, node);
    case Record::scopes:
      return visitDeepFrom<Checked, Record::scopes>(state, node);
    default:
      return visitDeepFrom<Checked, Record::scopes_and_parents>(state, node);
  }
}

template <bool Checked>
ErrorCode walkAs(AnalyzerState& state, NodeIndex root, uint32_t* ancestors) {
  switch (recordingOf(state)) {
    case Record::nothing:
      return walkFrom<Checked, Record::nothing>(state, root, ancestors);
    case Record::scopes:
      return walkFrom<Checked, Record::scopes>(state, root, ancestors);
    default:
      return walkFrom<Checked, Record::scopes_and_parents>(state, root, ancestors);
  }
}

}  // namespace

ErrorCode visitDeep(AnalyzerState& state, NodeIndex node) { return visitDeepAs<false>(state, node); }
ErrorCode visitDeepChecked(AnalyzerState& state, NodeIndex node) { return visitDeepAs<true>(state, node); }

ErrorCode walkTree(AnalyzerState& state, NodeIndex root, uint32_t* ancestors) {
  return walkAs<false>(state, root, ancestors);
}
ErrorCode walkTreeChecked(AnalyzerState& state, NodeIndex root, uint32_t* ancestors) {
  return walkAs<true>(state, root, ancestors);
}

KindSet scopeOpeningKinds() { return kindsFlagged(leaves_scopes); }

}  // namespace zelk
