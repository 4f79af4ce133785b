// The tree buffer on hand-built trees: the exact size, every section, the
// position conversion, and the packing of each kind checked against the
// node-kind table and, for a few kinds, against the documented bit layout.
#include "zelk/transfer/tree_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zelk/transfer/transfer_format.h"
#include "zelk/testing/test_allocator.h"

namespace zelk {
namespace {

// The tree is built over the bytes of `source`, so the string must stay unchanged from start()
// until the fixture is destroyed.
struct TreeFixture : ::testing::Test {
  std::string source;
  Tree tree;
  PositionMap map;
  Arena map_arena{heapAllocator()};

  // Must come before add, list or program, since initTree sets up the tree over the new source.
  void start(std::string text) {
    source = std::move(text);
    initTree(tree, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()));
  }
  ~TreeFixture() override {
    releaseTree(tree);
    map_arena.release();
  }
  // A failed append is reported as a test failure, but the index is still returned so the test can
  // continue.
  NodeIndex add(Node node, Span span) {
    NodeResult r = appendNode(tree, node, span);
    EXPECT_FALSE(r.failed());
    return r.index();
  }
  ExtraRange list(std::vector<uint32_t> entries) {
    ListResult r = copyToExtra(tree, entries.data(), 0, static_cast<uint32_t>(entries.size()));
    EXPECT_FALSE(r.failed());
    return r.range;
  }
  NodeIndex program(std::vector<uint32_t> statements) {
    Node p = makeNode(NodeKind::program);
    fields::program::statements.set(p, list(std::move(statements)));
    tree.root = add(p, {0, static_cast<uint32_t>(source.size())});
    return tree.root;
  }
  // Sizes, writes into a guarded buffer, and checks the size is exact.
  std::vector<uint8_t> write(bool with_tree_sections = true) {
    EXPECT_EQ(buildPositionMap(map_arena, source.data(), static_cast<uint32_t>(source.size()), &map), ErrorCode::none);
    uint64_t size = treeBufferSize(tree, with_tree_sections);
    // 16 bytes of 0xCD past the computed size reveal any write beyond it.
    std::vector<uint8_t> out(size + 16, 0xCD);
    EXPECT_EQ(writeTreeBuffer(tree, map, out.data(), with_tree_sections), size);
    for (size_t i = size; i < out.size(); ++i) EXPECT_EQ(out[i], 0xCD) << "written past the end";
    out.resize(size);
    return out;
  }
};

uint32_t word(const std::vector<uint8_t>& b, size_t offset) {
  uint32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}
// Node records start right after the 36-byte header and are 48 bytes each.
TransferNode nodeRecord(const std::vector<uint8_t>& b, uint32_t i) {
  TransferNode t;
  std::memcpy(&t, b.data() + 36 + 48 * i, 48);
  return t;
}
/// A text of a transfer record, which keeps the payload's word positions.
StringRef textIn(const TransferNode& t, TextField field) { return {t.words[field.word], t.words[field.word + 1]}; }

// 36 header bytes plus one 48-byte record. The empty statement list adds no extra words, and there
// are no strings, comments, tokens or diagnostics. Word 0 is node_count 1, and the other eight
// header words, root 0 included, are zero.
TEST_F(TreeFixture, EmptyProgramIs84Bytes) {
  start("");
  program({});
  std::vector<uint8_t> b = write();
  ASSERT_EQ(b.size(), 84u);
  for (uint32_t w : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) EXPECT_EQ(word(b, 4 * w), 0u) << w;
  EXPECT_EQ(word(b, 0), 1u);
  TransferNode t = nodeRecord(b, 0);
  EXPECT_EQ(t.kind, 74);
  EXPECT_EQ(t.flags, 0);
  for (uint32_t w : t.words) EXPECT_EQ(w, 0u);
  EXPECT_EQ(t.start, 0u);
  EXPECT_EQ(t.end, 0u);
}

TEST_F(TreeFixture, ModuleAndHashbangInTheProgramRecord) {
  // 22 bytes with a two-byte character at bytes 16–17, so 21 UTF-16 units. The hashbang's bytes
  // 2..18 become units 2..17.
  start(
      "#!/usr/bin/env n\xC3\xB6"
      "de\nx");
  Node p = makeNode(NodeKind::program);
  fields::program::hashbang.set(p, {2, 18});
  fields::program::has_hashbang.set(p, true);
  fields::program::module_.set(p, 1);
  tree.root = add(p, {0, 22});
  // tsx is a TypeScript language, so the header's is_typescript flag is set.
  tree.language = Language::tsx;
  std::vector<uint8_t> b = write();
  TransferNode t = nodeRecord(b, 0);
  EXPECT_EQ(t.flags, 0b101);
  EXPECT_EQ(textIn(t, fields::program::hashbang), (StringRef{2, 17}));  // the o with diaeresis is one unit
  EXPECT_EQ(t.end, 21u);
  EXPECT_EQ(word(b, 12), 21u);  // UTF-16 length
  EXPECT_EQ(word(b, 32), 1u);   // is_typescript, no comments
}

TEST_F(TreeFixture, StringsArePaddedAndPoolReferencesShiftToTheUtf16Length) {
  // 'caf\u00e9' written with an escape: the value lives in the pool.
  start("x = '\xC3\xA9\\u0301';");
  StringResult value = internString(tree, "\xC3\xA9\xCC\x81", 4);
  ASSERT_EQ(value.error, ErrorCode::none);
  StringResult more = internString(tree, "z", 1);  // pool now 5 bytes
  ASSERT_EQ(more.error, ErrorCode::none);
  Node lit = makeNode(NodeKind::string_literal);
  fields::string_literal::value.set(lit, value.ref);
  fields::string_literal::raw.set(lit, {4, 14});
  NodeIndex s = add(lit, {4, 14});
  program({s});
  Comment c{1, 2, 0, 2, comment_line, placement_leading, 0, 0};
  tree.comments = &c;
  tree.comment_count = 1;
  std::vector<uint8_t> b = write();
  const uint32_t utf16 = 14;  // 15 bytes, one two-byte character
  EXPECT_EQ(word(b, 12), utf16);
  EXPECT_EQ(word(b, 8), 5u);
  TransferNode t = nodeRecord(b, 0);
  // A pool reference is shifted by the source's UTF-16 length, so pool byte 0 becomes 14.
  EXPECT_EQ(textIn(t, fields::string_literal::value), (StringRef{utf16, utf16 + 4}));  // pool byte 0
  EXPECT_EQ(textIn(t, fields::string_literal::raw), (StringRef{4, 13}));               // in the source
  // The strings section follows two node records and one extra word, the one-entry statement list.
  size_t strings = 36 + 48 * 2 + 4 * 1;
  EXPECT_EQ(std::string(b.begin() + strings, b.begin() + strings + 5), "\xC3\xA9\xCC\x81z");
  // The 5-byte pool is padded with three zeros to 8 bytes.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + strings + 5, b.begin() + strings + 8), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(word(b, strings + 8 + 4), 0xFFFFFFFFu);  // the comment starts 8 bytes on: unattached
}

TEST_F(TreeFixture, CommentsAttachedAlongTheirChains) {
  // Offsets: the block comment covers 0–5, x is at 6, "// b" covers 9–13, "// c" covers 14–18 and
  // y is at 19.
  start("/*a*/ x; // b\n// c\ny;");
  Node id = makeNode(NodeKind::identifier_reference);
  fields::identifier_reference::name.set(id, {6, 7});
  NodeIndex x = add(id, {6, 7});
  fields::identifier_reference::name.set(id, {19, 20});
  NodeIndex y = add(id, {19, 20});
  program({x, y});
  Comment cs[3] = {
      {2, 3, 0, 5, comment_block, placement_leading, 1, 0},
      {11, 13, 9, 13, comment_line, placement_trailing, 1, 0},
      {16, 18, 14, 18, comment_line, placement_leading, 0, 0},
  };
  tree.comments = cs;
  tree.comment_count = 3;

  // Written before any attachment, the first buffer carries has_comments alone.
  std::vector<uint8_t> unattached = write();
  EXPECT_EQ(word(unattached, 32), wire::transfer_flags::has_comments.mask());

  // Comments 0 and 1 go on x's chain and comment 2 on y's, so the expected node fields are 0, 0
  // and 1.
  ASSERT_EQ(storeCommentAttachment(tree.attachments, tree.arena, x, 0), ErrorCode::none);
  ASSERT_EQ(storeCommentAttachment(tree.attachments, tree.arena, x, 1), ErrorCode::none);
  ASSERT_EQ(storeCommentAttachment(tree.attachments, tree.arena, y, 2), ErrorCode::none);
  std::vector<uint8_t> b = write();
  EXPECT_EQ(word(b, 32), wire::transfer_flags::has_comments.mask() | wire::transfer_flags::comments_attached.mask());
  // The comments section follows three node records and the two-entry statement list.
  size_t at = 36 + 48 * 3 + 4 * 2;
  struct Expected {
    uint8_t flags;
    int32_t node;
    uint32_t text_start, text_end, start, end;
  };
  const Expected expected[] = {{0b1001, 0, 2, 3, 0, 5}, {0b1010, 0, 11, 13, 9, 13}, {0b0000, 1, 16, 18, 14, 18}};
  for (const Expected& e : expected) {
    TransferComment t;
    std::memcpy(&t, b.data() + at, 24);
    EXPECT_EQ(t.flags, e.flags);
    EXPECT_EQ(t.node, e.node);
    EXPECT_EQ(t.text_start, e.text_start);
    EXPECT_EQ(t.text_end, e.text_end);
    EXPECT_EQ(t.start, e.start);
    EXPECT_EQ(t.end, e.end);
    at += 24;
  }
}

TEST_F(TreeFixture, TokensAndDiagnosticsConvertPositions) {
  // Bytes: the emoji 0–3, space 4, "+" 5, space 6, "b" 7. In units: emoji 0–1, space 2, "+" 3,
  // space 4, "b" 5.
  start("\xF0\x9F\x98\x80 + b");  // an astral character: 4 bytes, 2 units
  Token tokens[2] = {{0, 4, 1, 0, {0, 0, 0}}, {7, 8, 2, 1, {0, 0, 0}}};
  tree.tokens = tokens;
  tree.token_count = 2;
  program({});
  static const DiagnosticLabel labels[] = {{"opened here", {5, 6}}};
  ASSERT_EQ(tree.diagnostics.push(tree.arena, Diagnostic{"0123456789", {}, nullptr, 0, {7, 8}, 0}), ErrorCode::none);
  ASSERT_EQ(tree.diagnostics.push(tree.arena, Diagnostic{"Expected x", "Add x", labels, 1, {4, 8}, 2}),
            ErrorCode::none);
  std::vector<uint8_t> b = write();
  // The tokens follow the one program record, since the program has no statements, strings or
  // comments. Each token is 16 bytes, so the second begins at tok + 16 and the diagnostics at tok
  // + 32.
  size_t tok = 36 + 48;
  EXPECT_EQ(word(b, tok + 0), 0u);
  EXPECT_EQ(word(b, tok + 4), 2u);
  EXPECT_EQ(word(b, tok + 8), 1u);
  EXPECT_EQ(word(b, tok + 16), 5u);
  EXPECT_EQ(word(b, tok + 20), 6u);
  EXPECT_EQ(b[tok + 28], 1);
  size_t d = tok + 32;
  // 28 bytes: no hint, no labels, a 10-byte message.
  EXPECT_EQ(b[d], 0);
  // Span {7,8} becomes {5,6}.
  EXPECT_EQ(word(b, d + 1), 5u);
  EXPECT_EQ(word(b, d + 5), 6u);
  EXPECT_EQ(word(b, d + 9), 10u);
  // The hint flag sits at 1 + 4 + 4 + 4 + 10 = 23 bytes into the record.
  EXPECT_EQ(b[d + 23], 0);         // has hint
  EXPECT_EQ(word(b, d + 24), 0u);  // labels
  d += 28;
  EXPECT_EQ(b[d], 2);
  // Span start 4 is the space after the emoji, unit 2.
  EXPECT_EQ(word(b, d + 1), 2u);
  EXPECT_EQ(b[d + 23], 1);
  EXPECT_EQ(word(b, d + 24), 5u);
  EXPECT_EQ(std::string(b.begin() + d + 28, b.begin() + d + 33), "Add x");
  // After the 5-byte hint come the label count and the label: span {5,6} converted to {3,4}, then
  // "opened here", 11 bytes.
  EXPECT_EQ(word(b, d + 33), 1u);
  EXPECT_EQ(word(b, d + 37), 3u);
  EXPECT_EQ(word(b, d + 41), 4u);
  EXPECT_EQ(word(b, d + 45), 11u);
  // The second record is 18 + 10 + 4 + 5 + 12 + 11 = 60 bytes, and the buffer ends with it.
  EXPECT_EQ(d + 49 + 11, b.size());
}

TEST_F(TreeFixture, WithoutTreeSectionsOnlyStringsAndDiagnostics) {
  start("a");
  StringResult s = internString(tree, "pool", 4);
  ASSERT_EQ(s.error, ErrorCode::none);
  Comment c{0, 0, 0, 1, comment_block, 0, 0, 0};
  tree.comments = &c;
  tree.comment_count = 1;
  program({});
  ASSERT_EQ(tree.diagnostics.push(tree.arena, Diagnostic{"m", {}, nullptr, 0, {0, 1}, 0}), ErrorCode::none);
  std::vector<uint8_t> b = write(false);
  // The header, the 4-byte pool (already a multiple of 4), and one diagnostic of 18 bytes plus its
  // one-byte message.
  EXPECT_EQ(b.size(), 36u + 4 + 19);
  // The node, extra, comment and token counts are zero. Word 6, the diagnostic count, is 1.
  for (uint32_t w : {0u, 1u, 4u, 5u}) EXPECT_EQ(word(b, 4 * w), 0u);
  EXPECT_EQ(word(b, 24), 1u);
  // has_comments is set although no comment records were written.
  EXPECT_EQ(word(b, 32), wire::transfer_flags::has_comments.mask());
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "pool");
}

