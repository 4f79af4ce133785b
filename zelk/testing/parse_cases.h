// Test-only parsing of a whole source into text forms, so that parser tests
// are tables of (source -> statements dump, diagnostics dump).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zelk/parser/parser.h"

namespace zelk::testing {

struct CaseOptions {
  SourceType source_type = SourceType::script;
  Language language = Language::js;
  bool keep_parentheses = false;
};

struct ParsedCase {
  std::string statements;   // dumpStatements of the program
  std::string diagnostics;  // dumpDiagnostics
  ErrorCode error = ErrorCode::none;
};

/// Parses with parseProgram on the heap allocator.
ParsedCase parseCase(std::string_view source, const CaseOptions& options = {});

struct ParseCase {
  std::string source;
  std::string statements;
  std::string diagnostics;
};

/// Checks every case with GoogleTest expectations that name the source.
void expectParseCases(const std::vector<ParseCase>& cases, const CaseOptions& options = {});

/// "(expression_statement " + expression + ")".
std::string statementOf(const std::string& expression);

}  // namespace zelk::testing
