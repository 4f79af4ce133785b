// The tree reader on hand-made input arrays: what it refuses, what it
// accepts and how it rebuilds nodes, texts, spans and comments; and on the
// arrays of parsed trees, mutated at random.
#include "zelk/transfer/tree_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "zelk/analyzer/analyzer.h"
#include "zelk/lexer/token_enums.h"
#include "zelk/lexer/token_texts.h"
#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/corpus.h"
#include "zelk/testing/failure_injection.h"
#include "zelk/testing/growth.h"
#include "zelk/testing/option_words.h"
#include "zelk/testing/read_back_check.h"
#include "zelk/testing/transfer_input.h"
#include "zelk/transfer/read_back.h"
#include "zelk/transfer/transfer_format.h"

namespace zelk {
namespace {

using testing::TransferInput;

/// Input arrays written record by record.
struct Input {
  // Records are kept in the order they are added, so each record's index is its position here. The
  // reader refuses a child whose index is not below its parent's, so children are added before the
  // nodes that name them, and the last record becomes the root.
  std::vector<TransferNode> nodes;
  std::vector<uint32_t> extra;
  std::vector<TransferComment> comments;
  std::u16string strings;

  // Copies the node's kind, its packed flags, every transfer word and the span into a zeroed
  // record, then returns the new record's index. For example, the first call on an empty input
  // returns 0 and the second returns 1.
  uint32_t add(const Node& n, Span span = {0, 0}) {
    TransferNode r{};
    r.kind = static_cast<uint8_t>(n.kind);
    r.flags = packTransferFlags(n);
    for (uint32_t w = 0; w < transfer_word_count; ++w) r.words[w] = n.words[w];
    r.start = span.start;
    r.end = span.end;
    nodes.push_back(r);
    return static_cast<uint32_t>(nodes.size() - 1);
  }
  // The node comes from makeNode, so every word its kind leaves unset is 0. This is the same start
  // the reader gives each node before it copies the record's fields.
  uint32_t add(NodeKind kind, Span span = {0, 0}) { return add(makeNode(kind), span); }
  template <typename Draft>
  uint32_t add(const Draft& draft, Span span = {0, 0}) {
    // The draft's named fields become the node's words through toNode, so a case sets only the
    // fields it needs and the rest keep their defaults.
    return add(toNode(draft), span);
  }
  // Appends the entries to extra and returns their start and count in the node's list words. For
  // example, with extra holding 2 values, list({5, 6}) returns {2, 2}. Each entry must name an
  // earlier record, or be node_none where the slot allows holes.
  ExtraRange list(std::initializer_list<uint32_t> entries) {
    ExtraRange range{static_cast<uint32_t>(extra.size()), static_cast<uint32_t>(entries.size())};
    extra.insert(extra.end(), entries);
    return range;
  }
  /// A range of units of `strings` (as the node's StringRef words).
  StringRef text(std::u16string_view t) {
    // The range counts UTF-16 units of strings, not bytes: with strings at u"ab", text(u"cd")
    // returns {2, 4}. The reader transcodes the slice into the tree's pool, so the rebuilt node's
    // words differ from these.
    StringRef ref{static_cast<uint32_t>(strings.size()), static_cast<uint32_t>(strings.size() + t.size())};
    strings += t;
    return ref;
  }
  uint32_t identifier(std::u16string_view name) { return add(draft::identifier_reference{.name = text(name)}); }
  uint32_t statement(uint32_t expression) { return add(draft::expression_statement{.expression = expression}); }
  uint32_t program(std::initializer_list<uint32_t> statements, bool module = false) {
    // The module argument is stored as the program's module flag, 1 or 0. The statement indices go
    // into a fresh extra range.
    return add(draft::program{.statements = list(statements), .module_ = static_cast<uint8_t>(module ? 1 : 0)});
  }
  // The node is signed so that the cases can pass -1. The reader casts it to u32, which gives
  // 0xFFFFFFFF, and that is past any node count.
  void comment(int32_t node, StringRef text, uint8_t flags = 0) {
    TransferComment c{};
    c.flags = flags;
    c.node = node;
    c.text_start = text.start;
    c.text_end = text.end;
    // These positions are deliberately not 0, so that RebuildsNodesTextsAndComments can check that
    // the rebuilt comment's start and end come out as 0.
    c.start = 7;  // never read
    c.end = 9;
    comments.push_back(c);
  }