TEST(TreeBuffer, SpentRecordsAreDiscardedAsTheyAreWrittenAndTheBufferIsTheSame) {
  // More nodes than one slice of the writer; ASCII and non-ASCII sources
  // take the two paths of the node copy.
  for (const char* extra : {"", "\xC3\xA9"}) {
    // 300000 records span three slices of 2^17.
    const uint32_t count = 300000;
    // count + 1 bytes keep every span {i, i+2} inside the source. The optional two-byte tail makes
    // the map non-ASCII and sends the copy down the converting path.
    std::string source(count + 1, 'a');
    source += extra;
    testing::TestAllocator alloc;
    Tree tree;
    initTree(tree, alloc.allocator(), source.data(), static_cast<uint32_t>(source.size()));
    ASSERT_EQ(reserveNodes(tree, count), ErrorCode::none);  // no growth, whose discards would count
    for (uint32_t i = 0; i < count; ++i) {
      Node n = toNode(draft::identifier_reference{.name = {i, i + 1}});
      ASSERT_TRUE(appendNode(tree, n, Span{i, i + 2}).present());
    }
    Arena map_arena{heapAllocator()};
    PositionMap map;
    ASSERT_EQ(buildPositionMap(map_arena, source.data(), static_cast<uint32_t>(source.size()), &map), ErrorCode::none);
    const uint64_t size = treeBufferSize(tree, true);
    std::vector<uint8_t> kept(size), spent(size);
    writeTreeBuffer(tree, map, kept.data(), true);
    // Written without `spent`, the buffer leads to no discard.
    EXPECT_TRUE(alloc.discarded().empty());
    writeTreeBuffer(tree, map, spent.data(), true, &tree.arena);
    // The buffer written while discarding must match, which it does only if each slice is read
    // before its records are given back.
    EXPECT_EQ(spent, kept) << extra;
    // Every record and span went back, each once.
    const auto* nodes = reinterpret_cast<const char*>(tree.nodes.nodes);
    const auto* spans = reinterpret_cast<const char*>(tree.nodes.spans);
    size_t node_bytes = 0, span_bytes = 0;
    for (const auto& [at, bytes] : alloc.discarded()) {
      const char* p = static_cast<const char*>(at);
      // Only the addresses of the discarded store are compared; its contents are not read again.
      if (p >= nodes && p + bytes <= nodes + size_t{count} * sizeof(Node)) node_bytes += bytes;
      else if (p >= spans && p + bytes <= spans + size_t{count} * sizeof(Span)) span_bytes += bytes;
      else ADD_FAILURE() << "discarded outside the node store";
    }
    EXPECT_EQ(node_bytes, size_t{count} * sizeof(Node));
    EXPECT_EQ(span_bytes, size_t{count} * sizeof(Span));
    // Three slices of two arrays each give six discards, while a single discard at the end would
    // give two.
    EXPECT_GE(alloc.discarded().size(), 4u);  // in slices, not at the end
    freePositionMap(map, map_arena);
    map_arena.release();
    releaseTree(tree);
  }
}

