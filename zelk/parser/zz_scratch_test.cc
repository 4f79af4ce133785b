/*
 * Reads parse cases line by line from a fixed file and prints each case's statements and
 * diagnostics without asserting anything; a missing file yields no cases.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include "zelk/testing/parse_cases.h"
using namespace zelk;
TEST(Scratch, Print) {
  std::ifstream in("/tmp/lhs-cases.txt");
  std::string line;
  while (std::getline(in, line)) {
    zelk::testing::CaseOptions o;
    // "M:" selects module source and must precede "T:" (TypeScript), so "M:T:" sets both and
    // "T:M:" does not.
    if (line.rfind("M:", 0) == 0) { o.source_type = SourceType::module; line = line.substr(2); }
    if (line.rfind("T:", 0) == 0) { o.language = Language::ts; line = line.substr(2); }
    // \n escapes
    std::string src; for (size_t i = 0; i < line.size(); ++i) { if (line[i]=='\\' && i+1<line.size() && line[i+1]=='n') { src += '\n'; ++i; } else src += line[i]; }
    auto r = zelk::testing::parseCase(src, o);
    std::cout << "SRC " << line << "\n  => " << r.statements << "\n  !! " << r.diagnostics << "\n";
  }
}
