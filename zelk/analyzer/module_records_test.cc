// Import and export records and the module flags, as tables of
// (source -> records): each record as its kind, type-only and phase flags,
// names, local symbol (=name), specifier and the kind of the node it comes
// from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/testing/analysis_dump.h"
#include "zelk/testing/failure_injection.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

using testing::AnalyzedSource;
using testing::CaseOptions;

// Indexed by the kind value held in a record's flags under record_kind_mask, so a name's position
// in this table decides the word the expected strings use for that import kind.
constexpr const char* import_kind_names[] = {"binding_import", "namespace_import", "side_effect_import",
                                             "import_equals",  "dynamic_import",   "require_call",
                                             "ambient_module"};
// Same lookup for exports: an export record whose kind value is 1 prints "reexport", and one whose
// kind value is 4 prints "export_assignment".
constexpr const char* export_kind_names[] = {"local_export",  "reexport",          "namespace_reexport",
                                             "star_reexport", "export_assignment", "namespace_export"};
// The all-ones index a record holds for "none". symbol() prints nothing for it, and every import
// record except an ambient module must carry it as body_scope.
constexpr uint32_t none32 = 0xFFFFFFFFu;

// Renders one source's analysis records as a single line per list, with records joined by " | ",
// in the exact format the case tables spell out. It holds references, so it must not outlive the
// tree and result it reads.
struct Dump {
  const Tree& tree;
  const AnalysisResult& result;

  std::string text(StringRef ref) const { return std::string(textOf(tree, ref)); }
  // A reference whose start and end are both 0 counts as absent. Optional parts, such as a star
  // re-export's exported name or a side-effect import's imported name, therefore print nothing.
  bool present(StringRef ref) const { return ref.start != 0 || ref.end != 0; }
  std::string symbol(uint32_t s) const {
    if (s == none32) return "";
    // An index past the symbol table prints " =?" instead of reading out of range, so a bad index
    // shows up as a string mismatch. The symbol of `import d from 'm'` prints " =d".
    return s < result.symbols.count ? " =" + std::string(textOf(tree, result.symbols[s].name)) : " =?";
  }
  std::string node(uint32_t n) const {
    // Likewise, a node index past the tree prints " @?". Otherwise the node's kind name is
    // printed, e.g. " @import_specifier".
    return n < tree.nodes.count ? " @" + std::string(nodeKindName(kindAt(tree, n))) : " @?";
  }

  // Each record's parts come in a fixed order: kind, " type", phase, imported name, " =" local
  // symbol, " from " specifier, then " @" node kind. `import {x} from 'n'` gives "binding_import x
  // =x from n @import_specifier".
  std::string imports() const {
    std::string out;
    for (const ModuleImport& r : result.imports) {
      if (!out.empty()) out += " | ";
      out += import_kind_names[r.flags & record_kind_mask];
      if ((r.flags & record_type_only) != 0) out += " type";
      // The bit at import_phase_shift counts only when import_has_phase is set: 1 prints " defer"
      // and 0 prints " source". So `import source s from 'w'` yields "binding_import source
      // default =s from w …".
      if ((r.flags & import_has_phase) != 0) out += ((r.flags >> import_phase_shift) & 1) != 0 ? " defer" : " source";
      if (present(r.imported)) out += " " + text(r.imported);
      out += symbol(r.local_symbol);
      if (present(r.specifier)) out += " from " + text(r.specifier);
      out += node(r.node);
    }
    return out;
  }

  // Export records add " local " and the local name after the symbol. A re-export has no symbol,
  // so `export {p as q} from 's'` prints "reexport q local p from s @export_specifier".
  std::string exports() const {
    std::string out;
    for (const ModuleExport& r : result.exports) {
      if (!out.empty()) out += " | ";
      out += export_kind_names[r.flags & record_kind_mask];
      if ((r.flags & record_type_only) != 0) out += " type";
      if (present(r.exported)) out += " " + text(r.exported);
      out += symbol(r.local_symbol);
      if (present(r.local)) out += " local " + text(r.local);
      if (present(r.specifier)) out += " from " + text(r.specifier);
      out += node(r.node);
    }
    return out;
  }
};

