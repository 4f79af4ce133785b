// After the walk: Annex B hoisting of sloppy block functions, grouping of
// declarations and references by symbol, and the resolution of every
// reference through the scope chain with the visibility rules of
// JavaScript and TypeScript.
#include "zelk/analyzer/resolve.h"

#include <cstring>
#include <string_view>
#include <type_traits>

#include "zelk/analyzer/scopes.h"
#include "zelk/analyzer/steps.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

using enum NodeKind;

template <typename T>
T* allocFilled(Arena& arena, uint32_t count, T value) {
  T* data = arena.allocArray<T>(count == 0 ? 1 : count);
  if (data != nullptr) {
    for (uint32_t i = 0; i < count; ++i) data[i] = value;
  }
  return data;
}

/// The second half of grouping `count` items by their key (below `keys`),
/// keeping their order: `r` holds the number of items per key; it becomes
/// each key's (first, count) and `g` gets the item values. Returns the
/// number placed.
template <typename KeyOf, typename ValueOf>
uint32_t placeByKey(SymbolRange* r, uint32_t keys, uint32_t count, KeyOf key_of, ValueOf value_of, uint32_t* g) {
  uint32_t next = 0;
  for (uint32_t k = 0; k < keys; ++k) {
    r[k].first = next;
    next += r[k].count;
    r[k].count = 0;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t key = key_of(i);
    if (key < keys) g[r[key].first + r[key].count++] = value_of(i);
  }
  return next;
}

/// Groups `count` items by their key (below `keys`) keeping their order:
/// two counting passes, no sort. `ranges` gets one (first, count) per key,
/// `grouped` the item values.
template <typename KeyOf, typename ValueOf>
ErrorCode groupByKey(Arena& arena, uint32_t keys, uint32_t count, KeyOf key_of, ValueOf value_of,
                     ResultList<SymbolRange>& ranges, ResultList<uint32_t>& grouped) {
  SymbolRange* r = allocFilled(arena, keys, SymbolRange{0, 0});
  uint32_t* g = arena.allocArray<uint32_t>(count == 0 ? 1 : count);
  if (r == nullptr || g == nullptr) return ErrorCode::out_of_memory;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t key = key_of(i);
    if (key < keys) ++r[key].count;
  }
  ranges = {r, keys};
  grouped = {g, placeByKey(r, keys, count, key_of, value_of, g)};
  return ErrorCode::none;
}

// ---------------------------------------------------------------------------
// Annex B: a function declared in a block of sloppy JavaScript is also bound
// in the enclosing function (or the global scope), unless that would clash
// with a parameter, a lexical binding or a class of the same name.

bool catchClauseBindsIdentifier(const AnalyzerState& state, uint32_t scope) {
  NodeIndex node = state.scopes.data[scope].node;
  if (node >= state.node_count || state.nodes[node].kind != catch_clause) return false;
  NodeIndex parameter = fields::catch_clause::parameter.get(state.nodes[node]);
  return parameter != node_none && state.nodes[parameter].kind == binding_identifier;
}

bool mayHoist(const AnalyzerState& state, const BlockFunction& pair) {
  const Scope* scopes = state.scopes.data;
  uint32_t var_scope = scopes[pair.scope].var_scope;
  std::string_view name = symbolText(state, pair.symbol);
  if (scopes[var_scope].kind != ScopeKind::global_scope && name == "arguments") return false;
  uint64_t hash = nameHash(name);
  uint64_t filter_bit = uint64_t{1} << filterBit(hash);
  for (uint32_t s = scopes[pair.scope].parent; s != no_scope; s = scopes[s].parent) {
    const NameBucket* found =
        (state.scope_filters.data[s] & filter_bit) == 0
            ? nullptr
            : probeNameTable(state.main_tables.data[s], state.symbols.data, name, static_cast<uint32_t>(hash));
    if (found != nullptr) {
      uint32_t flags = state.symbols.data[found->symbol].flags;
      if (s == var_scope) {
        if ((flags & (parameter_symbol | lexical_symbol | class_symbol)) != 0) return false;
      } else if ((flags & catch_parameter_symbol) == 0 || !catchClauseBindsIdentifier(state, s)) {
        return false;
      }
    }
    if (scopes[s].kind == ScopeKind::global_scope || scopes[s].kind == ScopeKind::function_scope) return true;
  }
  return false;
}

