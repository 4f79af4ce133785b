// The call frame against a stand-in Node.js: registration, arguments, the
// thrown messages and the result buffer's guards.
#include "zelk/binding/frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zelk/binding/arena_pool.h"
#include "zelk/testing/fake_node.h"

namespace zelk {
namespace {

using testing::fakeNapi;
using testing::FakeNode;
using testing::FakeValue;

// A callback for the registration tests, which only need one function pointer per name; nothing
// here calls it.
napi_value noop(napi_env, napi_callback_info) { return nullptr; }

// The same five names, in the same order, as the kFunctions table in module.cc.
constexpr JsFunction kFive[] = {
    {"parse", noop}, {"analyze", noop}, {"printSource", noop}, {"printTree", noop}, {"analyzeTree", noop},
};

// The order test compares this list, so it relies on FakeNode keeping properties in the order they
// were set.
std::vector<std::string> propertyNames(napi_value object) {
  std::vector<std::string> names;
  for (auto& [name, value] : FakeNode::get(object)->properties) names.push_back(name);
  return names;
}

TEST(Registration, SetsTheFunctionsInOrder) {
  FakeNode node;
  napi_value exports = node.object();
  // On success registerFunctions returns the exports object it was given.
  EXPECT_EQ(registerFunctions(fakeNapi(), node.env(), exports, kFive, 5), exports);
  EXPECT_EQ(propertyNames(exports),
            (std::vector<std::string>{"parse", "analyze", "printSource", "printTree", "analyzeTree"}));
}

TEST(Registration, StopsAtTheFirstFailedCallWithoutThrowing) {
  struct Case {
    int fail_create;
    int fail_set;
    size_t functions_set;
  };
  // The counters are 0-based and -1 never fails. {3, -1, 3}: the fourth create_function fails
  // after three functions were created and set. {-1, 4, 4}: the fifth set_named_property fails
  // after four were set. Every case returns null and throws nothing.
  const Case cases[] = {{0, -1, 0}, {3, -1, 3}, {-1, 0, 0}, {-1, 4, 4}};
  for (const Case& c : cases) {
    FakeNode node;
    node.fail_create_function_at = c.fail_create;
    node.fail_set_property_at = c.fail_set;
    napi_value exports = node.object();
    EXPECT_EQ(registerFunctions(fakeNapi(), node.env(), exports, kFive, 5), nullptr);
    EXPECT_EQ(propertyNames(exports).size(), c.functions_set);
    EXPECT_TRUE(node.thrown.empty());
  }
}

// Reads (string, word) and returns the UTF-8 text, then the word, in a buffer.
ErrorCode echoBody(CallContext& ctx, Arena& arena, napi_callback_info info) {
  // Each step runs only while e is still none, so the first failing step's code is the one
  // returned. The result is the UTF-8 bytes followed by the word's 4 bytes in host byte order.
  napi_value argv[2];
  const char* text;
  uint32_t length, word;
  ErrorCode e = getArgs(ctx, info, 2, argv);
  if (e == ErrorCode::none) e = readStringArg(arena, ctx, argv[0], &text, &length);
  if (e == ErrorCode::none) e = readWordArg(ctx, argv[1], &word);
  if (e != ErrorCode::none) return e;
  uint8_t* data;
  // The size is widened before adding 4, so a length near UINT32_MAX cannot wrap to a small
  // buffer.
  e = createResultBuffer(ctx, uint64_t{length} + 4, &data);
  if (e != ErrorCode::none) return e;
  std::memcpy(data, text, length);
  std::memcpy(data + length, &word, 4);
  return ErrorCode::none;
}

// Wraps echoBody the way module.cc wraps each body, but through the fakeNapi table.
napi_value echoCallback(napi_env env, napi_callback_info info) { return runCall(fakeNapi(), env, info, echoBody); }

TEST(CallFrame, ArgumentsAndTheirFailures) {
  struct Case {
    const char* name;
    std::vector<int> args;  // 0: string "a\uD800", 1: number 0x1003, 2: undefined
    std::string thrown;     // empty: success
  };
  // Extra arguments are ignored because getArgs reads only the first two. Too few arguments and
  // wrong types all end in the napi_failed message, since the string and number reads fail as
  // Node-API calls.
  const Case cases[] = {
      {"two arguments", {0, 1}, ""},
      {"extra arguments ignored", {0, 1, 1}, ""},
      {"one argument", {0}, "zelk: a Node-API call failed"},
      {"no argument", {}, "zelk: a Node-API call failed"},
      {"source not a string", {1, 1}, "zelk: a Node-API call failed"},
      {"word not a number", {0, 0}, "zelk: a Node-API call failed"},
      {"word undefined", {0, 2}, "zelk: a Node-API call failed"},
  };
  for (const Case& c : cases) {
    FakeNode node;
    std::vector<napi_value> argv;
    for (int a : c.args) {
      // Code 0 is "a" followed by a lone high surrogate. That surrogate becomes U+FFFD (EF BF BD),
      // so the text is 4 UTF-8 bytes.
      argv.push_back(a == 0   ? node.string(std::u16string{u'a', char16_t(0xD800)})
                     : a == 1 ? node.number(0x1003)
                              : node.value(FakeValue{}));
    }
    napi_value result = node.call(echoCallback, argv);
    if (c.thrown.empty()) {
      ASSERT_NE(result, nullptr) << c.name;
      EXPECT_TRUE(node.thrown.empty()) << c.name;
      const auto& bytes = FakeNode::get(result)->bytes;
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "a\xEF\xBF\xBD") << c.name;
      // The word 0x1003 is copied with memcpy, so on a little-endian host its first bytes are 03
      // then 10.
      EXPECT_EQ(bytes[4], 0x03);
      EXPECT_EQ(bytes[5], 0x10);
    } else {
      EXPECT_EQ(result, nullptr) << c.name;
      // A failed call throws exactly one message and returns null.
      EXPECT_EQ(node.thrown, std::vector<std::string>{c.thrown}) << c.name;
    }
  }
}

TEST(CallFrame, AStringTooLongToCopyIsOutOfMemory) {
  // Each claimed length is too large for the string to be copied. The call must end with the
  // out-of-memory message, not the Node-API one.
  for (size_t claimed : {SIZE_MAX / 2, SIZE_MAX - 1, size_t{1} << 62}) {
    FakeNode node;
    FakeValue huge;
    huge.kind = FakeValue::is_string;
    huge.claimed_length = claimed;
    EXPECT_EQ(node.call(echoCallback, {node.value(huge), node.number(0)}), nullptr);
    EXPECT_EQ(node.thrown, std::vector<std::string>{"zelk: out of memory"}) << claimed;
  }
}

TEST(CallFrame, TheUtf16CopyOfTheSourceIsGivenBackForWhatFollows) {
  // What the call allocates next starts where the UTF-16 copy lay, so that
  // the copy adds nothing to the call's peak.
  for (const std::u16string& source : {std::u16string(u"let x = 1;"), std::u16string(u"caf\u00E9 \u4E16\u754C \U0001F600")}) {
    FakeNode node;
    // A bare CallContext with no result and a heap arena let readStringArg be called without
    // runCall.
    CallContext ctx{&fakeNapi(), node.env(), nullptr};
    Arena arena(heapAllocator());
    const char* text = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(readStringArg(arena, ctx, node.string(source), &text, &length), ErrorCode::none);
    const char* next = static_cast<const char*>(arena.alloc(1, 2));
    // The next allocation lands 3 bytes per UTF-16 unit past text. For the 10 units of "let x =
    // 1;" that is text + 30, although the UTF-8 text itself is only 10 bytes long.
    EXPECT_EQ(next, text + 3 * source.size());
    arena.release();
  }
}

TEST(CallFrame, EveryCallGivesItsArenaBack) {
  FakeNode node;
  (void)node.call(echoCallback, {node.string(u"x"), node.number(0)});
  // After a successful call the pool holds at least one arena again.
  uint32_t after_success = g_arena_pool.count;
  EXPECT_GE(after_success, 1u);
  (void)node.call(echoCallback, {});
  // A call that fails in getArgs still returns its arena, so the pool count is unchanged.
  EXPECT_EQ(g_arena_pool.count, after_success);
}

TEST(ResultBuffer, GuardsBeforeAndAfterNodeApi) {
  struct Case {
    uint64_t size;
    napi_status status;
    bool null_data;
    ErrorCode expected;
    int calls;
  };
  // Sizes above 0xFFFFFFFF fail with zero create_arraybuffer calls. A failing status maps to
  // napi_failed, and an ok status with null data maps to out_of_memory. ctx.result is set only on
  // success.
  const Case cases[] = {
      {84, napi_ok, false, ErrorCode::none, 1},
      // Node.js aborts the process on a buffer it cannot allocate: too large
      // is refused before it is asked.
      {0x100000000ull, napi_ok, false, ErrorCode::out_of_memory, 0},
      {~0ull, napi_ok, false, ErrorCode::out_of_memory, 0},
      {84, napi_generic_failure, false, ErrorCode::napi_failed, 1},
      {84, napi_ok, true, ErrorCode::out_of_memory, 1},
  };
  for (const Case& c : cases) {
    FakeNode node;
    node.arraybuffer_status = c.status;
    node.arraybuffer_null_data = c.null_data;
    CallContext ctx{&fakeNapi(), node.env(), nullptr};
    uint8_t* data = nullptr;
    EXPECT_EQ(createResultBuffer(ctx, c.size, &data), c.expected) << c.size;
    EXPECT_EQ(node.arraybuffer_calls, c.calls) << c.size;
    EXPECT_EQ(ctx.result != nullptr, c.expected == ErrorCode::none) << c.size;
  }
}

TEST(ErrorMessages, OnePerThrownCode) {
  EXPECT_STREQ(errorMessage(ErrorCode::malformed), "zelk: the tree is malformed");
  EXPECT_STREQ(errorMessage(ErrorCode::out_of_memory), "zelk: out of memory");
  EXPECT_STREQ(errorMessage(ErrorCode::napi_failed), "zelk: a Node-API call failed");
}

}  // namespace
}  // namespace zelk