  // Plain views of the vectors, set directly instead of through setTransferArray, so no alignment
  // or record-size check applies. They hold only while this Input is alive and unchanged. Counts
  // are records, values and UTF-16 units.
  TransferArrays arrays() const {
    TransferArrays a;
    a.nodes = reinterpret_cast<const uint8_t*>(nodes.data());
    a.node_count = nodes.size();
    a.extra = reinterpret_cast<const uint8_t*>(extra.data());
    a.extra_count = extra.size();
    a.comments = reinterpret_cast<const uint8_t*>(comments.data());
    a.comment_count = comments.size();
    a.strings = reinterpret_cast<const uint8_t*>(strings.data());
    a.string_count = strings.size();
    return a;
  }
};

/// A decoded tree, released on scope exit.
struct Decoded {
  Tree tree;
  ErrorCode error;
  // The options word is split with the parse_option fields into the source type and the language
  // given to decodeTransferTree. The tree lives over `source`, which is not copied.
  Decoded(const TransferArrays& arrays, std::string_view source = {}, uint32_t options = 0) {
    error = decodeTransferTree(tree, heapAllocator(), arrays, source.data(), static_cast<uint32_t>(source.size()),
                               static_cast<SourceType>(parse_option::source_type.of(options)),
                               static_cast<Language>(parse_option::language.of(options)));
  }
  explicit Decoded(const Input& input, std::string_view source = {}, uint32_t options = 0)
      : Decoded(input.arrays(), source, options) {}
  ~Decoded() {
    // Release happens only on success, because decodeTransferTree already releases the tree itself
    // when it fails.
    if (error == ErrorCode::none) releaseTree(tree);
  }
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;
};

// Each constant sets a single field of an options word. They are or-ed together where a case needs
// more than one.
constexpr uint32_t kModuleOptions = parse_option::source_type.with(SourceType::module);
constexpr uint32_t kTypeScriptOptions = parse_option::language.with(Language::ts);
constexpr uint32_t kJsxOptions = parse_option::language.with(Language::jsx);

/// Sets flag bits of record i directly.
void setFlags(Input& in, uint32_t i, uint16_t flags) { in.nodes[i].flags = flags; }

TEST(TreeReader, RefusesMalformedTrees) {
  struct Case {
    const char* name;
    std::function<void(Input&)> build;
    uint32_t options = 0;
  };
  // Every case builds its own input and must come back as malformed. The checks involved are the
  // record and field checks done while reading, the text rules, the comment checks, and the walk
  // from the root that refuses sharing.
  const Case cases[] = {
      {"no node", [](Input&) {}},
      {"kind past the table",
       [](Input& in) {
         // A valid one-node program is built first, so the kind change below is the only thing
         // wrong.
         in.program({});
         // The kind is one past the last entry of the reader table. readNode must refuse it before
         // it indexes that table.
         in.nodes[0].kind = node_kind_count;
       }},
      {"statement naming itself", [](Input& in) { in.add(draft::expression_statement{.expression = 0}); }},
      {"required child absent", [](Input& in) { in.add(draft::expression_statement{.expression = node_none}); }},
      {"child after its parent",
       [](Input& in) {
         // Record 0 names record 1. When record 0 is read, record 1 has not been rebuilt yet, so
         // `child >= i` refuses it.
         in.add(draft::expression_statement{.expression = 1});
         in.add(NodeKind::this_expression);
       }},
      {"child index far past the nodes",
       [](Input& in) {
         in.add(NodeKind::this_expression);
         // The index is far past the node count. The `child >= i` test refuses it before the
         // rebuilt nodes are indexed with it, so no read goes out of bounds.
         in.add(draft::expression_statement{.expression = 0x7FFFFFFF});
       }},
      {"template element in a general slot",
       [](Input& in) {
         uint32_t t = in.add(draft::template_element{});
         // The template element's kind is not in the set that the expression slot of a statement
         // accepts.
         in.statement(t);
       }},
      {"program as a statement",
       [](Input& in) {
         uint32_t inner = in.program({});
         // A program is not among the kinds the program's statement list accepts, even though it
         // is an earlier record.
         in.program({inner});
       }},
      {"list past the extra array",
       [](Input& in) {
         // Start 0 with count 1 over an empty extra array: the count is larger than the length
         // minus the start.
         in.add(draft::program{.statements = {0, 1}});
       }},
      {"list starting past the extra array",
       [](Input& in) {
         in.extra.push_back(0);
         // The start, 2, lies past the single extra value. It is refused before the count is
         // looked at.
         in.add(draft::program{.statements = {2, 0}});
       }},
      {"list count wrapping around",
       [](Input& in) {
         in.extra.push_back(0);
         // Added naively, 1 + 0xFFFFFFFF would wrap around to 0 and pass. The reader compares the
         // count with the length minus the start instead: 0xFFFFFFFF > 1 - 1.
         in.add(draft::program{.statements = {1, 0xFFFFFFFF}});
       }},
      {"hole where none is allowed",
       [](Input& in) {
         // The object pattern's property list allows no holes, so the node_none entry is refused
         // when the pattern is read, before any declarator exists.
         uint32_t pattern = in.add(draft::object_pattern{.properties = in.list({node_none})});
         in.add(draft::variable_declarator{.id = pattern});
       }},
      {"list element of a wrong kind",
       [](Input& in) {
         uint32_t x = in.identifier(u"x");
         // An identifier reference is not among the kinds an object expression's property list
         // accepts.
         in.add(draft::object_expression{.properties = in.list({x})});
       }},
      {"binary operator 22",
       [](Input& in) {
         uint32_t a = in.identifier(u"a");
         uint32_t b = in.identifier(u"b");
         uint32_t e = in.add(draft::binary_expression{.left = a, .right = b});
         // The flag bits are set straight into the record, past what toNode would write. The value
         // 22 is above the largest value the kind's field may hold, while 21 is accepted in
         // AcceptsWhatTheTableAllows.
         setFlags(in, e, 22);
       }},
      {"variable kind 5",
       [](Input& in) {
         uint32_t d = in.add(draft::variable_declaration{});
         // The value 5 is above the largest variable kind the field may hold. The value 4 is
         // accepted below.
         setFlags(in, d, 5);
       }},
      {"program source type 3",
       [](Input& in) {
         in.program({});
         // The value 3 in the program's flags is above the largest source type the field may hold.
         setFlags(in, 0, 3);
       }},
      // The parser marks a program as a module or not; 2 reads back as 0.
      {"program source type 2",
       [](Input& in) {
         in.program({});
         setFlags(in, 0, 2);
       },
       2},
      {"global declaration without a body",
       [](Input& in) {
         uint32_t name = in.add(draft::identifier_name{.name = in.text(u"global")});
         // A global declaration's body is not marked or-none, so node_none there fails in
         // readField.
         in.add(draft::ts_global_declaration{.name = name, .body = node_none});
       }},
      {"text reversed",
       [](Input& in) {
         // The range is reversed, start 2 and end 1. appendUtf16Slice refuses it, as the ReadBack
         // test also shows for the range 3 to 2.
         in.add(draft::identifier_reference{.name = {2, 1}});
       }},
      {"text past the strings",
       [](Input& in) {
         in.strings = u"ab";
         // The range ends at unit 3 over 2 units, so it is refused as past the strings.
         in.add(draft::identifier_reference{.name = {0, 3}});
       }},
      {"comment on no node",
       [](Input& in) {
         in.program({});
         // After the cast to u32, -1 becomes 0xFFFFFFFF, which is at least the node count.
         in.comment(-1, in.text(u"c"));
       }},
      {"comment past the last node",
       [](Input& in) {
         in.program({});
         // Only record 0 exists, so node index 1 equals nodes.count and is refused.
         in.comment(1, in.text(u"c"));
       }},
      {"comment placement 3",
       [](Input& in) {
         in.program({});
         // The placement sits above bit 0. The value 3 is past the largest placement accepted,
         // while 2 << 1 reads as placement 2 in RebuildsNodesTextsAndComments.
         in.comment(0, in.text(u"c"), 3 << 1);
       }},
      {"comment text past the strings",
       [](Input& in) {
         in.program({});
         // The strings array is empty, so any non-empty comment range is past its end.
         in.comment(0, {0, 1});
       }},
      // Sharing: nothing may be reached twice from the root, so a small
      // array cannot make the printer or the analyzer do exponential work.
      {"one child named by two parents",
       [](Input& in) {
         // Every record here is valid when read on its own. The refusal comes from the walk down
         // from the root, which reaches x through both statements.
         uint32_t x = in.identifier(u"x");
         uint32_t a = in.statement(x);
         uint32_t b = in.statement(x);
         in.program({a, b});
       }},
      {"one node twice in a list",
       [](Input& in) {
         uint32_t s = in.add(NodeKind::empty_statement);
         // The same statement appears twice in one list, so the walk reaches it twice.
         in.program({s, s});
       }},
      {"a list and a child naming the same node",
       [](Input& in) {
         uint32_t x = in.identifier(u"x");
         uint32_t seq = in.add(draft::sequence_expression{.expressions = in.list({x})});
         // x is reached once as the left child and once through the sequence's list.
         uint32_t e = in.add(draft::binary_expression{.left = x, .right = seq});
         in.program({in.statement(e)});
       }},
      {"two lists over the same extra values",
       [](Input& in) {
         uint32_t x = in.identifier(u"x");
         ExtraRange shared = in.list({x});
         // Both arrays name the same extra range. The walk counts extra values as well as nodes,
         // so a range reached twice is refused even though every node in it is reached only once.
         uint32_t a = in.add(draft::array_expression{.elements = shared});
         uint32_t b = in.add(draft::array_expression{.elements = shared});
         uint32_t e = in.add(draft::binary_expression{.left = a, .right = b});
         in.program({in.statement(e)});
       }},
      {"overlapping holes",
       [](Input& in) {
         ExtraRange holes = in.list({node_none, node_none});
         uint32_t a = in.add(draft::array_expression{.elements = holes});
         // The second range starts at holes.start + 1, inside the first one. The hole value there
         // belongs to both lists, so it is reached twice even though it names no node.
         uint32_t b = in.add(draft::array_expression{.elements = {holes.start + 1, 1}});
         uint32_t e = in.add(draft::binary_expression{.left = a, .right = b});
         in.program({in.statement(e)});
       }},
      // Texts are printed as tokens: each must read back as the same token.
      {"identifier with a space", [](Input& in) { in.program({in.statement(in.identifier(u"a b"))}); }},
      {"identifier starting with a digit", [](Input& in) { in.identifier(u"1a"); }},
      {"identifier holding a lone surrogate", [](Input& in) { in.identifier(u"a\xD800"); }},
      {"identifier with an escape of a space", [](Input& in) { in.identifier(u"\\u0020"); }},
      // The parser decodes a name's escapes: kept, one would print as an
      // escape of another name.
      {"escaped identifier", [](Input& in) { in.identifier(u"\\u{61}b"); }},
      // The parser leaves a name empty after a reported error; it prints as
      // nothing.
      {"empty label, as after a reported error",
       [](Input& in) {
         // The label passes its record checks. The refusal comes from the empty name, which the
         // identifier rule rejects.
         uint32_t label = in.add(draft::label_identifier{.name = in.text(u"")});
         in.add(draft::break_statement{.label = label});
       }},
      {"number that is two tokens", [](Input& in) { in.add(draft::numeric_literal{.raw = in.text(u"1;x")}); }},
      {"number that is a bigint", [](Input& in) { in.add(draft::numeric_literal{.raw = in.text(u"1n")}); }},
      {"number whose base disagrees with its text",
       [](Input& in) { in.add(draft::numeric_literal{.raw = in.text(u"0x10"), .base = NumericBase::decimal}); }},
      {"bigint with a fraction", [](Input& in) { in.add(draft::bigint_literal{.raw = in.text(u"1.5")}); }},
      {"bigint of a legacy octal", [](Input& in) { in.add(draft::bigint_literal{.raw = in.text(u"017")}); }},
      {"regular expression with a slash",
       [](Input& in) { in.add(draft::regexp_literal{.pattern = in.text(u"a/b"), .flags = in.text(u"")}); }},
      {"regular expression opening a comment",
       [](Input& in) { in.add(draft::regexp_literal{.pattern = in.text(u"*a"), .flags = in.text(u"")}); }},
      {"regular expression with a line break",
       [](Input& in) { in.add(draft::regexp_literal{.pattern = in.text(u"a\u2028"), .flags = in.text(u"")}); }},
      {"regular expression ending in a backslash",
       [](Input& in) { in.add(draft::regexp_literal{.pattern = in.text(u"a\\"), .flags = in.text(u"")}); }},
      {"regular expression flags with a slash",
       [](Input& in) { in.add(draft::regexp_literal{.pattern = in.text(u"a"), .flags = in.text(u"g/")}); }},
      {"template text with a backtick", [](Input& in) { in.add(draft::template_element{.raw = in.text(u"a`")}); }},
      {"template text opening a substitution",
       [](Input& in) { in.add(draft::template_element{.raw = in.text(u"${x}")}); }},
      {"template text ending in a backslash",
       [](Input& in) { in.add(draft::template_element{.raw = in.text(u"a\\")}); }},
      {"hashbang with a line break",
       [](Input& in) { in.add(draft::program{.hashbang = in.text(u"node\nalert(1)"), .has_hashbang = true}); }},
      {"hashbang with a line separator",
       [](Input& in) { in.add(draft::program{.hashbang = in.text(u"node\u2028alert(1)"), .has_hashbang = true}); }},
      {"JSX name with an escape", [](Input& in) { in.add(draft::jsx_identifier{.name = in.text(u"\\u0061")}); }},
      {"empty JSX name", [](Input& in) { in.add(draft::jsx_identifier{.name = in.text(u"")}); }},
      // What is written as it stands holds no lone surrogate: no escape
      // could stand for it.
      {"comment text with a lone surrogate",
       [](Input& in) {
         in.program({});
         // The flags value 1 sets only the comment kind bit. The text's lone low surrogate is
         // refused by hasLoneSurrogate.
         in.comment(0, in.text(u"a\xDC00"), 1);
       }},
      {"directive text with a lone surrogate",
       [](Input& in) {
         // The literal carries the lone surrogate only in its value, and that is accepted for
         // string literals below. The refusal comes from the directive's text.
         uint32_t literal = in.add(draft::string_literal{.value = in.text(u"\xD800"), .raw = in.text(u"'a'")});
         in.program({in.add(draft::directive{.expression = literal, .text = in.text(u"\xD800")})});
       }},
  };
  for (const Case& c : cases) {
    Input in;
    c.build(in);
    // Each case's options word is passed as it stands. Most cases use 0.
    Decoded d(in, {}, c.options);
    EXPECT_EQ(d.error, ErrorCode::malformed) << c.name;
  }
}

TEST(TreeReader, AcceptsWhatTheTableAllows) {
  struct Case {
    const char* name;
    std::function<void(Input&)> build;
    uint32_t options = 0;
  };
  // Each case must decode without error, and its root must be the last record, whatever its kind.
  const Case cases[] = {
      {"one empty program", [](Input& in) { in.program({}); }},
      {"identifier as an expression statement", [](Input& in) { in.statement(in.identifier(u"x")); }},
      {"array with a hole", [](Input& in) { in.add(draft::array_expression{.elements = in.list({node_none})}); }},
      {"binary operator 21",
       [](Input& in) {
         uint32_t a = in.identifier(u"a");
         uint32_t b = in.identifier(u"b");
         // The value 21 is within the binary operator field's range, unlike the 22 refused above.
         setFlags(in, in.add(draft::binary_expression{.left = a, .right = b}), 21);
       }},
      {"variable kind 4",
       [](Input& in) {
         uint32_t id = in.add(draft::binding_identifier{.name = in.text(u"x")});
         uint32_t declarator = in.add(draft::variable_declarator{.id = id, .init = in.identifier(u"y")});
         // The program is added right after the declaration, so nodes.size() - 1 is the
         // declaration's index at the time of the call.
         setFlags(in, in.add(draft::variable_declaration{.declarators = in.list({declarator})}), 4);
         in.program({static_cast<uint32_t>(in.nodes.size() - 1)}, true);
       },
       1},
      {"module of a quoted name without a body",
       [](Input& in) {
         uint32_t id = in.add(draft::string_literal{.value = in.text(u"m"), .raw = in.text(u"'m'")});
         // The module declaration's body is left at its zero default. A quoted name under
         // TypeScript options is accepted that way.
         in.add(draft::ts_module_declaration{.id = id, .keyword = ModuleKeyword::module});
       },
       kTypeScriptOptions},
      {"last node not a program", [](Input& in) { in.add(NodeKind::this_expression); }},
      {"node nobody names",
       [](Input& in) {
         // The expression is named by nobody. It is kept in the tree, but the walk from the root
         // never reaches it.
         in.add(NodeKind::this_expression);
         in.program({});
       }},
      // The root does not reach it: its list is neither followed nor shared.
      {"unreached node with a list overlapping a reached one",
       [](Input& in) {
         uint32_t s = in.add(NodeKind::empty_statement);
         ExtraRange statements = in.list({s});
         // The block is not reached from the program, so its list is not followed. The shared
         // range therefore counts as reached only once, from the program.
         in.add(draft::block_statement{.statements = statements});
         in.add(draft::program{.statements = statements});
       }},
      {"hashbang words ignored without the flag",
       [](Input& in) {
         // The range 5 to 1 is reversed and past the empty strings. It is still accepted, because
         // readField returns before readText when has_hashbang is not set.
         in.add(draft::program{.hashbang = {5, 1}});
       }},
      {"identifier outside the BMP", [](Input& in) { in.identifier(u"\U00010400"); }},
      {"numbers",
       [](Input& in) {
         // Separators, a leading dot and an exponent all fail isPlainDecimal. They go through
         // numericLiteralKind, whose base must match the record's base, which defaults here.
         in.add(draft::numeric_literal{.raw = in.text(u"1_000.5e-3")});
         in.add(draft::numeric_literal{.raw = in.text(u".5")});
         in.add(draft::numeric_literal{.raw = in.text(u"0b101"), .base = NumericBase::binary});
         // A legacy octal number is accepted with the octal base, while the bigint of 017 is
         // refused above.
         in.add(draft::numeric_literal{.raw = in.text(u"017"), .base = NumericBase::octal});
         in.add(draft::bigint_literal{.raw = in.text(u"0x1F")});
       }},
      {"regular expression with a slash in a class",
       [](Input& in) { in.add(draft::regexp_literal{.pattern = in.text(u"[/]\\/"), .flags = in.text(u"gu")}); }},
      {"template text with escapes", [](Input& in) { in.add(draft::template_element{.raw = in.text(u"\\`$\\${}")}); }},
      {"strings and JSX text hold anything",
       [](Input& in) {
         // The values and raws of string literals and JSX text are accepted here with quotes, line
         // breaks, braces and lone surrogates, under JSX options.
         in.add(draft::string_literal{.value = in.text(u"\"'\n\xD800"), .raw = in.text(u"x")});
         in.add(draft::string_literal{.value = in.text(u"\xD800"), .raw = in.text(u"'\xD800'")});
         in.add(draft::jsx_text{.value = in.text(u"<>{}"), .raw = in.text(u"</a>")});
         in.add(draft::jsx_text{.value = in.text(u"\xDC00"), .raw = in.text(u"\xDC00")});
       },
       kJsxOptions},
      {"comment on the last node, text with its own end",
       [](Input& in) {
         in.program({});
         // A comment text holding its own closing marker is accepted. The reader leaves how such
         // text is written out to the printer.
         in.comment(0, in.text(u"a */ b"), 1);
       }},
      {"comment text with a surrogate pair",
       [](Input& in) {
         in.program({});
         // A high surrogate followed by a low one is a pair, so hasLoneSurrogate finds nothing to
         // refuse.
         in.comment(0, in.text(u"\xD83D\xDE00"), 1);
       }},
      {"directive whose escape is a lone surrogate",
       [](Input& in) {
         // The escape is written in ASCII, so the directive's text holds no lone surrogate, even
         // though the literal's value does.
         uint32_t literal = in.add(draft::string_literal{.value = in.text(u"\xD800"), .raw = in.text(u"'\\uD800'")});
         in.program({in.add(draft::directive{.expression = literal, .text = in.text(u"\\uD800")})});
       }},
  };
  for (const Case& c : cases) {
    Input in;
    c.build(in);
    Decoded d(in, {}, c.options);
    EXPECT_EQ(d.error, ErrorCode::none) << c.name;
    if (d.error == ErrorCode::none) {
      // read() always sets the root to the last record, n - 1, so it matches the input's last
      // index in every case.
      EXPECT_EQ(d.tree.root, in.nodes.size() - 1) << c.name;
    }
  }
}

// Declared here so that the name and number test can compute the expected UTF-8. It is defined
// after the ReadBack transcoding test.
std::string referenceUtf8(std::u16string_view units);

// Plain names and decimal numbers are held to their rules without the
// lexer; every text must still be taken or refused as the lexer's rule
// takes it, and a number only with the base the lexer gives it.
TEST(TreeReader, NamesAndNumbersFollowTheLexersRules) {
  // The list mixes names that take the plain ASCII shortcut with names that must go through
  // followsTextRule. These include a non-ASCII letter, escapes, a leading digit or '#', and the
  // empty name.
  const std::u16string_view names[] = {u"a",        u"Z9",  u"$_",  u"_1$", u"abcdefghijklmnopqrstuvwxyz012345",
                                       u"1a",       u"a-b", u"a b", u"é",   u"\\u0061",
                                       u"a\\u0062", u"#a",  u""};
  for (std::u16string_view name : names) {
    Input in;
    in.program({in.statement(in.identifier(name))});
    const std::u16string units(name);
    const std::string utf8 = referenceUtf8(units);
    // The empty name is expected to be refused whatever followsTextRule says about it.
    const bool expected = !utf8.empty() && followsTextRule(TextRule::identifier, utf8);
    Decoded d(in);
    EXPECT_EQ(d.error == ErrorCode::none, expected) << utf8;
  }
  // Among these, "00", "07", "0." and "1." fail isPlainDecimal and so depend on the lexer's rule.
  // The rest test the shortcut's edges: fractions, separators, exponents, prefixes, suffixes and
  // stray characters.
  const std::u16string_view numbers[] = {u"0",   u"7",   u"10", u"0.5",   u"12.25", u"0.0", u"00",    u"07",
                                         u"08",  u"0.",  u"1.", u".5",    u"1_0",   u"1e3", u"1.5e3", u"0x1F",
                                         u"0b1", u"0o7", u"1n", u"1.2.3", u"1a",    u"-1",  u"1 ",    u""};
  for (std::u16string_view number : numbers) {
    const std::string utf8 = referenceUtf8(number);
    // Each text is tried with all four bases. For example, "0x1F" may decode only with
    // hexadecimal, and "0.5" only with decimal.
    for (NumericBase base : {NumericBase::decimal, NumericBase::hexadecimal, NumericBase::octal, NumericBase::binary}) {
      Input in;
      in.program({in.statement(in.add(draft::numeric_literal{.raw = in.text(number), .base = base}))});
      const bool expected =
          followsTextRule(TextRule::number, utf8) && enumFromToken<NumericBase>(numericLiteralKind(utf8)) == base;
      Decoded d(in);
      EXPECT_EQ(d.error == ErrorCode::none, expected) << utf8 << " base " << static_cast<int>(base);
    }
  }
}

TEST(TreeReader, RebuildsNodesTextsAndComments) {
  Input in;
  uint32_t yes = in.add(NodeKind::boolean_literal);
  // Every flag bit is set, but the rebuilt flags are masked to what the kind uses.
  setFlags(in, yes, 0xFFFF);  // only bit 0 is read
  uint32_t name = in.identifier(u"caf\u00E9\U00010400");
  // The draft sets a phase but not has_phase. The reader must clear the phase, and the checks at
  // the phase lines confirm it.
  uint32_t phase = in.add(draft::import_expression{.source = name, .phase = ImportPhase::defer});
  uint32_t root = in.program({in.statement(yes), in.statement(phase)}, true);
  in.comment(static_cast<int32_t>(root), in.text(u"one"));
  // Bit 0 is the kind, bits 1 and 2 the placement, and bit 3 same_line. The 0xF0 bits must not
  // leak into any of them: this comment reads back as kind 1, placement 2 and same_line 1.
  in.comment(static_cast<int32_t>(yes), in.text(u"two"), 1 | (2 << 1) | (1 << 3) | 0xF0);
  in.comment(static_cast<int32_t>(root), in.text(u"three"), 1 << 1);
  in.comment(static_cast<int32_t>(root), in.text(u"four"));
  // The source is ten ASCII bytes, so every span of 0..0 maps to itself. The decoded tree holds no
  // tokens, which is checked just below.
  Decoded d(in, "0123456789",
            kModuleOptions | parse_option::keep_parentheses.with(true) | parse_option::attach_comments.with(true) |
                parse_option::collect_tokens.with(true));
  ASSERT_EQ(d.error, ErrorCode::none);
  const Tree& t = d.tree;
  EXPECT_EQ(t.source_type, SourceType::module);
  EXPECT_EQ(t.token_count, 0u);
  EXPECT_EQ(t.nodes.count, in.nodes.size());
  EXPECT_TRUE(fields::boolean_literal::value.get(nodeAt(t, yes)));
  EXPECT_EQ(textOf(t, fields::identifier_reference::name.get(nodeAt(t, name))), "caf\xC3\xA9\xF0\x90\x90\x80");
  // Without its flag the phase is absent.
  EXPECT_FALSE(fields::import_expression::has_phase.get(nodeAt(t, phase)));
  EXPECT_EQ(fields::import_expression::phase.get(nodeAt(t, phase)), ImportPhase{});
  // The extra array is copied value for value, so its length matches the input's.
  EXPECT_EQ(t.extra.length, in.extra.size());

  // Comments keep the input order; each node's chain too.
  ASSERT_EQ(t.attachments.extra_comments.length, 4u);
  // The comments stay in record order, so index 1 is the second record, attached to the boolean
  // literal.
  const Comment& two = t.attachments.extra_comments.data[1];
  EXPECT_EQ(textOf(t, StringRef{two.text_start, two.text_end}), "two");
  EXPECT_EQ(two.kind, 1);
  EXPECT_EQ(two.placement, 2);
  EXPECT_EQ(two.same_line, 1);
  // The record's 7 and 9 are not read: a rebuilt comment always has start and end 0.
  EXPECT_EQ(two.start, 0u);
  EXPECT_EQ(two.end, 0u);
  const CommentFirstLast* chain = findCommentAttachment(t.attachments, root);
  ASSERT_NE(chain, nullptr);
  std::vector<uint32_t> order;
  for (uint32_t c = chain->first; c != comment_chain_end; c = t.attachments.next_comment.data[c]) order.push_back(c);
  // Comments 0, 2 and 3 are attached to the root. Its chain lists them in the order they were
  // pushed, skipping 1, which belongs to another node.
  EXPECT_EQ(order, (std::vector<uint32_t>{0, 2, 3}));
  EXPECT_TRUE(nodeHasComments(t.attachments, yes));
  EXPECT_FALSE(nodeHasComments(t.attachments, name));
}

TEST(TreeReader, MapsSpansToTheSource) {
  struct Case {
    const char* source;
    Span in, out;
  };
  // Spans come in UTF-16 units and go out as byte offsets. In "aéb", é is one unit but two bytes,
  // so unit 2 maps to byte 3. A span past the units, a reversed span, or any span over an empty
  // source becomes 0..0.
  const Case cases[] = {
      {"a\xC3\xA9"
       "b",
       {1, 2},
       {1, 3}},
      {"a\xC3\xA9"
       "b",
       {0, 3},
       {0, 4}},
      {"a\xC3\xA9"
       "b",
       {0, 4},
       {0, 0}},
      {"\xF0\x9F\x98\x80x", {1, 3}, {0, 5}},
      {"\xF0\x9F\x98\x80x", {2, 2}, {4, 4}},
      {"0123456789", {3, 7}, {3, 7}},
      {"0123456789", {3, 11}, {0, 0}},
      {"0123456789", {7, 3}, {0, 0}},
      // No source (analyzeTree): no position can be right.
      {"", {5, 900}, {0, 0}},
  };
  for (const Case& c : cases) {
    Input in;
    in.add(NodeKind::this_expression, c.in);
    Decoded d(in, c.source);
    ASSERT_EQ(d.error, ErrorCode::none) << c.source;
    EXPECT_EQ(spanAt(d.tree, 0).start, c.out.start) << c.source << " " << c.in.start << "-" << c.in.end;
    EXPECT_EQ(spanAt(d.tree, 0).end, c.out.end) << c.source << " " << c.in.start << "-" << c.in.end;
  }
}

std::string sliceBytes(std::u16string_view units, uint32_t start, uint32_t end, ErrorCode* error,
                       uint32_t source_length = 10) {
  // A scratch arena holds the pool. The bytes are copied out before the arena is released.
  Arena arena(heapAllocator());
  ArenaList<uint8_t> pool;
  EXPECT_EQ(pool.reserve(arena, 3 * units.size(), 128), ErrorCode::none);
  // With source_length 10, pool references start after the source's ten bytes. That is why a
  // non-empty slice's reference starts at 10 rather than 0.
  ReaderContext context{reinterpret_cast<const uint8_t*>(units.data()), units.size(), &pool, source_length};
  StringRef ref;
  *error = appendUtf16Slice(context, start, end, &ref);
  std::string bytes(reinterpret_cast<const char*>(pool.data), pool.length);
  arena.release();
  if (*error != ErrorCode::none) return "";
  // An empty slice gives the reference 0..0 without touching the pool, whatever the source length.
  if (start == end) {
    EXPECT_EQ(ref, (StringRef{0, 0}));
    return bytes;
  }
  EXPECT_EQ(ref.start, source_length);
  // The pool starts empty, so the slice's bytes run from source_length to source_length plus their
  // count.
  EXPECT_EQ(ref.end, source_length + bytes.size());
  return bytes;
}

TEST(ReadBack, TranscodesUtf16Slices) {
  struct Case {
    std::u16string units;
    uint32_t start, end;
    std::string bytes;
  };
  // One two-byte character followed by sixteen ASCII units, so the ASCII run goes past a 16-unit
  // block that starts off-centre.
  std::u16string seventeen = u"\u00E9";
  seventeen += u"abcdefghijklmnop";
  // The cases cover a lone high surrogate in its three-byte form, a low surrogate followed by a
  // high one staying as two lone units, a pair cut by the slice's end, and 0x0800 next to 0x07FF
  // at the edge between three- and two-byte forms.
  const Case cases[] = {
      {u"AB", 0, 2, "AB"},
      {u"\xD83D\xDE00", 0, 2, "\xF0\x9F\x98\x80"},
      {u"\xD83D", 0, 1, "\xED\xA0\xBD"},
      {u"\xDE00\xD83D", 0, 2, "\xED\xB8\x80\xED\xA0\xBD"},
      // The last unit of a slice is never paired with one outside it.
      {u"\xD83D\xDE00", 0, 1, "\xED\xA0\xBD"},
      {seventeen, 0, 17, "\xC3\xA9" + std::string("abcdefghijklmnop")},
      // A pair across the end of a 16-unit block.
      {u"abcdefghijklmno\xD83D\xDE00xyz", 0, 20, "abcdefghijklmno\xF0\x9F\x98\x80xyz"},
      {u"\u0800\u07FF", 0, 2, "\xE0\xA0\x80\xDF\xBF"},
      {u"abc", 2, 2, ""},
  };
  for (const Case& c : cases) {
    ErrorCode error;
    EXPECT_EQ(sliceBytes(c.units, c.start, c.end, &error), c.bytes);
    EXPECT_EQ(error, ErrorCode::none);
  }
  ErrorCode error;
  (void)sliceBytes(u"abc", 3, 2, &error);
  // A reversed range, then a range past the three units: both are refused as malformed.
  EXPECT_EQ(error, ErrorCode::malformed);
  (void)sliceBytes(u"abc", 0, 4, &error);
  EXPECT_EQ(error, ErrorCode::malformed);
}

/// UTF-8 of UTF-16 units one at a time: pairs joined, lone surrogates in
/// their three-byte form.
std::string referenceUtf8(std::u16string_view units) {
  std::string out;
  // Each code point goes to the shortest form its range allows. Surrogates are below 0x10000, so a
  // lone one always takes the three-byte form.
  auto put = [&](uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  };
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // A high surrogate followed by a low one is joined. For D83D and DE00: 0x10000 + (0x3D <<
      // 10) + 0x200 gives 0x1F600, which is written in four bytes.
      put(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      put(u);
    }
  }
  return out;
}

// ASCII runs are narrowed 16 units at a time, the last units of a slice
// with whatever follows them in the array cleared, or through a block of
// their own at the array's end; every length, with one other unit at every
// place, at the end of the array or before units that are not ASCII, in a
// pool with no room beyond the 3 bytes per unit it must have, gives what a
// unit-by-unit transcoder gives.
TEST(ReadBack, EveryLengthAndPlaceTranscodesAsUnitByUnit) {
  // The inserted unit covers two- and three-byte characters, a full pair, each kind of lone
  // surrogate, and the last ASCII value. The empty one gives a run of plain ASCII.
  const std::u16string_view others[] = {u"", u"\u00E9", u"\u0800", u"\xD83D\xDE00", u"\xD83D", u"\xDE00", u"\x7F"};
  for (size_t length = 1; length <= 40; ++length) {
    for (std::u16string_view other : others) {
      // When nothing is inserted, the position does not matter, so only one position runs.
      for (size_t at = 0; at <= length; at += other.empty() ? length + 1 : 1) {
        for (std::u16string_view after :
             {u"",
              u"\u00E9\xDE00\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"}) {
          std::u16string units;
          for (size_t k = 0; k < length; ++k) units += static_cast<char16_t>('a' + k % 26);
          units.insert(at, other);
          const auto end = static_cast<uint32_t>(units.size());
          units += after;
          Arena arena(heapAllocator());
          ArenaList<uint8_t> pool;
          // The capacity is exactly three bytes per unit, so any write beyond what the slice needs
          // would go past the pool.
          ASSERT_EQ(pool.setCapacity(arena, 3 * end), ErrorCode::none);
          // The source length is 0, so the pool references begin at 0.
          ReaderContext context{reinterpret_cast<const uint8_t*>(units.data()), units.size(), &pool, 0};
          StringRef ref;
          ASSERT_EQ(appendUtf16Slice(context, 0, end, &ref), ErrorCode::none);
          EXPECT_EQ(std::string(reinterpret_cast<const char*>(pool.data), pool.length),
                    referenceUtf8(std::u16string_view(units).substr(0, end)))
              << "length " << length << " other at " << at << (after.empty() ? " at the end" : " before more");
          arena.release();
        }
      }
    }
  }
}

// The table counts and fills 16 bytes at a time where it can: sources of
// every length up to three blocks, with one character of each UTF-8 length
// at every place, map every unit as a byte-by-byte walk does.
TEST(ReadBack, ReversePositionTableOfEveryShape) {
  for (std::string_view other : {"\xC3\xA9", "\xE2\x80\xA8", "\xF0\x9F\x98\x80"}) {
    for (size_t length = 0; length <= 48; ++length) {
      for (size_t at = 0; at <= length; ++at) {
        std::string source(length, 'a');
        source.insert(at, other);
        std::vector<uint32_t> expected;
        // The expected table has one entry per UTF-16 unit: the byte where that unit's character
        // starts. Continuation bytes add nothing, and a four-byte lead adds the same offset twice,
        // once for each surrogate.
        for (uint32_t b = 0; b < source.size(); ++b) {
          auto c = static_cast<uint8_t>(source[b]);
          if ((c & 0xC0) == 0x80) continue;
          expected.push_back(b);
          if (c >= 0xF0) expected.push_back(b);
        }
        // A final entry maps the end of the units to the source's byte length.
        expected.push_back(static_cast<uint32_t>(source.size()));
        ReversePositionTable table;
        ASSERT_EQ(
            buildReversePositionTable(heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), &table),
            ErrorCode::none);
        // utf16_length counts units, so the table holds one more entry than that.
        ASSERT_EQ(table.utf16_length + 1, expected.size()) << length << " " << at;
        EXPECT_EQ(std::vector<uint32_t>(table.entries, table.entries + expected.size()), expected)
            << length << " " << at;
        freeReversePositionTable(heapAllocator(), table);
      }
    }
  }
}

