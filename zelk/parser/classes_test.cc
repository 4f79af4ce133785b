// Tables for class declarations and expressions, decorated classes and
// every form of class member.
#include <gtest/gtest.h>

#include "zelk/testing/parse_cases.h"

namespace zelk {
namespace {

using testing::CaseOptions;
using testing::expectParseCases;

// Cases are parsed as a module, so by parseClassName's rules `await` cannot name a class. No
// TypeScript paths run here, which is why `readonly x = 1` fails in the Members table but passes
// in the TypeScript one.
constexpr CaseOptions kModule{SourceType::module};
// Adds Language::ts, which turns on the TypeScript-only parts of the class head: leading
// `abstract`/`declare`, type parameters, `implements` clauses and type arguments on the
// superclass. It also gives `implements` its lookahead rule as a class name, so `class implements
// {}` is named while `class implements I {}` is reported as nameless.
constexpr CaseOptions kTypeScript{SourceType::module, Language::ts};

// Each row gives a source, the expected tree and the expected diagnostics. Diagnostics are joined
// by " | ", hints sit in brackets, and spans are written @start-end as character offsets. In
// `class A { @d static {} }` the decorator sits at 10-12, just after the ten characters of `class
// A { `. An empty tree string marks a parse that yields no node.
TEST(Classes, Members) {
  // A member that gives no node ends the whole class.
  expectParseCases(
      {
          {"class A { static {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(static_block [])]))", ""},
          {"class A { static\n{} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(static_block [])]))", ""},
          {"class A { @d static {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(static_block [])]))",
           "Decorators cannot be applied to static blocks [Remove the decorator, or apply it to a method or field "
           "instead] @10-12"},
          {"class A { static { await x; } }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(static_block "
           "[(expression_statement (await_expression x))])]))",
           ""},
          {"class A { static {", "",
           "Expected '}' to close the static block, but found end of file @18-18 | Expected a class member name, but "
           "found end of file [Use an identifier, a string, a number, a private name such as '#name', or a computed "
           "name such as '[key]'] @18-18"},
          {"class A { get\nx() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'x') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) "
           "kind=2)]))",
           ""},
          {"class A { async\nx() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(property_definition [] "
           "(identifier_name 'async') _ _) (method_definition [] (identifier_name 'x') (function _ _ "
           "(formal_parameters [] _ kind=1) _ (function_body []) kind=1) kind=1)]))",
           ""},
          {"class A { static constructor() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'constructor') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) "
           "kind=1 static_)]))",
           ""},
          {"class A { 'constructor'() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "'constructor' (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1))]))",
           ""},
          {"class A { constructor() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'constructor') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) "
           "kind=1))]))",
           ""},
          {"class A { ['constructor']() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "'constructor' (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) kind=1 "
           "computed)]))",
           ""},
          {"class A { get constructor() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'constructor') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) "
           "kind=2)]))",
           "Class constructor may not be an accessor [Remove the 'get' or 'set' keyword] @14-25"},
          {"class A { #constructor() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(private_identifier 'constructor') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) "
           "kind=1) kind=1)]))",
           "Classes may not have a private member named '#constructor' [Rename the private member] @10-22"},
          {"class A { constructor = 1 }", "",
           "Classes may not have a field named 'constructor' [Rename the field] @10-21"},
          {"class A { x = 1 y = 2 }", "", "Expected ';' after the class field, but found 'y' @16-17"},
          {"class A { x = 1\ny = 2 }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(property_definition [] "
           "(identifier_name 'x') _ 1) (property_definition [] (identifier_name 'y') _ 2)]))",
           ""},
          {"class A { ; ; }", "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body []))", ""},
          {"class A { static() {} static static() {} get() {} set = 1 }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'static') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) "
           "kind=1) (method_definition [] (identifier_name 'static') (function _ _ (formal_parameters [] _ kind=1) _ "
           "(function_body []) kind=1) kind=1 static_) (method_definition [] (identifier_name 'get') (function _ _ "
           "(formal_parameters [] _ kind=1) _ (function_body []) kind=1) kind=1) (property_definition [] "
           "(identifier_name 'set') _ 1)]))",
           ""},
          {"class A { async *m() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'm') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1 generator "
           "async) kind=1)]))",
           ""},
          {"class A { get *m() {} }", "", "Expected ';' after the class field, but found '*' @14-15"},
          {"class A { accessor static x }", "", "Expected ';' after the class field, but found 'x' @26-27"},
          {"class A { st\\u0061tic x }", "", "Expected ';' after the class field, but found 'x' @22-23"},
          {"class A { ( }", "",
           "Expected a class member name, but found '(' [Use an identifier, a string, a number, a private name such as "
           "'#name', or a computed name such as '[key]'] @10-11"},
          {"class A { m() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'm') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) "
           "kind=1)]))",
           ""},
          {"class A { get x(a) {} set x() {} set y(...a) {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'x') (function _ _ (formal_parameters [(formal_parameter (binding_identifier 'a' [] _))] "
           "_ kind=1) _ (function_body []) kind=1) kind=2) (method_definition [] (identifier_name 'x') (function _ _ "
           "(formal_parameters [] _ kind=1) _ (function_body []) kind=1) kind=3) (method_definition [] "
           "(identifier_name 'y') (function _ _ (formal_parameters [] (rest_element [] (binding_identifier 'a' [] _) "
           "_) kind=1) _ (function_body []) kind=1) kind=3)]))",
           "A 'get' accessor cannot have parameters [Remove the parameters] @15-18 | A 'set' accessor must have "
           "exactly one parameter [Declare one parameter for the assigned value] @27-29 | A 'set' accessor must have "
           "exactly one parameter [Declare one parameter for the assigned value] @38-44"},
          {"class A { async *gen() { yield await 1 } }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'gen') (function _ _ (formal_parameters [] _ kind=1) _ (function_body "
           "[(expression_statement (yield_expression (await_expression 1)))]) kind=1 generator async) kind=1)]))",
           ""},
          {"class A { m(); }", "", "Expected '{' to start the method body, but found ';' @13-14"},
          {"class A { static prototype = 1 }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(property_definition [] "
           "(identifier_name 'prototype') _ 1 static_)]))",
           "Classes may not have a static property named 'prototype' [Rename the property, or remove 'static'] @17-26"},
          {"class A { static prototype() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'prototype') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) "
           "kind=1 static_)]))",
           "Classes may not have a static property named 'prototype' [Rename the property, or remove 'static'] @17-26"},
          {"class A { static constructor = 1 }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(property_definition [] "
           "(identifier_name 'constructor') _ 1 static_)]))",
           "Classes may not have a static field named 'constructor' [Rename the field] @17-28"},
          {"class A { accessor m() {} }", "",
           "'accessor' modifier can only appear on a property declaration [Remove 'accessor', or remove the parameter "
           "list] @20-21"},
          {"class A { get x; }", "", "Expected '(' to start the accessor parameters, but found ';' @15-16"},
          {"class A { @dec [k]() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [(decorator "
           "dec)] k (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) kind=1 computed)]))",
           ""},
          {"class A { readonly x = 1 }", "", "Expected ';' after the class field, but found 'x' @19-20"},
          {"class A { x }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(property_definition [] "
           "(identifier_name 'x') _ _)]))",
           ""},
      },
      kModule);
}

