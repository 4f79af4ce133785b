// Very deep and very long inputs: 300 levels of every nesting construct end
// in the one "nested too deeply" result (never a stack overflow), and chains
// of 100,000 terms that fold in a loop parse without reaching the limit and
// in linear time. The sanitizer build runs these with its larger frames.
#include <gtest/gtest.h>

#include <string>

#include "zelk/parser/driver.h"
#include "zelk/testing/growth.h"
#include "zelk/tree/tree.h"

namespace zelk {
namespace {

// The exact text of the nesting diagnostic; `parseTimed` finds it by string equality, so it has to
// match the driver's message character for character.
constexpr std::string_view too_deep = "Code is nested too deeply to parse";

// Reserving `text.size() * times` up front lets 100,000 appends run without regrowing the string;
// a `times` of zero gives an empty string.
std::string repeat(std::string_view text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// A test source is `before` + `open` repeated n times + `middle` + `close` repeated n times +
// `after`. For example, {js, "(", "a", ")"} with n = 3 builds "(((a)))". A chain leaves `middle`
// and `close` empty, so {js, "+a", "", "", "a"} with n = 3 builds "a+a+a+a".
struct Shape {
  Language language;
  std::string_view open;
  std::string_view middle;
  std::string_view close;
  std::string_view before{};
  std::string_view after{};
};

std::string build(const Shape& shape, size_t times) {
  return std::string(shape.before) + repeat(shape.open, times) + std::string(shape.middle) +
         repeat(shape.close, times) + std::string(shape.after);
}

// `diagnostics` counts every diagnostic in the tree, and `too_deep` records whether any of them is
// the nesting message. Keeping both lets a test check that the nesting message is the only one.
struct Outcome {
  uint32_t diagnostics = 0;
  bool too_deep = false;
  double seconds = 0;
};

// Token collection and comment attachment are switched on so that those post-passes also run over
// the deep and long inputs. Only the parse call is timed, not the diagnostic scan or the release.
Outcome parseTimed(const std::string& source, Language language) {
  ParseOptions options;
  options.language = language;
  options.collect_tokens = 1;
  options.comment_mode = CommentMode::attach;
  ParseResult result;
  Outcome out;
  out.seconds =
      testing::cpuSecondsOf([&] { parseProgram(result, heapAllocator(), source.data(), source.size(), options); });
  // Nesting too deeply still comes back as `ErrorCode::none`, with the problem reported as a
  // diagnostic in an otherwise empty tree. Any other code here is a failure of the test.
  EXPECT_EQ(result.error, ErrorCode::none);
  out.diagnostics = result.tree.diagnostics.length;
  for (uint32_t i = 0; i < out.diagnostics; ++i) {
    if (result.tree.diagnostics.data[i].message == too_deep) out.too_deep = true;
  }
  // The tree owns its arena, so each timed run frees everything it allocated before the next run
  // starts.
  releaseTree(result.tree);
  return out;
}

constexpr Language js = Language::js;
constexpr Language ts = Language::ts;
constexpr Language jsx = Language::jsx;
constexpr Language tsx = Language::tsx;

// Constructs that nest; 300 levels must give exactly the one diagnostic.
const Shape nested[] = {
    {js, "(", "a", ")"},
    {js, "[", "", "]"},
    {js, "{", "", "}"},
    {js, "{a:", "1", "}", "x="},
    {js, "`${", "a", "}`"},
    {js, "a?", "b", ":c"},
    {js, "new ", "a", "()"},
    {js, "f(", "", ")"},
    {js, "a[", "0", "]"},
    {js, "!", "a", ""},
    {js, "typeof ", "a", ""},
    {js, "a=", "b", ""},
    {js, "x=>", "x", ""},
    {js, "async x=>", "x", ""},
    {js, "(x)=>", "x", ""},
    {js, "async(", "", ")"},
    {js, "(function(){", "", "})"},
    {js, "(class extends ", "a", "{})"},
    {js, "function f(){", "", "}"},
    {js, "if(a)", ";", ""},
    {js, "a:", ";", ""},
    {js, "do ", ";", "while(a)"},
    {js, "try{", "", "}catch{}"},
    {js, "for(;;)", ";", ""},
    {js, "[", "a", "]", "", "=b"},
    {js, "{a:", "b", "}", "({a:", "}=c)"},
    {js, "[", "a", "]", "try{}catch(", "){}"},
    {js, "[", "a", "]", "for(let ", " of b);"},
    {js, "[", "a", "]", "function f(", "){}"},
    {js, "@a(", "", ")", "", " class A{}"},
    {js, "yield ", "a", "", "function*f(){", "}"},
    {js, "await ", "a", "", "async function f(){", "}"},
    {jsx, "<a>", "", "</a>"},
    {jsx, "<>", "", "</>"},
    {jsx, "<a b=", "<c/>", "/>"},
    {jsx, "<a>{", "b", "}</a>"},
    {tsx, "<a<b>>", "", "</a>"},
    {ts, "(", "B", ")", "type A = "},
    {ts, "B<", "C", ">", "type A = "},
    {ts, "{a:", "B", "}", "type A = "},
    {ts, "[", "B", "]", "type A = "},
    {ts, "keyof ", "B", "", "type A = "},
    {ts, "()=>", "B", "", "type A = "},
    {ts, "{[K in B]:", "C", "}", "type A = "},
    {ts, "B extends C ? D : ", "E", "", "type A = "},
    {ts, "(a:", "B", ")=>C", "let x: "},
    {ts, "([", "a", "])", "let v = (): ", " => x"},
    {ts, "namespace A{", "", "}"},
    {ts, "<B>", "a", ""},
    {ts, "(", "a", ")", "", "=>1"},
};

// Each nesting shape is checked at 300 levels, where exactly one diagnostic is expected, and again
// at 100,000 levels, where only the nesting message is checked.
TEST(DeepInput, EveryNestingConstructStopsAtTheLimit) {
  for (const Shape& shape : nested) {
    std::string source = build(shape, 300);
    Outcome out = parseTimed(source, shape.language);
    // Only the first 40 characters of the source go into a failure message, which keeps the output
    // short for inputs that are 100,000 levels deep.
    EXPECT_TRUE(out.too_deep) << source.substr(0, 40);
    // Exactly one diagnostic is expected because the driver drops the whole partial tree and
    // rebuilds it with the nesting diagnostic alone.
    EXPECT_EQ(out.diagnostics, 1u) << source.substr(0, 40);
    // Far past the limit: the unwinding must not depend on the depth.
    source = build(shape, 100000);
    out = parseTimed(source, shape.language);
    EXPECT_TRUE(out.too_deep) << source.substr(0, 40);
  }
}

// Chains of 100,000 terms that must not count as nesting.
const Shape chains[] = {
    {js, "+a", "", "", "a"},
    {js, ",a", "", "", "a"},
    {js, ".b", "", "", "a"},
    {js, "?.b", "", "", "a"},
    {js, "()", "", "", "a"},
    {js, "[0]", "", "", "a"},
    {js, "``", "", "", "a"},
    {js, "||a&&a", "", "", "a"},
    {js, "??a", "", "", "a"},
    {js, " instanceof a", "", "", "a"},
    {js, "++", "", "", "a"},
    {js, "a;", "", ""},
    {js, ",a", "", "", "let a", ";"},
    {js, "a:1,", "", "", "x={", "}"},
    {js, ",", "", "", "x=[", "]"},
    {js, "a,", "", "", "f(", ")"},
    {js, "a,", "", "", "(", ")=>1"},
    {js, "a,", "", "", "async(", ")"},
    {js, "a,", "", "", "function f(", "){}"},
    {js, "${a}", "", "", "`", "`"},
    {js, "/**/", "", "", "", "a"},
    {js, "/*\n*/ //c\n", "", "", "", "a"},
    {js, "a/**/;/**/", "", "", "f(", ")"},
    {js, "case 1:", "", "", "switch(a){", "}"},
    {js, "a(){}", "", "", "class A{", "}"},
    {js, "@a ", "", "", "", "class A{}"},
    {jsx, " b", "", "", "<a", "/>"},
    {jsx, "{b}", "", "", "<a>", "</a>"},
    {jsx, "x&amp;", "", "", "<a>", "</a>"},
    {jsx, ".b", "", "", "<a", "/>"},
    {ts, "|B", "", "", "type A = B"},
    {ts, "&B", "", "", "type A = B"},
    {ts, "[]", "", "", "type A = B"},
    {ts, "[C]", "", "", "type A = B"},
    {ts, ".b", "", "", "type A = a"},
    {ts, " as B", "", "", "a"},
    {ts, "!", "", "", "a"},
    {ts, "<B>()", "", "", "f"},
    {ts, "<b>c", "", "", "a"},
    {ts, "<b", "", "", "a"},
    {ts, "a,", "", "", "enum E{", "}"},
    {ts, "a?:B,", "", "", "function f(", "){}"},
    {ts, "([(a)]),", "", "", "let v = (): ([", "]) => x"},
};

TEST(DeepInput, LongChainsFoldWithoutNestingAndInLinearTime) {
  for (const Shape& shape : chains) {
    // The large input has four times as many terms as the small one, which gives the growth
    // comparison described in the comment below.
    std::string small = build(shape, 25000);
    std::string large = build(shape, 100000);
    bool too_deep = false;
    // Four times the input may take four times as long; a quadratic step
    // takes sixteen times as long. The margin absorbs first-touch page faults
    // of the large blocks, which dominate small times.
    auto timeSmall = [&] { return parseTimed(small, shape.language).seconds; };
    auto timeLarge = [&] {
      Outcome b = parseTimed(large, shape.language);
      // `too_deep` is sticky across every repeated run of the large input, so a single run that
      // hits the limit fails the test.
      too_deep = too_deep || b.too_deep;
      return b.seconds;
    };
    testing::GrowthTimes t = testing::measureGrowth(timeSmall, timeLarge, 8, 1.5);
    EXPECT_FALSE(too_deep) << large.substr(0, 40);
    // The message reports both measured times, so a failure shows how far the growth was from
    // linear.
    EXPECT_TRUE(t.linear) << large.substr(0, 40) << ": " << t.small << " s, then " << t.large;
  }
}

}  // namespace
}  // namespace zelk
