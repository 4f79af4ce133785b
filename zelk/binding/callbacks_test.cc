// "parse" against a stand-in Node.js: the options word and the failure paths
// of the result buffer that a real Node.js cannot be made to take.
#include "zelk/binding/callbacks.h"

#include <gtest/gtest.h>

#include <string>

#include "zelk/binding/arena_pool.h"
#include "zelk/testing/fake_node.h"

namespace zelk {
namespace {

using testing::fakeNapi;
using testing::FakeNode;

TEST(ParseOptionsWord, Decoding) {
  struct Case {
    uint32_t word;
    ErrorCode error;
    uint8_t source_type, language, keep_parentheses, comment_mode, collect_tokens;
  };
  const Case cases[] = {
      {0, ErrorCode::none, 0, 0, 0, 1, 0},
      {0x1000, ErrorCode::none, 0, 0, 0, 1, 0},
      {0xFFFFFE00, ErrorCode::none, 0, 0, 0, 1, 0},
      {1 | (4 << 2), ErrorCode::none, 1, 4, 0, 1, 0},
      {2 | (3 << 2) | (1 << 5) | (1 << 6) | (1 << 7) | (1 << 8), ErrorCode::none, 2, 3, 1, 2, 1},
      {3, ErrorCode::malformed, 0, 0, 0, 0, 0},
      {5 << 2, ErrorCode::malformed, 0, 0, 0, 0, 0},
      {7 << 2, ErrorCode::malformed, 0, 0, 0, 0, 0},
      {3 | (7 << 2), ErrorCode::malformed, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ParseOptions o;
    ASSERT_EQ(decodeParseOptions(c.word, &o), c.error) << c.word;
    if (c.error != ErrorCode::none) continue;
    EXPECT_EQ(o.nesting_limit, 256u);
    EXPECT_EQ(o.source_type, c.source_type) << c.word;
    EXPECT_EQ(o.language, c.language) << c.word;
    EXPECT_EQ(o.keep_parentheses, c.keep_parentheses) << c.word;
    EXPECT_EQ(o.comment_mode, c.comment_mode) << c.word;
    EXPECT_EQ(o.collect_tokens, c.collect_tokens) << c.word;
  }
}

napi_value parseWithFake(napi_env env, napi_callback_info info) { return runCall(fakeNapi(), env, info, parseBody); }

TEST(ParseCall, ResultBufferAndItsFailures) {
  struct Case {
    const char* name;
    napi_status arraybuffer_status;
    bool null_data;
    uint32_t word;
    std::string thrown;
  };
  const Case cases[] = {
      {"success", napi_ok, false, 0, ""},
      {"buffer refused", napi_generic_failure, false, 0, "zelk: a Node-API call failed"},
      {"buffer without memory", napi_ok, true, 0, "zelk: out of memory"},
      {"bad options: nothing parsed, no buffer", napi_ok, false, 3, "zelk: the tree is malformed"},
  };
  for (const Case& c : cases) {
    FakeNode node;
    node.arraybuffer_status = c.arraybuffer_status;
    node.arraybuffer_null_data = c.null_data;
    uint32_t pooled = g_arena_pool.count;
    napi_value result = node.call(parseWithFake, {node.string(u""), node.number(c.word)});
    if (c.thrown.empty()) {
      ASSERT_NE(result, nullptr) << c.name;
      EXPECT_EQ(FakeNode::get(result)->bytes.size(), 84u);
      EXPECT_TRUE(node.thrown.empty());
    } else {
      EXPECT_EQ(result, nullptr) << c.name;
      EXPECT_EQ(node.thrown, std::vector<std::string>{c.thrown}) << c.name;
    }
    EXPECT_EQ(node.arraybuffer_calls, c.word == 3 ? 0 : 1) << c.name;
    // The arena went back to the pool (a fresh one was made if it was empty).
    EXPECT_EQ(g_arena_pool.count, pooled == 0 ? 1u : pooled) << c.name;
  }
}

}  // namespace
}  // namespace zelk
