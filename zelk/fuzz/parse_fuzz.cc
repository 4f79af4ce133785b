// libFuzzer target for the whole parse. The first input byte picks the
// options; the rest is the source. After every parse the tree is checked for
// the invariants its consumers (the transfer writer, the analyzer, the
// printer) rely on; any violation aborts so the fuzzer keeps the input. Then
// the early-error checks run on it, as "parse" with bit 6 runs them, and
// their diagnostics are held to the same spans.
//
// Every node, with or without diagnostics, must pass the layout check and
// every text its text rule (for a source of well-formed UTF-8, as every
// source from JavaScript is). A tree without any diagnostic then goes
// through the transfer writer into the four arrays of "printTree" and back
// through its reader: the reader must take it, and the tree it gives must
// print byte for byte as the parsed one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "zelk/analyzer/analyzer.h"
#include "zelk/fuzz/fuzz_options.h"
#include "zelk/lexer/token_texts.h"
#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/transfer_input.h"
#include "zelk/transfer/tree_reader.h"
#include "zelk/tree/node_layout.h"
#include "zelk/tree/tree.h"

namespace {

using namespace zelk;

[[noreturn]] void fail(const char* what, uint64_t a, uint64_t b) {
  std::fprintf(stderr, "invariant violated: %s (%llu, %llu)\n", what, static_cast<unsigned long long>(a),
               static_cast<unsigned long long>(b));
  std::abort();
}

void checkTexts(const Tree& tree, NodeIndex i) {
  const Node& node = tree.nodes.nodes[i];
  const KindLayout& layout = kindLayout(node.kind);
  for (uint32_t f = 0; f < layout.field_count; ++f) {
    const FieldLayout& field = layout.fields[f];
    if (field.form != FieldForm::text) continue;
    if (node.kind == NodeKind::program && !fields::program::has_hashbang.get(node)) continue;
    std::string_view text = textOf(tree, StringRef{node.words[field.position], node.words[field.position + 1]});
    if (!followsTextRule(field.text_rule, text)) fail("text breaks its rule", i, f);
  }
}

void checkSpan(Span span, uint32_t length, const char* what, uint64_t index) {
  if (span.start > span.end || span.end > length) fail(what, index, (uint64_t{span.start} << 32) | span.end);
}

void checkTree(const Tree& tree, const fuzz::FuzzOptions& o, const char* source, uint32_t length) {
  const uint32_t count = tree.nodes.count;
  if (count == 0) fail("empty tree", 0, 0);
  if (tree.root != count - 1) fail("root is not the last node", tree.root, count);
  if (tree.nodes.nodes[tree.root].kind != NodeKind::program) fail("root is not a program", tree.root, 0);
  const bool check_texts = fuzz::wellFormedUtf8(source, length);

  for (uint32_t i = 0; i < count; ++i) {
    const Node& node = tree.nodes.nodes[i];
    checkSpan(tree.nodes.spans[i], length, "node span outside the source", i);
    if (i != tree.root && node.kind == NodeKind::program) fail("program node before the end", i, 0);
    // Structure holds with or without diagnostics: children come first and
    // lists lie inside the extra list.
    forEachChildSlot(
        node,
        [&](NodeIndex child) {
          if (child >= i) fail("child does not precede its parent", i, child);
        },
        [&](ExtraRange range, bool holes) {
          if (range.count == 0) return;
          if (uint64_t{range.start} + range.count > tree.extra.length)
            fail("list outside the extra list", i, range.start);
          for (uint32_t k = 0; k < range.count; ++k) {
            NodeIndex child = tree.extra.data[range.start + k];
            if (child == node_none ? !holes : child >= i) fail("list entry does not precede its parent", i, child);
          }
        });
    if (validateNode(tree, i) != ErrorCode::none)
      fail("node fails the layout check", i, static_cast<uint64_t>(node.kind));
    if (check_texts) checkTexts(tree, i);
  }

  for (uint32_t d = 0; d < tree.diagnostics.length; ++d) {
    const Diagnostic& diag = tree.diagnostics.data[d];
    checkSpan(diag.span, length, "diagnostic span outside the source", d);
    if (diag.message.empty()) fail("diagnostic without a message", d, 0);
    for (uint32_t l = 0; l < diag.label_count; ++l) checkSpan(diag.labels[l].span, length, "label span", d);
  }

  for (uint32_t c = 0; c < tree.comment_count; ++c) {
    const Comment& comment = tree.comments[c];
    checkSpan(Span{comment.start, comment.end}, length, "comment span outside the source", c);
    if (comment.start > comment.text_start || comment.text_start > comment.text_end || comment.text_end > comment.end) {
      fail("comment text outside the comment", c, comment.text_start);
    }
    if (c > 0 && comment.start < tree.comments[c - 1].end) fail("comments overlap", c, 0);
  }
  if (o.comment_mode == CommentMode::none && tree.comment_count != 0)
    fail("comments without comment mode", tree.comment_count, 0);

  if (o.collect_tokens) {
    if (tree.token_count == 0) fail("no tokens collected", 0, 0);
    uint32_t last_end = 0;
    for (uint32_t t = 0; t < tree.token_count; ++t) {
      const Token& token = tree.tokens[t];
      checkSpan(Span{token.start, token.end}, length, "token span outside the source", t);
      if (token.start < last_end) fail("tokens out of order or overlapping", t, token.start);
      last_end = token.end;
    }
    if (tree.tokens[tree.token_count - 1].kind != tok::eof) fail("last token is not eof", tree.token_count, 0);
  } else if (tree.token_count != 0) {
    fail("tokens without token collection", tree.token_count, 0);
  }
}

/// The code of `tree` in one print mode, or a failure.
std::string printed(const Tree& tree, const PrintOptions& options) {
  PrintOutput out;
  if (printTree(out, heapAllocator(), tree, options) != ErrorCode::none) fail("print failed", 0, 0);
  std::string code(out.code);
  releasePrintOutput(out);
  return code;
}

/// An error-free tree read back from its four arrays is taken and prints as
/// itself, pretty with its comments and minified.
void checkReadBack(const Tree& tree) {
  testing::TransferInput input = testing::transferInputOf(tree);
  Tree back;
  ErrorCode e = decodeTransferTree(back, heapAllocator(), input.arrays(), tree.source, tree.source_length,
                                   tree.source_type, tree.language);
  if (e != ErrorCode::none) fail("the reader refuses an error-free tree", static_cast<uint64_t>(e), 0);
  constexpr PrintOptions kModes[] = {
      {.comment_mode = PrintCommentMode::all_comments, .indent_width = 2},
      {.minify_whitespace = true, .comment_mode = PrintCommentMode::all_comments},
  };
  for (uint32_t mode = 0; mode < 2; ++mode) {
    std::string a = printed(tree, kModes[mode]);
    std::string b = printed(back, kModes[mode]);
    if (a != b) {
      std::fprintf(stderr, "parsed:    %s\nread back: %s\n", a.substr(0, 2000).c_str(), b.substr(0, 2000).c_str());
      fail("the tree read back prints otherwise", mode, 0);
    }
  }
  releaseTree(back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::FuzzOptions o = fuzz::decodeOptions(data[0]);
  // An exactly sized copy: a read past the end of the source is caught.
  size_t length = size - 1;
  std::unique_ptr<char[]> source(new char[length == 0 ? 1 : length]);
  if (length != 0) std::memcpy(source.get(), data + 1, length);

  ParseOptions options;
  options.source_type = o.source_type;
  options.language = o.language;
  options.keep_parentheses = o.keep_parentheses;
  options.comment_mode = o.comment_mode;
  options.collect_tokens = o.collect_tokens;

  ParseResult result;
  parseProgram(result, heapAllocator(), source.get(), length, options);
  if (result.error != ErrorCode::none) fail("parse failed", static_cast<uint64_t>(result.error), 0);
  checkTree(result.tree, o, source.get(), static_cast<uint32_t>(length));
  AnalyzerState analyzer;
  ErrorCode e = initAnalyzer(analyzer, result.tree, false);
  if (e == ErrorCode::none) e = runEarlyErrorChecks(result.tree, analyzer);
  if (e != ErrorCode::none) fail("early-error checks failed", static_cast<uint64_t>(e), 0);
  checkTree(result.tree, o, source.get(), static_cast<uint32_t>(length));
  if (result.tree.diagnostics.length == 0 && fuzz::wellFormedUtf8(source.get(), length)) checkReadBack(result.tree);
  releaseTree(result.tree);
  return 0;
}
