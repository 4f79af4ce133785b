// Comment records, collected by the lexer in source order and attached to
// nodes by the driver when asked.
#pragma once

#include <cstdint>

namespace zelk {

enum CommentKind : uint8_t { comment_line = 0, comment_block = 1 };
enum CommentPlacement : uint8_t { placement_leading = 0, placement_trailing = 1, placement_dangling = 2 };

struct Comment {
  uint32_t text_start;  // after the opening delimiter
  uint32_t text_end;    // before "*/" for block comments; the line's end for line forms
  uint32_t start;       // the opening delimiter
  uint32_t end;         // after the comment
  uint8_t kind;         // CommentKind
  uint8_t placement;    // CommentPlacement; 0 until attached
  uint8_t same_line;    // 0 until attached
  uint8_t reserved_;
};
static_assert(sizeof(Comment) == 20);

}  // namespace zelk
