// The node-kind table and what is derived from it: names, the auxiliary set,
// payload byte order, typed fields, child enumeration, the validator and the
// transfer flag packing.
#include "zelk/tree/node_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zelk/testing/tree_builder.h"

namespace zelk {
namespace {

using testing::TreeBuilder;

// Derived from the table, so a new kind needs no edit here: every kind has
// a name of its own, and it is either auxiliary or general, never both.
TEST(NodeKinds, TableFacts) {
  std::set<std::string_view> names;
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    std::string_view name = nodeKindName(static_cast<NodeKind>(k));
    EXPECT_FALSE(name.empty()) << k;
    names.insert(name);
    EXPECT_EQ(auxiliary_kind_set.contains(k), node_layouts[k].auxiliary) << name;
    // Not-equal on the two memberships means exactly one holds: a kind in neither set or in both
    // fails.
    EXPECT_NE(auxiliary_kind_set.contains(k), general_kind_set.contains(k)) << name;
  }
  EXPECT_EQ(names.size(), node_kind_count);
  EXPECT_EQ(nodeKindName(NodeKind::sequence_expression), "sequence_expression");
  // One past the last kind has no name; the lookup returns an empty view.
  EXPECT_EQ(nodeKindName(static_cast<NodeKind>(node_kind_count)), "");
  EXPECT_FALSE(auxiliary_kind_set.contains(node_kind_count));
  EXPECT_FALSE(general_kind_set.contains(node_kind_count));
  // 255 is past the table too. Later tests use it as "no kind", so no set may contain it.
  EXPECT_FALSE(general_kind_set.contains(255u));
}

TEST(NodePayload, FlagBitsChangeOnlyTheirOwnBits) {
  Node n = makeNode(NodeKind::class_definition);
  // The calls are (node, first bit, width, value). This one sets bit 0 to 1.
  setFlagBits(n, 0, 1, 1);
  // 0xB in bits 3 to 6 gives 0xB << 3 = 0x58.
  setFlagBits(n, 3, 4, 0xB);
  setFlagBits(n, 12, 4, 0x1D);  // bits past the width are dropped
  // 0x1D masked to four bits is 0xD, giving 0xD000. With 0x58 and 1 the total is 0xD059.
  EXPECT_EQ(n.flags, 0xD059u);
  EXPECT_EQ(flagBits(n, 3, 4), 0xBu);
  EXPECT_EQ(flagBits(n, 12, 4), 0xDu);
  // Clearing bits 3 to 6 removes the 0x58 and leaves the other two fields, giving 0xD001.
  setFlagBits(n, 3, 4, 0);
  EXPECT_EQ(n.flags, 0xD001u);
  // Flag writes must not reach the zero word or the payload words.
  EXPECT_EQ(n.zero, 0u);
  for (uint32_t w : n.words) EXPECT_EQ(w, 0u);
}

TEST(NodePayload, TypedFieldsUseTheirWordsAndBits) {
  Node f = makeNode(NodeKind::function);
  fields::function::id.set(f, 3);
  fields::function::body.set(f, node_none);
  fields::function::kind.set(f, FunctionKind::expression_without_body);
  fields::function::async.set(f, true);
  EXPECT_EQ(f.words[0], 3u);
  EXPECT_EQ(f.words[4], node_none);
  // The kind value expression_without_body is 3 here, so it fills both bits 0 and 1. Async lands
  // in bit 3, and bit 2 stays clear.
  EXPECT_EQ(f.flags, 3u | (1u << 3));  // kind in bits 0-1, async in bit 3
  EXPECT_EQ(fields::function::kind.get(f), FunctionKind::expression_without_body);
  // The generator bit was never set, so it reads back false from the zeroed flags.
  EXPECT_FALSE(fields::function::generator.get(f));

  Node call = makeNode(NodeKind::call_expression);
  // A list field takes two consecutive words, start then count.
  fields::call_expression::arguments.set(call, ExtraRange{5, 2});
  EXPECT_EQ(call.words[2], 5u);
  EXPECT_EQ(call.words[3], 2u);
  Node s = makeNode(NodeKind::string_literal);
  fields::string_literal::raw.set(s, StringRef{1, 4});
  // A text field round-trips as a two-word reference.
  EXPECT_EQ(fields::string_literal::raw.get(s), (StringRef{1, 4}));
}

TEST(NodeEnums, SpellingsAndCounts) {
  EXPECT_EQ(spelling(BinaryOperator:: instanceof), "instanceof");
  EXPECT_EQ(spelling(BinaryOperator::shift_right_unsigned), ">>>");
  EXPECT_EQ(spelling(AssignmentOperator::question_question_equal),
            "?"
            "?=");
  EXPECT_EQ(spelling(LogicalOperator::question_question), "??");
  EXPECT_EQ(spelling(UnaryOperator::delete_), "delete");
  EXPECT_EQ(spelling(UpdateOperator::minus_minus), "--");
  EXPECT_EQ(spelling(VariableKind::await_using), "await using");
  // The enum's count value, one past its last operator, spells as the empty string.
  EXPECT_EQ(spelling(static_cast<BinaryOperator>(NodeEnumTraits<BinaryOperator>::count)), "");
}

// "x + 1;" built by hand, every node checked.
TEST(ValidateNode, AcceptsAWellFormedTree) {
  // Source offsets: x is 0..1, the literal 1 is 4..5, the sum is 0..5, and the statement takes the
  // semicolon for 0..6.
  TreeBuilder b("x + 1;");
  NodeIndex x = b.identifier(NodeKind::identifier_reference, 0, 1);
  NodeIndex one = b.add(draft::numeric_literal{.raw = {4, 5}}, {4, 5});
  NodeIndex sum = b.add(draft::binary_expression{.left = x, .right = one, .operator_ = BinaryOperator::plus}, {0, 5});
  NodeIndex statement = b.add(draft::expression_statement{.expression = sum}, {0, 6});
  // The statement list lives in the extra list. The program node holds only its range.
  ExtraRange statements = b.list({statement});
  NodeIndex root = b.add(draft::program{.statements = statements, .module_ = 1}, {0, 6});
  // Children are appended before parents, so the root is the last index and the loop checks every
  // node.
  for (NodeIndex i = 0; i <= root; ++i) EXPECT_EQ(validateNode(b.tree(), i), ErrorCode::none) << i;
}

// One case per class of malformed node, each on a fresh small tree.
TEST(ValidateNode, RejectsEachClassOfMalformedNode) {
  struct Case {
    const char* what;
    void (*build)(TreeBuilder& b);  // the last node appended is checked
  };
  const Case cases[] = {
      {"kind past the table", [](TreeBuilder& b) { b.add(static_cast<NodeKind>(node_kind_count)); }},
      {"kind 255", [](TreeBuilder& b) { b.add(static_cast<NodeKind>(255)); }},
      {"operator past its enum",
       [](TreeBuilder& b) {
         NodeIndex a = b.add(NodeKind::this_expression);
         b.add(draft::binary_expression{
             .left = a, .right = a, .operator_ = static_cast<BinaryOperator>(NodeEnumTraits<BinaryOperator>::count)});
       }},
      {"program source-type byte of 3", [](TreeBuilder& b) { b.add(draft::program{.module_ = 3}); }},
      {"auxiliary kind in a general slot",
       [](TreeBuilder& b) {
         NodeIndex body = b.add(NodeKind::function_body);
         b.add(draft::expression_statement{.expression = body});
       }},
      {"program as a child",
       [](TreeBuilder& b) {
         NodeIndex p = b.add(NodeKind::program);
         b.add(draft::expression_statement{.expression = p});
       }},
      {"kind outside an explicit list",
       [](TreeBuilder& b) {
         NodeIndex id = b.identifier(NodeKind::identifier_reference, 0, 0);
         b.add(draft::call_expression{.callee = id, .targs = id});  // targs must be a type argument list
       }},
      {"child after its parent",
       [](TreeBuilder& b) {
         // self is the index the statement will get. Its child index self + 1 is the node appended
         // next.
         NodeIndex self = b.tree().nodes.count;
         b.add(draft::expression_statement{.expression = self + 1});
         b.add(NodeKind::this_expression);
         // The count is cut back so the statement is the last node, with its child index after its
         // own.
         b.tree().nodes.count = self + 1;
       }},
      {"child is the node itself", [](TreeBuilder& b) { b.add(draft::expression_statement{.expression = 0}); }},
      {"node_none where a child is required",
       [](TreeBuilder& b) { b.add(draft::expression_statement{.expression = node_none}); }},
      {"list past the extra list",
       [](TreeBuilder& b) {
         NodeIndex t = b.add(NodeKind::this_expression);
         b.list({t});
         // The range {0, 2} claims two entries, but only one was appended.
         b.add(draft::block_statement{.statements = {0, 2}});
       }},
      {"list start that wraps",
       [](TreeBuilder& b) {
         NodeIndex t = b.add(NodeKind::this_expression);
         b.list({t, t});
         // Start 0xFFFFFFFF plus count 2 wraps to 1 in 32-bit arithmetic. A plain start + count
         // check would wrongly see the range inside the two-entry list.
         b.add(draft::block_statement{.statements = {0xFFFFFFFFu, 2}});
       }},
      {"hole outside an array",
       [](TreeBuilder& b) {
         NodeIndex t = b.add(NodeKind::this_expression);
         ExtraRange r = b.list({t, node_none});
         // node_none inside a sequence_expression list is a hole, and holes are allowed only in
         // array element lists.
         b.add(draft::sequence_expression{.expressions = r});
       }},
      {"list entry of a wrong kind",
       [](TreeBuilder& b) {
         NodeIndex t = b.add(NodeKind::this_expression);
         ExtraRange r = b.list({t});
         // A this_expression is not an accepted kind for object properties.
         b.add(draft::object_expression{.properties = r});
       }},
      {"list entry after its parent",
       [](TreeBuilder& b) {
         // Entry 5 names a node that does not exist. The block statement itself gets index 0, so 5
         // is after it.
         ExtraRange r = b.list({5});
         b.add(draft::block_statement{.statements = r});
       }},
      {"text reversed",
       [](TreeBuilder& b) {
         // The end offset 2 is before the start 3.
         b.add(draft::identifier_reference{.name = {3, 2}});
       }},
      {"text straddling the source end",
       [](TreeBuilder& b) {
         // The source has ten bytes, so 8..11 starts inside it and ends past it.
         b.add(draft::identifier_reference{.name = {8, 11}});
       }},
      {"text past the pool",
       [](TreeBuilder& b) {
         b.text("ab");
         // It ends at 13, while the source holds ten bytes and the pool only "ab".
         b.add(draft::identifier_reference{.name = {10, 13}});
       }},
  };
  for (const Case& c : cases) {
    TreeBuilder b("0123456789");
    c.build(b);
    NodeIndex last = b.tree().nodes.count - 1;
    // Every case appends its node under test last, so count - 1 selects it.
    EXPECT_EQ(validateNode(b.tree(), last), ErrorCode::malformed) << c.what;
  }
  TreeBuilder b("x");
  // The builder holds no nodes, so index 0 is itself past the store.
  EXPECT_EQ(validateNode(b.tree(), 0), ErrorCode::malformed) << "index past the store";
}

TEST(ValidateNode, HolesOnlyInArrayElementLists) {
  for (NodeKind kind : {NodeKind::array_expression, NodeKind::array_pattern}) {
    TreeBuilder b;
    NodeIndex t = b.identifier(NodeKind::identifier_reference, 0, 0);
    // Holes at both ends of the list check that leading and trailing holes are accepted.
    ExtraRange r = b.list({node_none, t, node_none});
    Node n = makeNode(kind);
    // The elements field is field 0 of array_expression but field 1 of array_pattern. The name
    // check on the next line catches a table change that would break this index.
    const FieldLayout& elements = kindLayout(kind).fields[kind == NodeKind::array_expression ? 0 : 1];
    ASSERT_EQ(std::string(elements.name), "elements");
    n.words[elements.position] = r.start;
    n.words[elements.position + 1] = r.count;
    if (kind == NodeKind::array_pattern) {
      n.words[4] = node_none;
      n.words[5] = node_none;
    }
    NodeIndex i = b.add(n);
    EXPECT_EQ(validateNode(b.tree(), i), ErrorCode::none) << nodeKindName(kind);
  }
}

// For every kind: a node whose fields all hold acceptable values validates,
// and breaking any single field makes it malformed.
TEST(ValidateNode, EveryFieldOfEveryKindIsChecked) {
  auto firstIn = [](const KindSet& set) {
    for (uint32_t k = 0; k < node_kind_count; ++k) {
      if (set.contains(k)) return static_cast<NodeKind>(k);
    }
    return static_cast<NodeKind>(255);
  };
  auto firstOutside = [](const KindSet& set) {
    for (uint32_t k = 0; k < node_kind_count; ++k) {
      if (!set.contains(k)) return static_cast<NodeKind>(k);
    }
    return static_cast<NodeKind>(255);
  };
  // The loop is driven by the table, so a new kind is covered here without any edit.
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    const KindLayout& layout = node_layouts[k];
    TreeBuilder b("source");
    Node good = makeNode(static_cast<NodeKind>(k));
    for (uint32_t f = 0; f < layout.field_count; ++f) {
      const FieldLayout& field = layout.fields[f];
      switch (field.form) {
        case FieldForm::child:
          // Each child is appended before the parent, so its index is lower, as the validator
          // requires.
          good.words[field.position] = b.add(firstIn(field.slot.allowed));
          break;
        case FieldForm::list: {
          NodeIndex child = b.add(firstIn(field.slot.allowed));
          // Two entries of the same child give a non-empty list with no holes.
          ExtraRange r = b.list({child, child});
          good.words[field.position] = r.start;
          good.words[field.position + 1] = r.count;
          break;
        }
        case FieldForm::text:
          // 1..4 lies inside the six-byte source "source".
          good.words[field.position] = 1;
          good.words[field.position + 1] = 4;
          break;
        case FieldForm::byte:
          // The largest allowed value must still validate.
          setByteFieldValue(good, field, field.max_value);
          break;
      }
    }
    // This spare node is appended before the parent. Its kind is swapped for each child field in
    // turn to test the kind check.
    NodeIndex wrong = b.add(firstOutside(layout.fields[0].slot.allowed));
    // The good node is appended last, so all its children and list entries precede it.
    NodeIndex at = b.add(good);
    ASSERT_EQ(validateNode(b.tree(), at), ErrorCode::none) << layout.name;

    for (uint32_t f = 0; f < layout.field_count; ++f) {
      const FieldLayout& field = layout.fields[f];
      // The store is restored after each check, so each failure comes from one broken field only.
      auto expectBroken = [&](Node bad, const char* how) {
        nodeAt(b.tree(), at) = bad;
        EXPECT_EQ(validateNode(b.tree(), at), ErrorCode::malformed) << layout.name << "." << field.name << ": " << how;
        nodeAt(b.tree(), at) = good;
      };
      Node bad = good;
      switch (field.form) {
        case FieldForm::child: {
          // A child that points at its own node must be rejected.
          bad.words[field.position] = at;
          expectBroken(bad, "self");
          // A field that accepts node_none can only be broken by self-reference or a wrong kind.
          if (!field.or_none) {
            bad.words[field.position] = node_none;
            expectBroken(bad, "none");
          }
          NodeKind outside = firstOutside(field.slot.allowed);
          Node& w = nodeAt(b.tree(), wrong);
          NodeKind saved = w.kind;
          w.kind = outside;
          bad.words[field.position] = wrong;
          expectBroken(bad, "kind");
          // The spare node's kind is restored, so the next field starts from the same store.
          nodeAt(b.tree(), wrong).kind = saved;
          break;
        }
        case FieldForm::list:
          // A count one larger than the whole extra list cannot fit at any start.
          bad.words[field.position + 1] = b.tree().extra.length + 1;
          expectBroken(bad, "range");
          // Fields that allow holes would accept a one-hole list, so only the other fields test
          // it.
          if (!field.holes) {
            ExtraRange r = b.list({node_none});
            bad.words[field.position] = r.start;
            bad.words[field.position + 1] = 1;
            expectBroken(bad, "hole");
          }
          break;
        case FieldForm::text:
          // 5..4 ends before it starts.
          bad.words[field.position] = 5;
          bad.words[field.position + 1] = 4;
          expectBroken(bad, "reversed");
          bad.words[field.position] = 5;
          // 5..9 runs past the six-byte source.
          bad.words[field.position + 1] = 9;
          expectBroken(bad, "straddles");
          break;
        case FieldForm::byte:
          // Only a value that fits the field's bits can be out of range.
          if (bitsFor(field.max_value + 1u) <= field.transfer_width) {
            setByteFieldValue(bad, field, field.max_value + 1u);
            expectBroken(bad, "value");
          }
          break;
      }
    }
  }
}

