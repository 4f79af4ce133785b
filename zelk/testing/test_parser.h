// A Parser over a source for tests of the lexer-free parser services: set up
// as a parse starts, on a counting allocator, released on scope exit.
#pragma once

#include <string_view>

#include "zelk/parser/parser.h"
#include "zelk/testing/test_allocator.h"

namespace zelk::testing {

class TestParser {
 public:
  explicit TestParser(std::string_view source, ParseOptions options = {}) {
    initParser(parser_, allocator_.allocator(), source.data(), static_cast<uint32_t>(source.size()), options);
  }
  ~TestParser() { releaseTree(parser_.tree); }
  TestParser(const TestParser&) = delete;
  TestParser& operator=(const TestParser&) = delete;

  Parser& parser() { return parser_; }
  Tree& tree() { return parser_.tree; }
  TestAllocator& allocator() { return allocator_; }

  /// Makes the current token the given kind over source bytes [start, end).
  void setCurrent(TokenKind kind, uint32_t start, uint32_t end) {
    parser_.current = Token{start, end, kind, 0, {0, 0, 0}};
  }

 private:
  TestAllocator allocator_;
  Parser parser_;
};

}  // namespace zelk::testing
