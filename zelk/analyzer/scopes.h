// The primitives all binding rests on: scopes and how one is pushed, the
// per-scope name tables with their filters, declaring a name (create or
// merge), the merge rings that join the bodies of one namespace, enum or
// ambient module, and the small hash maps behind them.
#pragma once

#include <cstdint>
#include <string_view>

#include "zelk/analyzer/analyzer.h"

namespace zelk {

/// SymbolFlags masks a candidate must match for each ReferenceMeaning.
inline constexpr uint32_t value_meaning_mask = 0x8007F;
inline constexpr uint32_t type_meaning_mask = 0x803B8;
inline constexpr uint32_t namespace_meaning_mask = 0x470;

/// The symbol flags a candidate for the meaning must have one of; 0 when
/// any symbol matches.
constexpr uint32_t meaningMask(ReferenceMeaning meaning) {
  switch (meaning) {
    case ReferenceMeaning::value_meaning:
    case ReferenceMeaning::value_in_type_meaning:
      return value_meaning_mask | import_symbols;
    case ReferenceMeaning::type_meaning:
      return type_meaning_mask | import_symbols;
    case ReferenceMeaning::namespace_meaning:
      return namespace_meaning_mask | import_symbols;
    default:
      return 0;
  }
}

constexpr bool matchesMeaning(uint32_t flags, ReferenceMeaning meaning) {
  uint32_t mask = meaningMask(meaning);
  return mask == 0 || (flags & mask) != 0;
}

constexpr uint32_t filterBit(uint64_t hash) { return static_cast<uint32_t>(hash >> 58); }

/// The shared bucket of every empty table.
extern const NameBucket empty_name_bucket;
inline constexpr NameTable emptyNameTable() { return NameTable{&empty_name_bucket, 0, 0}; }
extern const HoistBucket empty_hoist_bucket;
inline constexpr HoistTable emptyHoistTable() { return HoistTable{&empty_hoist_bucket, 0, 0, 0}; }

inline std::string_view symbolText(const AnalyzerState& state, uint32_t symbol) {
  return textOf(*state.tree, state.symbols.data[symbol].name);
}

/// The bucket of an equal name, or nullptr. Equal: same low hash, same
/// length (of the bucket symbol's name) and same bytes.
inline const NameBucket* probeNameTable(const NameTable& table, const Symbol* symbols, std::string_view text,
                                        uint32_t hash32) {
  uint32_t mask = table.mask;
  for (uint32_t i = hash32 & mask;; i = (i + 1) & mask) {
    const NameBucket& bucket = table.buckets[i];
    if (bucket.symbol == no_symbol) return nullptr;
    if (bucket.hash == hash32) {
      const Symbol& symbol = symbols[bucket.symbol];
      if (symbol.name.end - symbol.name.start == text.size() && sameNameBytes(bucket.text, text.data(), text.size())) {
        return &bucket;
      }
    }
  }
}

struct SymbolLookup {
  uint32_t symbol;
  bool found;
};

/// Enters a name the caller has not found into a main table (no search) and
/// sets its filter bit.
[[nodiscard]] ErrorCode insertScopeName(AnalyzerState& state, uint32_t scope, std::string_view text, uint32_t symbol,
                                        uint64_t hash);

/// Records that a `var`-like name declared in scope `from` (below
/// `var_scope`) reaches `var_scope` with `symbol`: entered once per name,
/// later declarations only raise its deepest scope.
[[nodiscard]] ErrorCode insertHoistedName(AnalyzerState& state, uint32_t var_scope, std::string_view text,
                                          uint64_t hash, uint32_t symbol, uint32_t from);

/// The symbol of a name hoisted through the open scope `scope` (declared in
/// it or in a scope inside it, on its way to the var scope above), if any.
SymbolLookup hoistedThrough(const AnalyzerState& state, uint32_t scope, std::string_view text, uint64_t hash);

/// Doubles a table (capacities 4, 8, 16, ...), re-entering every entry.
[[nodiscard]] ErrorCode growNameTable(NameTable& table, Arena& arena);

/// Grows the main tables, filters and hoisting tables to one per scope.
[[nodiscard]] ErrorCode ensureScopeTables(AnalyzerState& state);

/// Appends a scope under the current one and makes it current.
[[nodiscard]] ErrorCode pushScope(AnalyzerState& state, ScopeKind kind, uint32_t node, bool strict);

/// Makes the parent current for as long as the current scope was opened by
/// `node` (never leaving scope 0).
inline void leaveScopes(AnalyzerState& state, uint32_t node) {
  uint32_t s = state.current_scope;
  while (s != 0 && state.scopes.data[s].node == node) s = state.scopes.data[s].parent;
  state.current_scope = s;
}

/// The main table only, no filter test; a scope without a table yet finds
/// nothing.
SymbolLookup lookupScopeName(const AnalyzerState& state, uint32_t scope, std::string_view text);

/// The main table (when the filter bit is set), then the names hoisted
/// through the scope.
SymbolLookup findInScope(const AnalyzerState& state, uint32_t scope, std::string_view text, uint64_t hash);

/// The other bodies of the scope's merge ring: a member of the ring
/// (exported from a namespace body, or any enum member) that matches
/// `meaning`.
SymbolLookup findInMergedScopes(const AnalyzerState& state, uint32_t scope, std::string_view text, uint64_t hash,
                                ReferenceMeaning meaning);

struct [[nodiscard]] DeclareResult {
  uint32_t symbol;
  ErrorCode error;
};

/// Declares `name` for `node` under the current DeclarationContext.
DeclareResult declareSymbol(AnalyzerState& state, StringRef name, uint32_t node);

/// The hash of a declared name through the one-entry cache.
inline uint64_t cachedNameHash(AnalyzerState& state, std::string_view text) {
  if (state.hashed_text == text.data() && state.hashed_length == text.size() && text.data() != nullptr) {
    return state.hashed_value;
  }
  uint64_t hash = nameHash(text, *state.hash_key);
  state.hashed_text = text.data();
  state.hashed_length = static_cast<uint32_t>(text.size());
  state.hashed_value = hash;
  return hash;
}

/// Links body scope `scope` into the ring whose last member is `anchor`
/// (no_scope: a ring of its own) and makes it the ring's last member.
[[nodiscard]] ErrorCode linkIntoRing(AnalyzerState& state, uint32_t scope, uint32_t& anchor);

/// The anchor of a namespace or enum symbol's ring (created as no_scope).
uint32_t* namespaceBodyAnchor(AnalyzerState& state, uint32_t symbol, ErrorCode& error);
/// The anchor of an ambient module name's ring (created as no_scope).
uint32_t* ambientModuleAnchor(AnalyzerState& state, std::string_view name, ErrorCode& error);

/// The slot of `text`, added with `value` when absent (`added` tells which,
/// when given); nullptr with `error` set when the map cannot grow. The map
/// keeps a pointer to the text, which must outlive it.
TextMap::Slot* findOrAddText(TextMap& map, Arena& arena, std::string_view text, uint32_t value, bool* added,
                             ErrorCode& error);
/// The slot of `text`, or nullptr.
const TextMap::Slot* findText(const TextMap& map, std::string_view text);

/// The value of `key`, added as `value` when absent; nullptr with `error`
/// set when the map cannot grow. Keys are below 0xFFFFFFFF.
uint32_t* findOrAddU32(U32Map& map, Arena& arena, uint32_t key, uint32_t value, ErrorCode& error);

/// A u32 map lookup: the value, or nullptr.
const uint32_t* findU32(const U32Map& map, uint32_t key);

/// The text of a string literal (decoded), or of a template literal with one
/// valid quasi and no expression (cooked); nothing for any other node.
struct StaticString {
  StringRef text;
  bool found;
};
StaticString staticStringValue(const Tree& tree, NodeIndex node);

}  // namespace zelk