TEST(ReadBack, ThePoolReserveBoundsSharedTexts) {
  // 4 units reserve 12 + 6 + 128 = 146 bytes: 34 texts naming all four fit
  // (each needs 12 spare), the 35th does not.
  for (uint32_t texts : {34u, 35u}) {
    Input in;
    in.strings = u"abcd";
    // Every record names all four units, so each transcoding appends four more bytes to the pool,
    // which was reserved from the four units only.
    for (uint32_t k = 0; k < texts; ++k) in.add(draft::identifier_reference{.name = {0, 4}});
    Decoded d(in);
    EXPECT_EQ(d.error, texts == 34 ? ErrorCode::none : ErrorCode::malformed) << texts;
  }
  // Every pool reference must fit in a u32.
  Input in;
  // The program decodes on its own. Only the six units of strings matter for the limit.
  in.program({});
  in.strings = u"abcdef";
  TransferArrays arrays = in.arrays();
  Tree tree;
  // The declared length is past any real source. 0xFFFFFFF0 + 3 * 6 is above 0xFFFFFFFF, so read()
  // refuses the input before it builds the position table over the empty source.
  initTree(tree, heapAllocator(), "", 0xFFFFFFF0u);
  EXPECT_EQ(decodeTree(heapAllocator(), tree, arrays), ErrorCode::malformed);
  releaseTree(tree);
}