// Spot checks of the layout against the published payload table.
TEST(NodeLayout, SelectedSlotsAndTransferBits) {
  struct Case {
    NodeKind kind;
    const char* field;
    FieldForm form;
    uint8_t position;
    uint8_t transfer_bit;
    uint8_t transfer_width;
  };
  const Case cases[] = {
      {NodeKind::class_definition, "body", FieldForm::child, 8, 0, 0},
      {NodeKind::class_definition, "expression", FieldForm::byte, 0, 0, 1},
      {NodeKind::class_definition, "declare", FieldForm::byte, 0, 2, 1},
      {NodeKind::program, "hashbang", FieldForm::text, 2, 0, 0},
      {NodeKind::program, "has_hashbang", FieldForm::byte, 0, 2, 1},
      {NodeKind::program, "module_", FieldForm::byte, 0, 0, 2},
      {NodeKind::import_expression, "has_phase", FieldForm::byte, 0, 0, 1},
      {NodeKind::import_expression, "phase", FieldForm::byte, 0, 1, 1},
      {NodeKind::method_definition, "access", FieldForm::byte, 0, 7, 2},
      {NodeKind::property_definition, "access", FieldForm::byte, 0, 9, 2},
      {NodeKind::binary_expression, "operator_", FieldForm::byte, 0, 0, 5},
      {NodeKind::variable_declaration, "declare", FieldForm::byte, 0, 3, 1},
      {NodeKind::ts_mapped_type, "readonly", FieldForm::byte, 0, 2, 2},
      {NodeKind::jsx_element, "children", FieldForm::list, 1, 0, 0},
      {NodeKind::directive, "text", FieldForm::text, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const KindLayout& layout = kindLayout(c.kind);
    const FieldLayout* found = nullptr;
    for (uint32_t f = 0; f < layout.field_count; ++f) {
      // The search runs to the end, so with duplicate names the last match would win.
      if (std::string(layout.fields[f].name) == c.field) found = &layout.fields[f];
    }
    ASSERT_NE(found, nullptr) << layout.name << "." << c.field;
    EXPECT_EQ(found->form, c.form) << c.field;
    EXPECT_EQ(found->position, c.position) << layout.name << "." << c.field;
    // Transfer bit and width are compared only for byte fields.
    if (c.form == FieldForm::byte) {
      EXPECT_EQ(found->transfer_bit, c.transfer_bit) << layout.name << "." << c.field;
      EXPECT_EQ(found->transfer_width, c.transfer_width) << layout.name << "." << c.field;
    }
  }
}

TEST(TransferFlags, PackAndUnpack) {
  Node f = makeNode(NodeKind::function);
  fields::function::kind.set(f, FunctionKind::declaration_without_body);  // 2
  fields::function::async.set(f, true);
  fields::function::declare.set(f, true);
  // Kind 2 in transfer bits 0 to 1 gives 0b10, async goes to bit 3 and declare to bit 4. 2 + 8 +
  // 16 = 26, which is 0b11010.
  EXPECT_EQ(packTransferFlags(f), 0b11010);

  Node p = makeNode(NodeKind::property_definition);
  fields::property_definition::access.set(p, Accessibility::protected_);
  fields::property_definition::computed.set(p, true);
  // Protected is 3 in the two-bit access field at transfer bit 9, and computed is bit 0, so 0x601.
  EXPECT_EQ(packTransferFlags(p), (3u << 9) | 1u);

  Node program = makeNode(NodeKind::program);
  fields::program::module_.set(program, 1);
  fields::program::has_hashbang.set(program, true);
  // module_ 1 at bit 0 and has_hashbang at bit 2 give 0b101.
  EXPECT_EQ(packTransferFlags(program), 0b101);

  // Every kind: the largest value of every byte field survives the trip.
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    const KindLayout& layout = node_layouts[k];
    Node n = makeNode(static_cast<NodeKind>(k));
    for (uint32_t f = 0; f < layout.field_count; ++f) {
      if (layout.fields[f].form == FieldForm::byte) setByteFieldValue(n, layout.fields[f], layout.fields[f].max_value);
    }
    Node back = makeNode(static_cast<NodeKind>(k));
    // Every bit outside flagsMask(layout) is set before unpacking, so equality also shows that
    // unpacking ignores bits the kind does not use.
    unpackTransferFlags(back, packTransferFlags(n) | static_cast<uint16_t>(~flagsMask(layout)));
    EXPECT_EQ(back.flags, n.flags) << layout.name;
  }
}

