'use strict';
// A seeded generator of JavaScript and TypeScript programs, JSX too, for
// judging the printer with programs nobody wrote (print_generated.test.js).
// A program is a tree of plain objects { t: kind, ...fields } drawn from the
// production tables below, then written out as source: with the
// parentheses the grammar needs, some it does not, and comments at random
// places. The same seed always gives the same program. `reductions` lists
// the smaller trees a tree can shrink to, for the reducer that makes
// reports small.

// ---------------------------------------------------------------------------
// Random numbers: mulberry32 over a 32-bit state.

class Random {
  constructor(seed) {
    this.state = seed >>> 0;
  }

  next() {
    let t = (this.state = (this.state + 0x6d2b79f5) >>> 0);
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return (t ^ (t >>> 14)) >>> 0;
  }

  below(n) {
    return this.next() % n;
  }

  chance(p) {
    return this.next() < p * 4294967296;
  }

  pick(list) {
    return list[this.below(list.length)];
  }

  /// A row of a production table by weight, among those whose `when` holds.
  weighted(rows, c, leafOnly) {
    let total = 0;
    const open = [];
    for (const row of rows) {
      if (leafOnly && !row.leaf) continue;
      if (row.when && !row.when(c)) continue;
      open.push(row);
      total += row.weight;
    }
    let r = this.below(total);
    for (const row of open) {
      r -= row.weight;
      if (r < 0) return row;
    }
    return open[open.length - 1];
  }
}

// ---------------------------------------------------------------------------
// Limits and rates.

const LIMITS = {
  expressionDepth: 4,
  typeDepth: 3,
  statementDepth: 2,
  statements: 4,
  listLength: 3,
};
// The chance that a node gets parentheses it does not need, and a comment.
const EXTRA_PARENTHESES = 0.08;
const COMMENT_RATE = 0.05;
const NAME_COMMENT_RATE = 0.15;

// ---------------------------------------------------------------------------
// Names and literal texts. Contextual words stand beside plain names: they
// are where a printer takes a name for a keyword.

const PLAIN_NAMES = ['a', 'b', 'c', 'd', 'x', 'y', 'z'];
const CONTEXTUAL_NAMES = ['async', 'of', 'get', 'set', 'as', 'from', 'target', 'meta', 'accessor', 'satisfies',
  'asserts', 'type', 'declare', 'abstract', 'readonly', 'namespace', 'module', 'global', 'is', 'infer', 'keyof',
  'unique', 'out', 'override', 'constructor', 'undefined', 'using'];
// Names only sloppy scripts have.
const SLOPPY_NAMES = ['let', 'static', 'implements', 'interface', 'package', 'private', 'protected', 'public', 'yield'];
const PROPERTY_NAMES = ['p', 'q', 'r', 'class', 'if', 'default', 'new', 'in', 'typeof', 'get', 'set', 'static',
  'async', 'constructor', 'prototype', '__proto__', 'of', 'await', 'yield', 'let', 'readonly', 'declare'];
const TYPE_NAMES = ['A', 'B', 'T', 'U', 'Array', 'Promise', 'asserts', 'is', 'type', 'as', 'satisfies', 'out',
  'declare', 'abstract', 'global', 'module', 'namespace', 'accessor', 'override', 'async', 'of'];

const NUMBERS = ['0', '1', '2', '1.5', '.5', '5.', '1e3', '1e-7', '0x1F', '0o17', '0b101', '1_000', '0.000001', '1e21',
  '123456789012345680000', '2e308', '0.1', '10', '100', '1000', '0XaB', '9007199254740993'];
const SLOPPY_NUMBERS = ['017', '08', '09.5'];
const BIGINTS = ['1n', '0x1Fn', '1_0n', '0n'];
const STRINGS = ["'s'", '"a\\"b"', "'\\x41'", "'\\u{1F600}'", "'\\0'", "'it\\'s'", '"line\\\ncont"', "'é'",
  "'</script>'", "'<!--'", "'-->'", "'b'", "'__proto__'", "'constructor'", "''", "'1a'", "'a b'", '"\\u2028"',
  "'\\r\\n'", '"\'"', "'\\\\'", "'\\u0061'", "'class'", "'prototype'", "'\\t\\v\\f\\b'", "'\\ud800'"];
const SLOPPY_STRINGS = ["'\\01'", "'\\8'"];
const REGEXPS = ['/a+b/g', '/[/]/', '/\\//i', '/(?<n>x)\\k<n>/u', '/a/dgimsuy', '/[\\]]*/', '/=>/', '/ /'];
// Template text pieces; a tag sees escapes that are not escapes.
const TEMPLATE_TEXTS = ['a', '', '\\${', '\\`', '\\n', '$', '{', '\n', '\\u0041', 'b c', '$ {', '</script', '\\\\',
  '\r\n'];
const TAGGED_TEXTS = ['\\u{', '\\xg', '\\01', '\\u00g1', '\\1'];
// Directive bodies (between the quotes) with escapes and line continuations.
const DIRECTIVE_PIECES = ['use strict', 'use\\x20strict', 'a', "\\'", '\\"', 'Hello\\\r\nworld', 'x\\\ny', '\\u0041',
  '\\\\', 'z\\\ru', '\\t', 'w\\\u2028v', 'é', 'asm'];

// ---------------------------------------------------------------------------
// The generator. A context `c` says what the place allows: c.ts, c.jsx (a
// JSX or TSX program), c.elements (JSX elements), c.module, c.strict, c.fn
// (return), c.generator (yield), c.async (await), c.loop and c.breakable,
// c.labels, c.superProp, c.superCall, c.newTarget, c.privates (private
// names of enclosing classes), c.infer (inside the extends clause of a
// conditional type) and depths.

const row = (name, weight, build, extra = {}) => ({ name, weight, build, ...extra });

class Generator {
  constructor(seed) {
    this.rng = new Random(seed);
    this.counter = 0;
    this.exported = new Set();
  }

  fresh(prefix) {
    this.counter += 1;
    return `${prefix}${this.counter}`;
  }

  comment() {
    const kind = this.rng.pick(['block', 'block', 'line', 'line', 'jsdoc', 'multi', 'legal']);
    return { kind, id: this.fresh('c') };
  }

  // Leading and trailing comments on a node, at COMMENT_RATE each.
  commented(node) {
    if (this.rng.chance(COMMENT_RATE)) node.lc = [this.comment()];
    if (this.rng.chance(COMMENT_RATE)) node.tc = [this.comment()];
    return node;
  }

  // Comments around the dots (or the colon) of a dotted name, one entry
  // per part: its leading and trailing comments, drawn more often than a
  // node's, since a printer may move them across the dot.
  nameComments(count) {
    if (!this.rng.chance(NAME_COMMENT_RATE)) return undefined;
    return Array.from({ length: count }, () => {
      const d = { t: 'dot' };
      if (this.rng.chance(0.3)) d.lc = [this.comment()];
      if (this.rng.chance(0.3)) d.tc = [this.comment()];
      return d;
    });
  }

  paren(node) {
    if (this.rng.chance(EXTRA_PARENTHESES)) node.paren = true;
    return node;
  }

  list(max, make) {
    const out = [];
    const n = this.rng.below(max + 1);
    for (let i = 0; i < n; i++) out.push(make(i));
    return out;
  }

  // Deeper places take leaves more often, so trees stay small.
  from(rows, c, depthKey, limit) {
    const depth = c[depthKey] ?? 0;
    const inner = { ...c, [depthKey]: depth + 1 };
    const r = this.rng.weighted(rows, c, depth >= limit || this.rng.chance(depth / (limit + 1)));
    return r.build(this, inner);
  }

  expr(c) {
    return this.commented(this.paren(this.from(EXPRESSIONS, c, 'depth', LIMITS.expressionDepth)));
  }

  type(c) {
    return this.commented(this.paren(this.from(TYPES, c, 'typeDepth', LIMITS.typeDepth)));
  }

  stmt(c) {
    return this.commented(this.from(STATEMENTS, c, 'blockDepth', LIMITS.statementDepth));
  }

  // --- names
  reference(c) {
    const r = this.rng.below(100);
    let name;
    if (r < 70) name = this.rng.pick(PLAIN_NAMES);
    else if (r < 90 || c.strict) name = this.rng.pick(CONTEXTUAL_NAMES);
    else name = this.rng.pick([...SLOPPY_NAMES, ...(c.awaitName ? ['await'] : [])]);
    if (name === 'yield' && !c.yieldName) name = 'a';
    // A name spelled with an escape is the same name; a contextual word so
    // spelled is no keyword.
    if (this.rng.chance(0.04)) return { t: 'id', name, raw: `\\u${name.charCodeAt(0).toString(16).padStart(4, '0')}${name.slice(1)}` };
    return { t: 'id', name };
  }

  bindingName() {
    return { t: 'bid', name: this.fresh('v') };
  }

  propertyName() {
    return this.rng.pick(PROPERTY_NAMES);
  }

  literal(c) {
    const r = this.rng.below(100);
    if (r < 30) return { t: 'num', raw: this.rng.pick(c.strict ? NUMBERS : [...NUMBERS, ...SLOPPY_NUMBERS]) };
    if (r < 60) return { t: 'str', raw: this.rng.pick(c.strict ? STRINGS : [...STRINGS, ...SLOPPY_STRINGS]) };
    if (r < 66) return { t: 'big', raw: this.rng.pick(BIGINTS) };
    if (r < 72) return { t: 'regex', raw: this.rng.pick(REGEXPS) };
    return { t: 'word', word: this.rng.pick(['true', 'false', 'null', 'this']) };
  }

  template(c, tagged) {
    const count = this.rng.below(3);
    const texts = tagged ? [...TEMPLATE_TEXTS, ...TAGGED_TEXTS] : TEMPLATE_TEXTS;
    const quasis = [];
    const exprs = [];
    for (let i = 0; i <= count; i++) {
      quasis.push(this.templateText(texts));
      if (i < count) exprs.push(this.expr(c));
    }
    return { t: 'tpl', quasis, exprs };
  }

