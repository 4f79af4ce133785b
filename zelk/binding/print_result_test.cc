// "printSource" against a stand-in Node.js: the print result's layout, the
// parse diagnostics ahead of the printer's, and the failure paths.
#include "zelk/binding/result_buffers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zelk/binding/arena_pool.h"
#include "zelk/binding/callbacks.h"
#include "zelk/testing/fake_node.h"
#include "zelk/testing/tree_builder.h"
#include "zelk/tree/options.h"

namespace zelk {
namespace {

using testing::fakeNapi;
using testing::FakeNode;

// Runs printSourceBody through runCall with the fake Node-API table, so a test can call it the way
// JavaScript would.
napi_value printSourceWithFake(napi_env env, napi_callback_info info) {
  return runCall(fakeNapi(), env, info, printSourceBody);
}

// A decoded print result: the raw bytes are kept for layout checks, and one message and one span
// are kept per diagnostic, in buffer order.
struct Result {
  std::string code;
  std::string mappings;
  uint32_t diagnostic_count = 0;
  std::vector<uint8_t> bytes;
  std::vector<std::string> messages;
  std::vector<Span> spans;
};

uint32_t read32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// A null value, from a call that threw, gives an empty Result; otherwise the header, code and
// mappings are read, then the diagnostics from the next 4-aligned offset.
Result readResult(napi_value value) {
  Result r;
  if (value == nullptr) return r;
  r.bytes = FakeNode::get(value)->bytes;
  uint32_t code = read32(r.bytes, 0);
  uint32_t mappings = read32(r.bytes, 4);
  r.diagnostic_count = read32(r.bytes, 8);
  r.code.assign(reinterpret_cast<const char*>(r.bytes.data()) + 12, code);
  r.mappings.assign(reinterpret_cast<const char*>(r.bytes.data()) + 12 + code, mappings);
  // This is the writer's rounding: code 3 with no mappings starts the diagnostics at 16.
  size_t at = (12 + code + mappings + 3) & ~size_t{3};
  for (uint32_t i = 0; i < r.diagnostic_count; ++i) {
    // Each diagnostic is one byte, the span's start and end, a message length, then the message
    // bytes.
    Span span{read32(r.bytes, at + 1), read32(r.bytes, at + 5)};
    uint32_t length = read32(r.bytes, at + 9);
    r.messages.emplace_back(reinterpret_cast<const char*>(r.bytes.data()) + at + 13, length);
    r.spans.push_back(span);
    at += 13 + length;
    // A flag byte follows; when it is set, a u32 length and that many bytes come next.
    bool hint = r.bytes[at++] != 0;
    if (hint) at += 4 + read32(r.bytes, at);
    // A label count comes last; each label is two u32s, then a u32 text length, then the text.
    uint32_t labels = read32(r.bytes, at);
    at += 4;
    for (uint32_t l = 0; l < labels; ++l) at += 12 + read32(r.bytes, at + 8);
  }
  // Walking every diagnostic must land exactly on the buffer's end, so a size the writer
  // mismeasured shows up here.
  EXPECT_EQ(at, r.bytes.size()) << "the diagnostics end the buffer";
  return r;
}

// Passes the source and both option words as JavaScript values, the words as numbers.
Result call(FakeNode& node, std::u16string source, double parse_word, double print_word) {
  return readResult(
      node.call(printSourceWithFake, {node.string(source), node.number(parse_word), node.number(print_word)}));
}

// A tree no parse makes: a parse diagnostic, and a statement nested past the
// printer's limit (a parsed one never is: the parser stops far earlier).
constexpr std::string_view kDeepSource = "'\xc3\xa9\xf0\x9f\x98\x80'; x";
constexpr uint32_t kDeepChain = 3000;

// Builds the tree by hand: an identifier at bytes 10 to 11, wrapped kDeepChain times in `!`,
// inside one expression statement of a program, plus one parse diagnostic at byte 11.
ErrorCode printDeepTreeBody(CallContext& ctx, Arena& arena, napi_callback_info) {
  testing::TreeBuilder b(kDeepSource);
  NodeIndex inner = b.identifier(NodeKind::identifier_reference, 10, 11);
  for (uint32_t i = 0; i < kDeepChain; ++i) {
    Node n = makeNode(NodeKind::unary_expression);
    fields::unary_expression::argument.set(n, inner);
    fields::unary_expression::operator_.set(n, UnaryOperator::bang);
    inner = b.add(n, Span{10, 11});
  }
  Node statement = makeNode(NodeKind::expression_statement);
  fields::expression_statement::expression.set(statement, inner);
  Node program = makeNode(NodeKind::program);
  fields::program::statements.set(program, b.list({b.add(statement)}));
  b.tree().root = b.add(program);
  Diagnostic d{};
  d.message = "Expected an expression, but found end of file";
  d.span = {11, 11};
  EXPECT_EQ(appendDiagnostic(b.tree().diagnostics, b.tree().arena, d), ErrorCode::none);
  PrintOptions options;
  options.minify_whitespace = true;
  // Calls the PrintOptions overload directly, so no options word is decoded.
  return printTreeToBuffer(ctx, arena, b.tree(), options);
}

napi_value printDeepTreeWithFake(napi_env env, napi_callback_info info) {
  return runCall(fakeNapi(), env, info, printDeepTreeBody);
}

TEST(PrintSourceCall, ResultLayout) {
  FakeNode node;
  // An empty source gives only the header, three zero counts, with no text, padding or
  // diagnostics.
  Result empty = call(node, u"", 0, 0);
  EXPECT_EQ(empty.bytes, std::vector<uint8_t>(12, 0));

  Result minified = call(node, u"a;b", 0, 4);
  EXPECT_EQ(minified.code, "a;b");
  EXPECT_EQ(minified.bytes.size(), 16u);  // 3 bytes of text, 1 of padding
  EXPECT_EQ(minified.bytes[15], 0);
  // With print word 0, the same source prints as two statements on separate lines.
  EXPECT_EQ(call(node, u"a;b", 0, 0).code, "a;\nb;");

  Result mapped = call(node, u"a;b", 0, 12);
  EXPECT_EQ(mapped.code, "a;b");
  EXPECT_EQ(mapped.mappings, "AAAA,EAAE");
  EXPECT_EQ(mapped.bytes.size(), 24u);  // 3 + 9 bytes: already a multiple of 4
  // Print word 8 gives the same two segments as word 12, separated by ';' instead of ','.
  EXPECT_EQ(call(node, u"a;b", 0, 8).mappings, "AAAA;AAAE");

  // 4 bytes of text: no padding.
  EXPECT_EQ(call(node, u"ab;c", 0, 4).bytes.size(), 16u);

  EXPECT_EQ(call(node, u"/*! keep */ /* drop */ // drop\nx", 0x80, 4 | 128).code, "/*! keep */\nx");
  // None of the calls above threw.
  EXPECT_TRUE(node.thrown.empty());
}

TEST(PrintSourceCall, ParseDiagnosticsComeFirst) {
  FakeNode node;
  // "a +" does not parse; the printed code is empty and only the parse diagnostic comes back.
  Result r = call(node, u"a +", 0, 0);
  EXPECT_EQ(r.code, "");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "Expected an expression, but found end of file");

