// Differential tests of the scanner: over real code and generated edge cases
// the tokens, errors and comments must not depend on the fast path, on the
// 80-byte margin (source padded by 100 spaces), on where the 64-byte
// identifier windows fall, or on comment collection.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "zelk/lexer/simd.h"
#include "zelk/testing/lex_dump.h"

namespace zelk {
namespace {

using testing::LexedToken;
using testing::LexOptions;
using testing::LexRun;

// Pieces that meet every branch of the scanner and the fast steps.
const char* const kFragments[] = {
    "a",
    "b1",
    "$",
    "_x",
    "if",
    "else",
    "instanceof",
    "constructor",
    "abcdefghijkl",
    "\\u0069f",
    "\\u{61}wait",
    "a\\u0062",
    "caf\xC3\xA9",
    "\xC3\xA9",
    "#priv",
    "#",
    " ",
    "  ",
    "\t",
    "\v",
    "\n",
    "\r\n",
    "\r",
    "\n\n  \n",
    "\xE2\x80\xA8",
    "\xE2\x80\xA9",
    "\xC2\xA0",
    "\xEF\xBB\xBF",
    "\xE2\x98\x83",
    "\xFF",
    "\xC3",
    "// line\n",
    "//",
    "/* block */",
    "/*\n*/",
    "/**/",
    "/***/",
    "/*",
    "<!--",
    "-->",
    "--",
    "-",
    "->",
    "<",
    "<!",
    "!",
    "=",
    "==",
    "===",
    "=>",
    ">",
    ">>",
    ">>>=",
    "?",
    "?\?=",
    "?.",
    "?.5",
    ".",
    "..",
    "...",
    ".5",
    "0",
    "00",
    "07",
    "08",
    "09.5",
    "0x1F",
    "0x",
    "0b2",
    "0o",
    "1_000",
    "1__0",
    "1_",
    "1e",
    "1e+5",
    "1e5n",
    "1.5n",
    "12n",
    "3in",
    "12345678901234567890123456789012",
    "1234567890123456789012345678901234",
    "'str'",
    "\"dq\"",
    "'a\\nb'",
    "'a\\\nb'",
    "'unterminated",
    "\"\\uD83D\\uDE00\"",
    "\"\\uD83D\"",
    "'\\x4'",
    "'\\08'",
    "`t`",
    "`a${",
    "}",
    "`\\u{zz}`",
    "`x\r\ny`",
    "`",
    "(",
    ")",
    "[",
    "]",
    "{",
    ";",
    ",",
    ":",
    "@",
    "~",
    "+",
    "++",
    "+=",
    "*",
    "**=",
    "%",
    "^",
    "|",
    "||=",
    "&&",
    "\\",
    "\\x",
    "\x01",
    "\x7F",
};

// Joins `pieces` random fragments, each followed by a space (k == 0), a newline (k == 1) or
// nothing (k from 2 to 5), so about two fragments in three run straight into the next one and form
// mixed tokens. When `pieces` is a multiple of 3 a run of 70 to 119 'q's is added; for example, 3
// pieces give 73 of them, then " z".
std::string generatedSource(std::mt19937& rng, size_t pieces) {
  // uniform_int_distribution includes both bounds, so the top index is the fragment count minus
  // one.
  std::uniform_int_distribution<size_t> pick(0, std::size(kFragments) - 1);
  std::uniform_int_distribution<int> sep(0, 5);
  std::string s;
  for (size_t i = 0; i < pieces; ++i) {
    s += kFragments[pick(rng)];
    int k = sep(rng);
    if (k == 0)
      s += ' ';
    else if (k == 1)
      s += '\n';
  }
  // A long identifier now and then, to cross the 64-byte windows.
  if (pieces % 3 == 0) s += " " + std::string(70 + pieces % 50, 'q') + " z";
  return s;
}

const char kRealCode[] = R"JS(
'use strict';
/**
 * A small module in the style of real code.
 */
import { readFile } from 'node:fs/promises';
export default class Cache extends Map {
  #hits = 0;
  static DEFAULT_SIZE = 1_024;
  constructor(size = Cache.DEFAULT_SIZE) { super(); this.size_ = size >>> 0; }
  get(key) {
    const v = super.get(key); // count hits
    if (v !== undefined) this.#hits++;
    return v ?? null;
  }
  async load(path) {
    const text = await readFile(path, "utf8");
    for (const [k, v] of Object.entries(JSON.parse(text))) this.set(k, v);
    return `${this.size} entries from ${path}\n`;
  }
}
function* range(a, b = 10, step = 1) { for (let i = a; i < b; i += step) yield i; }
const re = x => x?.y?.[0]?.(1) ?? -0x1F + 0o17 * 0b101 / 1e-3 % .5;
var legacy = 0777 + 08.5; label: while (true) { break label; }
let s = 'it\'s' + "\"q\"" + '\u00e9\x41\0' + '\uD83D\uDE00';
<!-- html comment in a script
--> also a comment at the start of a line
a = b
++c
if (a) /re/g.test(s); else x /= 2;
const big = 123456789012345678901234567890n, neg = -1, t = typeof x === 'undefined';
)JS";

// Returns kRealCode, then each example file that exists, looked up relative to the working
// directory and up to two parents, then 3000 generated sources. A file that cannot be opened is
// skipped without failing the test.
std::vector<std::string> corpus() {
  std::vector<std::string> sources;
  sources.push_back(kRealCode);
  for (const char* path : {"examples/hello.js", "examples/shapes.ts", "node_modules/typescript/lib/typescript.js"}) {
    for (const char* prefix : {"", "../", "../../"}) {
      std::ifstream in(std::string(prefix) + path, std::ios::binary);
      if (!in) continue;
      std::ostringstream ss;
      ss << in.rdbuf();
      std::string text = ss.str();
      // Keeps only the first 1 MiB (1 << 20 bytes). The cut may fall inside a token or a UTF-8
      // sequence, but every run compared sees the same bytes.
      if (text.size() > (1u << 20)) text.resize(1u << 20);  // a large slice keeps the test quick
      sources.push_back(text);
      // Stops at the first prefix that opens, so each file appears at most once.
      break;
    }
  }
  // The fixed seed gives the same generated sources on every run, so a failure can be reproduced.
  std::mt19937 rng(12345);
  // The piece count cycles from 1 to 97, so every third count also gets the long identifier.
  for (size_t i = 0; i < 3000; ++i) sources.push_back(generatedSource(rng, 1 + i % 97));
  return sources;
}

// Compares two runs item by item, adding `shift` to the offsets of `a` before comparing them with
// `b`. A count mismatch is recorded but the common items are still compared, so the first
// differing item is reported when there is one. `*why` must be empty on entry; the result is false
// whenever it ends up non-empty.
bool sameItems(const LexRun& a, const LexRun& b, uint32_t shift, std::string* why) {
  if (a.items.size() != b.items.size()) {
    *why = "item count " + std::to_string(a.items.size()) + " vs " + std::to_string(b.items.size());
  }
  size_t n = std::min(a.items.size(), b.items.size());
  for (size_t i = 0; i < n; ++i) {
    const LexedToken& x = a.items[i];
    const LexedToken& y = b.items[i];
    // An eof item counts as a success here; its offsets are never compared, only its error, kind
    // and flags.
    bool eof = x.error == 0 && x.token.kind == tok::eof;
    bool same = x.error == y.error && x.token.kind == y.token.kind && x.token.flags == y.token.flags;
    // Token offsets are checked only for successful tokens other than eof.
    if (x.error == 0 && !eof)
      same = same && x.token.start + shift == y.token.start && x.token.end + shift == y.token.end;
    // An error at the end of the source points at each source's own end.
    bool both_at_end = x.error_span.start == a.length && y.error_span.start == b.length;
    // Error spans are compared after the shift unless both point at their own source's end.
    if (x.error != 0 && !both_at_end) {
      same = same && x.error_span.start + shift == y.error_span.start && x.error_span.end + shift == y.error_span.end;
    }
    if (!same) {
      *why = "item " + std::to_string(i) + ": " + std::string(testing::tokenKindName(x.token.kind)) + "/" +
             std::to_string(x.error) + " at " + std::to_string(x.token.start) + "-" + std::to_string(x.token.end) +
             " flags " + std::to_string(x.token.flags) + " vs " + std::string(testing::tokenKindName(y.token.kind)) +
             "/" + std::to_string(y.error) + " at " + std::to_string(y.token.start) + "-" +
             std::to_string(y.token.end) + " flags " + std::to_string(y.token.flags);
      // Stops at the first mismatch; `*why` then describes both items.
      return false;
    }
  }
  // True only when no count mismatch was recorded.
  return why->empty();
}

// Equal counts, then for each comment both the full span and the text span (shifted) and the kind.
// Placement and same_line are not compared.
bool sameComments(const LexRun& a, const LexRun& b, uint32_t shift) {
  if (a.comments.size() != b.comments.size()) return false;
  for (size_t i = 0; i < a.comments.size(); ++i) {
    const Comment& x = a.comments[i];
    const Comment& y = b.comments[i];
    if (x.start + shift != y.start || x.end + shift != y.end || x.text_start + shift != y.text_start ||
        x.text_end + shift != y.text_end || x.kind != y.kind) {
      return false;
    }
  }
  return true;
}

// Each source is lexed as a script and as a module, in five ways, each compared with the slow run
// of the padded source.
TEST(LexerDifferential, FastPathPaddingAndCommentCollectionAgree) {
  std::vector<std::string> sources = corpus();
  size_t fast_tokens = 0, fast_decided = 0;
  for (const std::string& source : sources) {
    for (bool module : {false, true}) {
      LexOptions slow;
      slow.stop_at_error = false;
      slow.module = module;
      LexOptions fast = slow;
      fast.fast = true;
      LexOptions no_comments = slow;
      no_comments.collect_comments = false;
      LexOptions fast_no_comments = fast;
      fast_no_comments.collect_comments = false;

      // Padding by 100 spaces exceeds the 80-byte fast_path_margin, so the fast limit lies past
      // the last original byte and the fast steps can reach every real token.
      std::string padded = source + std::string(100, ' ');
      // Moves every offset by 100 bytes. Because 100 mod 64 is 36, it also moves where the 64-byte
      // identifier windows fall against the text.
      std::string prefixed = std::string(100, ' ') + padded;
      LexRun base = testing::lexAll(padded, slow);
      LexRun quick = testing::lexAll(padded, fast);
      // fast_decided sums the tokens the fast path decided; fast_tokens (below) sums every item of
      // the slow runs.
      fast_decided += quick.fast_tokens;
      std::string why;
      SCOPED_TRACE(::testing::PrintToString(source.substr(0, 200)));
      ASSERT_TRUE(sameItems(base, quick, 0, &why)) << "fast path: " << why;
      ASSERT_TRUE(sameComments(base, quick, 0)) << "fast path comments";
      ASSERT_TRUE(sameItems(base, testing::lexAll(padded, no_comments), 0, &why)) << "no comments: " << why;
      ASSERT_TRUE(sameItems(base, testing::lexAll(padded, fast_no_comments), 0, &why)) << "fast, no comments: " << why;
      // Without padding the fast limit falls inside the source, so the hand-off from the fast
      // steps to nextToken near the end is compared too.
      ASSERT_TRUE(sameItems(testing::lexAll(source, slow), testing::lexAll(source, fast), 0, &why))
          << "unpadded: " << why;
      LexRun shifted = testing::lexAll(prefixed, fast);
      // The leading blanks only move everything by 100 bytes (the first
      // token loses the line-start of offset 0, which only "-->" notices,
      // and a hashbang is one only at offset 0).
      if (source.find("-->") == std::string::npos && source.rfind("#!", 0) != 0) {
        // Skipped for sources containing "-->" or starting with "#!", whose meaning depends on
        // being at offset 0.
        ASSERT_TRUE(sameItems(base, shifted, 100, &why)) << "prefixed: " << why;
        ASSERT_TRUE(sameComments(base, shifted, 100)) << "prefixed comments";
      }
      fast_tokens += base.items.size();
    }
  }
  // Most tokens of the corpus come from the fast path, so the comparison
  // above is not vacuous.
  EXPECT_GT(fast_tokens, 100000u);
  // More than half of all items must have come from the fast path, or the comparisons would mostly
  // check nextToken against itself.
  EXPECT_GT(fast_decided * 2, fast_tokens) << fast_decided << " of " << fast_tokens;
  std::printf("%zu of %zu tokens decided by the fast path\n", fast_decided, fast_tokens);
}

// Every construct cut off at every length: the scanners must stop at the end
// of the source (lexAll hands them an exactly sized copy, so the sanitizer
// build sees any read past it) and agree with the fast path.
TEST(LexerDifferential, EveryPrefixOfEveryFragment) {
  std::string all;
  for (const char* f : kFragments) all += std::string(f) + "\x01" + f + "`" + f + "'" + f + "/*" + f + "\\";
  for (size_t cut = 0; cut <= all.size(); cut += 1) {
    // A window of at most 300 bytes ending at `cut`. For example, cut 250 takes bytes 0-250, and
    // cut 1000 takes bytes 700-1000.
    std::string source = all.substr(cut > 300 ? cut - 300 : 0, cut > 300 ? 300 : cut);
    LexOptions slow;
    slow.stop_at_error = false;
    LexOptions fast = slow;
    fast.fast = true;
    std::string why;
    ASSERT_TRUE(sameItems(testing::lexAll(source, slow), testing::lexAll(source, fast), 0, &why)) << cut << ": " << why;
  }
}

// The 256 bytes in order, so byte k holds value k. Each 64-byte window is checked against both
// bitmap functions and a direct test of [A-Za-z0-9_$].
TEST(LexerDifferential, IdentifierBitmapMatchesTheByteTable) {
  char bytes[64 * 4];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
  for (int w = 0; w < 4; ++w) {
    uint64_t bits = identBitmap64(bytes + 64 * w);
    // The bounded form, given the buffer length, must equal the plain one for windows lying wholly
    // inside the buffer.
    EXPECT_EQ(bits, identBitmapBounded(bytes, 64 * w, sizeof bytes)) << w;
    for (int i = 0; i < 64; ++i) {
      uint8_t c = static_cast<uint8_t>(64 * w + i);
      bool ident = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
      EXPECT_EQ((bits >> i) & 1, ident ? 1u : 0u) << int(c);
    }
  }
}

// Strings of 0 to 69 bytes from 'a'-'c', with '*' about one byte in eight, searched from a random
// start. '\n' and '\r' are never generated, so only '*' can match; when none follows, both sides
// give the string's size.
TEST(LexerDifferential, FindAny4MatchesALoop) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 2000; ++round) {
    std::string s(round % 70, '\0');
    for (char& c : s) c = static_cast<char>(byte(rng) % 8 == 0 ? '*' : 'a' + byte(rng) % 3);
    // An empty string searches from 0; the modulo needs a non-zero size.
    size_t from = s.empty() ? 0 : static_cast<size_t>(byte(rng)) % s.size();
    size_t expected = s.find_first_of("*\n\r", from);
    if (expected == std::string::npos) expected = s.size();
    EXPECT_EQ(findAny4(s.data(), from, s.size(), '*', '\n', '\r', '*'), expected);
  }
}

}  // namespace
}  // namespace zelk
