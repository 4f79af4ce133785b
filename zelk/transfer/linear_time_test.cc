// Inputs shaped to make a call do more than linear work: names that an
// unkeyed hash would send to one bucket, `var`s hoisted through many
// blocks, repeated parameter and private names, a reordered tree printed
// with mappings, comments read back on nodes a fixed hash would crowd
// together, and TypeScript attempts that fail at offsets it would crowd.
// Each shape runs at two sizes eight times apart; the larger may take about
// three times as long per element as the smaller, and a quadratic step
// takes eight. Beside each flood runs the same shape with ordinary names or
// in source order, so a slow machine shows in both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "zelk/analyzer/analyzer.h"
#include "zelk/parser/driver.h"
#include "zelk/printer/printer.h"
#include "zelk/testing/growth.h"
#include "zelk/testing/transfer_input.h"
#include "zelk/transfer/transfer_format.h"
#include "zelk/transfer/tree_reader.h"
#include "zelk/tree/node.h"

namespace zelk {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kSizeDivisor = 4;  // the sanitizer build is several times slower
#else
constexpr uint32_t kSizeDivisor = 1;
#endif

using testing::threadCpuSeconds;
double secondsSince(double start) { return threadCpuSeconds() - start; }

// Every call draws on one arena that keeps its memory from call to call, as
// the binding's pooled arenas do: fresh pages would cost a fault each, which
// on a busy machine can outweigh the work timed.
Arena* warm_arena = nullptr;
Allocator callAllocator() { return warm_arena->asAllocator(); }
void endCall() { warm_arena->reset(size_t{256} << 20); }

/// Eight letters from i, distinct for distinct i below 26^8.
std::string word8(uint32_t i) {
  std::string s(8, 'a');
  for (char& c : s) {
    c = static_cast<char>('a' + i % 26);
    i /= 26;
  }
  return s;
}

using NameOf = std::string (*)(uint32_t);
// 24 bytes whose first eight repeat in the next eight: without a key and
// with a mix that zeroes on a repeated word, every one hashes alike.
std::string floodName(uint32_t i) { return word8(i) + word8(i) + "tail_xyz"; }
std::string plainName(uint32_t i) { return "v" + std::to_string(i); }

struct Parsed {
  std::string source;  // the tree points into it
  ParseResult result;
  explicit Parsed(std::string text, SourceType type = SourceType::script, Language language = Language::js)
      : source(std::move(text)) {
    ParseOptions options;
    options.source_type = type;
    options.language = language;
    parseProgram(result, callAllocator(), source.data(), source.size(), options);
    EXPECT_EQ(result.error, ErrorCode::none);
  }
  ~Parsed() {
    releaseTree(result.tree);
    endCall();
  }
  Tree& tree() { return result.tree; }
};

/// Seconds the analysis with the early-error checks takes.
double analyzeTimed(const std::string& source, SourceType type = SourceType::script, Language language = Language::js) {
  Parsed parsed(source, type, language);
  auto start = threadCpuSeconds();
  AnalysisResult result;
  EXPECT_EQ(runAnalysis(result, parsed.tree(), true), ErrorCode::none);
  return secondsSince(start);
}

std::string repeated(uint32_t n, const std::function<std::string(uint32_t)>& piece) {
  std::string out;
  for (uint32_t i = 0; i < n; ++i) out += piece(i);
  return out;
}

// ---------------------------------------------------------------------------
// The shapes: each builds an input of n elements and times the call.

double declaredVars(uint32_t n, NameOf name) {
  return analyzeTimed(repeated(n, [&](uint32_t i) { return "var " + name(i) + ";\n"; }));
}
double letsInOneBlock(uint32_t n, NameOf name) {
  return analyzeTimed("{" + repeated(n, [&](uint32_t i) { return "let " + name(i) + ";"; }) + "}");
}
double parameters(uint32_t n, NameOf name) {
  return analyzeTimed("function f(" + repeated(n, [&](uint32_t i) { return name(i) + ","; }) + "z) {}");
}
double references(uint32_t n, NameOf name) {
  // Names declared in the function, and as many others looked up through it.
  return analyzeTimed("function f() {" + repeated(n, [&](uint32_t i) { return "var " + name(i) + ";"; }) +
                      repeated(n, [&](uint32_t i) { return name(n + i) + ";"; }) + "}");
}
double ambientModules(uint32_t n, NameOf name) {
  return analyzeTimed(repeated(n, [&](uint32_t i) { return "declare module \"" + name(i) + "\" {}\n"; }),
                      SourceType::module, Language::ts);
}
double stringExportNames(uint32_t n, NameOf name) {
  return analyzeTimed("let x;" + repeated(n, [&](uint32_t i) { return "export { x as \"" + name(i) + "\" };"; }),
                      SourceType::module);
}
double privateNames(uint32_t n, NameOf name) {
  return analyzeTimed("class A {" + repeated(n, [&](uint32_t i) { return "#" + name(i) + ";"; }) + "}");
}

/// n `var`s in a function, inside about n / 67 nested blocks (at most 240,
/// below the parser's nesting limit), analyzed as "analyze" and
/// "analyzeTree" do without the checks. (With them, a `var` is held
/// against the lexical names of the blocks it passes, which the nesting
/// limit bounds.)
double hoistedVars(uint32_t n, NameOf name) {
  uint32_t blocks = std::min<uint32_t>(n / 67, 240);
  Parsed parsed("function f() {" + std::string(blocks, '{') +
                repeated(n, [&](uint32_t i) { return "var " + name(i) + ";"; }) + std::string(blocks, '}') + "}");
  auto start = threadCpuSeconds();
  AnalysisResult result;
  EXPECT_EQ(runAnalysis(result, parsed.tree(), false), ErrorCode::none);
  return secondsSince(start);
}

double repeatedParameter(uint32_t n, bool repeat) {
  return analyzeTimed("function f(" + repeated(n, [&](uint32_t i) { return repeat ? "a," : plainName(i) + ","; }) +
                      "z) {}");
}
double repeatedPrivateField(uint32_t n, bool repeat) {
  return analyzeTimed("class A {" + repeated(n, [&](uint32_t i) { return repeat ? "#a;" : "#" + plainName(i) + ";"; }) +
                      "}");
}

/// n statements, one a line, printed with mappings: in source order, or
/// with the two halves interleaved, so every mapping lies half the source
/// away from the last one.
double printedWithMappings(uint32_t n, bool reordered) {
  Parsed parsed(repeated(n, [](uint32_t i) { return "a" + std::to_string(i) + " = b + c;\n"; }));
  Tree& tree = parsed.tree();
  ExtraRange statements = fields::program::statements.get(nodeAt(tree, tree.root));
  if (reordered) {
    std::vector<uint32_t> order(statements.count);
    for (uint32_t i = 0; i < statements.count; ++i) {
      uint32_t half = (statements.count + 1) / 2;
      order[i] = tree.extra.data[statements.start + (i % 2 == 0 ? i / 2 : half + i / 2)];
    }
    std::memcpy(tree.extra.data + statements.start, order.data(), order.size() * sizeof(uint32_t));
  }
  PrintOptions options;
  options.source_map = true;
  auto start = threadCpuSeconds();
  PrintOutput out;
  EXPECT_EQ(printTree(out, callAllocator(), tree, options), ErrorCode::none);
  double seconds = secondsSince(start);
  releasePrintOutput(out);
  return seconds;
}

/// Which nodes get the comments: every eighth, or those whose index a
/// fixed hash of the table's final size would place in its first eighth,
/// one probe run for all of them.
enum class CommentTargets { spread, multiplicative_crowd, identity_crowd };

/// A tree of about 8n nodes read back with n comments and printed with
/// them.
double commentsReadBack(uint32_t n, CommentTargets crowd) {
  Parsed parsed(repeated(n * 4, [](uint32_t) { return "a;"; }));
  testing::TransferInput input = testing::transferInputOf(parsed.tree());
  uint64_t node_count = input.nodes.size() / sizeof(TransferNode);
  uint64_t capacity = 16;
  while (capacity * 3 < uint64_t{n} * 4) capacity *= 2;
  std::vector<uint32_t> targets;
  for (uint32_t node = 0; node < node_count && targets.size() < n; ++node) {
    uint64_t slot = crowd == CommentTargets::multiplicative_crowd
                        ? ((uint64_t{node} * 0x9E3779B97F4A7C15ull) >> 32) & (capacity - 1)
                        : node & (capacity - 1);  // an unkeyed mix is the identity
    if (crowd == CommentTargets::spread ? node % 8 == 0 : slot < capacity / 8) targets.push_back(node);
  }
  EXPECT_GE(targets.size(), n * 9 / 10);
  uint32_t text_start = static_cast<uint32_t>(input.strings.size());
  for (char16_t c : std::u16string(u"/*c*/")) input.strings.push_back(c);
  for (uint32_t node : targets) {
    TransferComment comment{};
    comment.flags = 1 << 1;  // a block comment, leading
    comment.node = static_cast<int32_t>(node);
    comment.text_start = text_start;
    comment.text_end = text_start + 5;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&comment);
    input.comments.insert(input.comments.end(), bytes, bytes + sizeof comment);
  }
  const Tree& source_tree = parsed.tree();
  auto start = threadCpuSeconds();
  Tree tree;
  EXPECT_EQ(decodeTransferTree(tree, callAllocator(), input.arrays(), source_tree.source, source_tree.source_length,
                               source_tree.source_type, source_tree.language),
            ErrorCode::none);
  PrintOptions options;
  options.comment_mode = PrintCommentMode::all_comments;
  PrintOutput out;
  EXPECT_EQ(printTree(out, callAllocator(), tree, options), ErrorCode::none);
  double seconds = secondsSince(start);
  releasePrintOutput(out);
  releaseTree(tree);
  return seconds;
}

