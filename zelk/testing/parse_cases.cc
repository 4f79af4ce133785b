// Test-only: whole-source parses dumped for table tests.
#include "zelk/testing/parse_cases.h"

#include <gtest/gtest.h>

#include "zelk/parser/driver.h"
#include "zelk/testing/option_words.h"
#include "zelk/testing/read_back_check.h"
#include "zelk/testing/tree_dump.h"

namespace zelk::testing {
namespace {

// Pretty, indent 2, every comment, with mappings.
constexpr uint32_t kReadBackPrint = print_option::indent_width.with(2) |
                                    print_option::comment_mode.with(PrintCommentMode::all_comments) |
                                    print_option::source_map.with(true);

}  // namespace

ParseOptions parseOptionsOf(const CaseOptions& o) {
  ParseOptions options;
  options.source_type = o.source_type;
  options.language = o.language;
  options.keep_parentheses = o.keep_parentheses;
  options.collect_tokens = o.collect_tokens;
  return options;
}

ParsedCase parseCase(std::string_view source, const CaseOptions& o) {
  ParseResult result;
  parseProgram(result, heapAllocator(), source.data(), source.size(), parseOptionsOf(o));
  ParsedCase parsed;
  parsed.error = result.error;
  if (result.error == ErrorCode::none) {
    parsed.statements = dumpStatements(result.tree);
    parsed.diagnostics = dumpDiagnostics(result.tree);
    parsed.node_count = result.tree.nodes.count;
    // Every tree the parser makes comes back from JavaScript unchanged, or,
    // when the parse or the checks report an error, may be refused.
    expectReadsBack(result.tree, kReadBackPrint, source);
  }
  releaseTree(result.tree);
  return parsed;
}

namespace {

/// What the root does not reach in a parse that keeps its parentheses (the
/// collapse leaves the nodes under them behind, by design).
std::string unreachedNodes(std::string_view source, CaseOptions options) {
  options.keep_parentheses = true;
  ParseResult result;
  parseProgram(result, heapAllocator(), source.data(), source.size(), parseOptionsOf(options));
  std::string unreached = result.error == ErrorCode::none ? dumpUnreachedNodes(result.tree, source) : "";
  releaseTree(result.tree);
  return unreached;
}

}  // namespace

void expectParseCases(const std::vector<ParseCase>& cases, const CaseOptions& options) {
  for (const ParseCase& c : cases) {
    ParsedCase parsed = parseCase(c.source, options);
    EXPECT_EQ(parsed.error, ErrorCode::none) << "source: " << c.source;
    EXPECT_EQ(parsed.statements, c.statements) << "source: " << c.source;
    EXPECT_EQ(parsed.diagnostics, c.diagnostics) << "source: " << c.source;
    // Valid code builds no node that nothing references.
    if (c.diagnostics.empty()) {
      EXPECT_EQ(unreachedNodes(c.source, options), "") << "source: " << c.source;
    }
  }
}

std::string statementOf(const std::string& expression) { return "(expression_statement " + expression + ")"; }

ParsedTree::ParsedTree(std::string_view source, const CaseOptions& options) {
  parseProgram(result_, heapAllocator(), source.data(), source.size(), parseOptionsOf(options));
}

NodeIndex ParsedTree::expression(uint32_t i) const {
  if (result_.error != ErrorCode::none) return node_none;
  ExtraRange statements = fields::program::statements.get(node(tree().root));
  if (i >= statements.count) return node_none;
  return fields::expression_statement::expression.get(node(listItem(statements, i)));
}

}  // namespace zelk::testing