// ---------------------------------------------------------------------------
// Parsed trees.

struct Parsed {
  ParseResult result;
  // The options word is turned into parse options through the testing helper. The tree is released
  // when the object goes out of scope.
  explicit Parsed(std::string_view source, uint32_t word = kModuleOptions) {
    parseProgram(result, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()),
                 testing::parseOptionsOfWord(word));
  }
  ~Parsed() { releaseTree(result.tree); }
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;
};

// The sample mixes a hashbang, line and block comments, imports, array holes, a bigint, a regular
// expression with a slash in a class, private names, optional chains, a template with an escape, a
// label and a non-ASCII key, so most readers are used.
constexpr std::string_view kSample =
    "#!/usr/bin/env node\n"
    "// lead\n"
    "import a, { b as c } from 'm';\n"
    "export const [x, , ...y] = [1, , 2n], re = /[/]x/gu;\n"
    "/** doc */ class K extends a { static #p = `t${c}\\u0041`; m() { return this.#p?.q ?? 0x1F; } }\n"
    "label: for (const k in { 'caf\xC3\xA9': 1, [x]: () => {} }) break label; // tail\n";

TEST(TreeReader, GivesBackEveryAllocationWhenOneFails) {
  Parsed parsed(kSample);
  ASSERT_EQ(parsed.result.error, ErrorCode::none);
  TransferInput input = testing::transferInputOf(parsed.result.tree);
  TransferArrays arrays = input.arrays();
  // Each allocation in turn is made to fail through the test allocator. The tree is released only
  // on success, because decodeTransferTree releases it itself on failure.
  uint64_t points = testing::failAtEveryAllocation(
      [&](testing::TestAllocator& allocator) {
        Tree tree;
        ErrorCode e = decodeTransferTree(tree, allocator.allocator(), arrays, kSample.data(),
                                         static_cast<uint32_t>(kSample.size()), SourceType::module, Language::js);
        if (e == ErrorCode::none) releaseTree(tree);
        return e;
      },
      "decodeTransferTree");
  // More than three allocation points must be met: the pool, the position table, the extra list
  // and the nodes are all reserved before any record is read.
  EXPECT_GT(points, 3u);
}

