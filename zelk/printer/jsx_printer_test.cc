// The printer on JSX: elements, fragments, names, attributes, spreads and
// text as written, and the escaped forms of texts whose stored value no
// longer matches what was written (trees handed back from JavaScript).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/failure_injection.h"
#include "zelk/testing/print_cases.h"

namespace zelk {
namespace {

using testing::expectPrettyAndMinified;
using testing::expectPrinted;
using testing::moduleIn;

constexpr uint32_t kPretty = printIndent(2);
constexpr uint32_t kMinified = print_minify_whitespace;
constexpr uint32_t kAllComments = print_all_comments;
constexpr uint32_t kLineComments = printComments(PrintCommentMode::line_comments);
constexpr uint32_t kLegalComments = printComments(PrintCommentMode::legal_comments);
constexpr uint32_t kBlockComments = printComments(PrintCommentMode::block_comments);

TEST(PrintJsx, ElementsAndAttributesAsWritten) {
  expectPrettyAndMinified(
      {
          {"<a b='x'>&amp;{c}</a>", "<a b='x'>&amp;{c}</a>;", "<a b='x'>&amp;{c}</a>"},
          {"<a b=\"&nbsp;&#123;\" c d:e={1} {...f} g=<h/> i=<>j</>/>",
           "<a b=\"&nbsp;&#123;\" c d:e={1} {...f} g=<h /> i=<>j</> />;",
           "<a b=\"&nbsp;&#123;\" c d:e={1} {...f} g=<h/> i=<>j</>/>"},
          {"<a.b.c x-y='1'></a.b.c>", "<a.b.c x-y='1'></a.b.c>;", "<a.b.c x-y='1'></a.b.c>"},
          {"<a:b></a:b>", "<a:b></a:b>;", "<a:b></a:b>"},
          {"<a>{...b}{(c, d)}{}</a>", "<a>{...b}{(c, d)}{}</a>;", "<a>{...b}{(c,d)}{}</a>"},
          // Text keeps every blank and line break, also minified.
          {"<a> x <b/> &nbsp; </a>", "<a> x <b /> &nbsp; </a>;", "<a> x <b/> &nbsp; </a>"},
          {"<a>\n  x\n  <b/>\n</a>", "<a>\n  x\n  <b />\n</a>;", "<a>\n  x\n  <b/>\n</a>"},
          {"x = <a/>, <b/>", "x = <a />, <b />;", "x=<a/>,<b/>"},
          {"<a>{<b/>}</a>", "<a>{<b />}</a>;", "<a>{<b/>}</a>"},
          // As an object or callee an element is parenthesized; as an argument
          // or element it is not.
          {"(<a/>).b; (<a/>)(); f(<a/>, [<b/>])", "(<a />).b;\n(<a />)();\nf(<a />, [<b />]);",
           "(<a/>).b;(<a/>)();f(<a/>,[<b/>])"},
          // Before "<" an element or fragment would read as the first of two
          // elements, also as the end of a prefix operand.
          {"x = (<a/>) < b; x = (<></>) < b; x = -(<a/>) < b", "x = (<a />) < b;\nx = (<></>) < b;\nx = (-<a />) < b;",
           "x=(<a/>)<b;x=(<></>)<b;x=(-<a/>)<b"},
          {"async () => (await <a/>) < b", "async () => (await <a />) < b;", "async()=>(await<a/>)<b"},
          {"x = (<a/>) <= b; x = (<a/>) << b", "x = (<a />) <= b;\nx = (<a />) << b;", "x=(<a/>)<=b;x=(<a/>)<<b"},
          {"x = (<a></a>) > b; x = (<a/>) >= b; x = (<a/>) >> b; x = b < <a/>",
           "x = <a></a> > b;\nx = <a /> >= b;\nx = <a /> >> b;\nx = b < <a />;",
           "x=<a></a> >b;x=<a/> >=b;x=<a/> >>b;x=b< <a/>"},
      },
      moduleIn(Language::jsx));
  expectPrettyAndMinified({{"<A<T> b />", "<A<T> b />;", "<A<T> b/>"}}, moduleIn(Language::tsx));
  // The quote style leaves attribute strings alone.
  expectPrinted("<a b='x' c=\"y\"/>", "<a b='x' c=\"y\"/>",
                moduleIn(Language::jsx, kMinified | printQuotes(QuoteStyle::double_quotes)));
}

TEST(PrintJsx, ElementsTakeNothingOfTheLeftHandSide) {
  // TypeScript reads an element where it reads a prefix operand: no access,
  // call, `new`, "!" or type arguments may follow it bare (it refuses
  // `new <a />()` in JSX too). As an operand of a prefix or binary operator
  // it needs nothing.
  for (Language language : {Language::jsx, Language::tsx}) {
    testing::expectThreeModesPrintAgain(
        {
            {"new (<a/>)(); new (<></>); new (<a/>).b(); (<a/>)``; (<a/>)?.[0]",
             "new (<a />)();\nnew (<></>)();\nnew (<a />).b();\n(<a />)``;\n(<a />)?.[0];",
             "new(<a/>)();new(<></>)();new(<a/>).b();(<a/>)``;(<a/>)?.[0]",
             "new(<a/>)();new(<></>)();new(<a/>).b();(<a/>)``;(<a/>)?.[0]"},
            {"x = -(<a/>); x = (<a/>) ** 2; x = typeof (<></>)", "x = -<a />;\nx = <a /> ** 2;\nx = typeof <></>;",
             "x=-<a/>;x=<a/>**2;x=typeof<></>", "x=-<a/>;x=<a/>**2;x=typeof<></>"},
        },
        moduleIn(language));
  }
  testing::expectThreeModesPrintAgain(
      {
          {"new (<a/>)(); (<a/>)!; (<></>)!; (<a/>)<T>;", "new (<a />)();\n(<a />)!;\n(<></>)!;\n(<a />)<T>;",
           "new(<a/>)();(<a/>)!;(<></>)!;(<a/>)<T>", "new(<a/>)();(<a/>)!;(<></>)!;(<a/>)<T>"},
          {"(<a/>)!.b; (<a/>)<T>(); new (<a/>)!(); x = (<a/>) as T", "(<a />)!.b;\n(<a />)<T>();\nnew (<a />)!();\nx = <a /> as T;",
           "(<a/>)!.b;(<a/>)<T>();new(<a/>)!();x=<a/> as T", "(<a/>)!.b;(<a/>)<T>();new(<a/>)!();x=<a/> as T"},
      },
      moduleIn(Language::tsx));
}

TEST(PrintJsx, Comments) {
  struct CommentCase {
    const char* source;
    uint32_t print;
    const char* expected;
  };
  const CommentCase cases[] = {
      {"<a>{/* c */}</a>", kMinified | kAllComments, "<a>{/* c */}</a>"},
      {"<a>{/* c */}</a>", kMinified, "<a>{}</a>"},
      // No "</*" and no "<//": the blank keeps each apart.
      {"< /* c */ >x</ /* d */ >", kMinified | kAllComments, "< /* c */>x</ /* d */>"},
      {"< /* c */ >x</ /* d */ >", kPretty | kAllComments, "< /* c */>x</ /* d */>;"},
  };
  for (const CommentCase& c : cases) expectPrinted(c.source, c.expected, moduleIn(Language::jsx, c.print));
}

TEST(PrintJsx, CommentsInsideNamesGoBeforeTheDot) {
  // "<A.\nb c" reads as "<A." with its name missing to TypeScript: comments
  // around the dot of a member name go before it, in every tag; around the
  // ":" of a namespaced name both peers take them where they stand.
  const std::vector<testing::ThreeModes> names = {
      {"x = <A //\n.b c=\"d\" />;", "x = <A //\n.b c=\"d\" />;", "x=<A//\n.b c=\"d\"/>", "x=<A//\n.b c=\"d\"/>"},
      {"x = <A. //\nb c=\"d\" />;", "x = <A //\n.b c=\"d\" />;", "x=<A//\n.b c=\"d\"/>", "x=<A//\n.b c=\"d\"/>"},
      {"x = <A.b // c\n.c>x</A. // c\nb.c>;", "x = <A.b // c\n.c>x</A // c\n.b.c>;", "x=<A.b// c\n.c>x</A// c\n.b.c>",
       "x=<A.b// c\n.c>x</A// c\n.b.c>"},
      {"x = <a // c\n:b c=\"d\" />;", "x = <a: // c\nb c=\"d\" />;", "x=<a:// c\nb c=\"d\"/>", "x=<a:// c\nb c=\"d\"/>"},
      {"x = <x a: // c\nb=\"1\" c />;", "x = <x a: // c\nb=\"1\" c />;", "x=<x a:// c\nb=\"1\" c/>",
       "x=<x a:// c\nb=\"1\" c/>"},
  };
  for (Language language : {Language::jsx, Language::tsx}) {
    testing::expectThreeModesPrintAgain(names, moduleIn(language, kAllComments));
    testing::expectThreeModesPrintAgain(names, moduleIn(language, kLineComments));
  }
  testing::expectThreeModesPrintAgain(
      {{"x = <A.b>x</A //\n.b>;", "x = <A.b>x</A //\n.b>;", "x=<A.b>x</A//\n.b>", "x=<A.b>x</A//\n.b>"}},
      moduleIn(Language::tsx, kAllComments));
  const std::vector<testing::ThreeModes> block_names = {
      {"x = <A /*! c */ . /*! d */ b.c c=\"d\" />;", "x = <A /*! c */ /*! d */ .b.c c=\"d\" />;",
       "x=<A/*! c */ /*! d */.b.c c=\"d\"/>", "x=<A/*! c */ /*! d */.b.c c=\"d\"/>"},
      {"x = <a: /*! c */ b c />;", "x = <a: /*! c */ b c />;", "x=<a:/*! c */b c/>", "x=<a:/*! c */b c/>"},
      {"x = <a:b>x</a: /*! c */ b>;", "x = <a:b>x</a: /*! c */ b>;", "x=<a:b>x</a:/*! c */b>",
       "x=<a:b>x</a:/*! c */b>"},
  };
  for (uint32_t mode : {kAllComments, kBlockComments, kLegalComments}) {
    testing::expectThreeModesPrintAgain(block_names, moduleIn(Language::tsx, mode));
  }
}

TEST(PrintJsx, FragmentTagsKeepNoBlankForCommentsLeftOut) {
  // "</*" would open a closing tag: a blank stands after "<" only before a
  // comment that is printed, so the fragment prints again the same.
  const char* source = "< // c1\n/* c2 */\n>x</ // c3\n/* c4 */\n>;";
  const char* legal = "< /*! c1 */ // c2\n>x</ /*! c3 */ // c4\n>;";
  struct ModeRows {
    uint32_t mode;
    std::vector<testing::ThreeModes> rows;
  };
  const ModeRows modes[] = {
      {kLegalComments,
       {{source, "<>x</>;", "<>x</>", "<>x</>"},
        {legal, "< /*! c1 */>x</ /*! c3 */>;", "< /*! c1 */>x</ /*! c3 */>", "< /*! c1 */>x</ /*! c3 */>"}}},
      {kLineComments,
       {{source, "<\n  // c1\n>x</\n  // c3\n>;", "<\n// c1\n>x</\n// c3\n>", "<\n// c1\n>x</\n// c3\n>"},
        {legal, "<\n  // c2\n>x</\n  // c4\n>;", "<\n// c2\n>x</\n// c4\n>", "<\n// c2\n>x</\n// c4\n>"}}},
      {kBlockComments,
       {{source, "< /* c2 */>x</ /* c4 */>;", "< /* c2 */>x</ /* c4 */>", "< /* c2 */>x</ /* c4 */>"},
        {legal, "< /*! c1 */>x</ /*! c3 */>;", "< /*! c1 */>x</ /*! c3 */>", "< /*! c1 */>x</ /*! c3 */>"}}},
  };
  for (const ModeRows& m : modes) {
    testing::expectThreeModesPrintAgain(m.rows, moduleIn(Language::jsx, m.mode));
    testing::expectThreeModesPrintAgain(m.rows, moduleIn(Language::tsx, m.mode));
  }
}

/// Parses `source` as JSX, lets `change` edit the tree, and prints it
/// minified.
std::string printChanged(std::string_view source, const std::function<void(Tree&)>& change) {
  ParseOptions options;
  options.language = Language::jsx;
  ParseResult result;
  parseProgram(result, heapAllocator(), source.data(), source.size(), options);
  EXPECT_EQ(result.error, ErrorCode::none);
  change(result.tree);
  PrintOptions print_options;
  EXPECT_EQ(testing::decodePrintOptions(kMinified, &print_options), ErrorCode::none);
  PrintOutput out;
  EXPECT_EQ(printTree(out, heapAllocator(), result.tree, print_options), ErrorCode::none);
  std::string code(out.code);
  EXPECT_EQ(out.diagnostic_count, 0u);
  releasePrintOutput(out);
  releaseTree(result.tree);
  return code;
}

/// The first node of the kind.
Node* firstOf(Tree& tree, NodeKind kind) {
  for (NodeIndex i = 0; i < tree.nodes.count; ++i) {
    if (tree.nodes.nodes[i].kind == kind) return &tree.nodes.nodes[i];
  }
  ADD_FAILURE() << "no " << nodeKindName(kind);
  static Node none = makeNode(NodeKind::null_expression);
  return &none;
}

StringRef intern(Tree& tree, std::string_view text) {
  StringResult r = internString(tree, text);
  EXPECT_EQ(r.error, ErrorCode::none);
  return r.ref;
}

TEST(PrintJsx, ChangedTextIsWrittenWithCharacterReferences) {
  struct TextCase {
    std::string_view value;
    std::string_view expected;
  };
  const TextCase cases[] = {
      {"a&b<c>d{e}f", "<a>a&#38;b&#60;c&#62;d&#123;e&#125;f</a>"},
      {"plain", "<a>plain</a>"},
      {"", "<a></a>"},
  };
  for (const TextCase& c : cases) {
    std::string code = printChanged("<a>&amp;</a>", [&](Tree& tree) {
      fields::jsx_text::value.set(*firstOf(tree, NodeKind::jsx_text), intern(tree, c.value));
    });
    EXPECT_EQ(code, c.expected) << c.value;
  }
  // A raw text that would end the text is never written, even when it
  // decodes to the value.
  std::string code = printChanged("<a>x</a>", [](Tree& tree) {
    Node* text = firstOf(tree, NodeKind::jsx_text);
    fields::jsx_text::value.set(*text, intern(tree, "<b>"));
    fields::jsx_text::raw.set(*text, intern(tree, "<b>"));
  });
  EXPECT_EQ(code, "<a>&#60;b&#62;</a>");
}

TEST(PrintJsx, ChangedAttributeStringsAreRequoted) {
  struct AttributeCase {
    std::string_view value;
    std::string_view raw;
    std::string_view expected;
  };
  const AttributeCase cases[] = {
      // A changed value: double quotes, with " and & as references.
      {"say \"hi\" & 'bye'", "'x'", "<a b=\"say &#34;hi&#34; &#38; 'bye'\"/>"},
      // A raw text too short to hold its quotes.
      {"v", "", "<a b=\"v\"/>"},
      {"v", "'", "<a b=\"v\"/>"},
      // A raw text whose quotes do not match, or that holds its own quote.
      {"v", "'v\"", "<a b=\"v\"/>"},
      {"a'b", "'a'b'", "<a b=\"a'b\"/>"},
      // The raw text still means the value: kept as written.
      {"a&b", "'a&amp;b'", "<a b='a&amp;b'/>"},
      {"\"", "'\"'", "<a b='\"'/>"},
  };
  for (const AttributeCase& c : cases) {
    std::string code = printChanged("<a b='x'/>", [&](Tree& tree) {
      Node* literal = firstOf(tree, NodeKind::string_literal);
      fields::string_literal::value.set(*literal, intern(tree, c.value));
      fields::string_literal::raw.set(*literal, intern(tree, c.raw));
    });
    EXPECT_EQ(code, c.expected) << c.raw;
  }
}

TEST(PrintJsx, OutOfMemoryWhileDecodingText) {
  // Long texts with references: the decoded copies need room of their own.
  std::string source = "<a b='";
  for (int i = 0; i < 20000; ++i) source += "x&amp;";
  source += "'>";
  for (int i = 0; i < 20000; ++i) source += "y&lt;";
  source += "</a>";
  ParseOptions parse_options;
  parse_options.language = Language::jsx;
  ParseResult parsed;
  parseProgram(parsed, heapAllocator(), source.data(), source.size(), parse_options);
  ASSERT_EQ(parsed.error, ErrorCode::none);
  PrintOptions options;
  ASSERT_EQ(testing::decodePrintOptions(kMinified, &options), ErrorCode::none);
  uint64_t points = testing::failAtEveryAllocation(
      [&](testing::TestAllocator& allocator) {
        PrintOutput out;
        ErrorCode e = printTree(out, allocator.allocator(), parsed.tree, options);
        if (e == ErrorCode::none) {
          EXPECT_EQ(out.code, source);
          releasePrintOutput(out);
        }
        return e;
      },
      "printTree");
  EXPECT_GT(points, 1u);
  releaseTree(parsed.tree);
}

TEST(PrintJsx, NoSlashAfterALessThan) {
  // The scanners of TypeScript and others read "</" as a closing tag
  // wherever it stands in JSX and TSX: after "<" a regular expression, a
  // comment or a "/=" is kept apart by a blank.
  for (Language language : {Language::jsx, Language::tsx}) {
    testing::expectThreeModesPrintAgain(
        {
            {"x = a < /b/.lastIndex; y = a << /=/g; z = a <= /c/;",
             "x = a < /b/.lastIndex;\ny = a << /=/g;\nz = a <= /c/;", "x=a< /b/.lastIndex;y=a<< /=/g;z=a<=/c/",
             "x=a< /b/.lastIndex;y=a<< /=/g;z=a<=/c/"},
            {"x = <a>{b < /c/}</a>;", "x = <a>{b < /c/}</a>;", "x=<a>{b< /c/}</a>", "x=<a>{b< /c/}</a>"},
        },
        moduleIn(language));
    testing::expectThreeModesPrintAgain(
        {
            {"x = a < // c\nb;", "x = a < // c\nb;", "x=a< // c\nb", "x=a< // c\nb"},
            {"x = a < /* c */ b; y = a << /* c */ b;", "x = a < /* c */ b;\ny = a << /* c */ b;",
             "x=a< /* c */b;y=a<< /* c */b", "x=a< /* c */b;y=a<< /* c */b"},
            {"x = <a>< /* c */ b /></a>;", "x = <a>< /* c */ b /></a>;", "x=<a>< /* c */b/></a>",
             "x=<a>< /* c */b/></a>"},
            {"x = <a>< // c\nb /></a>;", "x = <a><\n// c\nb /></a>;", "x=<a><\n// c\nb/></a>", "x=<a><\n// c\nb/></a>"},
        },
        moduleIn(language, kAllComments));
  }
  // Type arguments and parameters in TSX.
  testing::expectThreeModesPrintAgain(
      {
          {"x = a < /b/.lastIndex; y = (a as T) < /=/;", "x = a < /b/.lastIndex;\ny = (a as T) < /=/;",
           "x=a< /b/.lastIndex;y=(a as T)< /=/", "x=a< /b/.lastIndex;y=(a as T)< /=/"},
      },
      moduleIn(Language::tsx));
  testing::expectThreeModesPrintAgain(
      {
          {"x = f< /* c */ T>(); function g< /* c */ T>() {}", "x = f< /* c */ T>();\nfunction g< /* c */ T>() {}",
           "x=f< /* c */T>();function g< /* c */T>(){}", "x=f< /* c */T>();function g< /* c */T>(){}"},
          {"x = <A< /* c */ T> b />; type U = A< // c\nT>;", "x = <A< /* c */ T> b />;\ntype U = A<\n// c\nT>;",
           "x=<A< /* c */T> b/>;type U=A<\n// c\nT>", "x=<A< /* c */T> b/>;type U=A<\n// c\nT>"},
          {"const f = < /* c */ T,>() => x;", "const f = < /* c */ T,>() => x;", "const f=< /* c */T,>()=>x",
           "const f=< /* c */T,>()=>x"},
      },
      moduleIn(Language::tsx, kAllComments));
  // Elsewhere "</" is no token of its own.
  testing::expectThreeModes({{"x = a < /b/;", "x = a < /b/;", "x=a</b/", "x=a</b/"}});
}

}  // namespace

TEST(PrintJsx, CallsOfAsyncThatTypeScriptReadsAsArrowHeads) {
  // TypeScript's parser reads JSX files too, and reads async(...a), and
  // async() before ":", as the head of an async arrow function; plain
  // JavaScript keeps them bare.
  testing::expectThreeModesPrintAgain(
      {
          {"x = (async)(...a); f((async)(...b), c); async(a, ...b)",
           "x = (async)(...a);\nf((async)(...b), c);\nasync(a, ...b);", "x=(async)(...a);f((async)(...b),c);async(a,...b)",
           "x=(async)(...a);f((async)(...b),c);async(a,...b)"},
          {"x ? (async()) : b; switch (x) { case (async()): }", "x ? (async()) : b;\nswitch (x) {\ncase (async()):\n}",
           "x?(async()):b;switch(x){case(async()):}", "x?(async()):b;switch(x){case(async()):}"},
      },
      moduleIn(Language::jsx));
  testing::expectThreeModesPrintAgain(
      {
          {"x = (async)(...a); x ? (async()) : b", "x = async(...a);\nx ? async() : b;", "x=async(...a);x?async():b",
           "x=async(...a);x?async():b"},
      },
      moduleIn(Language::js));
}

}  // namespace zelk
