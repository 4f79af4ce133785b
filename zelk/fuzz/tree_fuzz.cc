// Fuzzes the tree reader of "printTree" and "analyzeTree": the input is a
// parse options byte, a damage script and a source. The source is parsed,
// its tree turned into the four input arrays, the script writes over
// them, and the reader must either refuse the arrays as malformed or give a
// tree that the printer and the analyzer take without fault, and whose
// printed code our parser reads back as that same tree. The libFuzzer time
// limit catches work that grows faster than the input.
//
// Input: byte 0 options (fuzz_options.h); byte 1 the number k of damage
// records; then k records of 8 bytes: array (byte 0 mod 4: nodes, extra,
// comments, strings), how (byte 1 mod 5), where (bytes 2-4, taken modulo
// the array's byte length) and a value (bytes 5-7); then the source.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "zelk/analyzer/analyzer.h"
#include "zelk/transfer/tree_reader.h"
#include "zelk/fuzz/fuzz_options.h"
#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/transfer_input.h"
#include "zelk/testing/tree_compare.h"

using namespace zelk;

namespace {

constexpr size_t kRecordBytes = 8;

[[noreturn]] void fail(const char* what, uint64_t a) {
  std::fprintf(stderr, "tree fuzz: %s (%llu)\n", what, static_cast<unsigned long long>(a));
  std::abort();
}

uint32_t read24(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16); }

void damage(testing::TransferInput& input, const uint8_t* record) {
  uint8_t* parts[4] = {input.nodes.data(), reinterpret_cast<uint8_t*>(input.extra.data()), input.comments.data(),
                       reinterpret_cast<uint8_t*>(input.strings.data())};
  const size_t lengths[4] = {input.nodes.size(), input.extra.size() * 4, input.comments.size(),
                             input.strings.size() * 2};
  const uint32_t which = record[0] % 4;
  if (lengths[which] == 0) return;
  uint8_t* bytes = parts[which];
  size_t at = read24(record + 2) % lengths[which];
  uint32_t value = read24(record + 5);
  switch (record[1] % 5) {
    case 0:  // one byte
      bytes[at] = static_cast<uint8_t>(value);
      break;
    case 1:  // one bit
      bytes[at] ^= static_cast<uint8_t>(1u << (value % 8));
      break;
    case 2:  // a whole word: a small index or count, or all ones
    {
      at &= ~size_t{3};
      uint32_t word = (value & 0x800000) != 0 ? 0xFFFFFFFFu : value & 0xFFFF;
      if (at + 4 <= lengths[which]) std::memcpy(bytes + at, &word, 4);
      break;
    }
    case 3:  // the word of another place copied here (shares, cycles)
    {
      at &= ~size_t{3};
      size_t from = (value % lengths[which]) & ~size_t{3};
      if (at + 4 <= lengths[which] && from + 4 <= lengths[which]) std::memmove(bytes + at, bytes + from, 4);
      break;
    }
    default:  // two words trade places (children between slots)
    {
      at &= ~size_t{3};
      size_t from = (value % lengths[which]) & ~size_t{3};
      if (at + 4 <= lengths[which] && from + 4 <= lengths[which]) {
        uint8_t word[4];
        std::memcpy(word, bytes + at, 4);
        std::memmove(bytes + at, bytes + from, 4);
        std::memcpy(bytes + from, word, 4);
      }
      break;
    }
  }
}

// The early errors of names declared twice or never: the reader holds each
// node to its context only, and "parse" gives such trees without an error.
constexpr std::string_view kNameRules[] = {
    "Cannot redeclare ", "Duplicate identifier ", "Duplicate export ", "Cannot export '", "Duplicate private name ",
    "Private field '", "Multiple constructor implementations", "Duplicate '__proto__' ", "Duplicate import attribute "};

bool isNameRule(std::string_view message) {
  for (std::string_view rule : kNameRules) {
    if (message.starts_with(rule)) return true;
  }
  return false;
}

[[noreturn]] void mismatch(const char* what, std::string_view detail, std::string_view code) {
  std::fprintf(stderr, "tree fuzz: %s: %.*s\nprinted: %.*s\n", what, static_cast<int>(detail.size()), detail.data(),
               static_cast<int>(code.size() > 2000 ? 2000 : code.size()), code.data());
  std::abort();
}