ErrorCode hoistBlockFunctions(AnalyzerState& state) {
  uint32_t pairs = state.block_functions.length;
  if (pairs == 0) return ErrorCode::none;
  Arena& arena = *state.arena;
  // Decide every pair before anything changes.
  uint8_t* hoist = allocFilled<uint8_t>(arena, pairs, 0);
  if (hoist == nullptr) return ErrorCode::out_of_memory;
  for (uint32_t i = 0; i < pairs; ++i) hoist[i] = mayHoist(state, state.block_functions.data[i]);

  uint32_t symbol_count = state.symbols.length;
  uint32_t* replaced_by = nullptr;
  for (uint32_t i = 0; i < pairs; ++i) {
    if (!hoist[i]) continue;
    BlockFunction pair = state.block_functions.data[i];
    std::string_view name = symbolText(state, pair.symbol);
    uint64_t hash = nameHash(name);
    const NameBucket* bucket =
        probeNameTable(state.main_tables.data[pair.scope], state.symbols.data, name, static_cast<uint32_t>(hash));
    if (bucket == nullptr || bucket->symbol != pair.symbol) continue;
    // The block keeps its entry: inside it the name still means this
    // function, also where a catch parameter of that name lies in between.
    uint32_t var_scope = state.scopes.data[pair.scope].var_scope;
    ErrorCode e = insertHoistedName(state, var_scope, name, hash, pair.symbol, pair.scope);
    if (e != ErrorCode::none) return e;
    SymbolLookup existing = lookupScopeName(state, var_scope, name);
    // A function declared twice in its block has a pair per declaration:
    // the first hoisted it, and it must not replace itself.
    if (existing.found && existing.symbol == pair.symbol) continue;
    if (existing.found) {
      state.symbols.data[existing.symbol].flags |= state.symbols.data[pair.symbol].flags;
      if (replaced_by == nullptr) {
        replaced_by = allocFilled(arena, symbol_count, no_symbol);
        if (replaced_by == nullptr) return ErrorCode::out_of_memory;
      }
      replaced_by[pair.symbol] = existing.symbol;
    } else {
      state.symbols.data[pair.symbol].scope = var_scope;
      e = insertScopeName(state, var_scope, name, pair.symbol, hash);
      if (e != ErrorCode::none) return e;
    }
  }
  if (replaced_by == nullptr) return ErrorCode::none;

  // Renumber: kept symbols keep their order; a replaced one takes its
  // replacement's new number.
  uint32_t* renumber = arena.allocArray<uint32_t>(symbol_count);
  if (renumber == nullptr) return ErrorCode::out_of_memory;
  uint32_t kept = 0;
  for (uint32_t s = 0; s < symbol_count; ++s) {
    if (replaced_by[s] != no_symbol) continue;
    state.symbols.data[kept] = state.symbols.data[s];
    state.first_declarations.data[kept] = state.first_declarations.data[s];
    renumber[s] = kept++;
  }
  for (uint32_t s = 0; s < symbol_count; ++s) {
    if (replaced_by[s] == no_symbol) continue;
    uint32_t t = replaced_by[s];
    for (uint32_t guard = 0; replaced_by[t] != no_symbol && guard < symbol_count; ++guard) t = replaced_by[t];
    renumber[s] = renumber[t];
  }
  state.symbols.length = kept;
  state.first_declarations.length = kept;
  for (Declaration& d : state.declarations) d.symbol = renumber[d.symbol];
  auto renumber_buckets = [renumber](auto& table) {
    if (table.count == 0) return;
    auto* buckets = const_cast<std::remove_const_t<std::remove_pointer_t<decltype(table.buckets)>>*>(table.buckets);
    for (uint32_t b = 0; b <= table.mask; ++b) {
      if (buckets[b].symbol != no_symbol) buckets[b].symbol = renumber[buckets[b].symbol];
    }
  };
  for (NameTable& table : state.main_tables) renumber_buckets(table);
  for (HoistTable& table : state.hoisting_tables) renumber_buckets(table);
  return ErrorCode::none;
}

