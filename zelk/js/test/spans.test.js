'use strict';
// Node positions, decoded values and comments as JavaScript sees them,
// checked against acorn on the JavaScript files of the test corpus: for every
// node kind both trees have, the same spans in UTF-16 units, the same names,
// string values, cooked template texts and regular expressions; and the same
// comments, each attached next to or inside the node that owns it.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const acorn = require('acorn');
const { zelk, modules, javaScriptCorpus } = require('./helpers.js');
const { decode, kinds } = require('../decode.js');
const { parseWord } = require('../options.js');

const MODULE = parseWord({ sourceType: 'module' });
const ATTACH = parseWord({ attachComments: true });

// Our kinds under acorn's names. Kinds left out have no acorn node of the same
// extent (parameter lists, parentheses) or are TypeScript or JSX.
const estreeType = {
  identifier_reference: 'Identifier',
  binding_identifier: 'Identifier',
  identifier_name: 'Identifier',
  label_identifier: 'Identifier',
  private_identifier: 'PrivateIdentifier',
  string_literal: 'Literal',
  numeric_literal: 'Literal',
  bigint_literal: 'Literal',
  boolean_literal: 'Literal',
  null_expression: 'Literal',
  regexp_literal: 'Literal',
  this_expression: 'ThisExpression',
  super: 'Super',
  template_literal: 'TemplateLiteral',
  template_element: 'TemplateElement',
  tagged_template_expression: 'TaggedTemplateExpression',
  sequence_expression: 'SequenceExpression',
  arrow_function: 'ArrowFunctionExpression',
  binary_expression: 'BinaryExpression',
  logical_expression: 'LogicalExpression',
  conditional_expression: 'ConditionalExpression',
  unary_expression: 'UnaryExpression',
  update_expression: 'UpdateExpression',
  assignment_expression: 'AssignmentExpression',
  array_expression: 'ArrayExpression',
  object_expression: 'ObjectExpression',
  spread_element: 'SpreadElement',
  object_property: 'Property',
  binding_property: 'Property',
  member_expression: 'MemberExpression',
  call_expression: 'CallExpression',
  chain_expression: 'ChainExpression',
  new_expression: 'NewExpression',
  await_expression: 'AwaitExpression',
  yield_expression: 'YieldExpression',
  meta_property: 'MetaProperty',
  class_body: 'ClassBody',
  method_definition: 'MethodDefinition',
  property_definition: 'PropertyDefinition',
  static_block: 'StaticBlock',
  block_statement: 'BlockStatement',
  function_body: 'BlockStatement',
  expression_statement: 'ExpressionStatement',
  directive: 'ExpressionStatement',
  if_statement: 'IfStatement',
  switch_statement: 'SwitchStatement',
  switch_case: 'SwitchCase',
  for_statement: 'ForStatement',
  for_in_statement: 'ForInStatement',
  for_of_statement: 'ForOfStatement',
  while_statement: 'WhileStatement',
  do_while_statement: 'DoWhileStatement',
  break_statement: 'BreakStatement',
  continue_statement: 'ContinueStatement',
  labeled_statement: 'LabeledStatement',
  with_statement: 'WithStatement',
  return_statement: 'ReturnStatement',
  throw_statement: 'ThrowStatement',
  try_statement: 'TryStatement',
  catch_clause: 'CatchClause',
  debugger_statement: 'DebuggerStatement',
  empty_statement: 'EmptyStatement',
  variable_declaration: 'VariableDeclaration',
  variable_declarator: 'VariableDeclarator',
  assignment_pattern: 'AssignmentPattern',
  rest_element: 'RestElement',
  array_pattern: 'ArrayPattern',
  object_pattern: 'ObjectPattern',
  program: 'Program',
  import_expression: 'ImportExpression',
  import_declaration: 'ImportDeclaration',
  import_specifier: 'ImportSpecifier',
  import_default_specifier: 'ImportDefaultSpecifier',
  import_namespace_specifier: 'ImportNamespaceSpecifier',
  import_attribute: 'ImportAttribute',
  export_named_declaration: 'ExportNamedDeclaration',
  export_default_declaration: 'ExportDefaultDeclaration',
  export_all_declaration: 'ExportAllDeclaration',
  export_specifier: 'ExportSpecifier',
};

function ourType(node) {
  if (node.kind === 'function') return node.fields.kind.startsWith('declaration') ? 'FunctionDeclaration' : 'FunctionExpression';
  if (node.kind === 'class_definition') return node.fields.expression ? 'ClassExpression' : 'ClassDeclaration';
  return estreeType[node.kind];
}

