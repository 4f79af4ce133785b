// The name hash, the per-scope name tables (growth, lookup of top-level
// names) and the module-syntax test of declaration files.
#include "zelk/analyzer/scopes.h"

#include <gtest/gtest.h>

#include <string>

#include "zelk/analyzer/analyzer.h"
#include "zelk/parser/driver.h"
#include "zelk/testing/analysis_dump.h"
#include "zelk/testing/tree_builder.h"

namespace zelk {
namespace {

TEST(NameHash, EveryByteCounts) {
  // Lengths on both sides of every branch of the hash (0-3, 4-7, 8-16, 17+
  // with one and several middle words).
  for (size_t length = 1; length <= 40; ++length) {
    std::string name(length, 'a');
    // Each byte gets a letter by position, cycling a to z, so replacing any byte with '_' always
    // changes the text and never leaves it the same.
    for (size_t i = 0; i < length; ++i) name[i] = static_cast<char>('a' + i % 26);
    uint64_t base = nameHash(name);
    for (size_t i = 0; i < length; ++i) {
      std::string changed = name;
      changed[i] = '_';
      // A one-byte change at any position must change the hash; a byte left out of the mixing
      // would show up here with its length and position.
      EXPECT_NE(nameHash(changed), base) << "length " << length << " byte " << i;
    }
    // The prefix one byte shorter must hash differently too, so the length takes part and not only
    // the bytes.
    EXPECT_NE(nameHash(name.substr(0, length - 1)), base) << "length " << length;
  }
}

/// A parsed and analyzed source with name lookups.
struct Analyzed : testing::AnalyzedSource {
  // Runs parse and analysis, expects no error, and keeps a reference to the result, which lives as
  // long as the base object.
  explicit Analyzed(const std::string& text, SourceType source_type = SourceType::script,
                    Language language = Language::js)
      : AnalyzedSource(text, {source_type, language}), result(AnalyzedSource::result()) {
    EXPECT_EQ(error(), ErrorCode::none);
  }

  // The name is interned into the tree first, because lookupTopLevelSymbol takes a StringRef into
  // the tree's text and not a plain view.
  uint32_t lookup(std::string_view name) {
    StringResult interned = internString(tree(), name);
    EXPECT_EQ(interned.error, ErrorCode::none);
    return lookupTopLevelSymbol(result, tree(), interned.ref);
  }
  std::string symbolName(uint32_t symbol) {
    // "-" stands for no_symbol, so a failed lookup reads plainly in the test's failure message.
    return symbol == no_symbol ? "-" : std::string(textOf(tree(), result.symbols[symbol].name));
  }