// Scopes nest in a tree from outside no deeper than in the deepest tree the
// parser makes: nested as deep as the parser nests them, the forms that open
// the most scopes a level read back; far deeper, a tree is refused (every
// reference would look through every scope around it).
TEST(TreeReader, ScopesNestAsDeepAsTheParserNestsThem) {
  struct Form {
    const char* open;
    const char* close;
    uint32_t word;
  };
  const Form forms[] = {
      {"class A { m() { ", "} } ", 0},               // a class, a method's function and its body
      {"function f() { ", "} ", 0},                  // a function and its body
      {"try {} catch (e) { ", "} ", 0},              // a catch clause and its block
      {"for (let i of a) { ", "} ", 0},              // a loop head and its block
      {"x = () => { ", "}; ", 0},                    // an arrow and its body
      {"namespace N { ", "} ", kTypeScriptOptions},  // a namespace and its block
      {"switch (a) { case 1: { ", "} } ", 0},        // a switch and a block
  };
  for (const Form& form : forms) {
    // The deepest nesting that parses without a diagnostic.
    std::string deepest;
    // The depth grows until the parse fails or reports a diagnostic. The last source that parsed
    // cleanly is kept.
    for (uint32_t depth = 1; depth < 400; ++depth) {
      std::string source;
      for (uint32_t k = 0; k < depth; ++k) source += form.open;
      source += "x; ";
      for (uint32_t k = 0; k < depth; ++k) source += form.close;
      Parsed parsed(source, form.word);
      if (parsed.result.error != ErrorCode::none || parsed.result.tree.diagnostics.length != 0) break;
      deepest = std::move(source);
    }
    ASSERT_FALSE(deepest.empty()) << form.open;
    Parsed parsed(deepest, form.word);
    // The tree at the deepest clean depth must read back with no difference.
    EXPECT_EQ(testing::readBackDifference(parsed.result.tree, 0), "") << form.open;
  }

  // Blocks nested past what any parse gives, with a name in each.
  Input in;
  uint32_t statement = in.statement(in.identifier(u"x"));
  // Each level wraps the previous statement in a block together with a let declaration, so the
  // nesting here goes far past the depths found above.
  for (int k = 0; k < 2000; ++k) {
    uint32_t id = in.add(draft::binding_identifier{.name = in.text(u"a")});
    uint32_t declarator = in.add(draft::variable_declarator{.id = id});
    uint32_t declaration =
        in.add(draft::variable_declaration{.declarators = in.list({declarator}), .kind = VariableKind::let});
    statement = in.add(draft::block_statement{.statements = in.list({declaration, statement})});
  }
  in.program({statement});
  // Every record is valid on its own, yet the input is refused as malformed.
  EXPECT_EQ(Decoded(in, "", 0).error, ErrorCode::malformed);
}

