// Truncated input, as a property over real code: a file of the corpus that
// parses clean, cut after any node where a parenthesis, bracket, brace,
// template or JSX element is still open, must report something. The cuts
// come after the first node of each kind in a file (after a class member,
// an argument, a JSX child ...), so every construct's own "not closed" path
// is met; a few files of each corpus keep it fast under the sanitizers too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/testing/corpus.h"
#include "zelk/testing/tree_dump.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

constexpr size_t kLargestFile = 24 * 1024;  // longer files cost more than they add
constexpr size_t kFilesPerCorpus = 24;

struct Parsed {
  ParseResult result;
  explicit Parsed(std::string_view source, const testing::CorpusFile& file, bool tokens) {
    ParseOptions options;
    options.language = file.language;
    options.source_type = file.source_type;
    options.collect_tokens = tokens;
    parseProgram(result, heapAllocator(), source.data(), source.size(), options);
  }
  ~Parsed() { releaseTree(result.tree); }
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;
};

/// For each token, how many brackets, braces, parentheses and templates are
/// open after it; empty when the tokens do not pair up.
std::vector<uint32_t> openAfterEachToken(const Tree& tree) {
  std::vector<uint32_t> open;
  std::vector<TokenKind> stack;
  for (uint32_t i = 0; i < tree.token_count; ++i) {
    TokenKind kind = tree.tokens[i].kind;
    if (kind == tok::left_paren || kind == tok::left_bracket || kind == tok::left_brace || kind == tok::template_head) {
      stack.push_back(kind);
    } else if (kind == tok::right_paren || kind == tok::right_bracket || kind == tok::right_brace ||
               kind == tok::template_tail) {
      TokenKind opener = kind == tok::right_paren     ? tok::left_paren
                         : kind == tok::right_bracket ? tok::left_bracket
                         : kind == tok::right_brace   ? tok::left_brace
                                                      : tok::template_head;
      if (stack.empty() || stack.back() != opener) return {};
      stack.pop_back();
    } else if (kind == tok::template_middle && (stack.empty() || stack.back() != tok::template_head)) {
      return {};
    }
    open.push_back(static_cast<uint32_t>(stack.size()));
  }
  if (!stack.empty()) return {};
  return open;
}

/// The stretches between the end of a JSX opening tag and the start of its
/// closing tag: a cut there leaves the element open.
std::vector<Span> openJsxStretches(const Tree& tree) {
  std::vector<Span> stretches;
  for (NodeIndex n = 0; n < tree.nodes.count; ++n) {
    const Node& node = nodeAt(tree, n);
    NodeIndex opening = node_none, closing = node_none;
    if (node.kind == NodeKind::jsx_element) {
      opening = fields::jsx_element::opening_element.get(node);
      closing = fields::jsx_element::closing_element.get(node);
    } else if (node.kind == NodeKind::jsx_fragment) {
      opening = fields::jsx_fragment::opening_fragment.get(node);
      closing = fields::jsx_fragment::closing_fragment.get(node);
    }
    if (closing != node_none) stretches.push_back(Span{spanAt(tree, opening).end, spanAt(tree, closing).start});
  }
  return stretches;
}

/// Up to `count` files of the corpus, spread over it, small enough to cut
/// often; `always` picks every file of that language as well.
std::vector<testing::CorpusFile> sample(const std::vector<testing::CorpusFile>& files, size_t count, Language always) {
  std::vector<testing::CorpusFile> small;
  for (const testing::CorpusFile& f : files) {
    std::error_code error;
    if (std::filesystem::file_size(f.path, error) <= kLargestFile) small.push_back(f);
  }
  std::vector<testing::CorpusFile> picked;
  size_t stride = std::max<size_t>(1, small.size() / count);
  for (size_t i = 0; i < small.size(); ++i) {
    if (i % stride == 0 || small[i].language == always) picked.push_back(small[i]);
  }
  return picked;
}

/// Cuts `file` after the first node of each kind that leaves something open
/// and returns how many cuts it made; each cut must report.
size_t expectTruncationsReport(const testing::CorpusFile& file) {
  std::string source = testing::readFile(file.path);
  Parsed whole(source, file, true);
  const Tree& tree = whole.result.tree;
  EXPECT_EQ(whole.result.error, ErrorCode::none) << file.path;
  EXPECT_EQ(testing::dumpDiagnostics(tree).substr(0, 500), "") << file.path;
  std::vector<uint32_t> open = openAfterEachToken(tree);
  EXPECT_FALSE(open.empty()) << "the brackets of the tokens do not pair up: " << file.path;
  if (open.empty()) return 0;
  std::vector<Span> jsx = openJsxStretches(tree);
  auto isOpenAt = [&](uint32_t cut) {
    // The last token that ends at or before the cut.
    const Token* tokens = tree.tokens;
    const Token* after =
        std::upper_bound(tokens, tokens + tree.token_count, cut, [](uint32_t c, const Token& t) { return c < t.end; });
    if (after != tokens && open[static_cast<size_t>(after - tokens) - 1] != 0) return true;
    return std::any_of(jsx.begin(), jsx.end(), [cut](Span s) { return s.start <= cut && cut <= s.end; });
  };
  std::vector<bool> kind_done(node_kind_count, false);
  size_t cuts = 0;
  for (NodeIndex n = 0; n < tree.nodes.count; ++n) {
    auto kind = static_cast<size_t>(nodeAt(tree, n).kind);
    uint32_t cut = spanAt(tree, n).end;
    if (kind_done[kind] || cut == 0 || cut >= source.size() || !isOpenAt(cut)) continue;
    kind_done[kind] = true;
    ++cuts;
    Parsed prefix(std::string_view(source).substr(0, cut), file, false);
    EXPECT_EQ(prefix.result.error, ErrorCode::none) << file.path << " cut at " << cut;
    EXPECT_NE(prefix.result.tree.diagnostics.length, 0u)
        << file.path << " cut at " << cut << " after a " << kindLayout(nodeAt(tree, n).kind).name << ": ..."
        << source.substr(cut > 60 ? cut - 60 : 0, std::min<uint32_t>(cut, 60));
  }
  return cuts;
}

TEST(TruncatedInput, JavaScriptCutWhereSomethingIsOpenReports) {
  std::vector<testing::CorpusFile> files = testing::javaScriptCorpus();
  ASSERT_EQ(testing::missingPackages(files, testing::javaScriptPackages()), "") << "run scripts/setup.sh";
  size_t cuts = 0;
  for (const testing::CorpusFile& file : sample(files, kFilesPerCorpus, Language::jsx)) {
    cuts += expectTruncationsReport(file);
  }
  EXPECT_GT(cuts, 100u);
}

TEST(TruncatedInput, TypeScriptCutWhereSomethingIsOpenReports) {
  std::vector<testing::CorpusFile> files = testing::typeScriptCorpus();
  ASSERT_EQ(testing::missingPackages(files, testing::typeScriptPackages()), "") << "run scripts/setup.sh";
  size_t cuts = 0;
  for (const testing::CorpusFile& file : sample(files, kFilesPerCorpus, Language::tsx)) {
    cuts += expectTruncationsReport(file);
  }
  EXPECT_GT(cuts, 100u);
}

}  // namespace
}  // namespace zelk
