// The working record of one analysis: the tree under analysis, the ancestor
// stack of the walk, the scope list, the symbol table and the declaration
// context that the per-kind steps set for the next declared name.
#pragma once

#include <cstdint>

#include "zelk/analyzer/analyzer.h"

namespace zelk {

enum class ExportMarker : uint8_t { not_exported = 0, exported = 1, default_exported = 2 };

/// The description of the next declaration; saved on the context stack and
/// restored around every declaring kind.
struct DeclarationContext {
  uint32_t symbol_flags = 0;
  uint32_t excludes = 0;  // flags of an existing symbol that make a conflict, not a merge
  uint32_t target_scope = 0;
  uint8_t also_var_declared = 0;  // a sloppy block function: Annex B may hoist it
  ExportMarker export_marker = ExportMarker::not_exported;
  uint8_t ambient = 0;  // inside a declaration file or an ambient declaration
  // Inside a `declare`d function, class, variable, type alias or interface:
  // ambient code too, though their symbols alone are marked so (a function
  // without a body is marked ambient as well, and is no ambient code).
  uint8_t declared = 0;
};

/// A sloppy-mode function declared in a block: Annex B may also bind it in
/// the enclosing var scope.
struct BlockFunction {
  uint32_t symbol;
  uint32_t scope;
};

/// A call whose callee is an identifier_reference named `require`, and the
/// reference its callee made.
struct RequireCall {
  uint32_t call;
  uint32_t reference;
};

/// A name declared in the program's own scope under an export marker or
/// the file's implicit exports, and the top-level statement it was
/// declared in: the module records take a variable declaration's exported
/// names from these instead of walking its patterns again.
struct ExportedBinding {
  uint32_t statement;
  uint32_t node;
  uint32_t symbol;
};

struct CheckContext;

struct AnalyzerState {
  Tree* tree = nullptr;
  Arena* arena = nullptr;  // the tree's
  const Node* nodes = nullptr;
  uint32_t node_count = 0;
  const uint32_t* extra = nullptr;

  // Nodes from the root down to the one being visited.
  uint32_t* ancestors = nullptr;
  uint32_t ancestor_capacity = 0;
  uint32_t ancestor_count = 0;

  ArenaList<Scope> scopes;
  ArenaList<uint32_t> saved_scopes;  // scopes saved while a decorator is visited
  uint32_t current_scope = 0;

  TextMap ambient_modules;  // ambient module name -> last body scope of its ring
  ArenaList<Symbol> symbols;
  ArenaList<Reference> references;
  ArenaList<Declaration> declarations;
  ArenaList<uint32_t> first_declarations;  // per symbol: the node that created it
  ArenaList<NameTable> main_tables;        // per scope
  ArenaList<uint64_t> scope_filters;       // per scope
  ArenaList<HoistTable> hoisting_tables;   // per scope; only var scopes hold names
  ArenaList<uint32_t> merge_next;          // per scope
  ArenaList<uint8_t> implicit_exports;     // per scope; missing entries are 0
  U32Map namespace_bodies;                 // namespace or enum symbol -> last body scope
  ArenaList<BlockFunction> block_functions;
  ArenaList<DeclarationContext> contexts;
  ArenaList<uint32_t> instantiation_work;
  ArenaList<uint32_t> pattern_stack;  // firstParameterExpression's work list
  ArenaList<uint32_t> import_nodes;   // import() calls and meta properties reached, in walk order
  ArenaList<RequireCall> require_calls;
  ArenaList<ExportedBinding> exported_bindings;  // in walk order, so grouped by statement

  // The last name hashed by a declaration, and the key hashes are drawn
  // with.
  const HashKey* hash_key = &hashKey();
  const char* hashed_text = nullptr;
  uint32_t hashed_length = 0;
  uint64_t hashed_value = 0;

  // What the binding rule found in scope for the binding identifier it
  // checked (symbol or no_symbol, and whether from a merge ring), which
  // declaring that identifier right after reuses.
  uint32_t looked_up_node = node_none;
  uint32_t looked_up_symbol = no_symbol;
  uint8_t looked_up_in_ring = 0;

  uint32_t pending_merge_symbol = no_symbol;
  uint32_t global_augmentation_scope = no_scope;
  DeclarationContext context;
  uint32_t import_mask = 0;  // import_symbols in JavaScript: imports conflict with later values
  uint8_t rings_exist = 0;

  uint32_t* node_scopes = nullptr;  // per node when recording
  // Per node when recording TypeScript: the parent, for the visibility
  // rules of resolution (the parents of other trees are learnt when asked).
  uint32_t* node_parents = nullptr;
  uint32_t type_depth = 0;  // enclosing type nodes
  uint8_t recording = 0;
  ErrorCode error = ErrorCode::none;
  CheckContext* checks = nullptr;  // the walk with checks only

  // Per node: the meaning an identifier inside a type gets from this node's
  // ancestors; built on demand, so long expression chains in type positions
  // are walked once (see references.cc).
  uint8_t* type_meaning_memo = nullptr;
};

}  // namespace zelk
