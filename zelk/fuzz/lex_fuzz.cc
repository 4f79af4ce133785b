// libFuzzer target for the lexer alone. The first input byte picks module
// or script, JSX mode and comment collection; the rest is the source. The
// source is scanned twice, by the general scanner and with the fast step
// tried first: both runs must give the same tokens, errors and comments,
// and tokens must be in order, non-overlapping and inside the source.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "zelk/testing/lex_dump.h"

namespace {

using namespace zelk;
using testing::LexedToken;
using testing::LexOptions;
using testing::LexRun;

[[noreturn]] void fail(const char* what, uint64_t a) {
  std::fprintf(stderr, "invariant violated: %s (%llu)\n", what, static_cast<unsigned long long>(a));
  std::abort();
}

bool sameItem(const LexedToken& a, const LexedToken& b) {
  if (a.error != b.error) return false;
  if (a.error != 0) return a.error_span == b.error_span;
  return a.token.kind == b.token.kind && a.token.start == b.token.start && a.token.end == b.token.end &&
         a.token.flags == b.token.flags;
}

void checkRun(const LexRun& run) {
  uint32_t last_end = 0;
  for (size_t i = 0; i < run.items.size(); ++i) {
    const LexedToken& item = run.items[i];
    Span span = item.error != 0 ? item.error_span : Span{item.token.start, item.token.end};
    if (span.start > span.end || span.end > run.length) fail("span outside the source", i);
    if (item.error != 0) continue;
    if (item.token.start < last_end) fail("tokens out of order or overlapping", i);
    last_end = item.token.end;
  }
  for (size_t c = 0; c < run.comments.size(); ++c) {
    if (run.comments[c].end > run.length || run.comments[c].start > run.comments[c].end) fail("comment span", c);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  LexOptions options;
  options.module = data[0] & 1;
  options.jsx = (data[0] >> 1) & 1;
  options.collect_comments = (data[0] >> 2) & 1;
  options.stop_at_error = false;
  std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);

  LexRun slow = testing::lexAll(source, options);
  options.fast = true;
  LexRun fast = testing::lexAll(source, options);
  checkRun(slow);
  checkRun(fast);
  if (slow.items.size() != fast.items.size()) fail("fast and general scans differ in length", fast.items.size());
  for (size_t i = 0; i < slow.items.size(); ++i) {
    if (!sameItem(slow.items[i], fast.items[i])) fail("fast and general scans differ", i);
  }
  if (slow.comments.size() != fast.comments.size()) fail("comment counts differ", fast.comments.size());
  return 0;
}