TEST(TreeBufferSize, ComputedIn64Bits) {
  Tree tree;
  initTree(tree, heapAllocator(), "", 0);
  // Only the count is set. There are no other sections, so the size is the 36-byte header plus 48
  // bytes per record, which must not wrap at 32 bits.
  tree.nodes.count = 0x10000000;  // 48 x 2^28 = 12 GiB
  EXPECT_EQ(treeBufferSize(tree, true), 36 + 48ull * 0x10000000);
  EXPECT_GT(treeBufferSize(tree, true), 0xFFFFFFFFull);
  // Without the tree sections, node records are not counted at all.
  EXPECT_EQ(treeBufferSize(tree, false), 36u);
  tree.nodes.count = 0;
}

// One node alone in a tree over the empty source, where every text
// reference is a pool reference left as it is.
TransferNode packOne(const Node& node) {
  Tree tree;
  initTree(tree, heapAllocator(), "", 0);
  EXPECT_FALSE(appendNode(tree, node, {0, 0}).failed());
  tree.root = 0;
  // A zeroed map over the empty source, as the test's comment on packOne states.
  PositionMap map{};
  std::vector<uint8_t> b(treeBufferSize(tree, true));
  writeTreeBuffer(tree, map, b.data(), true);
  releaseTree(tree);
  return nodeRecord(b, 0);
}

