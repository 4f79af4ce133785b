// Test-only: analysis results as text, and their invariants.
#include "zelk/testing/analysis_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/testing/tree_dump.h"
#include "zelk/tree/node_layout.h"

namespace zelk::testing {
namespace {

// Indexed by the numeric value of a scope's kind; dumpScopes prints "?" for any kind of 9 or more,
// which lies past the end of this table.
constexpr const char* scope_kind_names[] = {"global", "module", "function",  "block", "class",
                                            "static", "name",   "namespace", "body"};
// Bit i of a symbol's flags is named by entry i; the 20 entries match the bound of the loop in
// symbolFlagNames.
constexpr const char* symbol_flag_names[] = {
    "var",       "lexical",    "function",        "class",     "enum",           "const_enum",  "value_namespace",
    "interface", "type_alias", "type_parameter",  "namespace", "import",         "type_import", "const",
    "ambient",   "parameter",  "catch_parameter", "exported",  "default_export", "enum_member"};

// Puts " | " between entries but nothing before the first, so an empty list gives "" and a single
// entry gives just itself.
std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += " | ";
    out += p;
  }
  return out;
}

}  // namespace

std::string symbolFlagNames(uint32_t flags) {
  std::string out;
  // Bits are walked from low to high, so names come out in table order, e.g. flags 0x5 gives
  // "var,function"; bits 20 and up are never printed.
  for (uint32_t bit = 0; bit < 20; ++bit) {
    if ((flags >> bit) & 1) {
      if (!out.empty()) out += ",";
      out += symbol_flag_names[bit];
    }
  }
  return out;
}

std::string dumpScopes(const AnalysisResult& result) {
  std::vector<std::string> parts;
  for (uint32_t s = 0; s < result.scopes.count; ++s) {
    const Scope& scope = result.scopes[s];
    auto kind = static_cast<uint32_t>(scope.kind);
    // Example: scope 3 of kind block under scope 1 prints "3 block <1".
    std::string text = std::to_string(s) + " " + (kind < 9 ? scope_kind_names[kind] : "?");
    if (scope.strict & 1) text += "!";
    if (scope.parent != no_scope) text += " <" + std::to_string(scope.parent);
    // Bit k of the mask is set for each kind that is its own var scope; for block (kind 3), 0x1A7
    // >> 3 is 0x34, whose low bit is 0, so a block inherits its var scope.
    bool own = ((0x1A7u >> kind) & 1) != 0;  // global, module, function, static, namespace, body
    // A scope that is not its own var scope is expected to share its parent's, and a parentless
    // one falls back to itself; only a departure from this is printed, so most expected strings
    // carry no var=.
    uint32_t natural = own ? s : (scope.parent != no_scope ? result.scopes[scope.parent].var_scope : s);
    if (scope.var_scope != natural) text += " var=" + std::to_string(scope.var_scope);
    // merge_next may be shorter than scopes; an index past its end counts as not being in a ring.
    if (s < result.merge_next.count && result.merge_next[s] != no_scope) {
      text += " ring>" + std::to_string(result.merge_next[s]);
    }
    parts.push_back(text);
  }
  return join(parts);
}

std::string dumpSymbols(const Tree& tree, const AnalysisResult& result) {
  std::vector<std::string> parts;
  for (uint32_t i = 0; i < result.symbols.count; ++i) {
    const Symbol& symbol = result.symbols[i];
    std::string text = std::to_string(i) + " " + std::string(textOf(tree, symbol.name)) + "@" +
                       std::to_string(symbol.scope) + " " + symbolFlagNames(symbol.flags);
    // Same length guard as for merge_next; a single declaration prints no suffix, while two print
    // " x2".
    if (i < result.symbol_declarations.count && result.symbol_declarations[i].count > 1) {
      text += " x" + std::to_string(result.symbol_declarations[i].count);
    }
    parts.push_back(text);
  }
  return join(parts);
}

std::string dumpReferences(const Tree& tree, const AnalysisResult& result) {
  std::vector<std::string> parts;
  for (const Reference& r : result.references) {
    char flags[8];
    // At least two lowercase hex digits, e.g. flags 10 print "0a"; the 8-byte buffer holds up to 7
    // digits plus the terminator.
    std::snprintf(flags, sizeof flags, "%02x", r.flags);
    parts.push_back(std::string(textOf(tree, r.name)) + "@" + std::to_string(r.scope) + " " + flags + "->" +
                    (r.resolved == no_symbol ? std::string("free") : std::to_string(r.resolved)));
  }
  return join(parts);
}