// ---------------------------------------------------------------------------
// Resolution.

/// Ancestors that the visibility rules look at. Going up from a reference,
/// every other node is skipped in one hop.
constexpr KindSet visibility_kinds =
    kindSet({class_definition, class_body, method_definition, property_definition, ts_property_signature,
             ts_method_signature, ts_conditional_type, ts_interface_declaration, arrow_function, function,
             ts_function_type, ts_constructor_type, ts_call_signature, ts_construct_signature});

/// What the fast path reads of every scope it passes, side by side: its
/// filter, the next ancestor scope that holds any name, and whether it is
/// in a merge ring. The main table is read only where the filter bit is
/// set.
struct ResolveScope {
  uint64_t filter;
  uint32_t next_named;
  uint32_t in_ring;
};

/// Per flag byte's meaning and type position (bits 1 to 4): the symbol
/// flags that match, those that send a match the slow way, and whether the
/// name `arguments` is special.
struct MeaningRule {
  uint32_t match;
  uint32_t guard;
  bool any;
  bool value;
};

constexpr auto meaning_rules = [] {
  struct Table {
    MeaningRule rules[16] = {};
  } table;
  for (uint32_t i = 0; i < 16; ++i) {
    auto meaning = static_cast<ReferenceMeaning>(i & 7);
    bool type_position = (i & 8) != 0;
    MeaningRule& rule = table.rules[i];
    rule.guard = type_position ? (parameter_symbol | type_parameter_symbol | var_symbol) : type_parameter_symbol;
    rule.value = meaning == ReferenceMeaning::value_meaning || meaning == ReferenceMeaning::value_in_type_meaning;
    rule.match = meaningMask(meaning);
    rule.any = rule.match == 0;
  }
  return table;
}();
static_assert(reference_meaning_mask == 0x0E && reference_type_position == 0x10, "rules index bits 1 to 4");

struct Resolver {
  explicit Resolver(AnalyzerState& analyzed) : state(analyzed), parents(analyzed.node_parents) {}

  AnalyzerState& state;
  // The parent of each node: the walk's table, or, where the walk kept
  // none, learnt on demand for the subtrees that the visibility rules
  // climb: node_none where not learnt (and at the root). `learnt` has a
  // bit per node whose subtree's parents are known, so each node is learnt
  // once.
  uint32_t* parents;
  uint64_t* learnt = nullptr;
  bool learning = parents == nullptr;
  ArenaList<uint32_t> pending;
  uint32_t* hops = nullptr;  // per node: built on demand (see hop)
  uint64_t plain_steps = 0;  // steps climbed before the memo was built

  std::string_view text{};
  uint64_t hash = 0;
  uint32_t hash32 = 0;
  uint64_t filter_bit = 0;
  ReferenceMeaning meaning = ReferenceMeaning::value_meaning;
  bool type_position = false;
  bool arguments = false;
  NodeIndex node = node_none;
  const HashKey key = *state.hash_key;  // a copy the loop can keep in registers

  const NameBucket* probe(uint32_t scope) const {
    if ((state.scope_filters.data[scope] & filter_bit) == 0) return nullptr;
    return probeNameTable(state.main_tables.data[scope], state.symbols.data, text, hash32);
  }

  NodeIndex parentOf(NodeIndex n) const { return n < state.node_count ? parents[n] : node_none; }

  bool isLearnt(NodeIndex n) const { return ((learnt[n >> 6] >> (n & 63)) & 1) != 0; }
  void markLearnt(NodeIndex n) { learnt[n >> 6] |= uint64_t{1} << (n & 63); }

