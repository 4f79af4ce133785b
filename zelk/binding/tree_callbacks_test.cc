// "printTree" and "analyzeTree" against a stand-in Node.js: the arrays of a
// parsed tree give what "printSource" and "analyze" give, and every argument
// is checked.
#include "zelk/binding/tree_callbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zelk/binding/callbacks.h"
#include "zelk/parser/driver.h"
#include "zelk/testing/fake_node.h"
#include "zelk/testing/option_words.h"
#include "zelk/testing/transfer_input.h"
#include "zelk/transfer/transfer_format.h"

namespace zelk {
namespace {

using testing::fakeNapi;
using testing::FakeNode;
using testing::TransferInput;

// Each wrapper runs a callback body through runCall with the fake Node-API table, so
// FakeNode::call can invoke it as an ordinary napi callback.
napi_value printTreeWithFake(napi_env env, napi_callback_info info) {
  return runCall(fakeNapi(), env, info, printTreeBody);
}
napi_value analyzeTreeWithFake(napi_env env, napi_callback_info info) {
  return runCall(fakeNapi(), env, info, analyzeTreeBody);
}
napi_value printSourceWithFake(napi_env env, napi_callback_info info) {
  return runCall(fakeNapi(), env, info, printSourceBody);
}

// Non-ASCII text, comments of every placement, a hashbang, escapes.
constexpr std::u16string_view kSource =
    u"#!/usr/bin/env node\n"
    u"// head \u00E9\n"
    u"const caf\u00E9 = '\U0001F600' /* after */, n = 0x1F; // tail\n"
    u"function f(a = `x${caf\u00E9}y`, ...r) { /* inside */ }\n";
// The two option words are single fields set with with(). They are OR'ed together where the source
// is parsed as a module with its comments attached.
constexpr uint32_t kModule = parse_option::source_type.with(SourceType::module);
constexpr uint32_t kAttach = parse_option::attach_comments.with(true);

// Turns UTF-16 text into UTF-8 for the parser, pairing surrogates first. For example, D83D DE00
// gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80, and U+00E9 gives C3 A9.
std::string utf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size()) u = 0x10000 + ((u - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (u >> 18));
      out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

/// The input arrays of kSource, parsed with its comments attached.
TransferInput inputOf(std::u16string_view source, uint32_t word) {
  // The parser reads UTF-8 bytes, while the callbacks are given the same text as a UTF-16 string.
  std::string bytes = utf8(source);
  ParseResult parsed;
  parseProgram(parsed, heapAllocator(), bytes.data(), static_cast<uint32_t>(bytes.size()),
               testing::parseOptionsOfWord(word));
  // This is EXPECT rather than ASSERT so that the function still returns whatever arrays the parse
  // produced.
  EXPECT_EQ(parsed.error, ErrorCode::none);
  // The arrays are copied out of the tree before it is released, so they outlive the parse.
  TransferInput input = testing::transferInputOf(parsed.tree);
  releaseTree(parsed.tree);
  return input;
}

struct Arrays {
  napi_value values[4];
};

Arrays arraysOf(FakeNode& node, TransferInput& input) {
  // Node and comment records are held as byte vectors, so their Int32Array lengths are bytes
  // divided by four. Extra and strings are passed as element counts.
  return {{node.typedArray(napi_int32_array, input.nodes.data(), input.nodes.size() / 4),
           node.typedArray(napi_int32_array, input.extra.data(), input.extra.size()),
           node.typedArray(napi_int32_array, input.comments.data(), input.comments.size() / 4),
           node.typedArray(napi_uint16_array, input.strings.data(), input.strings.size())}};
}

std::vector<uint8_t> bytesOf(napi_value value) {
  // A null result, as from a call that threw, gives an empty vector instead of a dereference.
  return value == nullptr ? std::vector<uint8_t>{} : FakeNode::get(value)->bytes;
}

TEST(PrintTreeCall, PrintsAParsedTreeAsPrintSourceDoes) {
  TransferInput input = inputOf(kSource, kModule | kAttach);
  // Pretty and minified, every comment or none, with mappings.
  for (uint32_t print_word :
       {0u, print_minify_whitespace, print_source_map | print_all_comments,
        print_minify_whitespace | print_source_map | print_all_comments, printIndent(4) | print_source_map}) {
    // A fresh FakeNode is used for each print word, so thrown messages and values from one round
    // do not carry into the next.
    FakeNode node;
    Arrays a = arraysOf(node, input);
    std::vector<uint8_t> got = bytesOf(node.call(
        printTreeWithFake, {a.values[0], a.values[1], a.values[2], a.values[3], node.string(std::u16string(kSource)),
                            node.number(kModule | kAttach), node.number(print_word)}));
    std::vector<uint8_t> expected =
        bytesOf(node.call(printSourceWithFake, {node.string(std::u16string(kSource)), node.number(kModule | kAttach),
                                                node.number(print_word)}));
    EXPECT_TRUE(node.thrown.empty()) << print_word;
    // This guards against both calls failing alike, since two empty results would compare equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(got, expected) << print_word;
  }
}

TEST(PrintTreeCall, ArgumentsAndArraysAreChecked) {
  TransferInput input = inputOf(u"x + 1", 0);
  // Fifty zero bytes back the views of the wrong type and the wrong length.
  std::vector<uint8_t> odd(50, 0);
  struct Case {
    const char* name;
    int replace;  // argument replaced, or -1
    enum { number, wrong_type, odd_length, parse_word_3, language_5, print_word_bad, few } with;
    const char* thrown;
  };
  const Case cases[] = {
      {"six arguments", -1, Case::few, "zelk: a Node-API call failed"},
      {"nodes not a typed array", 0, Case::number, "zelk: a Node-API call failed"},
      {"extra as a Float64Array", 1, Case::wrong_type, "zelk: the tree is malformed"},
      {"comments of 25 u16", 2, Case::odd_length, "zelk: the tree is malformed"},
      {"source not a string", 4, Case::number, "zelk: a Node-API call failed"},
      {"source type 3", 5, Case::parse_word_3, "zelk: the tree is malformed"},
      {"language 5", 5, Case::language_5, "zelk: the tree is malformed"},
      {"print comment mode 5", 6, Case::print_word_bad, "zelk: the tree is malformed"},
  };
  for (const Case& c : cases) {
    FakeNode node;
    Arrays a = arraysOf(node, input);
    // The base call is valid: "x + 1" as a script with both words 0. Each case then changes
    // exactly one argument.
    std::vector<napi_value> argv = {a.values[0],           a.values[1],    a.values[2],   a.values[3],
                                    node.string(u"x + 1"), node.number(0), node.number(0)};
    switch (c.with) {
      case Case::few:
        // Dropping the print options word leaves six arguments.
        argv.pop_back();
        break;
      case Case::number:
        argv[c.replace] = node.number(1);
        break;
      case Case::wrong_type:
        // A Float64Array of two elements, 16 bytes, is refused for its type whatever its length.
        argv[c.replace] = node.typedArray(napi_float64_array, odd.data(), 2);
        break;
      case Case::odd_length:
        // 25 u16 are 50 bytes, which is not a whole number of comment records. The cases below
        // show a record is six i32, that is 24 bytes.
        argv[c.replace] = node.typedArray(napi_uint16_array, odd.data(), 25);
        break;
      case Case::parse_word_3:
        argv[c.replace] = node.number(parse_option::source_type.with(3));
        break;
      case Case::language_5:
        argv[c.replace] = node.number(parse_option::language.with(5));
        break;
      case Case::print_word_bad:
        argv[c.replace] = node.number(print_option::comment_mode.with(5));
        break;
    }
    // A failed call returns null and records exactly one thrown message.
    EXPECT_EQ(node.call(printTreeWithFake, argv), nullptr) << c.name;
    EXPECT_EQ(node.thrown, std::vector<std::string>{c.thrown}) << c.name;
  }
}

TEST(AnalyzeTreeCall, AnalysisWithoutTheTreeSections) {
  TransferInput input = inputOf(u"import a from 'm'; export let b = a;", kModule);
  FakeNode node;
  Arrays a = arraysOf(node, input);
  std::vector<uint8_t> bytes = bytesOf(
      node.call(analyzeTreeWithFake, {a.values[0], a.values[1], a.values[2], a.values[3], node.number(kModule)}));
  ASSERT_TRUE(node.thrown.empty());
  ASSERT_GE(bytes.size(), sizeof(TransferHeader) + sizeof(AnalysisHeader));
  TransferHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  EXPECT_EQ(header.node_count, 0u);
  EXPECT_EQ(header.extra_count, 0u);
  EXPECT_EQ(header.comment_count, 0u);
  EXPECT_EQ(header.token_count, 0u);
  EXPECT_EQ(header.diagnostic_count, 0u);
  EXPECT_EQ(header.utf16_length, 0u);
  EXPECT_NE(header.flags & wire::transfer_flags::has_analysis.mask(), 0u);
  AnalysisHeader analysis;
  // The analysis header follows the transfer header and the string bytes, padded to a multiple of
  // four; for example, 13 string bytes take 16.
  std::memcpy(&analysis, bytes.data() + sizeof header + ((header.string_bytes + 3) & ~3u), sizeof analysis);
  EXPECT_EQ(analysis.import_count, 1u);
  EXPECT_EQ(analysis.export_count, 1u);
  // One node scope is expected per input node record.
  EXPECT_EQ(analysis.node_scope_count, input.nodes.size() / sizeof(TransferNode));
}

TEST(AnalyzeTreeCall, RefusesARootThatIsNotAProgram) {
  TransferInput input = inputOf(u"x", 0);
  // Drop the program: the last node is then the expression statement.
  input.nodes.resize(input.nodes.size() - sizeof(TransferNode));
  FakeNode node;
  Arrays a = arraysOf(node, input);
  EXPECT_EQ(node.call(analyzeTreeWithFake, {a.values[0], a.values[1], a.values[2], a.values[3], node.number(0)}),
            nullptr);
  EXPECT_EQ(node.thrown, std::vector<std::string>{"zelk: the tree is malformed"});
  // "printTree" prints whatever the last node is.
  FakeNode printer;
  Arrays b = arraysOf(printer, input);
  std::vector<uint8_t> printed =
      bytesOf(printer.call(printTreeWithFake, {b.values[0], b.values[1], b.values[2], b.values[3], printer.string(u"x"),
                                               printer.number(0), printer.number(4)}));
  // Sixteen bytes at least, so that both the length at byte 0 and the text byte at 12 can be read.
  ASSERT_GE(printed.size(), 16u);
  EXPECT_EQ(printed[0], 1);  // code length: the minified statement leaves its semicolon pending
  EXPECT_EQ(printed[12], 'x');
}

// ---------------------------------------------------------------------------
// The typed arrays as Node-API hands them over.

TEST(ReadTransferArrays, TypesLengthsAndAlignment) {
  // The buffer is static and 8-aligned, so each view's offset alone sets its alignment. Offset 2
  // is 2- but not 4-aligned, and offset 1 is odd.
  alignas(8) static uint8_t memory[4096];
  struct View {
    napi_typedarray_type type;
    size_t offset;  // into `memory`
    size_t length;  // elements
    bool not_typed = false;
  };
  struct Case {
    const char* name;
    View views[4];
    ErrorCode error;
    uint64_t counts[4];
  };
  // An empty Int32Array. Any empty view is made with a null data pointer, which the reader
  // accepts.
  const View none{napi_int32_array, 0, 0};
  // Counts follow the bytes. For example, 24 u16 are 48 bytes, one node. Four u16 are 8 bytes, two
  // extra values. Three i32 are 12 bytes, six string units. Six i32 are 24 bytes, one comment.
  const Case cases[] = {
      {"four empty arrays", {none, none, none, {napi_uint16_array, 0, 0}}, ErrorCode::none, {0, 0, 0, 0}},
      {"nodes as 24 u16", {{napi_uint16_array, 0, 24}, none, none, none}, ErrorCode::none, {1, 0, 0, 0}},
      {"nodes as 25 u16", {{napi_uint16_array, 0, 25}, none, none, none}, ErrorCode::malformed, {}},
      {"nodes as 13 i32", {{napi_int32_array, 0, 13}, none, none, none}, ErrorCode::malformed, {}},
      {"extra as odd u16", {none, {napi_uint16_array, 0, 3}, none, none}, ErrorCode::malformed, {}},
      {"extra as even u16", {none, {napi_uint16_array, 0, 4}, none, none}, ErrorCode::none, {0, 2, 0, 0}},
      {"comments as 6 i32", {none, none, {napi_int32_array, 0, 6}, none}, ErrorCode::none, {0, 0, 1, 0}},
      {"comments as 5 i32", {none, none, {napi_int32_array, 0, 5}, none}, ErrorCode::malformed, {}},
      {"strings as i32", {none, none, none, {napi_int32_array, 0, 3}}, ErrorCode::none, {0, 0, 0, 6}},
      {"strings as odd u16", {none, none, none, {napi_uint16_array, 2, 3}}, ErrorCode::none, {0, 0, 0, 3}},
      {"Float64Array", {none, {napi_float64_array, 0, 2}, none, none}, ErrorCode::malformed, {}},
      {"Uint8Array", {none, none, none, {napi_uint8_array, 0, 2}}, ErrorCode::malformed, {}},
      {"Uint32Array", {{napi_uint32_array, 0, 12}, none, none, none}, ErrorCode::malformed, {}},
      {"not a typed array", {none, none, {napi_int32_array, 0, 0, true}, none}, ErrorCode::napi_failed, {}},
      {"extra misaligned", {none, {napi_uint16_array, 2, 2}, none, none}, ErrorCode::malformed, {}},
      {"strings odd", {none, none, none, {napi_uint16_array, 1, 2}}, ErrorCode::malformed, {}},
      // The first failure ends the read.
      {"bad nodes before a non-array",
       {{napi_float64_array, 0, 6}, {napi_int32_array, 0, 0, true}, none, none},
       ErrorCode::malformed,
       {}},
  };
  for (const Case& c : cases) {
    FakeNode node;
    napi_value values[4];
    for (int k = 0; k < 4; ++k) {
      const View& v = c.views[k];
      values[k] =
          v.not_typed ? node.number(1) : node.typedArray(v.type, v.length == 0 ? nullptr : memory + v.offset, v.length);
    }
    CallContext ctx{&testing::fakeNapi(), node.env(), nullptr};
    TransferArrays arrays;
    EXPECT_EQ(readTransferArrays(arrays, ctx, values), c.error) << c.name;
    // Counts are compared only when the read succeeded.
    if (c.error != ErrorCode::none) continue;
    EXPECT_EQ(arrays.node_count, c.counts[0]) << c.name;
    EXPECT_EQ(arrays.extra_count, c.counts[1]) << c.name;
    EXPECT_EQ(arrays.comment_count, c.counts[2]) << c.name;
    EXPECT_EQ(arrays.string_count, c.counts[3]) << c.name;
  }
}

}  // namespace
}  // namespace zelk