// One table row, filled positionally. A row with only the source and two strings expects
// module_flags 0 and a parse with no diagnostics. An empty imports or exports string means that
// list has no records.
struct RecordsCase {
  std::string source;
  std::string imports;
  std::string exports;
  uint8_t flags = 0;
  bool has_diagnostics = false;  // else the parse must be clean
};

// Each case runs its own analysis with the same options, then compares both record lists, the flag
// byte and the body-scope rule.
void expectRecords(const std::vector<RecordsCase>& cases, const CaseOptions& options) {
  for (const RecordsCase& c : cases) {
    AnalyzedSource analyzed(c.source, options);
    // ASSERT returns from expectRecords, so a hard error in one case skips every case after it in
    // the table.
    ASSERT_EQ(analyzed.error(), ErrorCode::none) << c.source;
    // Diagnostics must match in both directions. A clean parse fails a case flagged
    // has_diagnostics, and any diagnostic fails an unflagged case.
    EXPECT_EQ(testing::dumpDiagnostics(analyzed.tree()).empty(), !c.has_diagnostics) << c.source;
    Dump dump{analyzed.tree(), analyzed.result()};
    EXPECT_EQ(dump.imports(), c.imports) << c.source;
    EXPECT_EQ(dump.exports(), c.exports) << c.source;
    // The whole flag byte is compared, so an unexpected extra flag such as uses_module fails a
    // case just as a missing one does.
    EXPECT_EQ(analyzed.result().module_flags, c.flags) << c.source;
    for (const ModuleImport& r : analyzed.result().imports) {
      // Only an ambient module record may own a body scope. Every other import kind must leave
      // body_scope at none32; the ambient value itself is checked in AmbientModules.
      bool ambient = (r.flags & record_kind_mask) == static_cast<uint32_t>(ImportKind::ambient_module);
      if (!ambient) {
        EXPECT_EQ(r.body_scope, none32) << c.source;
      }
    }
  }
}

// The third CaseOptions member is left at its default here. The collapsed-parentheses test sets it
// to true.
const CaseOptions js_module{SourceType::module, Language::js};
const CaseOptions ts_module{SourceType::module, Language::ts};

// Each specifier is its own record at its specifier node. A declaration that binds nothing, such
// as `import 'm'` or `import {} from 'e'`, gives one side_effect_import at the declaration node. A
// string name like 'y z' prints as its text.
TEST(ModuleRecords, ImportDeclarations) {
  expectRecords(
      {
          {"import 'm';", "side_effect_import from m @import_declaration", ""},
          {"import d, * as ns from 'm'; import {x, 'y z' as w} from 'n';",
           "binding_import default =d from m @import_default_specifier | namespace_import =ns from m "
           "@import_namespace_specifier | binding_import x =x from n @import_specifier | binding_import y z =w from n "
           "@import_specifier",
           ""},
          {"import defer * as ns from 'm'; import source s from 'w'; import {} from 'e';",
           "namespace_import defer =ns from m @import_namespace_specifier | binding_import source default =s from w "
           "@import_default_specifier | side_effect_import from e @import_declaration",
           ""},
          // An escape makes the specifier a decoded text of the pool.
          {"import a from '\\x6d';", "binding_import default =a from m @import_default_specifier", ""},
      },
      js_module);
}

