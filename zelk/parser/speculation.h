// Checkpoints for speculative parsing: everything a failed attempt may have
// changed, so that the parser can be put back exactly and take the other
// reading. Lists are truncated, nothing is freed; the string pool, the
// scratch stacks and the nesting depth look after themselves.
#pragma once

#include <cstdint>

#include "zelk/parser/parser.h"

namespace zelk {

struct Checkpoint {
  uint64_t comment_count;
  uint64_t node_count;
  uint64_t extra_length;
  uint64_t diagnostic_count;
  uint64_t token_count;
  uint32_t position;
  Token current;
  uint32_t previous_end;
  uint32_t pending_shorthand_defaults;
  NodeIndex paren_target;
  uint8_t paren_target_set;
  uint8_t pending_flags;
  uint8_t jsx_mode;
  uint8_t context_flags;       // the five speculation bits
  uint8_t type_context_flags;  // the two type-context bits
};

/// Reads the parser state an attempt may change.
Checkpoint takeCheckpoint(const Parser& parser);

/// Puts the parser back to the checkpoint: lexer position, flags and JSX
/// mode (with its limits recomputed), current token, lists truncated.
void restoreCheckpoint(Parser& parser, const Checkpoint& checkpoint);

}  // namespace zelk