// The source is kept inside the object, so the bytes handed to the parser stay alive as long as
// the tree parsed from them.
AnalyzedSource::AnalyzedSource(std::string source, const CaseOptions& o) : source_(std::move(source)) {
  ParseOptions options;
  options.source_type = o.source_type;
  options.language = o.language;
  options.keep_parentheses = o.keep_parentheses;
  parseProgram(parsed_, heapAllocator(), source_.data(), source_.size(), options);
  error_ = parsed_.error;
  // Analysis runs only on a clean parse, and with its last argument false, unlike the checked
  // analysis path in check_cases.cc, so error() holds the first failure of the two.
  if (error_ == ErrorCode::none) error_ = runAnalysis(result_, parsed_.tree, false);
}

AnalyzedSource::~AnalyzedSource() { releaseTree(parsed_.tree); }

AnalyzedCase analyzeCase(std::string_view source, const CaseOptions& options) {
  AnalyzedSource analyzed{std::string(source), options};
  AnalyzedCase out;
  out.error = analyzed.error();
  // On failure every text field stays empty and only error is set.
  if (out.error != ErrorCode::none) return out;
  out.diagnostics = dumpDiagnostics(analyzed.tree());
  out.scopes = dumpScopes(analyzed.result());
  out.symbols = dumpSymbols(analyzed.tree(), analyzed.result());
  out.references = dumpReferences(analyzed.tree(), analyzed.result());
  // Every dump is taken before analyzed goes out of scope and releases the tree that names are
  // read from.
  out.invariants = checkAnalysis(analyzed.tree(), analyzed.result());
  return out;
}

void expectAnalysisCases(const std::vector<AnalysisCase>& cases, const CaseOptions& options) {
  for (const AnalysisCase& c : cases) {
    AnalyzedCase analyzed = analyzeCase(c.source, options);
    // ASSERT ends the whole loop at the first case that fails to parse or analyze, since that
    // case's text fields would all be empty.
    ASSERT_EQ(analyzed.error, ErrorCode::none) << "source: " << c.source;
    EXPECT_EQ(analyzed.diagnostics, "") << "source: " << c.source;
    EXPECT_EQ(analyzed.invariants, "") << "source: " << c.source;
    // An empty expected scopes string skips this comparison, so a case may leave scopes out.
    if (!c.scopes.empty()) {
      EXPECT_EQ(analyzed.scopes, c.scopes) << "source: " << c.source;
    }
    EXPECT_EQ(analyzed.symbols, c.symbols) << "source: " << c.source;
    EXPECT_EQ(analyzed.references, c.references) << "source: " << c.source;
  }
}