/// A node appended to hand-built arrays.
uint32_t appendRecord(testing::TransferInput& in, const Node& node) {
  uint32_t index = in.nodeCount();
  in.nodes.resize(in.nodes.size() + sizeof(TransferNode), 0);
  in.setNode(index, node);
  return index;
}
ExtraRange appendList(testing::TransferInput& in, std::initializer_list<uint32_t> entries) {
  ExtraRange range{static_cast<uint32_t>(in.extra.size()), static_cast<uint32_t>(entries.size())};
  in.extra.insert(in.extra.end(), entries);
  return range;
}

/// `depth` blocks nested, each declaring `let a`, around `references`
/// statements naming `b`, which the outermost block declares: each
/// reference looks through every scope, as "analyzeTree" resolves it (the
/// arrays read back, then the analysis without checks).
double namesThroughNestedScopes(uint32_t depth, uint32_t references) {
  // Each name has a text of its own: the reader transcodes every one.
  testing::TransferInput in;
  std::vector<uint32_t> statements;
  for (uint32_t k = 0; k < references; ++k) {
    uint32_t name = appendRecord(in, toNode(draft::identifier_reference{.name = in.appendText(u"b")}));
    statements.push_back(appendRecord(in, toNode(draft::expression_statement{.expression = name})));
  }
  ExtraRange inner{static_cast<uint32_t>(in.extra.size()), references};
  in.extra.insert(in.extra.end(), statements.begin(), statements.end());
  uint32_t block = appendRecord(in, toNode(draft::block_statement{.statements = inner}));
  for (uint32_t k = 0; k < depth; ++k) {
    uint32_t id =
        appendRecord(in, toNode(draft::binding_identifier{.name = in.appendText(k + 1 == depth ? u"b" : u"a")}));
    uint32_t declarator = appendRecord(in, toNode(draft::variable_declarator{.id = id}));
    uint32_t declaration = appendRecord(
        in,
        toNode(draft::variable_declaration{.declarators = appendList(in, {declarator}), .kind = VariableKind::let}));
    block = appendRecord(in, toNode(draft::block_statement{.statements = appendList(in, {declaration, block})}));
  }
  appendRecord(in, toNode(draft::program{.statements = appendList(in, {block})}));
  auto start = threadCpuSeconds();
  Tree tree;
  ErrorCode error = decodeTransferTree(tree, callAllocator(), in.arrays(), "", 0, SourceType::script, Language::js);
  if (error == ErrorCode::none) {
    AnalysisResult result;
    EXPECT_EQ(runAnalysis(result, tree, false), ErrorCode::none);
    releaseTree(tree);
  }
  double seconds = secondsSince(start);
  endCall();
  return seconds;
}

