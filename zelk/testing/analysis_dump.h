// Test-only text forms of an AnalysisResult, so that analyzer tests are
// tables of (source -> scopes, symbols, references), and a checker of the
// invariants every result must keep. Not part of the library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zelk/analyzer/analyzer.h"
#include "zelk/parser/driver.h"
#include "zelk/testing/parse_cases.h"

namespace zelk::testing {

/// Scopes as "index kind[!] <parent [var=N] [ring>N]" joined with " | ":
/// `!` marks strict code; var=N is shown where a scope's var scope is not
/// the one its kind implies, ring>N where the scope is in a merge ring
/// (the next scope of the ring).
std::string dumpScopes(const AnalysisResult& result);

/// Symbols as "index name@scope flag,flag[ xN]" joined with " | "; xN
/// counts the declarations when there is more than one.
std::string dumpSymbols(const Tree& tree, const AnalysisResult& result);

/// References as "name@scope flags->symbol" (flags as two hex digits,
/// symbol index or "free") joined with " | ".
std::string dumpReferences(const Tree& tree, const AnalysisResult& result);

/// The flag names of a SymbolFlags value, comma-separated.
std::string symbolFlagNames(uint32_t flags);

/// A source parsed and analyzed on the heap allocator; the tree is released
/// with the object.
class AnalyzedSource {
 public:
  explicit AnalyzedSource(std::string source, const CaseOptions& options = {});
  ~AnalyzedSource();
  AnalyzedSource(const AnalyzedSource&) = delete;
  AnalyzedSource& operator=(const AnalyzedSource&) = delete;

  Tree& tree() { return parsed_.tree; }
  const AnalysisResult& result() const { return result_; }
  /// The parse's failure, else the analysis's.
  ErrorCode error() const { return error_; }

 private:
  std::string source_;
  ParseResult parsed_;
  AnalysisResult result_;
  ErrorCode error_ = ErrorCode::none;
};

struct AnalyzedCase {
  std::string scopes;
  std::string symbols;
  std::string references;
  std::string diagnostics;  // the parser's
  std::string invariants;   // checkAnalysis
  ErrorCode error = ErrorCode::none;
};

/// Parses `source` and analyzes it on the heap allocator.
AnalyzedCase analyzeCase(std::string_view source, const CaseOptions& options = {});

struct AnalysisCase {
  std::string source;
  std::string scopes;  // empty: not checked
  std::string symbols;
  std::string references;
};

/// Checks every case with GoogleTest expectations that name the source;
/// also that the parse is clean and the result keeps its invariants.
void expectAnalysisCases(const std::vector<AnalysisCase>& cases, const CaseOptions& options = {});

/// The invariants of a result, as text ("" when all hold): every
/// identifier_reference reachable from the root has exactly one reference,
/// and every reference is either resolved (and listed once under its
/// symbol) or free; scopes, symbols, declarations and the per-node lists
/// agree with each other.
std::string checkAnalysis(const Tree& tree, const AnalysisResult& result);

}  // namespace zelk::testing
