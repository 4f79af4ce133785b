// Tables for import and export declarations, the names inside specifier
// braces, import attributes and the placement of module items.
#include <gtest/gtest.h>

#include "zelk/testing/parse_cases.h"

namespace zelk {
namespace {

using testing::CaseOptions;
using testing::expectParseCases;

// Module source in JavaScript. Most tables run with this option.
constexpr CaseOptions kModule{SourceType::module};
// Script source, used only by PlacementOutsideAModule. Under it, a program-level module item gets
// the outside-module message instead of being accepted.
constexpr CaseOptions kScript{SourceType::script};
// Module source in TypeScript. This language setting is what sends a leading `type` inside braces
// to the type-specifier parser.
constexpr CaseOptions kTypeScript{SourceType::module, Language::ts};

// Import clauses in a JavaScript module: default, namespace and named imports and their
// combinations, empty braces, a trailing comma, string import names, and reserved words as local
// bindings. The last case has two diagnostics: `yield` at @30-35, and a placement report at
// @16-46. The placement report covers the whole import, because a generator body is not a
// top-level list, so checkModuleItemPlacement picks the below-top-level message.
TEST(Modules, ImportClauses) {
  // Each case gives the source, the expected tree, and the expected diagnostics, joined by " | "
  // with spans as @start-end offsets into the source. Cases with an empty tree, such as `import {a
  // b}` failing at `b` @10-11, pair with an error. Reserved-word cases such as `{await}` or
  // `{default}` keep the tree and add a diagnostic. A line break before `b` turns it into a
  // separate expression statement instead of an error.
  expectParseCases(
      {
          {"import \"m\";", "(import_declaration [] \"m\" [])", ""},
          {"import a, * as ns from \"m\"",
           "(import_declaration [(import_default_specifier (binding_identifier 'a' [] _)) (import_namespace_specifier "
           "(binding_identifier 'ns' [] _))] \"m\" [])",
           ""},
          {"import a, {b, c as d} from \"m\"",
           "(import_declaration [(import_default_specifier (binding_identifier 'a' [] _)) (import_specifier "
           "(identifier_name 'b') (binding_identifier 'b' [] _)) (import_specifier (identifier_name 'c') "
           "(binding_identifier 'd' [] _))] \"m\" [])",
           ""},
          {"import {} from \"m\"", "(import_declaration [] \"m\" [])", ""},
          {"import * as ns, {a} from \"m\"", "",
           "Expected 'from' after the import clause, but found ',' [Follow the import clause with 'from' and a module "
           "specifier] @14-15"},
          {"import {a as \"x\"} from \"m\"", "", "The local name of an import must be an identifier @13-16"},
          {"import {\"a-b\"} from \"m\"", "",
           "A string literal import name requires an 'as' clause [Rename the import, such as 'import { \"a-b\" as ab } "
           "from \"m\"'] @8-13"},
          {"import {\"a-b\" as ab} from \"m\"",
           "(import_declaration [(import_specifier \"a-b\" (binding_identifier 'ab' [] _))] \"m\" [])", ""},
          {"import {a,} from \"m\"",
           "(import_declaration [(import_specifier (identifier_name 'a') (binding_identifier 'a' [] _))] \"m\" [])",
           ""},
          {"import {a b} from \"m\"", "", "Expected '}' to close the named imports, but found 'b' @10-11"},
          {"import {await} from \"m\"",
           "(import_declaration [(import_specifier (identifier_name 'await') (binding_identifier 'await' [] _))] \"m\" "
           "[])",
           "'await' is a reserved word in async functions and modules and cannot be used as an imported binding @8-13"},
          {"import {default} from \"m\"",
           "(import_declaration [(import_specifier (identifier_name 'default') (binding_identifier 'default' [] _))] "
           "\"m\" [])",
           "'default' is a reserved word and cannot be used as an imported binding @8-15"},
          {"import a from \"m\" b", "",
           "Expected ';' after the statement, but found 'b' [Add ';' or a line break before it] @18-19"},
          {"import a from \"m\"\nb",
           "(import_declaration [(import_default_specifier (binding_identifier 'a' [] _))] \"m\" []) "
           "(expression_statement b)",
           ""},
          {"import * from \"m\"", "",
           "Expected 'as' after '*' in the namespace import, but found 'from' [Write a namespace import as '* as "
           "name'] @9-13"},
          {"import a, b from \"m\"", "",
           "Expected a namespace import or named imports after ',', but found 'b' [Write '* as name' or '{ name }' "
           "after the default import] @10-11"},
          {"import a from x", "",
           "Expected a module specifier, but found 'x' [Write the module specifier as a string, such as './file.js'] "
           "@14-15"},
          {"function* g() { import { a as yield } from \"m\" }",
           "(function (binding_identifier 'g' [] _) _ (formal_parameters [] _) _ (function_body [(import_declaration "
           "[(import_specifier (identifier_name 'a') (binding_identifier 'yield' [] _))] \"m\" [])]) generator)",
           "'yield' is a reserved word in generators and cannot be used as an imported binding @30-35 | An import "
           "declaration can only be used at the top level of a module @16-46"},
      },
      kModule);
}

// `source` and `defer` are phases only when a binding can still follow. In `import source from
// "m"`, `source` is the default binding. In `import source from from "m"`, `source` is the phase
// and `from` is the binding. Deferred default and named imports keep their tree but draw a
// diagnostic at the `defer` word, @7-12. Source phases show only `has_phase`, while deferred
// imports show both `has_phase` and `phase`.
TEST(Modules, ImportPhases) {
  // `source` and `defer` are phases only where a binding can still follow.
  expectParseCases(
      {
          {"import source x from \"m\"",
           "(import_declaration [(import_default_specifier (binding_identifier 'x' [] _))] \"m\" [] has_phase)", ""},
          {"import source from \"m\"",
           "(import_declaration [(import_default_specifier (binding_identifier 'source' [] _))] \"m\" [])", ""},
          {"import source from from \"m\"",
           "(import_declaration [(import_default_specifier (binding_identifier 'from' [] _))] \"m\" [] has_phase)", ""},
          {"import defer * as ns from \"m\"",
           "(import_declaration [(import_namespace_specifier (binding_identifier 'ns' [] _))] \"m\" [] has_phase "
           "phase)",
           ""},
          {"import defer x from \"m\"",
           "(import_declaration [(import_default_specifier (binding_identifier 'x' [] _))] \"m\" [] has_phase phase)",
           "Default imports are not allowed in a deferred import [Use a namespace import, such as 'import defer * as "
           "ns from \"m\"'] @7-12"},
          {"import defer {x} from \"m\"",
           "(import_declaration [(import_specifier (identifier_name 'x') (binding_identifier 'x' [] _))] \"m\" [] "
           "has_phase phase)",
           "Named imports are not allowed in a deferred import [Use a namespace import, such as 'import defer * as ns "
           "from \"m\"'] @7-12"},
      },
      kModule);
}

// The clause goes through parseImportAttributes. `type: json` fails at `json` @31-35, and `type:
// {a: "b"}` fails at its `{` @31-32. In the second case the skip's depth counter rises to 2 at
// that `{`, so the outer `}` still closes the list and `;` ends the statement. A key without a
// colon is reported at the following `}`. An unterminated `with {` reports at end of file with the
// zero-width span @24-24. The export-from forms use the same clause.
TEST(Modules, ImportAttributes) {
  // A malformed attribute list is skipped through its `}`: the declaration
  // is kept, with empty attributes and one diagnostic.
  expectParseCases(
      {
          {"import a from \"m\" with { type: \"json\" };",
           "(import_declaration [(import_default_specifier (binding_identifier 'a' [] _))] \"m\" [(import_attribute "
           "(identifier_name 'type') \"json\")])",
           ""},
          {"import a from \"m\" with { type: json };",
           "(import_declaration [(import_default_specifier (binding_identifier 'a' [] _))] \"m\" [])",
           "Import attribute values must be string literal expressions @31-35"},
          {"import a from \"m\" with { type: \"json\", x };",
           "(import_declaration [(import_default_specifier (binding_identifier 'a' [] _))] \"m\" [])",
           "Expected ':' after the import attribute key, but found '}' @41-42"},
          {"import a from \"m\"\nassert { type: \"json\" }",
           "(import_declaration [(import_default_specifier (binding_identifier 'a' [] _))] \"m\" [])",
           "Expected ';' after the statement, but found '{' [Add ';' or a line break before it] @25-26"},
          {"import a from \"m\" assert { type: \"json\" }",
           "(import_declaration [(import_default_specifier (binding_identifier 'a' [] _))] \"m\" [(import_attribute "
           "(identifier_name 'type') \"json\")])",
           ""},
          {"import a from \"m\" with { \"type\": \"json\", }",
           "(import_declaration [(import_default_specifier (binding_identifier 'a' [] _))] \"m\" [(import_attribute "
           "\"type\" \"json\")])",
           ""},
          {"import a from \"m\" with { type: {a: \"b\"} } ;",
           "(import_declaration [(import_default_specifier (binding_identifier 'a' [] _))] \"m\" [])",
           "Import attribute values must be string literal expressions @31-32"},
          {"import a from \"m\" with type;", "",
           "Expected '{' to start the import attributes, but found 'type' @23-27 | Expected ';' after the statement, "
           "but found 'type' [Add ';' or a line break before it] @23-27"},
          {"import a from \"m\" with { type: \"json\" x }\nfoo",
           "(import_declaration [(import_default_specifier (binding_identifier 'a' [] _))] \"m\" []) "
           "(expression_statement foo)",
           "Expected '}' to close the import attributes, but found 'x' @38-39"},
          {"export * from \"m\" with { type: 1 };", "(export_all_declaration _ \"m\" [])",
           "Import attribute values must be string literal expressions @31-32"},
          {"export { a } from \"m\" with { 1: \"x\" }",
           "(export_named_declaration _ [(export_specifier (identifier_name 'a') (identifier_name 'a'))] \"m\" [])",
           "Expected an identifier or string literal for the attribute key, but found '1' @29-30"},
          {"import a from \"m\" with {",
           "(import_declaration [(import_default_specifier (binding_identifier 'a' [] _))] \"m\" [])",
           "Expected '}' to close the import attributes, but found end of file @24-24"},
      },
      kModule);
}

// Export forms in a JavaScript module. Local exports such as `export { a }` keep `a` as a
// reference, while the `from` forms read both names as identifier names. That is why string names
// and reserved words like `default`, `let` and `static` are accepted with `from` but draw a
// diagnostic without it. The lone surrogate string is rejected by parseModuleExportName at @14-22,
// which covers the whole literal.
TEST(Modules, Exports) {
  // `export default async\nfunction f() {}` splits into a default export of `async` and a separate
  // function, because of the line break. `export * as ns;` fails at the `;`, @14-15. In
  // JavaScript, `using`, `enum` and `import` after `export` are rejected at that word. An
  // anonymous `export class {}` needs a name, and the error is reported at its `{`.
  expectParseCases(
      {
          {"export { a, b as c };",
           "(export_named_declaration _ [(export_specifier a (identifier_name 'a')) (export_specifier b "
           "(identifier_name 'c'))] _ [])",
           ""},
          {"export { a, b as c } from \"m\";",
           "(export_named_declaration _ [(export_specifier (identifier_name 'a') (identifier_name 'a')) "
           "(export_specifier (identifier_name 'b') (identifier_name 'c'))] \"m\" [])",
           ""},
          {"export { \"a-b\" };", "(export_named_declaration _ [(export_specifier \"a-b\" \"a-b\")] _ [])",
           "A string literal cannot be used as an exported binding without 'from' [Add a 'from' clause, or export a "
           "local binding with 'as'] @9-14"},
          {"export { \"a-b\" } from \"m\"",
           "(export_named_declaration _ [(export_specifier \"a-b\" \"a-b\")] \"m\" [])", ""},
          {"export { default };",
           "(export_named_declaration _ [(export_specifier default (identifier_name 'default'))] _ [])",
           "A reserved word cannot be used as an exported binding without 'from' [Add a 'from' clause, such as 'export "
           "{ default } from \"m\"'] @9-16"},
          {"export { default } from \"m\"",
           "(export_named_declaration _ [(export_specifier (identifier_name 'default') (identifier_name 'default'))] "
           "\"m\" [])",
           ""},
          {"export * from \"m\"", "(export_all_declaration _ \"m\" [])", ""},
          {"export * as ns from \"m\"", "(export_all_declaration (identifier_name 'ns') \"m\" [])", ""},
          {"export * as \"a b\" from \"m\"", "(export_all_declaration \"a b\" \"m\" [])", ""},
          {"export * as ns;", "",
           "Expected 'from' after 'export *', but found ';' [Write the re-export as 'export * from \"m\"'] @14-15"},
          {"export default 1 + 2;", "(export_default_declaration (binary_expression 1 2 +))", ""},
          {"export default function () {}",
           "(export_default_declaration (function _ _ (formal_parameters [] _) _ (function_body [])))", ""},
          {"export default class {}", "(export_default_declaration (class_definition [] _ _ _ _ [] (class_body [])))",
           ""},
          {"export default async function f() {}",
           "(export_default_declaration (function (binding_identifier 'f' [] _) _ (formal_parameters [] _) _ "
           "(function_body []) async))",
           ""},
          {"export default async\nfunction f() {}",
           "(export_default_declaration async) (function (binding_identifier 'f' [] _) _ (formal_parameters [] _) _ "
           "(function_body []))",
           ""},
          {"export async function f() {}",
           "(export_named_declaration (function (binding_identifier 'f' [] _) _ (formal_parameters [] _) _ "
           "(function_body []) async) [] _ [])",
           ""},
          {"export @d class A {}",
           "(export_named_declaration (class_definition [(decorator d)] (binding_identifier 'A' [] _) _ _ _ [] "
           "(class_body [])) [] _ [])",
           ""},
          {"export {}", "(export_named_declaration _ [] _ [])", ""},
          {"export const a = 1, b = 2;",
           "(export_named_declaration (variable_declaration [(variable_declarator (binding_identifier 'a' [] _) 1) "
           "(variable_declarator (binding_identifier 'b' [] _) 2)] kind=2) [] _ [])",
           ""},
          {"export let x",
           "(export_named_declaration (variable_declaration [(variable_declarator (binding_identifier 'x' [] _) _)] "
           "kind=1) [] _ [])",
           ""},
          {"export function f() {}",
           "(export_named_declaration (function (binding_identifier 'f' [] _) _ (formal_parameters [] _) _ "
           "(function_body [])) [] _ [])",
           ""},
          {"export using r = f();", "", "Expected a declaration after 'export', but found 'using' @7-12"},
          {"export enum E {}", "", "Expected a declaration after 'export', but found 'enum' @7-11"},
          {"export import x from \"m\"", "", "Expected a declaration after 'export', but found 'import' @7-13"},
          {"export { let, static as s }",
           "(export_named_declaration _ [(export_specifier let (identifier_name 'let')) (export_specifier static "
           "(identifier_name 's'))] _ [])",
           "A reserved word cannot be used as an exported binding without 'from' [Add a 'from' clause, such as 'export "
           "{ let } from \"m\"'] @9-12 | A reserved word cannot be used as an exported binding without 'from' [Add a "
           "'from' clause, such as 'export { static } from \"m\"'] @14-20"},
          {"export { a as default, b as \"c d\" }",
           "(export_named_declaration _ [(export_specifier a (identifier_name 'default')) (export_specifier b \"c "
           "d\")] _ [])",
           ""},
          {"export class {}", "",
           "A class declaration without the 'default' modifier must have a name [Add a name after 'class'] @13-14"},
          {"export { a, b", "", "Expected '}' to close the named exports, but found end of file @13-13"},
          {"export * from x", "",
           "Expected a module specifier, but found 'x' [Write the module specifier as a string, such as './file.js'] "
           "@14-15"},
          {"export { a as \"\\uD800\" } from \"m\"", "",
           "An export name cannot contain a lone Unicode surrogate @14-22"},
      },
      kModule);
}

// Module source, but nested lists. Each misplaced item is reported with the span of the whole
// item, and the node stays in the tree. `{ import x from "m" }` gives @2-19. In the last case,
// both items of one function body are reported separately: the `export *` at @15-33, including its
// `;`, and the default export at @34-50, which uses its own message from the table.
TEST(Modules, PlacementInsideAModule) {
  // Misplaced items are reported and kept.
  expectParseCases(
      {
          {"function f() { export const a = 1 }",
           "(function (binding_identifier 'f' [] _) _ (formal_parameters [] _) _ (function_body "
           "[(export_named_declaration (variable_declaration [(variable_declarator (binding_identifier 'a' [] _) 1)] "
           "kind=2) [] _ [])]))",
           "An export declaration can only be used at the top level of a module @15-33"},
          {"{ import x from \"m\" }",
           "(block_statement [(import_declaration [(import_default_specifier (binding_identifier 'x' [] _))] \"m\" "
           "[])])",
           "An import declaration can only be used at the top level of a module @2-19"},
          {"function f() { export * from \"m\"; export default 1 }",
           "(function (binding_identifier 'f' [] _) _ (formal_parameters [] _) _ (function_body "
           "[(export_all_declaration _ \"m\" []) (export_default_declaration 1)]))",
           "An 'export *' declaration can only be used at the top level of a module @15-33 | A default export must be "
           "at the top level of a file or module declaration @34-50"},
      },
      kModule);
}

// Script source: each of the four module kinds at program level gets its outside-module message,
// spanning the whole statement, and keeps its tree. The decorated class is not one of those kinds,
// so it passes the placement check with no diagnostic.
TEST(Modules, PlacementOutsideAModule) {
  expectParseCases(
      {
          {"import x from \"m\"",
           "(import_declaration [(import_default_specifier (binding_identifier 'x' [] _))] \"m\" [])",
           "Cannot use an import declaration outside a module @0-17"},
          {"export default 1", "(export_default_declaration 1)", "Cannot use 'export default' outside a module @0-16"},
          {"export * from \"m\"", "(export_all_declaration _ \"m\" [])",
           "Cannot use 'export *' outside a module @0-17"},
          {"export {}", "(export_named_declaration _ [] _ [])",
           "Cannot use an export declaration outside a module @0-9"},
          {"@d class A {}", "(class_definition [(decorator d)] (binding_identifier 'A' [] _) _ _ _ [] (class_body []))",
           ""},
      },
      kScript);
}

// TypeScript runs every branch of the type-specifier parser. `{ type }` is the plain name. `{ type
// as }` makes `as` type-only. `{ type as as }` renames `type` to `as`. `{ type as as x }` makes
// `as` type-only under the local name `x`. `{ type x as y }` is type-only, while `{ type as x }`
// just renames `type`. Declaration-level `type`, `export =`, `export as namespace` and a modified
// `export import` are covered here too.
TEST(Modules, TypeOnlyForms) {
  expectParseCases(
      {
          {"import type {A} from \"m\"",
           "(import_declaration [(import_specifier (identifier_name 'A') (binding_identifier 'A' [] _))] \"m\" [] "
           "type_only)",
           ""},
          {"import type * as N from \"m\"",
           "(import_declaration [(import_namespace_specifier (binding_identifier 'N' [] _))] \"m\" [] type_only)", ""},
          {"import type D from \"m\"",
           "(import_declaration [(import_default_specifier (binding_identifier 'D' [] _))] \"m\" [] type_only)", ""},
          {"import type from \"m\"",
           "(import_declaration [(import_default_specifier (binding_identifier 'type' [] _))] \"m\" [])", ""},
          {"import type A, {B} from \"m\"",
           "(import_declaration [(import_default_specifier (binding_identifier 'A' [] _)) (import_specifier "
           "(identifier_name 'B') (binding_identifier 'B' [] _))] \"m\" [] type_only)",
           "A type-only import can specify a default import or named bindings, but not both [Split into two separate "
           "import declarations] @12-18"},
          {"import { type } from \"m\"",
           "(import_declaration [(import_specifier (identifier_name 'type') (binding_identifier 'type' [] _))] \"m\" "
           "[])",
           ""},
          {"import { type as } from \"m\"",
           "(import_declaration [(import_specifier (identifier_name 'as') (binding_identifier 'as' [] _) type_only)] "
           "\"m\" [])",
           ""},
          {"import { type as as } from \"m\"",
           "(import_declaration [(import_specifier (identifier_name 'type') (binding_identifier 'as' [] _))] \"m\" [])",
           ""},
          {"import { type as as x } from \"m\"",
           "(import_declaration [(import_specifier (identifier_name 'as') (binding_identifier 'x' [] _) type_only)] "
           "\"m\" [])",
           ""},
          {"import { type x } from \"m\"",
           "(import_declaration [(import_specifier (identifier_name 'x') (binding_identifier 'x' [] _) type_only)] "
           "\"m\" [])",
           ""},
          {"import { type x as y } from \"m\"",
           "(import_declaration [(import_specifier (identifier_name 'x') (binding_identifier 'y' [] _) type_only)] "
           "\"m\" [])",
           ""},
          {"import { type as x } from \"m\"",
           "(import_declaration [(import_specifier (identifier_name 'type') (binding_identifier 'x' [] _))] \"m\" [])",
           ""},
          {"export type { A }",
           "(export_named_declaration _ [(export_specifier A (identifier_name 'A'))] _ [] type_only)", ""},
          {"export type * from \"m\"", "(export_all_declaration _ \"m\" [] type_only)", ""},
          {"export = x;", "(ts_export_assignment x)", ""},
          {"export as namespace N;", "(ts_namespace_export_declaration (identifier_name 'N'))", ""},
          {"export as namespace default;", "(ts_namespace_export_declaration (identifier_name 'default'))",
           "'default' is a reserved word and cannot be used as an identifier @20-27"},
          {"export const x = 1;",
           "(export_named_declaration (variable_declaration [(variable_declarator (binding_identifier 'x' [] _) 1)] "
           "kind=2) [] _ [])",
           ""},
          {"export function f() {}",
           "(export_named_declaration (function (binding_identifier 'f' [] _) _ (formal_parameters [] _) _ "
           "(function_body [])) [] _ [])",
           ""},
          {"export class A {}",
           "(export_named_declaration (class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [])) [] "
           "_ [])",
           ""},
          {"export let y",
           "(export_named_declaration (variable_declaration [(variable_declarator (binding_identifier 'y' [] _) _)] "
           "kind=1) [] _ [])",
           ""},
          {"export import { a } from \"m\"",
           "(export_named_declaration (import_declaration [(import_specifier (identifier_name 'a') (binding_identifier "
           "'a' [] _))] \"m\" []) [] _ [])",
           "An import declaration cannot have modifiers [Re-export with 'export { name } from \"m\"' instead] @7-28"},
          {"export @d class A {}",
           "(export_named_declaration (class_definition [(decorator d)] (binding_identifier 'A' [] _) _ _ _ [] "
           "(class_body [])) [] _ [])",
           ""},
          {"export as x", "", "Expected 'namespace' after 'export as', but found 'x' @10-11"},
      },
      kTypeScript);
}

// The same forms in a JavaScript module fail because the type-specifier parser is never reached.
// `import { type x }` reads `type` as the single name and then expects `}` at `x`, @14-15. `import
// type A` takes `type` as the default binding and stops at `A`.
TEST(Modules, TypeOnlyFormsNeedTypeScript) {
  // In JavaScript `type` is an ordinary name.
  expectParseCases(
      {
          {"import type A from \"m\"", "",
           "Expected 'from' after the import clause, but found 'A' [Follow the import clause with 'from' and a module "
           "specifier] @12-13"},
          {"import { type x } from \"m\"", "", "Expected '}' to close the named imports, but found 'x' @14-15"},
          {"export type { A }", "", "Expected a declaration after 'export', but found 'type' @7-11"},
      },
      kModule);
}

}  // namespace
}  // namespace zelk
