// The node-kind table and what is derived from it: names, the auxiliary set,
// payload byte order, typed fields, child enumeration, the validator and the
// transfer flag packing.
#include "zelk/tree/node_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "zelk/testing/tree_builder.h"

namespace zelk {
namespace {

using testing::TreeBuilder;

TEST(NodeKinds, TableFacts) {
  EXPECT_EQ(node_kind_count, 171u);
  EXPECT_EQ(nodeKindName(NodeKind::sequence_expression), "sequence_expression");
  EXPECT_EQ(nodeKindName(NodeKind::program), "program");
  EXPECT_EQ(static_cast<int>(NodeKind::program), 74);
  EXPECT_EQ(static_cast<int>(NodeKind::ts_satisfies_expression), 148);
  EXPECT_EQ(static_cast<int>(NodeKind::jsx_spread_child), 170);
  EXPECT_EQ(nodeKindName(static_cast<NodeKind>(171)), "");
  const std::set<int> aux = {4,   6,   7,   17,  26,  28,  29,  30,  31,  41,  46,  50,  63,  67,  73,  74,
                             77,  78,  79,  80,  84,  85,  104, 105, 106, 129, 130, 131, 132, 133, 136, 137,
                             138, 140, 141, 143, 145, 146, 155, 157, 158, 160, 161, 165, 166, 168, 169, 170};
  std::set<std::string> names;
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    EXPECT_EQ(auxiliary_kind_set.contains(k), aux.count(static_cast<int>(k)) == 1) << k;
    EXPECT_EQ(general_kind_set.contains(k), aux.count(static_cast<int>(k)) == 0) << k;
    names.insert(node_layouts[k].name);
  }
  EXPECT_EQ(names.size(), 171u);
  EXPECT_FALSE(auxiliary_kind_set.contains(171u));
  EXPECT_FALSE(general_kind_set.contains(255u));
}

TEST(NodePayload, BytesAreLittleEndianInWords) {
  Node n = makeNode(NodeKind::class_definition);
  setPayloadByte(n, 36, 1);
  setPayloadByte(n, 37, 0xAB);
  setPayloadByte(n, 38, 0xCD);
  EXPECT_EQ(n.words[9], 0x00CDAB01u);
  n.words[5] = 0x11223344;
  EXPECT_EQ(payloadByte(n, 20), 0x44);
  EXPECT_EQ(payloadByte(n, 23), 0x11);
  setPayloadByte(n, 37, 0);
  EXPECT_EQ(n.words[9], 0x00CD0001u);
}

TEST(NodePayload, TypedFieldsUseTheirWordsAndBytes) {
  Node f = makeNode(NodeKind::function);
  fields::function::id.set(f, 3);
  fields::function::body.set(f, node_none);
  fields::function::kind.set(f, FunctionKind::expression_without_body);
  fields::function::async.set(f, true);
  EXPECT_EQ(f.words[0], 3u);
  EXPECT_EQ(f.words[4], node_none);
  EXPECT_EQ(payloadByte(f, 20), 3);
  EXPECT_EQ(payloadByte(f, 22), 1);
  EXPECT_EQ(fields::function::kind.get(f), FunctionKind::expression_without_body);
  EXPECT_FALSE(fields::function::generator.get(f));

  Node call = makeNode(NodeKind::call_expression);
  fields::call_expression::arguments.set(call, ExtraRange{5, 2});
  EXPECT_EQ(call.words[2], 5u);
  EXPECT_EQ(call.words[3], 2u);
  Node s = makeNode(NodeKind::string_literal);
  fields::string_literal::raw.set(s, StringRef{1, 4});
  EXPECT_EQ(fields::string_literal::raw.get(s), (StringRef{1, 4}));
}

TEST(NodeEnums, SpellingsAndCounts) {
  EXPECT_EQ(spelling(BinaryOperator::instanceof), "instanceof");
  EXPECT_EQ(spelling(BinaryOperator::shift_right_unsigned), ">>>");
  EXPECT_EQ(static_cast<int>(BinaryOperator::instanceof), 21);
  EXPECT_EQ(spelling(AssignmentOperator::question_question_equal), "?" "?=");
  EXPECT_EQ(static_cast<int>(AssignmentOperator::question_question_equal), 15);
  EXPECT_EQ(spelling(LogicalOperator::question_question), "??");
  EXPECT_EQ(spelling(UnaryOperator::delete_), "delete");
  EXPECT_EQ(spelling(UpdateOperator::minus_minus), "--");
  EXPECT_EQ(spelling(VariableKind::await_using), "await using");
  EXPECT_EQ(NodeEnumTraits<BinaryOperator>::count, 22);
  EXPECT_EQ(NodeEnumTraits<BinaryOperator>::width, 5);
  EXPECT_EQ(NodeEnumTraits<VariableKind>::width, 3);
  EXPECT_EQ(NodeEnumTraits<UpdateOperator>::width, 1);
  EXPECT_EQ(NodeEnumTraits<ModuleKeyword>::count, 2);
  EXPECT_EQ(spelling(static_cast<BinaryOperator>(22)), "");
}

}  // namespace
}  // namespace zelk