// Every kind: words the table names are copied, the others are zero, and
// so are the flag bits and the zero byte that no field owns.
TEST(KindPacking, FollowsTheNodeKindTable) {
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    const KindLayout& layout = node_layouts[k];
    Node n = makeNode(static_cast<NodeKind>(k));
    // Each word holds a distinct repeated byte, for example word 2 = 0x03030303, so a word copied
    // from the wrong place or left unmasked shows. The zero byte and every flag bit are set too,
    // to test their masking.
    for (uint32_t w = 0; w < payload_word_count; ++w) n.words[w] = 0x01010101u * (w + 1);
    n.zero = 0xAB;
    n.flags = 0xFFFF;
    uint32_t named = 0;
    for (uint32_t f = 0; f < layout.field_count; ++f) {
      const FieldLayout& field = layout.fields[f];
      // A child field keeps one word; a list or text field keeps two, starting at its position.
      if (field.form == FieldForm::child) named |= 1u << field.position;
      if (field.form == FieldForm::list || field.form == FieldForm::text) named |= 3u << field.position;
    }
    TransferNode t = packOne(n);
    EXPECT_EQ(t.kind, k);
    EXPECT_EQ(t.zero, 0);
    // flagsMask gives the flag bits the kind's layout names. All bits were set, so the record
    // shows exactly that mask.
    EXPECT_EQ(t.flags, flagsMask(layout)) << "kind " << k;
    for (uint32_t w = 0; w < transfer_word_count; ++w) {
      EXPECT_EQ(t.words[w], (named >> w) & 1 ? n.words[w] : 0u) << "kind " << k << " word " << w;
    }
  }
}