// A tree built in memory of the kind a tool makes, too deep for the
// printer: 3,000 right-nested assignments print with one nesting
// diagnostic.
TEST(TreeReader, DeepTreesAreReadWithoutRecursion) {
  Input in;
  uint32_t value = in.identifier(u"v");
  // Each assignment names the one before it as its value, so the chain nests 3000 deep, while the
  // reader goes over the records in a single loop.
  for (int k = 0; k < 3000; ++k) {
    uint32_t target = in.identifier(u"a");
    value = in.add(draft::assignment_expression{.target = target, .value = value});
  }
  in.program({in.statement(value)});
  Decoded d(in, "", 0);
  ASSERT_EQ(d.error, ErrorCode::none);
  PrintOptions options;
  ASSERT_EQ(testing::decodePrintOptions(0, &options), ErrorCode::none);
  PrintOutput out;
  ASSERT_EQ(printTree(out, heapAllocator(), d.tree, options), ErrorCode::none);
  // The printer reports the nesting once as a diagnostic rather than failing.
  EXPECT_EQ(out.diagnostic_count, 1u);
  releasePrintOutput(out);
  AnalysisResult analysis;
  EXPECT_EQ(runAnalysis(analysis, d.tree, false), ErrorCode::none);
}

// Every tree of the corpus read back from its arrays prints (pretty with
// comments and mappings; minified syntax) and analyzes as the parsed tree.
// The sanitizer build takes a spread-out part of the corpus to stay within
// its time.
TEST(TreeReader, CorpusReadsBackAsParsed) {
#if defined(__SANITIZE_ADDRESS__)
  // Only every eighth file is taken under the address sanitizer.
  constexpr size_t kStride = 8;
#else
  constexpr size_t kStride = 1;
#endif
  std::vector<testing::CorpusFile> files = testing::typeScriptCorpus();
  std::vector<testing::CorpusFile> js = testing::javaScriptCorpus();
  // Both corpora must be present in at least these sizes, or the test stops, pointing to the setup
  // script.
  ASSERT_GE(files.size(), 700u) << "run scripts/setup.sh";
  ASSERT_GE(js.size(), 2000u) << "run scripts/setup.sh";
  files.insert(files.end(), js.begin(), js.end());
  int failures = 0;
  // The loop stops after ten failures, so a broken reader does not flood the output.
  for (size_t f = 0; f < files.size() && failures < 10; f += kStride) {
    std::string source = testing::readFile(files[f].path);
    ParseOptions options;
    options.language = files[f].language;
    options.source_type = files[f].source_type;
    options.comment_mode = CommentMode::attach;
    ParseResult parsed;
    parseProgram(parsed, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), options);
    ASSERT_EQ(parsed.error, ErrorCode::none) << files[f].path;
    // The first word prints with indentation, all comments and a source map. The second minifies
    // whitespace and syntax, with a source map.
    for (uint32_t word : {printIndent(2) | print_all_comments | print_source_map,
                          print_minify_whitespace | print_minify_syntax | print_source_map}) {
      std::string difference = testing::readBackDifference(parsed.tree, word);
      if (difference.empty()) continue;
      ADD_FAILURE() << files[f].path.string() << " (" << word << "): " << difference.substr(0, 2000);
      ++failures;
    }
    releaseTree(parsed.tree);
  }
}

