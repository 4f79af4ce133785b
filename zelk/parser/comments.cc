// The comment attachment pass (comment mode 2): after the tree is complete,
// each comment goes to exactly one node as leading, trailing or dangling.
// The walk descends only into nodes that contain the next pending comment,
// so a source with few comments costs little more than its top-level list.
// Both work stacks live in the tree arena for the length of the pass.
#include "zelk/parser/driver.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

struct ChildEntry {
  NodeIndex node;
  uint32_t start;
  uint32_t end;
};

struct AttachFrame {
  NodeIndex node;
  uint32_t end;
  uint32_t first;  // first child entry of this frame
  uint32_t next;   // next child entry to visit
};

struct AttachState {
  const Tree& tree;
  const char* source;
  uint32_t source_length;
  Comment* comments;
  uint32_t comment_count;
  CommentAttachmentStore& store;
  Arena& arena;
  ArenaList<ChildEntry> children;
  ArenaList<AttachFrame> frames;
  uint32_t cursor = 0;
};

constexpr uint32_t kInitialChildEntries = 394;
constexpr uint32_t kInitialFrames = 104;

/// Whether an LF, CR, U+2028 or U+2029 starts at offset i.
bool lineBreakAt(const AttachState& s, uint32_t i) {
  const auto* text = reinterpret_cast<const uint8_t*>(s.source);
  uint8_t c = text[i];
  if (c == '\n' || c == '\r') return true;
  return c == 0xE2 && i + 2 < s.source_length && text[i + 1] == 0x80 && (text[i + 2] == 0xA8 || text[i + 2] == 0xA9);
}

/// Whether a line break starts at an offset in [min, max).
bool hasLineBreakBetween(const AttachState& s, uint32_t x, uint32_t y) {
  uint32_t from = x < y ? x : y;
  uint32_t to = x < y ? y : x;
  if (to > s.source_length) to = s.source_length;
  for (uint32_t i = from; i < to; ++i) {
    if (lineBreakAt(s, i)) return true;
  }
  return false;
}

constexpr uint32_t no_break = UINT32_MAX;

/// The first line break in [from, to), or no_break.
uint32_t firstLineBreak(const AttachState& s, uint32_t from, uint32_t to) {
  if (to > s.source_length) to = s.source_length;
  for (uint32_t i = from; i < to; ++i) {
    if (lineBreakAt(s, i)) return i;
  }
  return no_break;
}

/// The last line break in [from, to), or no_break.
uint32_t lastLineBreak(const AttachState& s, uint32_t from, uint32_t to) {
  if (to > s.source_length) to = s.source_length;
  for (uint32_t i = to; i > from; --i) {
    if (lineBreakAt(s, i - 1)) return i - 1;
  }
  return no_break;
}

ErrorCode pushChild(AttachState& s, NodeIndex child) {
  const Node& node = s.tree.nodes.nodes[child];
  // A parameter stands for its binding.
  if (node.kind == NodeKind::formal_parameter) child = fields::formal_parameter::binding.get(node);
  if (child == node_none) return ErrorCode::none;
  Span span = s.tree.nodes.spans[child];
  return s.children.push(s.arena, ChildEntry{child, span.start, span.end}, 32);
}

