// Test-only: whole-source parses dumped for table tests.
#include "zelk/testing/parse_cases.h"

#include <gtest/gtest.h>

#include "zelk/parser/driver.h"
#include "zelk/testing/tree_dump.h"

namespace zelk::testing {

ParsedCase parseCase(std::string_view source, const CaseOptions& o) {
  ParseOptions options;
  options.source_type = static_cast<uint8_t>(o.source_type);
  options.language = static_cast<uint8_t>(o.language);
  options.keep_parentheses = o.keep_parentheses ? 1 : 0;
  ParseResult result;
  parseProgram(result, heapAllocator(), source.data(), source.size(), options);
  ParsedCase parsed;
  parsed.error = result.error;
  if (result.error == ErrorCode::none) {
    parsed.statements = dumpStatements(result.tree);
    parsed.diagnostics = dumpDiagnostics(result.tree);
  }
  releaseTree(result.tree);
  return parsed;
}

void expectParseCases(const std::vector<ParseCase>& cases, const CaseOptions& options) {
  for (const ParseCase& c : cases) {
    ParsedCase parsed = parseCase(c.source, options);
    EXPECT_EQ(parsed.error, ErrorCode::none) << "source: " << c.source;
    EXPECT_EQ(parsed.statements, c.statements) << "source: " << c.source;
    EXPECT_EQ(parsed.diagnostics, c.diagnostics) << "source: " << c.source;
  }
}

std::string statementOf(const std::string& expression) { return "(expression_statement " + expression + ")"; }

}  // namespace zelk::testing
