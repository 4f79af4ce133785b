// The analysis buffer: the layout of an empty program, the exact size and
// every section against the analysis result it copies, the padding before
// the analysis header, positions in UTF-16 units, and "analyze" against a
// stand-in Node.js with its failure paths.
#include "zelk/transfer/analysis_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zelk/binding/arena_pool.h"
#include "zelk/binding/callbacks.h"
#include "zelk/testing/analysis_dump.h"
#include "zelk/testing/fake_node.h"
#include "zelk/transfer/transfer_format.h"
#include "zelk/transfer/tree_writer.h"
#include "zelk/tree/options.h"

namespace zelk {
namespace {

using testing::AnalyzedSource;
using testing::CaseOptions;
using testing::fakeNapi;
using testing::FakeNode;

// The word that marks an absent index, as in the global scope's parent or the end of a scope's
// merge chain.
constexpr uint32_t none32 = 0xFFFFFFFFu;

// Copies four bytes so the offset need not be aligned; the word is read in host byte order.
uint32_t word(const std::vector<uint8_t>& b, uint64_t offset) {
  uint32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}
std::vector<uint32_t> words(const std::vector<uint8_t>& b, uint64_t offset, uint32_t count) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < count; ++i) out.push_back(word(b, offset + 4 * uint64_t{i}));
  return out;
}

struct Written {
  std::vector<uint8_t> bytes;
  // The analysis header starts at the next multiple of 4 after this offset.
  uint64_t tree_part = 0;  // where the tree buffer ends
};

// Sizes, writes into a guarded buffer and checks that
// exactly the measured size was written.
Written write(AnalyzedSource& analyzed, bool with_tree_sections = true) {
  Written w;
  Tree& tree = analyzed.tree();
  Arena arena(heapAllocator());
  PositionMap map;
  EXPECT_EQ(buildPositionMap(arena, tree.source, tree.source_length, &map), ErrorCode::none);
  uint64_t size = measureAnalysisBuffer(tree, analyzed.result(), with_tree_sections);
  w.tree_part = treeBufferSize(tree, with_tree_sections);
  // 16 guard bytes of 0xCD past the measured size: any write beyond it changes one of them and
  // fails the loop below.
  w.bytes.assign(size + 16, 0xCD);
  // writeAnalysis returns the bytes it wrote, which must equal what measureAnalysisBuffer
  // predicted.
  EXPECT_EQ(writeAnalysis(tree, analyzed.result(), map, w.bytes.data(), with_tree_sections), size);
  for (size_t i = size; i < w.bytes.size(); ++i) EXPECT_EQ(w.bytes[i], 0xCD) << "written past the end";
  w.bytes.resize(size);
  // The position map's memory comes from the arena, so it is freed before the arena is released.
  freePositionMap(map, arena);
  arena.release();
  return w;
}

napi_value analyzeWithFake(napi_env env, napi_callback_info info) {
  return runCall(fakeNapi(), env, info, analyzeBody);
}

// The options word picks the source type, as the tests show: 0 for a script, 1 for a module.
std::vector<uint8_t> analyzeThroughFake(std::u16string source, uint32_t options_word) {
  FakeNode node;
  napi_value result = node.call(analyzeWithFake, {node.string(std::move(source)), node.number(options_word)});
  EXPECT_TRUE(node.thrown.empty());
  // An empty vector when the call threw, so callers' size checks fail instead of dereferencing
  // null.
  return result == nullptr ? std::vector<uint8_t>{} : FakeNode::get(result)->bytes;
}

TEST(AnalysisBuffer, EmptyScript) {
  std::vector<uint8_t> b = analyzeThroughFake(u"", 0);
  // 148 bytes: a 36-byte tree header, one 48-byte node, the 7 pool bytes and 1 padding byte end at
  // 92; then a 32-byte analysis header, one 20-byte scope and one 4-byte node scope.
  ASSERT_EQ(b.size(), 148u);
  // The tree part: one program node and the pool holding "default", then
  // one zero byte to a multiple of 4.
  EXPECT_EQ(words(b, 0, 9), (std::vector<uint32_t>{1, 0, 7, 0, 0, 0, 0, 0, wire::transfer_flags::has_analysis.mask()}));
  EXPECT_EQ(b[36], static_cast<uint8_t>(NodeKind::program));
  EXPECT_EQ(std::string(b.begin() + 84, b.begin() + 91), "default");
  EXPECT_EQ(b[91], 0);
  // One global scope, nothing else; node 0 is in scope 0.
  EXPECT_EQ(words(b, 92, 8), (std::vector<uint32_t>{1, 0, 0, 0, 0, 0, 1, 0}));
  // Scope 0: node 0, no parent, its own var scope, kind 0 without the strict bit, and no merge
  // successor.
  EXPECT_EQ(words(b, 124, 5), (std::vector<uint32_t>{0, none32, 0, 0, none32}));
  EXPECT_EQ(word(b, 144), 0u);
}

