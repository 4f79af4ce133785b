// Calls, members, optional chains, `new`, tagged templates, `await`,
// `yield` and the other left-hand-side expressions; object and array
// literals and their properties; keys under minify syntax.
#include <gtest/gtest.h>

#include "zelk/printer/printer.h"
#include "zelk/testing/print_cases.h"

namespace zelk {
namespace {

using testing::expectPrettyAndMinified;
using testing::PrintCaseOptions;

const PrintCaseOptions kModule{0, SourceType::module};

TEST(PrintCalls, MembersAndCalls) {
  expectPrettyAndMinified({
      {"a.b.c", "a.b.c;", "a.b.c"},
      {"a[b][c + d]", "a[b][c + d];", "a[b][c+d]"},
      {"a[b, c]", "a[b, c];", "a[b,c]"},
      {"f(a, b)(c)", "f(a, b)(c);", "f(a,b)(c)"},
      {"f(...a, b)", "f(...a, b);", "f(...a,b)"},
      {"f((a, b))", "f((a, b));", "f((a,b))"},
      {"f`a${b}c`", "f`a${b}c`;", "f`a${b}c`"},
      {"[...a, ...(b, c)]", "[...a, ...(b, c)];", "[...a,...(b,c)]"},
      {"f(...(a, b))", "f(...(a, b));", "f(...(a,b))"},
  });
}

TEST(PrintCalls, NewParenthesizesCallsOnItsCallee) {
  // new (f())() and new (f()).g(): a call on the callee's left spine would
  // take the arguments of `new`; a member access or `new` needs nothing.
  expectPrettyAndMinified({
      {"new (f())()", "new (f())();", "new(f())()"},
      {"new (f()).g()", "new (f()).g();", "new(f()).g()"},
      {"new a.b.C()", "new a.b.C();", "new a.b.C()"},
      {"new Foo().bar", "new Foo().bar;", "new Foo().bar"},
      {"new A", "new A();", "new A()"},
      {"new (a.b().c)", "new (a.b()).c();", "new(a.b()).c()"},
      {"new f`a`()", "new f`a`();", "new f`a`()"},
  });
}

TEST(PrintCalls, OptionalChainsEndWhereTheyAreParenthesized) {
  expectPrettyAndMinified({
      {"(a?.b).c", "(a?.b).c;", "(a?.b).c"},
      {"new (a?.b)()", "new (a?.b)();", "new(a?.b)()"},
      {"a?.b.c", "a?.b.c;", "a?.b.c"},
      {"a?.(x)", "a?.(x);", "a?.(x)"},
      {"a?.[0]?.b?.()", "a?.[0]?.b?.();", "a?.[0]?.b?.()"},
      {"(a?.b)()", "(a?.b)();", "(a?.b)()"},
      {"(a?.b)`c`", "(a?.b)`c`;", "(a?.b)`c`"},
  });
}

TEST(PrintCalls, OperandsThatNeedParentheses) {
  expectPrettyAndMinified({
      {"1 .toString()", "1 .toString();", "1 .toString()"},
      {"1.5.toString()", "1.5.toString();", "1.5.toString()"},
      {"0x10.toString()", "0x10.toString();", "0x10.toString()"},
      {"(a + b).c", "(a + b).c;", "(a+b).c"},
      {"(a, b).c", "(a, b).c;", "(a,b).c"},
      {"(() => a)()", "(() => a)();", "(()=>a)()"},
  });
}

TEST(PrintCalls, StatementStarts) {
  // A statement may not begin with "function", "{" or the tokens of a `let`
  // declaration.
  expectPrettyAndMinified({
      {"(function () {})()", "(function() {})();", "(function(){})()"},
      {"(async function () {})", "(async function() {});", "(async function(){})"},
      {"({}).toString()", "({}).toString();", "({}).toString()"},
      {"(let[0] = 1)", "(let[0]) = 1;", "(let[0])=1"},
      {"let.x = 1", "let.x = 1;", "let.x=1"},
      {"a = let[0]", "a = let[0];", "a=let[0]"},
  });
  // Under minify syntax let["s"] is let.s, which a statement may begin with.
  testing::expectThreeModes({
      {"(let)[\"s\"]", "(let[\"s\"]);", "(let[\"s\"])", "let.s"},
      {"(let)[\"s\"] = 1", "(let[\"s\"]) = 1;", "(let[\"s\"])=1", "let.s=1"},
      {"(let)[\"s\"].t = 1", "(let[\"s\"]).t = 1;", "(let[\"s\"]).t=1", "let.s.t=1"},
      {"(let)[0]", "(let[0]);", "(let[0])", "(let[0])"},
  });
}

TEST(PrintCalls, OptionalChainsThatStartWithLet) {
  // "let?." starts no declaration: parentheses around "let?.[0]" would cut
  // the chain, and a nullish `let` would then throw at ".p".
  testing::expectThreeModesPrintAgain({
      {"(let)?.[0].p;", "let?.[0].p;", "let?.[0].p", "let?.[0].p"},
      {"((let)?.[0].p) != x", "let?.[0].p != x;", "let?.[0].p!=x", "let?.[0].p!=x"},
      {"(let)?.x.y; (let)?.(); (let)?.[0]();", "let?.x.y;\nlet?.();\nlet?.[0]();", "let?.x.y;let?.();let?.[0]()",
       "let?.x.y;let?.();let?.[0]()"},
      {"(let)?.[0][1]; (let)?.[0]?.[1];", "let?.[0][1];\nlet?.[0]?.[1];", "let?.[0][1];let?.[0]?.[1]",
       "let?.[0][1];let?.[0]?.[1]"},
      {"(let)?.[\"s\"].p; (let)?.[\"s\"]();", "let?.[\"s\"].p;\nlet?.[\"s\"]();", "let?.[\"s\"].p;let?.[\"s\"]()",
       "let?.s.p;let?.s()"},
      // Before "?." the access is no chain of its own.
      {"(let)[0]?.p; (let)?.[0], 1;", "(let[0])?.p;\nlet?.[0], 1;", "(let[0])?.p;let?.[0],1", "(let[0])?.p;let?.[0],1"},
      {"for ((let)?.[0].p;;); for ((let)?.();;);", "for (let?.[0].p;;) ;\nfor (let?.();;) ;",
       "for(let?.[0].p;;);for(let?.();;);", "for(let?.[0].p;;);for(let?.();;);"},
  });
  PrintCaseOptions comments;
  comments.print = print_all_comments;
  testing::expectThreeModesPrintAgain(
      {
          {"/* a */ (let)?.[0] /* b */ .p;", "/* a */ let?.[0] /* b */ .p;", "/* a */let?.[0]/* b */.p",
           "/* a */let?.[0]/* b */.p"},
      },
      comments);
}

TEST(PrintCalls, ForHeadsThatWouldStartWithLet) {
  // "for (let[" reads as a declaration, and a `for`-`of` head may not begin
  // with `let` at all.
  expectPrettyAndMinified({
      {"for ((let[0]) in x);", "for ((let[0]) in x) ;", "for((let[0]) in x);"},
      {"for ((let.a) of x);", "for ((let.a) of x) ;", "for((let.a) of x);"},
      {"for ((let) of x);", "for ((let) of x) ;", "for((let) of x);"},
      {"for ((let) in x);", "for (let in x) ;", "for(let in x);"},
      {"for (let.a in x);", "for (let.a in x) ;", "for(let.a in x);"},
      {"for ((let[0]);;);", "for ((let[0]);;) ;", "for((let[0]);;);"},
      {"for ((let)[0].b = 1;;);", "for ((let[0].b = 1);;) ;", "for((let[0].b=1);;);"},
      {"for (a[let] in x);", "for (a[let] in x) ;", "for(a[let] in x);"},
  });
}

TEST(PrintCalls, AwaitYieldAndMetaProperties) {
  expectPrettyAndMinified({
      {"async function f() { await a; await (a || b); await -a; (await a).b; (await a) ** 2; }",
       "async function f() {\n  await a;\n  await (a || b);\n  await -a;\n  (await a).b;\n  (await a) ** 2;\n}",
       "async function f(){await a;await(a||b);await-a;(await a).b;(await a)**2}"},
      {"function* g() { yield; yield a; yield* a; a + (yield b); (yield a).b; yield a, b; }",
       "function* g() {\n  yield;\n  yield a;\n  yield* a;\n  a + (yield b);\n  (yield a).b;\n  yield a, b;\n}",
       "function* g(){yield;yield a;yield* a;a+(yield b);(yield a).b;yield a,b}"},
      {"function f() { new.target; }", "function f() {\n  new.target;\n}", "function f(){new.target}"},
  });
  expectPrettyAndMinified(
      {
          {"import.meta.url", "import.meta.url;", "import.meta.url"},
          {"!(await a)\n", "!await a;", "!await a"},
      },
      kModule);
}

TEST(PrintObjects, LiteralsAndHoles) {
  // One blank inside the braces of a non-empty object in pretty output, none
  // inside brackets; a trailing hole keeps the array's length.
  expectPrettyAndMinified({
      {"x = {}", "x = {};", "x={}"},
      {"x = []", "x = [];", "x=[]"},
      {"x = {a: 1, b}", "x = { a: 1, b };", "x={a:1,b}"},
      {"x = [a, b]", "x = [a, b];", "x=[a,b]"},
      {"x = [a, , b]", "x = [a, , b];", "x=[a,,b]"},
      {"x = [a, ,]", "x = [a, ,];", "x=[a,,]"},
      {"x = [,]", "x = [,];", "x=[,]"},
      {"x = [, a]", "x = [, a];", "x=[,a]"},
  });
}

TEST(PrintObjects, PropertiesAndMethods) {
  expectPrettyAndMinified({
      {"x = {a: (b, c), [d]: e, \"f\": 1, 2: 3}", "x = { a: (b, c), [d]: e, \"f\": 1, 2: 3 };",
       "x={a:(b,c),[d]:e,\"f\":1,2:3}"},
      {"x = {get a() {}, set a(v) {}, async b() {}, *c() {}, async *d() {}, [e]() {}, get [f]() {}, \"g\"() {}}",
       "x = { get a() {}, set a(v) {}, async b() {}, *c() {}, async *d() {}, [e]() {}, get [f]() {}, \"g\"() {} };",
       "x={get a(){},set a(v){},async b(){},*c(){},async*d(){},[e](){},get[f](){},\"g\"(){}}"},
      {"x = {a: b}", "x = { a: b };", "x={a:b}"},
      {"x = {...a, ...(b, c)}", "x = { ...a, ...(b, c) };", "x={...a,...(b,c)}"},
      {"x = {async: 1, get: 2, set: 3, async() {}, get() {}, set() {}}",
       "x = { async: 1, get: 2, set: 3, async() {}, get() {}, set() {} };",
       "x={async:1,get:2,set:3,async(){},get(){},set(){}}"},
      {"x = {__proto__: a}", "x = { __proto__: a };", "x={__proto__:a}"},
  });
}

TEST(PrintObjects, Patterns) {
  expectPrettyAndMinified({
      {"({a} = b)", "({ a } = b);", "({a}=b)"},
      {"({a: {b = 1}, c: [d]} = e)", "({ a: { b = 1 }, c: [d] } = e);", "({a:{b=1},c:[d]}=e)"},
      {"[a, {b}] = c", "[a, { b }] = c;", "[a,{b}]=c"},
      {"({a, b} = c).d\n", "({ a, b } = c).d;", "({a,b}=c).d"},
  });
}

TEST(PrintObjects, SequencesInsideTargetsKeepTheirParentheses) {
  // Only the literal that is itself a target prints as a pattern: literals
  // in its keys, defaults and function bodies are expressions again, where
  // a sequence element is one element and a sequence value one value.
  testing::expectThreeModes({
      {"a[[(b, c)]] = d", "a[[(b, c)]] = d;", "a[[(b,c)]]=d", "a[[(b,c)]]=d"},
      {"a[{ p: (b, c) }] = d", "a[{ p: (b, c) }] = d;", "a[{p:(b,c)}]=d", "a[{p:(b,c)}]=d"},
      {"a[{ p: (b, 'c') }] = d", "a[{ p: (b, 'c') }] = d;", "a[{p:(b,'c')}]=d", "a[{p:(b,'c')}]=d"},
      {"for (a[[(b, c)]] of d);", "for (a[[(b, c)]] of d) ;", "for(a[[(b,c)]] of d);", "for(a[[(b,c)]] of d);"},
      {"for (a[{ p: (b, c) }] in d);", "for (a[{ p: (b, c) }] in d) ;", "for(a[{p:(b,c)}] in d);",
       "for(a[{p:(b,c)}] in d);"},
      {"a[[(b, c)]]++", "a[[(b, c)]]++;", "a[[(b,c)]]++", "a[[(b,c)]]++"},
      {"a[[(b, c)]] += d", "a[[(b, c)]] += d;", "a[[(b,c)]]+=d", "a[[(b,c)]]+=d"},
      {"[a[[(b, c)]]] = d", "[a[[(b, c)]]] = d;", "[a[[(b,c)]]]=d", "[a[[(b,c)]]]=d"},
      {"[...a[[(b, c)]]] = d", "[...a[[(b, c)]]] = d;", "[...a[[(b,c)]]]=d", "[...a[[(b,c)]]]=d"},
      {"({ a: b[[(c, d)]] } = e)", "({ a: b[[(c, d)]] } = e);", "({a:b[[(c,d)]]}=e)", "({a:b[[(c,d)]]}=e)"},
      // A target that starts with a literal stands in parentheses: a peer
      // takes the literal for a pattern.
      {"[{ a: [(b, c)] }.x] = d", "[({ a: [(b, c)] }.x)] = d;", "[({a:[(b,c)]}.x)]=d", "[({a:[(b,c)]}.x)]=d"},
      {"for ({ d = d, s: ([a++][b]) = m } of x) ; ({ z = a, w: [...([-a].b)] } = x);",
       "for ({ d = d, s: ([a++][b]) = m } of x) ;\n({ z = a, w: [...([-a].b)] } = x);",
       "for({d=d,s:([a++][b])=m} of x);({z=a,w:[...([-a].b)]}=x)",
       "for({d=d,s:([a++][b])=m} of x);({z=a,w:[...([-a].b)]}=x)"},
      {"[a = [(b, c)]] = d", "[a = [(b, c)]] = d;", "[a=[(b,c)]]=d", "[a=[(b,c)]]=d"},
      {"({ a = { p: (b, c) } } = d)", "({ a = { p: (b, c) } } = d);", "({a={p:(b,c)}}=d)", "({a={p:(b,c)}}=d)"},
      {"({ [[(a, b)]]: c } = d)", "({ [[(a, b)]]: c } = d);", "({[[(a,b)]]:c}=d)", "({[[(a,b)]]:c}=d)"},
      {"const [x = [(a, b)]] = c", "const [x = [(a, b)]] = c;", "const[x=[(a,b)]]=c", "const[x=[(a,b)]]=c"},
      {"const { [[(a, b)]]: x } = c", "const { [[(a, b)]]: x } = c;", "const{[[(a,b)]]:x}=c", "const{[[(a,b)]]:x}=c"},
      {"function f({ x = () => ({ p: (a, b) }) }) {}", "function f({ x = () => ({ p: (a, b) }) }) {}",
       "function f({x=()=>({p:(a,b)})}){}", "function f({x=()=>({p:(a,b)})}){}"},
      {"function f([x = { p: (a, b) }]) {}", "function f([x = { p: (a, b) }]) {}", "function f([x={p:(a,b)}]){}",
       "function f([x={p:(a,b)}]){}"},
      {"[a = function () { return [(b, c)] }] = d", "[a = function() {\n  return [(b, c)];\n}] = d;",
       "[a=function(){return[(b,c)]}]=d", "[a=function(){return[(b,c)]}]=d"},
  });
}

TEST(PrintObjects, StatementAndArrowBodyStarts) {
  expectPrettyAndMinified({
      {"({}).a", "({}).a;", "({}).a"},
      {"() => ({})", "() => ({});", "()=>({})"},
      {"() => ({}).a", "() => ({}).a;", "()=>({}).a"},
      {"x = {a, b, c}.a", "x = { a, b, c }.a;", "x={a,b,c}.a"},
  });
}

TEST(PrintObjects, KeysUnderMinifySyntax) {
  // A string key that holds a name loses its quotes, and a computed one its
  // brackets too, except a computed "__proto__", which defines a property
  // where the bare name would set the prototype.
  expectPrettyAndMinified(
      {
          {"x = {\"a\": 1, \"b c\": 2, \"1\": 3, \"\": 4, [\"d\"]: 5, [\"__proto__\"]: 6, \"__proto__\": 7, "
           "\"\\u0061e\": 8, \"class\": 9, [\"f\"]() {}, get \"g\"() {}}",
           "x = { a: 1, \"b c\": 2, \"1\": 3, \"\": 4, d: 5, [\"__proto__\"]: 6, __proto__: 7, ae: 8, class: 9, f() "
           "{}, get g() {} };",
           "x={a:1,\"b c\":2,\"1\":3,\"\":4,d:5,[\"__proto__\"]:6,__proto__:7,ae:8,class:9,f(){},get g(){}}"},
          {"({\"a\": b} = c)", "({ a: b } = c);", "({a:b}=c)"},
          {"a[\"b\"]; a?.[\"b\"]; a[\"b c\"]; a[\"1\"]; a[\"\"]; a[\"class\"]; a[\"\\u0062\"]\n",
           "a.b;\na?.b;\na[\"b c\"];\na[\"1\"];\na[\"\"];\na.class;\na.b;",
           "a.b;a?.b;a[\"b c\"];a[\"1\"];a[\"\"];a.class;a.b"},
      },
      {print_minify_syntax});
}

}  // namespace
}  // namespace zelk
