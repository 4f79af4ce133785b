// Scopes, name tables, declaring names, merge rings and the analyzer's
// small maps. Every list grows in the tree's arena and a failed growth is
// returned as out_of_memory with the list as it was.
#include "zelk/analyzer/scopes.h"

#include <cstring>

namespace zelk {

const NameBucket empty_name_bucket{nullptr, 0, no_symbol};
const HoistBucket empty_hoist_bucket{nullptr, 0, no_symbol, 0};

// ---------------------------------------------------------------------------
// Name tables.

ErrorCode growNameTable(NameTable& table, Arena& arena) {
  // Capacity doubles while the mask stays one less than a power of two: mask 0 gives 3 (four
  // buckets), 3 gives 7, 7 gives 15.
  uint32_t old_capacity = table.mask + 1;
  uint32_t doubled = table.mask * 2;
  uint32_t mask = (doubled > 2 ? doubled : 2) | 1;
  // Doubling a mask of 2^31 or more wraps around to a smaller value, which is reported as
  // out_of_memory rather than shrinking the table.
  if (mask < table.mask) return ErrorCode::out_of_memory;
  auto* buckets = arena.allocArray<NameBucket>(size_t{mask} + 1);
  if (buckets == nullptr) return ErrorCode::out_of_memory;
  // A bucket is free when its symbol is no_symbol; every bucket starts that way before the old
  // entries move in.
  for (uint32_t i = 0; i <= mask; ++i) buckets[i] = NameBucket{nullptr, 0, no_symbol};
  for (uint32_t i = 0; i < old_capacity; ++i) {
    const NameBucket& old = table.buckets[i];
    if (old.symbol == no_symbol) continue;
    // Entries are moved by their stored 32-bit hash with linear probing, so no name text is read
    // or hashed again.
    uint32_t j = old.hash & mask;
    while (buckets[j].symbol != no_symbol) j = (j + 1) & mask;
    buckets[j] = old;
  }
  // The old array goes back to the arena with its size; the shared empty bucket never came from
  // the arena and is left alone.
  if (table.buckets != &empty_name_bucket) {
    arena.freeLast(const_cast<NameBucket*>(table.buckets), size_t{old_capacity} * sizeof(NameBucket));
  }
  table.buckets = buckets;
  table.mask = mask;
  return ErrorCode::none;
}

namespace {

ErrorCode storeName(NameTable& table, Arena& arena, std::string_view text, uint32_t hash32, uint32_t symbol) {
  // A mask of 0 marks the shared empty table, whose single bucket must never be written.
  if (table.mask == 0) {
    // The first name of the shared empty table: four fresh buckets, nothing
    // to move.
    auto* buckets = arena.allocArray<NameBucket>(4);
    if (buckets == nullptr) return ErrorCode::out_of_memory;
    for (uint32_t i = 0; i < 4; ++i) buckets[i] = NameBucket{nullptr, 0, no_symbol};
    buckets[hash32 & 3] = NameBucket{text.data(), hash32, symbol};
    // The table now has mask 3 and one name, already placed at its home bucket `hash32 & 3`.
    table = NameTable{buckets, 3, 1};
    return ErrorCode::none;
  }
  // Growth happens at three quarters full. For 4 buckets the limit is 3, for 8 it is 6, so the
  // probe loop below always meets a free bucket.
  if (table.count == ((table.mask + 1) >> 2) * 3) {
    ErrorCode e = growNameTable(table, arena);
    if (e != ErrorCode::none) return e;
  }
  auto* buckets = const_cast<NameBucket*>(table.buckets);
  uint32_t i = hash32 & table.mask;
  while (buckets[i].symbol != no_symbol) i = (i + 1) & table.mask;
  buckets[i] = NameBucket{text.data(), hash32, symbol};
  ++table.count;
  return ErrorCode::none;
}

}  // namespace

ErrorCode insertScopeName(AnalyzerState& state, uint32_t scope, std::string_view text, uint32_t symbol, uint64_t hash) {
  ErrorCode e = storeName(state.main_tables.data[scope], *state.arena, text, static_cast<uint32_t>(hash), symbol);
  if (e != ErrorCode::none) return e;
  // The filter bit is set only after the store succeeds, so a clear bit proves the name is absent
  // and lets callers skip the probe. A set bit may be shared by other names and costs only a
  // probe.
  state.scope_filters.data[scope] |= uint64_t{1} << filterBit(hash);
  return ErrorCode::none;
}

namespace {

// The loop ends only at a free bucket, which the three-quarter load limit guarantees; callers skip
// an empty table before probing. A hash match is confirmed by the symbol's name length and then
// its bytes.
HoistBucket* probeHoistTable(const HoistTable& table, const Symbol* symbols, std::string_view text, uint32_t hash32) {
  uint32_t mask = table.mask;
  for (uint32_t i = hash32 & mask;; i = (i + 1) & mask) {
    const HoistBucket& bucket = table.buckets[i];
    if (bucket.symbol == no_symbol) return nullptr;
    if (bucket.hash == hash32) {
      const Symbol& symbol = symbols[bucket.symbol];
      if (symbol.name.end - symbol.name.start == text.size() && sameNameBytes(bucket.text, text.data(), text.size())) {
        return const_cast<HoistBucket*>(&bucket);
      }
    }
  }
}

ErrorCode growHoistTable(HoistTable& table, Arena& arena) {
  uint32_t old_capacity = table.mask + 1;
  uint32_t doubled = table.mask * 2;
  uint32_t mask = (doubled > 2 ? doubled : 2) | 1;
  // Same wrap check as for name tables.
  if (mask < table.mask) return ErrorCode::out_of_memory;
  auto* buckets = arena.allocArray<HoistBucket>(size_t{mask} + 1);
  if (buckets == nullptr) return ErrorCode::out_of_memory;
  for (uint32_t i = 0; i <= mask; ++i) buckets[i] = HoistBucket{nullptr, 0, no_symbol, 0};
  for (uint32_t i = 0; i < old_capacity; ++i) {
    const HoistBucket& old = table.buckets[i];
    if (old.symbol == no_symbol) continue;
    uint32_t j = old.hash & mask;
    while (buckets[j].symbol != no_symbol) j = (j + 1) & mask;
    buckets[j] = old;
  }
  if (table.buckets != &empty_hoist_bucket) {
    arena.freeLast(const_cast<HoistBucket*>(table.buckets), size_t{old_capacity} * sizeof(HoistBucket));
  }
  table.buckets = buckets;
  table.mask = mask;
  return ErrorCode::none;
}

}  // namespace

// Records that `text` was hoisted from block scope `from` into `var_scope`. `deepest` keeps the
// largest origin scope index, both for the whole table and for each name.
ErrorCode insertHoistedName(AnalyzerState& state, uint32_t var_scope, std::string_view text, uint64_t hash,
                            uint32_t symbol, uint32_t from) {
  HoistTable& table = state.hoisting_tables.data[var_scope];
  auto hash32 = static_cast<uint32_t>(hash);
  // The table-wide bound is raised even when the name is already present, which keeps it at least
  // as large as every per-name bound.
  if (from > table.deepest) table.deepest = from;
  HoistBucket* found = table.count == 0 ? nullptr : probeHoistTable(table, state.symbols.data, text, hash32);
  if (found != nullptr) {
    // A repeated hoist of the same name only raises that name's bound; the first symbol stored is
    // kept.
    if (from > found->deepest) found->deepest = from;
    return ErrorCode::none;
  }
  // Same three-quarter load rule as `storeName`.
  if (table.count == ((table.mask + 1) >> 2) * 3) {
    ErrorCode e = growHoistTable(table, *state.arena);
    if (e != ErrorCode::none) return e;
  }
  auto* buckets = const_cast<HoistBucket*>(table.buckets);
  uint32_t i = hash32 & table.mask;
  while (buckets[i].symbol != no_symbol) i = (i + 1) & table.mask;
  buckets[i] = HoistBucket{text.data(), hash32, symbol, from};
  ++table.count;
  return ErrorCode::none;
}

// Scopes are numbered in push order, so a scope lies between a block and its var scope only if its
// index is no larger than the block's. A `deepest` below `scope` rules the name out without a
// probe.
SymbolLookup hoistedThrough(const AnalyzerState& state, uint32_t scope, std::string_view text, uint64_t hash) {
  uint32_t var_scope = state.scopes.data[scope].var_scope;
  // In the var scope itself a hoisted name is found in the main table, so only scopes strictly
  // below it consult the hoisting table.
  if (var_scope == scope || var_scope >= state.hoisting_tables.length) return {no_symbol, false};
  const HoistTable& table = state.hoisting_tables.data[var_scope];
  if (table.count == 0 || table.deepest < scope) return {no_symbol, false};
  const HoistBucket* b = probeHoistTable(table, state.symbols.data, text, static_cast<uint32_t>(hash));
  if (b == nullptr || b->deepest < scope) return {no_symbol, false};
  return {b->symbol, true};
}

// Gives every scope that `pushScope` could not equip an empty main table, hoisting table and a
// zero filter. The three lists grow together and end with equal lengths.
ErrorCode ensureScopeTables(AnalyzerState& state) {
  uint32_t scopes = state.scopes.length;
  // Only the main table list's length is checked, because the three lists are always extended
  // together.
  if (state.main_tables.length >= scopes) return ErrorCode::none;
  Arena& arena = *state.arena;
  if (state.main_tables.reserve(arena, scopes, 8) != ErrorCode::none ||
      state.hoisting_tables.reserve(arena, scopes, 8) != ErrorCode::none ||
      state.scope_filters.reserve(arena, scopes, 8) != ErrorCode::none) {
    return ErrorCode::out_of_memory;
  }
  // Scopes that already have tables keep them; only the lagging tail is filled.
  for (uint32_t s = state.main_tables.length; s < scopes; ++s) {
    state.main_tables.data[s] = emptyNameTable();
    state.hoisting_tables.data[s] = emptyHoistTable();
    state.scope_filters.data[s] = 0;
  }
  state.main_tables.length = scopes;
  state.hoisting_tables.length = scopes;
  state.scope_filters.length = scopes;
  return ErrorCode::none;
}

// ---------------------------------------------------------------------------
// Scopes.

ErrorCode pushScope(AnalyzerState& state, ScopeKind kind, uint32_t node, bool strict) {
  // A scope's index is its position in the list, so a parent always has a smaller index than its
  // children.
  uint32_t index = state.scopes.length;
  uint32_t parent = state.current_scope;
  // Function, static block, namespace and function body scopes hold their
  // own `var` declarations.
  bool own_var_scope = ((0x1A4u >> static_cast<uint32_t>(kind)) & 1) != 0;
  uint32_t var_scope = own_var_scope ? index : state.scopes.data[parent].var_scope;
  ErrorCode e = state.scopes.push(*state.arena, Scope{node, parent, var_scope, kind, static_cast<uint8_t>(strict)}, 8);
  if (e != ErrorCode::none) return e;
  state.current_scope = index;
  // The scope's empty tables come with it while the lists keep step and
  // have room, so declaring a name finds them in place.
  if (state.main_tables.length == index && index < state.main_tables.capacity &&
      index < state.hoisting_tables.capacity && index < state.scope_filters.capacity) {
    state.main_tables.data[index] = emptyNameTable();
    state.hoisting_tables.data[index] = emptyHoistTable();
    state.scope_filters.data[index] = 0;
    state.main_tables.length = state.hoisting_tables.length = state.scope_filters.length = index + 1;
  }
  return ErrorCode::none;
}

// Probes the main table directly, without the filter and without hoisted names, and computes the
// hash from the text.
SymbolLookup lookupScopeName(const AnalyzerState& state, uint32_t scope, std::string_view text) {
  if (scope >= state.main_tables.length) return {no_symbol, false};
  uint64_t hash = nameHash(text);
  const NameBucket* b =
      probeNameTable(state.main_tables.data[scope], state.symbols.data, text, static_cast<uint32_t>(hash));
  return b == nullptr ? SymbolLookup{no_symbol, false} : SymbolLookup{b->symbol, true};
}

SymbolLookup findInScope(const AnalyzerState& state, uint32_t scope, std::string_view text, uint64_t hash) {
  auto hash32 = static_cast<uint32_t>(hash);
  // The filter bit is checked before the main table, and hoisted names are tried only when the
  // main table has no match.
  if ((state.scope_filters.data[scope] >> filterBit(hash)) & 1) {
    const NameBucket* b = probeNameTable(state.main_tables.data[scope], state.symbols.data, text, hash32);
    if (b != nullptr) return {b->symbol, true};
  }
  return hoistedThrough(state, scope, text, hash);
}

// Searches the other scopes in `scope`'s merge ring. In a namespace ring only exported symbols
// count; in any other ring only enum members do. A scope with no ring, or a ring of itself alone,
// finds nothing.
SymbolLookup findInMergedScopes(const AnalyzerState& state, uint32_t scope, std::string_view text, uint64_t hash,
                                ReferenceMeaning meaning) {
  if (scope >= state.merge_next.length) return {no_symbol, false};
  uint32_t next = state.merge_next.data[scope];
  if (next == no_scope || next == scope) return {no_symbol, false};
  uint32_t member_flag =
      state.scopes.data[scope].kind == ScopeKind::namespace_scope ? exported_symbol : enum_member_symbol;
  auto hash32 = static_cast<uint32_t>(hash);
  // The walk starts after `scope` and stops on returning to it, so each ring member is visited
  // once.
  for (uint32_t r = next; r != scope && r != no_scope; r = state.merge_next.data[r]) {
    if (r >= state.main_tables.length) continue;
    const NameBucket* b = probeNameTable(state.main_tables.data[r], state.symbols.data, text, hash32);
    if (b == nullptr) continue;
    uint32_t flags = state.symbols.data[b->symbol].flags;
    if ((flags & member_flag) != 0 && matchesMeaning(flags, meaning)) return {b->symbol, true};
  }
  return {no_symbol, false};
}

// Declares `name` in the context's target scope, merging with an existing symbol when one is
// found. Every call appends a Declaration, including a redeclaration that was refused.
DeclareResult declareSymbol(AnalyzerState& state, StringRef name, uint32_t node) {
  ErrorCode e = ErrorCode::none;
  if (state.main_tables.length < state.scopes.length) {
    e = ensureScopeTables(state);
    if (e != ErrorCode::none) return {no_symbol, e};
  }
  const DeclarationContext& context = state.context;
  uint32_t flags = context.symbol_flags;
  // Declarations aimed at the global augmentation scope land in scope 0.
  uint32_t scope = context.target_scope == state.global_augmentation_scope ? 0 : context.target_scope;
  std::string_view text = textOf(*state.tree, name);
  uint64_t hash = cachedNameHash(state, text);
  bool implicit = scope < state.implicit_exports.length && state.implicit_exports.data[scope] == 1;
  // An implicitly exporting scope exports every name it declares except imports.
  bool exported = context.export_marker != ExportMarker::not_exported || (implicit && (flags & import_symbols) == 0);
  bool default_export = context.export_marker == ExportMarker::default_exported;

  // Most names are new to their scope: its filter bit is clear and no name
  // was hoisted through it, so there is nothing to search.
  uint32_t var_scope = state.scopes.data[scope].var_scope;
  // The name may exist only if its filter bit is set, or if names were hoisted through this scope
  // from a block at least as deep.
  bool may_exist = ((state.scope_filters.data[scope] >> filterBit(hash)) & 1) != 0 ||
                   (var_scope != scope && state.hoisting_tables.data[var_scope].deepest >= scope &&
                    state.hoisting_tables.data[var_scope].count != 0);
  SymbolLookup existing = may_exist ? findInScope(state, scope, text, hash) : SymbolLookup{no_symbol, false};
  // An exported name that a sibling in the ring already declared is also entered in this scope's
  // table, pointing at the same symbol, and is merged as an existing name below.
  if (!existing.found && state.rings_exist && exported) {
    existing = findInMergedScopes(state, scope, text, hash, ReferenceMeaning::any_meaning);
    if (existing.found) {
      e = insertScopeName(state, scope, text, existing.symbol, hash);
      if (e != ErrorCode::none) return {no_symbol, e};
    }
  }
  uint32_t symbol;
  if (!existing.found) {
    symbol = state.symbols.length;
    // A new symbol takes its export bits from the context alone, not from `symbol_flags`.
    uint32_t own = flags & ~(exported_symbol | default_export_symbol);
    if (default_export) own |= default_export_symbol;
    if (exported) own |= exported_symbol;
    // Symbols and first declarations are pushed together so that they share indexes; the block
    // function hoisting renumbers both lists together.
    if (state.symbols.push(*state.arena, Symbol{name, own, scope}, 16) != ErrorCode::none ||
        state.first_declarations.push(*state.arena, node, 32) != ErrorCode::none) {
      return {no_symbol, ErrorCode::out_of_memory};
    }
    e = insertScopeName(state, scope, text, symbol, hash);
    if (e != ErrorCode::none) return {no_symbol, e};
  } else {
    symbol = existing.symbol;
    uint32_t& x = state.symbols.data[symbol].flags;
    uint32_t excludes = context.excludes;
    // An ambient class merges with a function, and a function with an
    // ambient class.
    if ((flags & (class_symbol | ambient_symbol)) == (class_symbol | ambient_symbol)) excludes &= ~function_symbol;
    // This mirrors the rule above in the other order: a function declared after an ambient class
    // is allowed to merge with it.
    if ((flags & function_symbol) != 0 && (x & (class_symbol | ambient_symbol)) == (class_symbol | ambient_symbol)) {
      excludes &= ~class_symbol;
    }
    if ((excludes & x) == 0) {
      uint32_t merged = x | flags;
      // After merging, ambient survives only if both declarations had it, while the export bits
      // are kept once either declaration set them. For example, ambient plus non-ambient gives
      // non-ambient.
      uint32_t kept = merged & ~(ambient_symbol | default_export_symbol | exported_symbol);
      if ((x & flags & ambient_symbol) != 0) kept |= ambient_symbol;
      if ((merged & default_export_symbol) != 0 || default_export) kept |= default_export_symbol;
      if ((merged & exported_symbol) != 0 || exported) kept |= exported_symbol;
      x = kept;
    }
    // Otherwise a redeclaration: the flags stay and the checks report it.
  }
  if (state.declarations.push(*state.arena, Declaration{symbol, node}, 16) != ErrorCode::none) {
    return {no_symbol, ErrorCode::out_of_memory};
  }
  return {symbol, ErrorCode::none};
}

// ---------------------------------------------------------------------------
// Maps and rings.

namespace {

// Keys are symbols and node indexes, which a source can space as it likes.
inline uint32_t mixU32(uint32_t key) { return static_cast<uint32_t>(keyedIndexHash(key, hashKey())); }

ErrorCode growU32Map(U32Map& map, Arena& arena) {
  // A map starts with 8 slots and doubles; the capacity stays a power of two, so `capacity - 1`
  // serves as the mask.
  uint32_t capacity = map.slots == nullptr ? 8 : (map.mask + 1) * 2;
  auto* slots = arena.allocArray<U32Map::Slot>(capacity);
  if (slots == nullptr) return ErrorCode::out_of_memory;
  // The key no_symbol marks a free slot, so it cannot itself be stored as a key.
  for (uint32_t i = 0; i < capacity; ++i) slots[i] = {no_symbol, 0};
  uint32_t mask = capacity - 1;
  if (map.slots != nullptr) {
    for (uint32_t i = 0; i <= map.mask; ++i) {
      if (map.slots[i].key == no_symbol) continue;
      uint32_t j = mixU32(map.slots[i].key) & mask;
      while (slots[j].key != no_symbol) j = (j + 1) & mask;
      slots[j] = map.slots[i];
    }
  }
  map.slots = slots;
  map.mask = mask;
  return ErrorCode::none;
}

ErrorCode growTextMap(TextMap& map, Arena& arena) {
  uint32_t capacity = map.slots == nullptr ? 8 : (map.mask + 1) * 2;
  auto* slots = arena.allocArray<TextMap::Slot>(capacity);
  if (slots == nullptr) return ErrorCode::out_of_memory;
  for (uint32_t i = 0; i < capacity; ++i) slots[i] = {nullptr, 0, 0, 0};
  uint32_t mask = capacity - 1;
  if (map.slots != nullptr) {
    for (uint32_t i = 0; i <= map.mask; ++i) {
      if (map.slots[i].text == nullptr) continue;
      auto j = static_cast<uint32_t>(map.slots[i].hash) & mask;
      while (slots[j].text != nullptr) j = (j + 1) & mask;
      slots[j] = map.slots[i];
    }
  }
  map.slots = slots;
  map.mask = mask;
  return ErrorCode::none;
}

}  // namespace

const uint32_t* findU32(const U32Map& map, uint32_t key) {
  if (map.slots == nullptr) return nullptr;
  // A match is checked before a free slot. The 3/4 load limit in `findOrAddU32` keeps a free slot,
  // which ends the search for a missing key.
  for (uint32_t i = mixU32(key) & map.mask;; i = (i + 1) & map.mask) {
    if (map.slots[i].key == key) return &map.slots[i].value;
    if (map.slots[i].key == no_symbol) return nullptr;
  }
}

uint32_t* findOrAddU32(U32Map& map, Arena& arena, uint32_t key, uint32_t value, ErrorCode& error) {
  // The map grows whenever the next entry would pass 3/4 load: with 8 slots, adding a 7th key
  // doubles the map to 16. This happens even if the key is already present.
  if (map.slots == nullptr || (map.count + 1) * 4 > (map.mask + 1) * 3) {
    error = growU32Map(map, arena);
    if (error != ErrorCode::none) return nullptr;
  }
  uint32_t i = mixU32(key) & map.mask;
  while (map.slots[i].key != no_symbol && map.slots[i].key != key) i = (i + 1) & map.mask;
  // An existing key keeps its value. The returned pointer refers to the current slot array, which
  // a later growth replaces.
  if (map.slots[i].key == no_symbol) {
    map.slots[i] = {key, value};
    ++map.count;
  }
  return &map.slots[i].value;
}

uint32_t* namespaceBodyAnchor(AnalyzerState& state, uint32_t symbol, ErrorCode& error) {
  // A new symbol's anchor starts at no_scope, the value `linkIntoRing` treats as "no ring yet".
  return findOrAddU32(state.namespace_bodies, *state.arena, symbol, no_scope, error);
}

namespace {

/// The slot holding `text`, or the empty slot where it would go.
uint32_t probeText(const TextMap& map, std::string_view text, uint64_t hash) {
  // Returns the slot holding `text`, or the free slot where it would go. Slots are compared by
  // their full 64-bit hash, then length, then bytes; an empty text skips `memcmp`, whose data
  // pointer may be null.
  auto i = static_cast<uint32_t>(hash) & map.mask;
  for (;; i = (i + 1) & map.mask) {
    const TextMap::Slot& slot = map.slots[i];
    if (slot.text == nullptr) return i;
    if (slot.hash == hash && slot.length == text.size() &&
        (text.empty() || std::memcmp(slot.text, text.data(), text.size()) == 0)) {
      return i;
    }
  }
}

}  // namespace

TextMap::Slot* findOrAddText(TextMap& map, Arena& arena, std::string_view text, uint32_t value, bool* added,
                             ErrorCode& error) {
  if (map.slots == nullptr || (map.count + 1) * 4 > (map.mask + 1) * 3) {
    error = growTextMap(map, arena);
    if (error != ErrorCode::none) return nullptr;
  }
  uint64_t hash = nameHash(text);
  TextMap::Slot& slot = map.slots[probeText(map, text, hash)];
  // `added` is reported before the slot is filled, so it is true only for a new text.
  if (added != nullptr) *added = slot.text == nullptr;
  if (slot.text != nullptr) return &slot;
  // A slot is in use when its text pointer is set, also for the empty text.
  static const char empty_text = 0;
  // Empty text gets a static non-null pointer, because a null pointer means the slot is free.
  slot = {text.empty() ? &empty_text : text.data(), static_cast<uint32_t>(text.size()), value, hash};
  ++map.count;
  return &slot;
}

const TextMap::Slot* findText(const TextMap& map, std::string_view text) {
  if (map.slots == nullptr) return nullptr;
  const TextMap::Slot& slot = map.slots[probeText(map, text, nameHash(text))];
  return slot.text == nullptr ? nullptr : &slot;
}

uint32_t* ambientModuleAnchor(AnalyzerState& state, std::string_view name, ErrorCode& error) {
  TextMap::Slot* slot = findOrAddText(state.ambient_modules, *state.arena, name, no_scope, nullptr, error);
  return slot == nullptr ? nullptr : &slot->value;
}

// Adds `scope` to the ring that `anchor` names and then sets `anchor` to `scope`. With no ring
// yet, the scope points to itself. Otherwise it is spliced in after the anchor: A→A plus B gives
// B→A and A→B, and adding C then gives A→B→C→A.
ErrorCode linkIntoRing(AnalyzerState& state, uint32_t scope, uint32_t& anchor) {
  if (state.merge_next.length <= scope) {
    // The list is first extended up to `scope`, and the new entries are set to no_scope, meaning
    // "in no ring".
    if (state.merge_next.reserve(*state.arena, uint64_t{scope} + 1, 16) != ErrorCode::none) {
      return ErrorCode::out_of_memory;
    }
    for (uint32_t s = state.merge_next.length; s <= scope; ++s) state.merge_next.data[s] = no_scope;
    state.merge_next.length = scope + 1;
  }
  if (anchor == no_scope) {
    state.merge_next.data[scope] = scope;
  } else {
    state.merge_next.data[scope] = state.merge_next.data[anchor];
    state.merge_next.data[anchor] = scope;
    // Only a ring of two or more scopes sets `rings_exist`, so a lone self-ring never switches
    // resolution onto the ring-aware path.
    state.rings_exist = 1;
  }
  anchor = scope;
  return ErrorCode::none;
}

// Gives a node's static string value: a string literal, or a template literal with exactly one
// piece and no substitutions whose cooked text has no invalid escape. Anything else, including a
// missing node, yields false.
StaticString staticStringValue(const Tree& tree, NodeIndex node) {
  if (node == node_none) return {{0, 0}, false};
  const Node& n = nodeAt(tree, node);
  if (n.kind == NodeKind::string_literal) return {fields::string_literal::value.get(n), true};
  if (n.kind == NodeKind::template_literal) {
    ExtraRange quasis = fields::template_literal::quasis.get(n);
    ExtraRange expressions = fields::template_literal::expressions.get(n);
    if (quasis.count != 1 || expressions.count != 0) return {{0, 0}, false};
    NodeIndex quasi = extraEntries(tree, quasis)[0];
    if (quasi == node_none) return {{0, 0}, false};
    const Node& q = nodeAt(tree, quasi);
    if (fields::template_element::invalid_escape.get(q)) return {{0, 0}, false};
    return {fields::template_element::cooked.get(q), true};
  }
  return {{0, 0}, false};
}

}  // namespace zelk