  /// Learns the parents of `owner`'s subtree: a reference that a rule
  /// relates to `owner` lies in it, so its climb up to `owner` reads only
  /// parents learnt here or before.
  ErrorCode learnParents(NodeIndex owner) {
    uint32_t n = state.node_count;
    if (!learning || owner >= n) return ErrorCode::none;
    if (parents == nullptr) {
      parents = allocFilled(*state.arena, n, node_none);
      learnt = allocFilled<uint64_t>(*state.arena, (n + 63) / 64, 0);
      if (parents == nullptr || learnt == nullptr) return ErrorCode::out_of_memory;
    }
    if (isLearnt(owner)) return ErrorCode::none;
    markLearnt(owner);
    pending.length = 0;
    if (pending.push(*state.arena, owner, 32) != ErrorCode::none) return ErrorCode::out_of_memory;
    ErrorCode e = ErrorCode::none;
    while (pending.length != 0 && e == ErrorCode::none) {
      NodeIndex x = pending.data[--pending.length];
      auto learn = [&](NodeIndex child) {
        if (child >= n || e != ErrorCode::none) return;
        parents[child] = x;
        if (isLearnt(child)) return;
        markLearnt(child);
        e = pending.push(*state.arena, child, 32);
      };
      forEachChildSlot(state.nodes[x], learn, [&](ExtraRange range, bool) {
        for (uint32_t i = 0; i < range.count; ++i) learn(state.extra[range.start + i]);
      });
    }
    return e;
  }

  /// From `n` up, the first node whose parent is a visibility kind (or
  /// which has no parent). Memoised with path compression, so all the hops
  /// of an analysis cost time linear in the nodes. Most files make few
  /// hops: until the plain climbs have taken as many steps as there are
  /// nodes, they go without the memo and its table of one entry per node.
  /// A climb that meets a parent not learnt stops there as at the root,
  /// which is what the climb would give: the rules look for their owner,
  /// whose subtree is learnt, and a node outside it has none of its parts
  /// above it. Such a stop is not memoised, as the parents above may be
  /// learnt later.
  ErrorCode hop(NodeIndex n, NodeIndex& out) {
    if (hops == nullptr && plain_steps < state.node_count) {
      NodeIndex y = n;
      while (y < state.node_count) {
        ++plain_steps;
        NodeIndex p = parents[y];
        if (p >= state.node_count || visibility_kinds.contains(state.nodes[p].kind)) break;
        y = p;
      }
      out = y;
      return ErrorCode::none;
    }
    if (hops == nullptr) {
      hops = allocFilled(*state.arena, state.node_count, node_none);
      if (hops == nullptr) return ErrorCode::out_of_memory;
    }
    NodeIndex y = n;
    bool settled = true;
    while (y < state.node_count && hops[y] == node_none) {
      NodeIndex p = parents[y];
      if (p >= state.node_count) {
        settled = y == state.tree->root;
        if (settled) hops[y] = y;
        break;
      }
      if (visibility_kinds.contains(state.nodes[p].kind)) {
        hops[y] = y;
        break;
      }
      y = p;
    }
    NodeIndex answer = y < state.node_count && hops[y] != node_none ? hops[y] : y;
    if (settled) {
      for (NodeIndex z = n; z != y && z < state.node_count; z = parents[z]) hops[z] = answer;
    }
    out = answer;
    return ErrorCode::none;
  }

  /// Whether the reference's node lies in `part`, a child of `owner` (an
  /// ancestor visibility kind).
  ErrorCode insideChild(NodeIndex owner, NodeIndex part, bool& inside) {
    ErrorCode e = learnParents(owner);
    if (e != ErrorCode::none) return e;
    NodeIndex x = node;
    for (;;) {
      NodeIndex c;
      e = hop(x, c);
      if (e != ErrorCode::none) return e;
      NodeIndex p = parentOf(c);
      if (p == node_none || p >= state.node_count) {
        inside = false;
        return ErrorCode::none;
      }
      if (p == owner) {
        inside = c == part;
        return ErrorCode::none;
      }
      x = p;
    }
  }