// What a node's key adds beyond its span: the decoded value a reader uses.
function ourValue(node) {
  const f = node.fields;
  switch (node.kind) {
    case 'identifier_reference':
    case 'binding_identifier':
    case 'identifier_name':
    case 'label_identifier':
    case 'private_identifier':
      return f.name;
    case 'string_literal':
      return JSON.stringify(f.value);
    case 'numeric_literal':
    case 'bigint_literal':
      return f.raw;
    case 'regexp_literal':
      return `/${f.pattern}/${f.flags}`;
    case 'template_element':
      return JSON.stringify(f.invalid_escape ? null : f.cooked);
    default:
      return '';
  }
}

function acornValue(node) {
  switch (node.type) {
    case 'Identifier':
    case 'PrivateIdentifier':
      return node.name;
    case 'Literal':
      if (node.regex) return `/${node.regex.pattern}/${node.regex.flags}`;
      if (typeof node.value === 'string') return JSON.stringify(node.value);
      if (node.bigint !== undefined || typeof node.value === 'number') return node.raw;
      return '';
    case 'TemplateElement':
      return JSON.stringify(node.value.cooked);
    default:
      return '';
  }
}

const key = (type, start, end, value) => `${type} ${start}-${end} ${value}`;

// The nodes reachable from the root: the node array may hold nodes that
// nothing references.
const kindByName = new Map(kinds.map((k) => [k.name, k]));

function reachable(result) {
  const seen = new Set();
  const stack = [result.header.root];
  while (stack.length > 0) {
    const i = stack.pop();
    if (i === null || seen.has(i)) continue;
    seen.add(i);
    const node = result.nodes[i];
    for (const [form, , name] of kindByName.get(node.kind).fields) {
      if (form === 'list') stack.push(...node.fields[name]);
      else if (form !== 'text') stack.push(node.fields[name]);
    }
  }
  return [...seen].map((i) => result.nodes[i]);
}

function ourKeys(result) {
  const keys = new Set();
  for (const node of reachable(result)) {
    const type = ourType(node);
    if (type !== undefined) keys.add(key(type, node.start, node.end, ourValue(node)));
  }
  return keys;
}

function acornKeys(program) {
  const keys = new Set();
  const stack = [program];
  while (stack.length > 0) {
    const node = stack.pop();
    if (node.type === 'ParenthesizedExpression') continue;
    keys.add(key(node.type, node.start, node.end, acornValue(node)));
    for (const name in node) {
      const value = node[name];
      if (value === null || typeof value !== 'object' || name === 'regex') continue;
      if (Array.isArray(value)) {
        for (const item of value) if (item !== null && typeof item.type === 'string') stack.push(item);
      } else if (typeof value.type === 'string') {
        stack.push(value);
      }
    }
  }
  return keys;
}

function difference(a, b) {
  return [...a].filter((k) => !b.has(k));
}

test('spans, values and comments match acorn on the JavaScript corpus', () => {
  const files = javaScriptCorpus();
  assert.ok(files.length > 2000, 'the corpus packages are installed (make setup)');
  const failures = [];
  let nodes = 0;
  for (const { file, word } of files) {
    const source = fs.readFileSync(file, 'utf8');
    const comments = [];
    const program = acorn.parse(source, {
      ecmaVersion: 'latest',
      sourceType: word === MODULE ? 'module' : 'commonjs',
      onComment: (block, text, start, end) => comments.push(`${block ? 'block' : 'line'} ${start}-${end} ${text}`),
    });
    const result = decode(zelk.parse(source, word | ATTACH), source);
    const name = path.relative(modules, file);
    if (result.diagnostics.length > 0) {
      failures.push(`${name}: ${result.diagnostics[0].message}`);
      continue;
    }
    const ours = ourKeys(result);
    const theirs = acornKeys(program);
    nodes += ours.size;
    const missing = difference(theirs, ours);
    const extra = difference(ours, theirs);
    if (missing.length > 0 || extra.length > 0) {
      failures.push(`${name}: acorn only ${missing.slice(0, 3).join(' | ')}; ours only ${extra.slice(0, 3).join(' | ')}`);
    }
    const ourComments = result.comments.map((c) => `${c.kind} ${c.start}-${c.end} ${c.text}`);
    assert.deepStrictEqual(ourComments, comments, name);
    for (const c of result.comments) {
      const owner = result.nodes[c.node];
      const where = `${name}: comment at ${c.start} (${c.placement}) owned by ${owner?.kind} ${owner?.start}-${owner?.end}`;
      if (owner === undefined) failures.push(where);
      else if (c.placement === 'leading' && c.end > owner.start) failures.push(where);
      else if (c.placement === 'trailing' && c.start < owner.end) failures.push(where);
      else if (c.placement === 'dangling' && (c.start < owner.start || c.end > owner.end)) failures.push(where);
    }
  }
  assert.ok(nodes > 1_000_000, `${nodes} nodes compared`);
  assert.deepStrictEqual(failures.slice(0, 20), []);
});