/// n TypeScript comparisons `a<b;`, each a failed attempt at type
/// arguments: evenly spaced, or placed in runs at offsets an unkeyed memo of
/// the final size would send into the first eighth of its slots.
double failedSpeculations(uint32_t n, bool crowded) {
  // The memo's key holds the offset shifted left by two; it stays at most
  // 80% full.
  uint64_t capacity = 8;
  while (capacity * 4 < uint64_t{n} * 5) capacity *= 2;
  uint64_t period = capacity / 4;
  std::string source;
  for (uint32_t placed = 0; placed < n;) {
    uint64_t at = source.size() + 1;  // the '<'
    if (crowded ? at % period < period / 8 : source.size() % 33 == 0) {
      source += "a<b;";
      ++placed;
    } else {
      source += ' ';
    }
  }
  ParseOptions options;
  options.language = Language::ts;
  auto start = threadCpuSeconds();
  ParseResult result;
  parseProgram(result, callAllocator(), source.data(), source.size(), options);
  double seconds = secondsSince(start);
  EXPECT_EQ(result.error, ErrorCode::none);
  EXPECT_EQ(result.tree.diagnostics.length, 0u);
  releaseTree(result.tree);
  endCall();
  return seconds;
}

struct Shape {
  const char* name;
  uint32_t small;  // elements of the smaller input; the larger has eight times as many
  std::function<double(uint32_t)> run;
};