// The documented bit layout of some kinds, independent of the table.
TEST(KindPacking, DocumentedFlagLayouts) {
  struct Case {
    const char* what;
    Node node;
    uint16_t flags;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh node of its kind, applies only the given setters, and records
  // the whole flags value it expects.
  auto add = [&](const char* what, NodeKind kind, auto set, uint16_t flags) {
    Node n = makeNode(kind);
    set(n);
    cases.push_back({what, n, flags});
  };
  add(
      "method set, static, protected", NodeKind::method_definition,
      [](Node& n) {
        fields::method_definition::kind.set(n, MethodKind::set);
        fields::method_definition::static_.set(n, true);
        fields::method_definition::access.set(n, Accessibility::protected_);
      },
      (3 << 7) | (1 << 3) | 3);
  add(
      "property abstract, private", NodeKind::property_definition,
      [](Node& n) {
        fields::property_definition::abstract.set(n, true);
        fields::property_definition::access.set(n, Accessibility::private_);
      },
      (1 << 8) | (2 << 9));
  add(
      "function expression without body, async, declare", NodeKind::function,
      [](Node& n) {
        fields::function::kind.set(n, FunctionKind::expression_without_body);
        fields::function::async.set(n, true);
        fields::function::declare.set(n, true);
      },
      0b11011);
  add(
      "import defer type", NodeKind::import_declaration,
      [](Node& n) {
        fields::import_declaration::has_phase.set(n, true);
        fields::import_declaration::phase.set(n, ImportPhase::defer);
        fields::import_declaration::type_only.set(n, true);
      },
      0b111);
  add(
      "mapped type -? +readonly", NodeKind::ts_mapped_type,
      [](Node& n) {
        fields::ts_mapped_type::optional.set(n, MappedTypeModifier::minus);
        fields::ts_mapped_type::readonly.set(n, MappedTypeModifier::plus);
      },
      3 | (2 << 2));
  add(
      "await using, declare", NodeKind::variable_declaration,
      [](Node& n) {
        fields::variable_declaration::kind.set(n, VariableKind::await_using);
        fields::variable_declaration::declare.set(n, true);
      },
      4 | 8);
  add(
      "prefix --", NodeKind::update_expression,
      [](Node& n) {
        fields::update_expression::operator_.set(n, UpdateOperator::minus_minus);
        fields::update_expression::prefix.set(n, true);
      },
      0b11);

  for (const Case& c : cases) {
    TransferNode t = packOne(c.node);
    EXPECT_EQ(t.flags, c.flags) << c.what;
    // The setters touch only flags, so every payload word must come out zero.
    for (uint32_t w = 0; w < transfer_word_count; ++w) EXPECT_EQ(t.words[w], 0u) << c.what << " word " << w;
  }
}

}  // namespace
}  // namespace zelk