std::string checkAnalysis(const Tree& tree, const AnalysisResult& result) {
  std::string errors;
  auto fail = [&errors](const std::string& what) {
    // Messages stop being added once the text reaches 2000 characters, so a badly broken result
    // cannot produce an enormous failure message.
    if (errors.size() < 2000) errors += what + "; ";
  };
  uint32_t n = tree.nodes.count;
  if (result.node_scopes.count != n) {
    // Returns at once, because every later per-node check indexes node_scopes by node.
    fail("per-node lists are not one per node");
    return errors;
  }
  // Reachable nodes, by an explicit walk from the root.
  std::vector<uint8_t> reachable(n, 0);
  std::vector<NodeIndex> stack;
  if (tree.root < n) stack.push_back(tree.root);
  while (!stack.empty()) {
    NodeIndex node = stack.back();
    stack.pop_back();
    // A node met twice has two parents or lies on a cycle; it is reported and not walked again,
    // which also keeps a cycle from looping forever.
    if (reachable[node]) {
      fail("node " + std::to_string(node) + " reached twice");
      continue;
    }
    reachable[node] = 1;
    // Single child slots are pushed as given, while extra ranges skip node_none entries, where
    // optional children are left empty.
    forEachChildSlot(
        nodeAt(tree, node), [&](NodeIndex child) { stack.push_back(child); },
        [&](ExtraRange range, bool) {
          for (uint32_t i = 0; i < range.count; ++i) {
            NodeIndex child = extraEntries(tree, range)[i];
            if (child != node_none) stack.push_back(child);
          }
        });
  }
  for (NodeIndex node = 0; node < n; ++node) {
    // The walk records the scope of every node it reaches and of no other.
    if (!reachable[node] && result.node_scopes[node] != 0) fail("node " + std::to_string(node) + " visited wrongly");
    // A reachable node must point at an existing scope; scope 0 is always in range whenever any
    // scope exists.
    if (reachable[node] && result.node_scopes[node] >= result.scopes.count) fail("node scope out of range");
  }
  // Scopes.
  for (uint32_t s = 1; s < result.scopes.count; ++s) {
    // Parents must come before children, so a chain of parents always ends; scope 4 may have
    // parent 2, but not 4 or 5.
    if (result.scopes[s].parent >= s) fail("scope " + std::to_string(s) + " has a later parent");
    // Unlike the parent, the var scope may be the scope itself (var_scope == s), as it is for the
    // kinds dumpScopes treats as their own var scope.
    if (result.scopes[s].var_scope > s) fail("scope " + std::to_string(s) + " has a later var scope");
  }
  // References: one per reachable identifier_reference, each resolved or free.
  std::vector<uint32_t> references_at(n, 0);
  for (uint32_t i = 0; i < result.references.count; ++i) {
    const Reference& r = result.references[i];
    if (r.node >= n) {
      fail("reference node out of range");
      continue;
    }
    // Only references that sit on identifier_reference nodes are counted; a reference on any other
    // node kind passes this count unchecked.
    if (kindAt(tree, r.node) == NodeKind::identifier_reference) ++references_at[r.node];
    if (r.resolved != no_symbol && r.resolved >= result.symbols.count) fail("reference resolved out of range");
    if (r.scope >= result.scopes.count) fail("reference scope out of range");
  }
  for (NodeIndex node = 0; node < n; ++node) {
    if (!reachable[node] || kindAt(tree, node) != NodeKind::identifier_reference) continue;
    // A count of zero means the identifier was skipped and a count of two means it was recorded
    // twice; both are reported together with its name.
    if (references_at[node] != 1) {
      fail("identifier " + std::string(textOf(tree, fields::identifier_reference::name.get(nodeAt(tree, node)))) +
           " at node " + std::to_string(node) + " has " + std::to_string(references_at[node]) + " references");
    }
  }
  std::vector<uint32_t> listed(result.references.count, 0);
  if (result.symbol_references.count != result.symbols.count) fail("symbol_references not one per symbol");
  for (uint32_t s = 0; s < result.symbol_references.count; ++s) {
    SymbolRange range = result.symbol_references[s];
    for (uint32_t k = 0; k < range.count; ++k) {
      // reference_indices is one flat list that each symbol's range slices; entry first + k is an
      // index into references.
      uint32_t index = result.reference_indices[range.first + k];
      if (index >= result.references.count || result.references[index].resolved != s) {
        fail("reference listed under the wrong symbol");
      } else {
        ++listed[index];
      }
    }
  }
  for (uint32_t i = 0; i < result.references.count; ++i) {
    // A resolved reference must appear under its symbol exactly once and a free one nowhere;
    // listed 2 means two ranges, or one range twice, name it.
    uint32_t expected = result.references[i].resolved == no_symbol ? 0 : 1;
    if (listed[i] != expected)
      fail("reference " + std::to_string(i) + " listed " + std::to_string(listed[i]) + " times");
  }
  // Declarations.
  if (result.symbol_declarations.count != result.symbols.count) fail("symbol_declarations not one per symbol");
  uint32_t declared = 0;
  for (uint32_t s = 0; s < result.symbol_declarations.count; ++s) {
    SymbolRange range = result.symbol_declarations[s];
    if (range.count == 0) fail("symbol " + std::to_string(s) + " without declaration");
    // Ranges must tile declaration_nodes in symbol order: counts 1, 2, 1 need firsts 0, 1, 3, and
    // their total of 4 must equal declaration_nodes.count.
    if (range.first != declared) fail("declarations not consecutive");
    declared += range.count;
    if (result.symbols[s].scope >= result.scopes.count) fail("symbol scope out of range");
  }
  if (declared != result.declaration_nodes.count) fail("declaration count mismatch");
  return errors;
}

}  // namespace zelk::testing