// What our parser reads without an error, its early-error checks included,
// the reader takes back and prints and analyzes as the parsed tree; also
// with each comment of one line made a line comment, as a tool may hand it
// back. Each is a shape the reader once refused.
TEST(TreeReader, ErrorFreeParsesReadBack) {
  const uint32_t ts = parse_option::language.with(Language::ts);
  const uint32_t module = parse_option::source_type.with(SourceType::module);
  const struct {
    std::string_view source;
    uint32_t word;
  } rows[] = {
      {"class A extends B { constructor() { for (; super(); ); for (a in super()); } }", module},
      {"class A extends B { constructor() { for (; super()?.(); ); super()?.x; super()?.[0]?.y(); } }", module},
      {"for ([(b as (asserts) as | any) = a] of b);", ts},
      {"out as { [K in (asserts) as | any] };", ts},
      {"type M = { -readonly /* a */ [K in (asserts) as & any]+? /* b */ };", ts},
      {"class A { @d(function () { function g() {} }) declare x: T; }", ts | module},
      {"class A { @d /* a */ declare /* b */ default; @e(() => { class B {} }) declare static f; }", ts | module},
      {"@d(function () { function g() {} }) declare class A {}", ts | module},
      {"declare async function* f(): void; declare async function g(): T;", ts | module},
      {"import A = B.let; namespace N.static {} let x: typeof yield;", ts},
      {"declare let static: T; declare function f(static: T, eval: U): void; declare class C<let> {}", ts | module},
      {"function f(x): is is T {} type U<static> = 1; for (const k: string in o);", ts},
      {"namespace N.M.O {} let x: typeof import(\"m\").A<T>; class C { static #f() {} }", ts | module},
      {"let y: import(\"m\", { with: { a: \"b\", \"c\": \"d\" } }).A;", ts | module},
  };
  for (const auto& row : rows) {
    // The rows are parsed with comments attached, so the read-back covers comment attachment as
    // well.
    ParseOptions options = testing::parseOptionsOfWord(row.word, CommentMode::attach);
    ParseResult checked;
    parseProgram(checked, heapAllocator(), row.source.data(), static_cast<uint32_t>(row.source.size()), options);
    ASSERT_EQ(checked.error, ErrorCode::none) << row.source;
    AnalysisResult analysis;
    // Analysis here runs with its flag set to true, and the tree must report no diagnostics. This
    // confirms that each row parses without any error.
    ASSERT_EQ(runAnalysis(analysis, checked.tree, true), ErrorCode::none) << row.source;
    EXPECT_EQ(checked.tree.diagnostics.length, 0u) << row.source;
    releaseTree(checked.tree);
    for (bool line_comments : {false, true}) {
      ParseResult parsed;
      parseProgram(parsed, heapAllocator(), row.source.data(), static_cast<uint32_t>(row.source.size()), options);
      ASSERT_EQ(parsed.error, ErrorCode::none) << row.source;
      // The condition includes line_comments, so no comment kind is changed on the first pass.
      for (uint32_t c = 0; c < parsed.tree.comment_count && line_comments; ++c) {
        parsed.tree.comments[c].kind = comment_line;
      }
      for (uint32_t word : {printIndent(2) | print_all_comments, print_minify_whitespace | print_all_comments}) {
        EXPECT_EQ(testing::readBackDifference(parsed.tree, word), "") << row.source << (line_comments ? " (line)" : "");
      }
      releaseTree(parsed.tree);
    }
  }
}

