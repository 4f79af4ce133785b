// The printer through its entry, on parsed sources: statements, control
// flow, declarations and patterns, operators and literals, in pretty and
// minified output.
#include "zelk/printer/printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "zelk/parser/driver.h"
#include "zelk/testing/growth.h"
#include "zelk/testing/print_cases.h"

namespace zelk {
namespace {

using testing::expectPrinted;
using testing::printCase;
using testing::PrintCaseOptions;

constexpr uint32_t kPretty = printIndent(2);
constexpr uint32_t kMinified = print_minify_whitespace;
constexpr uint32_t kMinifiedSyntax = print_minify_whitespace | print_minify_syntax;

using Case = testing::PrettyAndMinified;

/// Every case in pretty output (indent 2) and minified output.
void expectBoth(const std::vector<Case>& cases, SourceType source_type = SourceType::script) {
  PrintCaseOptions options;
  options.source_type = source_type;
  testing::expectPrettyAndMinified(cases, options);
}

TEST(PrintProgram, StatementListsAndSemicolons) {
  expectBoth({
      {"", "", ""},
      {"a;b", "a;\nb;", "a;b"},
      {"a\nb\n", "a;\nb;", "a;b"},
      {"{a;b}", "{\n  a;\n  b;\n}", "{a;b}"},
      {"{}", "{}", "{}"},
      {"{{}}", "{\n  {}\n}", "{{}}"},
      {";", ";", ";"},
      {"a;;", "a;\n;", "a;;"},
      {"#!/usr/bin/env node\n", "#!/usr/bin/env node\n", "#!/usr/bin/env node\n"},
      {"#!x  \r\na", "#!x  \na;", "#!x  \na"},
  });
}

TEST(PrintProgram, Directives) {
  expectBoth({
      {"'use strict'; a", "'use strict';\na;", "'use strict';a"},
      {"\"a\\x41\"; 'b'", "\"a\\x41\";\n'b';", "\"a\\x41\";'b'"},
      // A parenthesized string is an expression: it stays one.
      {"('a'); b", "('a');\nb;", "('a');b"},
      {"'a'; ('b'); 'c'", "'a';\n('b');\n'c';", "'a';('b');'c'"},
      {"a; 'b'", "a;\n'b';", "a;'b'"},
      {"{'a'}", "{\n  'a';\n}", "{'a'}"},
      {"if (a) 'b'", "if (a) ('b');", "if(a)('b')"},
  });
  // A directive keeps its quotes under every quote style.
  for (QuoteStyle q : {QuoteStyle::double_quotes, QuoteStyle::single_quotes, QuoteStyle::fewest_escapes}) {
    expectPrinted("'use strict'; 'a'", "'use strict';'a'", kMinified | printQuotes(q));
  }
}

TEST(PrintStatements, ControlFlow) {
  expectBoth({
      {"if (a) b; else c", "if (a) b; else c;", "if(a)b;else c"},
      {"if (a) {} else {}", "if (a) {} else {}", "if(a){}else{}"},
      {"if (a) b; else if (c) d; else e", "if (a) b; else if (c) d; else e;", "if(a)b;else if(c)d;else e"},
      {"if (a) b", "if (a) b;", "if(a)b"},
      {"while (a) b", "while (a) b;", "while(a)b"},
      {"while (a) ;", "while (a) ;", "while(a);"},
      {"do a; while (b)", "do a; while (b);", "do a;while(b);"},
      {"do {} while (b); c", "do {} while (b);\nc;", "do{}while(b);c"},
      {"for (;;) {}", "for (;;) {}", "for(;;){}"},
      {"for (; a;) ;", "for (; a;) ;", "for(;a;);"},
      {"for (;; a) ;", "for (;; a) ;", "for(;;a);"},
      {"for (var i = 0, n = 1; i < n; i++) a", "for (var i = 0, n = 1; i < n; i++) a;", "for(var i=0,n=1;i<n;i++)a"},
      {"for (a in b) ;", "for (a in b) ;", "for(a in b);"},
      {"for (var a in b, c) ;", "for (var a in b, c) ;", "for(var a in b,c);"},
      {"for (let [a, b] of c) ;", "for (let [a, b] of c) ;", "for(let[a,b] of c);"},
      {"for (a of (b, c)) ;", "for (a of (b, c)) ;", "for(a of(b,c));"},
      {"switch (a) {}", "switch (a) {}", "switch(a){}"},
      {"switch (a) { case 1: b; c; case 2: default: d }",
       "switch (a) {\ncase 1:\n  b;\n  c;\ncase 2:\ndefault:\n  d;\n}", "switch(a){case 1:b;c;case 2:default:d}"},
      {"a: for (;;) { break a; continue a; break; continue }",
       "a: for (;;) {\n  break a;\n  continue a;\n  break;\n  continue;\n}",
       "a:for(;;){break a;continue a;break;continue}"},
      {"throw a", "throw a;", "throw a"},
      {"try {} catch (e) {} finally {}", "try {} catch (e) {} finally {}", "try{}catch(e){}finally{}"},
      {"try {} catch {}", "try {} catch {}", "try{}catch{}"},
      {"try {} finally {}", "try {} finally {}", "try{}finally{}"},
      {"with (a) b", "with (a) b;", "with(a)b"},
      {"debugger", "debugger;", "debugger"},
  });
  expectBoth({{"return", "return;", "return"},
              {"return a", "return a;", "return a"},
              {"return (a, b)", "return a, b;", "return a,b"},
              {"return -a", "return -a;", "return-a"},
              {"return 'a'", "return 'a';", "return'a'"}},
             SourceType::commonjs);
}

TEST(PrintStatements, ForHeadsKeepTheirMeaning) {
  expectBoth({
      // An `in` in a `for` initializer would read as a for-in head.
      {"for (var i = (a in b);;);", "for (var i = (a in b);;) ;", "for(var i=(a in b);;);"},
      {"for ((a in b);;);", "for ((a in b);;) ;", "for((a in b);;);"},
      // Inside brackets, braces and parameters an `in` reads as it is
      // (TypeScript reads otherwise).
      {"for ([y = (a in b)] in a); for (x = [(a in b)];;);", "for ([y = a in b] in a) ;\nfor (x = [a in b];;) ;",
       "for([y=a in b] in a);for(x=[a in b];;);"},
      {"for ({q(v = (a in b)) {}, ...(c in d)};;); for (function(v = (a in b)) {};;);",
       "for ({ q(v = a in b) {}, ...c in d };;) ;\nfor (function(v = a in b) {};;) ;",
       "for({q(v=a in b){},...c in d};;);for(function(v=a in b){};;);"},
      {"for (x = (a in b) ? 1 : 2;;);", "for (x = (a in b) ? 1 : 2;;) ;", "for(x=(a in b)?1:2;;);"},
      {"for (var x = a ? b in c : d;;);", "for (var x = a ? b in c : d;;) ;", "for(var x=a?b in c:d;;);"},
      {"for (var x = (a, b in c);;);", "for (var x = (a, b in c);;) ;", "for(var x=(a,b in c);;);"},
      {"for (;a in b;);", "for (; a in b;) ;", "for(;a in b;);"},
      // The initializer of a for-in declaration ends at its first bare `in`,
      // wherever that stands in it.
      {"for (var a = (b in c) in d);", "for (var a = (b in c) in d) ;", "for(var a=(b in c) in d);"},
      {"for (var a = 1 || (b in c) in d);", "for (var a = 1 || (b in c) in d) ;", "for(var a=1||(b in c) in d);"},
      {"for (var a = (() => b in c) in d);", "for (var a = () => (b in c) in d) ;", "for(var a=()=>(b in c) in d);"},
      {"for (var a = b ? c in d : (e in f) in g);", "for (var a = b ? c in d : (e in f) in g) ;",
       "for(var a=b?c in d:(e in f) in g);"},
      {"for (var a = -(b in c) in d);", "for (var a = -(b in c) in d) ;", "for(var a=-(b in c) in d);"},
      {"function* g() { for (var a = yield (b in c) in d); }",
       "function* g() {\n  for (var a = yield (b in c) in d) ;\n}", "function* g(){for(var a=yield(b in c) in d);}"},
      // ... and brackets, calls and bodies enclose it already.
      {"for (var a = [b in c] in d);", "for (var a = [b in c] in d) ;", "for(var a=[b in c] in d);"},
      {"for (var a = f(b in c) in d);", "for (var a = f(b in c) in d) ;", "for(var a=f(b in c) in d);"},
      {"for (var a = () => { b in c } in d);", "for (var a = () => {\n  b in c;\n} in d) ;",
       "for(var a=()=>{b in c} in d);"},
      // "for (async of" would start an async arrow.
      {"for ((async) of x);", "for ((async) of x) ;", "for((async) of x);"},
      {"for (let async of x);", "for (let async of x) ;", "for(let async of x);"},
  });
}

TEST(PrintStatements, UsingDeclarationsInForHeads) {
  expectBoth(
      {
          // A binding named `of` right after `using` keeps an escape, or the
          // head would read as the target `using` and the iterable `of ...`.
          {"for (using o\\u0066 of [1]);", "for (using o\\u0066 of [1]) ;", "for(using o\\u0066 of[1]);"},
          {"for await (using o\\u0066 of x);", "for await (using o\\u0066 of x) ;", "for await(using o\\u0066 of x);"},
          {"for (using o\\u0066 of of);", "for (using o\\u0066 of of) ;", "for(using o\\u0066 of of);"},
          {"for (using of of [1]);", "for (using of of[1]) ;", "for(using of of[1]);"},
          {"for (await using of of x);", "for (await using of of x) ;", "for(await using of of x);"},
          {"for (using o\\u0066 = a;;);", "for (using of = a;;) ;", "for(using of=a;;);"},
          {"for (using x of y);", "for (using x of y) ;", "for(using x of y);"},
      },
      SourceType::module);
}

TEST(PrintStatements, DanglingElseGetsBraces) {
  expectBoth({
      {"if (a) { if (b) x; } else y", "if (a) {\n  if (b) x;\n} else y;", "if(a){if(b)x}else y"},
      {"if (a) { for (;;) if (b) x; } else y", "if (a) {\n  for (;;) if (b) x;\n} else y;",
       "if(a){for(;;)if(b)x}else y"},
      {"if (a) { for (k in o) while (c) if (b) x; } else y", "if (a) {\n  for (k in o) while (c) if (b) x;\n} else y;",
       "if(a){for(k in o)while(c)if(b)x}else y"},
      {"if (a) { for (k of o) l: if (b) x; } else y", "if (a) {\n  for (k of o) l: if (b) x;\n} else y;",
       "if(a){for(k of o)l:if(b)x}else y"},
      {"if (a) { with (o) if (b) x; } else y", "if (a) {\n  with (o) if (b) x;\n} else y;",
       "if(a){with(o)if(b)x}else y"},
      {"if (a) { if (b) x; else if (c) z; } else y", "if (a) {\n  if (b) x; else if (c) z;\n} else y;",
       "if(a){if(b)x;else if(c)z}else y"},
      // An inner `if` that has its own `else` needs nothing.
      {"if (a) if (b) x; else z; else y", "if (a) if (b) x; else z; else y;", "if(a)if(b)x;else z;else y"},
      {"if (a) do if (b) x; while (c); else y", "if (a) do if (b) x; while (c); else y;",
       "if(a)do if(b)x;while(c);else y"},
  });
}

TEST(PrintDeclarations, VariablesAndPatterns) {
  expectBoth({
      {"var a", "var a;", "var a"},
      {"const a = 1, b = 2", "const a = 1, b = 2;", "const a=1,b=2"},
      {"let a = (b, c)", "let a = (b, c);", "let a=(b,c)"},
      {"let [a, , b = 1, ...c] = d", "let [a, , b = 1, ...c] = d;", "let[a,,b=1,...c]=d"},
      {"let [a, ,] = b", "let [a, ,] = b;", "let[a,,]=b"},
      {"let [,] = a", "let [,] = a;", "let[,]=a"},
      {"let [, ...a] = b", "let [, ...a] = b;", "let[,...a]=b"},
      {"let [] = a", "let [] = a;", "let[]=a"},
      {"let {a, b: c, d = 1, e: f = 2, ...g} = h", "let { a, b: c, d = 1, e: f = 2, ...g } = h;",
       "let{a,b:c,d=1,e:f=2,...g}=h"},
      {"let {} = a", "let {} = a;", "let{}=a"},
      {"let {'a': b, [c]: d, 1: e} = f", "let { 'a': b, [c]: d, 1: e } = f;", "let{'a':b,[c]:d,1:e}=f"},
      {"let {a: {b: [c]}} = d", "let { a: { b: [c] } } = d;", "let{a:{b:[c]}}=d"},
      {"let {a = (b, c)} = d", "let { a = (b, c) } = d;", "let{a=(b,c)}=d"},
      {"try {} catch ({a, b}) {}", "try {} catch ({ a, b }) {}", "try{}catch({a,b}){}"},
  });
  expectBoth({{"await using a = b", "await using a = b;", "await using a=b"}}, SourceType::module);
  // Minify syntax drops the quotes of a key that is a name, but a computed
  // "__proto__" defines a property and keeps its brackets.
  for (const auto& [source, minified] : std::vector<std::pair<const char*, const char*>>{
           {"let {'a': b, 'b c': d, '1': e} = f", "let{a:b,'b c':d,'1':e}=f"},
           {"let {'class': a} = b", "let{class:a}=b"},
           {"let {'\\u0061': a} = b", "let{a:a}=b"},
           {"let {['__proto__']: a} = b", "let{['__proto__']:a}=b"},
           {"let {'__proto__': a} = b", "let{__proto__:a}=b"},
       }) {
    expectPrinted(source, minified, kMinifiedSyntax);
  }
}

TEST(PrintExpressions, Precedence) {
  expectBoth({
      {"a + b * c", "a + b * c;", "a+b*c"},
      {"(a + b) * c", "(a + b) * c;", "(a+b)*c"},
      {"a - (b - c)", "a - (b - c);", "a-(b-c)"},
      {"a - b - c", "a - b - c;", "a-b-c"},
      {"a ** b ** c", "a ** b ** c;", "a**b**c"},
      {"(a ** b) ** c", "(a ** b) ** c;", "(a**b)**c"},
      {"(-a) ** b", "(-a) ** b;", "(-a)**b"},
      {"a ** -b", "a ** -b;", "a**-b"},
      {"(++a) ** b", "++a ** b;", "++a**b"},
      {"a++ ** b", "a++ ** b;", "a++**b"},
      {"-(a ** b)", "-(a ** b);", "-(a**b)"},
      {"a < (b in c)", "a < (b in c);", "a<(b in c)"},
      {"(a, b) + c", "(a, b) + c;", "(a,b)+c"},
      {"a, b", "a, b;", "a,b"},
      {"a = b = c", "a = b = c;", "a=b=c"},
      {"a += (b, c)", "a += (b, c);", "a+=(b,c)"},
      {"(a = b) + c", "(a = b) + c;", "(a=b)+c"},
      {"a ? b : c ? d : e", "a ? b : c ? d : e;", "a?b:c?d:e"},
      {"(a ? b : c) ? d : e", "(a ? b : c) ? d : e;", "(a?b:c)?d:e"},
      {"a ? (b, c) : d", "a ? (b, c) : d;", "a?(b,c):d"},
      {"a ? b = c : d = e", "a ? b = c : d = e;", "a?b=c:d=e"},
      {"(a ? b : c) + d", "(a ? b : c) + d;", "(a?b:c)+d"},
      {"(a || b) ? c : d", "a || b ? c : d;", "a||b?c:d"},
      {"a in b", "a in b;", "a in b"},
      {"'a' in b", "'a' in b;", "'a' in b"},
      {"a instanceof b", "a instanceof b;", "a instanceof b"},
      {"!(a && b)", "!(a && b);", "!(a&&b)"},
      {"!!a", "!!a;", "!!a"},
      {"typeof (a + b)", "typeof (a + b);", "typeof(a+b)"},
      {"typeof typeof a", "typeof typeof a;", "typeof typeof a"},
      {"void 0", "void 0;", "void 0"},
      {"a-- - b", "a-- - b;", "a-- -b"},
      {"a - --b", "a - --b;", "a- --b"},
      {"a + ++b", "a + ++b;", "a+ ++b"},
      {"a-- > b", "a-- > b;", "a-->b"},
      {"a < !--b", "a < !--b;", "a< !--b"},
      {"a / /b/", "a / /b/;", "a/ /b/"},
  });
}

TEST(PrintExpressions, UnaryOperandsKeepTheirBlank) {
  expectPrinted("a - -b; a + +b; - --a", "a- -b;a+ +b;- --a", kMinified);
  expectPrinted("- -a; + +a; + ++a; - -(-a)", "- -a;+ +a;+ ++a;- - -a", kMinified);
}

TEST(PrintExpressions, LogicalOperatorsNeverMixWithNullish) {
  expectBoth({
      {"(a ?? b) || c; a ?? (b || c)", "(a ?? b) || c;\na ?? (b || c);",
       "(a?"
       "?b)||c;a?"
       "?(b||c)"},
      {"(a && b) ?? c; a ?? (b && c)", "(a && b) ?? c;\na ?? (b && c);",
       "(a&&b)?"
       "?c;a?"
       "?(b&&c)"},
      {"a ?? b ?? c", "a ?? b ?? c;", "a??b??c"},
      {"(a && b) || c", "a && b || c;", "a&&b||c"},
      {"a || (b && c)", "a || b && c;", "a||b&&c"},
      {"(a || b) && c", "(a || b) && c;", "(a||b)&&c"},
      {"a || (b || c)", "a || (b || c);", "a||(b||c)"},
  });
}

TEST(PrintExpressions, AssignmentPatternAtStatementStart) {
  expectBoth({
      {"({a} = b)", "({ a } = b);", "({a}=b)"},
      {"[a] = b", "[a] = b;", "[a]=b"},
      {"x = {a} = b", "x = { a } = b;", "x={a}=b"},
      {"({a: [b], ...c} = d)", "({ a: [b], ...c } = d);", "({a:[b],...c}=d)"},
      {"a++; --a", "a++;\n--a;", "a++;--a"},
  });
}

TEST(PrintExpressions, KeptParentheses) {
  PrintCaseOptions options;
  options.keep_parentheses = true;
  options.print = kMinified;
  expectPrinted("((a)); (a + b) * c; ((a, b))", "((a));(a+b)*c;((a,b))", options);
}

TEST(PrintLiterals, StringQuotes) {
  struct QuoteCase {
    const char* source;
    QuoteStyle style;
    const char* expected;
  };
  const QuoteCase cases[] = {
      {"'a'", QuoteStyle::keep_quotes, "'a'"},
      {"\"a\"", QuoteStyle::keep_quotes, "\"a\""},
      {"'a\"b\\'c'", QuoteStyle::keep_quotes, "'a\"b\\'c'"},
      {"'a'", QuoteStyle::double_quotes, "\"a\""},
      {"'a\"b'", QuoteStyle::double_quotes, "\"a\\\"b\""},
      {"\"a\"", QuoteStyle::single_quotes, "'a'"},
      {"\"a'b\"", QuoteStyle::single_quotes, "'a\\'b'"},
      {"'a\"b'", QuoteStyle::fewest_escapes, "'a\"b'"},
      {"'a\\'b'", QuoteStyle::fewest_escapes, "\"a'b\""},
      {"'a\\'b\"'", QuoteStyle::fewest_escapes, "\"a'b\\\"\""},
      {"''", QuoteStyle::fewest_escapes, "\"\""},
      {"'ab'", QuoteStyle::fewest_escapes, "\"ab\""},
  };
  // Sources are expressions: a string statement first in a program would be a directive.
  for (const QuoteCase& c : cases) {
    expectPrinted(std::string("x=") + c.source, std::string("x=") + c.expected, kMinified | printQuotes(c.style));
  }
}

TEST(PrintLiterals, StringEscapes) {
  struct EscapeCase {
    const char* source;
    const char* expected;
  };
  const EscapeCase cases[] = {
      {"'\\0'", "'\\0'"},
      {"'\\x001'", "'\\x001'"},
      {"'\\0a'", "'\\0a'"},
      {"'\\b\\t\\n\\v\\f\\r'", "'\\b\\t\\n\\v\\f\\r'"},
      {"'\\\\'", "'\\\\'"},
      {"'\\x41\\u0042\\u{43}'", "'ABC'"},
      {"'\\x01\\x7f'", "'\x01\x7f'"},
      {"'\\u2028\\u2029'", "'\xe2\x80\xa8\xe2\x80\xa9'"},
      {"'\\ud800'", "'\\ud800'"},
      {"'\\udfff\\uD83D'", "'\\udfff\\ud83d'"},
      {"'\\ud83d\\ude00'", "'\xf0\x9f\x98\x80'"},
      {"'a\\\nb'", "'ab'"},
      {"'</script>'", "'</script>'"},
      {"'a  '", "'a  '"},
  };
  for (const EscapeCase& c : cases) {
    expectPrinted(std::string("x=") + c.source, std::string("x=") + c.expected, kMinified);
  }
}

TEST(PrintLiterals, HtmlSensitiveTextUnderMinifySyntax) {
  struct HtmlCase {
    const char* source;
    const char* expected;
  };
  const HtmlCase cases[] = {
      {"'</script>'", "\"<\\/script>\""},
      {"'</SCRIPT '", "\"<\\/SCRIPT \""},
      {"'</script'", "\"<\\/script\""},
      {"'</scripts>'", "\"</scripts>\""},
      {"'<!-- x -->'", "\"<\\!-- x --\\>\""},
      {"'<!-'", "\"<!-\""},
      {"'a->'", "\"a->\""},
      {"`</script>${a}-->`", "`<\\/script>${a}--\\>`"},
  };
  for (const HtmlCase& c : cases) {
    expectPrinted(std::string("x=") + c.source, std::string("x=") + c.expected,
                  kMinifiedSyntax | printQuotes(QuoteStyle::double_quotes));
  }
}

TEST(PrintLiterals, Numbers) {
  struct NumberCase {
    const char* source;
    const char* minified;
  };
  const NumberCase cases[] = {
      {"1000", "1e3"},
      {"100", "100"},
      {"1_000_000", "1e6"},
      {"123", "123"},
      {"120", "120"},
      {"0.5", ".5"},
      {"1.50", "1.5"},
      {"1.0", "1"},
      {"5.", "5"},
      {"0.0001", "1e-4"},
      {"0.001", ".001"},
      {"12e-1", "1.2"},
      {"1.5e1", "15"},
      {"1E+3", "1e3"},
      {"0.0", "0"},
      {"0", "0"},
      {"0xFF_FF", "0xFFFF"},
      {"0b1010", "0b1010"},
      {"0o1_7", "0o17"},
      {"08", "08"},
      {"0777", "0777"},
      {"1e100001", "1e100001"},
      {"1e-100001", "1e-100001"},
      {"1e100000", "1e100000"},
      {"123000000", "123e6"},
      {"0.000123", "123e-6"},
      {"1.23e5", "123e3"},
      {"12.34", "12.34"},
      {".5e-10", "5e-11"},
      {"1_0.0_5", "10.05"},
      {"100e-2", "1"},
      {"9007199254740993", "9007199254740993"},
  };
  for (const NumberCase& c : cases) {
    expectPrinted(c.source, c.minified, kMinifiedSyntax);
    expectPrinted(c.source, c.source, kMinified);
  }
  expectPrinted("1000n; 0x1_0n", "1000n;0x1_0n", kMinifiedSyntax);
}

TEST(PrintLiterals, OtherLiterals) {
  expectBoth({
      {"`a${b}c`", "`a${b}c`;", "`a${b}c`"},
      {"`${a, b}`", "`${a, b}`;", "`${a,b}`"},
      {"`a\\`b\\${c}`", "`a\\`b\\${c}`;", "`a\\`b\\${c}`"},
      {"`a\r\nb\rc`", "`a\nb\nc`;", "`a\nb\nc`"},
      {"`  `", "`  `;", "`  `"},
      {"/a[/]b/gi", "/a[/]b/gi;", "/a[/]b/gi"},
      {"true; false; null; this", "true;\nfalse;\nnull;\nthis;", "true;false;null;this"},
  });
  expectPrinted("true; false; !true; true + 1", "!0;!1;!!0;!0+1", kMinifiedSyntax);
  // A boolean written as "!0" is a prefix expression.
  expectPrinted("true ** 2; typeof true", "(!0)**2;typeof!0", kMinifiedSyntax);
}

TEST(PrintComments, Modes) {
  const char* source = "/* a */ x; // b\n/*! c */ y; /** d */ z";
  struct ModeCase {
    PrintCommentMode mode;
    const char* expected;
  };
  const ModeCase cases[] = {
      {PrintCommentMode::no_comments, "x;y;z"},
      {PrintCommentMode::all_comments, "/* a */x;// b\n/*! c */y;/** d */z"},
      {PrintCommentMode::legal_comments, "x;/*! c */y;/** d */z"},
      {PrintCommentMode::line_comments, "x;// b\ny;z"},
      {PrintCommentMode::block_comments, "/* a */x;/*! c */y;/** d */z"},
  };
  for (const ModeCase& c : cases) expectPrinted(source, c.expected, kMinified | printComments(c.mode));
  expectPrinted("/*! keep */ /* drop */ // drop\nx", "/*! keep */\nx",
                kMinified | printComments(PrintCommentMode::legal_comments));
}

TEST(PrintComments, Layout) {
  constexpr uint32_t all = print_all_comments;
  expectBoth({
      // The pretty output of comments is the subject here.
      {"x", "x;", "x"},
  });
  struct LayoutCase {
    const char* source;
    uint32_t print;
    const char* expected;
  };
  const LayoutCase cases[] = {
      // The semicolon comes before a trailing comment.
      {"a; // c\nb", kMinified | all, "a;// c\nb"},
      {"a; // c\nb", kPretty | all, "a; // c\nb;"},
      {"a /* c */; b", kPretty | all, "a /* c */;\nb;"},
      // Dangling comments of an empty block stand one level deeper.
      {"{\n// c\n}", kPretty | all, "{\n  // c\n}"},
      {"{ /* c */ }", kPretty | all, "{\n  /* c */\n}"},
      // ... but not those of an empty program.
      {"// a\n// b", kPretty | all, "// a\n// b\n"},
      {"/* a */\n/* b */", kPretty | all, "/* a */\n/* b */\n"},
      // A trailing comment after a list element follows its comma; a line
      // comment moves the rest one level deeper.
      {"let a = 1, // c\nb = 2", kPretty | all, "let a = 1, // c\n  b = 2;"},
      {"let a = 1 /* c */, b = 2", kPretty | all, "let a = 1, /* c */ b = 2;"},
      {"let [a, // c\nb] = d", kPretty | all, "let [a, // c\n  b] = d;"},
      // Leading comments keep the start of a statement visible.
      {"/* c */ ({a} = b)", kMinified | all, "/* c */({a}=b)"},
      // A line comment right after "return" opens a parenthesis.
      {"return ( // c\n a)", kMinified | all, "return (\n// c\na)"},
      {"return /* c */ a", kMinified | all, "return/* c */a"},
      {"return (/* c\n */ a)", kMinified | all, "return (/* c\n */a)"},
      {"throw ( // c\n a)", kPretty | all, "throw (\n// c\na);"},
      // A comment between "/" and a regular expression does not become "//".
      {"a / /* c */ /b/", kMinified | all, "a/ /* c */ /b/"},
      // A semicolon dropped before "}" or the end is written after a comment
      // that follows the statement's last token: without it the comment
      // would read back as the statement's own, after its semicolon.
      {"var a /* c */;", kMinified | all, "var a/* c */;"},
      {"var a /* c */; b", kMinified | all, "var a/* c */;b"},
      {"{ var a /* c */; }", kMinified | all, "{var a/* c */;}"},
      {"if (a) b /* c */;", kMinified | all, "if(a)b/* c */;"},
      {"if (a) { b /* c */ }", kMinified | all, "if(a){b;/* c */}"},
      {"class A { x /* c */; }", kMinified | all, "class A{x/* c */;}"},
      {"switch (a) { case 1: b /* c */; }", kMinified | all, "switch(a){case 1:b/* c */;}"},
      {"function f() { return /* c */; }", kMinified | all, "function f(){return/* c */;}"},
      {"for (;;) break /* c */;", kMinified | all, "for(;;)break/* c */;"},
      {"var a; /* c */", kMinified | all, "var a;/* c */"},
      {"var a // c\n;", kMinified | all, "var a// c\n;"},
  };
  for (const LayoutCase& c : cases) {
    PrintCaseOptions options;
    options.print = c.print;
    options.source_type = SourceType::commonjs;
    expectPrinted(c.source, c.expected, options);
  }
}

TEST(PrintComments, TrailingCommentsFollowTheTokenAfterThem) {
  // A comment between an operand and the token after it reads back as the
  // next operand's unless a line ends after it: printed after that token
  // from the start, it prints again the same.
  PrintCaseOptions options;
  options.print = print_all_comments;
  testing::expectThreeModes(
      {
          {"if (c) a; /* c */\nelse b;", "if (c) a; else /* c */ b;", "if(c)a;else/* c */b", "if(c)a;else/* c */b"},
          {"if (c) a; // c\nelse b;", "if (c) a; else // c\nb;", "if(c)a;else// c\nb", "if(c)a;else// c\nb"},
          {"do a; /* c */\nwhile (b);", "do a; while ( /* c */ b);", "do a;while(/* c */b);", "do a;while(/* c */b);"},
          {"x = z /* c */ ? // d\n a : b;", "x = z ? /* c */ // d\na : b;", "x=z?/* c */ // d\na:b",
           "x=z?/* c */ // d\na:b"},
          {"x = z ? a /* c */\n : b;", "x = z ? a : /* c */ b;", "x=z?a:/* c */b", "x=z?a:/* c */b"},
          {"x = '' /* c */ | // d\n b;", "x = '' | /* c */ // d\nb;", "x=''|/* c */ // d\nb", "x=''|/* c */ // d\nb"},
          {"x = a /* c */\n || b;", "x = a || /* c */ b;", "x=a||/* c */b", "x=a||/* c */b"},
          {"x = { k /* c */: v };", "x = { k: /* c */ v };", "x={k:/* c */v}", "x={k:/* c */v}"},
          {"let { k /* c */: v } = x;", "let { k: /* c */ v } = x;", "let{k:/* c */v}=x", "let{k:/* c */v}=x"},
          {"if (a /* c */) b;", "if (a) /* c */ b;", "if(a)/* c */b", "if(a)/* c */b"},
          {"while (a // c\n) b;", "while (a) // c\nb;", "while(a)// c\nb", "while(a)// c\nb"},
          {"switch (new d /* c5 */) {\ndefault:\n}", "switch (new d()) { /* c5 */\ndefault:\n}",
           "switch(new d()){/* c5 */default:}", "switch(new d()){/* c5 */default:}"},
          // With no case after it, it stays inside the parentheses.
          {"switch (a /* c */) {}", "switch (a /* c */) {}", "switch(a/* c */){}", "switch(a/* c */){}"},
          // A class name's comments go before "class", after the decorators.
          {"@d /* c */\nclass C {}", "@d /* c */\nclass C {}", "@d/* c */class C{}", "@d/* c */class C{}"},
          {"class /* c */ C {}", "/* c */ class C {}", "/* c */class C{}", "/* c */class C{}"},
      },
      options);
}

TEST(PrintComments, TrailingCommentsWhereTheyReadBack) {
  // A trailing comment is written where parsing the output attaches it to
  // the same node, or to one that prints it at the same place, so that the
  // output prints again to itself: after the tokens that follow it when a
  // node follows in the same parent, else right after its node.
  PrintCaseOptions options;
  options.print = print_all_comments;
  options.source_type = SourceType::module;
  testing::expectThreeModesPrintAgain(
      {
          // The next node reads them back as its own: they go before it, past
          // the tokens between ("?", ")", "[", "," ...).
          {"(y ? a : (new asserts /* c5 */))[b];", "(y ? a : new asserts())[ /* c5 */ b];",
           "(y?a:new asserts())[/* c5 */b]", "(y?a:new asserts())[/* c5 */b]"},
          {"c == (z % `` /*! c15 */) ? a : d;", "c == z % `` ? /*! c15 */ a : d;", "c==z%``?/*! c15 */a:d",
           "c==z%``?/*! c15 */a:d"},
          {"for (const v39 = (declare % x[global] /* c40 */); ; ) ;",
           "for (const v39 = declare % x[global];;) /* c40 */ ;", "for(const v39=declare%x[global];;)/* c40 */;",
           "for(const v39=declare%x[global];;)/* c40 */;"},
          {"for (v0 of {} /** c23 */) // c25\n a;", "for (v0 of {}) /** c23 */ // c25\na;",
           "for(v0 of{})/** c23 */ // c25\na", "for(v0 of{})/** c23 */ // c25\na"},
          {"for (let v12 /** c13 */ of // c14\n declare) ;", "for (let v12 of /** c13 */ // c14\ndeclare) ;",
           "for(let v12 of/** c13 */ // c14\ndeclare);", "for(let v12 of/** c13 */ // c14\ndeclare);"},
          {"for (let v0 = a() /* c68 */; // c70\n x``; ) ;", "for (let v0 = a(); /* c68 */ // c70\nx``;) ;",
           "for(let v0=a();/* c68 */ // c70\nx``;);", "for(let v0=a();/* c68 */ // c70\nx``;);"},
          {"switch (a) { case a != a /*! c28 */: ; }", "switch (a) {\ncase a != a:\n  /*! c28 */ ;\n}",
           "switch(a){case a!=a:/*! c28 */;}", "switch(a){case a!=a:/*! c28 */;}"},
          {"if ((y ? a : a) /* c20 */(// c21\n b)) ;", "if ((y ? a : a)( /* c20 */ // c21\nb)) ;",
           "if((y?a:a)(/* c20 */ // c21\nb));", "if((y?a:a)(/* c20 */ // c21\nb));"},
          {"new '</script>' /* c16 */(// c18\n []);", "new '</script>'( /* c16 */ // c18\n[]);",
           "new'</script>'(/* c16 */ // c18\n[])", "new'<\\/script>'(/* c16 */ // c18\n[])"},
          {"(function(v49 /*! c50 */ = /* c51 */ 9007199254740993) {});",
           "(function(v49 = /*! c50 */ /* c51 */ 9007199254740993) {});",
           "(function(v49=/*! c50 */ /* c51 */9007199254740993){})",
           "(function(v49=/*! c50 */ /* c51 */9007199254740993){})"},
          {"do ; while (constructor`a${import.meta /* c18 */}b${// c19\n 0x1Fn}c`);",
           "do ; while (constructor`a${import.meta}b${ /* c18 */ // c19\n0x1Fn}c`);",
           "do;while(constructor`a${import.meta}b${/* c18 */ // c19\n0x1Fn}c`);",
           "do;while(constructor`a${import.meta}b${/* c18 */ // c19\n0x1Fn}c`);"},
          {"var v0 = @a /*! c79 */\nclass {};", "var v0 = @a\nclass /*! c79 */ {};", "var v0=@a class/*! c79 */{}",
           "var v0=@a class/*! c79 */{}"},
          // A line end in a template's text between them and it makes them its
          // leading comments.
          {"`\r\n${false // c25\n}b c\r\n${d}`;", "`\n${false}b c\n${\n// c25\nd}`;", "`\n${false}b c\n${\n// c25\nd}`",
           "`\n${!1}b c\n${\n// c25\nd}`"},
          // With no node after them before the enclosing node closes, they stay
          // right after their own.
          {"let v16 = b((a, ([] // c21\n)));", "let v16 = b((a, [] // c21\n));", "let v16=b((a,[]// c21\n))",
           "let v16=b((a,[]// c21\n))"},
          {"var v0 = (z, ! (d ?? b() /*! c13 */));", "var v0 = (z, !(d ?? b() /*! c13 */));",
           "var v0=(z,!(d??b()/*! c13 */))", "var v0=(z,!(d??b()/*! c13 */))"},
          {"for ({prototype: a['class' /* c23 */], b: b} in z) ;",
           "for ({ prototype: a['class' /* c23 */], b: b } in z) ;", "for({prototype:a['class'/* c23 */],b:b} in z);",
           "for({prototype:a.class,/* c23 */b:b} in z);"},
          {"if (z['b' /* c15 */]) ;", "if (z['b' /* c15 */]) ;", "if(z['b'/* c15 */]);", "if(z.b)/* c15 */;"},
          // Holes in a list are no nodes: the comments wait for the next element.
          {"export var [{} /* c4 */, , // c6\n v5 = a] = a;", "export var [{}, , /* c4 */ // c6\n  v5 = a] = a;",
           "export var[{},,/* c4 */ // c6\nv5=a]=a", "export var[{},,/* c4 */ // c6\nv5=a]=a"},
          {"function v1({[a]: v0, /* c10 */ // c5\n 'prototype': v9}) {}",
           "function v1({ [a]: v0, /* c10 */ // c5\n  'prototype': v9 }) {}",
           "function v1({[a]:v0,/* c10 */ // c5\n'prototype':v9}){}",
           "function v1({[a]:v0,/* c10 */ // c5\nprototype:v9}){}"},
          // After a line end, in a comment before them too, a comment stands on a
          // line of its own.
          {"let v6 = (--a[a] /** c8\n */) /* c9 */;", "let v6 = --a[a] /** c8\n */\n/* c9 */\n;",
           "let v6=--a[a]/** c8\n */\n/* c9 */\n;", "let v6=--a[a]/** c8\n */\n/* c9 */\n;"},
          // A comment on the line before one that ends its line or holds a line
          // end is moved onto a line of its own.
          {"var v39 = class C48 {\n/* c47 */ [// c41\n 1_000];\n};",
           "var v39 = class C48 {\n  /* c47 */ [\n  // c41\n  1_000];\n};",
           "var v39=class C48{/* c47 */[\n// c41\n1_000]}", "var v39=class C48{/* c47 */[\n// c41\n1e3]}"},
          {"/* c24 */ (/*\n   c23\n  */ function v1() {} instanceof b);",
           "/* c24 */\n/*\n   c23\n  */ (function v1() {}) instanceof b;",
           "/* c24 */\n/*\n   c23\n  */(function v1(){}) instanceof b",
           "/* c24 */\n/*\n   c23\n  */(function v1(){}) instanceof b"},
          {"class C32 { /*! c20 */ /** c6\n */ [x]() {} }", "class C32 {\n  /*! c20 */\n  /** c6\n   */ [x]() {}\n}",
           "class C32{\n/*! c20 */\n/** c6\n */[x](){}}", "class C32{\n/*! c20 */\n/** c6\n */[x](){}}"},
          {"let /*\n   c26\n  */ /* c25 */ v24;", "let /*\n   c26\n  */ /* c25 */ v24;",
           "let/*\n   c26\n  */ /* c25 */v24", "let/*\n   c26\n  */ /* c25 */v24"},
          // A line comment placed before "}" ends its line: the blank owed
          // before "}" gives way to the indentation.
          {"f({\n  x: 1 // c\n});\nconst T = {\n  nan: 1\n  // b\n};",
           "f({ x: 1 // c\n});\nconst T = { nan: 1\n// b\n};", "f({x:1// c\n});const T={nan:1\n// b\n}",
           "f({x:1// c\n});const T={nan:1\n// b\n}"},
          // ... and "}" stands at the level of the line that opened the list,
          // not the deeper one the comments put the items on.
          {"D = { a: 1, // n\n  b: false // w\n};", "D = { a: 1, // n\n  b: false // w\n};",
           "D={a:1,// n\nb:false// w\n}", "D={a:1,// n\nb:!1// w\n}"},
          // A documentation comment's "*" lines line up under the line it
          // starts on, whichever node it reads back as belonging to, and one
          // that only holds a line end raises no list.
          {"var v13 = (a ^ {} /**\n * c14\n * @param {T} x\n */), v15;",
           "var v13 = a ^ {}, /**\n * c14\n * @param {T} x\n */ v15;",
           "var v13=a^{},/**\n * c14\n * @param {T} x\n */v15", "var v13=a^{},/**\n * c14\n * @param {T} x\n */v15"},
          {"class C { m([v0 = (c += true /* c22\n */), { /**\n * c29\n */\n1: v25 = a}]) {} }",
           "class C {\n  m([v0 = c += true, /* c22\n   */ {\n  /**\n   * c29\n   */\n  1: v25 = a }]) {}\n}",
           "class C{m([v0=c+=true,/* c22\n */{\n/**\n * c29\n */\n1:v25=a}]){}}",
           "class C{m([v0=c+=!0,/* c22\n */{\n/**\n * c29\n */\n1:v25=a}]){}}"},
          // After one that holds a line end the rest read back as the next
          // item's leading comments, whichever node they trailed: no raise.
          {"class C2 extends [...(await x`` /*\n   c4\n  */) // c5\n, ...a] {}",
           "class C2 extends [...await x``, /*\n   c4\n  */\n// c5\n...a] {}",
           "class C2 extends[...await x``,/*\n   c4\n  */\n// c5\n...a]{}",
           "class C2 extends[...await x``,/*\n   c4\n  */\n// c5\n...a]{}"},
          // ... and so do those of their own line.
          {"let v0 = (a\n/* c9 */), v11; f((c /* d */\n// e\n), g);",
           "let v0 = a,\n/* c9 */\nv11;\nf(c, /* d */\n// e\ng);", "let v0=a,\n/* c9 */\nv11;f(c,/* d */\n// e\ng)",
           "let v0=a,\n/* c9 */\nv11;f(c,/* d */\n// e\ng)"},
          {"f(-(x /*\n*/) /* d */ // c\n, y, (z /* e */) // g\n, w);",
           "f(-x, /*\n */\n/* d */\n// c\ny, z, /* e */ // g\n  w);",
           "f(-x,/*\n*/\n/* d */\n// c\ny,z,/* e */ // g\nw)", "f(-x,/*\n*/\n/* d */\n// c\ny,z,/* e */ // g\nw)"},
          {"const [v3 = [/** c5\n */ (/** c4\n */ c[target][get])--]] = b;",
           "const [v3 = [\n/** c5\n */\n/** c4\n */ c[target][get]--]] = b;",
           "const[v3=[\n/** c5\n */\n/** c4\n */c[target][get]--]]=b",
           "const[v3=[\n/** c5\n */\n/** c4\n */c[target][get]--]]=b"},
          // Comments of a list's last item and of what ends with it, after a
          // line comment raised the list's indentation: each group at its
          // own node's level, as it reads back.
          {"function* g() { throw [(yield)?.(), ...(// c\n(/* c */ b // c\n), (x // c\n) /* c */)]; }",
           "function* g() {\n  throw [(yield)?.(), ...(\n  // c\n  /* c */ b, // c\n    x // c\n  /* c */\n  )];\n}",
           "function* g(){throw[(yield)?.(),...(\n// c\n/* c */b,// c\nx// c\n/* c */\n)]}",
           "function* g(){throw[(yield)?.(),...(\n// c\n/* c */b,// c\nx// c\n/* c */\n)]}"},
          {"x = [...(b // c\n, x // c\n /* c */)];", "x = [...(b, // c\n  x // c\n/* c */\n)];",
           "x=[...(b,// c\nx// c\n/* c */\n)]", "x=[...(b,// c\nx// c\n/* c */\n)]"},
          {"f(a // c\n, (b, (x // c\n) /* c */));", "f(a, ( // c\n  b, x // c\n  /* c */\n));",
           "f(a,(// c\nb,x// c\n/* c */\n))", "f(a,(// c\nb,x// c\n/* c */\n))"},
          {"x = {a: (b // c\n, (x // c\n) /* c */)};", "x = { a: (b, // c\n  x // c\n/* c */\n) };",
           "x={a:(b,// c\nx// c\n/* c */\n)}", "x={a:(b,// c\nx// c\n/* c */\n)}"},
          // Read back, comments of their own line after the last item trail
          // the outermost node that ends there: they stand at its level.
          {"x = (b // c\n, (x // b\n // c\n));", "x = (b, // c\n  x // b\n// c\n);", "x=(b,// c\nx// b\n// c\n)",
           "x=(b,// c\nx// b\n// c\n)"},
          {"x = {a: (b // c\n, (x // b\n  // c\n) /* c */)};", "x = { a: (b, // c\n  x // b\n// c\n/* c */\n) };",
           "x={a:(b,// c\nx// b\n// c\n/* c */\n)}", "x={a:(b,// c\nx// b\n// c\n/* c */\n)}"},
          // After "async [" a line may end: a computed key keeps its
          // comments as after any "[".
          {"var v0 = {async [(/* c30 */ 1.5) ^ a]() {}};", "var v0 = { async [ /* c30 */ 1.5 ^ a]() {} };",
           "var v0={async[/* c30 */1.5^a](){}}", "var v0={async[/* c30 */1.5^a](){}}"},
          {"var v0 = {async [// c30\n a]() {}};", "var v0 = { async [\n// c30\na]() {} };",
           "var v0={async[\n// c30\na](){}}", "var v0={async[\n// c30\na](){}}"},
      },
      options);
}

TEST(PrintComments, AfterTheLabelOfAJumpALineMayEnd) {
  // Before the label they stay on the line; after it a line comment stays
  // one, which a second print in line-comment mode keeps.
  PrintCaseOptions options;
  options.source_type = SourceType::module;
  options.print = printComments(PrintCommentMode::line_comments);
  testing::expectThreeModesPrintAgain(
      {
          {"a: { break a // c\n; }", "a: {\n  break a // c\n  ;\n}", "a:{break a// c\n;}", "a:{break a// c\n;}"},
          {"a: while (1) continue /* x */ a /*! y */ // c\n;", "a: while (1) continue a // c\n;",
           "a:while(1)continue a// c\n;", "a:while(1)continue a// c\n;"},
      },
      options);
  options.print = print_all_comments;
  testing::expectThreeModesPrintAgain(
      {
          {"a: while (1) continue /* x */ a /*! y */ // c\n;", "a: while (1) continue /* x */ a /*! y */ // c\n;",
           "a:while(1)continue/* x */a/*! y */ // c\n;", "a:while(1)continue/* x */a/*! y */ // c\n;"},
      },
      options);
}

TEST(PrintComments, DocumentationComments) {
  constexpr uint32_t all = print_all_comments;
  const char* source = "{\n        /**\n         * Doc.   \n\n         * @param a\n    */\n  x\n}";
  expectPrinted(source, "{\n  /**\n   * Doc.\n\n   * @param a\n   */\n  x;\n}", kPretty | all);
  // Minified output keeps the comment byte for byte.
  expectPrinted(source, "{\n/**\n         * Doc.   \n\n         * @param a\n    */\nx}", kMinified | all);
  // A continuation line that does not start with "*" keeps the layout, and
  // its place beside the first line when the comment moves.
  expectPrinted("{\n  /* a\n    b */\n  x\n}", "{\n  /* a\n    b */\n  x;\n}", kPretty | all);
  expectPrinted("{\n      /* a\n\n         b\n      c\n  d */\n      x\n}", "{\n  /* a\n\n     b\n  c\n  d */\n  x;\n}",
                kPretty | all);
  expectPrinted("{\n\t/*\n\tx();\n\t*/\n\ty\n}", "{\n  /*\n  x();\n  */\n  y;\n}", kPretty | all);
  expectPrinted("{\r\n  /**\r\n   * a\r\n   */\r\n  x\r\n}", "{\n  /**\n   * a\n   */\n  x;\n}", kPretty | all);
}

std::string repeat(std::string_view text, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += text;
  return out;
}

/// Processor seconds to print `source` (parsed once, outside the timing).
double printSeconds(const std::string& source, const PrintCaseOptions& o) {
  ParseOptions options;
  options.source_type = o.source_type;
  options.language = o.language;
  options.comment_mode = CommentMode::attach;
  ParseResult parsed;
  parseProgram(parsed, heapAllocator(), source.data(), static_cast<uint32_t>(source.size()), options);
  EXPECT_EQ(parsed.tree.diagnostics.length, 0u) << source.substr(0, 60);
  PrintOptions print_options;
  EXPECT_EQ(testing::decodePrintOptions(o.print, &print_options), ErrorCode::none);
  PrintOutput out;
  double seconds = testing::cpuSecondsOf(
      [&] { EXPECT_EQ(printTree(out, heapAllocator(), parsed.tree, print_options), ErrorCode::none); });
  releasePrintOutput(out);
  releaseTree(parsed.tree);
  return seconds;
}

TEST(PrintComments, LongShapesPrintInLinearTime) {
  // Shapes where a comment makes the printer look around: many comments on
  // lines of their own before one deeply indented statement, a long `as`
  // chain whose operand ends in a line comment, a decorator's long dotted
  // name, and `<` after a JSX element.
  struct Shape {
    std::string (*build)(size_t n);
    Language language;
  };
  const Shape shapes[] = {
      {[](size_t n) { return "{\n" + repeat("/* a\n  b */\n", n) + std::string(n, ' ') + "x\n}"; }, Language::js},
      {[](size_t n) { return "x = (a // c\n)" + repeat(" as T", n) + ";"; }, Language::ts},
      {[](size_t n) { return "@(a" + repeat(".b", n) + ") class A {}"; }, Language::js},
      {[](size_t n) { return "x = (<a/>)" + repeat(" < b", n) + ";"; }, Language::jsx},
  };
  for (const Shape& shape : shapes) {
    PrintCaseOptions o;
    o.print = kPretty | print_all_comments;
    o.source_type = SourceType::module;
    o.language = shape.language;
    std::string small = shape.build(20000);
    std::string large = shape.build(80000);
    // Four times the input may take four times as long, a quadratic step
    // sixteen times.
    testing::GrowthTimes t =
        testing::measureGrowth([&] { return printSeconds(small, o); }, [&] { return printSeconds(large, o); }, 8, 0.5);
    EXPECT_TRUE(t.linear) << large.substr(0, 40) << ": " << t.small << " s, then " << t.large;
  }
}

TEST(PrintComments, LegalComments) {
  struct LegalCase {
    std::string_view text;
    bool legal;
  };
  const LegalCase cases[] = {
      {"! keep", true},    {"* doc", true}, {"  @license MIT", true}, {"\n#__PURE__", true}, {"a @preserve", true},
      {"x @cc_on", true},  {"", false},     {" plain", false},        {" a@b", false},       {"@", true},
      {" license", false},
  };
  for (const LegalCase& c : cases) EXPECT_EQ(isLegalComment(c.text), c.legal) << c.text;
  // Long texts go through the same search.
  std::string long_text(200, 'x');
  EXPECT_FALSE(isLegalComment(long_text));
  EXPECT_TRUE(isLegalComment(long_text + "@preserve"));
}

TEST(PrintSourceMap, Mappings) {
  struct MapCase {
    const char* source;
    uint32_t print;
    const char* code;
    const char* mappings;
  };
  const MapCase cases[] = {
      {"a;b", kMinified | print_source_map, "a;b", "AAAA,EAAE"},
      {"a;b", print_source_map, "a;\nb;", "AAAA;AAAE"},
      {"", print_source_map, "", ""},
      {"a\n\n\nb", print_source_map, "a;\nb;", "AAAA;AAGA"},
      {"'\xc3\xa9\xf0\x9f\x98\x80';b", kMinified | print_source_map, "'\xc3\xa9\xf0\x9f\x98\x80';b", "AAAA,MAAM"},
      {"a +\r\n b", kMinified | print_source_map, "a+b", "AAAA,EACC"},
  };
  for (const MapCase& c : cases) {
    PrintCaseOptions options;
    options.print = c.print;
    testing::PrintedCase printed = printCase(c.source, options);
    EXPECT_EQ(printed.code, c.code) << c.source;
    EXPECT_EQ(printed.mappings, c.mappings) << c.source;
    // The text does not depend on the source map.
    options.print = c.print & ~print_source_map;
    EXPECT_EQ(printCase(c.source, options).code, c.code) << c.source;
  }
}

TEST(PrintOptionsWord, IndentWidth) {
  expectPrinted("{a}", "{\na;\n}", 0);
  expectPrinted("{a}", "{\n    a;\n}", print_option::indent_width.with(4));
}

}  // namespace
}  // namespace zelk