void expectLinear(const std::vector<Shape>& shapes) {
  Arena arena(heapAllocator());
  warm_arena = &arena;
  for (const Shape& shape : shapes) {
    uint32_t small = std::max<uint32_t>(shape.small / kSizeDivisor, 64);
    uint32_t large = small * 8;
    // The arena's blocks grow to what the larger input takes, and their
    // pages are touched once.
    shape.run(large);
    shape.run(large);
    testing::GrowthTimes t =
        testing::measureGrowth([&] { return shape.run(small); }, [&] { return shape.run(large); }, 3 * 8, 0.002);
    EXPECT_TRUE(t.linear) << shape.name << ": " << small << " elements " << t.small * 1e3 << " ms, " << large
                          << " elements " << t.large * 1e3 << " ms";
  }
  warm_arena = nullptr;
  arena.release();
}

TEST(LinearTime, NameFloods) {
  expectLinear({
      {"var names", 2000, [](uint32_t n) { return declaredVars(n, floodName); }},
      {"var names (ordinary)", 2000, [](uint32_t n) { return declaredVars(n, plainName); }},
      {"let names in one block", 2000, [](uint32_t n) { return letsInOneBlock(n, floodName); }},
      {"let names in one block (ordinary)", 2000, [](uint32_t n) { return letsInOneBlock(n, plainName); }},
      {"parameters", 2000, [](uint32_t n) { return parameters(n, floodName); }},
      {"parameters (ordinary)", 2000, [](uint32_t n) { return parameters(n, plainName); }},
      {"references", 1000, [](uint32_t n) { return references(n, floodName); }},
      {"references (ordinary)", 1000, [](uint32_t n) { return references(n, plainName); }},
      {"ambient module names", 1000, [](uint32_t n) { return ambientModules(n, floodName); }},
      {"ambient module names (ordinary)", 1000, [](uint32_t n) { return ambientModules(n, plainName); }},
      {"string export names", 1000, [](uint32_t n) { return stringExportNames(n, floodName); }},
      {"string export names (ordinary)", 1000, [](uint32_t n) { return stringExportNames(n, plainName); }},
      {"private names", 1000, [](uint32_t n) { return privateNames(n, floodName); }},
      {"private names (ordinary)", 1000, [](uint32_t n) { return privateNames(n, plainName); }},
  });
}

TEST(LinearTime, HoistingAndRepeatedNames) {
  expectLinear({
      {"vars hoisted through nested blocks", 2000, [](uint32_t n) { return hoistedVars(n, plainName); }},
      {"a repeated parameter", 2000, [](uint32_t n) { return repeatedParameter(n, true); }},
      {"distinct parameters", 2000, [](uint32_t n) { return repeatedParameter(n, false); }},
      {"a repeated private field", 2000, [](uint32_t n) { return repeatedPrivateField(n, true); }},
      {"distinct private fields", 2000, [](uint32_t n) { return repeatedPrivateField(n, false); }},
  });
}

// References through scopes nested as deep as a parsed tree nests them, and
// scopes nested past that, which the reader refuses: a name at every level
// and references at the bottom cost no more than linear time either way.
TEST(LinearTime, NamesThroughDeepScopes) {
  expectLinear({
      {"references through 500 nested scopes", 2000, [](uint32_t n) { return namesThroughNestedScopes(500, n); }},
      {"references through one scope", 2000, [](uint32_t n) { return namesThroughNestedScopes(1, n); }},
      {"scopes nested as deep as there are references", 2000,
       [](uint32_t n) { return namesThroughNestedScopes(n, n); }},
  });
}

TEST(LinearTime, FailedSpeculations) {
  expectLinear({
      {"failed type arguments at offsets an unkeyed memo crowds", 1000,
       [](uint32_t n) { return failedSpeculations(n, true); }},
      {"failed type arguments spread out", 1000, [](uint32_t n) { return failedSpeculations(n, false); }},
  });
}

TEST(LinearTime, ReorderedTreesAndCommentsReadBack) {
  expectLinear({
      {"mappings of a reordered tree", 2000, [](uint32_t n) { return printedWithMappings(n, true); }},
      {"mappings in source order", 2000, [](uint32_t n) { return printedWithMappings(n, false); }},
      {"comments on nodes a multiplicative hash crowds", 1000,
       [](uint32_t n) { return commentsReadBack(n, CommentTargets::multiplicative_crowd); }},
      {"comments on nodes an identity hash crowds", 1000,
       [](uint32_t n) { return commentsReadBack(n, CommentTargets::identity_crowd); }},
      {"comments spread out", 1000, [](uint32_t n) { return commentsReadBack(n, CommentTargets::spread); }},
  });
}

}  // namespace
}  // namespace zelk