// An export list with a source but no names, `export {} from 's'`, gives an import record and no
// export. `export {}` gives no records at all. Default exports of anonymous or parenthesized
// expressions carry no symbol.
TEST(ModuleRecords, ExportDeclarations) {
  expectRecords(
      {
          {"export {} from 's';", "side_effect_import from s @export_named_declaration", ""},
          {"export {};", "", ""},
          {"let a, c; export {a as default, c}; export * as ns from 'n'; export * from 'o';"
           "export {p as q, r} from 's';",
           "",
           "local_export default =a @export_specifier | local_export c =c @export_specifier | namespace_reexport ns "
           "from n @export_all_declaration | star_reexport from o @export_all_declaration | reexport q local p from s "
           "@export_specifier | reexport r local r from s @export_specifier"},
          // Patterns: depth first, left to right, each element before the rest.
          {"export const {a, b: [c, , ...d], ...e} = o, [f = 1] = p;", "",
           "local_export a =a @binding_identifier | local_export c =c @binding_identifier | local_export d =d "
           "@binding_identifier | local_export e =e @binding_identifier | local_export f =f @binding_identifier"},
          // Names declared inside initializers and defaults are their
          // functions' and classes', not exported.
          {"export const [a = function g(p) { var q; }] = o, b = (r) => { let s; }, {c = class K {}} = o;", "",
           "local_export a =a @binding_identifier | local_export b =b @binding_identifier | local_export c =c "
           "@binding_identifier"},
          // A name exported twice gives a record per statement, both for its
          // one symbol.
          {"export var v; export var v;", "",
           "local_export v =v @binding_identifier | local_export v =v @binding_identifier"},
          {"export function f() {} export class C {} export var v = 1, w;", "",
           "local_export f =f @binding_identifier | local_export C =C @binding_identifier | local_export v =v "
           "@binding_identifier | local_export w =w @binding_identifier"},
          {"export default class A {}", "", "local_export default =A @export_default_declaration"},
          {"export default function g() {}", "", "local_export default =g @export_default_declaration"},
          {"export default function () {}", "", "local_export default @export_default_declaration"},
          {"let x; export default x;", "", "local_export default =x @export_default_declaration"},
          {"export default (class B {});", "", "local_export default @export_default_declaration"},
          // The name of a function or class expression is its own: a
          // top-level name spelled the same is not what is exported.
          {"var named = 1; export default (function named() {});", "",
           "local_export default @export_default_declaration"},
          {"var X; export default (class X {});", "", "local_export default @export_default_declaration"},
          {"var named; export default (async function* named() {});", "",
           "local_export default @export_default_declaration"},
          {"export default 1 + 2;", "", "local_export default @export_default_declaration"},
          {"export { undeclared };", "", "local_export undeclared @export_specifier"},
      },
      js_module);
}

// A call gives a record only when its single argument is a string or a template without
// substitutions. Other forms, and `new require`, set uses_require alone. A local const named
// require sets neither the flag nor a record.
TEST(ModuleRecords, RequireAndDynamicImport) {
  expectRecords(
      {
          {"require('x'); import('y'); import.meta;",
           "require_call from x @call_expression | dynamic_import from y @import_expression", "",
           uses_require | uses_import_meta},
          {"require(x); require('a', 'b'); require(...a); require(); new require('n');", "", "", uses_require},
          {"require(`t`); require(`t${x}`); require(`\\u{`); import(`u`); import(y);",
           "require_call from t @call_expression | dynamic_import from u @import_expression", "", uses_require, true},
          // A parameter named require is not the module loader.
          {"function f(require) { require('in'); } require('out');", "require_call from out @call_expression", "",
           uses_require},
          {"const require = () => 0; require('x');", "", ""},
          // Calls come after the statement records, in node order.
          {"f(require('b'), import('a')); import 'c';",
           "side_effect_import from c @import_declaration | require_call from b @call_expression | dynamic_import "
           "from a @import_expression",
           "", uses_require},
          // A call nested in another comes first: node order is not the
          // order the analysis meets them in.
          {"import('a', { with: { type: require('b') } }); x = import('c', import('d'));",
           "require_call from b @call_expression | dynamic_import from a @import_expression | dynamic_import from d "
           "@import_expression | dynamic_import from c @import_expression",
           "", uses_require},
          {"import.defer('x'); import.source('y', {});",
           "dynamic_import defer from x @import_expression | dynamic_import source from y @import_expression", ""},
          {"function f() { return import.meta.url; }", "", "", uses_import_meta},
      },
      js_module);
}

// Both blocks expect the same records. With default options the parentheses collapse, while the
// second block keeps them as nodes.
TEST(ModuleRecords, CollapsedParenthesesGiveOneRecord) {
  // The collapse leaves the inner call behind, unreferenced: it is not
  // part of the program.
  expectRecords(
      {
          {"x = (require('a')); (import('b'));",
           "require_call from a @call_expression | dynamic_import from b @import_expression", "", uses_require},
          {"(require)('c'); require((('d')));",
           "require_call from c @call_expression | require_call from d "
           "@call_expression",
           "", uses_require},
      },
      js_module);
  // Kept as nodes, the parentheses around a specifier are looked through.
  expectRecords(
      {
          {"x = (require(('a'))); (import((`b`)));",
           "require_call from a @call_expression | dynamic_import from b @import_expression", "", uses_require},
      },
      {SourceType::module, Language::js, true});
}

