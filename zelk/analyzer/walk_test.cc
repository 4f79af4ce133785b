// The walk: deep trees give the same result as shallow ones, the
// explicit-stack walk alone gives the same result as the recursion, the
// per-node side tables, child order, and out of memory at every allocation.
#include "zelk/analyzer/walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelk/analyzer/analyzer.h"
#include "zelk/analyzer/resolve.h"
#include "zelk/parser/driver.h"
#include "zelk/testing/analysis_dump.h"
#include "zelk/testing/corpus.h"
#include "zelk/testing/failure_injection.h"
#include "zelk/testing/test_allocator.h"

namespace zelk {
namespace {

// The four textual dumps of one analysis, compared one by one by expectSame; invariants holds what
// checkAnalysis reports and must be empty for both sides before the other dumps are compared.
struct Dumps {
  std::string scopes, symbols, references, invariants;
  uint32_t max_ancestor_capacity = 0;
};

// How analyze walks: normal runs the full analysis from the root, deep_only hands the whole tree
// to visitDeep, and learnt_parents runs walkTree after the parent table has been removed.
enum class WalkMode {
  normal,
  deep_only,
  learnt_parents  // the normal walk keeping no parents: resolution learns those it climbs
};

Dumps dumpsOf(const Tree& tree, const AnalysisResult& result) {
  return Dumps{testing::dumpScopes(result), testing::dumpSymbols(tree, result), testing::dumpReferences(tree, result),
               testing::checkAnalysis(tree, result)};
}

/// Parses and analyzes `source`, with the normal walk or with the
/// explicit-stack walk from the root.
Dumps analyze(const std::string& source, WalkMode mode, SourceType source_type = SourceType::script,
              Language language = Language::js) {
  // The normal mode goes through the shared helper and also requires a tree without diagnostics,
  // so every source given to it here must parse cleanly.
  if (mode == WalkMode::normal) {
    testing::AnalyzedSource analyzed(source, {source_type, language});
    EXPECT_EQ(analyzed.error(), ErrorCode::none);
    EXPECT_EQ(analyzed.tree().diagnostics.length, 0u) << source.substr(0, 200);
    return dumpsOf(analyzed.tree(), analyzed.result());
  }
  // The other modes parse and drive the analyzer by hand so that the state can be changed, or
  // walked by visitDeep alone, before the result is built.
  ParseOptions options;
  options.source_type = source_type;
  options.language = language;
  ParseResult parsed;
  parseProgram(parsed, heapAllocator(), source.data(), source.size(), options);
  EXPECT_EQ(parsed.error, ErrorCode::none);
  AnalysisResult result;
  AnalyzerState state;
  // true asks for references and per-node scopes to be recorded; with false, as the recording test
  // shows, node_scopes stays null and no reference is kept.
  EXPECT_EQ(initAnalyzer(state, parsed.tree, true), ErrorCode::none);
  // One slot per recursion level, 256 in all, the size walkTree requires.
  uint32_t ancestors[max_recursion_depth + 1];
  if (mode == WalkMode::learnt_parents) {
    // With no table, resolution has to learn the parents of the subtrees it climbs instead of
    // reading them.
    state.node_parents = nullptr;
    EXPECT_EQ(walkTree(state, parsed.tree.root, ancestors), ErrorCode::none);
  } else {
    // visitDeep is not handed the array by walkTree here, so the state is attached to it by hand,
    // with the capacity walkTree would give it.
    state.ancestors = ancestors;
    state.ancestor_capacity = max_recursion_depth + 1;
    EXPECT_EQ(visitDeep(state, parsed.tree.root), ErrorCode::none);
    // After a whole-tree walk the frame stack is empty and the state is back in its outermost
    // scope: scope 1 (the module scope) for modules, scope 0 for scripts, with no contexts left
    // open.
    EXPECT_EQ(state.ancestor_count, 0u);
    EXPECT_EQ(state.current_scope, source_type == SourceType::module ? 1u : 0u);
    EXPECT_EQ(state.contexts.length, 0u);
  }
  EXPECT_EQ(buildAnalysisResult(result, state), ErrorCode::none);
  Dumps dumps = dumpsOf(parsed.tree, result);
  // Released only after the dumps, which read the tree's nodes.
  releaseTree(parsed.tree);
  return dumps;
}

void expectSame(const Dumps& a, const Dumps& b, const std::string& what) {
  EXPECT_EQ(a.invariants, "") << what;
  EXPECT_EQ(b.invariants, "") << what;
  EXPECT_EQ(a.scopes, b.scopes) << what;
  EXPECT_EQ(a.symbols, b.symbols) << what;
  // A prefix is compared first so a mismatch prints readable text, then the sizes, then the whole
  // strings as one boolean, so a failure never prints strings that can run to megabytes.
  EXPECT_EQ(a.references.substr(0, 4000), b.references.substr(0, 4000)) << what;
  EXPECT_EQ(a.references.size(), b.references.size()) << what;
  EXPECT_EQ(a.references == b.references, true) << what;
}

// Holds a named function expression, a parameter, a var, a let inside a block, a name (r) used
// outside that block, and arguments.
const char* const kFunction = "(function f(p) { var q; { let r; } return p + q + r + arguments; })";

TEST(Walk, ThreeHundredDeepChainMatchesShallowForm) {
  // A member chain 300 deep: the function at its bottom is walked by the
  // explicit stack, its scopes opened and left there.
  std::string deep = kFunction;
  // 300 member accesses put the function below depth 255, past the handlers that recurse.
  for (int i = 0; i < 300; ++i) deep += ".a";
  // Against one member access: the same scopes, symbols and references must come out whatever the
  // depth.
  expectSame(analyze(deep + ";", WalkMode::normal), analyze(std::string(kFunction) + ".a;", WalkMode::normal),
             "300 members");
}

TEST(Walk, HundredThousandLinkChainMatchesShallowForm) {
  // A call chain of 100,000 links, every thousandth argument an arrow
  // function with a scope of its own, against the same code as statements.
  std::string chain = "f";
  std::string flat = "f;";
  for (int i = 0; i < 100000; ++i) {
    std::string argument = "a" + std::to_string(i);
    // Arrows at i = 0, 1000, ..., 99000, so 100 of them, each with its own let, spread along the
    // whole chain.
    if (i % 1000 == 0) argument = "() => { let b" + std::to_string(i) + "; return b" + std::to_string(i) + "; }";
    chain += "(" + argument + ")";
    // The flat form makes each argument its own statement, so the same scopes and references are
    // expected as in the chain.
    flat += argument + ";";
  }
  Dumps deep = analyze(chain + ";", WalkMode::normal);
  Dumps shallow = analyze(flat, WalkMode::normal);
  expectSame(deep, shallow, "100,000 calls");
  // b99000 belongs to the last arrow, so finding its reference shows the chain was walked to its
  // far end.
  EXPECT_NE(deep.references.find("b99000@"), std::string::npos);
}

// Long expression chains inside types: every name is resolved as in a
// short one, and the work stays linear (each chain is walked up once).
TEST(Walk, LongChainsInTypes) {
  const int n = 20000;
  // A computed key summing a0 through a19999: n free names in one long binary chain.
  std::string key = "let t: { [a0";
  std::string calls = "x";
  std::string indices = "U";
  for (int i = 1; i < n; ++i) {
    key += " + a" + std::to_string(i);
    // After the loop: n - 1 calls each passing T as a type argument, and U followed by n - 1
    // indexings, so each branch of the conditional holds n Us.
    calls += ".f<T>()";
    indices += "[U]";
  }
  key += "]: 1 };";
  auto count = [](const std::string& references, const std::string& item) {
    size_t found = 0;
    for (size_t at = references.find(item); at != std::string::npos; at = references.find(item, at + 1)) ++found;
    return found;
  };
  Dumps computed = analyze(key, WalkMode::normal, SourceType::module, Language::ts);
  EXPECT_EQ(computed.invariants, "");
  // Each of the n names is counted once as a free reference.
  EXPECT_EQ(count(computed.references, "@1 16->free"), static_cast<size_t>(n));

  for (const char* member : {"m", "static m"}) {
    Dumps chain = analyze("class C<T> { " + std::string(member) + "() { return " + calls + "; } }", WalkMode::normal,
                          SourceType::module, Language::ts);
    EXPECT_EQ(chain.invariants, "");
    // Instance members see the class's type parameter, static ones do not.
    const char* expected = member[0] == 'm' ? "T@4 12->1" : "T@4 12->free";
    EXPECT_EQ(count(chain.references, expected), static_cast<size_t>(n - 1)) << member;
  }

  Dumps infer = analyze("type X<T> = T extends infer U ? " + indices + " : " + indices + ";", WalkMode::normal,
                        SourceType::module, Language::ts);
  EXPECT_EQ(infer.invariants, "");
  // The n Us of the true branch resolve to the scope the infer opens; those of the false branch
  // are free.
  EXPECT_EQ(count(infer.references, "U@3 12->2"), static_cast<size_t>(n));
  EXPECT_EQ(count(infer.references, "U@3 12->free"), static_cast<size_t>(n));
}

TEST(Walk, ExplicitStackAloneMatchesRecursion) {
  const char* const sources[] = {
      "export function f(a = 1) { var b; { let c; } }",
      "var v; { function v() {} } v; if (c) function g() {} else function g() {}",
      "try {} catch ({ a = 1 }) { let x; } try {} catch (e) { e; }",
      "switch (x) { case 1: let y; case 2: y; } for (let i of j) { i; }",
      "class C extends B { static x = C; static { var s; } m(p) { return p + this.y + arguments; } }",
      "(class D { [D] = 1 }); (function f() { 'use strict'; f; }); label: for (;;) break label;",
      "import a, { b as c } from 'm'; export { a }; export default c; export const f = () => 0, g = 1;",
      "({ a: x, b = d, ...r } = y); [p, ...q] = z; x++; do { a; } while (b);",
  };
  // Each source is walked wholly by visitDeep and, separately, by the recursing walk; the mix of
  // hoisting, catch, switch, class, label, import and export forms compares the explicit-stack
  // step of each kind with its handler.
  for (const char* source : sources) {
    expectSame(analyze(source, WalkMode::deep_only, SourceType::module),
               analyze(source, WalkMode::normal, SourceType::module), source);
  }
  // The same comparison for TypeScript forms: merged namespaces, enums, ambient declarations, type
  // parameters, infer and mapped types.
  const char* const typescript[] = {
      "namespace A.B { export const c = 1; } namespace A.B { c; } declare module 'm' { const d: 1; }",
      "enum E { a, b = a } namespace E { export const x = 1; } declare global { var g: number; }",
      "class C<T> extends B<T> implements I { static s: T; x: T; [k as T]: 1; m<U>(p: U): p is U { return p; } }",
      "type F<T> = T extends infer U ? U : never; let m: { [K in keyof T]: K }; interface I { (x: number): void }",
      "import a = x.y; export import b = c; export type { a }; export = a; let f: (y: string) => void, g = 1;",
  };
  for (const char* source : typescript) {
    expectSame(analyze(source, WalkMode::deep_only, SourceType::module, Language::ts),
               analyze(source, WalkMode::normal, SourceType::module, Language::ts), source);
  }
}

TEST(Walk, ParentsLearntWhereNoneWereKept) {
  // TypeScript's walk keeps every node's parent for the visibility rules;
  // without that table resolution learns the parents of the subtrees it
  // climbs, owners nested either way round, and must resolve alike.
  const char* sources[] = {
      "class C<T> extends B<T> { static s: T; x: T; static { let y: T; } [k as T]: 1; m(): T { return null as T; } "
      "static n(): T {} }",
      "class A<T> { m() { class B<U> { x: U; static s: T; } } static n() { class C { y: T; } } }",
      "class A<T> { x: T; m() { class B<U> { y: U; static z: T; } } static w: T; }",
      "interface J<T> { a: T; [k as T]: 1; m(): T; n<U>(u: U): T extends infer V ? [V, U] : U }",
      "type F<T> = T extends infer U ? U : T extends [infer V] ? never : V;",
      "function f<T extends typeof x>(x: T) { let y: typeof x; var v; let w: typeof v; return (p: typeof p) => v; }",
      "namespace N { export var x; } namespace N { let t: typeof x; }",
  };
  for (const char* source : sources) {
    expectSame(analyze(source, WalkMode::learnt_parents, SourceType::module, Language::ts),
               analyze(source, WalkMode::normal, SourceType::module, Language::ts), source);
  }
  std::vector<testing::CorpusFile> files = testing::typeScriptCorpus();
  // Needs the corpus of at least 700 files fetched by the setup script; every seventh file is
  // analyzed both ways and only the references are compared.
  ASSERT_GE(files.size(), 700u) << "run scripts/setup.sh";
  for (size_t i = 0; i < files.size(); i += 7) {
    std::string source = testing::readFile(files[i].path);
    Dumps learnt = analyze(source, WalkMode::learnt_parents, files[i].source_type, files[i].language);
    Dumps kept = analyze(source, WalkMode::normal, files[i].source_type, files[i].language);
    EXPECT_EQ(learnt.references, kept.references) << files[i].path;
  }
}

TEST(Walk, WithoutRecordingDeclaresButRecordsNoReferences) {
  std::string source = "let a = b; function f(p) { return p + a; } { var v; }";
  ParseResult parsed;
  ParseOptions options;
  parseProgram(parsed, heapAllocator(), source.data(), source.size(), options);
  ASSERT_EQ(parsed.error, ErrorCode::none);
  AnalyzerState state;
  // false: symbols and scopes are still built, but no references and no per-node scopes are
  // recorded.
  ASSERT_EQ(initAnalyzer(state, parsed.tree, false), ErrorCode::none);
  EXPECT_EQ(state.node_scopes, nullptr);
  uint32_t ancestors[max_recursion_depth + 1];
  ASSERT_EQ(walkTree(state, parsed.tree.root, ancestors), ErrorCode::none);
  EXPECT_EQ(state.references.length, 0u);
  EXPECT_EQ(state.symbols.length, 4u);  // a, f, p, v
  EXPECT_EQ(state.scopes.length, 4u);   // global, function, body, block
  // walkTree detaches the state from the caller's array before it returns.
  EXPECT_EQ(state.ancestors, nullptr);
  releaseTree(parsed.tree);
}

TEST(Walk, ChildrenInPayloadOrder) {
  // do-while: body before test; a template's expressions in order.
  expectSame(analyze("do a; while (b); `${c}${d}`;", WalkMode::normal), analyze("a; b; c; d;", WalkMode::normal),
             "order");
}

TEST(Walk, SideTables) {
  // p and q are the only identifier references and both sit inside the function body; the hole
  // between them makes no node of those kinds.
  testing::AnalyzedSource analyzed("function f(p) { return [p, , q]; }");
  ASSERT_EQ(analyzed.error(), ErrorCode::none);
  const AnalysisResult& result = analyzed.result();
  const Tree& tree = analyzed.tree();
  // One scope entry for every node of the tree.
  ASSERT_EQ(result.node_scopes.count, tree.nodes.count);
  EXPECT_EQ(result.node_scopes[tree.root], 0u);
  auto referenced = [&](NodeIndex n) {
    for (const Reference& r : result.references) {
      if (r.node == n) return true;
    }
    return false;
  };
  auto declared = [&](NodeIndex n) {
    for (NodeIndex d : result.declaration_nodes) {
      if (d == n) return true;
    }
    return false;
  };
  // Only the four kinds below are checked; nodes of other kinds are passed over.
  for (NodeIndex n = 0; n < tree.nodes.count; ++n) {
    NodeKind kind = kindAt(tree, n);
    uint32_t scope = result.node_scopes[n];
    // A scope-making node records the scope it opened.
    if (kind == NodeKind::function) {
      EXPECT_EQ(result.scopes[scope].kind, ScopeKind::function_scope);
    }
    if (kind == NodeKind::function_body) {
      EXPECT_EQ(result.scopes[scope].kind, ScopeKind::function_body_scope);
    }
    if (kind == NodeKind::identifier_reference) {
      EXPECT_EQ(result.scopes[scope].kind, ScopeKind::function_body_scope);
      EXPECT_TRUE(referenced(n));
    }
    if (kind == NodeKind::binding_identifier) {
      // Every binding identifier, here f and p, must appear among the declaration nodes.
      EXPECT_TRUE(declared(n));
    }
  }
}

// Parses the source as a module and analyzes it under an allocator that fails at each allocation
// in turn; each run reports the parse error when parsing fails, else the analysis error.
uint64_t failEveryAllocation(const std::string& source, Language language) {
  return testing::failAtEveryAllocation(
      [&](testing::TestAllocator& allocator) {
        ParseResult parsed;
        ParseOptions options;
        options.source_type = SourceType::module;
        options.language = language;
        parseProgram(parsed, allocator.allocator(), source.data(), source.size(), options);
        if (parsed.error != ErrorCode::none) return parsed.error;
        AnalysisResult result;
        ErrorCode e = runAnalysis(result, parsed.tree, false);
        releaseTree(parsed.tree);
        return e;
      },
      "analysis");
}

TEST(Walk, OutOfMemoryAtEveryAllocation) {
  // Large enough that the analyzer's lists need blocks of their own.
  std::string source;
  // 400 functions with defaults, blocks, nested functions, arrows and arguments make enough
  // scopes, symbols and references that the lists outgrow their first blocks.
  for (int i = 0; i < 400; ++i) {
    std::string n = std::to_string(i);
    source += "function f" + n + "(a, b = a) { var v" + n + "; { let w; function g() {} } return () => v" + n +
              " + arguments; }\n";
  }
  source += "x";
  // A 300-link call chain puts arrows below depth 255, so failures also land inside the
  // explicit-stack walk.
  for (int i = 0; i < 300; ++i) source += ".m(() => { let z; })";
  source += ";";
  EXPECT_GT(failEveryAllocation(source, Language::js), 5u);

  std::string typescript;
  // The TypeScript pass repeats merged namespaces, enums, ambient modules, generic classes and
  // conditional types 300 times.
  for (int i = 0; i < 300; ++i) {
    std::string n = std::to_string(i);
    typescript += "namespace N" + n + ".M { export const c = 1; } namespace N" + n + ".M { c; } enum E" + n +
                  " { a } declare module 'm" + n + "' { const d: 1; } class C" + n +
                  "<T> { static s: T; m(): T { return null as T; } } type F" + n +
                  "<T> = T extends infer U ? U : never;\n";
  }
  EXPECT_GT(failEveryAllocation(typescript, Language::ts), 5u);
}

}  // namespace
}  // namespace zelk