ErrorCode pushChildSpan(AttachState& s, ExtraRange list) {
  for (uint32_t i = 0; i < list.count; ++i) {
    NodeIndex child = s.tree.extra.data[list.start + i];
    if (child == node_none) continue;  // an array hole
    if (ErrorCode e = pushChild(s, child); e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

ErrorCode enumerateChildren(AttachState& s, NodeIndex index) {
  const Node& node = s.tree.nodes.nodes[index];
  // Only a template's substitutions are children: its pieces never own a
  // comment.
  if (node.kind == NodeKind::template_literal) {
    return pushChildSpan(s, fields::template_literal::expressions.get(node));
  }
  if (node.kind == NodeKind::ts_template_literal_type) {
    return pushChildSpan(s, fields::ts_template_literal_type::types.get(node));
  }
  ErrorCode error = ErrorCode::none;
  forEachChildSlot(
      node,
      [&](NodeIndex child) {
        if (error == ErrorCode::none) error = pushChild(s, child);
      },
      [&](ExtraRange range, bool) {
        if (error == ErrorCode::none) error = pushChildSpan(s, range);
      });
  return error;
}

/// Stable insertion sort by start: children are nearly always in order.
void sortByStart(ChildEntry* entries, uint32_t count) {
  for (uint32_t i = 1; i < count; ++i) {
    ChildEntry entry = entries[i];
    uint32_t j = i;
    while (j > 0 && entries[j - 1].start > entry.start) {
      entries[j] = entries[j - 1];
      --j;
    }
    entries[j] = entry;
  }
}

ErrorCode descendForComments(AttachState& s, NodeIndex node, uint32_t end, NodeIndex parent) {
  if (s.cursor >= s.comment_count || s.comments[s.cursor].start >= end) return ErrorCode::none;
  uint32_t first = s.children.length;
  if (ErrorCode e = enumerateChildren(s, node); e != ErrorCode::none) return e;
  sortByStart(s.children.data + first, s.children.length - first);
  // A comment dangling in a parameter list belongs to the list's owner.
  NodeIndex owner = s.tree.nodes.nodes[node].kind == NodeKind::formal_parameters ? parent : node;
  if (s.frames.length == s.frames.capacity) {
    if (ErrorCode e = s.frames.reserve(s.arena, uint64_t{s.frames.capacity} + 1, 8); e != ErrorCode::none) return e;
  }
  s.frames.data[s.frames.length++] = AttachFrame{owner, end, first, first};
  return ErrorCode::none;
}

ErrorCode attach(AttachState& s, NodeIndex owner, CommentPlacement placement, bool same_line) {
  Comment& c = s.comments[s.cursor];
  c.placement = placement;
  c.same_line = same_line ? 1 : 0;
  return storeCommentAttachment(s.store, s.arena, owner, s.cursor);
}

ErrorCode attachCommentsInGap(AttachState& s, NodeIndex parent, NodeIndex previous, uint32_t previous_end,
                              NodeIndex next, uint32_t gap_end) {
  const NodeStore& nodes = s.tree.nodes;
  if (previous != node_none && nodes.nodes[previous].kind == NodeKind::formal_parameters) previous = node_none;
  if (next != node_none && nodes.nodes[next].kind == NodeKind::formal_parameters) next = node_none;
  if (s.cursor >= s.comment_count || s.comments[s.cursor].start >= gap_end) return ErrorCode::none;
  // The line breaks nearest to the gap's ends are found once, so that many
  // comments in one gap cost one pass over it rather than one each.
  const uint32_t first_end = s.comments[s.cursor].end < gap_end ? s.comments[s.cursor].end : gap_end;
  const uint32_t last_break = lastLineBreak(s, first_end, gap_end);
  const uint32_t first_break = previous != node_none ? firstLineBreak(s, previous_end, gap_end) : no_break;
  auto break_after = [&](const Comment& c) {
    if (c.end > gap_end) return hasLineBreakBetween(s, c.end, gap_end);
    return last_break != no_break && last_break >= c.end;
  };
  auto break_before = [&](const Comment& c) {
    if (previous_end > c.start) return hasLineBreakBetween(s, previous_end, c.start);
    return first_break != no_break && first_break < c.start;
  };
  for (; s.cursor < s.comment_count && s.comments[s.cursor].start < gap_end; ++s.cursor) {
    const Comment& c = s.comments[s.cursor];
    ErrorCode e;
    if (previous != node_none && next != node_none) {
      bool after = break_after(c);
      if (after && !break_before(c)) {
        e = attach(s, previous, placement_trailing, true);
      } else {
        e = attach(s, next, placement_leading, !after);
      }
    } else if (next != node_none) {
      e = attach(s, next, placement_leading, !break_after(c));
    } else if (previous != node_none) {
      e = attach(s, previous, placement_trailing, !break_before(c));
    } else {
      e = attach(s, parent, placement_dangling, false);
    }
    if (e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

ErrorCode runAttachment(AttachState& s, NodeIndex root) {
  if (ErrorCode e = descendForComments(s, root, s.tree.nodes.spans[root].end, node_none); e != ErrorCode::none) {
    return e;
  }
  while (s.frames.length != 0) {
    AttachFrame& frame = s.frames.data[s.frames.length - 1];
    NodeIndex previous = node_none;
    uint32_t previous_end = 0;
    if (frame.next > frame.first) {
      const ChildEntry& before = s.children.data[frame.next - 1];
      previous = before.node;
      previous_end = before.end;
    }
    // Child frames truncate the child stack back to their own first entry,
    // so this frame's entries run to the top of the stack.
    if (frame.next < s.children.length) {
      ChildEntry child = s.children.data[frame.next++];
      NodeIndex owner = frame.node;
      if (ErrorCode e = attachCommentsInGap(s, owner, previous, previous_end, child.node, child.start);
          e != ErrorCode::none) {
        return e;
      }
      if (ErrorCode e = descendForComments(s, child.node, child.end, owner); e != ErrorCode::none) return e;
    } else {
      if (ErrorCode e = attachCommentsInGap(s, frame.node, previous, previous_end, node_none, frame.end);
          e != ErrorCode::none) {
        return e;
      }
      s.children.length = frame.first;
      --s.frames.length;
    }
  }
  for (; s.cursor < s.comment_count; ++s.cursor) {
    if (ErrorCode e = attach(s, root, placement_dangling, false); e != ErrorCode::none) return e;
  }
  return ErrorCode::none;
}

void giveBack(Arena& arena, void* data, uint32_t capacity, size_t size) {
  if (data != nullptr && arena.isMostRecent(data, size_t{capacity} * size))
    arena.freeLast(data, size_t{capacity} * size);
}

}  // namespace

ErrorCode attachComments(Parser& parser) {
  Tree& tree = parser.tree;
  if (tree.root == node_none || tree.comment_count == 0) return ErrorCode::none;
  AttachState s{tree,
                parser.source,
                parser.source_length,
                tree.comments,
                tree.comment_count,
                tree.attachments,
                tree.arena,
                {},
                {},
                0};
  ErrorCode e = s.children.setCapacity(s.arena, kInitialChildEntries);
  if (e == ErrorCode::none) e = s.frames.setCapacity(s.arena, kInitialFrames);
  if (e == ErrorCode::none) e = runAttachment(s, tree.root);
  giveBack(s.arena, s.frames.data, s.frames.capacity, sizeof(AttachFrame));
  giveBack(s.arena, s.children.data, s.children.capacity, sizeof(ChildEntry));
  return e;
}

}  // namespace zelk
