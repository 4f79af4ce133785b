// The early errors, as tables of (source -> diagnostics with hints and
// labels); each case runs through the walk of "parse" (nothing recorded), the
// walk of "analyze" and the explicit-stack walk alone, which must agree.
#include <gtest/gtest.h>

#include "zelk/testing/check_cases.h"

namespace zelk {
namespace {

using testing::CaseOptions;
using testing::expectEarlyErrors;

// kScript value-initializes every field. The cases run under it behave as sloppy script: 'with (a)
// {}' passes and 'import.meta' is rejected. Each constant below pairs a SourceType with a
// Language, and the tables pick one per call to expectEarlyErrors.
const CaseOptions kScript{};
// Module source is strict from its first byte. Cases under kModule report strict-only errors with
// no directive, such as 'with (a) {}' at @0-11, and they accept 'import.meta'.
const CaseOptions kModule{SourceType::module, Language::js};
// CommonJS source is sloppy here, like a script, so 'with' passes. It still rejects 'import.meta',
// and it accepts a top-level 'new.target' that script and module both reject.
const CaseOptions kCommonJs{SourceType::commonjs, Language::js};
// TypeScript in a script is not strict by itself. Reserved words such as 'static' in overload
// parameters or type queries pass unless a "use strict" directive comes first.
const CaseOptions kTypeScript{SourceType::script, Language::ts};
// TypeScript module source is strict, so type positions are checked too. For example, a string
// literal type holding an octal escape and 'typeof static' in a type are reported here.
const CaseOptions kTypeScriptModule{SourceType::module, Language::ts};
// JSX module source is used only by the attribute-string case further down, whose backslashes are
// not reported.
const CaseOptions kJsxModule{SourceType::module, Language::jsx};
// Declaration files (dts) take the module source type. Their cases show which strict-mode bindings
// stay errors in ambient code and which words are left alone.
const CaseOptions kDeclarationModule{SourceType::module, Language::dts};
// This adds a third, boolean option set to true. Only the parenthesized-target case uses it, and
// its expected spans place the name inside the parentheses for plain and compound assignment.
const CaseOptions kModuleKeepingParentheses{SourceType::module, Language::js, true};

// Each case pairs a source with the diagnostics expected. In those strings, entries are joined by
// " | ", a hint sits in brackets, the half-open byte span follows '@' and labels sit in braces. An
// empty string expects nothing. For example, "with (a) {}" is 11 bytes, so a module reports it
// @0-11.
TEST(EarlyErrors, WithAndStrictCode) {
  // Strict code is the strict flag of the current scope: a module, a class, a function
  // whose body says "use strict", or what follows the directive at the top of a script.
  expectEarlyErrors(
      {
          {"with (a) {}", ""},
          {"\"use\\u0020strict\"; with (a) {}", ""},
          {"function f() { with (a) {} } \"use strict\";", ""},
          {"class A { m() { with (a) {} } }", "'with' statements are not allowed in strict mode @16-27"},
          {"function f() { \"use strict\"; with (a) {} }", "'with' statements are not allowed in strict mode @29-40"},
          {"\"use strict\"; with (a) {}", "'with' statements are not allowed in strict mode @14-25"},
          {"function f(eval) { \"use strict\"; }",
           "'eval' cannot be used as a binding identifier in strict mode @11-15"},
          {"(function eval() { \"use strict\"; })",
           "'eval' cannot be used as a binding identifier in strict mode @10-14"},
          {"function f() { \"use strict\"; return function g() { 010; }; }",
           "Octal literals are not allowed in strict mode [Use the syntax '0o10'] @51-54"},
      },
      kScript);
  // The same 'with' statement that passes in a script fails in a module without any directive, and
  // the span covers the whole statement, from 'with' to the closing brace.
  expectEarlyErrors(
      {
          {"with (a) {}", "'with' statements are not allowed in strict mode @0-11"},
      },
      kModule);
  // CommonJS keeps the script's sloppy rules, so the 'with' statement raises nothing here.
  expectEarlyErrors(
      {
          {"with (a) {}", ""},
      },
      kCommonJs);
}

// The hint is built from the digits after the first zero: "010" gives '0o10', "0755" gives '0o755'
// and "00" gives '0o0'. A literal holding 8 or 9, such as "09", "08" or "09.5", gets the
// leading-zeros message instead. "0.08" and "1e08" pass because they do not begin with 0 followed
// by a digit.
TEST(EarlyErrors, LegacyOctalLiteralsAndEscapes) {
  // Only strict code, only literals that start with 0 and a digit or hold an escape.
  expectEarlyErrors(
      {
          {"010; 09; 0; 0.5; 0x10; 0755; 00; 09.5; 08; 0.08; 1e08",
           "Octal literals are not allowed in strict mode [Use the syntax '0o10'] @0-3 | Decimals with leading zeros "
           "are not allowed in strict mode [Remove the leading zeros, or use a '0o', '0x', or '0b' prefix] @5-7 | "
           "Octal literals are not allowed in strict mode [Use the syntax '0o755'] @23-27 | Octal literals are not "
           "allowed in strict mode [Use the syntax '0o0'] @29-31 | Decimals with leading zeros are not allowed in "
           "strict mode [Remove the leading zeros, or use a '0o', '0x', or '0b' prefix] @33-37 | Decimals with leading "
           "zeros are not allowed in strict mode [Remove the leading zeros, or use a '0o', '0x', or '0b' prefix] "
           "@39-41"},
          {"\"\\07\"; \"\\1\"; \"\\8\"; \"\\0\"; \"\\x07\"; \"\\\\1\"; '\\08'; \"a\\\n1\"; \"\\u0041\"; 'plain'",
           "Octal escape sequences are not allowed in strict mode [Use a hexadecimal escape instead, such as '\\x07'] "
           "@0-5 | Octal escape sequences are not allowed in strict mode [Use a hexadecimal escape instead, such as "
           "'\\x07'] @7-11 | Octal escape sequences are not allowed in strict mode [Use a hexadecimal escape instead, "
           "such as '\\x07'] @13-17 | Octal escape sequences are not allowed in strict mode [Use a hexadecimal escape "
           "instead, such as '\\x07'] @40-45"},
      },
      kModule);
  // A string used as a type is scanned like an expression string. Here "let s: " is 7 bytes and
  // the 5-byte literal gives @7-12.
  expectEarlyErrors(
      {
          {"let s: \"\\01\" = x;",
           "Octal escape sequences are not allowed in strict mode [Use a hexadecimal escape instead, such as '\\x07'] "
           "@7-12"},
      },
      kTypeScriptModule);
  // In the script, the first case raises nothing. In the function, "function f() { " (15 bytes)
  // plus the 14-byte directive and space put the escape at 29, giving @29-34.
  expectEarlyErrors(
      {
          {"010; 08; \"\\07\"", ""},
          {"function f() { \"use strict\"; \"\\07\"; }",
           "Octal escape sequences are not allowed in strict mode [Use a hexadecimal escape instead, such as '\\x07'] "
           "@29-34"},
      },
      kScript);
}

TEST(EarlyErrors, OctalEscapesInLongStrings) {
  // Long strings are searched 16 bytes at a time for a backslash before a
  // digit: escapes on either side of a block's edge, and strings whose
  // backslashes stand before digits without an octal escape.
  const std::string octal =
      "Octal escape sequences are not allowed in strict mode [Use a hexadecimal escape instead, such as '\\x07'] @";
  // Wraps a body in double quotes. Since each case puts its string at offset 0, the literal's span
  // is 0 to its length, quotes included.
  auto quoted = [](const std::string& body) { return "\"" + body + "\""; };
  // Builds the expected message for a string spanning the whole literal. For example, with before
  // = 14 the literal is 1 + 14 + 2 + 20 + 1 = 38 bytes, so the expectation ends "@0-38".
  auto error = [&](size_t length) { return octal + "0-" + std::to_string(length); };
  // Collects three cases per offset plus three long-string cases, then runs them all in one module
  // table at the end.
  std::vector<testing::EarlyErrorCase> cases;
  // Thirty two-byte "\n" escapes make 60 bytes. Half of those bytes are backslashes, and none
  // stands before a digit, so every 16-byte block of these bytes has backslashes but nothing to
  // report.
  std::string newlines;
  for (int i = 0; i < 30; ++i) newlines += "\\n";
  // Each offset is the number of filler bytes before the escape. With the opening quote at 0, the
  // backslash lands at source offset before + 1, from 15 to 18 and then 32, 33 and 41, on and
  // around the 16- and 32-byte marks.
  for (size_t before : {14u, 15u, 16u, 17u, 31u, 32u, 40u}) {
    // A true octal escape "\1" followed by 20 more bytes, so the scan must report a backslash
    // found in the middle of the string rather than at its end.
    std::string at = quoted(std::string(before, 'a') + "\\1" + std::string(20, 'b'));
    cases.push_back({at + ";", error(at.size())});
    // Here the backslash itself is escaped, so the '1' is a plain character. A scan that matched
    // only "backslash then digit" without pairing backslashes would wrongly report this string.
    std::string escaped = quoted(std::string(before, 'a') + "\\\\1" + std::string(20, 'b'));
    cases.push_back({escaped + ";", ""});
    // "\0" followed by a non-digit is the null escape, which strict code allows. The digit after
    // the backslash must not, alone, trigger the error.
    std::string null = quoted(std::string(before, 'a') + "\\0b" + std::string(20, 'b'));
    cases.push_back({null + ";", ""});
  }
  // The 60-byte run of "\n" escapes spans several blocks with no digit after any backslash, so the
  // string must raise nothing.
  std::string plain = quoted(newlines);
  cases.push_back({plain + ";", ""});
  // The only octal escape sits at the very end, after 60 clean bytes. The literal is 60 + 2 + 2 =
  // 64 bytes, so the expectation is "@0-64".
  std::string late = quoted(newlines + "\\7");
  cases.push_back({late + ";", error(late.size())});
  // "\0" followed by '9' in the middle of two 60-byte runs is reported as an octal escape. The
  // literal is 60 + 3 + 60 + 2 = 125 bytes, giving "@0-125".
  std::string zero_digit = quoted(newlines + "\\09" + newlines);
  cases.push_back({zero_digit + ";", error(zero_digit.size())});
  expectEarlyErrors(cases, kModule);
}

// A directive prologue is read to its end before earlier strings are judged. In the second case
// the spans count out as "\07" @0-5, "\08" @7-12 and, after the 12-byte "use strict" and its "; ",
// "\1" @28-32. Only the later of two "use strict" directives is redundant, so the function case
// reports its escape once.
TEST(EarlyErrors, OctalEscapesInDirectivesBeforeUseStrict) {
  // The directives before "use strict" are strict code too.
  expectEarlyErrors(
      {
          {"\"\\07\"; \"use strict\";",
           "Octal escape sequences are not allowed in strict mode [Use a hexadecimal escape instead, such as '\\x07'] "
           "@0-5"},
          {"\"\\07\"; \"\\08\"; \"use strict\"; \"\\1\";",
           "Octal escape sequences are not allowed in strict mode [Use a hexadecimal escape instead, such as '\\x07'] "
           "@0-5 | Octal escape sequences are not allowed in strict mode [Use a hexadecimal escape instead, such as "
           "'\\x07'] @7-12 | Octal escape sequences are not allowed in strict mode [Use a hexadecimal escape instead, "
           "such as '\\x07'] @28-32"},
          {"function f() { \"\\07\"; \"use strict\"; \"use strict\"; }",
           "Octal escape sequences are not allowed in strict mode [Use a hexadecimal escape instead, such as '\\x07'] "
           "@15-20"},
          {"\"\\07\"; \"use\\u0020strict\";", ""},
      },
      kScript);
  // A namespace body has its own directive prologue in a TypeScript script. "namespace N { " is 14
  // bytes, so the escape before its "use strict" is reported @14-19.
  expectEarlyErrors(
      {
          {"namespace N { \"\\07\"; \"use strict\"; }",
           "Octal escape sequences are not allowed in strict mode [Use a hexadecimal escape instead, such as '\\x07'] "
           "@14-19"},
      },
      kTypeScript);
}

// The message wording separates three roles: a label, an identifier reference and a binding
// identifier. 'eval' and 'arguments' get their own messages, apart from the reserved-word ones.
TEST(EarlyErrors, ReservedWordsAndIdentifiers) {
  // In the assignment case, a plain target reports just the name ("eval" @0-4, 'obj.eval' passes).
  // An update reports the whole expression: "eval++" @46-52 and "--arguments" @68-79. Both a
  // label's declaration and a break that names it are reported, at @29-35 and @55-61.
  expectEarlyErrors(
      {
          {"static: ; static;",
           "'static' is a reserved word in strict mode and cannot be used as a label @0-6 | 'static' is a reserved "
           "word in strict mode and cannot be used as an identifier @10-16"},
          {"implements; let; yield; package; private; protected; public; interface;",
           "'implements' is a reserved word in strict mode and cannot be used as an identifier @0-10 | 'let' is a "
           "reserved word in strict mode and cannot be used as an identifier @12-15 | 'yield' is a reserved word in "
           "strict mode and cannot be used as an identifier @17-22 | 'package' is a reserved word in strict mode and "
           "cannot be used as an identifier @24-31 | 'private' is a reserved word in strict mode and cannot be used as "
           "an identifier @33-40 | 'protected' is a reserved word in strict mode and cannot be used as an identifier "
           "@42-51 | 'public' is a reserved word in strict mode and cannot be used as an identifier @53-59 | "
           "'interface' is a reserved word in strict mode and cannot be used as an identifier @61-70"},
          {"var yield; let interface;",
           "'yield' is a reserved word in strict mode and cannot be used as a binding identifier @4-9 | 'interface' is "
           "a reserved word in strict mode and cannot be used as a binding identifier @15-24"},
          {"function eval() {} try {} catch (arguments) {}",
           "'eval' cannot be used as a binding identifier in strict mode @9-13 | 'arguments' cannot be used as a "
           "binding identifier in strict mode @33-42"},
          {"eval = 1; [arguments] = x; ({ a: eval } = x); eval++; obj.eval = 1; --arguments; [...eval] = x; ({ "
           "...arguments } = x); [eval = 1] = x;",
           "Cannot assign to 'eval' in strict mode @0-4 | Cannot assign to 'arguments' in strict mode @11-20 | Cannot "
           "assign to 'eval' in strict mode @33-37 | Cannot assign to 'eval' in strict mode @46-52 | Cannot assign to "
           "'arguments' in strict mode @68-79 | Cannot assign to 'eval' in strict mode @85-89 | Cannot assign to "
           "'arguments' in strict mode @102-111 | Cannot assign to 'eval' in strict mode @121-125"},
          {"a: while (1) { continue a; } static: while (1) { break static; }",
           "'static' is a reserved word in strict mode and cannot be used as a label @29-35 | 'static' is a reserved "
           "word in strict mode and cannot be used as a label @55-61"},
          {"class let {}", "'let' is a reserved word in strict mode and cannot be used as a binding identifier @6-9"},
          {"import eval from \"m\";", "'eval' cannot be used as a binding identifier in strict mode @7-11"},
      },
      kModule);
  // In a sloppy script "let let" gets a message of its own, which under "use strict" is replaced
  // by the reserved-word one, not added to it. 'var let; const let' reports both the name and the
  // redeclaration of the var at @4-7. A class's name is checked as strict even in a sloppy script.
  expectEarlyErrors(
      {
          {"var yield; let interface; static: ; static;", ""},
          {"let let = 1;", "'let' is not allowed to be used as a name in 'let' or 'const' declarations @4-7"},
          {"\"use strict\"; let let = 1;",
           "'let' is a reserved word in strict mode and cannot be used as a binding identifier @18-21"},
          {"var let; const let = 1;",
           "'let' is not allowed to be used as a name in 'let' or 'const' declarations @15-18 | Duplicate identifier "
           "'let' [Rename or remove this declaration of 'let'] @15-18 {'let' was first declared as a variable here "
           "@4-7; cannot be redeclared here @15-18}"},
          {"var eval; eval = 1; arguments++;", ""},
          {"class let {}", "'let' is a reserved word in strict mode and cannot be used as a binding identifier @6-9"},
      },
      kScript);
  // In the third case, a binding span in TypeScript takes in the parameter's optional mark and
  // type annotation. "static?: T" gives @11-21, "eval: T" @85-92, "let: T" @41-47 and the index
  // key "static: string" @77-91. A plain ambient function or class with such names passes, while
  // overloads, type parameters and abstract methods are checked.
  expectEarlyErrors(
      {
          {"declare let static: number; declare function eval(x: string): any;", ""},
          // Ambient code declares what other code defines, by its names; an
          // overload's and a function type's parameters are bound in strict code.
          {"declare function f(static: T): void; declare class A { m(eval: T): void; } declare const x: (let: T) => U;",
           ""},
          {"function f(static?: T): void; function g<let>(): void; abstract class A { abstract m(eval: T): void; }",
           "'static' is a reserved word in strict mode and cannot be used as a binding identifier @11-21 | 'let' "
           "is a reserved word in strict mode and cannot be used as a binding identifier @41-44 | 'eval' cannot "
           "be used as a binding identifier in strict mode @85-92"},
          {"type F = (yield: T) => U; interface I { (let: T): U; m(arguments: T): void; [static: string]: T; }",
           "'yield' is a reserved word in strict mode and cannot be used as a binding identifier @10-18 | 'let' "
           "is a reserved word in strict mode and cannot be used as a binding identifier @41-47 | 'arguments' "
           "cannot be used as a binding identifier in strict mode @55-67 | 'static' is a reserved word in strict "
           "mode and cannot be used as a binding identifier @77-91"},
          // In a type, every name that is no property's: the first of a
          // dotted name, what typeof queries, a type's own name, what a
          // heritage clause names, a key in brackets, a predicate's
          // parameter; not a name after a dot.
          {"let x: typeof static; let y: static.A; let z: static; let w: A.static; let v: typeof A.let;",
           "'static' is a reserved word in strict mode and cannot be used as an identifier @14-20 | 'static' is "
           "a reserved word in strict mode and cannot be used as an identifier @29-35 | 'static' is a reserved "
           "word in strict mode and cannot be used as an identifier @46-52"},
          {"class A implements static.B {} interface I extends let {}",
           "'static' is a reserved word in strict mode and cannot be used as an identifier @19-25 | 'let' is a "
           "reserved word in strict mode and cannot be used as an identifier @51-54"},
          {"type W = { [static]?: S; [let](): void };",
           "'static' is a reserved word in strict mode and cannot be used as an identifier @12-18 | 'let' is a "
           "reserved word in strict mode and cannot be used as an identifier @26-29"},
          {"function f(x): static is T {} function g(x): asserts let {} function h(x): this is T {}",
           "'static' is a reserved word in strict mode and cannot be used as an identifier @15-21 | 'let' is a "
           "reserved word in strict mode and cannot be used as an identifier @53-56"},
          // `export as namespace` and a namespace read each part of their
          // dotted name as a name; `import A =` its first only, the others
          // as a property's.
          {"import A = let.B; import C = B.static; export as namespace yield; namespace N.let {}",
           "'let' is a reserved word in strict mode and cannot be used as an identifier @11-14 | 'yield' is a "
           "reserved word in strict mode and cannot be used as an identifier @59-64 | 'let' is a reserved word in "
           "strict mode and cannot be used as an identifier @78-81"},
          {"import A = B.C; export as namespace N; namespace N.M {}", ""},
      },
      kTypeScriptModule);
  // A TypeScript script is sloppy, so none of the reserved words above are reported in types,
  // overloads, namespaces or 'import A ='. After "use strict" only the first part of 'import A ='
  // is checked: 'static.B' fails @25-31, 'B.static' passes.
  expectEarlyErrors(
      {
          {"function f(static?: T): void; type F = (yield: T) => U; let x: typeof static; let y: static.A;", ""},
          {"import A = let.B; import C = B.static; namespace N.let {} function f(x): static is T {}", ""},
          {"\"use strict\"; import A = static.B;",
           "'static' is a reserved word in strict mode and cannot be used as an identifier @25-31"},
          {"\"use strict\"; import A = B.static;", ""},
      },
      kTypeScript);
  // The span of an ambient var takes in its annotation: "arguments: IArguments" gives @12-33. An
  // ambient function may still be named 'arguments' or take an 'eval' parameter here.
  expectEarlyErrors(
      {
          // A variable is never named so in strict code, ambient as well.
          {"declare var arguments: IArguments; declare function eval(x: string): any;",
           "'arguments' cannot be used as a binding identifier in strict mode @12-33"},
          {"declare function arguments(): void; declare function eval(eval: string): any;", ""},
          // Nor a label: strict code reserves no word in ambient code.
          {"public: x; { static: while (1) continue static; }", ""},
      },
      kDeclarationModule);
}

// "class A { x = " is 14 bytes, so the first 'arguments' is @14-23. A nested class's computed key
// and an object literal's computed key inside an initializer are still inside it and are reported,
// while a function expression starts its own 'arguments'. At the top of a sloppy script a computed
// key's 'arguments' is a plain name.
TEST(EarlyErrors, ArgumentsInClassFieldsAndStaticBlocks) {
  // Arrow functions see the arguments of the code around them; a field's key and decorators
  // are evaluated outside its initializer.
  expectEarlyErrors(
      {
          {"class A { x = arguments; static { arguments; } }",
           "'arguments' cannot be referenced in property initializers or class static initialization blocks @14-23 | "
           "'arguments' cannot be referenced in property initializers or class static initialization blocks @34-43"},
          {"class A { x = () => arguments }",
           "'arguments' cannot be referenced in property initializers or class static initialization blocks @20-29"},
          {"class A { x = function () { arguments } }", ""},
          {"function f() { class A { [arguments] = 1; @dec(arguments) y = 2; } }", ""},
          {"class A { [arguments] = 1 }", ""},
          {"class A { x = class { [arguments] = 1 } }",
           "'arguments' cannot be referenced in property initializers or class static initialization blocks @23-32"},
          {"class A { x = { [arguments]: 1 } }",
           "'arguments' cannot be referenced in property initializers or class static initialization blocks @17-26"},
      },
      kScript);
}

// The label points at a non-simple parameter without its separators. With two such parameters, as
// in "({ a }, ...b)", it is the later one, the rest element "...b" @18-22. The directive's span is
// its statement, so it takes in a ';' when one is written: @26-39 is 13 bytes.
TEST(EarlyErrors, UseStrictWithNonSimpleParameters) {
  // A directive outside the function, as in the last case, does not count. Only a "use strict" in
  // the function's own body conflicts with its default, rest or pattern parameters.
  expectEarlyErrors(
      {
          {"function f(a = 1) { \"use strict\" }",
           "'use strict' directive cannot be used with non-simple parameter list @20-32 {non-simple parameter @11-16}"},
          {"function f(...rest) { \"use strict\" }",
           "'use strict' directive cannot be used with non-simple parameter list @22-34 {non-simple parameter @11-18}"},
          {"function f(a, b) { \"use strict\" }", ""},
          {"function f(a, [b]) { \"use strict\" }",
           "'use strict' directive cannot be used with non-simple parameter list @21-33 {non-simple parameter @14-17}"},
          {"(a = 1) => { \"use strict\" }",
           "'use strict' directive cannot be used with non-simple parameter list @13-25 {non-simple parameter @1-6}"},
          {"function f({ a }, ...b) { \"use strict\"; }",
           "'use strict' directive cannot be used with non-simple parameter list @26-39 {non-simple parameter @18-22}"},
          {"\"use strict\"; function f(a = 1) {}", ""},
      },
      kScript);
  // An accessibility modifier does not make a parameter non-simple, nor does an annotation or a
  // 'this' parameter. A default value does, and the label @30-35 covers "a = 1" but not the
  // "private " before it.
  expectEarlyErrors(
      {
          {"class A { constructor(private a = 1) { \"use strict\"; } }",
           "'use strict' directive cannot be used with non-simple parameter list @39-52 {non-simple parameter @30-35}"},
          {"class A { constructor(private a, this_: T) { \"use strict\"; } }", ""},
          {"function f(this: T, a) { \"use strict\"; }", ""},
      },
      kTypeScript);
}

// Outside any class, one private-name delete raises two diagnostics: the delete operand @0-14 and
// the undeclared '#x' @12-14. Strict code rejects deleting a bare name even when parenthesized:
// "delete (x)" @0-10 and "delete x" @24-32. Member deletes pass.
TEST(EarlyErrors, Delete) {
  expectEarlyErrors(
      {
          {"delete this.#x",
           "The operand of a 'delete' operator cannot be a private identifier @0-14 | Private field '#x' must be "
           "declared in an enclosing class @12-14"},
          {"delete (x); delete x.y; delete x; delete x[0];",
           "'delete' cannot be called on an identifier in strict mode @0-10 | 'delete' cannot be called on an "
           "identifier in strict mode @24-32"},
      },
      kModule);
  // A private operand is reported whatever wraps it: plain, optional chain or parentheses. A
  // sloppy 'delete x' passes.
  expectEarlyErrors(
      {
          {"class A { #x; m() { delete this.#x; delete this?.#x; delete (this.#x); } }",
           "The operand of a 'delete' operator cannot be a private identifier @20-34 | The operand of a 'delete' "
           "operator cannot be a private identifier @36-51 | The operand of a 'delete' operator cannot be a private "
           "identifier @53-69"},
          {"delete x", ""},
      },
      kScript);
}

// A label clashes only with labels around it in the same function. Siblings may reuse it, and a
// function or arrow body starts with none. In "a: b: a: ;" the inner 'a' sits at byte 6, giving
// @6-7.
TEST(EarlyErrors, Labels) {
  expectEarlyErrors(
      {
          {"a: a: ;", "Duplicate label 'a' @3-4"},
          {"a: { a: ; }", "Duplicate label 'a' @5-6"},
          {"a: function f() { a: ; }", ""},
          {"a: ; a: ;", ""},
          {"a: b: a: ;", "Duplicate label 'a' @6-7"},
          {"a: { (() => { a: ; }); }", ""},
      },
      kScript);
}

// Arrow functions and class static blocks are function boundaries for break and continue. A loop
// outside them does not count, so a bare 'continue' in an arrow inside a loop is reported @20-29.
// The label messages tell three cases apart: a missing label, a label that marks no loop and a
// label in an outer function.
TEST(EarlyErrors, BreakAndContinueTargets) {
  expectEarlyErrors(
      {
          {"while (1) { () => { continue; } }",
           "A 'continue' statement can only be used within an enclosing iteration statement @20-29"},
          {"switch (x) { case 1: continue; }",
           "A 'continue' statement can only be used within an enclosing iteration statement @21-30"},
          {"switch (x) { case 1: break; }", ""},
          {"a: { continue a; }",
           "A 'continue' statement can only jump to a label of an enclosing iteration statement [Label 'a' does not "
           "mark a loop] @5-16"},
          {"a: b: while (1) continue a;", ""},
          // The chain of labels is followed to the statement it marks.
          {"a: b: { continue a; }",
           "A 'continue' statement can only jump to a label of an enclosing iteration statement [Label 'a' does not "
           "mark a loop] @8-19"},
          {"a: b: c: for (;;) { continue a; }", ""},
          {"a: while (1) { function f() { continue a; } }",
           "A 'continue' statement cannot jump to label 'a' across a function boundary @30-41"},
          {"continue x;",
           "Cannot find label 'x' [A 'continue' statement can only jump to a label of an enclosing iteration "
           "statement] @0-11"},
          {"break x;",
           "Cannot find label 'x' [A 'break' statement can only jump to a label of an enclosing statement] @0-8"},
          {"a: { break a; }", ""},
          {"a: { b: { break a; } }", ""},
          {"a: while (1) { () => { break a; }; }",
           "A 'break' statement cannot jump to label 'a' across a function boundary @23-31"},
          {"break;", "A 'break' statement can only be used within an enclosing iteration or switch statement @0-6"},
          {"continue;", "A 'continue' statement can only be used within an enclosing iteration statement @0-9"},
          {"while (1) { break; continue; }", ""},
          {"do { continue; } while (0); for (;;) { break; }", ""},
          {"for (x of y) { class A { static { break; } } }",
           "A 'break' statement can only be used within an enclosing iteration or switch statement @34-40"},
      },
      kScript);
}

// Every extra 'default' is reported against the first, @13-21, not against the one just before it.
// The 'for...in' initializer error is strict-only and spans the declarator "i = 0" @23-28. Eval
// and arguments as for-in and for-of targets are reported like assignments.
TEST(EarlyErrors, SwitchAndLoopHeads) {
  // 'for await' in a static block is reported over the whole statement @19-38. An async arrow
  // inside the block is its own function, so the same loop there passes.
  expectEarlyErrors(
      {
          {"switch (x) { default: case 1: default: default: }",
           "A 'default' clause cannot appear more than once in a 'switch' statement @30-38 {first 'default' clause "
           "here @13-21} | A 'default' clause cannot appear more than once in a 'switch' statement @39-47 {first "
           "'default' clause here @13-21}"},
          {"\"use strict\"; for (var i = 0 in o);",
           "The variable declaration of a 'for...in' statement cannot have an initializer [Remove the initializer] "
           "@23-28"},
          {"for (var i = 0 in o);", ""},
          {"\"use strict\"; for (let i in o); for (var i in o);", ""},
          {"\"use strict\"; for (eval in o); for ([arguments] of o);",
           "Cannot assign to 'eval' in strict mode @19-23 | Cannot assign to 'arguments' in strict mode @37-46"},
          {"class A { static { for await (x of y); } }",
           "'for await' loops cannot be used inside a class static block @19-38"},
          {"class A { static { async () => { for await (x of y); }; } }", ""},
      },
      kScript);
  // Under TypeScript script options the same static-block 'for await' raises nothing from these
  // checks.
  expectEarlyErrors(
      {
          {"class A { static { for await (x of y); } }", ""},
      },
      kTypeScript);
}

// These heads are reported by the parser alone. The test checks that no hard error code comes
// back, that the parser's text names the single-declaration rule, and that the early-error checks
// add nothing, so each head yields one message, not two.
TEST(EarlyErrors, HeadsWithSeveralDeclaratorsAreReportedOnceByTheParser) {
  for (const char* source : {"for (var a, b in o);", "for (let a, b of o);", "for (const a = 1, b of o);"}) {
    // CheckedSource keeps the parser's result code and text apart from the checks' diagnostics,
    // and the three expectations below read each of those fields.
    testing::CheckedSource checked = testing::checkSource(source, kScript);
    EXPECT_EQ(checked.error, ErrorCode::none) << source;
    EXPECT_NE(checked.parse_diagnostics.find("Only a single variable declaration is allowed"), std::string::npos)
        << source;
    EXPECT_EQ(checked.diagnostics, "") << source;
  }
}

// Only a using declaration directly at script top level is reported, over the whole declaration
// @0-14. A block or a 'for' head around it passes, as does module or CommonJS source.
TEST(EarlyErrors, UsingAtTheTopLevelOfAScript) {
  // The span covers the whole declaration, 14 bytes from 'using' through the semicolon.
  expectEarlyErrors(
      {
          {"using x = f();", "'using' declarations are not allowed at the top level of a script @0-14"},
          {"{ using x = f(); }", ""},
          {"for (using x of y);", ""},
      },
      kScript);
  expectEarlyErrors(
      {
          {"using x = f();", ""},
      },
      kModule);
  expectEarlyErrors(
      {
          {"using x = f();", ""},
      },
      kCommonJs);
  // A TypeScript namespace body in a script counts as script top level, so its 'using' is reported
  // @14-28, just after "namespace N { ".
  expectEarlyErrors(
      {
          {"namespace N { using x = f(); }",
           "'using' declarations are not allowed at the top level of a script @14-28"},
      },
      kTypeScript);
}

// The sloppy message names 'if' as the only allowed statement body. A label alone at top level
// passes, but under 'if', 'while' or 'with' the chain of labels is followed. The span is the
// function, not the label: "while (x) l: function f() {}" reports @13-28.
TEST(EarlyErrors, FunctionDeclarationPlacement) {
  // A strict directive changes both the result and the message: the 'if' body that passes sloppily
  // is reported @21-36 with the strict wording.
  expectEarlyErrors(
      {
          {"if (x) function f() {}", ""},
          {"\"use strict\"; if (x) function f() {}",
           "In strict mode code, functions can only be declared at the top level or inside a block @21-36"},
          {"while (x) function f() {}",
           "In non-strict mode code, functions can only be declared at the top level, inside a block, or as the body "
           "of an 'if' statement @10-25"},
          {"l: function f() {}", ""},
          {"if (x) l: function f() {}",
           "In non-strict mode code, functions can only be declared at the top level, inside a block, or as the body "
           "of an 'if' statement @10-25"},
          {"l: m: function f() {}", ""},
          {"while (x) l: function f() {}",
           "In non-strict mode code, functions can only be declared at the top level, inside a block, or as the body "
           "of an 'if' statement @13-28"},
          {"if (x) {} else function f() {}", ""},
          {"switch (x) { case 1: function f() {} }", ""},
          {"with (o) function f() {}",
           "In non-strict mode code, functions can only be declared at the top level, inside a block, or as the body "
           "of an 'if' statement @9-24"},
      },
      kScript);
  // In a module a labelled function is reported @3-18, the function after "l: ". Exported and
  // default-exported declarations stand at top level and pass.
  expectEarlyErrors(
      {
          {"l: function f() {}",
           "In strict mode code, functions can only be declared at the top level or inside a block @3-18"},
          {"export function f() {} export default function g() {}", ""},
      },
      kModule);
}

// As the cases show, the block-scoped wording appears when the first declaration is let or const,
// and the duplicate-identifier wording when it is var, a function or a class. The kind word says
// 'variable' for both var and let. A var in an inner block is hoisted and clashes with an outer
// block's let, as in "{ let a; { var a; } }".
TEST(EarlyErrors, Redeclarations) {
  // The kind word names the earlier declaration; the message says whether it was block-scoped.
  expectEarlyErrors(
      {
          {"{ let a; var a; }",
           "Cannot redeclare block-scoped variable 'a' [Rename or remove this declaration of 'a'] @13-14 {'a' was "
           "first declared as a variable here @6-7; cannot be redeclared here @13-14}"},
          {"{ var a; let a; }",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @13-14 {'a' was first declared as a "
           "variable here @6-7; cannot be redeclared here @13-14}"},
          {"let a; var a;",
           "Cannot redeclare block-scoped variable 'a' [Rename or remove this declaration of 'a'] @11-12 {'a' was "
           "first declared as a variable here @4-5; cannot be redeclared here @11-12}"},
          {"var a; let a;",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @11-12 {'a' was first declared as a "
           "variable here @4-5; cannot be redeclared here @11-12}"},
          {"{ let a; { var a; } }",
           "Cannot redeclare block-scoped variable 'a' [Rename or remove this declaration of 'a'] @15-16 {'a' was "
           "first declared as a variable here @6-7; cannot be redeclared here @15-16}"},
          {"function f() { var a; } let a;", ""},
          {"function f() { { var x; } { var x; let x; } }",
           "Duplicate identifier 'x' [Rename or remove this declaration of 'x'] @39-40 {'x' was first declared as a "
           "variable here @21-22; cannot be redeclared here @39-40}"},
          {"class A {} class A {}",
           "Duplicate identifier 'A' [Rename or remove this declaration of 'A'] @17-18 {'A' was first declared as a "
           "class here @6-7; cannot be redeclared here @17-18}"},
          {"let a; class a {}",
           "Cannot redeclare block-scoped variable 'a' [Rename or remove this declaration of 'a'] @13-14 {'a' was "
           "first declared as a variable here @4-5; cannot be redeclared here @13-14}"},
          {"let f; function f() {}",
           "Cannot redeclare block-scoped variable 'f' [Rename or remove this declaration of 'f'] @16-17 {'f' was "
           "first declared as a variable here @4-5; cannot be redeclared here @16-17}"},
          {"function f() {} let f;",
           "Duplicate identifier 'f' [Rename or remove this declaration of 'f'] @20-21 {'f' was first declared as a "
           "function here @9-10; cannot be redeclared here @20-21}"},
          {"function g() { let f; function f() {} }",
           "Cannot redeclare block-scoped variable 'f' [Rename or remove this declaration of 'f'] @31-32 {'f' was "
           "first declared as a variable here @19-20; cannot be redeclared here @31-32}"},
          {"function g() { function f() {} let f; }",
           "Duplicate identifier 'f' [Rename or remove this declaration of 'f'] @35-36 {'f' was first declared as a "
           "function here @24-25; cannot be redeclared here @35-36}"},
          {"function g(f) { function f() {} }", ""},
          {"const a = 1, a = 2;",
           "Cannot redeclare block-scoped variable 'a' [Rename or remove this declaration of 'a'] @13-14 {'a' was "
           "first declared as a variable here @6-7; cannot be redeclared here @13-14}"},
          {"let [a, { b: a }] = x;",
           "Cannot redeclare block-scoped variable 'a' [Rename or remove this declaration of 'a'] @13-14 {'a' was "
           "first declared as a variable here @5-6; cannot be redeclared here @13-14}"},
          {"for (let a of b) { var a; }",
           "Cannot redeclare block-scoped variable 'a' [Rename or remove this declaration of 'a'] @23-24 {'a' was "
           "first declared as a variable here @9-10; cannot be redeclared here @23-24}"},
          {"var a; var a; function b() {} var b;", ""},
      },
      kScript);
  // Module imports are declarations of kind 'import'. A later let, import or function of the same
  // name is reported against the import's local name, for example @12-13 for "* as a".
  expectEarlyErrors(
      {
          {"import { a } from \"m\"; let a;",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @27-28 {'a' was first declared as an "
           "import here @9-10; cannot be redeclared here @27-28}"},
          {"import a from \"m\"; import a from \"n\";",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @26-27 {'a' was first declared as an "
           "import here @7-8; cannot be redeclared here @26-27}"},
          {"import * as a from \"m\"; function a() {}",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @33-34 {'a' was first declared as an "
           "import here @12-13; cannot be redeclared here @33-34}"},
      },
      kModule);
}

// Any default, rest or pattern, strict code, an arrow or a method turns repeats into errors, each
// against the first 'a'. A body-level let or const clashes with a parameter, but a var, or a let
// in an inner block, does not.
TEST(EarlyErrors, RepeatedParameters) {
  // A non-strict function with a simple parameter list may repeat names.
  expectEarlyErrors(
      {
          {"function f(a, a) {}", ""},
          {"function f(a, a) { \"use strict\" }",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @14-15 {'a' was first declared as a "
           "parameter here @11-12; cannot be redeclared here @14-15}"},
          {"(a, a) => 0",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @4-5 {'a' was first declared as a "
           "parameter here @1-2; cannot be redeclared here @4-5}"},
          {"({ m(a, a) {} })",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @8-9 {'a' was first declared as a "
           "parameter here @5-6; cannot be redeclared here @8-9}"},
          {"class A { m(a, a) {} }",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @15-16 {'a' was first declared as a "
           "parameter here @12-13; cannot be redeclared here @15-16}"},
          {"function f(a, a = 1) {}",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @14-15 {'a' was first declared as a "
           "parameter here @11-12; cannot be redeclared here @14-15}"},
          {"function f(a, ...a) {}",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @17-18 {'a' was first declared as a "
           "parameter here @11-12; cannot be redeclared here @17-18}"},
          {"function f(a, [a]) {}",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @15-16 {'a' was first declared as a "
           "parameter here @11-12; cannot be redeclared here @15-16}"},
          {"function f(a) { let a; }",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @20-21 {'a' was first declared as a "
           "parameter here @11-12; cannot be redeclared here @20-21}"},
          {"function f(a) { var a; }", ""},
          {"function f(a) { { let a; } }", ""},
          {"(a) => { const a = 1; }",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @15-16 {'a' was first declared as a "
           "parameter here @1-2; cannot be redeclared here @15-16}"},
      },
      kScript);
}

// A plain catch name may be redeclared by var in the body, but a name bound by a catch pattern may
// not, as in "catch ([e])" against 'var e' @25-26. A let in a nested block shadows it.
TEST(EarlyErrors, CatchParameters) {
  // The label points at the name inside the pattern: in "{ e = f() }" it is the 'e' @16-17, not
  // the whole pattern.
  expectEarlyErrors(
      {
          {"try {} catch (e) { let e; }",
           "Duplicate identifier 'e' [Rename or remove this declaration of 'e'] @23-24 {'e' was first declared as a "
           "catch parameter here @14-15; cannot be redeclared here @23-24}"},
          {"try {} catch (e) { var e; }", ""},
          {"try {} catch ([e]) { var e; }",
           "Duplicate identifier 'e' [Rename or remove this declaration of 'e'] @25-26 {'e' was first declared as a "
           "catch parameter here @15-16; cannot be redeclared here @25-26}"},
          {"try {} catch ({ e = f() }) { let e; }",
           "Duplicate identifier 'e' [Rename or remove this declaration of 'e'] @33-34 {'e' was first declared as a "
           "catch parameter here @16-17; cannot be redeclared here @33-34}"},
          {"try {} catch (e) { { let e; } }", ""},
      },
      kScript);
}

// Only two plain functions are let off. An async or generator on either side is reported against
// the first, as is any pair under "use strict". Top-level and function-body functions, a var and a
// function of the same name, and two switch cases are var-scoped and pass.
TEST(EarlyErrors, FunctionsInBlocks) {
  // Two plain function declarations in a sloppy block may share a name.
  expectEarlyErrors(
      {
          {"{ function f() {} function f() {} }", ""},
          {"\"use strict\"; { function f() {} function f() {} }",
           "Duplicate identifier 'f' [Rename or remove this declaration of 'f'] @41-42 {'f' was first declared as a "
           "function here @25-26; cannot be redeclared here @41-42}"},
          {"{ function f() {} async function f() {} }",
           "Duplicate identifier 'f' [Rename or remove this declaration of 'f'] @33-34 {'f' was first declared as a "
           "function here @11-12; cannot be redeclared here @33-34}"},
          {"{ function* f() {} function f() {} }",
           "Duplicate identifier 'f' [Rename or remove this declaration of 'f'] @28-29 {'f' was first declared as a "
           "function here @12-13; cannot be redeclared here @28-29}"},
          {"function f() {} function f() {}", ""},
          {"function g() { function f() {} function f() {} }", ""},
          {"var x; function x() {}", ""},
          {"switch (x) { case 1: function f() {} case 2: function f() {} }", ""},
      },
      kScript);
  // In a module the top-level and block cases that pass in a script are reported. Even 'var x;
  // function x() {}' fails, with the var as the first declaration @4-5.
  expectEarlyErrors(
      {
          {"function f() {} function f() {}",
           "Duplicate identifier 'f' [Rename or remove this declaration of 'f'] @25-26 {'f' was first declared as a "
           "function here @9-10; cannot be redeclared here @25-26}"},
          {"var x; function x() {}",
           "Duplicate identifier 'x' [Rename or remove this declaration of 'x'] @16-17 {'x' was first declared as a "
           "variable here @4-5; cannot be redeclared here @16-17}"},
          {"{ function f() {} function f() {} }",
           "Duplicate identifier 'f' [Rename or remove this declaration of 'f'] @27-28 {'f' was first declared as a "
           "function here @11-12; cannot be redeclared here @27-28}"},
      },
      kModule);
}

// Interfaces, enums, namespaces, overloads and a class with an interface merge, as does an ambient
// class with a function in either order. Type aliases do not merge, nor does a const enum with an
// enum or a plain class with a function. Exported consts of two blocks of one namespace share a
// scope, so the second 'a' is reported @63-64.
TEST(EarlyErrors, TypeScriptRedeclarations) {
  // Declarations of TypeScript merge where the language lets them.
  expectEarlyErrors(
      {
          {"function f(): void; function f() {}", ""},
          {"interface I {} interface I {}", ""},
          {"enum E {} enum E {}", ""},
          {"namespace N {} namespace N {}", ""},
          {"class C {} interface C {}", ""},
          {"type T = 1; type T = 2;",
           "Duplicate identifier 'T' [Rename or remove this declaration of 'T'] @17-18 {'T' was first declared as a "
           "type alias here @5-6; cannot be redeclared here @17-18}"},
          {"interface T {} type T = 1;",
           "Duplicate identifier 'T' [Rename or remove this declaration of 'T'] @20-21 {'T' was first declared as an "
           "interface here @10-11; cannot be redeclared here @20-21}"},
          {"const enum E {} enum E {}",
           "Duplicate identifier 'E' [Rename or remove this declaration of 'E'] @21-22 {'E' was first declared as an "
           "enum here @11-12; cannot be redeclared here @21-22}"},
          {"enum E { A } let E;",
           "Duplicate identifier 'E' [Rename or remove this declaration of 'E'] @17-18 {'E' was first declared as an "
           "enum here @5-6; cannot be redeclared here @17-18}"},
          {"declare class C {} function C() {}", ""},
          {"function C() {} declare class C {}", ""},
          {"class C {} function C() {}",
           "Duplicate identifier 'C' [Rename or remove this declaration of 'C'] @20-21 {'C' was first declared as a "
           "class here @6-7; cannot be redeclared here @20-21}"},
          {"namespace N { export const a = 1; } namespace N { export const a = 2; }",
           "Cannot redeclare block-scoped variable 'a' [Rename or remove this declaration of 'a'] @63-64 {'a' was "
           "first declared as a variable here @27-28; cannot be redeclared here @63-64}"},
          {"function f<T, T>() {}",
           "Duplicate identifier 'T' [Rename or remove this declaration of 'T'] @14-15 {'T' was first declared as a "
           "type parameter here @11-12; cannot be redeclared here @14-15}"},
          {"type M = { [K in keyof T]: K };", ""},
          {"let f: (a: number, a: string) => void;", ""},
      },
      kTypeScript);
  // In a TypeScript module a let may take an imported name, but a second import of it may not. A
  // 'declare global' body keeps its own type scope for duplicate aliases, yet its var and a module
  // var of the same name pass. A type-only import and an interface may share a name.
  expectEarlyErrors(
      {
          {"import { a } from \"m\"; let a;", ""},
          {"import { a } from \"m\"; import { a } from \"n\";",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @32-33 {'a' was first declared as an "
           "import here @9-10; cannot be redeclared here @32-33}"},
          {"declare global { type T = 1; type T = 2; }",
           "Duplicate identifier 'T' [Rename or remove this declaration of 'T'] @34-35 {'T' was first declared as a "
           "type alias here @22-23; cannot be redeclared here @34-35}"},
          {"declare global { var x: number; } var x: string;", ""},
          {"namespace N { let a; let a; }",
           "Cannot redeclare block-scoped variable 'a' [Rename or remove this declaration of 'a'] @25-26 {'a' was "
           "first declared as a variable here @18-19; cannot be redeclared here @25-26}"},
          {"import type { T } from \"m\"; interface T {}", ""},
      },
      kTypeScriptModule);
}

// Each duplicate is paired with the first export, not the last: three exports of 'a' give two
// diagnostics, both pointing back to @13-14. String export names match identifiers, so "x" and x
// collide. A class and function of one name give both a duplicate identifier and a duplicate
// export. A 'var' exported from a block is hoisted, while a block's 'let' is not declared in the
// module.
TEST(EarlyErrors, ModuleExports) {
  // JavaScript reports a second export of a name at once.
  expectEarlyErrors(
      {
          {"export { a };", "Cannot export 'a' because it is not declared in this module @9-10"},
          {"export { a } from \"m\";", ""},
          {"export const a = 1; export { a };",
           "Duplicate export 'a' @29-30 {first exported here @13-14; exported again here @29-30}"},
          {"export const a = 1; export { a }; export { a };",
           "Duplicate export 'a' @29-30 {first exported here @13-14; exported again here @29-30} | Duplicate export "
           "'a' @43-44 {first exported here @13-14; exported again here @43-44}"},
          {"export default 1; export { x as default }; let x;",
           "Duplicate export 'default' @27-39 {first exported here @0-17; exported again here @27-39}"},
          {"export * as a from \"m\"; export * as a from \"n\";",
           "Duplicate export 'a' @24-47 {first exported here @0-23; exported again here @24-47}"},
          {"let a; export { a as \"x\" }; export { a as x };",
           "Duplicate export 'x' @37-43 {first exported here @16-24; exported again here @37-43}"},
          {"export default function f() {} export { f as default };",
           "Duplicate export 'default' @40-52 {first exported here @0-30; exported again here @40-52}"},
          {"export class A {} export function A() {}",
           "Duplicate identifier 'A' [Rename or remove this declaration of 'A'] @34-35 {'A' was first declared as a "
           "class here @13-14; cannot be redeclared here @34-35} | Duplicate export 'A' @34-35 {first exported here "
           "@13-14; exported again here @34-35}"},
          {"var v; { var w; } function g() {} export { v, w, g };", ""},
          {"export let a; export { a as b }; let c; export { c as a };",
           "Duplicate export 'a' @49-55 {first exported here @11-12; exported again here @49-55}"},
          {"export default function () {} export default class {}",
           "Duplicate export 'default' @30-53 {first exported here @0-29; exported again here @30-53}"},
          {"export { z }; export const a = 1; export { a };",
           "Duplicate export 'a' @43-44 {first exported here @27-28; exported again here @43-44} | Cannot export 'z' "
           "because it is not declared in this module @9-10"},
          {"export { a }; const a = 1; export { b as c }; { let b; }",
           "Cannot export 'b' because it is not declared in this module @36-42"},
          {"export { f as g }; export function f() {} export default f;", ""},
      },
      kModule);
}

// Type-only exports, exports inside namespaces and 'declare module', overloads and merged
// declarations raise nothing. A namespace holding only types adds no value, so exporting 'N' twice
// passes then. A namespace with a value, or 'export import', does clash. In the case with
// undeclared names, all three undeclared ones come before the duplicate, unlike the JavaScript
// order above.
TEST(EarlyErrors, TypeScriptModuleExports) {
  // TypeScript judges each exported name at the end, after the undeclared ones.
  expectEarlyErrors(
      {
          {"export type { a }; export { type b };", ""},
          {"namespace N { export { a }; } declare module \"m\" { export { b }; }", ""},
          {"export function f(): void; export function f(x?: number) {}", ""},
          {"export interface I {} export interface I {}", ""},
          {"export type T = 1; export const T = 1;", ""},
          {"let a, c; export { a as b }; export { c as b };",
           "Duplicate export 'b' @38-44 {first exported here @19-25; exported again here @38-44}"},
          {"const a = 1; export { a as N }; export namespace N { export const x = 1; }",
           "Duplicate export 'N' @49-50 {first exported here @22-28; exported again here @49-50}"},
          {"const a = 1; export { a as N }; export namespace N { type T = 1 }", ""},
          {"export { a as b }; export { c as b }; export { z };",
           "Cannot export 'a' because it is not declared in this module @9-15 | Cannot export 'c' because it is not "
           "declared in this module @28-34 | Cannot export 'z' because it is not declared in this module @47-48 | "
           "Duplicate export 'b' @28-34 {first exported here @9-15; exported again here @28-34}"},
          {"export default interface I {} export default interface I {}", ""},
          {"export default class C {} export default function f() {}",
           "Duplicate export 'default' @26-56 {first exported here @0-25; exported again here @26-56}"},
          {"export import x = N.y; export { x };",
           "Duplicate export 'x' @32-33 {first exported here @14-15; exported again here @32-33}"},
          {"export declare function f(): void; export declare function f(a: number): void;", ""},
          {"export enum E { A } export namespace E { export const b = 1; }", ""},
          {"export const a = 1; export { a };",
           "Duplicate export 'a' @29-30 {first exported here @13-14; exported again here @29-30}"},
          {"export class C {} export interface C {}", ""},
      },
      kTypeScriptModule);
}

TEST(EarlyErrors, ImportAttributes) {
  expectEarlyErrors(
      {
          {"import x from \"m\" with { type: \"json\", \"type\": \"json\" };",
           "Duplicate import attribute 'type' @39-45 {first used here @25-29}"},
          {"import x from \"m\" with { type: \"json\", \"type\": \"json\", type: \"x\" };",
           "Duplicate import attribute 'type' @39-45 {first used here @25-29} | Duplicate import attribute 'type' "
           "@55-59 {first used here @25-29}"},
          {"import x from \"m\" with { \"\": \"a\", \"\": \"b\" };", ""},
          {"export * from \"m\" with { a: \"1\", a: \"2\" }; export { x } from \"m\" with { b: \"1\", b: \"2\" };",
           "Duplicate import attribute 'a' @33-34 {first used here @25-26} | Duplicate import attribute 'b' @80-81 "
           "{first used here @72-73}"},
          {"import x from \"m\" with { \"\\u0061\": \"1\", a: \"2\" };",
           "Duplicate import attribute 'a' @40-41 {first used here @25-33}"},
      },
      kModule);
  // The options object of a dynamic import is an ordinary object literal, so its repeated 'type'
  // key raises nothing here.
  expectEarlyErrors(
      {
          {"import(\"m\", { with: { type: \"a\", type: \"b\" } });", ""},
      },
      kScript);
}

// An arrow keeps the constructor's binding for a super call. A plain function, a method, a field,
// a static block, the top level or an object-literal 'constructor' method does not. A class
// without 'extends' gets its own message and hint, and the span is the call, as in "super()"
// @26-33.
TEST(EarlyErrors, SuperCalls) {
  // A constructor in an object literal is only a method named 'constructor', so its super call is
  // reported @19-26.
  expectEarlyErrors(
      {
          {"class A extends B { constructor() { super(); } }", ""},
          {"class A extends B { constructor() { () => super(); } }", ""},
          {"class A { constructor() { super(); } }",
           "'super' can only be referenced in a derived class [Add an 'extends' clause, or remove the 'super()' call] "
           "@26-33"},
          {"class A extends B { m() { super(); } }",
           "Super calls are not permitted outside constructors or in nested functions inside constructors [Use an "
           "arrow function to keep the constructor's 'super' binding] @26-33"},
          {"class A extends B { x = super(); }",
           "Super calls are not permitted outside constructors or in nested functions inside constructors [Use an "
           "arrow function to keep the constructor's 'super' binding] @24-31"},
          {"super();",
           "Super calls are not permitted outside constructors or in nested functions inside constructors [Use an "
           "arrow function to keep the constructor's 'super' binding] @0-7"},
          {"class A extends B { constructor() { function f() { super(); } } }",
           "Super calls are not permitted outside constructors or in nested functions inside constructors [Use an "
           "arrow function to keep the constructor's 'super' binding] @51-58"},
          {"class A extends B { static { super(); } }",
           "Super calls are not permitted outside constructors or in nested functions inside constructors [Use an "
           "arrow function to keep the constructor's 'super' binding] @29-36"},
          {"({ constructor() { super(); } })",
           "Super calls are not permitted outside constructors or in nested functions inside constructors [Use an "
           "arrow function to keep the constructor's 'super' binding] @19-26"},
      },
      kScript);
}

// Class fields, static blocks, methods and arrows within them, and object-literal methods and
// accessors may use 'super.' properties. A function expression stored in a property, a plain
// function, a class's computed key and the top level may not. The span covers 'super.x', 7 bytes.
TEST(EarlyErrors, SuperProperties) {
  expectEarlyErrors(
      {
          {"class A extends B { x = super.y; static { super.z; } m() { return () => super.m(); } }", ""},
          {"({ m() { super.x }, get g() { return super.x }, set s(v) { super[v] = 1; } })", ""},
          {"({ f: function () { super.x } })",
           "'super' can only be referenced in members of derived classes or object literal expressions [Use an arrow "
           "function to keep the method's 'super' binding] @20-27"},
          {"function f() { super.x }",
           "'super' can only be referenced in members of derived classes or object literal expressions [Use an arrow "
           "function to keep the method's 'super' binding] @15-22"},
          {"class A extends B { [super.x] = 1 }",
           "'super' can only be referenced in members of derived classes or object literal expressions [Use an arrow "
           "function to keep the method's 'super' binding] @21-28"},
          {"super.x",
           "'super' can only be referenced in members of derived classes or object literal expressions [Use an arrow "
           "function to keep the method's 'super' binding] @0-7"},
      },
      kScript);
}

// A private name resolves against every enclosing class body, in full, so a use may come before
// the declaration: '#x' declared after 'o.#x?.#y' passes while '#y' is reported. Private access on
// 'super' has its own message, spanning "super.#x" @30-38.
TEST(EarlyErrors, PrivateNames) {
  expectEarlyErrors(
      {
          {"class A { #x; m() { this.#x; #x in this; } }", ""},
          {"class A { m() { this.#y; } }", "Private field '#y' must be declared in an enclosing class @21-23"},
          {"#y in o", "Private field '#y' must be declared in an enclosing class @0-2"},
          {"class A { #y; m() { class B { n() { this.#y; } } } }", ""},
          {"class A extends B { #x; m() { super.#x } }", "Private identifiers cannot be accessed on 'super' @30-38"},
          {"class A { static #s() {} get #g() {} accessor #a; m() { A.#s(); this.#g; this.#a; } }", ""},
          {"class A { m() { o.#x?.#y; } #x; }", "Private field '#y' must be declared in an enclosing class @22-24"},
      },
      kScript);
}

// A class field initializer or static block allows 'new.target', and so does an arrow inside a
// method. A computed key or decorator argument of a top-level class does not, though a computed
// key is allowed inside an enclosing function.
TEST(EarlyErrors, MetaProperties) {
  expectEarlyErrors(
      {
          {"import.meta", "Cannot use 'import.meta' outside a module @0-11"},
          {"new.target",
           "'new.target' is only allowed in functions, class field initializers, and static blocks @0-10"},
          {"() => new.target",
           "'new.target' is only allowed in functions, class field initializers, and static blocks @6-16"},
          {"function f() { new.target } class A { x = new.target; static { new.target; } }", ""},
          {"class A { [new.target] = 1 }",
           "'new.target' is only allowed in functions, class field initializers, and static blocks @11-21"},
          {"function f() { class A { [new.target] = 1 } }", ""},
          {"class A { @dec(new.target) x = 1 }",
           "'new.target' is only allowed in functions, class field initializers, and static blocks @15-25"},
          {"class A { m() { return () => new.target; } }", ""},
      },
      kScript);
  // CommonJS rejects 'import.meta' like a script but accepts a top-level 'new.target'.
  expectEarlyErrors(
      {
          {"import.meta", "Cannot use 'import.meta' outside a module @0-11"},
          {"new.target", ""},
      },
      kCommonJs);
  // A module accepts 'import.meta' but rejects 'new.target' outside functions, as a script does.
  expectEarlyErrors(
      {
          {"import.meta", ""},
          {"new.target",
           "'new.target' is only allowed in functions, class field initializers, and static blocks @0-10"},
      },
      kModule);
}

// A parameter default may not yield or await for its own function, and nested generators, async
// functions and arrows inside them are checked the same way. Static blocks reject 'await' directly
// but not inside an async arrow. The span is the expression: "yield" @16-21, "await 1" @21-28.
TEST(EarlyErrors, YieldAndAwaitPlacement) {
  // A static block's 'await' is reported @19-26 with a singular 'expression' in its message,
  // unlike the parameter-list message.
  expectEarlyErrors(
      {
          {"function* g(x = yield) {}", "'yield' expressions cannot be used in a parameter list @16-21"},
          {"async function f(x = await 1) {}", "'await' expressions cannot be used in a parameter list @21-28"},
          {"class A { static { await 1; } }", "'await' expression cannot be used inside a class static block @19-26"},
          {"class A { static { async () => await 1; } }", ""},
          {"function* g() { function* h(x = yield) {} }",
           "'yield' expressions cannot be used in a parameter list @32-37"},
          {"function* g() { (x = yield) => {} }", "'yield' expressions cannot be used in a parameter list @21-26"},
          {"async function f() { async (x = await 1) => {} }",
           "'await' expressions cannot be used in a parameter list @32-39"},
          {"function* g() { yield; } async function f() { await 1; }", ""},
          // Outside async functions and modules `await` is a name.
          {"function f() { await; } function g(await) {} function h() { let await; await: ; }", ""},
      },
      kScript);
  // In a module it is reserved everywhere, also outside async functions.
  expectEarlyErrors(
      {
          {"function f() { await; }", "",
           "'await' is a reserved word in async functions and modules and cannot be used as an identifier @15-20"},
          {"function f(await) {}", "",
           "'await' is a reserved word in async functions and modules and cannot be used as a binding identifier "
           "@11-16"},
          {"function f() { let await; }", "",
           "'await' is a reserved word in async functions and modules and cannot be used as a binding identifier "
           "@19-24"},
          {"function f() { await: ; }", "",
           "'await' is a reserved word in async functions and modules and cannot be used as an identifier @15-20"},
          {"(function () { return () => await; })", "",
           "'await' is a reserved word in async functions and modules and cannot be used as an identifier @28-33"},
      },
      kModule);
}

// Constructors are matched by key, so a string key 'constructor' counts and a static one does not.
// A getter and setter pair in either order, but a static-instance mix does not. The third case
// shows the pairing rule: the last setter is reported against the static setter @22-41, not the
// getter @10-21.
TEST(EarlyErrors, ClassMembers) {
  // Each extra constructor points back to the first, @10-21, so three constructors give two
  // diagnostics with the same label.
  expectEarlyErrors(
      {
          {"class A { constructor() {} constructor() {} }",
           "Multiple constructor implementations are not allowed @27-38 {first constructor here @10-21}"},
          {"class A { constructor() {} constructor() {} constructor() {} }",
           "Multiple constructor implementations are not allowed @27-38 {first constructor here @10-21} | Multiple "
           "constructor implementations are not allowed @44-55 {first constructor here @10-21}"},
          {"class A { #a; #a; }", "Duplicate private name '#a' @14-17 {first declared here @10-13}"},
          {"class A { get #a() {} set #a(v) {} }", ""},
          {"class A { set #a(v) {} get #a() {} }", ""},
          {"class A { get #a() {} static set #a(v) {} }",
           "Duplicate private name '#a' @22-41 {first declared here @10-21}"},
          {"class A { #m() {} #m() {} }", "Duplicate private name '#m' @18-25 {first declared here @10-17}"},
          {"class A { static #a; #a; }", "Duplicate private name '#a' @21-24 {first declared here @10-20}"},
          {"class A { get #a() {} get #a() {} }", "Duplicate private name '#a' @22-33 {first declared here @10-21}"},
          {"class A { #a() {} get #a() {} }", "Duplicate private name '#a' @18-29 {first declared here @10-17}"},
          {"class A { #a; m() { class B { #a; } } }", ""},
          {"class A { 'constructor'() {} constructor() {} }",
           "Multiple constructor implementations are not allowed @29-40 {first constructor here @10-23}"},
          {"class A { static constructor() {} constructor() {} }", ""},
          // Each member against the earlier ones of its name, in order.
          {"class A { get #a() {} set #a(v) {} #a; }",
           "Duplicate private name '#a' @35-38 {first declared here @10-21}"},
          {"class A { #a; get #a() {} set #a(v) {} }",
           "Duplicate private name '#a' @14-25 {first declared here @10-13} | Duplicate private name '#a' @26-38 "
           "{first "
           "declared here @10-13}"},
          {"class A { get #a() {} static set #a(v) {} set #a(v) {} }",
           "Duplicate private name '#a' @22-41 {first declared here @10-21} | Duplicate private name '#a' @42-54 "
           "{first declared here @22-41}"},
          {"class A { m() { class B { #b; n() { this.#a + this.#b; } } } #a; static #s() {} }", ""},
      },
      kScript);
  // Signatures without a body do not count as implementations. With two bodies after two
  // signatures, the later body @30-37 is reported against the first body @22-29, not against
  // either signature.
  expectEarlyErrors(
      {
          {"class A { constructor(); constructor() {} }", ""},
          {"class A { #m(); #m() {} }", ""},
          {"class A { #m(): void; #m(): void; #m() {} }", ""},
          {"class A { #m(); #m(); #m() {} #m() {} }",
           "Duplicate private name '#m' @30-37 {first declared here @22-29}"},
          {"declare class A { constructor(); constructor(a); }", ""},
      },
      kTypeScript);
}

// Only plain data properties count, whether the key is an identifier or a string. Shorthand,
// computed keys, methods, getters and destructuring targets do not. Each later one points back to
// the first, as in the three-entry case: @17-29 and @31-43 both label @3-15.
TEST(EarlyErrors, DuplicateProto) {
  // In the getter case, the getter is skipped, so the first counted '__proto__' is at @26-38 and
  // the next at @40-52.
  expectEarlyErrors(
      {
          {"({ __proto__: a, \"__proto__\": b })",
           "Duplicate '__proto__' property in an object literal [Set the prototype only once] @17-31 {first defined "
           "here @3-15}"},
          {"({ __proto__: a, __proto__ })", ""},
          {"({ __proto__: a, [\"__proto__\"]: b })", ""},
          {"({ __proto__: a, __proto__() {} })", ""},
          {"({ __proto__: a, __proto__: b, __proto__: c })",
           "Duplicate '__proto__' property in an object literal [Set the prototype only once] @17-29 {first defined "
           "here @3-15} | Duplicate '__proto__' property in an object literal [Set the prototype only once] @31-43 "
           "{first defined here @3-15}"},
          {"({ __proto__: a, __proto__: b } = c)", ""},
          {"x = { get __proto__() {}, __proto__: 1, __proto__: 2 }",
           "Duplicate '__proto__' property in an object literal [Set the prototype only once] @40-52 {first defined "
           "here @26-38}"},
      },
      kScript);
}

TEST(EarlyErrors, FaultsMended) {
  // Cases the rules as first written got wrong.
  expectEarlyErrors(
      {
          {"if (x) function f() { \"use strict\"; }", ""},
          {"l: function f() { \"use strict\"; }", ""},
      },
      kScript);
  // Strings inside JSX attribute values are not checked for octal escapes, so a backslash before a
  // digit there raises nothing.
  expectEarlyErrors(
      {
          {"<a b=\"&amp;\\1\" c=\"\\1\" />;", ""},
      },
      kJsxModule);
  // Parentheses are looked through for strict assignment targets. A plain or compound assignment
  // reports the name inside them, "eval" @1-5 and "arguments" @43-52, while an update reports its
  // whole expression, "(arguments)++" @12-25.
  expectEarlyErrors(
      {
          {"(eval) = 1; (arguments)++; [(eval)] = x; ((arguments)) += 1;",
           "Cannot assign to 'eval' in strict mode @1-5 | Cannot assign to 'arguments' in strict mode @12-25 | Cannot "
           "assign to 'eval' in strict mode @29-33 | Cannot assign to 'arguments' in strict mode @43-52"},
      },
      kModuleKeepingParentheses);
  // Type parameters of a function or class must differ, so the third in "<T, U, T>" is reported
  // @14-15 against @8-9. Two 'infer U' in one conditional type pass.
  expectEarlyErrors(
      {
          {"function f<T, T>() {}",
           "Duplicate identifier 'T' [Rename or remove this declaration of 'T'] @14-15 {'T' was first declared as a "
           "type parameter here @11-12; cannot be redeclared here @14-15}"},
          {"class C<T, U, T> {}",
           "Duplicate identifier 'T' [Rename or remove this declaration of 'T'] @14-15 {'T' was first declared as a "
           "type parameter here @8-9; cannot be redeclared here @14-15}"},
          {"type A<T> = T extends [infer U, infer U] ? U : never;", ""},
      },
      kTypeScript);
}

// In the first case the switch's duplicate default, @29-37, comes before the 'eval' assignment in
// its discriminant, @8-12, though that comes earlier in the source. In the second, the parameter
// clash comes first, then the 'with' statement @19-41, then the assignment inside it @30-34.
TEST(EarlyErrors, WalkOrder) {
  // A node's own diagnostics come before those of its children, siblings in child order.
  expectEarlyErrors(
      {
          {"switch (eval = 1) { default: default: }",
           "A 'default' clause cannot appear more than once in a 'switch' statement @29-37 {first 'default' clause "
           "here @20-28} | Cannot assign to 'eval' in strict mode @8-12"},
          {"function f(a, a) { with (o) { eval = 1; } }",
           "Duplicate identifier 'a' [Rename or remove this declaration of 'a'] @14-15 {'a' was first declared as a "
           "parameter here @11-12; cannot be redeclared here @14-15} | 'with' statements are not allowed in strict "
           "mode @19-41 | Cannot assign to 'eval' in strict mode @30-34"},
      },
      kModule);
}

}  // namespace
}  // namespace zelk