  const AnalysisResult& result;
};

std::string declarations(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "var v" + std::to_string(i) + ";";
  return text;
}

TEST(NameTables, GrowAtThreeQuarters) {
  // 4 buckets at the first name, 8 at the fourth, 16 at the seventh.
  const uint32_t masks[] = {0, 3, 3, 3, 7, 7, 7, 15, 15};
  for (int count = 0; count <= 8; ++count) {
    // Each run declares `count` distinct vars in the script's scope 0. With 3 names in 4 buckets,
    // 12 <= 12 holds. The fourth name would give 16 > 12, so the table doubles to 8 buckets (mask
    // 7). The seventh gives 28 > 24, so it doubles again to 16 buckets.
    Analyzed a(declarations(count));
    const NameTable& table = a.result.main_tables[0];
    EXPECT_EQ(table.mask, masks[count]) << count << " names";
    EXPECT_EQ(table.count, static_cast<uint32_t>(count));
    EXPECT_LE(table.count * 4, (table.mask + 1) * 3);
  }
  // Empty tables share one bucket.
  Analyzed empty("");
  // A table that never got a name keeps mask 0 and points at the shared bucket, with nothing
  // allocated.
  EXPECT_EQ(empty.result.main_tables[0].buckets, &empty_name_bucket);
}

TEST(NameTables, LookupTopLevelSymbol) {
  // `d` is declared with var inside a block, so it reaches scope 0. `inner` stays in the
  // function's scope, so the top-level lookup finds only the first.
  Analyzed script("var a; let b; function c() { var inner; } { var d; }");
  EXPECT_EQ(script.symbolName(script.lookup("a")), "a");
  EXPECT_EQ(script.symbolName(script.lookup("b")), "b");
  EXPECT_EQ(script.symbolName(script.lookup("d")), "d");
  EXPECT_EQ(script.lookup("inner"), no_symbol);
  EXPECT_EQ(script.lookup("zz"), no_symbol);
  EXPECT_EQ(script.lookup(""), no_symbol);

  // In a module the program's scope is the module scope.
  Analyzed module("import x from 'm'; export const y = 1;", SourceType::module);
  EXPECT_EQ(module.symbolName(module.lookup("x")), "x");
  EXPECT_EQ(module.symbolName(module.lookup("y")), "y");
  // Scope 0 sits above the module scope, so the module's names carry scope 1.
  EXPECT_EQ(module.result.symbols[module.lookup("y")].scope, 1u);
}

TEST(NameTables, DeclarationFileModuleExportsImplicitly) {
  Analyzed module("import x from 'm'; interface I {} declare const c: number;", SourceType::module, Language::dts);
  // Imports in a declaration file are also flagged ambient.
  EXPECT_EQ(testing::symbolFlagNames(module.result.symbols[module.lookup("x")].flags), "import,ambient");
  EXPECT_NE(module.result.symbols[module.lookup("c")].flags & exported_symbol, 0u);
  // A declaration file without module syntax exports nothing implicitly.
  Analyzed global("declare const c: number;", SourceType::module, Language::dts);
  EXPECT_EQ(global.result.symbols[global.lookup("c")].flags & exported_symbol, 0u);
}

bool moduleSyntax(const std::string& source, Language language = Language::dts,
                  SourceType source_type = SourceType::module) {
  ParseOptions options;
  options.source_type = source_type;
  options.language = language;
  ParseResult parsed;
  // The file is only parsed, not analyzed, because usesModuleSyntax reads the tree alone. The tree
  // is released before returning.
  parseProgram(parsed, heapAllocator(), source.data(), source.size(), options);
  EXPECT_EQ(parsed.error, ErrorCode::none);
  bool result = usesModuleSyntax(parsed.tree);
  releaseTree(parsed.tree);
  return result;
}

TEST(UsesModuleSyntax, DeclarationFilesOnly) {
  EXPECT_FALSE(moduleSyntax("declare const a: number;"));
  EXPECT_TRUE(moduleSyntax("import x from 'm'; declare const a: number;"));
  EXPECT_TRUE(moduleSyntax("export declare const a: number;"));
  EXPECT_TRUE(moduleSyntax("import x = require('m');"));
  EXPECT_FALSE(moduleSyntax("import x = y.z;"));
  // The file says itself what it exports.
  EXPECT_FALSE(moduleSyntax("export declare const a: number; export {};"));
  EXPECT_FALSE(moduleSyntax("export declare const a: number; export { a };"));
  EXPECT_FALSE(moduleSyntax("export * from 'm';"));
  EXPECT_FALSE(moduleSyntax("declare const a: number; export = a;"));
  EXPECT_FALSE(moduleSyntax("export default 1;"));
  EXPECT_TRUE(moduleSyntax("export default interface I {}"));
  EXPECT_TRUE(moduleSyntax("export default function f(): void;"));
  EXPECT_TRUE(moduleSyntax("export default class C {}"));
  // Never outside declaration modules.
  for (Language language : {Language::js, Language::jsx, Language::ts, Language::tsx}) {
    EXPECT_FALSE(moduleSyntax("export const a = 1;", language));
  }
  EXPECT_FALSE(moduleSyntax("export declare const a: number;", Language::dts, SourceType::script));
}

}  // namespace
}  // namespace zelk