TEST(AnalysisBuffer, EmptyModule) {
  std::vector<uint8_t> b = analyzeThroughFake(u"", 1);
  // 20 bytes more than a script for the second scope, the module scope.
  ASSERT_EQ(b.size(), 168u);
  EXPECT_EQ(words(b, 92, 8), (std::vector<uint32_t>{2, 0, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(words(b, 124, 5), (std::vector<uint32_t>{0, none32, 0, 0, none32}));
  // The module scope: strict (bit 8) beside its kind.
  EXPECT_EQ(words(b, 144, 5), (std::vector<uint32_t>{0, 0, 1, 1 | (1u << 8), none32}));
  // With a module scope the program node records scope 1.
  EXPECT_EQ(word(b, 164), 1u);
}

// Every section read back against the result it was written from.
void expectSections(AnalyzedSource& analyzed, bool with_tree_sections, const std::string& what) {
  Written w = write(analyzed, with_tree_sections);
  const std::vector<uint8_t>& b = w.bytes;
  const AnalysisResult& r = analyzed.result();
  const Tree& tree = analyzed.tree();
  EXPECT_EQ(word(b, offsetof(TransferHeader, flags)) & wire::transfer_flags::has_analysis.mask(),
            wire::transfer_flags::has_analysis.mask())
      << what;
  // Without tree sections the tree header counts no nodes, while the analysis header below still
  // gives the tree's node count.
  EXPECT_EQ(word(b, 0), with_tree_sections ? tree.nodes.count : 0u) << what;
  uint64_t at = w.tree_part;
  for (; (at & 3) != 0; ++at) EXPECT_EQ(b[at], 0) << what << ": padding";
  // The header: the six section counts, the node count (the length of the node-scope section) and
  // the module flags.
  EXPECT_EQ(words(b, at, 8),
            (std::vector<uint32_t>{r.scopes.count, r.symbols.count, r.references.count, r.declaration_nodes.count,
                                   r.imports.count, r.exports.count, tree.nodes.count, r.module_flags}))
      << what;
  at += 32;
  // Scopes take 20 bytes each: node, parent, var scope, kind with the strict bit at 8, and the
  // next scope in the merge chain.
  for (uint32_t i = 0; i < r.scopes.count; ++i, at += 20) {
    const Scope& s = r.scopes[i];
    EXPECT_EQ(words(b, at, 5),
              (std::vector<uint32_t>{s.node, s.parent, s.var_scope,
                                     static_cast<uint32_t>(s.kind) | uint32_t{s.strict} << 8, r.merge_next[i]}))
        << what << ": scope " << i;
  }
  // Symbols take 24 bytes; the first two words, the name's start and end in UTF-16 units, are
  // checked in NamesInUtf16Units.
  for (uint32_t i = 0; i < r.symbols.count; ++i, at += 24) {
    const Symbol& s = r.symbols[i];
    EXPECT_EQ(words(b, at + 8, 4),
              (std::vector<uint32_t>{s.flags, s.scope, r.symbol_declarations[i].first, r.symbol_declarations[i].count}))
        << what << ": symbol " << i;
  }
  for (uint32_t i = 0; i < r.declaration_nodes.count; ++i, at += 4) EXPECT_EQ(word(b, at), r.declaration_nodes[i]);
  // References take 24 bytes, and their first 8 are not compared here.
  for (uint32_t i = 0; i < r.references.count; ++i, at += 24) {
    const Reference& ref = r.references[i];
    EXPECT_EQ(words(b, at + 8, 4), (std::vector<uint32_t>{ref.scope, ref.node, ref.flags, ref.resolved}))
        << what << ": reference " << i;
  }
  // Imports take 32 bytes; words at 16 and 20 hold the specifier's start and end, as
  // NamesInUtf16Units reads them.
  for (const ModuleImport& record : r.imports) {
    EXPECT_EQ(word(b, at), record.local_symbol) << what;
    EXPECT_EQ(word(b, at + 4), record.flags) << what;
    EXPECT_EQ(word(b, at + 24), record.node) << what;
    at += 32;
  }
  // Exports take 40 bytes, and their last word is always written as zero.
  for (const ModuleExport& record : r.exports) {
    EXPECT_EQ(word(b, at), record.flags) << what;
    EXPECT_EQ(word(b, at + 12), record.local_symbol) << what;
    EXPECT_EQ(word(b, at + 32), record.node) << what;
    EXPECT_EQ(word(b, at + 36), 0u) << what;
    at += 40;
  }
  for (uint32_t i = 0; i < r.node_scopes.count; ++i, at += 4) EXPECT_EQ(word(b, at), r.node_scopes[i]);
  // The node-scope section ends the buffer: nothing may follow it.
  EXPECT_EQ(at, b.size()) << what;
}

TEST(AnalysisBuffer, SectionsCopyTheResult) {
  struct Case {
    const char* source;
    CaseOptions options;
  };
  // The cases include a source with diagnostics and UTF-8 names, and every case is written with
  // and without tree sections.
  const Case cases[] = {
      {"", {}},
      {"function f(a, b = a) { var v; { let w; } return () => v + arguments; } f(x); y = 1;", {}},
      {"import a, {b} from 'm'; export const c = a + b; export * from 'n'; require('r'); import.meta;",
       {SourceType::module, Language::js}},
      {"/* c */ let \xC3\xA9 = '\\u00e9'; // d\n\xC3\xA9 = (1 +;", {SourceType::script, Language::js}},
      {"namespace N { export const x = 1; } namespace N { x; } enum E { A } interface I<T> { a: T }",
       {SourceType::module, Language::ts}},
  };
  for (const Case& c : cases) {
    for (bool with_tree_sections : {true, false}) {
      AnalyzedSource analyzed(c.source, c.options);
      ASSERT_EQ(analyzed.error(), ErrorCode::none) << c.source;
      expectSections(analyzed, with_tree_sections, c.source + std::string(with_tree_sections ? "" : " (no tree)"));
    }
  }
}

TEST(AnalysisBuffer, ZeroBytesBeforeTheHeader) {
  // Only the diagnostics make the tree part's length other than a multiple
  // of 4; try sources until each remainder has been seen.
  const char* sources[] = {"(",   "let", "a b",   "1 +",    "}",        "x = ;", "if (",  "class {",
                           "@",   "#",   "a =>",  "`",      "/",        "'",     "let [", "for (;",
                           "new", "x.",  "a ? b", "({a:})", "function", "import"};
  bool seen[4] = {};
  for (const char* source : sources) {
    AnalyzedSource analyzed(source);
    ASSERT_EQ(analyzed.error(), ErrorCode::none) << source;
    Written w = write(analyzed);
    seen[w.tree_part & 3] = true;
    for (uint64_t at = w.tree_part; (at & 3) != 0; ++at) EXPECT_EQ(w.bytes[at], 0) << source;
    // Rounds up to a multiple of 4: a tree part ending at 93 puts the header at 96.
    uint64_t header = (w.tree_part + 3) & ~uint64_t{3};
    EXPECT_EQ(word(w.bytes, header), analyzed.result().scopes.count) << source;
  }
  for (int remainder = 1; remainder < 4; ++remainder) EXPECT_TRUE(seen[remainder]) << remainder;
}

TEST(AnalysisBuffer, NamesInUtf16Units) {
  // "é" is two bytes and one unit; "\u0061b" is decoded into the pool.
  AnalyzedSource analyzed("let \xC3\xA9 = 1, \\u0061b = 2; \xC3\xA9; import('\\x6d');", {SourceType::module});
  ASSERT_EQ(analyzed.error(), ErrorCode::none);
  Written w = write(analyzed);
  // Each é takes two bytes of UTF-8 but one UTF-16 unit, and the source holds two of them.
  const uint32_t utf16_length = static_cast<uint32_t>(analyzed.tree().source_length) - 2;  // two é
  ASSERT_EQ(word(w.bytes, 12), utf16_length);
  // Symbols follow the 32-byte analysis header and 20 bytes per scope.
  uint64_t symbols = ((w.tree_part + 3) & ~uint64_t{3}) + 32 + 20 * uint64_t{analyzed.result().scopes.count};
  // "let " is four units, so é spans units 4 to 5.
  EXPECT_EQ(words(w.bytes, symbols, 2), (std::vector<uint32_t>{4, 5}));  // é
  uint32_t ab_start = word(w.bytes, symbols + 24);
  // A name decoded from escapes lives in the pool, whose positions continue after the source's
  // last unit.
  EXPECT_GE(ab_start, utf16_length);  // a pool text, counted past the source's units
  // The pool text follows the 36-byte tree header, 48 bytes per node and 4 per extra word; a pool
  // position minus utf16_length is its byte offset there.
  uint64_t strings = 36 + 48 * uint64_t{analyzed.tree().nodes.count} + 4 * uint64_t{analyzed.tree().extra.length};
  EXPECT_EQ(std::string(w.bytes.begin() + strings + (ab_start - utf16_length),
                        w.bytes.begin() + strings + (word(w.bytes, symbols + 28) - utf16_length)),
            "ab");
  ASSERT_EQ(analyzed.result().imports.count, 1u);
  // Imports come after the symbols, the declaration nodes and the references.
  uint64_t imports = symbols + 24 * uint64_t{analyzed.result().symbols.count} +
                     4 * uint64_t{analyzed.result().declaration_nodes.count} +
                     24 * uint64_t{analyzed.result().references.count};
  // The specifier's escape is decoded into the pool, so its text is read back through the pool
  // offset, as with the name above.
  uint32_t specifier = word(w.bytes, imports + 16);
  EXPECT_EQ(std::string(w.bytes.begin() + strings + (specifier - utf16_length),
                        w.bytes.begin() + strings + (word(w.bytes, imports + 20) - utf16_length)),
            "m");
}

TEST(AnalyzeCall, ResultBufferAndItsFailures) {
  struct Case {
    const char* name;
    napi_status arraybuffer_status;
    bool null_data;
    uint32_t word;
    std::string thrown;
  };
  const Case cases[] = {
      {"success", napi_ok, false, 0, ""},
      {"checks asked for", napi_ok, false, parse_option::run_checks.with(true), ""},
      {"buffer refused", napi_generic_failure, false, 0, "zelk: a Node-API call failed"},
      {"buffer without memory", napi_ok, true, 0, "zelk: out of memory"},
      {"bad options: nothing parsed, no buffer", napi_ok, false, parse_option::language.with(5),
       "zelk: the tree is malformed"},
  };
  for (const Case& c : cases) {
    FakeNode node;
    node.arraybuffer_status = c.arraybuffer_status;
    node.arraybuffer_null_data = c.null_data;
    // The pool count before the call: the call takes a state and gives it back, so a nonempty pool
    // keeps its count while an empty one gains the fresh state.
    uint32_t pooled = g_arena_pool.count;
    napi_value result = node.call(analyzeWithFake, {node.string(u""), node.number(c.word)});
    if (c.thrown.empty()) {
      ASSERT_NE(result, nullptr) << c.name;
      EXPECT_EQ(FakeNode::get(result)->bytes.size(), 148u) << c.name;
      EXPECT_TRUE(node.thrown.empty()) << c.name;
    } else {
      EXPECT_EQ(result, nullptr) << c.name;
      EXPECT_EQ(node.thrown, std::vector<std::string>{c.thrown}) << c.name;
    }
    EXPECT_EQ(node.arraybuffer_calls, c.word == 20 ? 0 : 1) << c.name;
    EXPECT_EQ(g_arena_pool.count, pooled == 0 ? 1u : pooled) << c.name;
  }

  FakeNode node;
  // Without the options argument the call fails through Node-API and nothing is returned.
  EXPECT_EQ(node.call(analyzeWithFake, {node.string(u"x")}), nullptr);
  EXPECT_EQ(node.thrown, std::vector<std::string>{"zelk: a Node-API call failed"});
}

}  // namespace
}  // namespace zelk
