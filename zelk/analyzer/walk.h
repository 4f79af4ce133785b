// The walk: every node once, parents before children, children in payload
// order. Handlers recurse to depth 255; the subtree of a node deeper than
// that is walked with an explicit stack of frames, so any depth of tree is
// walked without growing the machine stack.
#pragma once

#include <cstdint>

#include "zelk/analyzer/analyzer.h"

namespace zelk {

/// The deepest handler that recurses; its children are walked by
/// visitDeep.
inline constexpr uint32_t max_recursion_depth = 255;

/// Walks the subtree of `root` with the binding steps of every kind.
/// `ancestors` must hold max_recursion_depth + 1 entries; the state uses it
/// for the walk and is detached from it afterwards.
[[nodiscard]] ErrorCode walkTree(AnalyzerState& state, NodeIndex root, uint32_t* ancestors);

/// The same walk with each kind's early-error rule added (state.checks set).
[[nodiscard]] ErrorCode walkTreeChecked(AnalyzerState& state, NodeIndex root, uint32_t* ancestors);

/// The explicit-stack walk of a subtree (what the handlers call at depth
/// max_recursion_depth); exposed so tests can walk any tree with it alone.
[[nodiscard]] ErrorCode visitDeep(AnalyzerState& state, NodeIndex node);
/// The same with the rules.
[[nodiscard]] ErrorCode visitDeepChecked(AnalyzerState& state, NodeIndex node);

}  // namespace zelk
