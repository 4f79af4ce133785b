// Test-only printing of a whole source, so that printer tests are tables of
// (source -> printed text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zelk/parser/parser.h"
#include "zelk/testing/option_words.h"

namespace zelk::testing {

struct PrintCaseOptions {
  uint32_t print = 0;  // the print options word
  SourceType source_type = SourceType::script;
  Language language = Language::js;
  bool keep_parentheses = false;
  /// Comments are attached whenever the print options word has a comment
  /// mode; this attaches them also without one.
  bool attach_comments = false;
};

/// A module in `language`, printed with the options word `print`.
inline PrintCaseOptions moduleIn(Language language, uint32_t print = 0) {
  PrintCaseOptions options;
  options.print = print;
  options.source_type = SourceType::module;
  options.language = language;
  return options;
}

struct PrintedCase {
  std::string code;
  std::string mappings;
  std::string diagnostics;  // the printer's, "message @start-end" joined with " | "
  std::string parse_diagnostics;
  ErrorCode error = ErrorCode::none;
};

/// Parses with parseProgram and prints the tree, both on the heap.
PrintedCase printCase(std::string_view source, const PrintCaseOptions& options = {});

/// Prints with the options word and expects `expected`, no failure and no
/// diagnostic of the parse or the printer.
void expectPrinted(std::string_view source, std::string_view expected, uint32_t print_word = 0);
void expectPrinted(std::string_view source, std::string_view expected, const PrintCaseOptions& options);

/// A source and its text in pretty output (indent width 2) and in minified
/// output.
struct PrettyAndMinified {
  const char* source;
  const char* pretty;
  const char* minified;
};

/// Every case in both layouts; `options.print` adds its bits to both.
void expectPrettyAndMinified(const std::vector<PrettyAndMinified>& cases, const PrintCaseOptions& options = {});

/// A source and its text in pretty output (indent width 2), minified output
/// and minified output with minify syntax.
struct ThreeModes {
  const char* source;
  const char* pretty;
  const char* minified;
  const char* minify_syntax;
};

/// Every case in the three modes; `options.print` adds its bits to each.
void expectThreeModes(const std::vector<ThreeModes>& cases, const PrintCaseOptions& options = {});

/// As expectThreeModes, and each output prints again to itself (comments
/// read back where they were printed).
void expectThreeModesPrintAgain(const std::vector<ThreeModes>& cases, const PrintCaseOptions& options = {});

}  // namespace zelk::testing