// In CommonJS source, each use of module, exports or require that is not shadowed sets its flag. A
// top-level `var module` shadows only module, parameters shadow both names, and new.target sets no
// flag.
TEST(ModuleRecords, CommonJsFlags) {
  CaseOptions commonjs{SourceType::commonjs, Language::js};
  expectRecords(
      {
          {"module.exports = exports = require('m');", "require_call from m @call_expression", "",
           uses_require | uses_module | uses_exports},
          {"var module = {}; module.x = 1; exports.y = 2;", "", "", uses_exports},
          {"function f(exports, module) { exports.a = module; }", "", ""},
          {"function f() { return new.target; }", "", ""},
      },
      commonjs);
  // A name used in a type is not the CommonJS variable.
  expectRecords({{"let r: typeof require; let m: module.T;", "", ""}}, ts_module);
}

// A type-only marker on the declaration or on one specifier both print " type". `export type {}
// from 'e'` becomes a type-only side-effect import rather than an export.
TEST(ModuleRecords, TypeScriptImportsAndTypeOnlyForms) {
  expectRecords(
      {
          // Three records in order; the type-only specifier carries its flag.
          {"import a, {b as c, type d} from 'm';",
           "binding_import default =a from m @import_default_specifier | binding_import b =c from m @import_specifier "
           "| binding_import type d =d from m @import_specifier",
           ""},
          {"import type T from 't'; import type * as N from 'n'; import {type A, B} from 'ab';",
           "binding_import type default =T from t @import_default_specifier | namespace_import type =N from n "
           "@import_namespace_specifier | binding_import type A =A from ab @import_specifier | binding_import B =B "
           "from ab @import_specifier",
           ""},
          {"export type {T} from 't'; export type * from 'u'; export {type V as W} from 'v'; export type {} from 'e';",
           "side_effect_import type from e @export_named_declaration",
           "reexport type T local T from t @export_specifier | star_reexport type from u @export_all_declaration | "
           "reexport type W local V from v @export_specifier"},
      },
      ts_module);
}

// An import-equals of an entity name, `import y = A.B`, yields no import record, yet `export
// import k = A.B` still exports k. `export declare global {}` yields nothing in either list.
TEST(ModuleRecords, TypeScriptDeclarations) {
  expectRecords(
      {
          {"import x = require('q'); import y = A.B; import type t = require('t');",
           "import_equals =x from q @ts_import_equals_declaration | import_equals type =t from t "
           "@ts_import_equals_declaration",
           ""},
          {"export import z = require('w'); export import k = A.B;",
           "import_equals =z from w @ts_import_equals_declaration",
           "local_export z =z @binding_identifier | local_export k =k @binding_identifier"},
          {"let x; export = x;", "", "export_assignment =x @ts_export_assignment"},
          {"export as namespace NS;", "", "namespace_export NS @ts_namespace_export_declaration"},
          {"export namespace N.M {} export enum E {} export type T = 1; export interface I {}"
           // `declare` makes an export type-only.
           "export declare function f(): void; export abstract class C {} export declare const c: number;",
           "",
           "local_export N =N @binding_identifier | local_export E =E @binding_identifier | local_export type T =T "
           "@binding_identifier | local_export type I =I @binding_identifier | local_export type f =f "
           "@binding_identifier | local_export C =C @binding_identifier | local_export type c =c @binding_identifier"},
          {"export default interface I {}", "", "local_export type default =I @export_default_declaration"},
          {"export default function f(): void; export default function f() {}", "",
           "local_export default =f @export_default_declaration | local_export default =f @export_default_declaration"},
          {"export declare global {}", "", ""},
      },
      ts_module);
}

