// Test-only parsing of a whole source into text forms, so that parser tests
// are tables of (source -> statements dump, diagnostics dump).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/parser/parser.h"

namespace zelk::testing {

struct CaseOptions {
  SourceType source_type = SourceType::script;
  Language language = Language::js;
  bool keep_parentheses = false;
  bool collect_tokens = false;
};

/// The parse options the case options stand for.
ParseOptions parseOptionsOf(const CaseOptions& options);

struct ParsedCase {
  std::string statements;   // dumpStatements of the program
  std::string diagnostics;  // dumpDiagnostics
  uint32_t node_count = 0;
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

/// A whole-source parse kept for payload, span and label checks that the
/// dump does not show; released on scope exit.
class ParsedTree {
 public:
  explicit ParsedTree(std::string_view source, const CaseOptions& options = {});
  ~ParsedTree() { releaseTree(result_.tree); }
  ParsedTree(const ParsedTree&) = delete;
  ParsedTree& operator=(const ParsedTree&) = delete;

  const Tree& tree() const { return result_.tree; }
  ErrorCode error() const { return result_.error; }
  /// The expression of expression statement `i`; node_none past the end.
  NodeIndex expression(uint32_t i = 0) const;
  const Node& node(NodeIndex i) const { return nodeAt(tree(), i); }
  Span span(NodeIndex i) const { return spanAt(tree(), i); }
  NodeIndex listItem(ExtraRange r, uint32_t i) const { return tree().extra.data[r.start + i]; }
  std::string_view text(StringRef r) const { return textOf(tree(), r); }
  /// Whether the text lives in the string pool rather than the source.
  bool pooled(StringRef r) const { return r.start >= tree().strings.base_length; }

 private:
  ParseResult result_;
};

}  // namespace zelk::testing