// Random damage to the arrays of real trees: the reader refuses the input
// or hands back a tree that prints and analyzes; sanitizers watch the rest.
// The first rounds always run; past them the loop is bounded in processor
// time so the suite stays fast, and a slow machine only runs fewer.
TEST(TreeReader, SurvivesDamagedArraysOfParsedTrees) {
  const std::pair<std::string_view, uint32_t> sources[] = {
      {kSample, kModuleOptions},
      {"let v: Array<string> = f<T>(x as any)!; enum E { A = 1, B } namespace N.M { export type T = [a?: "
       "number]; }\n@d class C<T> implements I { constructor(private readonly p = 1) { super(); } }",
       kModuleOptions | kTypeScriptOptions},
      {"const el = <div a=\"1\" {...p}>{x}&amp; text<b.c /></div>;", kModuleOptions | kJsxOptions},
  };
  // A fixed seed makes every run apply the same damage.
  std::mt19937 random(1234);
  constexpr uint32_t kRoundsAlways = 200;
  // The budget is the thread's own processor time: a busy machine neither
  // shortens the loop nor stretches it.
  const double deadline = testing::threadCpuSeconds() + 3.0;
  uint32_t accepted = 0;
  uint32_t rounds = 0;
  // The first 200 rounds always run. After them, rounds continue until 20000 or until three
  // seconds of the thread's processor time have passed.
  for (; rounds < kRoundsAlways || (rounds < 20000 && testing::threadCpuSeconds() < deadline); ++rounds) {
    const auto& [source, word] = sources[rounds % std::size(sources)];
    Parsed parsed(source, word);
    ASSERT_EQ(parsed.result.error, ErrorCode::none);
    TransferInput input = testing::transferInputOf(parsed.result.tree);
    std::vector<uint8_t*> bytes;
    std::vector<size_t> sizes;
    uint8_t* parts[4] = {input.nodes.data(), reinterpret_cast<uint8_t*>(input.extra.data()), input.comments.data(),
                         reinterpret_cast<uint8_t*>(input.strings.data())};
    // The lengths are in bytes: extra holds four bytes per value and strings two per unit.
    size_t lengths[4] = {input.nodes.size(), input.extra.size() * 4, input.comments.size(), input.strings.size() * 2};
    // Between one and four changes are made, each to a randomly chosen array, or skipped if that
    // array is empty.
    const uint32_t damage = 1 + random() % 4;
    for (uint32_t k = 0; k < damage; ++k) {
      uint32_t which = random() % 4;
      if (lengths[which] == 0) continue;
      size_t at = random() % lengths[which];
      switch (random() % 3) {
        case 0:
          parts[which][at] ^= static_cast<uint8_t>(1u << (random() % 8));
          break;
        case 1:
          parts[which][at] = static_cast<uint8_t>(random());
          break;
        default:
          // A small value in a whole word: an index or a count nearby.
          if (at + 4 <= lengths[which]) {
            uint32_t v = random() % 64;
            // The offset is rounded down to a multiple of four. The bound was checked on the
            // unrounded offset, so the four bytes stay inside the array.
            std::memcpy(parts[which] + (at & ~size_t{3}), &v, 4);
          }
          break;
      }
    }
    Decoded d(input.arrays(), source, word);
    if (d.error != ErrorCode::none) {
      // A refusal must be for malformed input and never for anything else.
      EXPECT_EQ(d.error, ErrorCode::malformed);
      continue;
    }
    ++accepted;
    PrintOptions options;
    ASSERT_EQ(testing::decodePrintOptions(random() % 2 == 0 ? 0 : print_source_map | printIndent(2), &options),
              ErrorCode::none);
    PrintOutput out;
    EXPECT_EQ(printTree(out, heapAllocator(), d.tree, options), ErrorCode::none);
    releasePrintOutput(out);
    // Analysis runs only when the root is a program. Damage can leave another kind as the last
    // record, and the reader accepts that.
    if (kindAt(d.tree, d.tree.root) == NodeKind::program) {
      AnalysisResult analysis;
      EXPECT_EQ(runAnalysis(analysis, d.tree, false), ErrorCode::none);
    }
  }
  std::printf("damaged arrays: %u rounds, %u accepted\n", rounds, accepted);
  EXPECT_GT(accepted, 0u);
}

}  // namespace
}  // namespace zelk