// Covers the class head and decorator entry points. The class_definition fields print in the order
// parseClass emits them: decorators, name, type parameters, superclass, superclass type arguments,
// implements list, body, then flags. So `class A extends B {}` prints `[] (binding_identifier 'A'
// [] _) _ B _ [] (class_body [])`, and `(class {})` ends with the `expression` flag.
TEST(Classes, HeadsAndDecorators) {
  // The rows reach every exit from the class head. A nameless declaration and an unclosed body
  // each yield no node. `if (x) class A {}` still yields a node but reports 7-14. Decorators on
  // both sides of `export` are merged, and the later one is reported at 10-12.
  expectParseCases(
      {
          {"class {}", "",
           "A class declaration without the 'default' modifier must have a name [Add a name after 'class'] @6-7"},
          {"(class {})", "(expression_statement (class_definition [] _ _ _ _ [] (class_body []) expression))", ""},
          {"let C = class A {}",
           "(variable_declaration [(variable_declarator (binding_identifier 'C' [] _) (class_definition [] "
           "(binding_identifier 'A' [] _) _ _ _ [] (class_body []) expression))] kind=1)",
           ""},
          {"if (x) class A {}",
           "(if_statement x (class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [])) _)",
           "Classes can only be declared at the top level or inside a block [Wrap the declaration in a block] @7-14"},
          {"class A extends B {}", "(class_definition [] (binding_identifier 'A' [] _) _ B _ [] (class_body []))", ""},
          {"class A extends B.c(d) { #x = 1; static #y() {} 1 = 2; \"s\" = 3; [k] = 4 }",
           "(class_definition [] (binding_identifier 'A' [] _) _ (call_expression (member_expression B "
           "(identifier_name 'c')) _ [d]) _ [] (class_body [(property_definition [] (private_identifier 'x') _ 1) "
           "(method_definition [] (private_identifier 'y') (function _ _ (formal_parameters [] _ kind=1) _ "
           "(function_body []) kind=1) kind=1 static_) (property_definition [] 1 _ 2) (property_definition [] \"s\" _ "
           "3) (property_definition [] k _ 4 computed)]))",
           ""},
          {"@a @b.c @d() class C {}",
           "(class_definition [(decorator a) (decorator (member_expression b (identifier_name 'c'))) (decorator "
           "(call_expression d _ []))] (binding_identifier 'C' [] _) _ _ _ [] (class_body []))",
           ""},
          {"@d export @e class A {}",
           "(export_named_declaration (class_definition [(decorator d) (decorator e)] (binding_identifier 'A' [] _) _ "
           "_ _ [] (class_body [])) [] _ [])",
           "Decorators may not appear after 'export' or 'export default' if they also appear before 'export' [Keep the "
           "decorators on one side of 'export'] @10-12"},
          {"@d export default class {}",
           "(export_default_declaration (class_definition [(decorator d)] _ _ _ _ [] (class_body [])))", ""},
          {"@d export function f() {}", "", "Expected 'class' after the decorators, but found 'function' @10-18"},
          {"class A { get #x() {} set #x(v) {} static async *#m() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(private_identifier 'x') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) "
           "kind=2) (method_definition [] (private_identifier 'x') (function _ _ (formal_parameters [(formal_parameter "
           "(binding_identifier 'v' [] _))] _ kind=1) _ (function_body []) kind=1) kind=3) (method_definition [] "
           "(private_identifier 'm') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1 "
           "generator async) kind=1 static_)]))",
           ""},
          {"class A { 'a'() {} 1() {} [a + b]() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] 'a' "
           "(function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) kind=1) (method_definition [] 1 "
           "(function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) kind=1) (method_definition [] "
           "(binary_expression a b +) (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) "
           "kind=1 computed)]))",
           ""},
          // A body that never closes is reported, whatever its last member.
          {"class A { m() {}", "",
           "Expected '}' to close the class body, but found end of file [Check that every '{' in the class has a "
           "matching '}'] @16-16"},
          {"class A { x = 1;\n", "",
           "Expected '}' to close the class body, but found end of file [Check that every '{' in the class has a "
           "matching '}'] @17-17"},
          {"class A {", "",
           "Expected '}' to close the class body, but found end of file [Check that every '{' in the class has a "
           "matching '}'] @9-9"},
          {"class A x", "", "Expected '{' to start the class body, but found 'x' @8-9"},
      },
      kModule);
}

