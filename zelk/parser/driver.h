// The parse driver: one source text in, one Tree out. The steps that need no
// lexer are separate functions so that they can be tested on hand-built
// trees.
#pragma once

#include <cstdint>

#include "zelk/parser/parser.h"
#include "zelk/tree/tree.h"

namespace zelk {

/// Longest source accepted: offsets and lengths must fit in 32 bits, with
/// one value left over.
inline constexpr uint64_t max_source_length = 4294967294u;

struct ParseResult {
  Tree tree;
  ErrorCode error = ErrorCode::none;
};

/// Parses the whole source. Error 0 with a complete tree; out_of_memory with
/// an empty tree (nothing to release); nesting too deep is not a failure but
/// the nestingTooDeepResult tree with error 0.
void parseProgram(ParseResult& result, Allocator allocator, const char* source, uint64_t source_length,
                  const ParseOptions& options);

/// A fresh tree holding only the diagnostic "Code is nested too deeply to
/// parse" at `span` and an empty program (plus the eof token when tokens are
/// collected). out_of_memory leaves nothing allocated.
void nestingTooDeepResult(ParseResult& result, Allocator allocator, const char* source, uint32_t source_length,
                          const ParseOptions& options, Span span);

/// "#!" at byte 0: the text runs from byte 2 to the first LF or CR (or the
/// end), where the lexer starts.
struct Hashbang {
  bool present;
  uint32_t length;       // bytes after "#!"
  uint32_t lexer_start;  // where scanning begins
};
Hashbang findHashbang(const char* source, uint32_t source_length);

/// Presizes the node store, extra list, scratch stacks and (when collected)
/// the token list from the source length.
[[nodiscard]] ErrorCode presizeParser(Parser& parser);

/// Reports every shorthand property written `a = 1` that did not become part
/// of a pattern. Runs only when such a property is still pending.
[[nodiscard]] ErrorCode checkCoverGrammar(Parser& parser);

/// Appends the eof token (when tokens are collected) and the program node
/// over the statements, makes it the root and moves the diagnostics into
/// the tree.
[[nodiscard]] ErrorCode appendProgramNode(Parser& parser, ExtraRange statements, const Hashbang& hashbang);

/// Replaces each parenthesised expression or type among the `candidates` by
/// a copy of the node it encloses (through any number of parentheses); the
/// inner nodes stay, unreferenced. Candidates of another kind or past the
/// store are skipped, and the order does not matter.
void collapseParentheses(Tree& tree, const NodeIndex* candidates, uint32_t count);

// ---------------------------------------------------------------------------
// Steps that need the lexer and the statement parser (driver_pending.cc).

/// Sets up the lexer: the source, the start after the hashbang, the limits,
/// the comment list in the tree's arena.
void startLexer(Parser& parser, const Hashbang& hashbang);

/// Reads the first token into parser.current, searching past bytes that do
/// not scan (the first failure is reported, later ones are not).
[[nodiscard]] ErrorCode readFirstToken(Parser& parser);

/// The top-level statement list.
ListResult parseTopLevelStatements(Parser& parser);

/// Attaches the collected comments to nodes (comment mode 2).
[[nodiscard]] ErrorCode attachComments(Parser& parser);

}  // namespace zelk
