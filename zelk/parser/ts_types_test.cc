// Tables for the TypeScript type grammar and the TypeScript forms in
// expressions: each type is read as the annotation of `let x: ...`, so a
// case shows the type's tree and every diagnostic the whole parse made.
// Around them: node order, the attempts that must leave no trace, the
// nesting limit inside attempts, and parameter properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelk/parser/driver.h"
#include "zelk/parser/functions.h"
#include "zelk/parser/grammar.h"
#include "zelk/parser/speculation.h"
#include "zelk/parser/ts_internal.h"
#include "zelk/testing/failure_injection.h"
#include "zelk/testing/parse_cases.h"
#include "zelk/testing/tree_dump.h"

namespace zelk {
namespace {

using testing::CaseOptions;
using testing::expectParseCases;
using testing::ParseCase;

// Tests the TypeScript parser with tables of cases and with direct probes of its internals. The
// type tables go through expectTypeCases, which wraps each type as `let x: <type>` and passes the
// whole program's expected dump and diagnostics to expectParseCases under kTypeScript, a
// TypeScript script. Other tables call expectParseCases directly, with script or module options.
// The Started fixture sets a Parser at its first token with tokens and comments collected, so a
// lookahead or a statement list can be compared against counts taken beforehand. The last tests
// cover the depth limit, damaged input, a repeated rich source and failing allocations.
constexpr CaseOptions kTypeScript{SourceType::script, Language::ts};

/// `let x: <type>` cases: the type's dump ("" when the declaration gives
/// no node) and the diagnostics.
struct TypeCase {
  // The type's source text, placed after the seven characters `let x: `, so a diagnostic on the
  // type's first character is at offset 7.
  std::string type;
  // The expected dump of the type node alone; expectTypeCases wraps it in the declaration,
  // declarator, binding and annotation nodes.
  std::string dump;
  // The expected diagnostics of the whole parse, written as `message [hint] @start-end` and joined
  // with " | ", with offsets counted from the start of `let x: `.
  std::string diagnostics;
};

// Builds one ParseCase per TypeCase and checks them all in a single expectParseCases call, so
// every case runs with the same kTypeScript options.
void expectTypeCases(const std::vector<TypeCase>& cases) {
  std::vector<ParseCase> whole;
  for (const TypeCase& c : cases) {
    std::string statements;
    if (!c.dump.empty()) {
      // The wrapper gives the declaration with `kind=1`, as the `let` tables elsewhere in this
      // file show, and the type dump goes inside ts_type_annotation. An empty dump leaves the
      // expected statements empty.
      statements = "(variable_declaration [(variable_declarator (binding_identifier 'x' [] (ts_type_annotation " +
                   c.dump + ")) _)] kind=1)";
    }
    whole.push_back(ParseCase{"let x: " + c.type, statements, c.diagnostics});
  }
  expectParseCases(whole, kTypeScript);
}

// Operator precedence and the postfix forms. `&` binds tighter than `|` on either side, and a
// leading `|` or `&` gives a one-member union or intersection. A function type's return type takes
// the whole union after `=>`. A function type as a bare union member is refused twice at its `)`:
// `let x: string | (` covers offsets 0 to 16, so the report is @17-18. In a conditional type, a
// chain nests to the right through the false branch.
TEST(TypeScriptTypes, Grammar) {
  expectTypeCases({
      {"A | B & C",
       "(ts_union_type [(ts_type_reference A _) (ts_intersection_type [(ts_type_reference B _) (ts_type_reference C "
       "_)])])",
       ""},
      {"A & B | C",
       "(ts_union_type [(ts_intersection_type [(ts_type_reference A _) (ts_type_reference B _)]) (ts_type_reference C "
       "_)])",
       ""},
      {"| A", "(ts_union_type [(ts_type_reference A _)])", ""},
      {"& A", "(ts_intersection_type [(ts_type_reference A _)])", ""},
      {"| & A", "(ts_union_type [(ts_intersection_type [(ts_type_reference A _)])])", ""},
      {"A | & B", "(ts_union_type [(ts_type_reference A _) (ts_intersection_type [(ts_type_reference B _)])])", ""},
      {"() => void | string",
       "(ts_function_type _ (formal_parameters [] _ kind=3) (ts_type_annotation (ts_union_type [(ts_void_keyword) "
       "(ts_string_keyword)])))",
       ""},
      {"string | () => void", "", "Expected a type, but found ')' @17-18 | Expected a type, but found ')' @17-18"},
      {"T[]![]", "(ts_array_type (ts_jsdoc_non_nullable_type (ts_array_type (ts_type_reference T _)) postfix))", ""},
      {"T[K][L]",
       "(ts_indexed_access_type (ts_indexed_access_type (ts_type_reference T _) (ts_type_reference K _)) "
       "(ts_type_reference L _))",
       ""},
      {"A extends B ? C : D extends E ? F : G",
       "(ts_conditional_type (ts_type_reference A _) (ts_type_reference B _) (ts_type_reference C _) "
       "(ts_conditional_type (ts_type_reference D _) (ts_type_reference E _) (ts_type_reference F _) "
       "(ts_type_reference G _)))",
       ""},
      {"A extends B ? -1 : 0",
       "(ts_conditional_type (ts_type_reference A _) (ts_type_reference B _) (ts_literal_type (unary_expression 1 -)) "
       "(ts_literal_type 0))",
       ""},
      {"x extends y ? { } : never",
       "(ts_conditional_type (ts_type_reference x _) (ts_type_reference y _) (ts_type_literal []) (ts_never_keyword))",
       ""},
      {"[string?, number?]",
       "(ts_tuple_type [(ts_optional_type (ts_string_keyword)) (ts_optional_type (ts_number_keyword))])", ""},
      {"?", "(ts_jsdoc_unknown_type)", ""},
      {"?string", "(ts_jsdoc_nullable_type (ts_string_keyword))", ""},
      {"!string", "(ts_jsdoc_non_nullable_type (ts_string_keyword))", ""},
      {"?T[]", "(ts_jsdoc_nullable_type (ts_array_type (ts_type_reference T _)))", ""},
      {"!T[]", "(ts_array_type (ts_jsdoc_non_nullable_type (ts_type_reference T _)))", ""},
      {"A extends B ? C : ;", "", "Expected a type, but found ';' @25-26 | Expected a type, but found ';' @25-26"},
      {"A[B;", "",
       "Expected ']' to close the indexed access type, but found ';' [Check that every '[' in the type has a matching "
       "']'] @10-11 | Expected a type, but found ';' @10-11"},
      {"-1", "(ts_literal_type (unary_expression 1 -))", ""},
      {"+0x10", "(ts_literal_type (unary_expression (numeric_literal '0x10' base=1) +))",
       "A literal type cannot start with '+' [Remove the '+'] @7-8"},
      {"-1n", "(ts_literal_type (unary_expression (bigint_literal '1') -))", ""},
      {"-x", "", "Expected a type, but found '-' @7-8"},
      {"number.x", "(ts_type_reference (ts_qualified_name number (identifier_name 'x')) _)", ""},
      // TypeScript reads an escaped keyword type as the keyword, and refuses
      // it; a type operator's word only before a dot.
      {"\\u0061ny", "(ts_type_reference any _)",
       "Keywords cannot contain escape characters [Write the keyword without escapes] @7-15"},
      {"\\u006beyof.A", "(ts_type_reference (ts_qualified_name keyof (identifier_name 'A')) _)",
       "Keywords cannot contain escape characters [Write the keyword without escapes] @7-17"},
      {"\\u0073tring.A", "(ts_type_reference (ts_qualified_name string (identifier_name 'A')) _)", ""},
      // A line break before the dot keeps a dotted name, as TypeScript reads it.
      {"bigint // c\n.A<T>",
       "(ts_type_reference (ts_qualified_name bigint (identifier_name 'A')) (ts_type_argument_list "
       "[(ts_type_reference T _)]))",
       ""},
      {"\\u0061bstract", "(ts_type_reference abstract _)", ""},
      // Any word names a type that begins no other form, reserved words too,
      // as TypeScript's parser reads them.
      {"intrinsic | class | out",
       "(ts_union_type [(ts_type_reference intrinsic _) (ts_type_reference class _) (ts_type_reference out _)])", ""},
      {"if.A", "(ts_type_reference (ts_qualified_name if (identifier_name 'A')) _)", ""},
      {"A.if", "(ts_type_reference (ts_qualified_name A (identifier_name 'if')) _)", ""},
      {"const", "(ts_type_reference const _)", ""},
      // But `new` begins a constructor type, `void` and `null` take no dot,
      // `function` takes neither a dot nor type arguments, and no type
      // argument begins with a reserved word.
      {"A | new.B", "", "Expected a type, but found 'new' @11-14"},
      {"void.A", "", "Expected ';' after the statement, but found '.' [Add ';' or a line break before it] @11-12"},
      {"function", "(ts_type_reference function _)", ""},
      {"function.A", "(ts_type_reference (ts_qualified_name function (identifier_name 'A')) _)",
       "'function' names a type only alone [TypeScript reads no dot or type arguments after it] @7-15"},
      {"A<if>", "(ts_type_reference A (ts_type_argument_list [(ts_type_reference if _)]))",
       "A type cannot begin with 'if' here [TypeScript reads no type there that begins with a reserved word] @9-11"},
      {"A<(if)[]>", "(ts_type_reference A (ts_type_argument_list [(ts_array_type (ts_type_reference if _))]))",
       "A type cannot begin with 'if' here [TypeScript reads no type there that begins with a reserved word] @9-15"},
      {"T[const]", "(ts_indexed_access_type (ts_type_reference T _) (ts_type_reference const _))",
       "A type cannot begin with 'const' here [TypeScript reads no type there that begins with a reserved word] "
       "@9-14"},
      {"A extends B ? if : C",
       "(ts_conditional_type (ts_type_reference A _) (ts_type_reference B _) (ts_type_reference if _) "
       "(ts_type_reference C _))",
       "A type cannot begin with 'if' here [TypeScript reads no type there that begins with a reserved word] @21-23"},
      {"A extends B ? C : if",
       "(ts_conditional_type (ts_type_reference A _) (ts_type_reference B _) (ts_type_reference C _) "
       "(ts_type_reference if _))",
       ""},
      {"A<B | if, function, typeof if>",
       "(ts_type_reference A (ts_type_argument_list [(ts_union_type [(ts_type_reference B _) (ts_type_reference if "
       "_)]) (ts_type_reference function _) (ts_type_query if _)]))",
       ""},
      {"A.B<C>",
       "(ts_type_reference (ts_qualified_name A (identifier_name 'B')) (ts_type_argument_list [(ts_type_reference C "
       "_)]))",
       ""},
      {"A<>", "(ts_type_reference A (ts_type_argument_list []))",
       "Type argument list cannot be empty [Remove the empty '<>'] @9-10"},
      {"A<T,>", "(ts_type_reference A (ts_type_argument_list [(ts_type_reference T _)]))", ""},
      {"A<B<C<D>>>",
       "(ts_type_reference A (ts_type_argument_list [(ts_type_reference B (ts_type_argument_list [(ts_type_reference C "
       "(ts_type_argument_list [(ts_type_reference D _)]))]))]))",
       ""},
      {"A<<T>() => T>",
       "(ts_type_reference A (ts_type_argument_list [(ts_function_type (ts_type_parameter_list [(ts_type_parameter "
       "(binding_identifier 'T' [] _) _ _)]) (formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference T "
       "_)))]))",
       ""},
      {"A<T U>", "",
       "Expected '>' to close the type argument list, but found 'U' [Check that every '<' in the type has a matching "
       "'>'] @11-12 | Expected ';' after the statement, but found 'U' [Add ';' or a line break before it] @11-12"},
      {"`a${T}b${U}c`",
       "(ts_template_literal_type [(template_element 'a' 'a') (template_element 'b' 'b') (template_element 'c' 'c' "
       "tail)] [(ts_type_reference T _) (ts_type_reference U _)])",
       ""},
      {"`${T}`",
       "(ts_template_literal_type [(template_element '' '') (template_element '' '' tail)] [(ts_type_reference T _)])",
       ""},
      {"( T", "",
       "Expected ')' to close the parenthesized type, but found end of file [Check that every '(' in the type has a "
       "matching ')'] @10-10 | Expected a type, but found end of file @10-10"},
      {"A extends B X", "",
       "Expected '?' in the conditional type, but found 'X' [Write a conditional type as 'T extends U ? X : Y'] "
       "@19-20 | Expected a type, but found 'X' @19-20"},
      {"A extends B ? X Y", "",
       "Expected ':' in the conditional type, but found 'Y' [Write a conditional type as 'T extends U ? X : Y'] "
       "@23-24 | Expected a type, but found 'Y' @23-24"},
      {"import(\"m\"", "",
       "Expected ')' to close the import type, but found end of file [Check that every '(' in the import type has a "
       "matching ')'] @17-17 | Expected a type, but found end of file @17-17"},
  });
}

// Forms that start with a word, and the signature forms. keyof, unique and readonly give
// ts_type_operator nodes. typeof takes a dotted name, `this` or an import type, and refuses a
// number at @14-15, just after `let x: typeof `. An import type needs `(` and a string. Inside
// `infer U extends string ? U : never` the `extends` constrains U. Inside parentheses followed by
// `? 1 : 0`, the same `extends` starts a conditional whose check type is the infer instead.
TEST(TypeScriptTypes, WordLedFormsAndSignatures) {
  // In a function type, parameters may be rest, optional, defaulted, `this`, or destructured.
  // `(A)` is only a parenthesised type, and `({ a })` is a type literal. Without `=>`, `(a: T) |
  // U` is reported at the `|`. An `asserts x` predicate with no `is` acts as a primary type and
  // takes `[]`, `!` and `|` after it. A line break before `is` still joins the predicate.
  expectTypeCases({
      {"keyof T[]", "(ts_type_operator (ts_array_type (ts_type_reference T _)) 0)", ""},
      {"unique string | readonly X",
       "(ts_union_type [(ts_type_operator (ts_string_keyword) 1) (ts_type_operator (ts_type_reference X _) 2)])", ""},
      {"typeof a.b.c<T>",
       "(ts_type_query (ts_qualified_name (ts_qualified_name a (identifier_name 'b')) (identifier_name 'c')) "
       "(ts_type_argument_list [(ts_type_reference T _)]))",
       ""},
      {"typeof this", "(ts_type_query (this_expression) _)", ""},
      {"typeof import(\"m\").A", "(ts_type_query (ts_import_type \"m\" _ (identifier_name 'A') _) _)", ""},
      {"typeof 1", "",
       "Expected an identifier, but found '1' [Start the type name with an identifier] @14-15 | Expected a type, but "
       "found '1' @14-15"},
      {"import \"m\"", "",
       "Expected '(' after 'import' in the import type, but found \"m\" [Write an import type as 'import(\"m\").Name'] "
       "@14-17 | Expected a type, but found \"m\" @14-17"},
      {"import(m)", "", "Expected a string literal, but found 'm' @14-15 | Expected a type, but found 'm' @14-15"},
      {"import(\"m\", { with: {} },).A.B",
       "(ts_import_type \"m\" (object_expression [(object_property (identifier_name 'with') (object_expression []))]) "
       "(ts_qualified_name (identifier_name 'A') (identifier_name 'B')) _)",
       ""},
      {"T extends infer U extends string ? U : never",
       "(ts_conditional_type (ts_type_reference T _) (ts_infer_type (ts_type_parameter (binding_identifier 'U' [] _) "
       "(ts_string_keyword) _)) (ts_type_reference U _) (ts_never_keyword))",
       ""},
      {"T extends (infer U extends string ? 1 : 0) ? 2 : 3",
       "(ts_conditional_type (ts_type_reference T _) (ts_conditional_type (ts_infer_type (ts_type_parameter "
       "(binding_identifier 'U' [] _) _ _)) (ts_string_keyword) (ts_literal_type 1) (ts_literal_type 0)) "
       "(ts_literal_type 2) (ts_literal_type 3))",
       ""},
      {"T extends infer U \\u0065xtends string ? U : never",
       "(ts_conditional_type (ts_type_reference T _) (ts_infer_type (ts_type_parameter (binding_identifier 'U' [] _) "
       "(ts_string_keyword) _)) (ts_type_reference U _) (ts_never_keyword))",
       "Keywords cannot contain escape characters [Write the keyword without escapes] @25-37"},
      {"infer class", "(ts_infer_type (ts_type_parameter (binding_identifier 'class' [] _) _ _))",
       "'class' is a reserved word and cannot be used as a binding identifier @13-18"},
      {"(...a) => void",
       "(ts_function_type _ (formal_parameters [] (rest_element [] (binding_identifier 'a' [] _) _) kind=3) "
       "(ts_type_annotation (ts_void_keyword)))",
       ""},
      {"(a?) => U",
       "(ts_function_type _ (formal_parameters [(formal_parameter (binding_identifier 'a' [] _ optional))] _ kind=3) "
       "(ts_type_annotation (ts_type_reference U _)))",
       ""},
      {"(a = 1, b) => U",
       "(ts_function_type _ (formal_parameters [(formal_parameter (assignment_pattern [] (binding_identifier 'a' [] _) "
       "_ 1)) (formal_parameter (binding_identifier 'b' [] _))] _ kind=3) (ts_type_annotation (ts_type_reference U "
       "_)))",
       ""},
      {"(this) => void",
       "(ts_function_type _ (formal_parameters [(formal_parameter (ts_this_parameter _))] _ kind=3) "
       "(ts_type_annotation (ts_void_keyword)))",
       ""},
      {"(class) => void", "",
       "Expected ';' after the statement, but found '=>' [Add ';' or a line break before it] @15-17"},
      {"(A)", "(ts_type_reference A _)", ""},
      {"({ a }: T) => U",
       "(ts_function_type _ (formal_parameters [(formal_parameter (object_pattern [] [(binding_property "
       "(identifier_name 'a') (binding_identifier 'a' [] _) shorthand)] _ (ts_type_annotation (ts_type_reference T "
       "_))))] _ kind=3) (ts_type_annotation (ts_type_reference U _)))",
       ""},
      {"([a]) => U",
       "(ts_function_type _ (formal_parameters [(formal_parameter (array_pattern [] [(binding_identifier 'a' [] _)] _ "
       "_))] _ kind=3) (ts_type_annotation (ts_type_reference U _)))",
       ""},
      {"({ a })", "(ts_type_literal [(ts_property_signature (identifier_name 'a') _)])", ""},
      {"abstract new () => T",
       "(ts_constructor_type _ (formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference T _)) abstract)",
       ""},
      {"new <T>() => T",
       "(ts_constructor_type (ts_type_parameter_list [(ts_type_parameter (binding_identifier 'T' [] _) _ _)]) "
       "(formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference T _)))",
       ""},
      {"(a: T) | U", "",
       "Expected '=>' in the function type, but found '|' [Write a function type as '(params) => ReturnType'] @14-15"},
      {"(a) : void", "", "Expected ';' after the statement, but found ':' [Add ';' or a line break before it] @11-12"},
      {"this is string", "(ts_type_predicate (ts_this_type) (ts_type_annotation (ts_string_keyword)))", ""},
      // An `asserts` predicate is a type wherever a type stands, as
      // TypeScript reads it; `x is T` stands in a return type only.
      {"asserts this is T", "(ts_type_predicate (ts_this_type) (ts_type_annotation (ts_type_reference T _)) asserts)",
       ""},
      {"asserts x", "(ts_type_predicate (identifier_name 'x') _ asserts)", ""},
      {"asserts x\nis T",
       "(ts_type_predicate (identifier_name 'x') (ts_type_annotation (ts_type_reference T _)) asserts)", ""},
      {"this is T[]", "(ts_type_predicate (ts_this_type) (ts_type_annotation (ts_array_type (ts_type_reference T _))))",
       ""},
      // With no type, `asserts x` takes postfix forms as a primary type does.
      {"asserts x[]!",
       "(ts_jsdoc_non_nullable_type (ts_array_type (ts_type_predicate (identifier_name 'x') _ asserts)) postfix)", ""},
      {"asserts x | U", "(ts_union_type [(ts_type_predicate (identifier_name 'x') _ asserts) (ts_type_reference U _)])",
       ""},
      {"typeof import(\"m\")\n<T>",
       "(ts_type_query (ts_import_type \"m\" _ _ (ts_type_argument_list [(ts_type_reference T _)])) _)", ""},
  });
}

// Object types and mapped types. Members are separated by `;`, `,` or a line break. readonly, get,
// set and new are member names when a `:`, `?`, `(` or `<` follows, and modifiers otherwise. An
// optional accessor is reported at its `?`: in `{ get x?(): T; set [k]?(v: T) }` the two marks sit
// at offsets 7+7=14 and 7+22=29. An index signature needs exactly one annotated parameter and a
// value type. Private names and a leading `+` before `[` are no member names.
TEST(TypeScriptTypes, ObjectMappedAndTupleTypes) {
  // Tuples and line breaks are tested too. A required element after an optional one is reported
  // even when a rest element stands between them. In `[A?, ...B[], C]`, C is at 7+13=20. For named
  // members the report spans the whole member: `b: B` is @15-19. A reserved label is refused
  // except on a rest element or on a word that starts a type form. A line break after `readonly`
  // leaves it a member of its own, but `new` before `(` on the next line still gives a construct
  // signature.
  expectTypeCases({
      {"{}", "(ts_type_literal [])", ""},
      {"{ a: string; b?: number, c }",
       "(ts_type_literal [(ts_property_signature (identifier_name 'a') (ts_type_annotation (ts_string_keyword))) "
       "(ts_property_signature (identifier_name 'b') (ts_type_annotation (ts_number_keyword)) optional) "
       "(ts_property_signature (identifier_name 'c') _)])",
       ""},
      {"{ a: string b: number }", "",
       "Expected ';', ',', or a line break between type members, but found 'b' [Separate the members with ';', or "
       "close the type with '}'] @19-20 | Expected a type, but found 'b' @19-20"},
      {"{ ; }", "",
       "Expected a type member name, but found ';' [Use an identifier, a string, a number, or a computed name such as "
       "'[key]'] @9-10 | Expected a type, but found ';' @9-10"},
      {"{ readonly: T; readonly?: T; readonly(): void }",
       "(ts_type_literal [(ts_property_signature (identifier_name 'readonly') (ts_type_annotation (ts_type_reference T "
       "_))) (ts_property_signature (identifier_name 'readonly') (ts_type_annotation (ts_type_reference T _)) "
       "optional) (ts_method_signature (identifier_name 'readonly') _ (formal_parameters [] _ kind=3) "
       "(ts_type_annotation (ts_void_keyword)))])",
       ""},
      {"{ readonly a: T; readonly [k: string]: T; readonly [k]: T }",
       "(ts_type_literal [(ts_property_signature (identifier_name 'a') (ts_type_annotation (ts_type_reference T _)) "
       "readonly) (ts_index_signature [(binding_identifier 'k' [] (ts_type_annotation (ts_string_keyword)))] "
       "(ts_type_annotation (ts_type_reference T _)) readonly) (ts_property_signature k (ts_type_annotation "
       "(ts_type_reference T _)) computed readonly)])",
       ""},
      {"{ readonly m(): void }",
       "(ts_type_literal [(ts_method_signature (identifier_name 'm') _ (formal_parameters [] _ kind=3) "
       "(ts_type_annotation (ts_void_keyword)))])",
       "'readonly' modifier can only appear on a property declaration or index signature [Remove 'readonly'] @9-19"},
      {"{ get x(): T; get [k](): T; get(): T; get: T; get?(): T; get<U>(): T }",
       "(ts_type_literal [(ts_method_signature (identifier_name 'x') _ (formal_parameters [] _ kind=3) "
       "(ts_type_annotation (ts_type_reference T _)) kind=1) (ts_method_signature k _ (formal_parameters [] _ kind=3) "
       "(ts_type_annotation (ts_type_reference T _)) kind=1 computed) (ts_method_signature (identifier_name 'get') _ "
       "(formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference T _))) (ts_property_signature "
       "(identifier_name 'get') (ts_type_annotation (ts_type_reference T _))) (ts_method_signature (identifier_name "
       "'get') _ (formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference T _)) optional) "
       "(ts_method_signature (identifier_name 'get') (ts_type_parameter_list [(ts_type_parameter (binding_identifier "
       "'U' [] _) _ _)]) (formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference T _)))])",
       ""},
      {"{ get x?(): T; set [k]?(v: T) }",
       "(ts_type_literal [(ts_method_signature (identifier_name 'x') _ (formal_parameters [] _ kind=3) "
       "(ts_type_annotation (ts_type_reference T _)) kind=1 optional) (ts_method_signature k _ (formal_parameters "
       "[(formal_parameter (binding_identifier 'v' [] (ts_type_annotation (ts_type_reference T _))))] _ kind=3) _ "
       "kind=2 computed optional)])",
       "An accessor cannot be optional [Remove the '?'] @14-15 | An accessor cannot be optional [Remove the '?'] "
       "@29-30"},
      {"{ set x(v: T): void }",
       "(ts_type_literal [(ts_method_signature (identifier_name 'x') _ (formal_parameters [(formal_parameter "
       "(binding_identifier 'v' [] (ts_type_annotation (ts_type_reference T _))))] _ kind=3) (ts_type_annotation "
       "(ts_void_keyword)) kind=2)])",
       "A 'set' accessor cannot have a return type annotation [Remove the return type annotation] @20-26"},
      // Accessors named `new` are accessors, not construct signatures.
      {"{ get new(): T; set new(v: T) }",
       "(ts_type_literal [(ts_method_signature (identifier_name 'new') _ (formal_parameters [] _ kind=3) "
       "(ts_type_annotation (ts_type_reference T _)) kind=1) (ts_method_signature (identifier_name 'new') _ "
       "(formal_parameters [(formal_parameter (binding_identifier 'v' [] (ts_type_annotation (ts_type_reference T "
       "_))))] _ kind=3) _ kind=2)])",
       ""},
      {"{ (): T; <U>(x: U): U; new (): T; new: T; new?(): T }",
       "(ts_type_literal [(ts_call_signature _ (formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference "
       "T _))) (ts_call_signature (ts_type_parameter_list [(ts_type_parameter (binding_identifier 'U' [] _) _ _)]) "
       "(formal_parameters [(formal_parameter (binding_identifier 'x' [] (ts_type_annotation (ts_type_reference U "
       "_))))] _ kind=3) (ts_type_annotation (ts_type_reference U _))) (ts_construct_signature _ (formal_parameters [] "
       "_ kind=3) (ts_type_annotation (ts_type_reference T _))) (ts_property_signature (identifier_name 'new') "
       "(ts_type_annotation (ts_type_reference T _))) (ts_method_signature (identifier_name 'new') _ "
       "(formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference T _)) optional)])",
       ""},
      {"{ [k: string, j: number]: T }", "",
       "An index signature must have exactly one parameter [Write an index signature as '[key: KeyType]: ValueType'] "
       "@19-20 | Expected a type, but found ',' @19-20"},
      {"{ [k, j]: T }", "",
       "An index signature parameter must have a type annotation [Add a type after the name, such as '[key: string]'] "
       "@11-12 | Expected a type, but found ',' @11-12"},
      {"{ [k: string] }", "",
       "An index signature must have a type annotation [Add a value type, such as '[key: string]: number'] @21-22 | "
       "Expected a type, but found '}' @21-22"},
      {"{ 1: A, \"b\": B, [Symbol.iterator](): C }",
       "(ts_type_literal [(ts_property_signature 1 (ts_type_annotation (ts_type_reference A _))) "
       "(ts_property_signature \"b\" (ts_type_annotation (ts_type_reference B _))) (ts_method_signature "
       "(member_expression Symbol (identifier_name 'iterator')) _ (formal_parameters [] _ kind=3) (ts_type_annotation "
       "(ts_type_reference C _)) computed)])",
       ""},
      {"{ #x: T }", "",
       "Expected a type member name, but found '#x' [Use an identifier, a string, a number, or a computed name such as "
       "'[key]'] @9-11 | Expected a type, but found '#x' @9-11"},
      {"{ a: T;", "",
       "Expected '}' to close the object type, but found end of file [Check that every '{' in the type has a matching "
       "'}'] @14-14 | Expected a type, but found end of file @14-14"},
      {"{ [K in keyof T]: T[K] }",
       "(ts_mapped_type (binding_identifier 'K' [] _) (ts_type_operator (ts_type_reference T _) 0) _ "
       "(ts_indexed_access_type (ts_type_reference T _) (ts_type_reference K _)))",
       ""},
      {"{ readonly [K in T]?: V }",
       "(ts_mapped_type (binding_identifier 'K' [] _) (ts_type_reference T _) _ (ts_type_reference V _) optional=1 "
       "readonly=1)",
       ""},
      {"{ +readonly [K in T]+?: V }",
       "(ts_mapped_type (binding_identifier 'K' [] _) (ts_type_reference T _) _ (ts_type_reference V _) optional=2 "
       "readonly=2)",
       ""},
      {"{ [K in T] }", "(ts_mapped_type (binding_identifier 'K' [] _) (ts_type_reference T _) _ _)", ""},
      {"{ [K in T]: V;; }", "",
       "Expected '}' to close the mapped type, but found ';' [Check that every '{' in the mapped type has a matching "
       "'}'] @21-22 | Expected a type, but found ';' @21-22"},
      {"{ [K in T]+: V }", "",
       "Expected '?' after '+' or '-' in the mapped type, but found ':' [Mapped type '+' and '-' modifiers can only "
       "apply to 'readonly' or '?'] @18-19 | Expected a type, but found ':' @18-19"},
      {"{ [K in T: V }", "",
       "Expected ']' to close the mapped type parameter, but found ':' [Check that every '[' in the mapped type has a "
       "matching ']'] @16-17 | Expected a type, but found ':' @16-17"},
      {"{ [k: string }", "",
       "Expected ']' to close the index signature parameter, but found '}' [Write an index signature as '[key: "
       "KeyType]: ValueType'] @20-21 | Expected a type, but found '}' @20-21"},
      {"{ +[K in T]: V }", "",
       "Expected a type member name, but found '+' [Use an identifier, a string, a number, or a computed name such as "
       "'[key]'] @9-10 | Expected a type, but found '+' @9-10"},
      {"[]", "(ts_tuple_type [])", ""},
      {"[A, B?, ...C[]]",
       "(ts_tuple_type [(ts_type_reference A _) (ts_optional_type (ts_type_reference B _)) (ts_rest_type "
       "(ts_array_type (ts_type_reference C _)))])",
       ""},
      {"[A?, ...B[], C]",
       "(ts_tuple_type [(ts_optional_type (ts_type_reference A _)) (ts_rest_type (ts_array_type (ts_type_reference B "
       "_))) (ts_type_reference C _)])",
       "A required element cannot follow an optional element [Mark the element optional, or move it before the "
       "optional elements] @20-21"},
      {"[a?: A, b: B]",
       "(ts_tuple_type [(ts_named_tuple_member (identifier_name 'a') (ts_type_reference A _) optional) "
       "(ts_named_tuple_member (identifier_name 'b') (ts_type_reference B _))])",
       "A required element cannot follow an optional element [Mark the element optional, or move it before the "
       "optional elements] @15-19"},
      {"[?A, B]", "(ts_tuple_type [(ts_jsdoc_nullable_type (ts_type_reference A _)) (ts_type_reference B _)])", ""},
      // A reserved word labels a rest only: TypeScript reads no other
      // element that begins with one, but those that begin a type form.
      {"[readonly: A, class: B]",
       "(ts_tuple_type [(ts_named_tuple_member (identifier_name 'readonly') (ts_type_reference A _)) "
       "(ts_named_tuple_member (identifier_name 'class') (ts_type_reference B _))])",
       "A type cannot begin with 'class' here [TypeScript reads no type there that begins with a reserved word] "
       "@21-29"},
      {"[function: A, import: B, new?: C]",
       "(ts_tuple_type [(ts_named_tuple_member (identifier_name 'function') (ts_type_reference A _)) "
       "(ts_named_tuple_member (identifier_name 'import') (ts_type_reference B _)) (ts_named_tuple_member "
       "(identifier_name 'new') (ts_type_reference C _) optional)])",
       ""},
      {"[...class: B[]]",
       "(ts_tuple_type [(ts_rest_type (ts_named_tuple_member (identifier_name 'class') (ts_array_type "
       "(ts_type_reference B _))))])",
       ""},
      {"{ readonly\na: T }",
       "(ts_type_literal [(ts_property_signature (identifier_name 'readonly') _) (ts_property_signature "
       "(identifier_name 'a') (ts_type_annotation (ts_type_reference T _)))])",
       ""},
      {"{ new\n(): T }",
       "(ts_type_literal [(ts_construct_signature _ (formal_parameters [] _ kind=3) (ts_type_annotation "
       "(ts_type_reference T _)))])",
       ""},
  });
}

// Type parameter lists, headed by a tuple with no separator that is reported at B. The dump always
// lists the modifiers in the order `in out const_`, whatever order the source uses. An
// out-of-order modifier is reported at the later one, at @12-14 in `<out in T>` just past `let x:
// <out `. A repeated modifier is reported and kept once. A lone `out` is a parameter name, while a
// lone `in` is a reserved name and is reported.
TEST(TypeScriptTypes, TypeParameters) {
  // An empty `<>` is kept as an empty list with a report. A list ended by `)` is reported, and the
  // parameter list that follows finds no `(`.
  expectTypeCases({
      {"[A B]", "",
       "Expected ']' to close the tuple type, but found 'B' [Check that every '[' in the tuple has a matching ']'] "
       "@10-11 | Expected a type, but found 'B' @10-11"},
      {"<T extends U = V, in out W, const X,>() => T",
       "(ts_function_type (ts_type_parameter_list [(ts_type_parameter (binding_identifier 'T' [] _) (ts_type_reference "
       "U _) (ts_type_reference V _)) (ts_type_parameter (binding_identifier 'W' [] _) _ _ in out) (ts_type_parameter "
       "(binding_identifier 'X' [] _) _ _ const_)]) (formal_parameters [] _ kind=3) (ts_type_annotation "
       "(ts_type_reference T _)))",
       ""},
      {"<>() => T",
       "(ts_function_type (ts_type_parameter_list []) (formal_parameters [] _ kind=3) (ts_type_annotation "
       "(ts_type_reference T _)))",
       "Type parameter list cannot be empty [Remove the empty '<>'] @8-9"},
      {"<out in T>() => T",
       "(ts_function_type (ts_type_parameter_list [(ts_type_parameter (binding_identifier 'T' [] _) _ _ in out)]) "
       "(formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference T _)))",
       "'in' modifier must precede 'out' modifier @12-14"},
      {"<out const in T>() => T",
       "(ts_function_type (ts_type_parameter_list [(ts_type_parameter (binding_identifier 'T' [] _) _ _ in out "
       "const_)]) (formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference T _)))",
       "'const' modifier must precede 'out' modifier @12-17 | 'in' modifier must precede 'out' modifier @18-20"},
      {"<in in T>() => T",
       "(ts_function_type (ts_type_parameter_list [(ts_type_parameter (binding_identifier 'T' [] _) _ _ in)]) "
       "(formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference T _)))",
       "'in' modifier already seen [Remove the repeated modifier] @11-13"},
      {"<in out in T>() => T",
       "(ts_function_type (ts_type_parameter_list [(ts_type_parameter (binding_identifier 'T' [] _) _ _ in out)]) "
       "(formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference T _)))",
       "'in' modifier already seen [Remove the repeated modifier] @15-17"},
      {"<out>() => T",
       "(ts_function_type (ts_type_parameter_list [(ts_type_parameter (binding_identifier 'out' [] _) _ _)]) "
       "(formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference T _)))",
       ""},
      {"<in>() => T",
       "(ts_function_type (ts_type_parameter_list [(ts_type_parameter (binding_identifier 'in' [] _) _ _)]) "
       "(formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference T _)))",
       "'in' is a reserved word and cannot be used as a binding identifier @8-10"},
      {"<T, U)", "",
       "Expected '>' to close the type parameter list, but found ')' [Check that every '<' in the type has a matching "
       "'>'] @12-13 | Expected '(' to start the parameter list, but found ')' @12-13"},
  });
}

// These cases use expectParseCases directly because a second statement follows the declaration. A
// `[` after a line break starts an array-literal statement instead of an array type. In `this\nis
// T` the type stops at `this`, and T at 7+8=15 needs a `;`. After a line break, `asserts` alone is
// a type reference and `x` starts a new statement. `a < b >\nc` keeps its type arguments as an
// instantiation expression, unlike `a < b > c` in the expression table.
TEST(TypeScriptTypes, LineBreaksEndTypes) {
  expectParseCases(
      {
          {"let x: T\n[]",
           "(variable_declaration [(variable_declarator (binding_identifier 'x' [] (ts_type_annotation "
           "(ts_type_reference T _))) _)] kind=1) (expression_statement (array_expression []))",
           ""},
          {"let x: this\nis T",
           "(variable_declaration [(variable_declarator (binding_identifier 'x' [] (ts_type_annotation "
           "(ts_this_type))) _)] kind=1)",
           "Expected ';' after the statement, but found 'T' [Add ';' or a line break before it] @15-16"},
          {"let x: asserts\nx",
           "(variable_declaration [(variable_declarator (binding_identifier 'x' [] (ts_type_annotation "
           "(ts_type_reference asserts _))) _)] kind=1) (expression_statement x)",
           ""},
          {"a < b >\nc",
           "(expression_statement (ts_instantiation_expression a (ts_type_argument_list [(ts_type_reference b _)]))) "
           "(expression_statement c)",
           ""},
      },
      kTypeScript);
}

// What a tree from outside may not hold the parser reports too, and what it
// may hold the parser reads without a diagnostic: the names of values in
// types are references, a predicate names a parameter, `<out extends T>`
// reads `out` as a modifier, an import type's options are one `with`.
TEST(TypeScriptTypes, FormsTheTreeReaderHoldsToTheirRules) {
  // Forms a tree built outside the parser must also obey. typeof accepts `null`, reserved words on
  // either side of a dot, and `yield`, while `null.a` alone ends the type at the dot. An import
  // type's options object must hold one `with` (or `assert`) entry holding attributes. `{}` and `{
  // foo: 1 }` are reported over the options object, which for `{}` starts at 7+12=19 and ends at
  // 21.
  expectTypeCases({
      {"typeof null", "(ts_type_query null _)", ""},
      {"typeof if.a", "(ts_type_query (ts_qualified_name if (identifier_name 'a')) _)", ""},
      {"typeof default.a", "(ts_type_query (ts_qualified_name default (identifier_name 'a')) _)", ""},
      {"null.a", "", "Expected ';' after the statement, but found '.' [Add ';' or a line break before it] @11-12"},
      {"typeof a.if", "(ts_type_query (ts_qualified_name a (identifier_name 'if')) _)", ""},
      {"typeof yield", "(ts_type_query yield _)", ""},
      {"await.a", "(ts_type_reference (ts_qualified_name await (identifier_name 'a')) _)", ""},
      {"import(\"m\", {}).A", "(ts_import_type \"m\" (object_expression []) (identifier_name 'A') _)",
       "Expected the import type's options as '{ with: { ... } }' [Write each attribute as a name or a string and its "
       "value] @19-21"},
      {"import(\"m\", { with: { default: \"b\" } })",
       "(ts_import_type \"m\" (object_expression [(object_property (identifier_name 'with') (object_expression "
       "[(object_property (identifier_name 'default') \"b\")]))]) _ _)",
       ""},
      {"import(\"m\", { with: { a: 1 } })",
       "(ts_import_type \"m\" (object_expression [(object_property (identifier_name 'with') (object_expression "
       "[(object_property (identifier_name 'a') 1)]))]) _ _)",
       ""},
      {"import(\"m\", { assert: { \"resolution-mode\": \"import\" } })",
       "(ts_import_type \"m\" (object_expression [(object_property (identifier_name 'assert') (object_expression "
       "[(object_property \"resolution-mode\" \"import\")]))]) _ _)",
       ""},
      {"import(\"m\", { foo: 1 })",
       "(ts_import_type \"m\" (object_expression [(object_property (identifier_name 'foo') 1)]) _ _)",
       "Expected the import type's options as '{ with: { ... } }' [Write each attribute as a name or a string and its "
       "value] @19-29"},
      {"import(\"m\", { with: { a: \"b\", \"c\": \"d\" } })",
       "(ts_import_type \"m\" (object_expression [(object_property (identifier_name 'with') (object_expression "
       "[(object_property (identifier_name 'a') \"b\") (object_property \"c\" \"d\")]))]) _ _)",
       ""},
  });
  // These cases run as a module. There, `await` and `yield` as type names are still read without a
  // report, also inside a generator. A predicate naming the reserved word `if` is reported but
  // kept. A type parameter named by a modifier is reported when it takes a constraint: `static` in
  // `type U<static` is @7-13. After a line break, `accessor` is read as a plain name with no
  // report.
  expectParseCases(
      {
          {"let x: typeof await; let y: await.a; let z: await;",
           "(variable_declaration [(variable_declarator (binding_identifier 'x' [] (ts_type_annotation (ts_type_query "
           "await _))) _)] kind=1) (variable_declaration [(variable_declarator (binding_identifier 'y' [] "
           "(ts_type_annotation (ts_type_reference (ts_qualified_name await (identifier_name 'a')) _))) _)] kind=1) "
           "(variable_declaration [(variable_declarator (binding_identifier 'z' [] (ts_type_annotation "
           "(ts_type_reference await _))) _)] kind=1)",
           ""},
          {"function* g() { let x: typeof yield; let y: yield.a; let z: yield; }",
           "(function (binding_identifier 'g' [] _) _ (formal_parameters [] _) _ (function_body [(variable_declaration "
           "[(variable_declarator (binding_identifier 'x' [] (ts_type_annotation (ts_type_query yield _))) _)] kind=1) "
           "(variable_declaration [(variable_declarator (binding_identifier 'y' [] (ts_type_annotation "
           "(ts_type_reference (ts_qualified_name yield (identifier_name 'a')) _))) _)] kind=1) (variable_declaration "
           "[(variable_declarator (binding_identifier 'z' [] (ts_type_annotation (ts_type_reference yield _))) _)] "
           "kind=1)]) generator)",
           ""},
          {"function f(x): if is T {}",
           "(function (binding_identifier 'f' [] _) _ (formal_parameters [(formal_parameter (binding_identifier 'x' [] "
           "_))] _) (ts_type_annotation (ts_type_predicate (identifier_name 'if') (ts_type_annotation "
           "(ts_type_reference T _)))) (function_body []))",
           "'if' is a reserved word and cannot be used as an identifier @15-17"},
          {"function f(x): is is T {}",
           "(function (binding_identifier 'f' [] _) _ (formal_parameters [(formal_parameter (binding_identifier 'x' [] "
           "_))] _) (ts_type_annotation (ts_type_predicate (identifier_name 'is') (ts_type_annotation "
           "(ts_type_reference T _)))) (function_body []))",
           ""},
          // `asserts is {}` is a predicate of a parameter named asserts, as
          // TypeScript reads it: the braces are its type, and the function
          // has no body.
          {"function f(x): asserts is {}",
           "(function (binding_identifier 'f' [] _) _ (formal_parameters [(formal_parameter (binding_identifier 'x' [] "
           "_))] _) (ts_type_annotation (ts_type_predicate (identifier_name 'asserts') (ts_type_annotation "
           "(ts_type_literal [])))) _ kind=2)",
           ""},
          {"function f(x): asserts await {}",
           "(function (binding_identifier 'f' [] _) _ (formal_parameters [(formal_parameter (binding_identifier 'x' [] "
           "_))] _) (ts_type_annotation (ts_type_predicate (identifier_name 'await') _ asserts)) (function_body []))",
           ""},
          {"type U<static extends string, out T extends U, async> = 1;",
           "(ts_type_alias_declaration (binding_identifier 'U' [] _) (ts_type_parameter_list [(ts_type_parameter "
           "(binding_identifier 'static' [] _) (ts_string_keyword) _) (ts_type_parameter (binding_identifier 'T' [] _) "
           "(ts_type_reference U _) _ out) (ts_type_parameter (binding_identifier 'async' [] _) _ _)]) "
           "(ts_literal_type 1))",
           "A type parameter named by a modifier cannot have a constraint [Rename the type parameter] @7-13"},
          {"declare const r = await x; declare let s: typeof await;", "",
           "'await' is a reserved word in async functions and modules and cannot be used as an identifier @18-23 | "
           "Expected ';' after the statement, but found 'x' [Add ';' or a line break before it] @24-25"},
          {"declare const r = async () => { await x; };",
           "(variable_declaration [(variable_declarator (binding_identifier 'r' [] _) (arrow_function _ "
           "(formal_parameters [] _ kind=2) _ (function_body [(expression_statement (await_expression x))]) async))] "
           "kind=2 declare)",
           ""},
          // Across a line end only `static` stays a modifier.
          {"type U<accessor\nextends string> = 1;",
           "(ts_type_alias_declaration (binding_identifier 'U' [] _) (ts_type_parameter_list [(ts_type_parameter "
           "(binding_identifier 'accessor' [] _) (ts_string_keyword) _)]) (ts_literal_type 1))",
           ""},
          {"type U<static\nextends string> = 1;",
           "(ts_type_alias_declaration (binding_identifier 'U' [] _) (ts_type_parameter_list [(ts_type_parameter "
           "(binding_identifier 'static' [] _) (ts_string_keyword) _)]) (ts_literal_type 1))",
           "A type parameter named by a modifier cannot have a constraint [Rename the type parameter] @7-13"},
      },
      CaseOptions{SourceType::module, Language::ts});
}

// After an expression, `<` starts an attempt at type arguments. The attempt is kept when `(`, a
// template, `;`, `?.` or `.` follows, and the `.` case is reported over the whole instantiation
// (@0-4 for `f<T>.x`). `a < b > c` stays two comparisons, and `>=` and `>>` stay operators. A
// prefix `<T>` is a type assertion, and it nests in `<T><U>a`. A postfix `!` stacks, once per `!`.
TEST(TypeScriptExpressions, TypeArgumentsAssertionsAndNonNull) {
  // The last cases split a token that ends a list. In `let x: A<B>= y` the `>=` gives up its `>`
  // to close the list and the `=` starts the initializer. For `A<B<C>>= y`, `>>=` closes both
  // lists. For `a as A<B>>= c` only one `>` is taken, so `>=` remains a comparison.
  expectParseCases(
      {
          {"f<T>(x)",
           "(expression_statement (call_expression f (ts_type_argument_list [(ts_type_reference T _)]) [x]))", ""},
          {"a < b > c", "(expression_statement (binary_expression (binary_expression a b <) c >))", ""},
          {"a < b > (c)",
           "(expression_statement (call_expression a (ts_type_argument_list [(ts_type_reference b _)]) [c]))", ""},
          {"a < b >= c", "(expression_statement (binary_expression (binary_expression a b <) c >=))", ""},
          {"a < b >> c", "(expression_statement (binary_expression a (binary_expression b c >>) <))", ""},
          {"f<T>.x",
           "(expression_statement (member_expression (ts_instantiation_expression f (ts_type_argument_list "
           "[(ts_type_reference T _)])) (identifier_name 'x')))",
           "An instantiation expression cannot be followed by a property access [Wrap the instantiation expression in "
           "parentheses] @0-4"},
          {"f<T>;",
           "(expression_statement (ts_instantiation_expression f (ts_type_argument_list [(ts_type_reference T _)])))",
           ""},
          {"f<T>?.x",
           "(expression_statement (chain_expression (member_expression (ts_instantiation_expression f "
           "(ts_type_argument_list [(ts_type_reference T _)])) (identifier_name 'x') optional)))",
           ""},
          {"f<>()", "(expression_statement (call_expression f (ts_type_argument_list []) []))",
           "Type argument list cannot be empty [Remove the empty '<>'] @2-3"},
          {"f<T,>()", "(expression_statement (call_expression f (ts_type_argument_list [(ts_type_reference T _)]) []))",
           ""},
          {"x < 1 + 2", "(expression_statement (binary_expression x (binary_expression 1 2 +) <))", ""},
          // Types read with errors are no type arguments: a comparison.
          {"a < unique as <T extends U>() => V",
           "(expression_statement (ts_as_expression (binary_expression a unique <) (ts_function_type "
           "(ts_type_parameter_list [(ts_type_parameter (binding_identifier 'T' [] _) (ts_type_reference U _) _)]) "
           "(formal_parameters [] _ kind=3) (ts_type_annotation (ts_type_reference V _)))))",
           ""},
          {"a < function<T extends U>() {}",
           "(expression_statement (binary_expression a (function _ (ts_type_parameter_list [(ts_type_parameter "
           "(binding_identifier 'T' [] _) (ts_type_reference U _) _)]) (formal_parameters [] _) _ (function_body []) "
           "kind=1) <))",
           ""},
          {"a?.b<T>()",
           "(expression_statement (chain_expression (call_expression (member_expression a (identifier_name 'b') "
           "optional) (ts_type_argument_list [(ts_type_reference T _)]) [])))",
           ""},
          {"a?.b<T>.c",
           "(expression_statement (member_expression (ts_instantiation_expression (chain_expression (member_expression "
           "a (identifier_name 'b') optional)) (ts_type_argument_list [(ts_type_reference T _)])) (identifier_name "
           "'c')))",
           "An instantiation expression cannot be followed by a property access [Wrap the instantiation expression in "
           "parentheses] @0-7"},
          {"new C<T>()",
           "(expression_statement (new_expression C (ts_type_argument_list [(ts_type_reference T _)]) []))", ""},
          {"f<T>`x`",
           "(expression_statement (tagged_template_expression f (ts_type_argument_list [(ts_type_reference T _)]) "
           "(template_literal [(template_element 'x' 'x' tail)] [])))",
           ""},
          {"f<<T>(x: T) => T>(g)",
           "(expression_statement (call_expression f (ts_type_argument_list [(ts_function_type (ts_type_parameter_list "
           "[(ts_type_parameter (binding_identifier 'T' [] _) _ _)]) (formal_parameters [(formal_parameter "
           "(binding_identifier 'x' [] (ts_type_annotation (ts_type_reference T _))))] _ kind=3) (ts_type_annotation "
           "(ts_type_reference T _)))]) [g]))",
           ""},
          {"c ? (x): T => x : y",
           "(expression_statement (conditional_expression c (arrow_function _ (formal_parameters [(formal_parameter "
           "(binding_identifier 'x' [] _))] _ kind=2) (ts_type_annotation (ts_type_reference T _)) x expression_body) "
           "y))",
           ""},
          {"c ? (x) : y", "(expression_statement (conditional_expression c x y))", ""},
          {"<any>x", "(expression_statement (ts_type_assertion (ts_any_keyword) x))", ""},
          {"<T>a + b", "(expression_statement (binary_expression (ts_type_assertion (ts_type_reference T _) a) b +))",
           ""},
          {"<T><U>a",
           "(expression_statement (ts_type_assertion (ts_type_reference T _) (ts_type_assertion (ts_type_reference U "
           "_) a)))",
           ""},
          {"<T x", "",
           "Expected '>' to close the type assertion, but found 'x' [Write a type assertion as '<Type>value'] @3-4"},
          {"a!", "(expression_statement (ts_non_null_expression a))", ""},
          {"a!.b!",
           "(expression_statement (ts_non_null_expression (member_expression (ts_non_null_expression a) "
           "(identifier_name 'b'))))",
           ""},
          {"a!!", "(expression_statement (ts_non_null_expression (ts_non_null_expression a)))", ""},
          {"x as T ? a : b",
           "(expression_statement (conditional_expression (ts_as_expression x (ts_type_reference T _)) a b))", ""},
          {"x satisfies T", "(expression_statement (ts_satisfies_expression x (ts_type_reference T _)))", ""},
          // A list that ends inside a longer token splits it; the rest is scanned afresh.
          {"let x: A<B>= y",
           "(variable_declaration [(variable_declarator (binding_identifier 'x' [] (ts_type_annotation "
           "(ts_type_reference A (ts_type_argument_list [(ts_type_reference B _)])))) y)] kind=1)",
           ""},
          {"type F<T>= T",
           "(ts_type_alias_declaration (binding_identifier 'F' [] _) (ts_type_parameter_list [(ts_type_parameter "
           "(binding_identifier 'T' [] _) _ _)]) (ts_type_reference T _))",
           ""},
          {"let x: A<B<C>>= y",
           "(variable_declaration [(variable_declarator (binding_identifier 'x' [] (ts_type_annotation "
           "(ts_type_reference A (ts_type_argument_list [(ts_type_reference B (ts_type_argument_list "
           "[(ts_type_reference C _)]))])))) y)] kind=1)",
           ""},
          {"x = a as A<B>>= c",
           "(expression_statement (assignment_expression x (binary_expression (ts_as_expression a (ts_type_reference A "
           "(ts_type_argument_list [(ts_type_reference B _)]))) c >=) =))",
           ""},
          {"let x: Array<A | B>[] = y",
           "(variable_declaration [(variable_declarator (binding_identifier 'x' [] (ts_type_annotation (ts_array_type "
           "(ts_type_reference Array (ts_type_argument_list [(ts_union_type [(ts_type_reference A _) "
           "(ts_type_reference B _)])]))))) y)] kind=1)",
           ""},
      },
      kTypeScript);
}

// A type parser that reports a token that is no name leaves a closing token
// to its owner, so the statements after it survive.
TEST(TypeScriptTypes, ClosingTokensAreNotTakenAsNames) {
  // Both cases are wrapped in a block. If the type parser took `}` or `)` as a name, the block
  // would swallow `x;`. The `}` in `{ let f: <T, } x;` is 13 characters in, giving @13-14. The `)`
  // after `infer` is at 15 and is reported three times, as the expected text shows.
  expectParseCases(
      {
          {"{ let f: <T, } x;", "(block_statement []) (expression_statement x)",
           "Expected an identifier, but found '}' [Identifiers start with a letter, '_', or '$'] @13-14 | Expected '(' "
           "to start the parameter list, but found '}' @13-14"},
          {"{ let y: (infer) } x;", "(block_statement []) (expression_statement x)",
           "Expected an identifier, but found ')' [Identifiers start with a letter, '_', or '$'] @15-16 | Expected a "
           "type, but found ')' @15-16 | Expected a type, but found ')' @15-16"},
      },
      kTypeScript);
}

/// A Parser over `source` at its first token, with tokens and comments
/// collected.
struct Started {
  // The parser under test; tests read its stores and call internal parse functions on it directly.
  Parser p;
  // Unlike parseProgram, this stops after the first token, so a test can call a single parse
  // function at the source's start.
  explicit Started(std::string_view source) {
    ParseOptions options;
    options.language = Language::ts;
    // Both settings fill the stores the trace tests compare: p.tokens grows by one per scanned
    // token, and p.lexer.comments gets each comment.
    options.collect_tokens = 1;
    options.comment_mode = CommentMode::collect;
    // The source length is narrowed to uint32_t here and again on the next line.
    initParser(p, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), options);
    startLexer(p, findHashbang(source.data(), static_cast<uint32_t>(source.size())));
    // ok is true only when the first token reads without an error code, and each test asserts ok
    // before touching p.
    ok = readFirstToken(p) == ErrorCode::none;
  }
  // Releases the tree's arena that initParser filled, so nodes from a test's calls are freed with
  // the fixture.
  ~Started() { p.tree.arena.release(); }
  // Stays false unless the constructor's first-token read succeeds.
  bool ok = false;
};

// The lookahead for a function type parses a destructuring parameter on
// trial; whatever it answers, nothing of the trial remains. A literal that
// is no binding pattern (`[(a)]`, `[1n]`) is a parenthesised type, however
// the parenthesis ends.
TEST(TypeScriptTypes, FunctionTypeTrialLeavesNoTrace) {
  // A source placed at its opening `(` or `new`, with the expected answer of the function-type
  // lookahead.
  struct Case {
    std::string_view source;
    // True when the lookahead should read the parenthesis as the start of a function type's
    // parameters.
    bool verdict;
  };
  // The pairs show the rule. A literal that could only be a binding pattern says yes even before
  // `=>` is checked, as in `({ a }: T)` or `([a = (b)])`. Anything that could not be a binding
  // pattern says no, even with `=>` after it, as in `({ a: 1 + 2 })` or `([1n])`. `({ a ` has no
  // close and is still answered.
  for (const Case& c : std::vector<Case>{{"({ a }: T) => U", true},
                                         {"([a, /* c */ b]) => U", true},
                                         {"({ a }) | B", false},
                                         {"({ a: 1 + 2 }) => U", false},
                                         {"([(a)]) => U", false},
                                         {"([1n]) => U", false},
                                         {"({ a: (b) }) => U", false},
                                         {"({ a: [b, (c)] }) => U", false},
                                         {"([a = (b)]) => U", true},
                                         {"({ a: b = (c) }) => U", true},
                                         {"({ a = 1 })", false},
                                         {"([a.b])", false},
                                         {"({ a ", false}}) {
    // Each case gets a fresh Parser, so counts never carry over between cases.
    Started s(c.source);
    ASSERT_TRUE(s.ok) << c.source;
    const Parser& p = s.p;
    // A snapshot of every store a trial could change: nodes, extra data, diagnostics, tokens,
    // comments and the lexer's position.
    uint32_t nodes = p.tree.nodes.count, extra = p.tree.extra.length, diagnostics = p.diagnostics.length,
             tokens = p.tokens.length, comments = p.lexer.comments.length, position = p.lexer.position;
    // Taken by value so the start and kind can be compared after the trial.
    Token before = p.current;
    // The trial may parse a whole destructuring pattern, adding nodes, tokens and comments that
    // must all be rolled back before it answers.
    NodeResult verdict = isFunctionOrConstructorTypeStart(s.p);
    // The lookahead must give a result in every case, including the unterminated `({ a `.
    ASSERT_TRUE(verdict.present()) << c.source;
    // The answer is read from the low bit of the returned index.
    EXPECT_EQ((verdict.index() & 1) != 0, c.verdict) << c.source;
    // Each store is compared separately, so a failure names the one that kept a trace of the
    // trial.
    EXPECT_EQ(p.tree.nodes.count, nodes) << c.source;
    EXPECT_EQ(p.tree.extra.length, extra) << c.source;
    EXPECT_EQ(p.diagnostics.length, diagnostics) << c.source;
    EXPECT_EQ(p.tokens.length, tokens) << c.source;
    EXPECT_EQ(p.lexer.comments.length, comments) << c.source;
    EXPECT_EQ(p.lexer.position, position) << c.source;
    // The current token must be the one the trial started at, checked by its start and its kind.
    EXPECT_EQ(p.current.start, before.start) << c.source;
    EXPECT_EQ(p.current.kind, before.kind) << c.source;
  }
}

// A name the literal's own reading refuses leaves it a pattern, so the `(`
// still opens parameters, which report the name once.
TEST(TypeScriptTypes, RefusedNamesInATrialPatternStayParameters) {
  // The case runs as a module, where `await` is a reserved word. The expected result is still a
  // function type whose parameter is an object pattern binding `await`, and the expected
  // diagnostics are empty.
  expectParseCases({{"let x: ({ await }) => void;",
                     "(variable_declaration [(variable_declarator (binding_identifier 'x' [] (ts_type_annotation "
                     "(ts_function_type _ (formal_parameters [(formal_parameter (object_pattern [] [(binding_property "
                     "(identifier_name 'await') (binding_identifier 'await' [] _) shorthand)] _ _))] _ kind=3) "
                     "(ts_type_annotation (ts_void_keyword))))) _)] kind=1)",
                     ""}},
                   CaseOptions{SourceType::module, Language::ts});
}

// A failed type argument attempt after an expression leaves the counts of a
// source without one, and is not made twice at the same `<`.
TEST(TypeScriptExpressions, FailedAttemptLeavesNoTrace) {
  // Two sources per case, the second made by replacing each `<` of the first with `+`.
  struct Case {
    std::string_view attempted;
    std::string_view reference;
  };
  // Each reference keeps the attempted source's number of tokens and its comments, so equal counts
  // after parsing show that the failed attempt left behind no node, diagnostic, collected token or
  // comment beyond what an ordinary operator leaves.
  for (const Case& c : std::vector<Case>{{"a < b > c; // x", "a + b > c; // x"},
                                         {"x < 1 + /* c */ 2", "x + 1 + /* c */ 2"},
                                         {"a < b<c> > d", "a + b+c+ > d"},
                                         {"a < (b) >= c", "a + (b) >= c"}}) {
    // Both parsers collect tokens and comments through Started, so their token and comment stores
    // can be compared.
    Started attempted(c.attempted);
    Started reference(c.reference);
    ASSERT_TRUE(attempted.ok && reference.ok) << c.attempted;
    // Parses the whole source as a program statement list, with no stop token.
    ListResult a = parseStatementList(attempted.p, stop_none, list_program);
    ListResult r = parseStatementList(reference.p, stop_none, list_program);
    // failed() covers a failed parse; diagnostics alone do not trip it, and those are compared on
    // the next lines.
    ASSERT_FALSE(a.failed() || r.failed()) << c.attempted;
    EXPECT_EQ(attempted.p.tree.nodes.count, reference.p.tree.nodes.count) << c.attempted;
    EXPECT_EQ(attempted.p.diagnostics.length, reference.p.diagnostics.length) << c.attempted;
    // A token scanned during the attempt and kept in the store, or scanned again by a second
    // attempt at the same `<`, would raise this count above the reference's.
    EXPECT_EQ(attempted.p.tokens.length, reference.p.tokens.length) << c.attempted;
    EXPECT_EQ(attempted.p.lexer.comments.length, reference.p.lexer.comments.length) << c.attempted;
  }
}

// The road of one annotation: children first, the binding re-appended after
// its annotation, the declarator and declaration last.
TEST(TypeScriptTypes, NodeOrderOfAnAnnotatedBinding) {
  // Uses parseProgram, so the program node and the whole stored order can be checked.
  ParseOptions options;
  options.language = Language::ts;
  // The same source appears in the expression table, where its dump shows only the tree's shape
  // and not its storage order.
  std::string_view source = "let x: Array<A | B>[] = y";
  ParseResult result;
  parseProgram(result, heapAllocator(), source.data(), source.size(), options);
  ASSERT_EQ(result.error, ErrorCode::none);
  const Tree& tree = result.tree;
  std::vector<NodeKind> kinds;
  // Nodes are stored in creation order, so index i in kinds is the i-th node made.
  for (uint32_t i = 0; i < tree.nodes.count; ++i) kinds.push_back(tree.nodes.nodes[i].kind);
  // Each node follows its children, except that the binding of `x` comes after its annotation even
  // though `x` comes first in the source, at offset 4.
  std::vector<NodeKind> expected = {
      NodeKind::identifier_reference,   // Array
      NodeKind::identifier_reference,   // A
      NodeKind::ts_type_reference,      //
      NodeKind::identifier_reference,   // B
      NodeKind::ts_type_reference,      //
      NodeKind::ts_union_type,          // A | B
      NodeKind::ts_type_argument_list,  // <A | B>
      NodeKind::ts_type_reference,      // Array<A | B>
      NodeKind::ts_array_type,          // Array<A | B>[]
      NodeKind::ts_type_annotation,     // : Array<A | B>[]
      NodeKind::binding_identifier,     // x, widened over its annotation
      NodeKind::identifier_reference,   // y
      NodeKind::variable_declarator,   NodeKind::variable_declaration, NodeKind::program,
  };
  EXPECT_EQ(kinds, expected);
  // Skipped when the order differs, since the fixed indexes below would then name other nodes.
  if (kinds == expected) {
    // Offsets traced through `let x: Array<A | B>[] = y`: x is at 4, `:` at 5, `<` at 12, `>` at
    // 18, and `]` at 20. So the binding at index 10 is widened to 4-21, the annotation at index 9
    // starts at the colon (5), the array type at index 8 ends after `]` (21), and the argument
    // list at index 6 covers 12-19.
    EXPECT_EQ(tree.nodes.spans[10].start, 4u);
    EXPECT_EQ(tree.nodes.spans[10].end, 21u);
    EXPECT_EQ(tree.nodes.spans[9].start, 5u);
    EXPECT_EQ(tree.nodes.spans[8].end, 21u);
    EXPECT_EQ(tree.nodes.spans[6].start, 12u);
    EXPECT_EQ(tree.nodes.spans[6].end, 19u);
  }
  // The tree from parseProgram belongs to the result and is released by hand.
  releaseTree(result.tree);
}

// Joins terms named a0, a1, … with op between them, each surrounded by single spaces. For example,
// chainOf(3, "<") gives "a0 < a1 < a2". A terms of 0 or 1 gives just "a0", since the loop never
// runs.
std::string chainOf(uint32_t terms, std::string_view op) {
  std::string source = "a0";
  // Starts at 1 because a0 is already in the string.
  for (uint32_t i = 1; i < terms; ++i) {
    source += ' ';
    source += op;
    source += " a" + std::to_string(i);
  }
  return source;
}

// Every `<` of a long chain opens an attempt at type arguments nested in the
// one before; reaching the nesting limit there fails the attempt, not the
// parse.
TEST(TypeScriptExpressions, LongLessThanChainParsesAsBinaryExpressions) {
  // Ten thousand terms give 9999 `<` operators.
  std::string source = chainOf(10000, "<");
  ParseOptions options;
  options.language = Language::ts;
  ParseResult result;
  parseProgram(result, heapAllocator(), source.data(), source.size(), options);
  // Even this long chain must end without a hard error code.
  ASSERT_EQ(result.error, ErrorCode::none);
  const Tree& tree = result.tree;
  // A depth limit reached inside an attempt must leave no "nested too deeply" report, or any other
  // diagnostic.
  EXPECT_EQ(tree.diagnostics.length, 0u);
  uint32_t binary = 0;
  // Every node is checked: a type argument list anywhere would mean some attempt was kept.
  for (uint32_t i = 0; i < tree.nodes.count; ++i) {
    if (tree.nodes.nodes[i].kind == NodeKind::binary_expression) ++binary;
    EXPECT_NE(tree.nodes.nodes[i].kind, NodeKind::ts_type_argument_list);
  }
  // One binary expression per `<`, 10000 − 1.
  EXPECT_EQ(binary, 9999u);
  releaseTree(result.tree);
}

// Writes open 300 times, then middle, then close 300 times, after `let x: `. For example,
// nested("{ a: ", "T", " }") gives an object type 300 levels deep. An empty close fits forms that
// nest to the right, such as a function's return type or a conditional's false branch.
std::string nested(std::string_view open, std::string_view middle, std::string_view close) {
  std::string source = "let x: ";
  for (int i = 0; i < 300; ++i) source += open;
  source += middle;
  for (int i = 0; i < 300; ++i) source += close;
  return source;
}

// Genuine nesting beyond the limit is still the parse's one diagnostic,
// also when it is met inside an attempt first.
TEST(TypeScriptExpressions, GenuineDeepNestingIsStillReported) {
  // Six forms nested 300 deep: parentheses, a tuple inside expression type arguments (where the
  // `<` attempt meets the limit first), object types, destructured function types, infer
  // constraints in a conditional, and false branches. Only the second source has no `let x:`
  // prefix, since it is an expression.
  for (const std::string& source :
       {"let x: " + std::string(300, '(') + "T" + std::string(300, ')'),
        "f<" + std::string(300, '[') + std::string(300, ']') + ">(x)", nested("{ a: ", "T", " }"),
        nested("({ a }) => ", "T", ""), nested("T extends (infer U extends ", "D", " ? 1 : 0)"),
        nested("A extends B ? C : ", "D", "")}) {
    // parseCase gives back the diagnostics as one text, searched below.
    testing::ParsedCase parsed = testing::parseCase(source, kTypeScript);
    // The failure message shows the first 12 characters of the source, enough to tell the six
    // forms apart.
    EXPECT_NE(parsed.diagnostics.find("nested too deeply"), std::string::npos)
        << source.substr(0, 12) << ": " << parsed.diagnostics;
  }
}

// Constructor parameters with accessibility, override and readonly become
// parameter properties.
TEST(TypeScriptTypes, ParameterProperties) {
  // The fixture starts at `(`, where parseFormalParameters expects to begin. Four parameters carry
  // modifiers in different mixes, and `e` has none.
  Started s("(private readonly a: T, override b, public c?, protected override readonly d = 1, e)");
  ASSERT_TRUE(s.ok);
  // Parsed as method parameters, the kind whose modifiers the dump shows turning into parameter
  // properties.
  NodeResult list = parseFormalParameters(s.p, FormalParametersKind::method_params, 1);
  ASSERT_TRUE(list.present());
  // No modifier combination here is reported, including `protected override readonly` with a
  // default.
  EXPECT_EQ(s.p.diagnostics.length, 0u);
  // The dump shows the list by the index it returned.
  std::string dump = testing::dumpNode(s.p.tree, list.index());
  // Each modified parameter becomes a ts_parameter_property around its binding or assignment
  // pattern, with modifier flags after it. The unmodified `e` stays a plain formal_parameter, and
  // `c?` keeps optional on its binding.
  EXPECT_EQ(dump,
            "(formal_parameters [(ts_parameter_property [] (binding_identifier 'a' [] (ts_type_annotation "
            "(ts_type_reference T _))) readonly access=2) (ts_parameter_property [] (binding_identifier 'b' [] _) "
            "override) (ts_parameter_property [] (binding_identifier 'c' [] _ optional) access=1) "
            "(ts_parameter_property [] (assignment_pattern [] (binding_identifier 'd' [] _) _ 1) override readonly "
            "access=3) (formal_parameter (binding_identifier 'e' [] _))] _ kind=1)");
}

// Most forms at once, repeated so that the node store, the extra data, the
// scratch stacks and the speculation memo all grow.
const std::string kRichSource =
    "type_ as Partial<Record<keyof T, readonly [first: A, second?: B, ...rest: C[]]>>;\n"
    "let handlers: { [K in keyof Events as `on${Capitalize<K & string>}`]?: (event: Events[K]) => void } = {};\n"
    "let pick: <T, K extends keyof T>(obj: T, ...keys: K[]) => Pick<T, K>;\n"
    "let cond: T extends (infer U)[] ? U : T extends Promise<infer V extends object> ? V : never;\n"
    "function isString(x: unknown): x is string { return typeof x === \"string\"; }\n"
    "let map = new Map<string, Array<number | undefined>>();\n"
    "let value = f<number>(1) as unknown as string satisfies string;\n"
    "let obj: { readonly a: string; b?: number; m<T>(x: T): T; new (x: number): Obj; (y: string): void; get z(): "
    "number };\n"
    "let tup: [string, number?, ...boolean[]] = [\"a\"];\n"
    "let ctor: abstract new (...args: any[]) => object;\n"
    "let q: typeof import(\"./mod\").default<string>;\n"
    "let nn = maybe!.value!;\n"
    "let lit: -1 | 0x10 | 1n | \"s\" | `t` | true | null | undefined;\n"
    "let u: | A | B & C;\n"
    "const id = <T,>(x: T): T => x;\n"
    "for (const x of <Array<number>>list) {}\n";

// Repeats kRichSource copies times, end to end. Each copy ends with a newline, so the copies stay
// separate statements, and a copies of zero or less gives "". Forty copies are used under failing
// allocations so the stores grow several times.
std::string richSource(int copies) {
  std::string source;
  for (int i = 0; i < copies; ++i) source += kRichSource;
  return source;
}

// One copy is the baseline: it must parse with no error code and no diagnostic at all.
TEST(TypeScriptTypes, ARichSourceParsesCleanly) {
  testing::ParsedCase parsed = testing::parseCase(richSource(1), kTypeScript);
  EXPECT_EQ(parsed.error, ErrorCode::none);
  EXPECT_EQ(parsed.diagnostics, "");
  // The statements dump must not contain the words "Not supported" anywhere.
  EXPECT_EQ(parsed.statements.find("Not supported"), std::string::npos);
}

// Cut short or missing a character anywhere, the source still gives a
// result: diagnostics, never a failure, and the statements after a broken
// type are still read.
TEST(TypeScriptTypes, DamagedSourcesStillParse) {
  // One copy of the rich source; every damaged variant is derived from it.
  const std::string& source = kRichSource;
  // Visits every offset once; stopping below size means the undamaged whole is never among the
  // variants.
  for (size_t i = 0; i < source.size(); ++i) {
    // Two variants per offset: the text cut short before offset i, and the text with only
    // character i removed. At i = 0 these are the empty source and the source without its first
    // character.
    for (const std::string& damaged : {source.substr(0, i), source.substr(0, i) + source.substr(i + 1)}) {
      testing::ParsedCase parsed = testing::parseCase(damaged, kTypeScript);
      // Only the error code is checked; a damaged source may produce any number of diagnostics.
      EXPECT_EQ(parsed.error, ErrorCode::none) << damaged;
    }
  }
}

// Forty copies of the rich source, so many allocations happen under the failing allocator.
TEST(TypeScriptTypes, OutOfMemoryAnywhereEndsTheParse) {
  const std::string source = richSource(40);
  // The lambda returns the parse's error code to failAtEveryAllocation along with a label that
  // names the run.
  testing::failAtEveryAllocation(
      [&source](testing::TestAllocator& alloc) {
        ParseOptions options;
        options.language = Language::ts;
        ParseResult result;
        // The allocator comes from the test allocator, not heapAllocator, so its allocations are
        // the ones made to fail.
        parseProgram(result, alloc.allocator(), source.data(), source.size(), options);
        ErrorCode e = result.error;
        // A run that still succeeds must be as clean as the baseline, with no diagnostics.
        if (e == ErrorCode::none) {
          EXPECT_EQ(result.tree.diagnostics.length, 0u);
          // The tree is released only on the success path; on an error code the code is just
          // returned.
          releaseTree(result.tree);
        }
        return e;
      },
      "rich TypeScript source");
}

}  // namespace
}  // namespace zelk
