// The semantic analyzer: one walk over a finished Tree that builds scopes,
// symbols, declarations and references, then resolves every reference.
// It reads the tree and never changes it (the early-error checks only append
// diagnostics); everything it builds lives in the tree's arena.
#pragma once

#include <cstdint>
#include <string_view>

#include "zelk/analyzer/name_hash.h"
#include "zelk/tree/arena.h"
#include "zelk/tree/base.h"
#include "zelk/tree/node.h"
#include "zelk/tree/node_layout.h"
#include "zelk/tree/tree.h"

namespace zelk {

// ---------------------------------------------------------------------------
// Scopes, symbols and references.

enum class ScopeKind : uint8_t {
  global_scope = 0,
  module_scope = 1,
  function_scope = 2,
  block_scope = 3,
  class_scope = 4,
  static_block_scope = 5,
  name_scope = 6,
  namespace_scope = 7,
  function_body_scope = 8,
};

inline constexpr uint32_t no_scope = 0xFFFFFFFFu;
inline constexpr uint32_t no_symbol = 0xFFFFFFFFu;

struct Scope {
  uint32_t node;       // the node that opened it (the program for scopes 0 and 1)
  uint32_t parent;     // no_scope for scope 0; always a smaller index
  uint32_t var_scope;  // the scope that receives `var` declarations made here
  ScopeKind kind;
  uint8_t strict;  // bit 0: strict mode code
};

/// SymbolFlags bits.
inline constexpr uint32_t var_symbol = 0x1;  // also carried by parameters and catch parameters
inline constexpr uint32_t lexical_symbol = 0x2;
inline constexpr uint32_t function_symbol = 0x4;
inline constexpr uint32_t class_symbol = 0x8;
inline constexpr uint32_t enum_symbol = 0x10;
inline constexpr uint32_t const_enum_symbol = 0x20;
inline constexpr uint32_t value_namespace_symbol = 0x40;
inline constexpr uint32_t interface_symbol = 0x80;
inline constexpr uint32_t type_alias_symbol = 0x100;
inline constexpr uint32_t type_parameter_symbol = 0x200;
inline constexpr uint32_t namespace_symbol = 0x400;
inline constexpr uint32_t import_symbol = 0x800;
inline constexpr uint32_t type_import_symbol = 0x1000;
inline constexpr uint32_t const_symbol = 0x2000;
inline constexpr uint32_t ambient_symbol = 0x4000;
inline constexpr uint32_t parameter_symbol = 0x8000;
inline constexpr uint32_t catch_parameter_symbol = 0x10000;
inline constexpr uint32_t exported_symbol = 0x20000;
inline constexpr uint32_t default_export_symbol = 0x40000;
inline constexpr uint32_t enum_member_symbol = 0x80000;

inline constexpr uint32_t import_symbols = import_symbol | type_import_symbol;

struct Symbol {
  StringRef name;  // the first declaration's name
  uint32_t flags;  // SymbolFlags bits
  uint32_t scope;  // the scope whose main table holds it
};

struct Declaration {
  uint32_t symbol;
  uint32_t node;
};

/// What a reference must resolve to (bits 1-3 of its flags).
enum class ReferenceMeaning : uint8_t {
  value_meaning = 0,
  type_meaning = 1,
  namespace_meaning = 2,
  value_in_type_meaning = 3,  // a value named from a type (`typeof x`)
  any_meaning = 4,            // export lists, export default, export assignments
};

/// ReferenceFlags bits: is_write, the meaning in bits 1-3, type_position.
inline constexpr uint8_t reference_is_write = 0x01;
inline constexpr uint8_t reference_meaning_mask = 0x0E;
inline constexpr uint8_t reference_type_position = 0x10;

constexpr uint8_t referenceMeaningBits(ReferenceMeaning m) {
  return static_cast<uint8_t>(static_cast<uint8_t>(m) << 1);
}
constexpr ReferenceMeaning meaningOf(uint8_t flags) {
  return static_cast<ReferenceMeaning>((flags & reference_meaning_mask) >> 1);
}

struct Reference {
  StringRef name;
  uint32_t scope;     // current scope where the name is used
  uint32_t node;      // the node that uses the name
  uint32_t resolved;  // symbol, or no_symbol
  uint8_t flags;      // ReferenceFlags
};

/// One bucket of a name table; symbol no_symbol marks an empty bucket.
struct NameBucket {
  const char* text;
  uint32_t hash;  // low half of nameHash
  uint32_t symbol;
};

/// Open addressing, linear probing; capacity mask + 1 is a power of two.
/// Every empty table shares one constant bucket.
struct NameTable {
  const NameBucket* buckets;
  uint32_t mask;
  uint32_t count;
};

/// A `var`-like name that reached its var scope from an inner scope: the
/// symbol, and the deepest (latest) scope it was declared in. While a scope
/// s below that var scope is open, the name passed through s exactly when
/// `deepest` >= s: every scope created since s was opened lies inside s.
struct HoistBucket {
  const char* text;
  uint32_t hash;  // low half of nameHash
  uint32_t symbol;
  uint32_t deepest;
};

/// The names hoisted into one var scope; one entry per name, however many
/// blocks it passed, so hoisting costs O(names + blocks). `deepest` is the
/// largest of the entries' own.
struct HoistTable {
  const HoistBucket* buckets;
  uint32_t mask;
  uint32_t count;
  uint32_t deepest;
};

/// Open-addressing map from u32 keys to u32 values (namespace bodies).
struct U32Map {
  struct Slot {
    uint32_t key;  // no_symbol: empty
    uint32_t value;
  };
  Slot* slots = nullptr;
  uint32_t mask = 0;
  uint32_t count = 0;
};

/// Open-addressing map from texts to u32 values (ambient module names,
/// the early-error checks' export and declaration tables).
struct TextMap {
  struct Slot {
    const char* text;  // nullptr: empty
    uint32_t length;
    uint32_t value;
    uint64_t hash;
  };
  Slot* slots = nullptr;
  uint32_t mask = 0;
  uint32_t count = 0;
};

// ---------------------------------------------------------------------------
// The analysis result.

template <typename T>
struct ResultList {
  T* data = nullptr;
  uint32_t count = 0;

