// pnpm-workspace.yaml: the generic value, what libyaml writes back for it,
// and the typed reading into PnpmWorkspace.
#include <gtest/gtest.h>

#include "manifest.h"
#include "yaml_value.h"

namespace belvik {
namespace {

// Tests of the YAML layer: parsing one document into generic nodes, writing it back through
// libyaml, and reading the packages list into PnpmWorkspace. reemit runs text through the parse
// and the emit and turns either failure into '<message>'. That way each case compares a single
// string, whether it expects output or an error. The emitter keeps each scalar's quoting, tag and
// block style. It drops comments and blank lines, moves sequence items to the parent's indentation
// and turns non-empty flow collections into block form. Emitting its own output again gives the
// same text.
std::string reemit(std::string_view text) {
  auto doc = parse_yaml_document(text);
  if (!doc) return "<" + doc.error().message + ">";
  auto out = emit_yaml(*doc);
  return out ? *out : "<" + out.error().message + ">";
}

TEST(Yaml, EmitsPackagesAndCatalogByteExact) {
  const char* in =
      "# the workspace\n"
      "packages:\n"
      "  - \"packages/*\"\n"
      "  - 'apps/*'\n"
      "  - tools   # a comment\n"
      "  - '!legacy'\n"
      "\n"
      "catalog:\n"
      "  react: ^18.2.0\n"
      "  \"@types/node\": 20.x\n"
      "  version: 1.10\n"
      "  flag: 'true'\n"
      "  empty: ''\n"
      "  nothing:\n"
      "  tilde: ~\n"
      "  num: \"123\"\n"
      "  tagged: !!str 42\n"
      "  multi: |\n"
      "    line one\n"
      "    line two\n"
      "catalogs:\n"
      "  react17: {react: 17.0.2, react-dom: 17.0.2}\n"
      "onlyBuiltDependencies: [esbuild, \"sharp\"]\n"
      "empty: []\n";
  const char* out =
      "packages:\n"
      "- \"packages/*\"\n"
      "- 'apps/*'\n"
      "- tools\n"
      "- '!legacy'\n"
      "catalog:\n"
      "  react: ^18.2.0\n"
      "  \"@types/node\": 20.x\n"
      "  version: 1.10\n"
      "  flag: 'true'\n"
      "  empty: ''\n"
      "  nothing:\n"
      "  tilde: ~\n"
      "  num: \"123\"\n"
      "  tagged: !!str 42\n"
      "  multi: |\n"
      "    line one\n"
      "    line two\n"
      "catalogs:\n"
      "  react17:\n"
      "    react: 17.0.2\n"
      "    react-dom: 17.0.2\n"
      "onlyBuiltDependencies:\n"
      "- esbuild\n"
      "- \"sharp\"\n"
      "empty: []\n";
  // Plain scalars keep their exact text, so 1.10 is not rewritten as a number and a bare
  // 'nothing:' stays empty, not null.
  EXPECT_EQ(reemit(in), out);
  // Writing what was written changes nothing more.
  EXPECT_EQ(reemit(out), out);
}

TEST(Yaml, RemovingAnItemKeepsTheOthers) {
  // Items are edited in place through find and items(). The remaining items keep their own quoting
  // when the list is emitted again.
  auto doc = parse_yaml_document("packages:\n  - a\n  - 'b'\n  - c\n");
  ASSERT_TRUE(doc);
  auto& items = doc->find("packages")->items();
  items.erase(items.begin());
  EXPECT_EQ(*emit_yaml(*doc), "packages:\n- 'b'\n- c\n");
}

// A scalar built in code has no source style, so the emitter chooses one. The text stays plain
// when it reads back as the same string. It is single-quoted when plain text would read as a
// boolean, null, number or tag, as with 'No', '~', '0x1F', '.inf' and '!x'. Empty text becomes ''.
// A newline gives a literal block with strip chomping.
TEST(Yaml, NewStringsAreQuotedWhenTheyWouldReadAsAnotherType) {
  struct Case {
    const char* value;
    const char* out;
  };
  const Case cases[] = {
      {"packages/*", "packages/*\n"},
      {"true", "'true'\n"},
      {"No", "'No'\n"},
      {"", "''\n"},
      {"~", "'~'\n"},
      {"null", "'null'\n"},
      {"1.10", "'1.10'\n"},
      {"0123", "'0123'\n"},
      {"0x1F", "'0x1F'\n"},
      {"-1e3", "'-1e3'\n"},
      {".inf", "'.inf'\n"},
      {"1.2.3", "1.2.3\n"},
      {"^1.0.0", "^1.0.0\n"},
      {"a b", "a b\n"},
      {"!x", "'!x'\n"},
      {"a\nb", "|-\n  a\n  b\n"},
  };
  for (const Case& c : cases) {
    auto out = emit_yaml(YamlNode::scalar(c.value));
    ASSERT_TRUE(out) << c.value;
    EXPECT_EQ(*out, c.out) << c.value;
  }
}

TEST(Yaml, Aliases) {
  // Aliases are expanded on output, so b repeats a's items instead of writing *x. An unknown
  // anchor fails at its position.
  EXPECT_EQ(reemit("a: &x [1, 2]\nb: *x\n"), "a:\n- 1\n- 2\nb:\n- 1\n- 2\n");
  EXPECT_EQ(reemit("a: *nope\n"), "<unknown anchor at line 1 column 4>");
  // A few lines of nested aliases may not expand into millions of nodes.
  std::string bomb = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
  // a holds 10 scalars, and each of b to h holds 10 aliases of the letter before it, so h alone
  // would expand to 10^8 scalars.
  for (char c = 'b'; c <= 'h'; ++c) {
    bomb += std::string(1, c) + ": &" + c + " [";
    for (int i = 0; i < 10; ++i) bomb += std::string(i ? ", *" : "*") + static_cast<char>(c - 1);
    bomb += "]\n";
  }
  // Only the first 26 characters are compared, which is the message without the position after it.
  EXPECT_EQ(reemit(bomb).substr(0, 26), "<repetition limit exceeded");
}

TEST(Yaml, Documents) {
  struct Case {
    const char* text;
    const char* result;
  };
  // Empty and comment-only inputs both fail at the end of the text. '---' and '...' around a
  // single document are accepted, but a second document is rejected. Columns count characters, so
  // with two é's of two bytes each the bad byte after them is at column 4.
  const Case cases[] = {
      {"", "<EOF while parsing a value at line 1 column 1>"},
      {"# only a comment\n", "<EOF while parsing a value at line 2 column 1>"},
      {"---\na: 1\n", "a: 1\n"},
      {"a: 1\n...\n", "a: 1\n"},
      {"a: 1\n---\nb: 2\n",
       "<deserializing from YAML containing more than one document is not supported at line 2 column 1>"},
      {"a: [1\n",
       "<did not find expected ',' or ']' at line 2 column 1, while parsing a flow sequence at line 1 column 4>"},
      {"a: 1\n b: 2\n", "<mapping values are not allowed in this context at line 2 column 3>"},
      {"- a\nb: 1\n",
       "<did not find expected '-' indicator at line 2 column 1, while parsing a block collection at line 1 column 1>"},
      // The reader counts characters, as the parser's own positions do.
      {"a: \"\xff\"\n", "<invalid leading UTF-8 octet at line 1 column 5>"},
      {"a: \"\u00e9\"\nb: \"\x01\"\n", "<control characters are not allowed at line 2 column 5>"},
      {"\"\u00e9\u00e9\xff\"\n", "<invalid leading UTF-8 octet at line 1 column 4>"},
  };
  for (const Case& c : cases) EXPECT_EQ(reemit(c.text), c.result) << c.text;
  // A default string_view has a null data pointer and must behave like empty text.
  EXPECT_EQ(reemit(std::string_view()), "<EOF while parsing a value at line 1 column 1>");
  // 200 nested flow sequences go past the nesting limit; only the 25-character message start is
  // compared.
  std::string deep = "a: " + std::string(200, '[') + std::string(200, ']') + "\n";
  EXPECT_EQ(reemit(deep).substr(0, 25), "<recursion limit exceeded");
}

TEST(ParsePnpmWorkspace, Records) {
  struct Case {
    const char* text;
    std::vector<std::string> packages;
  };
  const Case cases[] = {
      {"packages:\n  - packages/*\n  - 'apps/*'\n", {"packages/*", "apps/*"}},
      {"packages: []\ncatalog:\n  a: 1\n", {}},
      {"packages: [1.10, true, \"x\"]\n", {"1.10", "true", "x"}},
      {"other: {packages: 1}\npackages:\n- a\n", {"a"}},
  };
  for (const Case& c : cases) {
    auto w = parse_pnpm_workspace(c.text);
    // w.error() is only evaluated when the assertion fails, which is exactly when w holds an
    // error.
    ASSERT_TRUE(w) << c.text << ": " << w.error().message;
    EXPECT_EQ(w->packages, c.packages) << c.text;
  }
}

// Each error names the expectation that failed and the position of the offending value. A missing
// key is reported at the document start and a duplicate at its second occurrence. A key with no
// value is a unit value, reported just past its colon.
TEST(ParsePnpmWorkspace, Errors) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"catalog:\n  a: 1\n", "missing field `packages` at line 1 column 1"},
      {"packages: []\npackages: []\n", "duplicate field `packages` at line 2 column 1"},
      {"packages: a\n", "invalid type: string \"a\", expected a sequence at line 1 column 11"},
      {"packages:\n", "invalid type: unit value, expected a sequence at line 1 column 10"},
      {"packages:\n  - [a]\n", "invalid type: sequence, expected a string at line 2 column 5"},
      {"- a\n", "invalid type: sequence, expected struct PnpmWorkspace at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 1"},
      {"packages: []\n---\npackages: []\n",
       "deserializing from YAML containing more than one document is not supported at line 2 column 1"},
  };
  for (const Case& c : cases) {
    auto w = parse_pnpm_workspace(c.text);
    ASSERT_FALSE(w) << c.text;
    EXPECT_EQ(w.error().message, c.message) << c.text;
  }
}

}  // namespace
}  // namespace belvik