/// The printed code of an accepted program, parsed again with the same
/// options and its early errors checked, must be the tree it was printed
/// from.
void readBack(const Tree& tree, std::string_view code, const ParseOptions& options, bool minify_syntax) {
  std::unique_ptr<char[]> copy(new char[code.empty() ? 1 : code.size()]);
  if (!code.empty()) std::memcpy(copy.get(), code.data(), code.size());
  ParseOptions again_options = options;
  again_options.comment_mode = CommentMode::none;
  ParseResult again;
  parseProgram(again, heapAllocator(), copy.get(), static_cast<uint32_t>(code.size()), again_options);
  if (again.error != ErrorCode::none) fail("parse of the printed code failed", static_cast<uint64_t>(again.error));
  AnalyzerState analyzer;
  ErrorCode e = initAnalyzer(analyzer, again.tree, false);
  if (e == ErrorCode::none) e = runEarlyErrorChecks(again.tree, analyzer);
  if (e != ErrorCode::none) fail("early-error checks failed", static_cast<uint64_t>(e));
  for (uint32_t d = 0; d < again.tree.diagnostics.length; ++d) {
    std::string_view message = again.tree.diagnostics.data[d].message;
    if (!isNameRule(message)) mismatch("the printed code reads back with a diagnostic", message, code);
  }
  testing::CompareOptions compare;
  compare.edited = true;
  compare.minify_syntax = minify_syntax;
  std::string difference = testing::compareTrees(tree, tree.root, again.tree, again.tree.root, compare);
  if (!difference.empty()) mismatch("the printed code reads back as another tree", difference, code);
  releaseTree(again.tree);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzz::FuzzOptions o = fuzz::decodeOptions(data[0]);
  size_t records = data[1];
  if (size < 2 + records * kRecordBytes) return 0;
  const uint8_t* script = data + 2;
  size_t length = size - 2 - records * kRecordBytes;
  std::unique_ptr<char[]> source(new char[length == 0 ? 1 : length]);
  if (length != 0) std::memcpy(source.get(), script + records * kRecordBytes, length);
  if (!fuzz::wellFormedUtf8(source.get(), length)) return 0;

  ParseOptions options;
  options.source_type = o.source_type;
  options.language = o.language;
  options.comment_mode = CommentMode::attach;
  ParseResult parsed;
  parseProgram(parsed, heapAllocator(), source.get(), static_cast<uint32_t>(length), options);
  if (parsed.error != ErrorCode::none) fail("parse failed", static_cast<uint64_t>(parsed.error));
  testing::TransferInput input = testing::transferInputOf(parsed.tree);
  const SourceType source_type = parsed.tree.source_type;
  const Language language = parsed.tree.language;
  releaseTree(parsed.tree);
  for (size_t r = 0; r < records; ++r) damage(input, script + r * kRecordBytes);

  // Exactly sized copies, so that a read past any array is caught.
  std::unique_ptr<uint8_t[]> copies[4];
  TransferArrays arrays = input.arrays();
  const uint8_t** views[4] = {&arrays.nodes, &arrays.extra, &arrays.comments, &arrays.strings};
  const size_t bytes[4] = {input.nodes.size(), input.extra.size() * 4, input.comments.size(), input.strings.size() * 2};
  for (int k = 0; k < 4; ++k) {
    if (bytes[k] == 0) continue;
    copies[k].reset(new uint8_t[bytes[k]]);
    std::memcpy(copies[k].get(), *views[k], bytes[k]);
    *views[k] = copies[k].get();
  }

  Tree tree;
  ErrorCode error =
      decodeTransferTree(tree, heapAllocator(), arrays, source.get(), static_cast<uint32_t>(length),
                         source_type, language);
  if (error == ErrorCode::malformed) return 0;
  if (error != ErrorCode::none) fail("read failed", static_cast<uint64_t>(error));
  // Pretty or minified (with syntax), all comments, mappings.
  constexpr PrintOptions kMinified{.minify_syntax = true, .minify_whitespace = true, .source_map = true};
  constexpr PrintOptions kPretty{.source_map = true, .comment_mode = PrintCommentMode::all_comments, .indent_width = 2};
  const PrintOptions print_options = (data[0] & 1) != 0 ? kMinified : kPretty;
  PrintOutput out;
  if (printTree(out, heapAllocator(), tree, print_options) != ErrorCode::none) fail("print failed", 0);
  // Nesting past the printer's limit leaves parts out, with a diagnostic.
  if (kindAt(tree, tree.root) == NodeKind::program && out.diagnostic_count == 0) {
    readBack(tree, out.code, options, print_options.minify_syntax);
  }
  releasePrintOutput(out);
  if (kindAt(tree, tree.root) == NodeKind::program) {
    AnalysisResult analysis;
    if (runAnalysis(analysis, tree, false) != ErrorCode::none) fail("analysis failed", 0);
  }
  releaseTree(tree);
  return 0;
}