  // A tree nested too deeply to parse is an empty program: its diagnostic
  // tells the caller so.
  std::u16string deep(1000, u'(');
  Result too_deep = call(node, deep, 0, 0);
  EXPECT_EQ(too_deep.code, "");
  ASSERT_EQ(too_deep.messages.size(), 1u);
  EXPECT_EQ(too_deep.messages[0], "Code is nested too deeply to parse");

  // Parse diagnostics, then the printer's, positions in UTF-16 units.
  Result both = readResult(node.call(printDeepTreeWithFake, {}));
  ASSERT_EQ(both.messages.size(), 2u);
  EXPECT_EQ(both.messages[0], "Expected an expression, but found end of file");
  EXPECT_EQ(both.spans[0].start, 8u);  // 11 bytes into the source
  EXPECT_EQ(both.messages[1], "Code is nested too deeply to print");
  EXPECT_EQ(both.spans[1].start, 7u);  // 10 bytes
}

// Each case gets a fresh fake node and checks the single error thrown, how many ArrayBuffers were
// requested and that the arena went back to the pool.
TEST(PrintSourceCall, Failures) {
  struct Case {
    const char* name;
    std::vector<double> words;
    napi_status arraybuffer_status;
    bool null_data;
    std::string thrown;
    int buffers;
  };
  // The first four cases fail before any buffer is requested; the last two fail at the one buffer
  // request, one refused by Node-API and one given no data.
  const Case cases[] = {
      {"comment mode 5", {0, print_option::comment_mode.with(5)}, napi_ok, false, "zelk: the tree is malformed", 0},
      {"comment mode 7", {0, print_option::comment_mode.with(7)}, napi_ok, false, "zelk: the tree is malformed", 0},
      {"bad parse options", {parse_option::source_type.with(3), 0}, napi_ok, false, "zelk: the tree is malformed", 0},
      {"missing print options", {0}, napi_ok, false, "zelk: a Node-API call failed", 0},
      {"buffer refused", {0, 0}, napi_generic_failure, false, "zelk: a Node-API call failed", 1},
      {"buffer without memory", {0, 0}, napi_ok, true, "zelk: out of memory", 1},
  };
  for (const Case& c : cases) {
    FakeNode node;
    node.arraybuffer_status = c.arraybuffer_status;
    node.arraybuffer_null_data = c.null_data;
    uint32_t pooled = g_arena_pool.count;
    std::vector<napi_value> args = {node.string(u"a")};
    for (double w : c.words) args.push_back(node.number(w));
    // Every failing call returns null.
    EXPECT_EQ(node.call(printSourceWithFake, args), nullptr) << c.name;
    EXPECT_EQ(node.thrown, std::vector<std::string>{c.thrown}) << c.name;
    EXPECT_EQ(node.arraybuffer_calls, c.buffers) << c.name;
    // The arena is back in the pool after each call: the count is unchanged, or 1 when the pool
    // started empty.
    EXPECT_EQ(g_arena_pool.count, pooled == 0 ? 1u : pooled) << c.name;
  }
}

}  // namespace
}  // namespace zelk