  /// A class or interface type parameter is not visible from the class's
  /// super class, its static members and static blocks, or the computed
  /// keys of its members.
  ErrorCode classTypeParameterVisible(NodeIndex owner, bool& visible) {
    ErrorCode e = learnParents(owner);
    if (e != ErrorCode::none) return e;
    NodeIndex x = node;
    for (;;) {
      NodeIndex c;
      e = hop(x, c);
      if (e != ErrorCode::none) return e;
      NodeIndex p = parentOf(c);
      visible = true;
      if (p == node_none || p >= state.node_count) return ErrorCode::none;
      const Node& parent = state.nodes[p];
      if (p == owner) {
        visible = !(parent.kind == class_definition && fields::class_definition::super_class.get(parent) == c);
        return ErrorCode::none;
      }
      if (parent.kind == class_body && parentOf(p) == owner) {
        const Node& member = state.nodes[c];
        if (member.kind == method_definition) visible = !fields::method_definition::static_.get(member);
        if (member.kind == property_definition) visible = !fields::property_definition::static_.get(member);
        if (member.kind == ts_index_signature) visible = !fields::ts_index_signature::static_.get(member);
        if (member.kind == static_block) visible = false;
        return ErrorCode::none;
      }
      bool computed_key = c != node_none && computedKey(parent) == c;
      if (computed_key && parentOf(parentOf(p)) == owner) {
        visible = false;
        return ErrorCode::none;
      }
      x = p;
    }
  }

  ErrorCode visible(uint32_t symbol, bool& visible) {
    visible = true;
    uint32_t flags = state.symbols.data[symbol].flags;
    NodeIndex owner = state.scopes.data[state.symbols.data[symbol].scope].node;
    if (owner >= state.node_count) return ErrorCode::none;
    const Node& d = state.nodes[owner];
    if ((flags & type_parameter_symbol) != 0) {
      if (d.kind == class_definition || d.kind == ts_interface_declaration) {
        return classTypeParameterVisible(owner, visible);
      }
      // An `infer` name is visible in the true branch only.
      if (d.kind == ts_conditional_type)
        return insideChild(owner, fields::ts_conditional_type::true_type.get(d), visible);
      return ErrorCode::none;
    }
    if (!type_position) return ErrorCode::none;
    if ((flags & parameter_symbol) != 0) {
      // A parameter named from a type is not visible in the type parameters
      // of its own function.
      NodeIndex type_parameters = node_none;
      switch (d.kind) {
        case arrow_function:
          type_parameters = fields::arrow_function::tparams.get(d);
          break;
        case ts_function_type:
          type_parameters = fields::ts_function_type::tparams.get(d);
          break;
        case ts_constructor_type:
          type_parameters = fields::ts_constructor_type::tparams.get(d);
          break;
        case ts_call_signature:
          type_parameters = fields::ts_call_signature::tparams.get(d);
          break;
        case ts_construct_signature:
          type_parameters = fields::ts_construct_signature::tparams.get(d);
          break;
        case function:
          type_parameters = fields::function::tparams.get(d);
          break;
        case ts_method_signature:
          type_parameters = fields::ts_method_signature::tparams.get(d);
          break;
        default:
          break;
      }
      if (type_parameters == node_none) return ErrorCode::none;
      bool inside = false;
      ErrorCode e = insideChild(owner, type_parameters, inside);
      visible = !inside;
      return e;
    }
    if ((flags & (var_symbol | catch_parameter_symbol)) == var_symbol) {
      // A `var` named from a type is visible only inside its function's body.
      if (d.kind == arrow_function) return insideChild(owner, fields::arrow_function::body.get(d), visible);
      if (d.kind == function) return insideChild(owner, fields::function::body.get(d), visible);
    }
    return ErrorCode::none;
  }

