// The output writer on its own: token separation, blank dropping, newlines,
// generated positions, the source cursor and the mappings text.
#include "zelk/printer/writer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "zelk/testing/test_allocator.h"

namespace zelk {
namespace {

// Tests the output writer on its own. Each case is a list of steps that a small harness sends to
// the writer's public calls, and the resulting output or mappings text is compared with an
// expected string. expectWritten runs every case four ways: with the source map on or off, and
// with an empty or a presized buffer, so the inline fast path and the general path must give the
// same text. Other tests drive generated-position counting, the source cursor and the VLQ encoder
// directly, checking them against positions the test works out itself.
enum class Op { token, name, byte, literal, raw, newline, pretty_space, required_space, number };

// One writer call: the token, name, literal or raw text it writes, or, for a byte step, the text
// whose first byte is written; empty for newline and space steps.
struct Step {
  Op op;
  std::string_view text;
};

// Owns an arena on the heap allocator and points the writer at it; `source` and `tracking` set the
// source-map inputs. Copying is deleted because w.arena points at this object's own arena member,
// so a copy would grow its lists from another writer's arena.
struct Writer {
  Arena arena{heapAllocator()};
  OutputWriter w;
  explicit Writer(bool pretty, std::string_view source = {}, bool tracking = false) {
    w.arena = &arena;
    w.pretty = pretty;
    w.tracking = tracking;
    w.source = reinterpret_cast<const uint8_t*>(source.data());
    w.source_length = static_cast<uint32_t>(source.size());
  }
  // The writer's lists grow through w.arena, so releasing it frees the output, the mappings and
  // the cursor's scan tables together.
  ~Writer() { arena.release(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Sends each step to its writer call in order. A number step is a token followed by
  // noteNumberEnd, so the end of the number is recorded at the current output length; a "."
  // written straight after it is then kept apart.
  void run(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      switch (s.op) {
        case Op::token:
          w.writeToken(s.text);
          break;
        case Op::name:
          w.writeName(s.text);
          break;
        case Op::byte:
          // Only the first byte of the step's text is written, so byte steps pass one-character
          // strings.
          w.writeByte(static_cast<uint8_t>(s.text[0]));
          break;
        case Op::literal:
          w.writeLiteralText(s.text);
          break;
        case Op::raw:
          w.writeRaw(s.text);
          break;
        case Op::newline:
          w.writeNewline();
          break;
        case Op::pretty_space:
          w.prettySpace();
          break;
        case Op::required_space:
          w.requiredSpace();
          break;
        case Op::number:
          w.writeToken(s.text);
          w.noteNumberEnd(s.text.size());
          break;
      }
    }
  }
  std::string text() const { return {reinterpret_cast<const char*>(w.output.data), w.output.length}; }
  std::string mappings() const { return {reinterpret_cast<const char*>(w.mappings.data), w.mappings.length}; }
};

Step token(std::string_view t) { return {Op::token, t}; }
Step name(std::string_view t) { return {Op::name, t}; }
Step byte(std::string_view t) { return {Op::byte, t}; }
Step literal(std::string_view t) { return {Op::literal, t}; }
Step number(std::string_view t) { return {Op::number, t}; }
const Step newline{Op::newline, {}};
const Step pretty_space{Op::pretty_space, {}};
const Step required_space{Op::required_space, {}};

// `pretty` chooses pretty or minified output; `name` labels a failure.
struct WriterCase {
  const char* name;
  bool pretty;
  std::vector<Step> steps;
  std::string expected;
};

// For each case, four writers: source map off or on, each with and without a presized buffer.
void expectWritten(const std::vector<WriterCase>& cases) {
  for (const WriterCase& c : cases) {
    for (bool tracking : {false, true}) {
      // Presized, every write without the source map takes the inline fast
      // path; otherwise the first ones take the general path.
      for (bool presized : {false, true}) {
        Writer writer(c.pretty, {}, tracking);
        if (presized) {
          // 4096 bytes leave far more than the 96 free bytes that fastPathOpen asks for. With
          // tracking on, the fast path stays shut anyway, so those runs test the general path even
          // when presized.
          ASSERT_EQ(writer.w.output.setCapacity(writer.arena, 4096), ErrorCode::none);
        }
        writer.run(c.steps);
        // The source map changes when mappings are taken, never the text.
        EXPECT_EQ(writer.text(), c.expected)
            << c.name << (tracking ? " (source map on)" : "") << (presized ? " (presized)" : "");
      }
    }
  }
}

// In minified and pretty output alike, a blank goes between two bytes that would read as another
// token; "- -b" would otherwise become "--b". The "other pairs fuse" case shows that pairs such as
// "-+" and "==" get no blank.
TEST(OutputWriter, TokenSeparation) {
  expectWritten({
      {"minus after minus", false, {token("a"), byte("-"), byte("-"), token("b")}, "a- -b"},
      {"plus after plus", false, {token("a"), token("+"), token("+"), token("b")}, "a+ +b"},
      {"slash after slash", false, {token("a"), byte("/"), byte("/")}, "a/ /"},
      {"bang after less-than", false, {byte("<"), token("!--")}, "< !--"},
      {"equals after bang", false, {byte("!"), byte("=")}, "! ="},
      {"less-than after less-than", false, {byte("<"), byte("<")}, "< <"},
      {"question after question", false, {byte("?"), byte("?")}, "? ?"},
      {"decrement after minus", false, {token("-"), token("--"), token("a")}, "- --a"},
      {"other pairs fuse", false, {token("-"), token("+"), byte("="), byte("="), token("a"), token("b")}, "-+==ab"},
      {"pretty output separates too", true, {token("a"), token("-"), token("-")}, "a- -"},
      {"a pending blank needs no separation", false, {token("- "), token("-b")}, "- -b"},
  });
}

TEST(OutputWriter, NoSlashAfterLessThanInJsx) {
  // JSX and TSX scanners read "</" as a closing tag wherever it stands; the
  // closing tag's own "</" is one token. Elsewhere the two fuse.
  const std::vector<Step> steps = {token("a"), byte("<"),   byte("/"),  token("b"), byte("<"),  token("/*"),
                                   token("c"), token("</"), token("d"), byte("<"),  token("//")};
  for (bool jsx : {false, true}) {
    for (bool presized : {false, true}) {
      Writer writer(false);
      writer.w.jsx = jsx;
      if (presized) {
        ASSERT_EQ(writer.w.output.setCapacity(writer.arena, 4096), ErrorCode::none);
      }
      writer.run(steps);
      EXPECT_EQ(writer.text(), jsx ? "a< /b< /*c</d< //" : "a</b</*c</d<//") << (presized ? " (presized)" : "");
    }
  }
}

// 40 pending blanks are within the fast path's limit of 64; 70 exceed it, so that write goes the
// general way.
TEST(OutputWriter, InlineWritesMatchTheGeneralOnes) {
  const std::string blanks40(40, ' ');
  const std::string blanks70(70, ' ');
  const std::string a40 = "a" + blanks40;
  const std::string a70 = "a" + blanks70;
  // The token lengths 3, 5, 10, 17 and 31 reach each branch of copySmall, up to the longest inline
  // token (n - 1 < 31). The 37-byte token takes writeTokenSlow. In "a dropped blank, then the
  // separation after a number", the one unforced blank between "1" and "." is dropped, but the
  // period rule then writes a blank again: "1 .".
  expectWritten({
      {"40 pending blanks", true, {token(a40), token("b")}, a40 + "b"},
      {"70 pending blanks", true, {token(a70), byte("b")}, a70 + "b"},
      {"tokens of every length",
       false,
       {token("a"), token("+bc"), token("+defg"), token("+hijklmnop"), token("+qrstuvwxyz012345"),
        token("+6789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), token("+abcdefghijklmnopqrstuvwxyz0123456789")},
       "a+bc+defg+hijklmnop+qrstuvwxyz012345+6789ABCDEFGHIJKLMNOPQRSTUVWXYZ+abcdefghijklmnopqrstuvwxyz0123456789"},
      {"a dropped blank, then the separation after a number", false, {number("1"), token(" "), byte(".")}, "1 ."},
      {"a blank-only token", false, {token("a"), token("  "), token("b")}, "a  b"},
      // Names take writeToken's way where they can be written inline, and
      // writeToken itself for any other text.
      {"names of every length after blanks and words",
       false,
       {name("a"), token("var "), name("bc"), token(" "), name("defgh"), required_space, name("ijklmnopq"),
        token("in "), name("rstuvwxyz0123456789ABCDEFGHIJKL"), token("="), name("MNOPQRSTUVWXYZabcdefghijklmnopqrst")},
       "avar bc defgh ijklmnopqin rstuvwxyz0123456789ABCDEFGHIJKL=MNOPQRSTUVWXYZabcdefghijklmnopqrst"},
      {"texts that are no names",
       false,
       {name("a"), name("-"), name("-b"), name("c "), name("d"), name(" "), name("."), number("1"), name(".e")},
       "a- -bc d.1 .e"},
      {"names in pretty output", true, {name("a"), pretty_space, name("b"), token(a40), name("c")}, "a b" + a40 + "c"},
      {"literal texts keep the blanks before and after them",
       false,
       {token("a "), literal("'b'"), literal("c  "), token("d"), token(a40), literal("e")},
       "a 'b'c  d" + a40 + "e"},
  });
}

// Only a plain integer ("1", "1_000") gets a blank before ".". "1.5.", "0x10." and "1e3." stay
// fused. Once ")" follows the number, the recorded number end no longer equals the output length,
// so the "." after it gets no blank.
TEST(OutputWriter, PeriodAfterNumber) {
  expectWritten({
      {"plain integer", false, {number("1"), byte(".")}, "1 ."},
      {"integer with separators", false, {number("1_000"), byte(".")}, "1_000 ."},
      {"fraction", false, {number("1.5"), byte(".")}, "1.5."},
      {"hexadecimal", false, {number("0x10"), byte(".")}, "0x10."},
      {"exponent", false, {number("1e3"), byte(".")}, "1e3."},
      {"other output after the number", false, {number("1"), byte(")"), byte(".")}, "1)."},
      {"a token after the number", false, {number("1"), token(".x")}, "1 .x"},
  });
}

// In minified output a single unforced pending blank is dropped when the byte before it is a word
// byte (identifier or >= 0x80) and the next byte cannot continue a name. So "return " and "[" give
// "return[", while "é" (0xC3) keeps the blank. Blanks after "=", two blanks, a literal's forced
// blank, and blanks in pretty output all stay. A blank pending at the end is never written.
TEST(OutputWriter, MinifiedBlankDropping) {
  expectWritten({
      {"keyword before a bracket", false, {token("return "), byte("[")}, "return["},
      {"keyword before a name", false, {token("return "), token("a")}, "return a"},
      {"keyword before a token", false, {token("return "), token("(a")}, "return(a"},
      {"keyword before a non-ASCII name", false, {token("return "), token("\xc3\xa9")}, "return \xc3\xa9"},
      {"after a non-ASCII byte", false, {token("\xc3\xa9 "), byte("(")}, "\xc3\xa9("},
      {"after an operator", false, {token("= "), token("a")}, "= a"},
      {"after an operator before a bracket", false, {token("= "), byte("[")}, "= ["},
      {"forced blank of a literal", false, {literal("a "), byte(")")}, "a )"},
      {"unforced blank of a token", false, {token("a "), byte(")")}, "a)"},
      {"two blanks stay", false, {token("a  "), byte("(")}, "a  ("},
      {"pretty output drops nothing", true, {token("return "), byte("[")}, "return ["},
      {"required space after a keyword", false, {token("typeof"), required_space, byte("(")}, "typeof("},
      {"required space on a pending blank", false, {token("in "), required_space, token("a")}, "in a"},
      {"pretty space only when pretty", false, {token("a"), pretty_space, token("b")}, "ab"},
      {"pretty space", true, {token("a"), pretty_space, token("b")}, "a b"},
      {"trailing blanks never written", false, {token("a "), pretty_space}, "a"},
  });
}

// A newline on empty output writes nothing, and a second newline straight after one adds no second
// line.
TEST(OutputWriter, Newlines) {
  Writer empty(true);
  empty.w.writeNewline();
  EXPECT_EQ(empty.text(), "");

  Writer twice(true);
  twice.run({token("a"), newline, newline, token("b")});
  EXPECT_EQ(twice.text(), "a\nb");

  Writer indented(true);
  indented.w.indent_width = 2;
  indented.w.indent_level = 3;
  indented.run({token("a"), newline, token("b")});
  // Indentation is indent_width * indent_level = 2 * 3 = 6 blanks before "b", in pretty output
  // only, as the minified case shows.
  EXPECT_EQ(indented.text(), "a\n      b");

  Writer minified(false);
  minified.w.indent_width = 2;
  minified.w.indent_level = 3;
  minified.run({token("a"), newline, token("b")});
  EXPECT_EQ(minified.text(), "a\nb");

  // A newline replaces the blanks pending before it.
  Writer pending(true);
  pending.run({token("a  "), newline, token("b")});
  EXPECT_EQ(pending.text(), "a\nb");
}

TEST(OutputWriter, GeneratedPositions) {
  struct Case {
    std::string_view text;
    uint32_t line;
    uint32_t column;
  };
  const Case cases[] = {
      {"abc", 0, 3},
      {"a\r\nbc", 1, 2},
      {"a\rb\nc", 2, 1},
      {"a\xe2\x80\xa8"
       "b",
       1, 1},
      {"a\xe2\x80\xa9", 1, 0},
      {"\xf0\x9f\x98\x80", 0, 2},
      {"\xc3\xa9\xe2\x82\xac", 0, 2},
      {"0123456789abcdef0123456789\n0123456789abcdef0123", 1, 20},
  };
  for (const Case& c : cases) {
    Writer writer(true, {}, true);
    writer.w.generated_column = 5;
    writer.w.advanceGeneratedPosition(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
    EXPECT_EQ(writer.w.generated_line, c.line) << c.text;
    EXPECT_EQ(writer.w.generated_column, c.line == 0 ? c.column + 5 : c.column) << c.text;
  }
}

TEST(OutputWriter, SourceCursorMovesBothWays) {
  // LF, CR LF, CR, U+2028, U+2029, two- and four-byte characters, and a run
  // long enough for the eight-byte steps; then the same many times over with
  // a long line, so that moves also jump over more than the cursor walks.
  std::string piece = "ab\ncd\r\nef\rg\xe2\x80\xa8h\xe2\x80\xa9\xc3\xa9x\xf0\x9f\x98\x80y\n0123456789abcdefghij\nlast";
  // After its newline, the long line has 300 bytes, a two-byte character and 100 more before its
  // CR, so it spans several 64-byte marks of the scan.
  std::string long_line = "\n" + std::string(300, 'z') + "\xc3\xa9" + std::string(100, 'w') + "\r";
  std::string repeated;
  for (int i = 0; i < 40; ++i) repeated += piece + (i % 3 == 0 ? long_line : "\n");
  for (const std::string& source : {piece, repeated}) {
    // Line and column of every offset that starts a character, in one pass.
    std::vector<uint32_t> offsets;
    std::vector<std::pair<uint32_t, uint32_t>> positions(source.size() + 1);
    uint32_t line = 0;
    uint32_t column = 0;
    // The reference pass. CR LF counts as one line; 0xE2 with a third byte of at least 0xA8 counts
    // as a line end, which holds here because the only 0xE2 sequences in these sources are U+2028
    // and U+2029. A four-byte character adds two columns, any other character one.
    for (uint32_t i = 0; i <= source.size();) {
      positions[i] = {line, column};
      offsets.push_back(i);
      if (i == source.size()) break;
      auto c = static_cast<uint8_t>(source[i]);
      if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n') {
        i += 2;
        ++line;
        column = 0;
      } else if (c == '\n' || c == '\r') {
        ++i;
        ++line;
        column = 0;
      } else if (c == 0xE2 && static_cast<uint8_t>(source[i + 2]) >= 0xA8) {
        i += 3;
        ++line;
        column = 0;
      } else {
        uint32_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        i += n;
        column += n == 4 ? 2 : 1;
      }
    }
    // Forward, then backward, then jumping; and from a fresh writer
    // straight to the middle and back to the start.
    std::vector<uint32_t> order = offsets;
    order.insert(order.end(), offsets.rbegin(), offsets.rend());
    // Stepping through the offsets by a fixed multiplier, modulo their count, scatters the
    // targets, so moves jump forward and back by varying distances.
    for (size_t i = 0; i < offsets.size(); ++i) order.push_back(offsets[(i * 7919) % offsets.size()]);
    // A fresh writer going straight to the middle and then to 0 makes a first step back with no
    // scan behind it, which is when line_starts is first filled.
    std::vector<std::vector<uint32_t>> orders{order, {offsets[offsets.size() / 2], 0}};
    // Forward in strides, so that walks take whole blocks of 16 bytes with
    // their line ends anywhere in them.
    for (size_t stride : {5, 17, 37, 101}) {
      std::vector<uint32_t> forward;
      for (size_t i = 0; i < offsets.size(); i += stride) forward.push_back(offsets[i]);
      forward.push_back(offsets.back());
      orders.push_back(forward);
    }
    for (const std::vector<uint32_t>& moves : orders) {
      Writer writer(true, source, true);
      for (uint32_t offset : moves) {
        writer.w.moveCursor(offset);
        ASSERT_EQ(writer.w.cursor_line, positions[offset].first) << offset;
        // The column is the cursor's UTF-16 units minus the units before its line.
        ASSERT_EQ(writer.w.cursor_units - writer.w.cursor_line_start, positions[offset].second) << offset;
      }
    }
    // Written out, every prefix that ends on a character counts to the
    // same line and column.
    for (size_t k = 0; k < offsets.size(); k += 3) {
      Writer writer(true, {}, true);
      writer.w.advanceGeneratedPosition(reinterpret_cast<const uint8_t*>(source.data()), offsets[k]);
      ASSERT_EQ(writer.w.generated_line, positions[offsets[k]].first) << offsets[k];
      ASSERT_EQ(writer.w.generated_column, positions[offsets[k]].second) << offsets[k];
    }
  }
}

TEST(OutputWriter, MappingsAreTakenAtTheNextToken) {
  std::string_view source = "ab\ncd";
  {
    Writer writer(false, source, true);
    writer.w.markSourcePosition({3, 5});
    writer.run({token("x")});
    ASSERT_EQ(writer.w.flushPendingMapping(), ErrorCode::none);
    EXPECT_EQ(writer.mappings(), "AACA");
  }
  {
    // A span (0, 0) has no position.
    Writer writer(false, source, true);
    writer.w.markSourcePosition({0, 0});
    writer.run({token("x")});
    ASSERT_EQ(writer.w.flushPendingMapping(), ErrorCode::none);
    EXPECT_EQ(writer.mappings(), "");
  }
  {
    // Two marks before a token: one mapping, for the later mark.
    Writer writer(false, source, true);
    writer.w.markSourcePosition({0, 1});
    writer.w.markSourcePosition({4, 5});
    writer.run({token("x")});
    ASSERT_EQ(writer.w.flushPendingMapping(), ErrorCode::none);
    EXPECT_EQ(writer.mappings(), "AACC");
  }
  {
    // Two mappings taken at one generated position: the later one wins.
    // The blank after "a" is dropped before "(" in minified output.
    Writer writer(false, source, true);
    writer.run({token("a")});
    writer.w.markSourcePosition({0, 1});
    writer.run({byte(" ")});
    writer.w.markSourcePosition({3, 4});
    writer.run({byte("(")});
    ASSERT_EQ(writer.w.flushPendingMapping(), ErrorCode::none);
    EXPECT_EQ(writer.text(), "a(");
    EXPECT_EQ(writer.mappings(), "CACA");
  }
  {
    // No mark, no mapping.
    Writer writer(true, source, true);
    writer.run({token("a"), newline, token("b")});
    ASSERT_EQ(writer.w.flushPendingMapping(), ErrorCode::none);
    EXPECT_EQ(writer.mappings(), "");
  }
}

TEST(SourceMapMappings, Segments) {
  char digits[8];
  // Zero is "A"; -1 is the value 1 with the sign in the low bit, 3, so "D". 16 doubles to 32,
  // which needs a second digit: "g" carries the continuation bit, then "B". The buffer of 8 holds
  // the encoder's at most 7 bytes.
  EXPECT_EQ(std::string(digits, encodeVlq(0, digits)), "A");
  EXPECT_EQ(std::string(digits, encodeVlq(-1, digits)), "D");
  EXPECT_EQ(std::string(digits, encodeVlq(16, digits)), "gB");
  EXPECT_EQ(std::string(digits, encodeVlq(-0xFFFFFFFFll, digits)), "//////H");
  EXPECT_EQ(std::string(digits, encodeVlq(0xFFFFFFFFll, digits)), "+/////H");

  Arena arena(heapAllocator());
  ArenaList<uint8_t> text;
  SegmentState state;
  auto add = [&](Mapping m) { ASSERT_EQ(appendMapping(text, arena, state, m), ErrorCode::none); };
  add({0, 0, 0, 0});
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.data), text.length), "AAAA");
  // Deltas from the previous segment are 4, 0, 0, 4; each doubles to 8, giving "IAAI" after a ",".
  add({0, 4, 0, 4});
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.data), text.length), "AAAA,IAAI");
  // Two lines down: two semicolons, the column counted from 0 again; the
  // source column goes back by one.
  add({2, 3, 1, 3});
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.data), text.length), "AAAA,IAAI;;GACD");
  // On the same line the column delta is 19 - 3 = 16 ("gB"), and the source column delta is also
  // 16.
  add({2, 19, 1, 19});
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.data), text.length), "AAAA,IAAI;;GACD,gBAAgB");
  arena.release();
}