  T& operator[](uint32_t i) const { return data[i]; }
  T* begin() const { return data; }
  T* end() const { return data + count; }
};

struct SymbolRange {
  uint32_t first;
  uint32_t count;
};

// ---------------------------------------------------------------------------
// Module records: what a module imports and exports.

enum class ImportKind : uint8_t {
  binding_import = 0,
  namespace_import = 1,
  side_effect_import = 2,
  import_equals = 3,
  dynamic_import = 4,
  require_call = 5,
  ambient_module = 6,
};

enum class ExportKind : uint8_t {
  local_export = 0,
  reexport = 1,
  namespace_reexport = 2,
  star_reexport = 3,
  export_assignment = 4,
  namespace_export = 5,
};

// Flag bits of the two module records: the kind in bits 0-2, then these.
inline constexpr uint32_t record_kind_mask = 7;
inline constexpr uint32_t record_type_only = 1u << 3;
inline constexpr uint32_t import_has_phase = 1u << 4;
inline constexpr uint32_t import_phase_shift = 5;

// ModuleFlags bits.
inline constexpr uint8_t uses_require = 1u << 0;
inline constexpr uint8_t uses_module = 1u << 1;
inline constexpr uint8_t uses_exports = 1u << 2;
inline constexpr uint8_t uses_import_meta = 1u << 3;

/// One import binding, side-effect import, import-equals of an external
/// module, static `import()`, call of the free `require` or ambient module.
/// An absent name or specifier is (0, 0).
struct ModuleImport {
  uint32_t local_symbol;  // or no_symbol
  uint32_t flags;         // ImportKind, type only, has phase, ImportPhase
  StringRef imported;
  StringRef specifier;
  uint32_t node;
  uint32_t body_scope;  // an ambient module's body scope, else no_scope
};

/// One exported name (or `export *`, `export =`).
struct ModuleExport {
  uint32_t flags;  // ExportKind, type only
  StringRef exported;
  uint32_t local_symbol;  // or no_symbol
  StringRef local;
  StringRef specifier;
  uint32_t node;
};

/// Everything one analysis produced; the lists live in the tree's arena.
struct AnalysisResult {
  ResultList<Scope> scopes;
  ResultList<Symbol> symbols;
  ResultList<Reference> references;
  ResultList<uint32_t> declaration_nodes;       // grouped by symbol
  ResultList<SymbolRange> symbol_declarations;  // per symbol, into declaration_nodes
  ResultList<uint32_t> reference_indices;       // resolved references grouped by symbol
  ResultList<SymbolRange> symbol_references;    // per symbol, into reference_indices
  ResultList<NameTable> main_tables;            // per scope
  ResultList<uint64_t> scope_filters;           // per scope
  ResultList<HoistTable> hoisting_tables;       // per scope; only var scopes hold names
  ResultList<uint32_t> merge_next;              // per scope: next scope of its ring, or no_scope
  U32Map namespace_bodies;
  ResultList<uint32_t> node_scopes;  // per node; 0 for the nodes the root does not reach
  // Statement records in statement order, then calls in node order.
  ResultList<ModuleImport> imports;
  ResultList<ModuleExport> exports;  // in statement order
  uint8_t module_flags = 0;          // ModuleFlags
  ErrorCode error = ErrorCode::none;
};

struct AnalyzerState;

/// Sets up `state` for `tree` in the tree's arena: the global scope and, for
/// a module, the strict module scope; presized lists. With `recording` off
/// no references and no node side tables are built. Returns the state's
/// error field (out_of_memory when an allocation failed; the state is then
/// not used).
[[nodiscard]] ErrorCode initAnalyzer(AnalyzerState& state, Tree& tree, bool recording);

/// The whole analysis of `tree` into `result`, module records included;
/// returns result.error. `checks` asks for the early errors as well: they
/// are appended to the tree's diagnostics, after the parser's. Interns
/// "default" into the tree's string pool.
ErrorCode runAnalysis(AnalysisResult& result, Tree& tree, bool checks);

/// The walk with checks over `tree`, with `state` fresh from initAnalyzer
/// (recording on or off): appends every early error to the tree's
/// diagnostics in walk order, then the module's export checks. Returns
/// out_of_memory when an allocation failed; the diagnostics appended until
/// then stay.
[[nodiscard]] ErrorCode runEarlyErrorChecks(Tree& tree, AnalyzerState& state);

/// True for a declaration file parsed as a module whose top-level
/// declarations are all exported implicitly: it has an import or export
/// statement and no export list, `export *`, `export =` or default export
/// of anything but an interface, a class declaration or a function
/// declaration.
bool usesModuleSyntax(const Tree& tree);

/// The kinds whose nodes open scopes: a reference looks through as many
/// scopes as such nodes are nested around it.
KindSet scopeOpeningKinds();

/// The symbol that the program's own scope binds to `name`, or no_symbol:
/// its main table, then the names hoisted into it.
uint32_t lookupTopLevelSymbol(const AnalysisResult& result, const Tree& tree, StringRef name);

}  // namespace zelk

#include "zelk/analyzer/state.h"