  ErrorCode resolveSlow(uint32_t scope, uint32_t& resolved) {
    resolved = no_symbol;
    for (uint32_t s = scope; s != no_scope; s = state.scopes.data[s].parent) {
      if (const NameBucket* bucket = probe(s)) {
        uint32_t flags = state.symbols.data[bucket->symbol].flags;
        if (matchesMeaning(flags, meaning)) {
          bool is_visible = true;
          ErrorCode e = visible(bucket->symbol, is_visible);
          if (e != ErrorCode::none) return e;
          if (is_visible) {
            resolved = bucket->symbol;
            return ErrorCode::none;
          }
        }
      }
      if (state.rings_exist) {
        SymbolLookup merged = findInMergedScopes(state, s, text, hash, meaning);
        if (merged.found) {
          resolved = merged.symbol;
          return ErrorCode::none;
        }
      }
      if (arguments) {
        // A non-arrow function has its own `arguments`; a static block none.
        const Scope& here = state.scopes.data[s];
        if ((here.kind == ScopeKind::function_scope && here.node < state.node_count &&
             state.nodes[here.node].kind == function) ||
            here.kind == ScopeKind::static_block_scope) {
          return ErrorCode::none;
        }
      }
    }
    return ErrorCode::none;
  }

  /// The slow path of a reference from scope `s`, its name and hash known.
  [[gnu::noinline]] ErrorCode resolveFrom(Reference& reference, uint32_t s, std::string_view name, uint64_t name_hash) {
    text = name;
    hash = name_hash;
    hash32 = static_cast<uint32_t>(name_hash);
    filter_bit = uint64_t{1} << filterBit(name_hash);
    meaning = meaningOf(reference.flags);
    type_position = (reference.flags & reference_type_position) != 0;
    node = reference.node;
    arguments = (meaning == ReferenceMeaning::value_meaning || meaning == ReferenceMeaning::value_in_type_meaning) &&
                name == "arguments";
    return resolveSlow(s, reference.resolved);
  }

  /// The fast path of one reference: up the scopes that hold names, one
  /// filter bit test before a probe. Rings is whether merge rings exist.
  template <bool Rings>
  ErrorCode resolve(Reference& reference, const ResolveScope* chain, const NameTable* tables) {
    std::string_view name = textOf(*state.tree, reference.name);
    uint64_t name_hash = nameHash(name, key);
    auto name_hash32 = static_cast<uint32_t>(name_hash);
    uint64_t bit = uint64_t{1} << filterBit(name_hash);
    const MeaningRule& rule = meaning_rules.rules[(reference.flags >> 1) & 15];
    if (rule.value && name.size() == 9 && name == "arguments") {
      return resolveFrom(reference, reference.scope, name, name_hash);
    }
    const Symbol* symbols = state.symbols.data;
    for (uint32_t s = reference.scope; s != no_scope;) {
      const ResolveScope& here = chain[s];
      if ((here.filter & bit) != 0) {
        if (const NameBucket* bucket = probeNameTable(tables[s], symbols, name, name_hash32)) {
          uint32_t flags = symbols[bucket->symbol].flags;
          bool matches = rule.any || (flags & rule.match) != 0;
          if (matches && (flags & rule.guard) == 0) {
            reference.resolved = bucket->symbol;
            return ErrorCode::none;
          }
          if (matches) {
            // The slow path would find this symbol first and ask whether
            // it is visible: most are (a `var` or a parameter named from a
            // type, a type parameter), so ask here.
            node = reference.node;
            type_position = (reference.flags & reference_type_position) != 0;
            bool is_visible = true;
            ErrorCode e = visible(bucket->symbol, is_visible);
            if (e != ErrorCode::none) return e;
            if (is_visible) {
              reference.resolved = bucket->symbol;
              return ErrorCode::none;
            }
          }
          return resolveFrom(reference, s, name, name_hash);
        }
      }
      if (Rings && here.in_ring) return resolveFrom(reference, s, name, name_hash);
      s = here.next_named;
    }
    reference.resolved = no_symbol;
    return ErrorCode::none;
  }
};

}  // namespace