TEST(SourceMapMappings, OutOfMemoryLeavesTheTextUnchanged) {
  testing::TestAllocator allocator(0, true);
  Arena arena(allocator.allocator());
  ArenaList<uint8_t> text;
  SegmentState state;
  // The allocator lets the append fail. first_segment stays true, so a later append still writes
  // no separator before its segment.
  EXPECT_EQ(appendMapping(text, arena, state, {0, 0, 0, 0}), ErrorCode::out_of_memory);
  EXPECT_EQ(text.length, 0u);
  EXPECT_TRUE(state.first_segment);
  arena.release();
}

TEST(OutputWriter, FailedGrowthStopsWritingButKeepsCounting) {
  testing::TestAllocator allocator(0, true);
  Arena arena(allocator.allocator());
  OutputWriter w;
  w.arena = &arena;
  w.tracking = true;
  // Growing fails, so nothing is stored and `failed` is set, yet generated_column still moves over
  // the three bytes.
  w.writeToken("abc");
  EXPECT_TRUE(w.failed);
  EXPECT_EQ(w.output.length, 0u);
  EXPECT_EQ(w.generated_column, 3u);
  arena.release();
}

TEST(OutputWriter, PlainInteger) {
  EXPECT_TRUE(isPlainInteger("0"));
  EXPECT_TRUE(isPlainInteger("1_000"));
  EXPECT_FALSE(isPlainInteger(""));
  // "_1" fails the leading-digit rule; "1.", "1e3" and "0x1" hold bytes that are neither digits
  // nor "_".
  EXPECT_FALSE(isPlainInteger("_1"));
  EXPECT_FALSE(isPlainInteger("1."));
  EXPECT_FALSE(isPlainInteger("1e3"));
  EXPECT_FALSE(isPlainInteger("0x1"));
}

}  // namespace
}  // namespace zelk