TEST(ChildSlots, VisitsChildrenAndListsInPayloadOrder) {
  Node call = makeNode(NodeKind::call_expression);
  fields::call_expression::callee.set(call, 4);
  // A node_none child gets no callback, so the seen list holds only the callee and the argument
  // list.
  fields::call_expression::targs.set(call, node_none);
  fields::call_expression::arguments.set(call, ExtraRange{7, 2});
  std::vector<std::string> seen;
  forEachChildSlot(
      call, [&](NodeIndex c) { seen.push_back("child " + std::to_string(c)); },
      [&](ExtraRange r, bool holes) {
        seen.push_back("list " + std::to_string(r.start) + "+" + std::to_string(r.count) + (holes ? " holes" : ""));
      });
  // Visits follow payload order: the callee in word 0 comes before the arguments list.
  EXPECT_EQ(seen, (std::vector<std::string>{"child 4", "list 7+2"}));

  Node array = makeNode(NodeKind::array_expression);
  seen.clear();
  forEachChildSlot(
      array, [&](NodeIndex) { seen.push_back("child"); },
      [&](ExtraRange, bool holes) { seen.push_back(holes ? "holes" : "no holes"); });
  // The list callback runs even for the zero-length range of a fresh node, with holes true for
  // array elements. The child callback never runs.
  EXPECT_EQ(seen, (std::vector<std::string>{"holes"}));
}

}  // namespace
}  // namespace zelk