ErrorCode buildAnalysisResult(AnalysisResult& result, AnalyzerState& state) {
  Arena& arena = *state.arena;
  ErrorCode e = ensureScopeTables(state);
  if (e != ErrorCode::none) return result.error = e;
  uint32_t scope_count = state.scopes.length;
  if (state.merge_next.length < scope_count) {
    if (state.merge_next.reserve(arena, scope_count, 0) != ErrorCode::none) {
      return result.error = ErrorCode::out_of_memory;
    }
    for (uint32_t s = state.merge_next.length; s < scope_count; ++s) state.merge_next.data[s] = no_scope;
    state.merge_next.length = scope_count;
  }
  e = hoistBlockFunctions(state);
  if (e != ErrorCode::none) return result.error = e;

  uint32_t symbol_count = state.symbols.length;
  e = groupByKey(
      arena, symbol_count, state.declarations.length, [&](uint32_t i) { return state.declarations.data[i].symbol; },
      [&](uint32_t i) { return state.declarations.data[i].node; }, result.symbol_declarations,
      result.declaration_nodes);
  if (e != ErrorCode::none) return result.error = e;

  uint32_t node_count = state.recording ? state.node_count : 0;
  if (state.rings_exist) {
    for (uint32_t s = 0; s < scope_count; ++s) {
      if (state.merge_next.data[s] != no_scope) state.scope_filters.data[s] = ~uint64_t{0};
    }
  }
  auto* chain = arena.allocArray<ResolveScope>(scope_count);
  if (chain == nullptr) return result.error = ErrorCode::out_of_memory;
  const uint64_t* filters = state.scope_filters.data;
  for (uint32_t s = 0; s < scope_count; ++s) {
    uint32_t next = no_scope;
    if (s != 0) {
      uint32_t parent = state.scopes.data[s].parent;
      next = filters[parent] != 0 ? parent : chain[parent].next_named;
    }
    chain[s] = ResolveScope{filters[s], next, state.merge_next.data[s] != no_scope};
  }

  // One pass over the references resolves each and counts it under its
  // symbol. The symbols go to a compact list for the grouping pass, so the
  // reference list is read once.
  uint32_t reference_count = state.references.length;
  size_t list_length = reference_count == 0 ? 1 : reference_count;
  SymbolRange* ranges = allocFilled(arena, symbol_count, SymbolRange{0, 0});
  uint32_t* grouped = arena.allocArray<uint32_t>(list_length);
  uint32_t* keys = arena.allocArray<uint32_t>(list_length);
  if (ranges == nullptr || grouped == nullptr || keys == nullptr) return result.error = ErrorCode::out_of_memory;
  Resolver resolver(state);
  for (uint32_t i = 0; i < reference_count; ++i) {
    Reference& reference = state.references.data[i];
    e = state.rings_exist ? resolver.resolve<true>(reference, chain, state.main_tables.data)
                          : resolver.resolve<false>(reference, chain, state.main_tables.data);
    if (e != ErrorCode::none) return result.error = e;
    keys[i] = reference.resolved;
    if (reference.resolved < symbol_count) ++ranges[reference.resolved].count;
  }
  uint32_t resolved = placeByKey(
      ranges, symbol_count, reference_count, [keys](uint32_t i) { return keys[i]; }, [](uint32_t i) { return i; },
      grouped);
  arena.freeLast(keys, list_length * sizeof(uint32_t));
  result.symbol_references = {ranges, symbol_count};
  result.reference_indices = {grouped, resolved};

  result.scopes = {state.scopes.data, scope_count};
  result.symbols = {state.symbols.data, symbol_count};
  result.references = {state.references.data, state.references.length};
  result.main_tables = {state.main_tables.data, scope_count};
  result.scope_filters = {state.scope_filters.data, scope_count};
  result.hoisting_tables = {state.hoisting_tables.data, scope_count};
  result.merge_next = {state.merge_next.data, scope_count};
  result.namespace_bodies = state.namespace_bodies;
  result.node_scopes = {state.node_scopes, node_count};
  return result.error = ErrorCode::none;
}

}  // namespace zelk