TEST(ModuleRecords, AmbientModules) {
  expectRecords(
      {
          // Without an import, export or `import.meta` the file is a script,
          // and its ambient module declares a global module name.
          {"declare module 'm' { export const x: number; }", "", ""},
          {"declare module 'm' { export const x: number; } export {};",
           "ambient_module type from m @ts_module_declaration", ""},
          {"declare module 'm' {} import.meta;", "ambient_module type from m @ts_module_declaration", "",
           uses_import_meta},
          // Without a body, or with an identifier for a name: no record.
          {"declare module 'm'; declare module N {} export {};", "", ""},
      },
      ts_module);

  // The body scope is the one the analysis gives the module's block.
  AnalyzedSource analyzed("export {}; declare module 'm' { let a: number; }", ts_module);
  // Asserting that there is exactly one record first keeps imports[0] in range.
  ASSERT_EQ(analyzed.error(), ErrorCode::none);
  ASSERT_EQ(analyzed.result().imports.count, 1u);
  const ModuleImport& r = analyzed.result().imports[0];
  // The body is read from the declaration node the record points at. Its scope is then looked up
  // in node_scopes by that body's node index.
  NodeIndex body = fields::ts_module_declaration::body.get(nodeAt(analyzed.tree(), r.node));
  EXPECT_EQ(r.body_scope, analyzed.result().node_scopes[body]);
}

// Implicit exports appear here only in files that also have an import or export. Among those
// files, an export list such as `export {}` turns the implicit exports off, and `interface I {}`
// alone exports nothing.
TEST(ModuleRecords, DeclarationFileExportsImplicitly) {
  CaseOptions dts{SourceType::module, Language::dts};
  expectRecords(
      {
          // Every top-level declaration is exported, as a type.
          {"import 'x'; interface I {} declare const c: number, [d]: number[]; declare namespace NS {} type T = 1;"
           "declare function f(): void; declare class K {} declare enum E {}",
           "side_effect_import from x @import_declaration",
           "local_export type I =I @binding_identifier | local_export type c =c @binding_identifier | local_export "
           "type d =d @binding_identifier | local_export type NS =NS @binding_identifier | local_export type T =T "
           "@binding_identifier | local_export type f =f @binding_identifier | local_export type K =K "
           "@binding_identifier | local_export type E =E @binding_identifier"},
          {"declare module 'm' {} export declare const c: number;", "ambient_module type from m @ts_module_declaration",
           "local_export type c =c @binding_identifier"},
          // A `var` in a block reaches the module's scope but is declared by
          // no top-level declaration: nothing exports it.
          {"export declare const c: number; { var v: number; } declare let [d]: number[];", "",
           "local_export type c =c @binding_identifier | local_export type d =d @binding_identifier"},
          // An export list says what the file exports.
          {"interface I {} export {};", "", ""},
          {"interface I {}", "", ""},
      },
      dts);
}

// Each of the 1500 source lines adds one binding import, one require call and one local export. A
// successful run must therefore end with 3000 imports and 1500 exports.
TEST(ModuleRecords, OutOfMemoryAtEveryAllocation) {
  // Enough records that the lists need blocks of their own.
  std::string source;
  for (int i = 0; i < 1500; ++i) {
    std::string n = std::to_string(i);
    source += "import i" + n + " from 'm" + n + "'; export const {e" + n + "} = o; require('r" + n + "');\n";
  }
  // Each run parses and analyzes from scratch with the helper's allocator, then hands the first
  // error code it meets back to the helper.
  uint64_t points = testing::failAtEveryAllocation(
      [&](testing::TestAllocator& allocator) {
        ParseOptions options;
        options.source_type = SourceType::module;
        ParseResult parsed;
        parseProgram(parsed, allocator.allocator(), source.data(), source.size(), options);
        // A failed parse is returned as it is, without running the analysis.
        if (parsed.error != ErrorCode::none) return parsed.error;
        AnalysisResult result;
        ErrorCode e = runAnalysis(result, parsed.tree, false);
        // Counts are checked only on a run that succeeded. A run that fails only has to return its
        // error code.
        if (e == ErrorCode::none) {
          EXPECT_EQ(result.imports.count, 3000u);
          EXPECT_EQ(result.exports.count, 1500u);
        }
        // The tree is released before the analysis code is returned, whether the analysis
        // succeeded or failed.
        releaseTree(parsed.tree);
        return e;
      },
      "module records");
  EXPECT_GT(points, 0u);
}

}  // namespace
}  // namespace zelk