  // One or two pieces, but never an unescaped "${" made of two.
  templateText(texts) {
    const one = this.rng.pick(texts);
    const two = one + this.rng.pick(texts);
    return this.rng.chance(0.3) && !/\$\{/.test(two.replace(/\\[^]/g, '')) ? two : one;
  }

  // --- keys of properties and members
  key(c, { computedOk = true } = {}) {
    const r = this.rng.below(100);
    let key;
    if (r < 60) key = { t: 'kid', name: this.propertyName() };
    else if (r < 75) key = { t: 'kstr', raw: this.rng.pick(STRINGS) };
    else if (r < 82) key = { t: 'knum', raw: this.rng.pick(['0', '1', '1.5', '0x10', '1e3', '1n']) };
    else if (computedOk && !c.signature) key = { t: 'kcomp', expr: this.expr({ ...c, depth: (c.depth ?? 0) + 1 }) };
    else key = { t: 'kid', name: this.propertyName() };
    return this.commented(key);
  }

  typeArgs(c) {
    if (!c.ts || !this.rng.chance(0.25)) return undefined;
    return this.list(2, () => this.type(c)).concat([this.type(c)]);
  }

  // `modifiers`: the variance and const modifiers the place allows.
  typeParams(c, { modifiers = [] } = {}) {
    if (!c.ts || !this.rng.chance(0.2)) return undefined;
    return this.list(1, () => 0).concat([0]).map(() => this.commented({
      t: 'tparam',
      name: this.fresh('T'),
      mod: this.rng.pick(['', '', '', ...modifiers]),
      constraint: this.rng.chance(0.3) ? this.type(c) : undefined,
      dflt: this.rng.chance(0.2) ? this.type(c) : undefined,
    }));
  }

  annotation(c, p = 0.3) {
    return c.ts && this.rng.chance(p) ? this.type({ ...c, typeDepth: 1 }) : undefined;
  }
}

// ---------------------------------------------------------------------------
// Expressions.

const BINARY = ['+', '-', '*', '/', '%', '**', '<<', '>>', '>>>', '<', '>', '<=', '>=', '==', '!=', '===', '!==', '&', '|',
  '^', 'in', 'instanceof', '&&', '||', '??'];
const UNARY = ['+', '-', '!', '~', 'typeof', 'void', 'delete'];
const ASSIGN = ['=', '+=', '-=', '*=', '/=', '%=', '**=', '<<=', '>>=', '>>>=', '&=', '|=', '^=', '&&=', '||=', '??='];

// A place inside a function body, class body or parameter list: what the
// new function allows.
function functionContext(c, { async = false, generator = false, arrow = false, method = false } = {}) {
  return {
    ...c,
    fn: true,
    async,
    generator: arrow ? false : generator,
    awaitName: !c.module && !async && !(arrow && !c.awaitName),
    yieldName: arrow ? c.yieldName : !c.strict && !generator,
    loop: false,
    breakable: false,
    labels: [],
    newTarget: arrow ? c.newTarget : true,
    superProp: arrow ? c.superProp : method,
    superCall: arrow ? c.superCall : false,
    depth: (c.depth ?? 0) + 1,
  };
}

// Parameters and defaults may use neither yield nor await.
const parameterContext = (c) => ({ ...c, generator: false, async: false });

// `thisParameter`: a TypeScript function that may declare its `this`.
function buildParams(g, c, { max = 3, simple = false, properties = false, thisParameter = false } = {}) {
  const pc = parameterContext(c);
  const params = g.list(max, () => {
    const p = { t: 'param', pat: simple ? g.bindingName() : g.binding(pc) };
    if (!simple && !c.signature && g.rng.chance(0.2)) p.dflt = g.expr(pc);
    if (c.ts) {
      p.type = g.annotation(c, 0.5);
      if (!p.dflt && p.pat.t === 'bid' && g.rng.chance(0.1)) p.optional = true;
      if (properties && p.pat.t === 'bid' && g.rng.chance(0.4)) p.mods = g.rng.pick(['public ', 'private ', 'protected readonly ', 'readonly ', 'override ']);
    }
    return g.commented(p);
  });
  if (!simple && g.rng.chance(0.15)) params.push(g.commented({ t: 'param', rest: true, pat: g.binding(pc), type: g.annotation(c) }));
  if (c.ts && thisParameter && g.rng.chance(0.1)) params.unshift(g.commented({ t: 'param', pat: { t: 'bid', name: 'this' }, type: g.type(c) }));
  return params;
}

function buildBody(g, c) {
  // "use strict" with parameters that are not simple is an error; keep it
  // to the program.
  return { t: 'body', directives: buildDirectives(g, { ...c, strict: false }), body: g.list(3, () => g.stmt(c)), ic: g.rng.chance(COMMENT_RATE) ? [g.comment()] : undefined };
}

function buildFunction(g, c, { expression = false, method = false } = {}) {
  const async = g.rng.chance(0.25);
  const generator = g.rng.chance(0.25);
  const fc = functionContext(c, { async, generator, method });
  return {
    t: expression ? 'func' : 'funcdecl',
    name: expression && g.rng.chance(0.5) ? undefined : g.bindingName(),
    async,
    generator,
    tparams: g.typeParams(c, { modifiers: ['const '] }),
    params: buildParams(g, fc, { thisParameter: true }),
    ret: buildReturnType(g, c),
    body: buildBody(g, fc),
  };
}

// TypeScript: overload signatures before a function, or a declaration
// without a body.
function buildOverloads(g, c) {
  const f = buildFunction(g, c);
  const signatures = g.list(2, () => ({ ...buildFunction(g, { ...c, signature: true }), name: f.name, async: false, generator: false, body: undefined }));
  return { t: 'overloads', list: [...signatures, f] };
}

function buildReturnType(g, c) {
  if (!c.ts || !g.rng.chance(0.3)) return undefined;
  if (g.rng.chance(0.25)) return buildPredicate(g, c);
  return g.type(c);
}

function buildArrow(g, c) {
  const async = g.rng.chance(0.25);
  const fc = functionContext(c, { async, arrow: true });
  const single = !c.ts && g.rng.chance(0.3);
  const body = g.rng.chance(0.6) ? g.expr(fc) : { t: 'block', body: g.list(2, () => g.stmt(fc)) };
  return {
    t: 'arrow',
    async,
    tparams: single ? undefined : g.typeParams(c),
    params: single ? [{ t: 'param', pat: g.bindingName() }] : buildParams(g, fc),
    single,
    ret: single ? undefined : buildReturnType(g, c),
    body,
  };
}

// An object literal's members.
function buildObjectMember(g, c) {
  const r = g.rng.below(100);
  if (r < 45) return g.commented({ t: 'prop', key: g.key(c), value: g.expr(c) });
  if (r < 60) {
    const name = g.rng.pick(PLAIN_NAMES);
    return g.commented({ t: 'prop', key: { t: 'kid', name }, value: { t: 'id', name }, shorthand: true });
  }
  if (r < 70) return g.commented({ t: 'spread', arg: g.expr(c) });
  const kind = g.rng.pick(['method', 'method', 'get', 'set']);
  const async = kind === 'method' && g.rng.chance(0.3);
  const generator = kind === 'method' && g.rng.chance(0.3);
  const fc = functionContext(c, { async, generator, method: true });
  const params = kind === 'get' ? [] : kind === 'set' ? [{ t: 'param', pat: g.binding(parameterContext(fc)) }] : buildParams(g, fc);
  return g.commented({ t: 'method', kind, async, generator, key: g.key(c), params, ret: kind === 'set' ? undefined : buildReturnType(g, c), body: buildBody(g, fc) });
}

function buildClass(g, c, { expression = false } = {}) {
  const privates = g.rng.chance(0.5) ? ['#p', '#q'].slice(0, 1 + g.rng.below(2)) : [];
  const derived = g.rng.chance(0.4);
  const cc = { ...c, privates: [...c.privates, ...privates], strict: true, letName: false, depth: (c.depth ?? 0) + 1 };
  const abstract = c.ts && !expression && g.rng.chance(0.15);
  // Each private name is declared once.
  const members = privates.map((p) => buildClassMember(g, cc, { derived, privateName: p, abstract }));
  const count = g.rng.below(LIMITS.listLength + 1);
  for (let i = 0; i < count; i++) members.push(buildClassMember(g, cc, { derived, abstract }));
  // One constructor at most.
  let seenConstructor = false;
  const kept = members.filter((m) => {
    if (m.kind !== 'constructor') return true;
    if (seenConstructor) return false;
    seenConstructor = true;
    return true;
  });
  for (let i = kept.length - 1; i > 0; i--) {
    const j = g.rng.below(i + 1);
    [kept[i], kept[j]] = [kept[j], kept[i]];
  }
  return {
    t: expression ? 'class' : 'classdecl',
    name: !expression || g.rng.chance(0.5) ? { t: 'bid', name: g.fresh('C') } : undefined,
    abstract,
    decorators: buildDecorators(g, { ...c, strict: true, letName: false }),
    tparams: g.typeParams(c, { modifiers: ['in ', 'out ', 'const ', 'in out '] }),
    sup: derived ? g.expr(cc) : undefined,
    supArgs: derived ? g.typeArgs(c) : undefined,
    impls: c.ts && g.rng.chance(0.2) ? [buildTypeReference(g, c)] : undefined,
    members: kept,
    ic: g.rng.chance(COMMENT_RATE) ? [g.comment()] : undefined,
  };
}

function buildDecorators(g, c) {
  if (!g.rng.chance(0.15)) return undefined;
  return g.list(1, () => 0).concat([0]).map(() => {
    const r = g.rng.below(4);
    let expr = { t: 'id', name: g.rng.pick(PLAIN_NAMES) };
    if (r === 1) expr = { t: 'member', obj: expr, prop: g.rng.pick(PROPERTY_NAMES) };
    else if (r === 2) expr = { t: 'call', callee: expr, args: { t: 'args', list: g.list(2, () => g.expr(c)) }, targs: g.typeArgs(c) };
    else if (r === 3) expr = { ...g.expr(c), paren: true };
    return g.commented({ t: 'decorator', expr });
  });
}

function buildClassMember(g, c, { derived, privateName, abstract }) {
  const mc = { ...c, superProp: true };
  const isStatic = g.rng.chance(0.25);
  const key = privateName ? g.commented({ t: 'kpriv', name: privateName }) : g.key(c);
  const ts = {};
  if (c.ts) {
    if (!privateName && g.rng.chance(0.2)) ts.access = g.rng.pick(['public ', 'private ', 'protected ']);
    if (g.rng.chance(0.1)) ts.override = true;
  }
  const r = g.rng.below(100);
  if (c.ts && !privateName && r < 4) {
    return g.commented({ t: 'tindex', static: isStatic, readonly: g.rng.chance(0.3), name: g.fresh('k'), keyType: { t: 'tkw', word: g.rng.pick(['string', 'number', 'symbol']) }, type: g.type(c) });
  }
  if (!privateName && r < 8) return g.commented({ t: 'cstatic', body: g.list(2, () => g.stmt({ ...mc, fn: false, awaitName: false, async: false, generator: false, labels: [], loop: false, breakable: false })) });
  if (!privateName && r < 16 && !isStatic) {
    const fc = functionContext(mc, { method: true });
    fc.superCall = derived;
    return g.commented({ t: 'cmethod', kind: 'constructor', key: { t: 'kid', name: 'constructor' }, params: buildParams(g, fc, { properties: c.ts }), body: buildBody(g, fc), ts: { access: ts.access } });
  }
  if (r < 55) {
    const kind = g.rng.pick(['method', 'method', 'get', 'set']);
    const async = kind === 'method' && g.rng.chance(0.3);
    const generator = kind === 'method' && g.rng.chance(0.3);
    const fc = functionContext(mc, { async, generator, method: true });
    const params = kind === 'get' ? [] : kind === 'set' ? [{ t: 'param', pat: g.binding(parameterContext(fc)) }] : buildParams(g, fc, { thisParameter: true });
    if (kind === 'method') ts.tparams = g.typeParams(c, { modifiers: ['const '] });
    if (c.ts && abstract && !privateName && g.rng.chance(0.3)) ts.abstract = true;
    if (c.ts && kind === 'method' && !ts.abstract && g.rng.chance(0.1)) ts.optional = true;
    const noBody = ts.abstract;
    return g.commented({ t: 'cmethod', kind, static: isStatic, async, generator, key: fixKey(key, isStatic), params, ret: kind === 'set' ? undefined : buildReturnType(g, c), body: noBody ? undefined : buildBody(g, fc), decorators: buildDecorators(g, c), ts });
  }
  const fc = { ...mc, fn: false, async: false, generator: false, awaitName: false, newTarget: true, superCall: false };
  if (c.ts) {
    if (g.rng.chance(0.2)) ts.readonly = true;
    if (!privateName && g.rng.chance(0.1)) ts.declare = true;
    ts.type = g.annotation(c, 0.5);
    if (g.rng.chance(0.1)) ts.optional = true;
    else if (ts.type && g.rng.chance(0.1)) ts.definite = true;
  }
  const accessor = !ts.declare && !ts.optional && g.rng.chance(0.15);
  const value = ts.declare || ts.definite || !g.rng.chance(0.6) ? undefined : g.expr(fc);
  return g.commented({ t: 'cfield', static: isStatic, accessor, key: fixKey(key, isStatic), value, decorators: buildDecorators(g, c), ts });
}

// Names a class member may not have: a field named constructor, a static
// member named prototype, a method named constructor (that is the
// constructor).
function fixKey(key, isStatic) {
  const name = key.t === 'kid' ? key.name : key.t === 'kstr' ? key.raw.slice(1, -1) : undefined;
  if (name === 'constructor' || (isStatic && name === 'prototype')) return { ...key, t: 'kid', name: 'p' };
  return key;
}

// What an expression statement, an arrow body or `export default` may
// not start with.
const AMBIGUOUS_START = /^(\{|function\b|class\b|async\s+function\b|let\s*\[|@)/;
// In TypeScript, these words before a name start declarations.
const AMBIGUOUS_TS_START = /^(type|namespace|module|declare|abstract|global|interface|enum|using|accessor|readonly)\s*[\p{ID_Start}$_'"{\\]/u;

// Shapes that found faults: an optional chain after a parenthesised `let`
// (which keeps `let` from starting a declaration), a call of `async` (which
// TypeScript may read as an async arrow's head), and in JSX what follows
// "<" (where "</" would read as a closing tag).

// (let)?.[a].b, (let)?.x(), ...: the first link optional, then 0 to 2 more.
function buildLetChain(g, c) {
  let node = { t: 'member', obj: { t: 'id', name: 'let' }, optional: true };
  if (g.rng.chance(0.7)) node.computed = g.expr(c);
  else node.prop = g.propertyName();
  if (g.rng.chance(0.2)) node = { t: 'call', callee: node.obj, args: buildArguments(g, c), optional: true };
  const links = g.rng.below(3);
  for (let i = 0; i < links; i++) {
    const optional = g.rng.chance(0.2);
    const r = g.rng.below(3);
    if (r === 0) node = { t: 'member', obj: node, computed: g.expr(c), optional };
    else if (r === 1) node = { t: 'member', obj: node, prop: g.propertyName(), optional };
    else node = { t: 'call', callee: node, args: buildArguments(g, c), optional };
  }
  return node;
}

// async(), async(a, b): with no argument in parentheses of its own, which
// TypeScript needs before ":" (x ? (async()) : b).
function buildAsyncCall(g, c) {
  const list = g.list(2, () => g.expr(c));
  return { t: 'call', callee: { t: 'id', name: 'async' }, args: { t: 'args', list }, paren: list.length === 0 };
}

// "<", "<<" or "<=" after a name or member, before a regular expression or
// anything, often after a comment.
function buildLessThan(g, c) {
  const left = g.rng.chance(0.5) ? g.reference(c) : { t: 'member', obj: g.reference(c), prop: g.propertyName() };
  let right;
  if (g.rng.chance(0.6)) {
    const regex = { t: 'regex', raw: g.rng.pick([...REGEXPS, '/=/', '/=a/g']) };
    right = g.rng.chance(0.5) ? { t: 'member', obj: regex, prop: 'lastIndex' } : regex;
  } else {
    right = g.expr(c);
  }
  if (g.rng.chance(0.4)) right.lc = [g.comment()];
  return { t: 'binary', op: g.rng.pick(['<', '<<', '<=']), left, right };
}

// TypeScript tries type arguments after "<" and "<<" (reading "<<" as "<"
// and the start of a generic function type) up to a ">", leniently: it
// reads on through what reads as a type (a union, members, brackets, an
// arrow, a template), past a comma or a missing "]" or ")", and takes the
// attempt when "(", a template or an operator follows the ">". The shapes
// below put such a ">" after a "<" that the input keeps apart.

// What TypeScript takes the attempt before: "(" (a sequence, an arrow), a
// template, a regular expression, the word as; or anything.
function afterGreaterThan(g, c) {
  const r = g.rng.below(7);
  if (r === 0) return { t: 'seq', list: [g.expr(c), g.expr(c)] };
  if (r === 1) return g.template(c, false);
  if (r === 2) return buildArrow(g, c);
  if (r === 3) return { t: 'regex', raw: g.rng.pick(REGEXPS) };
  if (r === 4) return { t: 'id', name: g.rng.pick(['as', 'satisfies']) };
  return g.expr(c);
}

// What reads as a type name: b, b.c, typeof b.
function typeLikeName(g, c) {
  const r = g.rng.below(5);
  const name = g.reference(c);
  if (r === 0) return { t: 'member', obj: name, prop: g.propertyName() };
  if (r === 1) return { t: 'unary', op: 'typeof', arg: name };
  return name;
}

// A ">" whose left operand reads as a type, in what TypeScript reads on
// as one: c | d > x, c & d.e > x, [d > x], c[d > x], (e) => d > x,
// `t${d > x}`, -1 > x, c! > x.
function greaterThanAsType(g, c) {
  const r = g.rng.below(9);
  let left;
  if (r === 0) left = { t: 'member', obj: typeLikeName(g, c), computed: g.rng.chance(0.3) ? { t: 'str', raw: `'${g.rng.pick(PROPERTY_NAMES)}'` } : g.reference(c) };
  else if (r === 1) left = { t: 'unary', op: '-', arg: { t: 'num', raw: '1' } };
  else if (r === 2) left = { t: 'nonnull', expr: g.reference(c) };
  else left = typeLikeName(g, c);
  const greater = (cc) => ({ t: 'binary', op: g.rng.pick(['>', '>', '>', '>>', '>=']), left, right: afterGreaterThan(g, cc) });
  const s = g.rng.below(9);
  if (s < 3) return { t: 'binary', op: g.rng.pick(['|', '&']), left: g.rng.chance(0.7) ? typeLikeName(g, c) : g.expr(c), right: greater(c) };
  if (s === 3) return { t: 'array', elems: [greater(c)] };
  if (s === 4) return { t: 'member', obj: g.reference(c), computed: greater(c) };
  if (s === 5) {
    const fc = functionContext(c, { arrow: true });
    return { t: 'arrow', async: false, params: buildParams(g, fc, { max: 1 }), single: false, body: greater(fc) };
  }
  if (s === 6) return { t: 'tpl', quasis: ['a', 'b'], exprs: [greater(c)] };
  return greater(c);
}

// A "<" or "<<" that ends one list element before such a ">" in a later
// one: f((a < b), c | d > (e, g)), [(x = a << b), `t${d > /r/}`],
// {p: (a < b), [c > (d, e)]: f}.
function buildSplitComparison(g, c) {
  // Without its parentheses the input itself is read apart by the peers.
  const lessThan = { t: 'binary', op: g.rng.pick(['<', '<', '<<']), left: typeLikeName(g, c), right: g.rng.chance(0.6) ? typeLikeName(g, c) : g.expr(c), paren: true };
  const first = g.rng.chance(0.2) ? { t: 'assign', op: '=', target: g.simpleTarget(c), value: lessThan } : lessThan;
  const later = greaterThanAsType(g, c);
  const items = [first, ...g.list(1, () => g.expr(c)), later, ...g.list(1, () => g.expr(c))];
  const callee = { t: 'id', name: g.rng.pick(PLAIN_NAMES) };
  switch (g.rng.below(5)) {
    case 0: return { t: 'call', callee, args: { t: 'args', list: items } };
    case 1: return { t: 'array', elems: items };
    case 2: return { t: 'seq', list: items };
    case 3: return { t: 'new', callee, args: { t: 'args', list: items } };
    default: {
      const props = items.map((e) => ({ t: 'prop', key: { t: 'kid', name: g.propertyName() }, value: e }));
      props[items.indexOf(later)] = { t: 'prop', key: { t: 'kcomp', expr: later }, value: g.expr(c) };
      return { t: 'object', props };
    }
  }
}

// A second "<" after a name and a line break (or a comment that holds
// one), which keeps TypeScript from reading it as the name's type
// arguments: a < b⏎< c >> (d, e), f<A // c⏎<B>> `t`.
function buildBrokenLessThan(g, c) {
  const inner = { t: 'binary', op: g.rng.pick(['<', '<', '<<']), left: typeLikeName(g, c), right: typeLikeName(g, c) };
  const rest = { t: 'binary', op: g.rng.pick(['>>', '>>', '>>>', '>', '>=']), left: typeLikeName(g, c), right: afterGreaterThan(g, c) };
  const br = g.rng.chance(0.5) ? { kind: 'break' } : { ...g.comment(), kind: g.rng.pick(['line', 'multi']) };
  return { t: 'binary', op: g.rng.pick(['<', '<', '<<']), left: inner, right: rest, br };
}

// A "<<" that ends a conditional's test: TypeScript reads "?" after it as
// part of a type, on into the consequent ((a << b) ? c | d > (e) : f); and
// a cast under "<<", which reads as parameters (x << ((b as T) > (c, d))).
function buildShiftBeforeGreater(g, c) {
  if (g.rng.chance(0.3)) {
    const cast = { t: 'as', op: g.rng.pick(['as', 'satisfies']), expr: g.expr(c), type: g.type(c), paren: true };
    return { t: 'binary', op: '<<', left: g.expr(c), right: { t: 'binary', op: g.rng.pick(['>', '>', '>>']), left: cast, right: afterGreaterThan(g, c) } };
  }
  const test = { t: 'binary', op: '<<', left: g.expr(c), right: g.rng.chance(0.5) ? g.reference(c) : g.expr(c), paren: g.rng.chance(0.7) };
  return { t: 'cond', test, cons: g.rng.chance(0.6) ? greaterThanAsType(g, c) : g.expr(c), alt: g.expr(c) };
}

// A type assertion right after "<<" or "<": bare, in one pair or two, or
// as the start of a member access. TypeScript reads "<T>" after "<<" as a
// generic function type's parameters and its ">" as theirs, but a type
// that does not read so carries it on to a ">" (the type's own or the
// assertion's), where "(", a template or "/" after it takes the try:
// a << <(() => T)[K]>/r/, b << (<A<B>>/r/), c << ((<T>`t`)).d.
function buildAssertionAfterLessThan(g, c) {
  const r = g.rng.below(4);
  let operand;
  if (r === 0) operand = { t: 'regex', raw: g.rng.pick(REGEXPS) };
  else if (r === 1) operand = g.template(c, false);
  else if (r === 2) operand = { ...g.expr(c), paren: true };
  else operand = g.reference(c);
  const assertion = { t: 'tassert', type: g.type(c), expr: operand };
  // A sequence of one is a pair of parentheses of its own.
  const twice = (x) => ({ t: 'seq', list: [{ ...x, paren: true }] });
  let right;
  switch (g.rng.below(5)) {
    case 0: right = { ...assertion, paren: true }; break;
    case 1: right = twice(assertion); break;
    case 2: right = { t: 'member', obj: g.rng.chance(0.5) ? twice(assertion) : assertion, prop: g.propertyName() }; break;
    default: right = assertion;
  }
  return { t: 'binary', op: g.rng.pick(['<<', '<<', '<']), left: g.rng.chance(0.6) ? g.reference(c) : g.expr(c), right };
}

// A "<" or "<<" inside the right operand of another, in brackets,
// parentheses or braces, kept by a line break (or a comment that holds
// one) from reading as type arguments of its left operand, before a later
// ">" that TypeScript's try would reach: a < [(c⏎<< d) ? e > `` : f],
// y < (x⏎< b >> (c)), a << (({k: (y⏎<< a), [y > ``]: t}) << a),
// a < (d > d << z⏎<< (z >> /r/)).
function buildNestedLessThan(g, c) {
  const br = () => (g.rng.chance(0.5) ? { kind: 'break' } : { ...g.comment(), kind: g.rng.pick(['line', 'multi']) });
  const name = () => (g.rng.chance(0.7) ? typeLikeName(g, c) : g.expr(c));
  const inner = (right) => ({ t: 'binary', op: g.rng.pick(['<', '<<']), left: name(), right, br: br() });
  const later = greaterThanAsType(g, c);
  let right;
  switch (g.rng.below(5)) {
    case 0: right = { t: 'array', elems: [{ t: 'cond', test: { ...inner(name()), paren: true }, cons: later, alt: g.expr(c) }] }; break;
    case 1: right = { ...inner({ t: 'binary', op: g.rng.pick(['>>', '>>>', '>']), left: typeLikeName(g, c), right: afterGreaterThan(g, c) }), paren: true }; break;
    case 2: {
      const object = { t: 'object', props: [{ t: 'prop', key: { t: 'kid', name: g.propertyName() }, value: { ...inner(name()), paren: true } }, { t: 'prop', key: { t: 'kcomp', expr: later }, value: g.expr(c) }], paren: true };
      right = { t: 'binary', op: '<<', left: object, right: g.reference(c) };
      break;
    }
    case 3: {
      const chain = { t: 'binary', op: '<<', left: { t: 'binary', op: '<<', left: typeLikeName(g, c), right: typeLikeName(g, c) }, right: { t: 'binary', op: g.rng.pick(['>>', '>']), left: typeLikeName(g, c), right: afterGreaterThan(g, c) }, br: br() };
      right = { t: 'binary', op: '>', left: typeLikeName(g, c), right: chain, paren: true };
      break;
    }
    default: right = { t: 'seq', list: [{ ...inner(name()), paren: true }, later], paren: true };
  }
  return { t: 'binary', op: g.rng.pick(['<', '<<']), left: typeLikeName(g, c), right };
}

const EXPRESSIONS = [
  row('identifier', 10, (g, c) => g.reference(c), { leaf: true }),
  row('literal', 8, (g, c) => g.literal(c), { leaf: true }),
  row('template', 2, (g, c) => g.template(c, false), { leaf: true }),
  row('binary', 12, (g, c) => ({ t: 'binary', op: g.rng.pick(BINARY), left: g.expr(c), right: g.expr(c) })),
  row('private in', 3, (g, c) => ({ t: 'privin', name: g.rng.pick(c.privates), right: g.expr(c) }), { when: (c) => c.privates.length > 0 }),
  row('unary', 5, (g, c) => {
    const op = g.rng.pick(UNARY);
    // delete of a name is an error in strict code.
    const arg = op === 'delete' && c.strict ? buildMember(g, { ...c, privates: [] }) : g.expr(c);
    return { t: 'unary', op, arg };
  }),
  row('update', 4, (g, c) => ({ t: 'update', op: g.rng.pick(['++', '--']), prefix: g.rng.chance(0.5), arg: g.simpleTarget(c) })),
  row('assignment', 6, (g, c) => {
    const op = g.rng.pick(ASSIGN);
    return { t: 'assign', op, target: op === '=' ? g.target(c) : g.simpleTarget(c), value: g.expr(c) };
  }),
  row('conditional', 4, (g, c) => ({ t: 'cond', test: g.expr(c), cons: c.ts && g.rng.chance(0.1) ? buildAsyncCall(g, c) : g.expr(c), alt: g.expr(c) })),
  row('let chain', 3, buildLetChain, { when: (c) => c.letName }),
  row('async call', 2, buildAsyncCall, { when: (c) => c.ts }),
  row('less than', 3, buildLessThan, { when: (c) => c.jsx }),
  row('split comparison', 3, buildSplitComparison, { when: (c) => c.ts }),
  row('line break before "<"', 2, buildBrokenLessThan, { when: (c) => c.ts }),
  row('"<<" before ">"', 2, buildShiftBeforeGreater, { when: (c) => c.ts }),
  row('assertion after "<<"', 2, buildAssertionAfterLessThan, { when: (c) => c.ts && c.angleAssertions }),
  row('"<" inside a try', 2, buildNestedLessThan, { when: (c) => c.ts }),
  row('sequence', 3, (g, c) => ({ t: 'seq', list: [g.expr(c), g.expr(c), ...g.list(1, () => g.expr(c))] })),
  row('arrow', 4, buildArrow),
  row('function', 2, (g, c) => buildFunction(g, c, { expression: true })),
  row('class', 2, (g, c) => buildClass(g, c, { expression: true })),
  row('call', 6, (g, c) => ({ t: 'call', callee: g.expr(c), args: buildArguments(g, c), optional: g.rng.chance(0.15), targs: g.typeArgs(c) })),
  row('member', 8, buildMember),
  row('super member', 2, (g, c) => (g.rng.chance(0.5) ? { t: 'member', obj: { t: 'super' }, prop: g.propertyName() } : { t: 'member', obj: { t: 'super' }, computed: g.expr(c) }), { when: (c) => c.superProp }),
  row('super call', 2, (g, c) => ({ t: 'call', callee: { t: 'super' }, args: buildArguments(g, c) }), { when: (c) => c.superCall }),
  row('new', 4, (g, c) => ({ t: 'new', callee: g.expr(c), args: g.rng.chance(0.7) ? buildArguments(g, c) : undefined, targs: g.typeArgs(c) })),
  row('tagged template', 3, (g, c) => ({ t: 'tagged', tag: g.expr(c), targs: g.typeArgs(c), quasi: g.template(c, true) })),
  row('array', 4, (g, c) => ({ t: 'array', elems: g.list(LIMITS.listLength, () => (g.rng.chance(0.1) ? null : g.rng.chance(0.15) ? g.commented({ t: 'spread', arg: g.expr(c) }) : g.expr(c))), ic: g.rng.chance(COMMENT_RATE) ? [g.comment()] : undefined })),
  row('object', 4, (g, c) => ({ t: 'object', props: g.list(LIMITS.listLength, () => buildObjectMember(g, c)), ic: g.rng.chance(COMMENT_RATE) ? [g.comment()] : undefined })),
  row('yield', 12, (g, c) => ({ t: 'yield', delegate: g.rng.chance(0.3), arg: g.rng.chance(0.7) ? g.expr(c) : undefined }), { when: (c) => c.generator }),
  row('await', 8, (g, c) => ({ t: 'await', arg: g.expr(c) }), { when: (c) => c.async }),
  row('new.target', 1, () => ({ t: 'meta', text: 'new.target' }), { when: (c) => c.newTarget, leaf: true }),
  row('import.meta', 1, () => ({ t: 'meta', text: 'import.meta' }), { when: (c) => c.module, leaf: true }),
  row('import()', 1, (g, c) => ({ t: 'importcall', arg: g.expr(c) })),
  row('JSX', 3, buildJsx, { when: (c) => c.elements }),
  // TypeScript
  row('as', 5, (g, c) => ({ t: 'as', op: 'as', expr: g.expr(c), type: g.rng.chance(0.1) ? { t: 'tref', name: ['const'] } : g.type(c) }), { when: (c) => c.ts }),
  row('satisfies', 3, (g, c) => ({ t: 'as', op: 'satisfies', expr: g.expr(c), type: g.type(c) }), { when: (c) => c.ts }),
  row('type assertion', 3, (g, c) => ({ t: 'tassert', type: g.type(c), expr: g.expr(c) }), { when: (c) => c.ts && c.angleAssertions }),
  row('non-null', 5, (g, c) => ({ t: 'nonnull', expr: g.expr(c) }), { when: (c) => c.ts }),
  row('instantiation', 2, (g, c) => ({ t: 'inst', expr: g.expr(c), targs: [g.type(c)] }), { when: (c) => c.ts }),
];

// ---------------------------------------------------------------------------
// JSX: elements and fragments with member and namespaced names, whose dots
// and colons may carry comments; attributes; text and expression children.

const JSX_TEXTS = ['hi', ' a b ', '\n  ', '&amp;', 'x&nbsp;y', "it's", '"q"', '&#123;'];
const JSX_STRINGS = ['"s"', "'t'", '"a&amp;b"', "'it&apos;s'", '""', '"{x}"'];

function buildJsxName(g) {
  const r = g.rng.below(100);
  let parts;
  let ns = false;
  if (r < 35) {
    parts = [g.rng.pick(['div', 'a', 'span'])];
  } else if (r < 50) {
    parts = [g.rng.pick(['A', 'Foo'])];
  } else if (r < 85) {
    parts = [g.rng.pick(['A', 'a', 'x']), g.rng.pick(['b', 'C', 'default', 'class']), ...g.list(1, () => g.rng.pick(['d', 'E']))];
  } else {
    parts = [g.rng.pick(['a', 'svg', 'xlink']), g.rng.pick(['b', 'href', 'x-y'])];
    ns = true;
  }
  return { t: 'jname', parts, ns, nc: parts.length > 1 || g.rng.chance(0.3) ? g.nameComments(parts.length) : undefined };
}

function buildJsxAttribute(g, c, nest) {
  if (g.rng.chance(0.15)) return g.commented({ t: 'jspread', arg: g.expr(c) });
  const ns = g.rng.chance(0.15);
  const parts = ns ? [g.rng.pick(['a', 'xlink']), g.rng.pick(['b', 'href'])] : [g.rng.pick(['p', 'data-x', 'class', 'key', 'on'])];
  const r = g.rng.below(100);
  let value;
  if (r < 25) value = undefined;
  else if (r < 60) value = { t: 'jstr', raw: g.rng.pick(JSX_STRINGS) };
  else if (r < 90 || !nest) value = { t: 'jexpr', expr: g.expr(c) };
  else value = buildJsx(g, c);
  return g.commented({ t: 'jattr', name: { t: 'jname', parts, ns, nc: ns ? g.nameComments(parts.length) : undefined }, value });
}

function buildJsxChild(g, c, nest) {
  const r = g.rng.below(100);
  if (r < 40) return { t: 'jtext', raw: g.rng.pick(JSX_TEXTS) };
  if (r < 75 || !nest) return { t: 'jexpr', expr: g.expr(c) };
  if (r < 85) return { t: 'jexpr', ic: [g.comment()] };
  return buildJsx(g, c);
}

function buildJsx(g, c) {
  const inner = { ...c, depth: (c.depth ?? 0) + 1 };
  const nest = inner.depth < LIMITS.expressionDepth;
  if (g.rng.chance(0.15)) {
    // Comments between "<" and ">" of a fragment's tags.
    const ic = (p) => (g.rng.chance(p) ? [g.comment(), ...g.list(1, () => g.comment())] : undefined);
    return { t: 'jfrag', open: ic(0.3), children: g.list(3, () => buildJsxChild(g, inner, nest)), close: ic(0.2) };
  }
  const name = buildJsxName(g);
  const attrs = g.list(3, () => buildJsxAttribute(g, inner, nest));
  if (g.rng.chance(0.4)) return { t: 'jsx', name, attrs };
  return { t: 'jsx', name, attrs, children: g.list(3, () => buildJsxChild(g, inner, nest)), cnc: g.nameComments(name.parts.length) };
}

function buildMember(g, c) {
  const r = g.rng.below(100);
  const obj = g.expr(c);
  const optional = g.rng.chance(0.15);
  if (r < 55) return { t: 'member', obj, prop: g.propertyName(), optional };
  if (r < 65 && c.privates.length) return { t: 'member', obj, priv: g.rng.pick(c.privates), optional };
  // A quoted name, which minify syntax writes as `.name`.
  const key = g.rng.chance(0.4) ? { t: 'str', raw: `'${g.rng.pick(PROPERTY_NAMES)}'` } : g.expr(c);
  return { t: 'member', obj, computed: key, optional };
}

function buildArguments(g, c) {
  const args = g.list(LIMITS.listLength, () => (g.rng.chance(0.15) ? g.commented({ t: 'spread', arg: g.expr(c) }) : g.expr(c)));
  return { t: 'args', list: args, ic: args.length === 0 && g.rng.chance(COMMENT_RATE) ? [g.comment()] : undefined };
}

// ---------------------------------------------------------------------------
// Assignment targets and binding patterns: nested array and object literals
// with defaults, computed keys and rests. Targets hold references and
// members; bindings hold fresh names.

Generator.prototype.simpleTarget = function simpleTarget(c) {
  const r = this.rng.below(100);
  let node;
  if (r < 40) node = { t: 'id', name: this.rng.pick(PLAIN_NAMES) };
  else if (c.letName && r < 44) node = { t: 'member', obj: { t: 'id', name: 'let' }, ...(this.rng.chance(0.5) ? { prop: this.propertyName() } : { computed: this.expr(c) }) };
  else if (r < 80 || !c.ts) node = buildMember(this, c);
  else if (r < 88) node = { t: 'nonnull', expr: this.simpleTarget(c) };
  else if (r < 94) node = { t: 'as', op: this.rng.pick(['as', 'satisfies']), expr: this.simpleTarget(c), type: this.type(c) };
  else if (c.angleAssertions) node = { t: 'tassert', type: this.type(c), expr: this.simpleTarget(c) };
  else node = { t: 'nonnull', expr: this.simpleTarget(c) };
  if (node.t === 'member') {
    node.optional = false;
    if (isOptionalChain(node)) node.obj.paren = true;
  }
  return this.commented(node);
};

Generator.prototype.target = function target(c) {
  const depth = c.patternDepth ?? 0;
  const r = this.rng.below(100);
  if (depth >= 2 || r < 50) return this.simpleTarget(c);
  return this.pattern({ ...c, patternDepth: depth + 1 }, (inner) => this.target(inner), false);
};

Generator.prototype.binding = function binding(c) {
  const depth = c.patternDepth ?? 0;
  if (depth >= 2 || this.rng.chance(0.55)) return this.commented(this.bindingName());
  return this.pattern({ ...c, patternDepth: depth + 1 }, (inner) => this.binding(inner), true);
};

// An array or object pattern whose leaves come from `leaf`.
Generator.prototype.pattern = function pattern(c, leaf, declares) {
  const withDefault = (node) => (!c.signature && this.rng.chance(0.3) ? { t: 'dflt', target: node, value: this.expr(c) } : node);
  if (this.rng.chance(0.5)) {
    const elems = this.list(LIMITS.listLength, () => (this.rng.chance(0.15) ? null : withDefault(leaf(c))));
    const rest = this.rng.chance(0.2) ? leaf(c) : undefined;
    return this.commented({ t: 'arrpat', elems, rest, ic: this.rng.chance(COMMENT_RATE) ? [this.comment()] : undefined });
  }
  const props = this.list(LIMITS.listLength, () => {
    if (this.rng.chance(0.3)) {
      // Shorthand: the key is the name.
      const name = declares ? this.fresh('v') : this.rng.pick(PLAIN_NAMES);
      const value = { t: declares ? 'bid' : 'id', name };
      return this.commented({ t: 'pprop', key: { t: 'kid', name }, value: withDefault(value), shorthand: true });
    }
    return this.commented({ t: 'pprop', key: this.key(c), value: withDefault(leaf(c)) });
  });
  // A rest in an object pattern is a name or, in a target, a member.
  const rest = this.rng.chance(0.2) ? (declares ? this.bindingName() : this.simpleTarget(c)) : undefined;
  return this.commented({ t: 'objpat', props, rest, ic: this.rng.chance(COMMENT_RATE) ? [this.comment()] : undefined });
};

// ---------------------------------------------------------------------------
// Statements.

function buildDirectives(g, c) {
  if (!g.rng.chance(0.25)) return [];
  return g.list(2, () => 0).concat([0]).map(() => {
    let body = '';
    const pieces = 1 + g.rng.below(2);
    for (let i = 0; i < pieces; i++) body += g.rng.pick(DIRECTIVE_PIECES.filter((p) => c.strict || p !== 'use strict'));
    // Every quote in the pieces is escaped.
    const quote = g.rng.pick(["'", '"']);
    return g.commented({ t: 'directive', raw: quote + body + quote });
  });
}

function buildVariables(g, c, { forHead = false, forInOf = false } = {}) {
  const kind = g.rng.pick(['var', 'let', 'const']);
  const count = forInOf ? 1 : 1 + g.rng.below(2);
  const decls = [];
  for (let i = 0; i < count; i++) {
    const id = g.binding(c);
    const needsInit = !forInOf && (kind === 'const' || id.t !== 'bid');
    const d = { t: 'declarator', id, init: forInOf ? undefined : needsInit || g.rng.chance(0.5) ? g.expr(c) : undefined };
    if (c.ts && id.t === 'bid' && !forHead && !forInOf) d.type = g.annotation(c);
    if (c.ts && d.type && !d.init && kind !== 'const' && g.rng.chance(0.2)) d.definite = true;
    decls.push(g.commented(d));
  }
  return { t: 'vars', kind, decls };
}

// The target of a for-in or for-of head: where `let` may be a name, often
// one led by `let`, which would read as a declaration there.
function forTarget(g, c) {
  if (!c.letName || !g.rng.chance(0.25)) return g.target(c);
  const name = { t: 'id', name: 'let' };
  const r = g.rng.below(c.ts ? 4 : 3);
  if (r === 0) return name;
  if (r === 1) return { t: 'member', obj: name, prop: g.propertyName() };
  if (r === 2) return { t: 'member', obj: name, computed: g.expr(c) };
  return { t: 'nonnull', expr: g.rng.chance(0.5) ? name : { t: 'member', obj: name, prop: g.propertyName() } };
}

// A statement that may stand as the body of if, for, while and labels.
function body(g, c) {
  let s = g.stmt(c);
  if (['vars', 'funcdecl', 'classdecl', 'tdecl', 'import', 'export', 'overloads', 'declare'].includes(s.t)) s = { t: 'block', body: [s] };
  return s;
}

const loopContext = (c) => ({ ...c, loop: true, breakable: true });

const STATEMENTS = [
  row('expression', 14, (g, c) => ({ t: 'exprstmt', expr: g.expr(c) }), { leaf: true }),
  row('variables', 8, (g, c) => buildVariables(g, c), { leaf: true }),
  row('if', 4, (g, c) => ({ t: 'if', test: g.expr(c), cons: body(g, c), alt: g.rng.chance(0.4) ? body(g, c) : undefined })),
  row('for', 3, (g, c) => {
    const init = g.rng.chance(0.5) ? buildVariables(g, c, { forHead: true }) : g.rng.chance(0.7) ? (c.letName && g.rng.chance(0.2) ? buildLetChain(g, c) : g.expr(c)) : undefined;
    return { t: 'for', init, test: g.rng.chance(0.7) ? g.expr(c) : undefined, update: g.rng.chance(0.7) ? g.expr(c) : undefined, body: body(g, loopContext(c)) };
  }),
  row('for in', 2, (g, c) => ({ t: 'forin', left: g.rng.chance(0.5) ? buildVariables(g, c, { forInOf: true }) : forTarget(g, c), right: g.expr(c), body: body(g, loopContext(c)) })),
  row('for of', 3, (g, c) => ({ t: 'forof', await: c.async && g.rng.chance(0.4), left: g.rng.chance(0.5) ? buildVariables(g, c, { forInOf: true }) : forTarget(g, c), right: g.expr(c), body: body(g, loopContext(c)) })),
  row('while', 2, (g, c) => ({ t: 'while', test: g.expr(c), body: body(g, loopContext(c)) })),
  row('do while', 1, (g, c) => ({ t: 'dowhile', test: g.expr(c), body: body(g, loopContext(c)) })),
  row('switch', 1, (g, c) => ({ t: 'switch', disc: g.expr(c), cases: g.list(2, () => ({ t: 'case', test: g.rng.chance(0.8) ? (c.ts && g.rng.chance(0.1) ? buildAsyncCall(g, c) : g.expr(c)) : undefined, body: g.list(2, () => g.stmt({ ...c, breakable: true })) })).filter((k, i, all) => k.test || all.findIndex((o) => !o.test) === i) })),
  row('try', 2, (g, c) => {
    const handler = g.rng.chance(0.8);
    return {
      t: 'try',
      block: { t: 'block', body: g.list(2, () => g.stmt(c)) },
      param: handler && g.rng.chance(0.8) ? g.binding(c) : undefined,
      handler: handler ? { t: 'block', body: g.list(2, () => g.stmt(c)) } : undefined,
      finalizer: !handler || g.rng.chance(0.3) ? { t: 'block', body: g.list(2, () => g.stmt(c)) } : undefined,
    };
  }),
  row('throw', 1, (g, c) => ({ t: 'throw', arg: g.expr(c) })),
  row('return', 3, (g, c) => ({ t: 'return', arg: g.rng.chance(0.8) ? g.expr(c) : undefined }), { when: (c) => c.fn }),
  row('break', 1, (g, c) => ({ t: 'break', label: c.labels.length && (!c.breakable || g.rng.chance(0.5)) ? g.rng.pick(c.labels).name : undefined }), { when: (c) => c.breakable || c.labels.length, leaf: true }),
  row('continue', 1, (g, c) => {
    const loops = c.labels.filter((l) => l.loop);
    return { t: 'continue', label: loops.length && g.rng.chance(0.5) ? g.rng.pick(loops).name : undefined };
  }, { when: (c) => c.loop, leaf: true }),
  row('labeled', 1, (g, c) => {
    const name = g.fresh('L');
    const loop = g.rng.chance(0.6);
    const inner = { ...c, labels: [...c.labels, { name, loop }] };
    const stmt = loop ? { t: 'while', test: g.expr(c), body: body(g, loopContext(inner)) } : { t: 'block', body: g.list(2, () => g.stmt(inner)) };
    return { t: 'labeled', label: name, body: stmt };
  }),
  row('block', 2, (g, c) => ({ t: 'block', body: g.list(2, () => g.stmt(c)), ic: g.rng.chance(COMMENT_RATE) ? [g.comment()] : undefined })),
  row('empty', 1, () => ({ t: 'empty' }), { leaf: true }),
  row('debugger', 1, () => ({ t: 'debugger' }), { leaf: true }),
  row('with', 1, (g, c) => ({ t: 'with', obj: g.expr(c), body: body(g, c) }), { when: (c) => !c.strict }),
  row('function', 3, (g, c) => buildFunction(g, c)),
  row('class', 3, (g, c) => buildClass(g, c)),
  // TypeScript declarations
  row('type alias', 4, (g, c) => ({ t: 'tdecl', kind: 'type', name: g.fresh('A'), tparams: g.typeParams(c, { modifiers: ['in ', 'out '] }), type: g.type(c) }), { when: (c) => c.ts }),
  row('interface', 3, (g, c) => ({ t: 'tdecl', kind: 'interface', name: g.fresh('I'), tparams: g.typeParams(c, { modifiers: ['in ', 'out ', 'in out '] }), ext: g.rng.chance(0.3) ? [buildTypeReference(g, c)] : undefined, members: buildTypeMembers(g, c) }), { when: (c) => c.ts }),
  row('enum', 1, (g, c) => ({ t: 'tdecl', kind: 'enum', const: g.rng.chance(0.3), name: g.fresh('E'), members: g.list(3, () => g.commented({ t: 'enummember', key: g.rng.chance(0.7) ? { t: 'kid', name: g.fresh('m') } : { t: 'kstr', raw: `'${g.fresh('s')}'` }, init: g.rng.chance(0.4) ? g.expr({ ...c, async: false, generator: false }) : undefined })) }), { when: (c) => c.ts }),
  row('overloads', 1, buildOverloads, { when: (c) => c.ts }),
  row('declare', 2, (g, c) => {
    const ac = { ...c, signature: true };
    const r = g.rng.below(4);
    let decl;
    if (r === 0) decl = { t: 'vars', kind: g.rng.pick(['var', 'let', 'const']), decls: [{ t: 'declarator', id: g.bindingName(), type: g.type(c) }] };
    else if (r === 1) decl = { ...buildFunction(g, ac), async: false, generator: false, body: undefined };
    else if (r === 2) decl = { t: 'tdecl', kind: 'namespace', name: g.fresh('N'), ...buildNamespaceTail(g), body: g.list(2, () => ({ t: 'vars', kind: 'const', decls: [{ t: 'declarator', id: g.bindingName(), type: g.type(c) }] })) };
    else decl = { t: 'tdecl', kind: 'module', name: g.rng.pick(["'m'", '"n"']), body: [] };
    return { t: 'declare', decl };
  }, { when: (c) => c.ts && c.blockDepth === 0 && !c.fn }),
  // A namespace's body is no part of the function around it: @babel/parser
  // reads yield there as a name, TypeScript as an operator.
  row('namespace', 1, (g, c) => ({ t: 'tdecl', kind: 'namespace', name: g.fresh('N'), ...buildNamespaceTail(g), body: g.list(2, () => g.stmt({ ...c, fn: false, async: false, generator: false, labels: [], loop: false, breakable: false })) }), { when: (c) => c.ts && c.blockDepth <= 1 }),
];

// A namespace's dotted name: the parts after the first, and the comments
// around the dots.
function buildNamespaceTail(g) {
  if (!g.rng.chance(0.3)) return {};
  const sub = ['M', ...g.list(1, () => 'O')];
  return { sub, nc: g.nameComments(sub.length + 1) };
}

// Module items: imports and exports at the top of a module.
function buildModuleItem(g, c) {
  const r = g.rng.below(100);
  if (r < 25) {
    const specifiers = g.list(2, () => ({ imported: g.rng.pick(['a', 'b', 'default', 'of', 'as', "'s x'"]), local: g.fresh('i') }));
    return { t: 'import', dflt: g.rng.chance(0.3) ? g.fresh('i') : undefined, ns: g.rng.chance(0.15) ? g.fresh('n') : undefined, specifiers, source: g.rng.pick(["'m'", '"n"']), typeOnly: c.ts && g.rng.chance(0.2) };
  }
  if (r < 45 && !g.exported.has('default')) {
    g.exported.add('default');
    return { t: 'export', kind: 'default', expr: g.expr(c) };
  }
  if (r < 75) {
    const decl = g.rng.pick([() => buildVariables(g, c), () => buildFunction(g, c), () => buildClass(g, c)])();
    return { t: 'export', kind: 'declaration', decl };
  }
  if (r < 90) return { t: 'export', kind: 'named', specifiers: g.list(2, () => ({ local: g.rng.pick(PLAIN_NAMES), exported: exportName(g) })), source: g.rng.chance(0.3) ? "'m'" : undefined };
  return { t: 'export', kind: 'all', as: g.rng.chance(0.5) ? exportName(g) : undefined, source: "'m'" };
}

// A name no export of the module has yet.
function exportName(g) {
  const name = g.rng.pick(['a', 'default', 'as', "'s x'", 'of', 'ns']);
  const unique = g.exported.has(name) ? g.fresh('e') : name;
  g.exported.add(unique);
  return unique;
}

// ---------------------------------------------------------------------------
// TypeScript types: every form. Precedences are the writer's TYPE_LEVEL.

const TYPE_KEYWORDS = ['any', 'unknown', 'never', 'void', 'null', 'undefined', 'string', 'number', 'bigint', 'boolean',
  'symbol', 'object', 'this'];
const TYPE_LITERALS = ["'s'", '"t"', '1', '-1', '1.5', '0x10', '1n', '-1n', 'true', 'false'];

function buildTypeReference(g, c) {
  const parts = [g.rng.pick(TYPE_NAMES)];
  if (g.rng.chance(0.2)) parts.push(g.rng.pick(['B', 'C', 'asserts', 'type']));
  const args = g.rng.chance(0.25) ? [g.type(c), ...g.list(1, () => g.type(c))] : undefined;
  return { t: 'tref', name: parts, args, nc: parts.length > 1 ? g.nameComments(parts.length) : undefined };
}

// Parameters of a signature or function type: patterns without defaults
// (TypeScript allows none there).
function buildSignatureParams(g, c) {
  const params = g.list(2, () => {
    const pat = g.rng.chance(0.85) ? g.bindingName() : g.binding({ ...c, signature: true });
    return g.commented({ t: 'param', pat, optional: pat.t === 'bid' && g.rng.chance(0.15), type: g.rng.chance(0.8) ? g.type(c) : undefined });
  });
  if (g.rng.chance(0.15)) params.push({ t: 'param', rest: true, pat: g.bindingName(), type: { t: 'tarray', el: g.type(c) } });
  return params;
}

function buildPredicate(g, c) {
  const asserts = g.rng.chance(0.5);
  return { t: 'tpred', asserts, param: g.rng.chance(0.2) ? 'this' : g.rng.pick(['x', 'a']), type: !asserts || g.rng.chance(0.5) ? g.type(c) : undefined };
}

// A computed key of a type member: @babel/parser reads a template there as
// a template literal type (`${true}`, `${a['b']}`), and so reads a word
// such as keyof, written with an escape, apart from TypeScript.
function typeMemberKey(g, c) {
  if (!g.rng.chance(0.05)) return g.key(c, { computedOk: false });
  const word = g.rng.chance(0.5) ? { t: 'word', word: g.rng.pick(['true', 'false']) } : { t: 'member', obj: { t: 'id', name: g.rng.pick(PLAIN_NAMES) }, computed: { t: 'str', raw: `'${g.rng.pick(PROPERTY_NAMES)}'` } };
  return { t: 'kcomp', expr: { t: 'tpl', quasis: [g.templateText(TEMPLATE_TEXTS), g.templateText(TEMPLATE_TEXTS)], exprs: [word] } };
}

function buildTypeMembers(g, c) {
  return g.list(LIMITS.listLength, () => {
    const r = g.rng.below(100);
    const key = typeMemberKey(g, c);
    if (r < 40) return g.commented({ t: 'tprop', readonly: g.rng.chance(0.3), key, optional: g.rng.chance(0.3), type: g.rng.chance(0.9) ? g.type(c) : undefined });
    if (r < 60) return g.commented({ t: 'tmethod', key, optional: g.rng.chance(0.2), tparams: g.typeParams(c), params: buildSignatureParams(g, c), ret: g.rng.chance(0.7) ? g.type(c) : undefined });
    if (r < 70) return g.commented({ t: 'tcall', tparams: g.typeParams(c), params: buildSignatureParams(g, c), ret: g.rng.chance(0.7) ? (g.rng.chance(0.3) ? buildPredicate(g, c) : g.type(c)) : undefined });
    if (r < 77) return g.commented({ t: 'tcall', construct: true, tparams: g.typeParams(c), params: buildSignatureParams(g, c), ret: g.rng.chance(0.7) ? g.type(c) : undefined });
    if (r < 87) return g.commented({ t: 'tindex', readonly: g.rng.chance(0.3), name: g.fresh('k'), keyType: g.rng.pick([{ t: 'tkw', word: 'string' }, { t: 'tkw', word: 'number' }, { t: 'tkw', word: 'symbol' }]), type: g.type(c) });
    if (r < 94) return g.commented({ t: 'taccessor', kind: 'get', key, ret: g.rng.chance(0.5) ? g.type(c) : undefined });
    return g.commented({ t: 'taccessor', kind: 'set', key, param: { t: 'param', pat: g.bindingName(), type: g.rng.chance(0.5) ? g.type(c) : undefined } });
  });
}

const TYPES = [
  row('keyword', 10, (g) => ({ t: 'tkw', word: g.rng.pick(TYPE_KEYWORDS) }), { leaf: true }),
  row('reference', 10, (g, c) => buildTypeReference(g, c), { leaf: true }),
  row('literal', 4, (g) => ({ t: 'tlit', raw: g.rng.pick(TYPE_LITERALS) }), { leaf: true }),
  row('template literal', 2, (g, c) => {
    const count = g.rng.below(3);
    const quasis = [];
    const types = [];
    for (let i = 0; i <= count; i++) {
      quasis.push(g.templateText(TEMPLATE_TEXTS));
      if (i < count) types.push(g.type(c));
    }
    return { t: 'ttpl', quasis, types };
  }),
  row('array', 4, (g, c) => ({ t: 'tarray', el: g.type(c) })),
  row('indexed access', 3, (g, c) => ({ t: 'tindexed', obj: g.type(c), index: g.type(c) })),
  row('tuple', 3, (g, c) => {
    const named = g.rng.chance(0.4);
    const elems = g.list(3, () => 0).map(() => g.commented({ t: 'telem', name: named ? g.fresh('e') : undefined, optional: g.rng.chance(0.2), type: g.type(c) }));
    // A required element may not follow an optional one, nor an optional
    // one a rest.
    let optional = false;
    for (const e of elems) {
      if (optional) e.optional = true;
      optional = optional || e.optional;
    }
    if (g.rng.chance(0.25)) {
      const rest = g.commented({ t: 'telem', name: named ? g.fresh('e') : undefined, rest: true, type: g.rng.chance(0.7) ? { t: 'tarray', el: g.type(c) } : g.type(c) });
      elems.splice(optional ? elems.length : g.rng.below(elems.length + 1), 0, rest);
    }
    return { t: 'ttuple', elems, ic: g.rng.chance(COMMENT_RATE) ? [g.comment()] : undefined };
  }),
  row('union', 5, (g, c) => ({ t: 'tunion', op: '|', leading: g.rng.chance(0.2), types: [g.type(c), g.type(c), ...g.list(1, () => g.type(c))] })),
  row('intersection', 4, (g, c) => ({ t: 'tunion', op: '&', leading: g.rng.chance(0.2), types: [g.type(c), g.type(c), ...g.list(1, () => g.type(c))] })),
  row('conditional', 4, (g, c) => ({ t: 'tcond', check: g.type(c), ext: g.type({ ...c, infer: true }), yes: g.type({ ...c, infer: false }), no: g.type({ ...c, infer: false }) })),
  row('infer', 10, (g, c) => ({ t: 'tinfer', name: g.fresh('R'), constraint: g.rng.chance(0.4) ? g.type(c) : undefined }), { when: (c) => c.infer }),
  row('function', 4, (g, c) => ({ t: 'tfn', tparams: g.typeParams(c), params: buildSignatureParams(g, c), ret: g.rng.chance(0.15) ? buildPredicate(g, c) : g.type(c) })),
  row('constructor', 2, (g, c) => ({ t: 'tfn', construct: true, abstract: g.rng.chance(0.3), tparams: g.typeParams(c), params: buildSignatureParams(g, c), ret: g.type(c) })),
  row('type operator', 4, (g, c) => {
    const op = g.rng.pick(['keyof', 'keyof', 'readonly', 'unique']);
    if (op === 'unique') return { t: 'top', op, type: { t: 'tkw', word: 'symbol' } };
    if (op === 'readonly') return { t: 'top', op, type: g.rng.chance(0.5) ? { t: 'tarray', el: g.type(c) } : { t: 'ttuple', elems: [{ t: 'telem', type: g.type(c) }] } };
    return { t: 'top', op, type: g.type(c) };
  }),
  row('mapped', 2, (g, c) => ({ t: 'tmapped', readonly: g.rng.pick(['', '', 'readonly ', '+readonly ', '-readonly ']), key: g.fresh('K'), constraint: g.type(c), as: g.rng.chance(0.3) ? g.type(c) : undefined, optional: g.rng.pick(['', '', '?', '+?', '-?']), type: g.rng.chance(0.9) ? g.type(c) : undefined })),
  row('type literal', 3, (g, c) => ({ t: 'tobj', members: buildTypeMembers(g, c), ic: g.rng.chance(COMMENT_RATE) ? [g.comment()] : undefined })),
  row('typeof', 2, (g, c) => {
    const name = [g.rng.pick(PLAIN_NAMES), ...g.list(1, () => g.rng.pick(['b', 'default', 'class']))];
    return { t: 'tquery', name, args: g.rng.chance(0.2) ? [g.type(c)] : undefined, nc: g.nameComments(name.length) };
  }),
  row('import type', 1, (g, c) => {
    const qualifier = g.rng.chance(0.6) ? [g.rng.pick(['A', 'B', 'default']), ...g.list(1, () => 'C')] : undefined;
    return { t: 'timport', typeOf: g.rng.chance(0.3), arg: g.rng.pick(["'m'", '"./n"']), qualifier, args: g.rng.chance(0.3) ? [g.type(c)] : undefined, nc: qualifier && g.nameComments(qualifier.length) };
  }),
];

// ---------------------------------------------------------------------------
// Programs.

const LANGUAGES = [
  { language: 'js', sourceType: 'script', weight: 3 },
  { language: 'js', sourceType: 'module', weight: 4 },
  { language: 'ts', sourceType: 'module', weight: 5 },
  { language: 'ts', sourceType: 'script', weight: 1 },
  { language: 'jsx', sourceType: 'module', weight: 1 },
  { language: 'tsx', sourceType: 'module', weight: 1 },
];

/// A program tree from `seed`: { t: 'program', language, sourceType, ... };
/// `attempt` draws another program for the same seed.
function generateProgram(seed, attempt = 0) {
  const g = new Generator((seed + Math.imul(attempt, 0x9e3779b9)) >>> 0);
  const { language, sourceType } = g.rng.weighted(LANGUAGES, {});
  const ts = language === 'ts' || language === 'tsx';
  const jsx = language === 'jsx' || language === 'tsx';
  const module = sourceType === 'module';
  const c = {
    ts,
    jsx,
    elements: jsx,
    module,
    strict: module || ts,
    angleAssertions: ts && !jsx,
    fn: false,
    // TypeScript reads `await` at the top of a module by a guess that a
    // line break or `!` after it turns (`await!0` is `await!` then `0`),
    // in JSX too, which it judges as well.
    async: module && !ts && !jsx,
    generator: false,
    awaitName: !module,
    yieldName: !module && !ts,
    loop: false,
    breakable: false,
    labels: [],
    privates: [],
    // TypeScript scripts take `let` as a name too, outside classes.
    letName: !module,
    superProp: false,
    superCall: false,
    newTarget: false,
    infer: false,
    depth: 0,
    typeDepth: 0,
    blockDepth: 0,
  };
  // TypeScript's own reading of a script is sloppy too; keep TypeScript
  // scripts to what both read alike.
  if (ts && !module) c.strict = true;
  const program = { t: 'program', language, sourceType, directives: buildDirectives(g, c), body: [] };
  if (program.directives.some((d) => d.raw.slice(1, -1) === 'use strict')) c.letName = false;
  if (module) program.body.push(...g.list(2, () => g.commented(buildModuleItem(g, c))));
  const count = 1 + g.rng.below(LIMITS.statements);
  for (let i = 0; i < count; i++) program.body.push(g.stmt(c));
  program.ic = g.rng.chance(COMMENT_RATE) ? [g.comment()] : undefined;
  return program;
}

// ---------------------------------------------------------------------------
// The writer: a tree to source. Each kind writes itself with the
// parentheses its children need; `noIn` is set in for-statement heads,
// where a bare `in` would end the head.

const PRECEDENCE = {
  '??': 3, '||': 3, '&&': 4, '|': 5, '^': 6, '&': 7, '==': 8, '!=': 8, '===': 8, '!==': 8, '<': 9, '>': 9, '<=': 9,
  '>=': 9, in: 9, instanceof: 9, '<<': 10, '>>': 10, '>>>': 10, '+': 11, '-': 11, '*': 12, '/': 12, '%': 12, '**': 13,
};
const PRIMARY = 18;

function precedenceOf(n) {
  switch (n.t) {
    case 'seq': return 1;
    case 'assign': case 'arrow': case 'cond': case 'yield': return 2;
    case 'binary': return PRECEDENCE[n.op];
    case 'privin': case 'as': return 9;
    case 'unary': case 'await': case 'tassert': return 14;
    case 'update': return n.prefix ? 14 : 15;
    case 'new': return n.args ? 17 : 16;
    case 'call': case 'member': case 'tagged': case 'nonnull': case 'inst': case 'importcall': return 17;
    // TypeScript reads no member access or call on a bare element.
    case 'jsx': case 'jfrag': return 16;
    default: return PRIMARY;
  }
}

// Whether an expression ends in an optional chain that parentheses do not
// close (`a?.b` may not be a tag, a `new` callee or a target).
function isOptionalChain(n) {
  for (let x = n; x && !x.paren; x = x.obj ?? x.callee ?? (x.t === 'nonnull' ? x.expr : undefined)) {
    if (!['member', 'call', 'nonnull'].includes(x.t)) return false;
    if (x.optional) return true;
  }
  return false;
}

// Whether a `new` callee holds a call on its left edge (`new (a())()`).
function hasCallOnLeft(n) {
  for (let x = n; x && !x.paren; x = x.obj ?? x.callee ?? x.tag ?? x.expr) {
    if (x.t === 'call' || x.t === 'importcall') return true;
    if (!['member', 'tagged', 'nonnull', 'inst'].includes(x.t)) return false;
  }
  return false;
}

// A type cast whose type would swallow what follows it (`(a as T) | 0`),
// also at the end of an operand (`~a<T>` before a line end and `+ b` reads
// as an instantiation to @babel/parser and as `(~a < T) > +b` to
// TypeScript).
const LAST_OPERAND = { unary: 'arg', await: 'arg', yield: 'arg', binary: 'right', privin: 'right', tassert: 'expr', cond: 'alt', assign: 'value' };
function endsInType(n) {
  for (let x = n; x && !x.paren; x = x[LAST_OPERAND[x.t]]) {
    if (x.t === 'as' || x.t === 'inst') return true;
    if (!LAST_OPERAND[x.t]) return false;
  }
  return false;
}

const COMMENT_TEXT = {
  block: (id) => `/* ${id} */`,
  legal: (id) => `/*! ${id} */`,
  line: (id) => `// ${id}\n`,
  jsdoc: (id) => `/**\n * ${id}\n * @param {T} x\n */`,
  multi: (id) => `/*\n   ${id}\n  */`,
};

class Writer {
  constructor(program) {
    this.program = program;
    this.noIn = false;
  }

  comments(list, inline) {
    if (!list) return '';
    return list.map((c) => (inline || this.inlineAll ? `/* ${c.id} */` : COMMENT_TEXT[c.kind](c.id))).join(' ');
  }

  // A node with its comments; `inline` where no line break may stand.
  withComments(n, text, { inlineLead = false, inlineTrail = false } = {}) {
    const lead = this.comments(n.lc, inlineLead);
    const trail = this.comments(n.tc, inlineTrail);
    return (lead ? `${lead} ` : '') + text + (trail ? ` ${trail}` : '');
  }

  // Runs `write` outside any for head (inside brackets).
  inside(write) {
    const saved = this.noIn;
    this.noIn = false;
    const out = write();
    this.noIn = saved;
    return out;
  }

  // Runs `write` inside a list: outside any for head, but TypeScript (which
  // reads TypeScript and JSX) reads a for head's elements, spreads,
  // parameters, class members and an element's expressions with no `in`
  // too.
  listed(write) {
    return this.program.language === 'js' ? this.inside(write) : write();
  }

  /// An expression at least as tight as `min`; `force` adds parentheses.
  expr(n, min = 2, options = {}) {
    const parens = n.paren || precedenceOf(n) < min || options.force || (n.t === 'binary' && n.op === 'in' && this.noIn) ||
      (n.t === 'privin' && this.noIn) || (n.t === 'id' && n.name === 'let');
    const write = WRITE[n.t];
    if (!write) throw new Error(`no writer for ${n.t}`);
    const text = parens ? `(${this.inside(() => write(this, n))})` : write(this, n);
    return this.withComments(n, text, options);
  }

  /// An expression statement's or arrow body's expression, which may not
  /// start with what would read as a declaration or a block.
  start(n, min) {
    const text = this.expr(n, min);
    const bare = text.replace(/^(\s|\/\*[\s\S]*?\*\/|\/\/[^\n]*\n)*/, '');
    const ambiguous = AMBIGUOUS_START.test(bare) || (this.program.language.startsWith('ts') && AMBIGUOUS_TS_START.test(bare));
    return ambiguous ? `(${this.inside(() => text)})` : text;
  }

  list(items, write = (x) => this.expr(x)) {
    return this.listed(() => items.map((x) => (x === null ? '' : write(x))).join(', ') + (items.length && items[items.length - 1] === null ? ',' : ''));
  }

  /// An operand before a token that no line break may precede (`!`, `as`,
  /// postfix `++`): in parentheses when a comment puts a line break in it.
  operand(n, min, force = false) {
    const text = this.expr(n, min, { force, inlineTrail: true });
    return text.includes('\n') ? this.expr(n, min, { force: true, inlineTrail: true }) : text;
  }

  /// Comments written on one line while `write` runs.
  inlined(write) {
    const saved = this.inlineAll;
    this.inlineAll = true;
    const out = write();
    this.inlineAll = saved;
    return out;
  }

  inner(n) {
    return n.ic ? ` ${this.comments(n.ic)}\n` : '';
  }

  /// A dotted name with the comments `nc` holds around its dots. Before a
  /// dot any comment may stand; after one a line may end only where no
  /// word follows the name on its line (TypeScript reads "A.\nb c" as "A."
  /// with its name missing), so there only when `afterDot` says so, else
  /// on the line. The first part's leading comments follow `first`
  /// ('any', 'inline', or 'none' where the node's own stand there), the
  /// last part's trailing ones `last` likewise.
  dotted(parts, nc, { separator = '.', first = 'none', last = 'none', afterDot = false } = {}) {
    const place = (list, rule) => (rule === 'none' ? '' : this.comments(list, rule === 'inline'));
    return parts.map((p, i) => {
      const d = nc && nc[i];
      if (!d) return p;
      const lead = place(d.lc, i === 0 ? first : afterDot ? 'any' : 'inline');
      const trail = place(d.tc, i + 1 < parts.length ? 'any' : last);
      return (lead ? `${lead} ` : '') + p + (trail ? ` ${trail}` : '');
    }).join(separator);
  }

  // Assignment targets: patterns never in parentheses, casts always.
  target(n) {
    switch (n.t) {
      case 'arrpat': case 'objpat': case 'dflt':
        return this.withComments(n, WRITE[n.t](this, n));
      case 'as': case 'tassert': case 'nonnull':
        return this.expr(n, 17, { force: n.t !== 'nonnull' });
      default:
        return this.expr(n, 17);
    }
  }

  binding(n) {
    return this.withComments(n, WRITE[n.t](this, n));
  }

  key(n) {
    return this.withComments(n, WRITE[n.t](this, n));
  }

  type(n, min = 0) {
    // Inside the extends clause of a conditional type (or an infer
    // constraint) a conditional type needs parentheses down to the next
    // bracket; a function type's parameter list is none.
    const parens = n.paren || typeLevel(n) < min || (n.t === 'tcond' && this.inExtends);
    const write = WRITE[n.t];
    if (!write) throw new Error(`no writer for ${n.t}`);
    const text = parens ? `(${this.typeInside(() => write(this, n))})` : write(this, n);
    return this.withComments(n, text);
  }

  typeInside(write) {
    const saved = this.inExtends;
    this.inExtends = false;
    const out = write();
    this.inExtends = saved;
    return out;
  }

  extendsClause(n) {
    const saved = this.inExtends;
    this.inExtends = true;
    const out = this.type(n, 1);
    this.inExtends = saved;
    return out;
  }

  typeArgs(list) {
    return list ? `< ${list.map((t) => this.type(t)).join(', ')}>` : '';
  }

  /// `arrow`: an arrow function's, which in TSX would read as a tag when it
  /// is one name alone.
  typeParams(list, arrow = false) {
    if (!list) return '';
    const comma = arrow && this.program.language === 'tsx' && list.length === 1 && !list[0].constraint ? ',' : '';
    return `<${list.map((p) => this.withComments(p, `${p.mod}${p.name}${p.constraint ? ` extends ${this.type(p.constraint)}` : ''}${p.dflt ? ` = ${this.type(p.dflt)}` : ''}`)).join(', ')}${comma}>`;
  }

  annotation(t) {
    return t ? `: ${this.type(t)}` : '';
  }

  params(list) {
    return `(${this.listed(() => list.map((p) => this.param(p)).join(', '))})`;
  }

  param(p) {
    const pattern = this.binding(p.pat);
    const text = `${p.decorators ? p.decorators.map((d) => this.decorator(d)).join(' ') + ' ' : ''}${p.mods ?? ''}${p.rest ? '...' : ''}${pattern}${p.optional ? '?' : ''}${this.annotation(p.type)}${p.dflt ? ` = ${this.expr(p.dflt)}` : ''}`;
    return this.withComments(p, text);
  }

  returnType(t) {
    return t ? `: ${this.type(t)}` : '';
  }

  body(b) {
    if (!b) return ';';
    const directives = b.directives.map((d) => this.stmt(d));
    return `{${this.inner(b)}\n${[...directives, ...b.body.map((s) => this.stmt(s))].join('\n')}\n}`;
  }

  decorator(d) {
    const e = d.expr;
    let text;
    if (e.paren) text = `(${this.inside(() => WRITE[e.t](this, e))})`;
    else if (e.t === 'call') text = `${this.decoratorPath(e.callee)}${this.typeArgs(e.targs)}(${this.list(e.args.list)})`;
    else text = this.decoratorPath(e);
    return this.withComments(d, `@${text}`);
  }

  decoratorPath(e) {
    return e.t === 'member' ? `${this.decoratorPath(e.obj)}.${e.prop}` : e.name;
  }

  stmt(n) {
    const write = WRITE[n.t];
    if (!write) throw new Error(`no writer for ${n.t}`);
    return this.withComments(n, write(this, n));
  }

  // A statement's body: on its own line.
  sub(n) {
    return this.stmt(n);
  }
}

// The precedence levels of types: 0 function, constructor and conditional
// types (and `infer X extends Y`); 1 union; 2 intersection; 3 type
// operators and `infer`; 4 array and indexed access; 5 the rest.
function typeLevel(n) {
  switch (n.t) {
    case 'tfn': case 'tcond': return 0;
    case 'tunion': return n.op === '|' ? 1 : 2;
    case 'tinfer': return n.constraint ? 0 : 3;
    case 'top': return 3;
    case 'tarray': case 'tindexed': return 4;
    case 'tpred': return 0;
    default: return 5;
  }
}

function functionText(w, n, keyword) {
  return `${n.async ? 'async ' : ''}${keyword}${n.generator ? '*' : ''}${n.name ? ` ${w.binding(n.name)}` : ''}${w.typeParams(n.tparams)}${w.params(n.params)}${w.returnType(n.ret)} ${w.inside(() => w.body(n.body))}`;
}

function classText(w, n) {
  const decorators = n.decorators ? `${n.decorators.map((d) => w.decorator(d)).join('\n')}\n` : '';
  // TypeScript takes type arguments after a name or a call only.
  const bareHeritage = n.sup && (!n.supArgs || ['id', 'member', 'call'].includes(n.sup.t));
  const heritage = n.sup ? ` extends ${w.expr(n.sup, 17, { force: endsInType(n.sup) || isOptionalChain(n.sup) || !bareHeritage })}${w.typeArgs(n.supArgs)}` : '';
  const impls = n.impls ? ` implements ${n.impls.map((t) => w.type(t)).join(', ')}` : '';
  const members = w.listed(() => n.members.map((m) => w.withComments(m, WRITE[m.t](w, m))).join('\n'));
  return `${decorators}${n.abstract ? 'abstract ' : ''}class${n.name ? ` ${w.binding(n.name)}` : ''}${w.typeParams(n.tparams)}${heritage}${impls} {${w.inner(n)}\n${members}\n}`;
}

function memberPrefix(w, m) {
  const ts = m.ts ?? {};
  return [
    m.decorators ? m.decorators.map((d) => w.decorator(d)).join(' ') + ' ' : '',
    ts.access ?? '',
    m.static ? 'static ' : '',
    ts.declare ? 'declare ' : '',
    ts.abstract ? 'abstract ' : '',
    ts.override ? 'override ' : '',
    ts.readonly ? 'readonly ' : '',
    m.accessor ? 'accessor ' : '',
  ].join('');
}

function templateText(w, quasis, parts) {
  let out = '`';
  quasis.forEach((q, i) => {
    out += q;
    if (i < parts.length) out += `\${${w.inside(() => parts[i]())}}`;
  });
  return `${out}\``;
}

function signature(w, n) {
  return `${w.typeParams(n.tparams)}${w.params(n.params)}`;
}

const WRITE = {
  // --- expressions
  id: (w, n) => n.raw ?? n.name,
  num: (w, n) => n.raw,
  big: (w, n) => n.raw,
  str: (w, n) => n.raw,
  regex: (w, n) => n.raw,
  word: (w, n) => n.word,
  super: () => 'super',
  meta: (w, n) => n.text,
  tpl: (w, n) => templateText(w, n.quasis, n.exprs.map((e) => () => w.expr(e, 0))),
  tagged: (w, n) => `${w.expr(n.tag, 17, { force: isOptionalChain(n.tag) || n.tag.t === 'inst' })}${w.typeArgs(n.targs)}${WRITE.tpl(w, n.quasi)}`,
  array: (w, n) => `[${w.inner(n)}${w.list(n.elems)}]`,
  object: (w, n) => `{${w.inner(n)}${w.list(n.props, (p) => w.withComments(p, WRITE[p.t](w, p)))}}`,
  prop: (w, n) => (n.shorthand ? w.key(n.key) : `${w.key(n.key)}: ${w.expr(n.value)}`),
  method: (w, n) => `${n.kind === 'method' ? '' : `${n.kind} `}${n.async ? 'async ' : ''}${n.generator ? '*' : ''}${n.async ? w.inlined(() => w.key(n.key)) : w.key(n.key)}${w.params(n.params)}${w.returnType(n.ret)} ${w.body(n.body)}`,
  spread: (w, n) => `...${w.expr(n.arg)}`,
  func: (w, n) => functionText(w, n, 'function'),
  class: (w, n) => classText(w, n),
  arrow: (w, n) => {
    // No line break before "=>", nor after `async`.
    const head = w.inlined(() => {
      const params = n.single ? w.binding(n.params[0].pat) : w.params(n.params);
      return `${n.async ? 'async ' : ''}${w.typeParams(n.tparams, true)}${params}${w.returnType(n.ret)}`;
    });
    const body = n.body.t === 'block' ? w.inside(() => WRITE.block(w, n.body)) : w.start(n.body, 2);
    return `${head} => ${body}`;
  },
  binary: (w, n) => {
    const p = PRECEDENCE[n.op];
    const logical = (x) => !x.paren && x.t === 'binary' && (x.op === '||' || x.op === '&&');
    const coalesce = (x) => !x.paren && x.t === 'binary' && x.op === '??';
    let leftForce = endsInType(n.left);
    let rightForce = false;
    if (n.op === '??') {
      leftForce ||= logical(n.left);
      rightForce = logical(n.right);
    } else if (n.op === '||' || n.op === '&&') {
      leftForce ||= coalesce(n.left);
    }
    const left = w.expr(n.left, n.op === '**' ? 15 : p, { force: leftForce });
    const right = w.expr(n.right, n.op === '**' ? 13 : p + 1, { force: rightForce });
    // A line break before the operator, or a comment that holds one.
    let gap = ' ';
    if (n.br && !w.inlineAll) gap = n.br.kind === 'break' ? '\n' : ` ${w.comments([n.br])}${n.br.kind === 'line' ? '' : ' '}`;
    return `${left}${gap}${n.op} ${right}`;
  },
  privin: (w, n) => `${n.name} in ${w.expr(n.right, 10)}`,
  unary: (w, n) => `${n.op}${/^[a-z]/.test(n.op) ? ' ' : ' '}${w.expr(n.arg, 14)}`,
  update: (w, n) => {
    if (n.prefix) return `${n.op}${w.target(n.arg)}`;
    const text = w.target(n.arg);
    return `${text.includes('\n') ? w.expr(n.arg, 17, { force: true, inlineTrail: true }) : text}${n.op}`;
  },
  assign: (w, n) => `${w.target(n.target)} ${n.op} ${w.expr(n.value, 2)}`,
  cond: (w, n) => `${w.expr(n.test, 3, { force: endsInType(n.test) })} ? ${w.inside(() => w.expr(n.cons, 2))} : ${w.expr(n.alt, 2)}`,
  seq: (w, n) => n.list.map((e) => w.expr(e, 2)).join(', '),
  yield: (w, n) => `yield${n.delegate ? '*' : ''}${n.arg ? ` ${w.expr(n.arg, 2, { inlineLead: true })}` : ''}`,
  await: (w, n) => `await ${w.expr(n.arg, 14)}`,
  call: (w, n) => {
    const callee = n.callee.t === 'super' ? 'super' : w.expr(n.callee, 17, { force: n.callee.t === 'inst' });
    return `${callee}${n.optional ? '?.' : ''}${w.typeArgs(n.targs)}(${w.inner(n.args)}${w.list(n.args.list)})`;
  },
  member: (w, n) => {
    const obj = n.obj.t === 'super' ? 'super' : w.expr(n.obj, 17, { force: n.obj.t === 'num' || n.obj.t === 'inst' });
    const dot = n.optional ? '?.' : '.';
    if (n.priv) return `${obj}${dot}${n.priv}`;
    if (n.computed) return `${obj}${n.optional ? '?.' : ''}[${w.inside(() => w.expr(n.computed, 0))}]`;
    return `${obj}${dot}${n.prop}`;
  },
  new: (w, n) => {
    // TypeScript reads no `new import.meta`.
    const callee = w.expr(n.callee, 17, { force: hasCallOnLeft(n.callee) || isOptionalChain(n.callee) || ['nonnull', 'inst', 'meta'].includes(n.callee.t) });
    return `new ${callee}${w.typeArgs(n.targs)}${n.args ? `(${w.inner(n.args)}${w.list(n.args.list)})` : ''}`;
  },
  importcall: (w, n) => `import(${w.inside(() => w.expr(n.arg))})`,
  // A type that ends in the bare word asserts before `as` or `satisfies`
  // reads in TypeScript as a predicate of a parameter so named, where
  // @babel/parser reads a type named asserts.
  as: (w, n) => {
    const operand = w.operand(n.expr, 9, !n.expr.paren && n.expr.t === 'inst');
    return `${/(?:^|[^\w$\\.])asserts$/.test(operand) ? `(${operand})` : operand} ${n.op} ${w.type(n.type)}`;
  },
  // `< <T>() => T>x`: "<<" would be a shift.
  tassert: (w, n) => `< ${w.type(n.type)}>${w.expr(n.expr, 14)}`,
  nonnull: (w, n) => `${w.operand(n.expr, 17, n.expr.t === 'inst' || n.expr.t === 'num')}!`,
  inst: (w, n) => `${w.expr(n.expr, 17, { force: n.expr.t === 'inst' })}${w.typeArgs(n.targs)}`,

  // --- JSX
  jsx: (w, n) => {
    const name = (nc) => w.dotted(n.name.parts, nc, { separator: n.name.ns ? ':' : '.', first: 'any', last: 'any', afterDot: n.name.ns });
    const open = `<${name(n.name.nc)}${n.attrs.map((a) => ` ${w.withComments(a, WRITE[a.t](w, a))}`).join('')}`;
    if (!n.children) return `${open} />`;
    return `${open}>${n.children.map((ch) => WRITE[ch.t](w, ch)).join('')}</${name(n.cnc)}>`;
  },
  jfrag: (w, n) => `<${n.open ? ` ${w.comments(n.open)}` : ''}>${n.children.map((ch) => WRITE[ch.t](w, ch)).join('')}</${n.close ? ` ${w.comments(n.close)}` : ''}>`,
  jattr: (w, n) => {
    const name = w.dotted(n.name.parts, n.name.nc, { separator: ':', afterDot: true });
    if (!n.value) return name;
    return `${name}=${n.value.t === 'jstr' ? n.value.raw : WRITE[n.value.t](w, n.value)}`;
  },
  jspread: (w, n) => `{...${w.listed(() => w.expr(n.arg, 2))}}`,
  jtext: (w, n) => n.raw,
  // A sequence stands in parentheses: our parser reads none in braces.
  jexpr: (w, n) => (n.expr ? `{${w.listed(() => w.expr(n.expr, 2))}}` : `{${n.ic ? w.comments(n.ic) : ''}}`),

  // --- patterns
  bid: (w, n) => n.name,
  arrpat: (w, n) => `[${w.inner(n)}${w.listed(() => [...n.elems.map((e) => (e === null ? '' : w.target(e))), ...(n.rest ? [`...${w.target(n.rest)}`] : [])].join(', ') + (!n.rest && n.elems.length && n.elems[n.elems.length - 1] === null ? ',' : ''))}]`,
  objpat: (w, n) => `{${w.inner(n)}${w.listed(() => [...n.props.map((p) => w.withComments(p, WRITE.pprop(w, p))), ...(n.rest ? [`...${w.target(n.rest)}`] : [])].join(', '))}}`,
  pprop: (w, n) => (n.shorthand ? (n.value.t === 'dflt' ? `${w.key(n.key)} = ${w.expr(n.value.value)}` : w.key(n.key)) : `${w.key(n.key)}: ${w.target(n.value)}`),
  dflt: (w, n) => `${w.target(n.target)} = ${w.expr(n.value)}`,

  // --- keys
  kid: (w, n) => n.name,
  kstr: (w, n) => n.raw,
  knum: (w, n) => n.raw,
  kcomp: (w, n) => `[${w.inside(() => w.expr(n.expr))}]`,
  kpriv: (w, n) => n.name,

  // --- classes
  cmethod: (w, m) => {
    const ts = m.ts ?? {};
    const kind = m.kind === 'get' || m.kind === 'set' ? `${m.kind} ` : '';
    return `${memberPrefix(w, m)}${kind}${m.async ? 'async ' : ''}${m.generator ? '*' : ''}${m.async ? w.inlined(() => w.key(m.key)) : w.key(m.key)}${ts.optional ? '?' : ''}${w.typeParams(ts.tparams)}${w.params(m.params)}${w.returnType(m.ret)} ${w.body(m.body)}`;
  },
  cfield: (w, m) => {
    const ts = m.ts ?? {};
    return `${memberPrefix(w, m)}${w.key(m.key)}${ts.optional ? '?' : ''}${ts.definite ? '!' : ''}${w.annotation(ts.type)}${m.value ? ` = ${w.expr(m.value)}` : ''};`;
  },
  cstatic: (w, m) => `static {\n${m.body.map((s) => w.stmt(s)).join('\n')}\n}`,

  // --- statements
  exprstmt: (w, n) => `${w.start(n.expr, 0)};`,
  directive: (w, n) => `${n.raw};`,
  vars: (w, n) => `${WRITE.varsHead(w, n)};`,
  varsHead: (w, n) => `${n.kind} ${n.decls.map((d) => w.withComments(d, `${w.binding(d.id)}${d.definite ? '!' : ''}${w.annotation(d.type)}${d.init ? ` = ${w.expr(d.init)}` : ''}`)).join(', ')}`,
  declarator: () => { throw new Error('declarators are written by their list'); },
  if: (w, n) => `if (${w.inside(() => w.expr(n.test, 0))}) ${w.sub(n.cons)}${n.alt ? `\nelse ${w.sub(n.alt)}` : ''}`,
  for: (w, n) => {
    const saved = w.noIn;
    w.noIn = true;
    const init = n.init ? (n.init.t === 'vars' ? w.withComments(n.init, WRITE.varsHead(w, n.init)) : w.start(n.init, 0)) : '';
    w.noIn = saved;
    return `for (${init}; ${n.test ? w.inside(() => w.expr(n.test, 0)) : ''}; ${n.update ? w.inside(() => w.expr(n.update, 0)) : ''}) ${w.sub(n.body)}`;
  },
  forin: (w, n) => `for (${forLeft(w, n.left)} in ${w.inside(() => w.expr(n.right, 0))}) ${w.sub(n.body)}`,
  forof: (w, n) => `for ${n.await ? 'await ' : ''}(${forLeft(w, n.left, true)} of ${w.inside(() => w.expr(n.right, 2))}) ${w.sub(n.body)}`,
  while: (w, n) => `while (${w.inside(() => w.expr(n.test, 0))}) ${w.sub(n.body)}`,
  dowhile: (w, n) => `do ${w.sub(n.body)}\nwhile (${w.inside(() => w.expr(n.test, 0))});`,
  switch: (w, n) => `switch (${w.inside(() => w.expr(n.disc, 0))}) {\n${n.cases.map((k) => `${k.test ? `case ${w.inside(() => w.expr(k.test, 0))}` : 'default'}:\n${k.body.map((s) => w.stmt(s)).join('\n')}`).join('\n')}\n}`,
  case: () => { throw new Error('cases are written by their switch'); },
  try: (w, n) => `try ${WRITE.block(w, n.block)}${n.handler ? ` catch${n.param ? ` (${w.binding(n.param)})` : ''} ${WRITE.block(w, n.handler)}` : ''}${n.finalizer ? ` finally ${WRITE.block(w, n.finalizer)}` : ''}`,
  throw: (w, n) => `throw ${w.inlined(() => w.expr(n.arg, 0))};`,
  return: (w, n) => `return${n.arg ? ` ${w.expr(n.arg, 0)}` : ''};`,
  break: (w, n) => `break${n.label ? ` ${n.label}` : ''};`,
  continue: (w, n) => `continue${n.label ? ` ${n.label}` : ''};`,
  labeled: (w, n) => `${n.label}: ${w.sub(n.body)}`,
  block: (w, n) => `{${w.inner(n)}\n${n.body.map((s) => w.stmt(s)).join('\n')}\n}`,
  empty: () => ';',
  debugger: () => 'debugger;',
  with: (w, n) => `with (${w.inside(() => w.expr(n.obj, 0))}) ${w.sub(n.body)}`,
  funcdecl: (w, n) => functionText(w, n, 'function'),
  classdecl: (w, n) => classText(w, n),
  overloads: (w, n) => n.list.map((f) => w.stmt(f)).join('\n'),
  declare: (w, n) => `declare ${w.stmt(n.decl)}`,
  import: (w, n) => {
    const parts = [];
    if (n.dflt) parts.push(n.dflt);
    if (n.ns) parts.push(`* as ${n.ns}`);
    if (!n.ns && (n.specifiers.length || !n.dflt)) parts.push(`{ ${n.specifiers.map((s) => `${s.imported} as ${s.local}`).join(', ')} }`);
    return `import ${n.typeOnly && !(n.dflt && (n.ns || n.specifiers.length)) ? 'type ' : ''}${parts.join(', ')} from ${n.source};`;
  },
  export: (w, n) => {
    switch (n.kind) {
      case 'default': return `export default ${w.start(n.expr, 2)};`;
      case 'declaration': return `export ${w.stmt(n.decl)}`;
      case 'named': return `export { ${n.specifiers.map((s) => `${n.source ? s.local : s.local} as ${s.exported}`).join(', ')} }${n.source ? ` from ${n.source}` : ''};`;
      default: return `export *${n.as ? ` as ${n.as}` : ''} from ${n.source};`;
    }
  },
  tdecl: (w, n) => {
    switch (n.kind) {
      case 'type': return `type ${n.name}${w.typeParams(n.tparams)} = ${w.type(n.type)};`;
      case 'interface': return `interface ${n.name}${w.typeParams(n.tparams)}${n.ext ? ` extends ${n.ext.map((t) => w.type(t)).join(', ')}` : ''} ${typeMembers(w, n)}`;
      case 'enum': return `${n.const ? 'const ' : ''}enum ${n.name} {\n${n.members.map((m) => w.withComments(m, `${w.key(m.key)}${m.init ? ` = ${w.expr(m.init)}` : ''}`)).join(',\n')}\n}`;
      case 'module': return `module ${n.name} {\n${n.body.map((s) => w.stmt(s)).join('\n')}\n}`;
      default: return `namespace ${w.dotted([n.name, ...(n.sub ?? [])], n.nc, { first: 'inline', last: 'any', afterDot: true })} {\n${n.body.map((s) => w.stmt(s)).join('\n')}\n}`;
    }
  },

  // --- types
  tkw: (w, n) => n.word,
  tref: (w, n) => `${w.dotted(n.name, n.nc, { afterDot: !!n.args })}${w.typeArgs(n.args)}`,
  tlit: (w, n) => n.raw,
  ttpl: (w, n) => templateText(w, n.quasis, n.types.map((t) => () => w.type(t))),
  tarray: (w, n) => `${w.type(n.el, 4)}[]`,
  tindexed: (w, n) => `${w.type(n.obj, 4)}[${w.type(n.index)}]`,
  ttuple: (w, n) => `[${w.inner(n)}${n.elems.map((e) => w.withComments(e, tupleElement(w, e))).join(', ')}]`,
  tunion: (w, n) => `${n.leading ? `${n.op} ` : ''}${n.types.map((t) => w.type(t, n.op === '|' ? 2 : 3)).join(` ${n.op} `)}`,
  // The check type may not be a function or conditional type, nor the
  // extends type a conditional one.
  tcond: (w, n) => `${w.type(n.check, 1)} extends ${w.extendsClause(n.ext)} ? ${w.type(n.yes)} : ${w.type(n.no)}`,
  // An infer constraint is read like an extends clause.
  tinfer: (w, n) => `infer ${n.name}${n.constraint ? ` extends ${w.extendsClause(n.constraint)}` : ''}`,
  tfn: (w, n) => `${n.abstract ? 'abstract ' : ''}${n.construct ? 'new ' : ''}${signature(w, n)} => ${w.type(n.ret)}`,
  top: (w, n) => `${n.op} ${w.type(n.type, 3)}`,
  tmapped: (w, n) => `{ ${n.readonly}[${n.key} in ${w.type(n.constraint)}${n.as ? ` as ${w.type(n.as)}` : ''}]${n.optional}${n.type ? `: ${w.type(n.type)}` : ''} }`,
  tobj: (w, n) => typeMembers(w, n),
  tquery: (w, n) => `typeof ${w.dotted(n.name, n.nc, { first: 'any', afterDot: !!n.args })}${w.typeArgs(n.args)}`,
  timport: (w, n) => `${n.typeOf ? 'typeof ' : ''}import(${n.arg})${n.qualifier ? `.${w.dotted(n.qualifier, n.nc, { first: n.args ? 'any' : 'inline', afterDot: !!n.args })}` : ''}${w.typeArgs(n.args)}`,
  tpred: (w, n) => `${n.asserts ? 'asserts ' : ''}${n.param}${n.type ? ` is ${w.type(n.type)}` : ''}`,
  tprop: (w, n) => `${n.readonly ? 'readonly ' : ''}${w.key(n.key)}${n.optional ? '?' : ''}${n.type ? `: ${w.type(n.type)}` : ''}`,
  tmethod: (w, n) => `${w.key(n.key)}${n.optional ? '?' : ''}${signature(w, n)}${n.ret ? `: ${w.type(n.ret)}` : ''}`,
  tcall: (w, n) => `${n.construct ? 'new ' : ''}${signature(w, n)}${n.ret ? `: ${w.type(n.ret)}` : ''}`,
  tindex: (w, n) => `${n.static ? 'static ' : ''}${n.readonly ? 'readonly ' : ''}[${n.name}: ${w.type(n.keyType)}]: ${w.type(n.type)}${n.static !== undefined ? ';' : ''}`,
  taccessor: (w, n) => (n.kind === 'get' ? `get ${w.key(n.key)}()${n.ret ? `: ${w.type(n.ret)}` : ''}` : `set ${w.key(n.key)}(${w.param(n.param)})`),
  telem: (w, n) => tupleElement(w, n),
  program: (w, n) => [...n.directives.map((d) => w.stmt(d)), ...n.body.map((s) => w.stmt(s))].join('\n') + (n.ic ? `\n${w.comments(n.ic)}` : '') + '\n',
};

function tupleElement(w, e) {
  if (e.name) return `${e.rest ? '...' : ''}${e.name}${e.optional ? '?' : ''}: ${w.type(e.type)}`;
  if (e.rest) return `...${w.type(e.type)}`;
  return e.optional ? `${w.type(e.type, 4)}?` : w.type(e.type);
}

function typeMembers(w, n) {
  return `{${w.inner(n)}\n${n.members.map((m) => w.withComments(m, `${WRITE[m.t](w, m)};`)).join('\n')}\n}`;
}

function forLeft(w, left, of = false) {
  if (left.t === 'vars') return w.withComments(left, WRITE.varsHead(w, left));
  // `for (async of x)` and `for (let ...` read otherwise.
  const text = w.target(left);
  return of && left.t === 'id' && (left.name === 'async' || left.name === 'let') && !left.paren ? `(${text})` : text;
}

/// The source text of a program tree. Throws when the tree cannot be
/// written (a reduction removed something a kind needs).
function writeProgram(program) {
  return WRITE.program(new Writer(program), program);
}

// ---------------------------------------------------------------------------
// Reductions: the trees one step smaller than a tree, for the reducer.
// Each is made by editing the tree in place and undone by `undo`.

const CATEGORY = {};
for (const t of ['id', 'num', 'big', 'str', 'regex', 'word', 'meta', 'tpl', 'tagged', 'array', 'object', 'func', 'class',
  'arrow', 'binary', 'privin', 'unary', 'update', 'assign', 'cond', 'seq', 'yield', 'await', 'call', 'member', 'new',
  'importcall', 'as', 'tassert', 'nonnull', 'inst', 'jsx', 'jfrag']) CATEGORY[t] = 'expr';
for (const t of ['tkw', 'tref', 'tlit', 'ttpl', 'tarray', 'tindexed', 'ttuple', 'tunion', 'tcond', 'tinfer', 'tfn',
  'top', 'tmapped', 'tobj', 'tquery', 'timport']) CATEGORY[t] = 'type';
for (const t of ['exprstmt', 'vars', 'if', 'for', 'forin', 'forof', 'while', 'dowhile', 'switch', 'try', 'throw',
  'return', 'break', 'continue', 'labeled', 'block', 'empty', 'debugger', 'with', 'funcdecl', 'classdecl', 'tdecl',
  'overloads', 'declare']) CATEGORY[t] = 'stmt';
for (const t of ['bid', 'arrpat', 'objpat']) CATEGORY[t] = 'pattern';

// The fields a writer does without (flags aside, which all may go).
const OPTIONAL_FIELDS = new Set(['lc', 'tc', 'ic', 'br', 'init', 'alt', 'arg', 'dflt', 'type', 'ret', 'tparams', 'targs', 'args',
  'decorators', 'sup', 'supArgs', 'impls', 'value', 'constraint', 'as', 'label', 'test', 'update', 'param', 'handler',
  'finalizer', 'ts', 'mods', 'ext', 'rest', 'access', 'source', 'dflt', 'ns', 'nc', 'cnc', 'sub', 'open', 'close']);

const SMALLEST = {
  expr: () => ({ t: 'id', name: 'a' }),
  type: () => ({ t: 'tkw', word: 'any' }),
  stmt: () => ({ t: 'empty' }),
  pattern: () => ({ t: 'bid', name: 'v0' }),
};

/// Every node below `node` (not itself) with its parent and field, depth
/// first, in source order.
function* slots(node, parent = null, key = null) {
  if (Array.isArray(node)) {
    for (let i = 0; i < node.length; i++) yield* slots(node[i], node, i);
    return;
  }
  if (node === null || typeof node !== 'object') return;
  if (parent !== null && node.t) yield { parent, key, node };
  for (const k of Object.keys(node)) {
    if (k === 'lc' || k === 'tc' || k === 'ic') continue;
    const v = node[k];
    if (v !== null && typeof v === 'object') yield* slots(v, node, k);
  }
}

function descendantsOfCategory(node, category, out = []) {
  for (const s of slots(node)) if (CATEGORY[s.node.t] === category) out.push(s.node);
  return out;
}

/// The edits that make `program` smaller, each { apply, undo }, roughly
/// the largest first.
function reductions(program) {
  const edits = [];
  const lists = [];
  const collectLists = (node) => {
    if (Array.isArray(node)) {
      lists.push(node);
      node.forEach(collectLists);
    } else if (node !== null && typeof node === 'object') {
      for (const k of Object.keys(node)) if (node[k] !== null && typeof node[k] === 'object') collectLists(node[k]);
    }
  };
  collectLists(program);
  // Remove halves, then single elements, of every list.
  for (const list of lists) {
    for (let size = Math.max(1, list.length >> 1); size >= 1; size >>= 1) {
      for (let start = 0; start + size <= list.length; start += size) {
        edits.push({
          apply: () => list.splice(start, size),
          undo: (removed) => list.splice(start, 0, ...removed),
        });
      }
    }
  }
  for (const { parent, key, node } of slots(program)) {
    const category = CATEGORY[node.t];
    const replace = (value) => ({
      apply: () => {
        const old = parent[key];
        parent[key] = value;
        return old;
      },
      undo: (old) => { parent[key] = old; },
    });
    // A node by one of its own parts of the same category, or the smallest.
    if (category) {
      for (const d of descendantsOfCategory(node, category)) edits.push(replace(d));
      if (node.t !== SMALLEST[category]().t) edits.push(replace(SMALLEST[category]()));
    }
    // Optional parts: each field that may be left out.
    for (const k of Object.keys(node)) {
      const v = node[k];
      if (v === undefined || v === false || !(v === true || OPTIONAL_FIELDS.has(k))) continue;
      edits.push({
        apply: () => {
          const old = node[k];
          delete node[k];
          return old;
        },
        undo: (old) => { node[k] = old; },
      });
    }
  }
  return edits;
}

module.exports = { generateProgram, writeProgram, reductions, Random };
