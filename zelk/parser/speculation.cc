// Taking and restoring checkpoints. Restoring is a handful of length
// truncations: the arena space of a failed attempt is not reclaimed.
#include "zelk/parser/speculation.h"

#include "zelk/lexer/lexer.h"

namespace zelk {

// For append-only lists, only the lengths are recorded, so restoring can truncate them. Scalar
// state such as the current token and the lexer position is copied whole.
Checkpoint takeCheckpoint(const Parser& p) {
  Checkpoint c{};
  c.comment_count = p.lexer.comments.length;
  c.node_count = p.tree.nodes.count;
  c.extra_length = p.tree.extra.length;
  c.diagnostic_count = p.diagnostics.length;
  c.token_count = p.tokens.length;
  c.position = p.lexer.position;
  c.current = p.current;
  c.previous_end = p.previous_end;
  c.pending_shorthand_defaults = p.pending_shorthand_defaults;
  c.paren_target = p.paren_target;
  c.paren_target_set = p.paren_target_set;
  c.pending_flags = p.lexer.pending_flags;
  c.jsx_mode = p.lexer.jsx_mode;
  // Only the five speculation bits and the two type-context bits are kept. These are the same bits
  // that speculationKey mixes into a memo key.
  c.context_flags = p.context_flags & 0x1F;
  c.type_context_flags = p.type_context_flags & 0x03;
  return c;
}

// The lexer limits are recomputed only after position, pending flags and JSX mode are back, so
// they are derived from the restored lexer state.
void restoreCheckpoint(Parser& p, const Checkpoint& c) {
  p.lexer.position = c.position;
  p.lexer.pending_flags = c.pending_flags;
  p.lexer.jsx_mode = c.jsx_mode;
  computeLexerLimits(p.lexer);
  p.lexer.comments.length = static_cast<uint32_t>(c.comment_count);
  p.current = c.current;
  p.previous_end = c.previous_end;
  // Truncation drops the nodes, extra data, diagnostics and tokens added by the attempt; their
  // arena space stays allocated.
  p.tree.nodes.count = static_cast<uint32_t>(c.node_count);
  p.tree.extra.length = static_cast<uint32_t>(c.extra_length);
  p.diagnostics.length = static_cast<uint32_t>(c.diagnostic_count);
  p.tokens.length = static_cast<uint32_t>(c.token_count);
  p.pending_shorthand_defaults = c.pending_shorthand_defaults;
  p.paren_target = c.paren_target;
  p.paren_target_set = c.paren_target_set;
  // Bits of context_flags outside the saved five are cleared here, not kept from the attempt.
  p.context_flags = c.context_flags & 0x1F;
  p.type_context_flags = c.type_context_flags & 0x03;
}

}  // namespace zelk