// Runs the TypeScript cases. In `class A<T> extends B<T> implements C, D.E<F> {}`, the
// instantiation `B<T>` is split into superclass `B` and its own argument list, and each implements
// clause keeps its optional type arguments. The last case's flags show `abstract` after `export`.
TEST(Classes, TypeScriptMembers) {
  // Most rows build a node while still reporting, such as abstract members with bodies or optional
  // accessors, because member checks report without ending the class. Rows with an empty tree are
  // those where a member yields no node, such as `m(): void x`, which ends the whole class.
  expectParseCases(
      {
          {"class A { public public x; private public y }", "",
           "Expected ';' after the class field, but found 'x' @24-25"},
          {"class implements {}",
           "(class_definition [] (binding_identifier 'implements' [] _) _ _ _ [] (class_body []))", ""},
          {"class A { readonly x = 1 }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(property_definition [] "
           "(identifier_name 'x') _ 1 readonly)]))",
           ""},
          {"class A { y!; z! = 1; w? = 2 }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(property_definition [] "
           "(identifier_name 'y') _ _ definite) (property_definition [] (identifier_name 'z') _ 1 definite) "
           "(property_definition [] (identifier_name 'w') _ 2 optional)]))",
           "Declarations with definite assignment assertions must also have type annotations [Add a type annotation, "
           "such as 'x!: string'] @10-11 | Declarations with initializers cannot also have definite assignment "
           "assertions [Remove the '!', since the initializer already assigns a value] @14-15"},
          {"class A { abstract x = 1; abstract m() {} abstract get g() {} abstract ['a' + b] = 1 }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(property_definition [] "
           "(identifier_name 'x') _ 1 abstract) (method_definition [] (identifier_name 'm') (function _ _ "
           "(formal_parameters [] _ kind=1) _ (function_body []) kind=1) kind=1 abstract) (method_definition [] "
           "(identifier_name 'g') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) kind=2 "
           "abstract) (property_definition [] (binary_expression 'a' b +) _ 1 computed abstract)]))",
           "Property 'x' cannot have an initializer because it is marked abstract [Remove the initializer, or remove "
           "the 'abstract' modifier] @23-24 | Method 'm' cannot have an implementation because it is marked abstract "
           "[Remove the body, or remove the 'abstract' modifier] @39-41 | An abstract accessor cannot have an "
           "implementation [Remove the body, or remove the 'abstract' modifier] @59-61 | Property ''a' + b' cannot "
           "have an initializer because it is marked abstract [Remove the initializer, or remove the 'abstract' "
           "modifier] @83-84"},
          {"class A { declare m() {} readonly n() {} static prototype() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'm') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) kind=1) "
           "(method_definition [] (identifier_name 'n') (function _ _ (formal_parameters [] _ kind=1) _ (function_body "
           "[]) kind=1) kind=1) (method_definition [] (identifier_name 'prototype') (function _ _ (formal_parameters "
           "[] _ kind=1) _ (function_body []) kind=1) kind=1 static_)]))",
           "'declare' modifier can only appear on a property declaration [Remove 'declare'] @18-19 | 'readonly' "
           "modifier can only appear on a property declaration or index signature [Remove 'readonly'] @34-35 | Classes "
           "may not have a static property named 'prototype' [Rename the property, or remove 'static'] @48-57"},
          {"class A { abstract constructor() {} async constructor() {} *constructor() {} get *g() {} }", "",
           "'abstract' modifier cannot appear on a constructor declaration [Remove 'abstract'] @19-30 | 'async' "
           "modifier cannot appear on a constructor declaration [Remove 'async'] @42-53 | Class constructor may not be "
           "a generator [Remove the '*'] @60-71 | Expected ';' after the class field, but found '*' @81-82"},
          {"class A { private x = 1; protected static y; public static override readonly z }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(property_definition [] "
           "(identifier_name 'x') _ 1 access=2) (property_definition [] (identifier_name 'y') _ _ static_ access=3) "
           "(property_definition [] (identifier_name 'z') _ _ static_ override readonly access=1)]))",
           ""},
          {"class A { constructor(private x) {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'constructor') (function _ _ (formal_parameters [(ts_parameter_property [] "
           "(binding_identifier 'x' [] _) access=2)] _ kind=1) _ (function_body []) kind=1))]))",
           ""},
          {"class A { m(private x) {} }", "", "Expected ')' to close the parameter list, but found 'x' @20-21"},
          {"class implements I {}", "",
           "A class declaration without the 'default' modifier must have a name [Add a name after 'class'] @6-16"},
          {"@d export abstract class A {}",
           "(export_named_declaration (class_definition [(decorator d)] (binding_identifier 'A' [] _) _ _ _ [] "
           "(class_body []) abstract) [] _ [])",
           ""},
          {"class A { m(): void; n(): void\n o() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'm') (function _ _ (formal_parameters [] _ kind=1) (ts_type_annotation (ts_void_keyword)) "
           "_ kind=3) kind=1) (method_definition [] (identifier_name 'n') (function _ _ (formal_parameters [] _ "
           "kind=1) (ts_type_annotation (ts_void_keyword)) _ kind=3) kind=1) (method_definition [] (identifier_name "
           "'o') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) kind=1)]))",
           ""},
          {"class A { m(): void x }", "",
           "Expected ';' after the statement, but found 'x' [Add ';' or a line break before it] @20-21"},
          {"class A { x!: number; }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(property_definition [] "
           "(identifier_name 'x') (ts_type_annotation (ts_number_keyword)) _ definite)]))",
           ""},
          // TypeScript reads a static method so named as the constructor.
          {"class A { static constructor() {} static ['constructor']() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'constructor') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) "
           "kind=1) kind=1 static_) (method_definition [] 'constructor' (function _ _ (formal_parameters [] _ "
           "kind=1) _ (function_body []) kind=1) kind=1 computed static_)]))",
           "'static' modifier cannot appear on a constructor declaration [Remove 'static'] @17-28"},
          {"class A { [key: string]: number; static readonly [k: string]: T }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(ts_index_signature "
           "[(binding_identifier 'key' [] (ts_type_annotation (ts_string_keyword)))] (ts_type_annotation "
           "(ts_number_keyword))) (ts_index_signature [(binding_identifier 'k' [] (ts_type_annotation "
           "(ts_string_keyword)))] (ts_type_annotation (ts_type_reference T _)) readonly static_)]))",
           ""},
          {"class A { async [k: string]: T }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(ts_index_signature "
           "[(binding_identifier 'k' [] (ts_type_annotation (ts_string_keyword)))] (ts_type_annotation "
           "(ts_type_reference T _)))]))",
           "Index signatures only accept 'readonly', 'static', and accessibility modifiers @10-17"},
          {"@d class A { @e [k: string]: T }",
           "(class_definition [(decorator d)] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(ts_index_signature "
           "[(binding_identifier 'k' [] (ts_type_annotation (ts_string_keyword)))] (ts_type_annotation "
           "(ts_type_reference T _)))]))",
           "Decorators cannot be applied to index signatures [Remove the decorator] @13-15"},
          {"class A<T> extends B<T> implements C, D.E<F> {}",
           "(class_definition [] (binding_identifier 'A' [] _) (ts_type_parameter_list [(ts_type_parameter "
           "(binding_identifier 'T' [] _) _ _)]) B (ts_type_argument_list [(ts_type_reference T _)]) "
           "[(ts_class_implements C _) (ts_class_implements (member_expression D (identifier_name 'E')) "
           "(ts_type_argument_list [(ts_type_reference F _)]))] (class_body []))",
           ""},
          {"class A extends f<T>() {}",
           "(class_definition [] (binding_identifier 'A' [] _) _ (call_expression f (ts_type_argument_list "
           "[(ts_type_reference T _)]) []) _ [] (class_body []))",
           ""},
          {"class A { constructor<T>() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'constructor') (function _ (ts_type_parameter_list [(ts_type_parameter "
           "(binding_identifier 'T' [] _) _ _)]) (formal_parameters [] _ kind=1) _ (function_body []) kind=1))]))",
           "Type parameters cannot appear on a constructor declaration [Declare the type parameters on the class "
           "instead] @21-24"},
          {"class A { get x(this: T) {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'x') (function _ _ (formal_parameters [(formal_parameter (ts_this_parameter "
           "(ts_type_annotation (ts_type_reference T _))))] _ kind=1) _ (function_body []) kind=1) kind=2)]))",
           ""},
          {"class A { m?(): void }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'm') (function _ _ (formal_parameters [] _ kind=1) (ts_type_annotation (ts_void_keyword)) "
           "_ kind=3) kind=1 optional)]))",
           ""},
          {"class A { get x?() {} set y?(v) {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'x') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) kind=2 "
           "optional) (method_definition [] (identifier_name 'y') (function _ _ (formal_parameters [(formal_parameter "
           "(binding_identifier 'v' [] _))] _ kind=1) _ (function_body []) kind=1) kind=3 optional)]))",
           "An accessor cannot be optional [Remove the '?'] @15-16 | An accessor cannot be optional [Remove the '?'] "
           "@27-28"},
          {"class A { m!() {} }",
           "(class_definition [] (binding_identifier 'A' [] _) _ _ _ [] (class_body [(method_definition [] "
           "(identifier_name 'm') (function _ _ (formal_parameters [] _ kind=1) _ (function_body []) kind=1) "
           "kind=1)]))",
           "A method cannot have a definite assignment assertion [Remove the '!'] @10-11"},
      },
      kTypeScript);
}

}  // namespace
}  // namespace zelk
