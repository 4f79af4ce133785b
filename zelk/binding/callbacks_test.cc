// "parse" against a stand-in Node.js: the failure paths
// of the result buffer that a real Node.js cannot be made to take; the
// bytes of "parse" and "analyze" results on differently dirtied memory.
#include "zelk/binding/callbacks.h"

#include <alloca.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "zelk/binding/arena_pool.h"
#include "zelk/testing/fake_node.h"
#include "zelk/tree/options.h"

namespace zelk {
namespace {

using testing::fakeNapi;
using testing::FakeNode;
using testing::FakeValue;

napi_value parseWithFake(napi_env env, napi_callback_info info) { return runCall(fakeNapi(), env, info, parseBody); }

// A program whose result takes the Buffer path (64 KiB or more).
std::u16string largeProgram() {
  std::u16string source;
  for (int i = 0; i < 2000; ++i) source += u"x;\n";
  return source;
}

TEST(ParseCall, ResultBufferAndItsFailures) {
  // A large result is the ArrayBuffer under a Node.js Buffer; a refused or
  // pooled Buffer, or a small result, gives a cleared ArrayBuffer.
  struct Case {
    const char* name;
    bool small;
    napi_status buffer_status;
    bool pooled;
    napi_status arraybuffer_status;
    bool null_data;
    uint32_t word;
    std::string thrown;
    int buffer_calls, arraybuffer_calls;
  };
  const Case cases[] = {
      {"success", false, napi_ok, false, napi_ok, false, 0, "", 1, 0},
      {"small result", true, napi_ok, false, napi_ok, false, 0, "", 0, 1},
      {"Buffer refused", false, napi_generic_failure, false, napi_ok, false, 0, "", 1, 1},
      {"pooled Buffer", false, napi_ok, true, napi_ok, false, 0, "", 1, 1},
      {"both refused", false, napi_generic_failure, false, napi_generic_failure, false, 0,
       "zelk: a Node-API call failed", 1, 1},
      {"cleared buffer without memory", false, napi_generic_failure, false, napi_ok, true, 0, "zelk: out of memory", 1,
       1},
      {"bad options: nothing parsed, no buffer", false, napi_ok, false, napi_ok, false,
       parse_option::source_type.with(3), "zelk: the tree is malformed", 0, 0},
  };
  size_t large_size = 0;
  for (const Case& c : cases) {
    FakeNode node;
    node.buffer_status = c.buffer_status;
    node.buffer_pooled = c.pooled;
    node.arraybuffer_status = c.arraybuffer_status;
    node.arraybuffer_null_data = c.null_data;
    uint32_t pooled = g_arena_pool.count;
    napi_value result = node.call(parseWithFake, {node.string(c.small ? u"" : largeProgram()), node.number(c.word)});
    if (c.thrown.empty()) {
      ASSERT_NE(result, nullptr) << c.name;
      EXPECT_EQ(FakeNode::get(result)->kind, FakeValue::is_arraybuffer) << c.name;
      size_t size = FakeNode::get(result)->bytes.size();
      if (c.small) {
        EXPECT_EQ(size, 84u) << c.name;
      } else {
        EXPECT_GE(size, kUnfilledResultMin) << c.name;
        if (large_size == 0) large_size = size;
        EXPECT_EQ(size, large_size) << c.name;
      }
      EXPECT_TRUE(node.thrown.empty());
    } else {
      EXPECT_EQ(result, nullptr) << c.name;
      EXPECT_EQ(node.thrown, std::vector<std::string>{c.thrown}) << c.name;
    }
    EXPECT_EQ(node.buffer_calls, c.buffer_calls) << c.name;
    EXPECT_EQ(node.arraybuffer_calls, c.arraybuffer_calls) << c.name;
    // The arena went back to the pool (a fresh one was made if it was empty).
    EXPECT_EQ(g_arena_pool.count, pooled == 0 ? 1u : pooled) << c.name;
  }
}

// A record the writer builds on the stack and leaves partly unwritten takes
// the rest from what the stack held: often part of a pointer into the
// stack, the same from call to call on one thread. So each of two calls
// runs on a thread of its own, on a stack of its own filled with a pattern
// of its own, placed (and the call run at a depth) such that every byte of
// a pointer into one differs from the other's.
class OwnStack {
 public:
  static constexpr size_t kSize = size_t{2} << 20;
  OwnStack(uintptr_t near, size_t depth) : depth_(depth) {
    void* p = mmap(reinterpret_cast<void*>(near), kSize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : p;
  }
  ~OwnStack() {
    if (base_ != nullptr) munmap(base_, kSize);
  }
  OwnStack(const OwnStack&) = delete;
  OwnStack& operator=(const OwnStack&) = delete;
  bool mapped() const { return base_ != nullptr; }

  /// node.call(callback, arguments) on this stack, filled with `fill`
  /// first; nullptr when no thread could be started on it.
  napi_value call(uint8_t fill, FakeNode& node, napi_callback callback, std::vector<napi_value> arguments) {
    std::memset(base_, fill, kSize);
    struct Call {
      FakeNode* node;
      napi_callback callback;
      std::vector<napi_value> arguments;
      size_t depth;
      napi_value result = nullptr;
    } call{&node, callback, std::move(arguments), depth_};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    bool placed = pthread_attr_setstack(&attr, base_, kSize) == 0;
    pthread_t thread;
    auto body = [](void* data) -> void* {
      auto* c = static_cast<Call*>(data);
      void* gap = alloca(c->depth);
      asm volatile("" : : "r"(gap) : "memory");
      c->result = c->node->call(c->callback, std::move(c->arguments));
      return nullptr;
    };
    bool started = placed && pthread_create(&thread, &attr, body, &call) == 0;
    if (started) pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return call.result;
  }

 private:
  void* base_ = nullptr;
  size_t depth_;
};

napi_value analyzeWithFake(napi_env env, napi_callback_info info) {
  return runCall(fakeNapi(), env, info, analyzeBody);
}

// Node.js does not clear the memory of a large "parse" result: every byte
// must come from the writer, or the caller would read what the memory held
// before. Nor may any result, cleared or not, carry stale bytes of the call:
// they would differ from call to call and thread to thread. Two calls on
// memory filled differently (the result and the stack, each at an address
// of its own) must give the same bytes.
TEST(ParseCall, EveryByteOfTheResultIsWritten) {
  const std::u16string sources[] = {
      u"",
      u"#!/usr/bin/env node\n// a line\nlet a = 'x\\u0041y', b = /* c */ `t\\n${a}`; /* after */",
      u"f(a, [b, { c }] /* in */) // end",
      u"let \u00e9t\u00e9 = '\u2028\U0001F600'; x = \"\\u00e9\\uD800\"",  // non-ASCII and escapes
      u"if (a { b(; ] )",                                                 // diagnostics with hints and labels
      u"const x = <a b=\"&amp;\">t {y} &hellip;</a>;",
      u"interface I<T> extends J { m?(x: T): void } enum E { A = 1 }",
      u"import d, { e as f } from \"m\"; export { d as g, f }; export * as h from \"n\";",  // module records
  };
  using namespace parse_option;
  const uint32_t module = source_type.with(SourceType::module);
  const uint32_t every_flag =
      keep_parentheses.with(true) | run_checks.with(true) | attach_comments.with(true) | collect_tokens.with(true);
  const uint32_t words[] = {
      0,
      source_type.with(SourceType::commonjs),
      module | attach_comments.with(true),
      source_type.with(SourceType::commonjs) | collect_tokens.with(true),
      module | language.with(Language::jsx) | every_flag,
      module | language.with(Language::tsx) | every_flag,
      module | language.with(Language::ts) | attach_comments.with(true) | collect_tokens.with(true)};
  struct Call {
    const char* name;
    napi_callback callback;
    bool unfilled;  // the Buffer path
  };
  const Call calls[] = {{"parse", parseWithFake, true}, {"analyze", analyzeWithFake, false}};
  OwnStack stacks[2] = {{0x1000'0000'0000, 16}, {0x2011'0101'0000, 16 + 0x1110}};
  ASSERT_TRUE(stacks[0].mapped() && stacks[1].mapped());
  for (const Call& call : calls) {
    for (const std::u16string& source : sources) {
      for (uint32_t word : words) {
        std::vector<uint8_t> results[2];
        for (int k = 0; k < 2; ++k) {
          FakeNode node;
          node.buffer_fill = k == 0 ? 0x00 : 0xFF;
          node.arraybuffer_fill = node.buffer_fill;
          // Enough statements beside it for a result that takes the Buffer path
          // (after a hashbang, before anything else: recovery may skip the rest).
          std::u16string text = source.starts_with(u"#!") ? source + u"\n" + largeProgram() : largeProgram() + source;
          std::vector<napi_value> arguments{node.string(text), node.number(word)};
          napi_value result = stacks[k].call(node.buffer_fill, node, call.callback, std::move(arguments));
          ASSERT_NE(result, nullptr) << call.name << ", word " << word;
          ASSERT_EQ(node.buffer_calls, call.unfilled ? 1 : 0)
              << call.name << ", word " << word << ", source of " << source.size() << " units";
          ASSERT_EQ(node.arraybuffer_calls, call.unfilled ? 0 : 1) << call.name;
          results[k] = FakeNode::get(result)->bytes;
        }
        ASSERT_EQ(results[0].size(), results[1].size());
        auto first_difference =
            static_cast<size_t>(std::mismatch(results[0].begin(), results[0].end(), results[1].begin()).first -
                                results[0].begin());
        EXPECT_EQ(first_difference, results[0].size())
            << call.name << ", word " << word << ", source of " << source.size() << " units";
      }
    }
  }
}

}  // namespace
}  // namespace zelk
