// What a tree from outside must be beyond each record's own row of the
// node-kind table, so that the printer writes code that means the tree:
// names that are not keywords where the language reads keywords, statements
// only where statements stand, directives only in a prologue and written as
// string tokens that decode to their literal's value, template text whose
// escapes decode to its cooked value, JSX tags that close what they open,
// and nothing of TypeScript or JSX in a tree of a language without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zelk/tree/arena.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// The walk that checks a tree from its root down, one reached node at a
/// time as the reader's own walk reaches it (so each record is read while
/// it is at hand): malformed when a rule fails, out_of_memory when scratch
/// memory from the allocator runs out. Relies on the reader's walk: every
/// child precedes its parent and no node is reached twice, so each node
/// has one context.
class TreeRules {
 public:
  /// A node's context, given by its parent (bits of tree_rules.cc).
  using Context = uint16_t;
  /// What a parent's slot holds (tree_rules.cc).
  enum class Slot : uint8_t;

  TreeRules(Allocator allocator, const Tree& tree) : allocator_(allocator), tree_(tree) {
    module_ = tree.source_type == SourceType::module;
    typescript_ = isTypeScript(tree.language);
    jsx_ = tree.language == Language::jsx || tree.language == Language::tsx;
  }
  ~TreeRules() {
    if (context_ != nullptr) allocator_.free(context_, uint64_t{tree_.nodes.count} * sizeof(Context));
    if (labels_ != nullptr) allocator_.free(labels_, uint64_t{tree_.nodes.count} * sizeof(NodeIndex));
    if (scratch_ != nullptr) allocator_.free(scratch_, scratch_size_);
  }
  TreeRules(const TreeRules&) = delete;
  TreeRules& operator=(const TreeRules&) = delete;

  /// Gives the root its context; call before the first visit.
  [[nodiscard]] ErrorCode begin();
  /// Holds reached node `i` to the rules of its kind in the context its
  /// parent gave it, and gives its children theirs. Parents are visited
  /// before their children.
  [[nodiscard]] ErrorCode visit(NodeIndex i);

 private:
  const Node& node(NodeIndex i) const { return tree_.nodes.nodes[i]; }
  NodeKind kind(NodeIndex i) const { return tree_.nodes.nodes[i].kind; }
  std::string_view text(StringRef ref) const { return textOf(tree_, ref); }
  bool is(NodeIndex i, NodeKind k) const { return i != node_none && kind(i) == k; }

  bool checkNode(NodeIndex i, Context context);
  bool passChildren(NodeIndex i, Context context);
  bool passFields(NodeIndex i, Context bits);
  bool pass(NodeIndex child, Context bits, Slot slot);
  bool passList(ExtraRange list, Context bits, Slot slot);
  bool passStatements(ExtraRange list, Context bits, Slot slot, bool prologue);
  bool fits(NodeIndex child, Slot slot) const;

  bool isDeclarationForm(NodeIndex i) const;
  bool nameAllowed(std::string_view name, Context context) const;
  std::string_view nameOf(NodeIndex i) const;
  bool shorthandAllowed(NodeIndex key, NodeIndex value) const;
  /// The labeled statement of that name from `from` outwards, or node_none.
  NodeIndex findLabel(NodeIndex from, std::string_view name) const;
  bool jumpAllowed(NodeIndex i, NodeIndex label, bool to_loop) const;
  /// The name of a key written without brackets (a name or a string), or "".
  std::string_view plainKeyName(NodeIndex key, bool computed) const;
  bool sameJsxName(NodeIndex a, NodeIndex b) const;
  bool directiveAllowed(NodeIndex i, Context context);
  bool templateAllowed(ExtraRange quasis, uint32_t expressions, bool tagged);
  /// Whether `text` with its escapes decoded is `value`.
  bool decodesTo(std::string_view text, std::string_view value);
  /// Scratch bytes for one check, at least `size`; null when they cannot
  /// be had (the walk then fails with out_of_memory).
  uint8_t* scratch(size_t size);

  Allocator allocator_;
  const Tree& tree_;
  Context* context_ = nullptr;
  // Per node, the nearest labeled statement around it in its function, and
  // what the node being visited gives its children.
  NodeIndex* labels_ = nullptr;
  NodeIndex child_labels_ = node_none;
  NodeIndex labelsAround(NodeIndex i) const { return labels_ == nullptr ? node_none : labels_[i]; }
  bool module_ = false;
  bool typescript_ = false;
  bool jsx_ = false;
  uint8_t* scratch_ = nullptr;
  size_t scratch_size_ = 0;
  ErrorCode scratch_error_ = ErrorCode::none;
};


}  // namespace zelk
