// Setting up an analysis, running it, and the two questions the module
// records ask besides: whether a declaration file exports implicitly, and which
// symbol a top-level name means.
#include <cstring>

#include "zelk/analyzer/analyzer.h"
#include "zelk/analyzer/resolve.h"
#include "zelk/analyzer/scopes.h"
#include "zelk/analyzer/walk.h"

namespace zelk {
namespace {

// Clamps the requested capacity to the largest uint32_t before handing it to setCapacity. A
// request above 0xFFFFFFFF therefore becomes 0xFFFFFFFF instead of being truncated to its low 32
// bits. The caller must check the returned error, since the function is nodiscard.
template <typename T>
[[nodiscard]] ErrorCode presize(ArenaList<T>& list, Arena& arena, uint64_t capacity) {
  return list.setCapacity(arena, capacity > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(capacity));
}

// Returns the larger of the two values, so small trees still get a minimum size. For example, 100
// nodes give 100 / 16 = 6, which is raised to a floor of 16.
uint64_t atLeast(uint64_t value, uint64_t floor) { return value > floor ? value : floor; }

}  // namespace

// Resets the state and borrows the tree's node and extra arrays by pointer, so the tree must
// outlive the state. All tables are allocated from the tree's arena. Each allocation failure
// stores out_of_memory in state.error and returns it, leaving the later tables unallocated.
// `recording` decides whether per-node scopes, TypeScript parents and the reference list exist at
// all.
ErrorCode initAnalyzer(AnalyzerState& state, Tree& tree, bool recording) {
  state = AnalyzerState{};
  state.tree = &tree;
  state.arena = &tree.arena;
  state.nodes = tree.nodes.nodes;
  state.node_count = tree.nodes.count;
  state.extra = tree.extra.data;
  state.recording = recording ? 1 : 0;
  Arena& arena = tree.arena;
  uint64_t n = tree.nodes.count;
  // Stores the error in the state as well as returning it, so a caller holding only the state can
  // still see why setup stopped.
  auto fail = [&state] { return state.error = ErrorCode::out_of_memory; };

  // With no nodes there is nothing to map, and no zero-length arrays are requested.
  if (recording && n != 0) {
    state.node_scopes = arena.allocArray<uint32_t>(n);
    if (state.node_scopes == nullptr) return fail();
    // Zero-filled, so every node starts out mapped to scope 0, the global scope, until the walk
    // records otherwise.
    std::memset(state.node_scopes, 0, n * sizeof(uint32_t));
    // Names in TypeScript often resolve to type parameters, whose
    // visibility climbs the parents; JavaScript has none.
    if (isTypeScript(tree.language)) {
      state.node_parents = arena.allocArray<uint32_t>(n);
      if (state.node_parents == nullptr) return fail();
      // Filling every byte with 0xFF makes every entry 0xFFFFFFFF (all bits set) rather than 0 as
      // in node_scopes.
      std::memset(state.node_parents, 0xFF, n * sizeof(uint32_t));
    }
  }

  // The scope list is sized from the node count as one and a half times c, plus 8. For example,
  // 1600 nodes give c = 100 and room for 158 scopes, and an empty tree gets 16 + 8 + 8 = 32.
  // Either way there is room for the two scopes written next.
  uint64_t c = atLeast(n / 16, 16);
  if (presize(state.scopes, arena, c + c / 2 + 8) != ErrorCode::none) return fail();
  NodeIndex root = tree.root;
  // Scope 0 is always the global scope, rooted at the program and with no parent. A module adds
  // scope 1 under it and makes that the current scope. A script keeps the current scope that
  // AnalyzerState{} gave it.
  state.scopes.data[0] = Scope{root, no_scope, 0, ScopeKind::global_scope, 0};
  state.scopes.length = 1;
  if (tree.source_type == SourceType::module) {
    state.scopes.data[1] = Scope{root, 0, 1, ScopeKind::module_scope, 1};
    state.scopes.length = 2;
    state.current_scope = 1;
  }

  // JavaScript starts with import_symbols in the mask, while TypeScript starts with an empty mask.
  state.import_mask = isTypeScript(tree.language) ? 0 : import_symbols;
  state.context.ambient = tree.language == Language::dts ? 1 : 0;

  // Symbol and declaration tables are sized from one and a half times g. For example, 1200 nodes
  // give g = 100 and h = 150, hence 158 symbols, 182 first declarations and 166 declarations.
  uint64_t g = atLeast(n / 12, 16);
  uint64_t h = g + g / 2;
  if (presize(state.symbols, arena, h + 8) != ErrorCode::none ||
      presize(state.first_declarations, arena, h + 32) != ErrorCode::none ||
      presize(state.declarations, arena, h + 16) != ErrorCode::none) {
    return fail();
  }
  if (recording) {
    // References are sized at about a quarter of the nodes, grown by half plus 5. For example, 400
    // nodes give r = 100 and room for 155.
    uint64_t r = atLeast(n / 4, 16);
    if (presize(state.references, arena, r + r / 2 + 5) != ErrorCode::none) return fail();
  }
  // The per-scope name tables and filters share one size, at least 8 + 4 + 8 = 20, while contexts
  // get a fixed 54. ensureScopeTables runs after the scope list has been filled.
  uint64_t t = atLeast(n / 16, 8);
  if (presize(state.main_tables, arena, t + t / 2 + 8) != ErrorCode::none ||
      presize(state.hoisting_tables, arena, t + t / 2 + 8) != ErrorCode::none ||
      presize(state.scope_filters, arena, t + t / 2 + 8) != ErrorCode::none ||
      presize(state.contexts, arena, 54) != ErrorCode::none || ensureScopeTables(state) != ErrorCode::none) {
    return fail();
  }
  // Only declaration files in module form (see usesModuleSyntax) get this per-scope list.
  if (usesModuleSyntax(tree)) {
    // The global scope exports nothing implicitly; the module scope does.
    if (presize(state.implicit_exports, arena, 131) != ErrorCode::none) return fail();
    // Entry k belongs to scope k, so the capacity of 131 must cover the two entries written here.
    state.implicit_exports.data[0] = 0;
    state.implicit_exports.data[1] = 1;
    state.implicit_exports.length = 2;
  }
  return state.error = ErrorCode::none;
}

// Runs one full analysis into `result`, which is reset first, so an early failure leaves only
// result.error set. Recording is always on. `checks` chooses between the early-error pass and a
// plain walk. The result tables are built next, and then the module records, which read those
// tables. The first error stops the sequence and is stored in result.error.
ErrorCode runAnalysis(AnalysisResult& result, Tree& tree, bool checks) {
  result = AnalysisResult{};
  AnalyzerState state;
  ErrorCode e = initAnalyzer(state, tree, true);
  if (e != ErrorCode::none) return result.error = e;
  if (checks) {
    e = runEarlyErrorChecks(tree, state);
  } else {
    // The ancestor stack lives on this frame, holding max_recursion_depth + 1 entries.
    uint32_t ancestors[max_recursion_depth + 1];
    e = walkTree(state, tree.root, ancestors);
  }
  if (e != ErrorCode::none) return result.error = e;
  e = buildAnalysisResult(result, state);
  if (e == ErrorCode::none) e = buildModuleRecords(result, tree, state);
  return result.error = e;
}

// True only for a declaration file parsed as a module whose top-level statements contain at least
// one import or export and nothing that lists its exports explicitly. For example, `import x from
// "m"; declare const a: number;` gives true, and adding `export { a }` gives false. Any export *,
// `export =` or default export of an expression also gives false.
bool usesModuleSyntax(const Tree& tree) {
  if (tree.language != Language::dts || tree.source_type != SourceType::module) return false;
  // A missing or out-of-range root means no module syntax, without reading any node.
  if (tree.root == node_none || tree.root >= tree.nodes.count) return false;
  const Node& program = nodeAt(tree, tree.root);
  if (program.kind != NodeKind::program) return false;
  ExtraRange statements = fields::program::statements.get(program);
  bool module_statement = false;
  for (uint32_t i = 0; i < statements.count; ++i) {
    NodeIndex statement = extraEntries(tree, statements)[i];
    // Empty statement slots are skipped.
    if (statement == node_none) continue;
    const Node& node = nodeAt(tree, statement);
    switch (node.kind) {
      case NodeKind::import_declaration:
        module_statement = true;
        break;
      case NodeKind::export_named_declaration:
        // An export list means the file says what it exports.
        if (fields::export_named_declaration::declaration.get(node) == node_none) return false;
        module_statement = true;
        break;
      case NodeKind::export_all_declaration:
      case NodeKind::ts_export_assignment:
        return false;
      case NodeKind::export_default_declaration: {
        NodeIndex declaration = fields::export_default_declaration::declaration.get(node);
        if (declaration == node_none) return false;
        const Node& d = nodeAt(tree, declaration);
        // A default export counts as a declaration only for an interface, a class that is not an
        // expression, or a function that is not an expression.
        bool declares = d.kind == NodeKind::ts_interface_declaration ||
                        (d.kind == NodeKind::class_definition && !fields::class_definition::expression.get(d)) ||
                        (d.kind == NodeKind::function && fields::function::kind.get(d) != FunctionKind::expression);
        if (!declares) return false;
        module_statement = true;
        break;
      }
      // `import x = require("m")` makes the file a module, while `import x = a.b` does not.
      case NodeKind::ts_import_equals_declaration: {
        NodeIndex reference = fields::ts_import_equals_declaration::module_reference.get(node);
        if (reference != node_none && kindAt(tree, reference) == NodeKind::ts_external_module_reference) {
          module_statement = true;
        }
        break;
      }
      default:
        break;
    }
  }
  return module_statement;
}

uint32_t lookupTopLevelSymbol(const AnalysisResult& result, const Tree& tree, StringRef name) {
  // Defaults to scope 1 for modules and scope 0 for scripts; the scope recorded for the root node
  // wins when node scopes were recorded.
  uint32_t scope = tree.source_type == SourceType::module ? 1 : 0;
  if (tree.root < result.node_scopes.count) scope = result.node_scopes[tree.root];
  // A scope without both tables yields no_symbol instead of reading past the table lists.
  if (scope >= result.main_tables.count || scope >= result.hoisting_tables.count) return no_symbol;
  std::string_view text = textOf(tree, name);
  uint64_t hash = nameHash(text);
  // Only the low 32 bits of the hash are used, both to pick the first bucket and to compare
  // against stored hashes.
  auto hash32 = static_cast<uint32_t>(hash);
  // Compared through the symbol's own reference, which stays valid when the
  // string pool grows.
  auto find = [&](const auto& table) {
    // Linear probing: start at the hash masked to the table size, step by one and wrap with the
    // mask. The only way out of the loop is a match or an empty bucket, so every table must keep
    // at least one empty bucket.
    for (uint32_t i = hash32 & table.mask;; i = (i + 1) & table.mask) {
      const auto& bucket = table.buckets[i];
      if (bucket.symbol == no_symbol) return no_symbol;
      // The symbol index is bounds-checked before its name is read, and a hash match alone never
      // counts without equal text.
      if (bucket.hash == hash32 && bucket.symbol < result.symbols.count &&
          textOf(tree, result.symbols[bucket.symbol].name) == text) {
        return bucket.symbol;
      }
    }
  };
  uint32_t found = find(result.main_tables[scope]);
  // The main table is tried first, and the hoisting table only on a miss.
  return found != no_symbol ? found : find(result.hoisting_tables[scope]);
}

}  // namespace zelk
