// Test-only: whole-source prints for table tests.
#include "zelk/testing/print_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/read_back_check.h"
#include "zelk/testing/tree_dump.h"

namespace zelk::testing {
namespace {

/// With ZELK_PRINT_CASES naming a file, every printed case is appended to it
/// as one line: the parse options word, the print options word and the
/// source in hexadecimal. The addon's tests hand these to a peer parser.
void recordCase(std::string_view source, const PrintCaseOptions& o, bool attach) {
  // Recording is off unless the variable is set. A file that cannot be opened is skipped without a
  // failure, so recording never affects a case's outcome.
  const char* path = std::getenv("ZELK_PRINT_CASES");
  if (path == nullptr) return;
  std::FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  // The parse word records the comment attachment printCase actually parses with, which may come
  // from the print word rather than from o.attach_comments.
  uint32_t parse_word = parseWordOf(o.source_type, o.language, o.keep_parentheses, attach);
  std::fprintf(file, "%u %u ", parse_word, o.print);
  // Each byte is written as two lowercase hex digits. Going through uint8_t keeps high bytes from
  // sign-extending, so a byte of value 200 prints as c8.
  for (char c : source) std::fprintf(file, "%02x", static_cast<unsigned>(static_cast<uint8_t>(c)));
  std::fputc('\n', file);
  std::fclose(file);
}

}  // namespace

PrintedCase printCase(std::string_view source, const PrintCaseOptions& o) {
  PrintedCase printed;
  PrintOptions print_options;
  printed.error = decodePrintOptions(o.print, &print_options);
  // A malformed print word returns before recording or parsing, with only error set.
  if (printed.error != ErrorCode::none) return printed;
  ParseOptions options;
  options.source_type = o.source_type;
  options.language = o.language;
  options.keep_parentheses = o.keep_parentheses;
  // Comments are attached when asked for, or when the print word has any comment mode other than
  // no_comments; otherwise they are only collected. For example, print_all_comments alone attaches
  // them.
  bool attach = o.attach_comments || print_options.comment_mode != PrintCommentMode::no_comments;
  recordCase(source, o, attach);
  options.comment_mode = attach ? CommentMode::attach : CommentMode::collect;
  ParseResult result;
  parseProgram(result, heapAllocator(), source.data(), source.size(), options);
  printed.error = result.error;
  if (result.error != ErrorCode::none) return printed;
  printed.parse_diagnostics = dumpDiagnostics(result.tree);
  PrintOutput out;
  printed.error = printTree(out, heapAllocator(), result.tree, print_options);
  if (printed.error == ErrorCode::none) {
    printed.code = out.code;
    printed.mappings = out.mappings;
    // The printer's diagnostics are joined with " | ", so a single one has no separator.
    for (uint32_t i = 0; i < out.diagnostic_count; ++i) {
      const Diagnostic& d = out.diagnostics[i];
      if (i != 0) printed.diagnostics += " | ";
      printed.diagnostics +=
          std::string(d.message) + " @" + std::to_string(d.span.start) + "-" + std::to_string(d.span.end);
    }
  }
  // Output is released whether or not printing succeeded; its code and mappings were already
  // copied into strings.
  releasePrintOutput(out);
  // The tree handed back from JavaScript prints the same (or is refused,
  // when the parse or the checks report an error).
  if (printed.error == ErrorCode::none) {
    // The read-back check reuses the case's own print word, so the transferred tree must match
    // under exactly these options.
    expectReadsBack(result.tree, o.print, source);
  }
  // The tree is released only after the read-back check, which reads it.
  releaseTree(result.tree);
  return printed;
}

void expectPrinted(std::string_view source, std::string_view expected, const PrintCaseOptions& options) {
  PrintedCase printed = printCase(source, options);
  // These are non-fatal expectations, so one call can report the error, code and both diagnostic
  // mismatches together.
  EXPECT_EQ(printed.error, ErrorCode::none) << "source: " << source;
  EXPECT_EQ(printed.code, expected) << "source: " << source << "\noptions: " << options.print;
  EXPECT_EQ(printed.parse_diagnostics, "") << "source: " << source;
  EXPECT_EQ(printed.diagnostics, "") << "source: " << source;
}

void expectPrinted(std::string_view source, std::string_view expected, uint32_t print_word) {
  PrintCaseOptions options;
  options.print = print_word;
  expectPrinted(source, expected, options);
}

// These layout bits are OR-ed onto the caller's word, so its other options apply to every layout.
constexpr uint32_t kPretty = print_option::indent_width.with(2);
constexpr uint32_t kMinified = print_minify_whitespace;

void expectPrettyAndMinified(const std::vector<PrettyAndMinified>& cases, const PrintCaseOptions& options) {
  for (const PrettyAndMinified& c : cases) {
    // A fresh copy per case keeps the caller's options unchanged between layouts.
    PrintCaseOptions o = options;
    o.print = options.print | kPretty;
    expectPrinted(c.source, c.pretty, o);
    o.print = options.print | kMinified;
    expectPrinted(c.source, c.minified, o);
  }
}

void expectThreeModes(const std::vector<ThreeModes>& cases, const PrintCaseOptions& options) {
  for (const ThreeModes& c : cases) {
    PrintCaseOptions o = options;
    o.print = options.print | kPretty;
    expectPrinted(c.source, c.pretty, o);
    o.print = options.print | kMinified;
    expectPrinted(c.source, c.minified, o);
    // Syntax minification is tested only together with minified whitespace, never with pretty
    // layout.
    o.print = options.print | kMinified | print_minify_syntax;
    expectPrinted(c.source, c.minify_syntax, o);
  }
}

void expectThreeModesPrintAgain(const std::vector<ThreeModes>& cases, const PrintCaseOptions& options) {
  // The first pass checks source to outputs. The second prints each expected output again in its
  // own mode and expects it back unchanged, for example the minified text through kMinified. Only
  // code is compared in the second pass.
  expectThreeModes(cases, options);
  for (const ThreeModes& c : cases) {
    const uint32_t words[] = {kPretty, kMinified, kMinified | print_minify_syntax};
    // Words and outputs pair by index: pretty, minified, minify syntax.
    const char* outputs[] = {c.pretty, c.minified, c.minify_syntax};
    for (int k = 0; k < 3; ++k) {
      PrintCaseOptions o = options;
      o.print = options.print | words[k];
      EXPECT_EQ(printCase(outputs[k], o).code, outputs[k]) << "printed from: " << c.source;
    }
  }
}

}  // namespace zelk::testing
