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

/// Attempt codes of the failed-speculation memo, (low two bits, high two bits).
inline constexpr uint8_t attempt_parenthesized_arrow = 0;  // high part: the ExpressionFlags
inline constexpr uint8_t attempt_type_arguments = 1;       // high part 3
inline constexpr uint8_t attempt_call_type_arguments = 2;  // high part 3
inline constexpr uint8_t attempt_infer_constraint = 3;     // high part 3

/// The 43-bit memo key of an attempt at `start` under the parser's current
/// context and type-context bits.
uint64_t speculationKey(const Parser& parser, uint32_t start, uint8_t code_low, uint8_t code_high);

/// Whether an attempt with this key has failed before.
bool hasFailedSpeculation(const Parser& parser, uint64_t key);

/// Remembers a failed attempt; 0 or out_of_memory.
[[nodiscard]] ErrorCode rememberFailedSpeculation(uint64_t key, Parser& parser);

}  // namespace zelk
