'use strict';
// A peer's reading of printed code, set beside our parser's reading of the
// same code: both trees become a list of facts, "label@start-end", one per
// node of a kind both trees have (a name, an operator with its operator, a
// call with its argument count, a statement, ...), and the two lists must be
// equal. Positions are UTF-16 offsets into the same printed text on both
// sides, so the facts fix the nesting: "a - b - c" and "a - (b - c)" differ.
// @babel/parser judges JavaScript and JSX, TypeScript's parser TypeScript.
// Kinds one tree has and the other does not (our formal parameter lists and
// chains, the peers' wrappers) give no fact; each other difference in how
// the trees are drawn is set aside where its fact is made, with its reason.
const babel = require('@babel/parser');
const typescript = require('typescript');
const { kinds } = require('../decode.js');
const options = require('../options.js');

const LANGUAGES = Object.keys(options.language);

const KIND_FIELDS = new Map(kinds.map((k) => [k.name, k.fields]));
const MAPPED_BITS = Object.fromEntries(kinds.find((k) => k.name === 'ts_mapped_type').flags.map(([, field, bit]) => [field, bit]));

// ---------------------------------------------------------------------------
// Our tree (decode.js's nodes).

const name = (text) => `name:${text}`;
const str = (value) => `string:${JSON.stringify(value)}`;

/// Facts of our decoded parse of `code`, from the root down.
function ourFacts(result) {
  const nodes = result.nodes;
  const facts = [];
  const add = (label, n, withEnd = true) => facts.push(withEnd ? `${label}@${n.start}-${n.end}` : `${label}@${n.start}`);
  // Names that are keywords of the peers' trees: `with` in the options of
  // an import type.
  const keywords = new Set();
  const stack = [[result.header.root, null]];
  while (stack.length > 0) {
    const [index, parent] = stack.pop();
    if (index === null) continue;
    const n = nodes[index];
    const f = n.fields;
    const children = [];
    for (const [form, , field] of KIND_FIELDS.get(n.kind)) {
      if (form === 'list') children.push(...f[field]);
      else if (form !== 'text') children.push(f[field]);
    }
    for (let k = children.length - 1; k >= 0; k--) stack.push([children[k], n]);
    const fn = (i) => (i === null ? null : nodes[i]);
    switch (n.kind) {
      // A name's end is left out: the peers disagree on whether a binding's
      // type annotation belongs to its name.
      case 'identifier_reference':
      case 'binding_identifier':
      case 'identifier_name':
      case 'label_identifier':
        if (!keywords.has(index)) add(name(f.name), n, false);
        break;
      case 'private_identifier':
        add(name(`#${f.name}`), n, false);
        break;
      case 'jsx_identifier':
        add(name(f.name), n, false);
        break;
      case 'string_literal':
        // A directive's literal is the directive's fact.
        if (parent === null || parent.kind !== 'directive') add(str(f.value), n);
        break;
      case 'directive':
        add(`directive:${f.text}`, n);
        break;
      case 'numeric_literal':
        add(`number:${f.raw}`, n);
        break;
      case 'bigint_literal':
        // The peers' raw text ends in the "n" that ours leaves out.
        add(`number:${f.raw.endsWith('n') ? f.raw : `${f.raw}n`}`, n);
        break;
      case 'boolean_literal':
        add(`${f.value}`, n);
        break;
      case 'null_expression':
        add('null', n);
        break;
      case 'this_expression':
        add('this', n);
        break;
      case 'super':
        add('super', n);
        break;
      case 'regexp_literal':
        add(`regexp:/${f.pattern}/${f.flags}`, n);
        break;
      case 'template_literal':
        add(`template:${f.quasis.length}`, n);
        break;
      case 'template_element':
        add(`quasi:${f.invalid_escape ? 'invalid' : JSON.stringify(f.cooked)}:${f.tail}`, n);
        break;
      case 'sequence_expression':
        add(`sequence:${f.expressions.length}`, n);
        break;
      case 'binary_expression':
        add(`binary:${f.operator}`, n);
        break;
      case 'logical_expression':
        add(`logical:${f.operator}`, n);
        break;
      case 'assignment_expression':
        add(`assign:${f.operator}`, n);
        break;
      case 'unary_expression':
        add(`unary:${f.operator}`, n);
        break;
      case 'update_expression':
        add(`update:${f.operator}:${f.prefix}`, n);
        break;
      case 'conditional_expression':
        add('conditional', n);
        break;
      case 'spread_element':
        add('spread', n);
        break;
      case 'await_expression':
        add('await', n);
        break;
      case 'yield_expression':
        add(`yield:${f.delegate}`, n);
        break;
      case 'call_expression':
        add(`call:${f.arguments.length}:${f.optional}`, n);
        break;
      case 'new_expression':
        add(`new:${f.arguments.length}`, n);
        break;
      case 'member_expression':
        add(`member:${f.computed}:${f.optional}`, n);
        break;
      case 'tagged_template_expression':
        add('tagged', n);
        break;
      case 'meta_property':
        add('meta', n);
        break;
      case 'import_expression':
        add(`import():${f.has_phase ? f.phase : null}`, n);
        break;
      case 'array_expression':
        add(`array:${f.elements.length}`, n);
        break;
      case 'object_expression':
        add(`object:${f.properties.length}`, n);
        break;
      case 'object_property': {
        if (f.method || f.kind !== 'init') {
          const value = fn(f.value).fields;
          add(`objmethod:${f.method && f.kind === 'init' ? 'method' : f.kind}:${f.computed}:${value.async}:${value.generator}`, n);
        } else {
          add(`prop:${f.computed}:${f.shorthand}`, n);
        }
        break;
      }
      case 'binding_property':
        add(`prop:${f.computed}:${f.shorthand}`, n);
        break;
      case 'function':
        // A method's function is the method's fact.
        if (parent.kind === 'method_definition') break;
        if (parent.kind === 'object_property' && (parent.fields.method || parent.fields.kind !== 'init')) break;
        add(`function:${f.async}:${f.generator}`, n);
        break;
      case 'arrow_function':
        add(`arrow:${f.async}`, n);
        break;
      case 'class_definition':
        add('class', n);
        break;
      case 'method_definition': {
        const value = fn(f.value).fields;
        add(`method:${f.kind}:${f.static}:${f.computed}:${value.async}:${value.generator}`, n);
        break;
      }
      case 'property_definition':
        add(`field:${f.static}:${f.computed}:${f.accessor}`, n);
        break;
      case 'static_block':
        add('static_block', n);
        break;
      case 'decorator':
        add('decorator', n);
        break;
      case 'function_body':
      case 'block_statement':
        add('block', n);
        break;
      case 'class_body':
        add('class_body', n);
        break;
      case 'variable_declaration':
        add(`var:${f.kind}:${f.declarators.length}`, n);
        break;
      case 'switch_case':
        add(`case:${f.test !== null}:${f.consequent.length}`, n);
        break;
      case 'for_of_statement':
        add(`for_of:${f.await}`, n);
        break;
      case 'expression_statement':
      case 'if_statement':
      case 'switch_statement':
      case 'for_statement':
      case 'for_in_statement':
      case 'while_statement':
      case 'do_while_statement':
      case 'break_statement':
      case 'continue_statement':
      case 'labeled_statement':
      case 'with_statement':
      case 'return_statement':
      case 'throw_statement':
      case 'try_statement':
      case 'catch_clause':
      case 'debugger_statement':
      case 'empty_statement':
      case 'variable_declarator':
      case 'assignment_pattern':
      case 'rest_element':
      case 'import_specifier':
      case 'import_default_specifier':
      case 'import_namespace_specifier':
      case 'import_attribute':
      case 'export_default_declaration':
      case 'export_specifier':
      case 'jsx_element':
      case 'jsx_closing_element':
      case 'jsx_fragment':
      case 'jsx_opening_fragment':
      case 'jsx_closing_fragment':
      case 'jsx_namespaced_name':
      case 'jsx_member_expression':
      case 'jsx_attribute':
      case 'jsx_spread_attribute':
      case 'jsx_expression_container':
      case 'jsx_empty_expression':
      case 'jsx_spread_child':
        add(n.kind, n);
        break;
      case 'array_pattern':
        add(`array_pattern:${f.elements.length + (f.rest === null ? 0 : 1)}`, n);
        break;
      case 'object_pattern':
        add(`object_pattern:${f.properties.length + (f.rest === null ? 0 : 1)}`, n);
        break;
      case 'import_declaration':
        add(`import:${f.specifiers.length}:${f.has_phase ? f.phase : null}`, n);
        break;
      case 'export_named_declaration':
        add(`export:${f.specifiers.length}`, n);
        break;
      case 'export_all_declaration':
        add('export_all', n);
        break;
      case 'jsx_opening_element':
        add(`jsx_opening_element:${f.self_closing}`, n);
        break;
      case 'jsx_text':
        // @babel/parser reads a line end CR LF in JSX text as LF.
        add(`jsx_text:${JSON.stringify(f.value.replace(/\r\n/g, '\n'))}`, n);
        break;
      case 'ts_import_type': {
        const options = fn(f.options);
        if (options !== null && options.kind === 'object_expression' && options.fields.properties.length > 0) {
          const property = fn(options.fields.properties[0]);
          if (property.kind === 'object_property') keywords.add(property.fields.key);
        }
        add(n.kind, n);
        break;
      }
      case 'program':
        if (f.has_hashbang) facts.push('hashbang');
        break;
      // TypeScript's kinds, for TypeScript's parser.
      case 'ts_tuple_type':
        add(`ts_tuple_type:${f.element_types.length}`, n);
        break;
      case 'ts_named_tuple_member':
        add(`ts_named_tuple_member:${f.optional}`, n);
        break;
      case 'ts_union_type':
      case 'ts_intersection_type':
        add(`${n.kind}:${f.types.length}`, n);
        break;
      case 'ts_type_operator':
        add(`ts_type_operator:${f.operator}`, n);
        break;
      case 'ts_constructor_type':
        add(`ts_constructor_type:${f.abstract}`, n);
        break;
      case 'ts_type_predicate':
        add(`ts_type_predicate:${f.asserts}`, n);
        break;
      case 'ts_type_literal':
        add(`ts_type_literal:${f.members.length}`, n);
        break;
      case 'ts_mapped_type': {
        // The modifiers as written: none, the bare token, + or -.
        const raw = (field) => (n.flags >> MAPPED_BITS[field]) & 3;
        add(`ts_mapped_type:${['', '?', '+', '-'][raw('optional')]}:${['', 'readonly', '+', '-'][raw('readonly')]}`, n);
        break;
      }
      case 'ts_type_parameter':
        add(`ts_type_parameter:${f.in}:${f.out}:${f.const}`, n);
        break;
      case 'ts_property_signature':
        add(`ts_property_signature:${f.optional}:${f.readonly}`, n);
        break;
      case 'ts_method_signature':
        add(`ts_method_signature:${f.kind}`, n);
        break;
      case 'ts_index_signature':
        add(`ts_index_signature:${f.readonly}:${f.static}`, n);
        break;
      case 'ts_enum_declaration':
        add(`ts_enum_declaration:${f.const}`, n);
        break;
      case 'ts_module_declaration':
        add(`ts_module_declaration:${f.keyword}`, n);
        break;
      case 'ts_import_equals_declaration':
        add(`ts_import_equals_declaration:${f.type_only}`, n);
        break;
      default:
        if (n.kind.startsWith('ts_')) add(n.kind, n);
        break;
    }
  }
  return facts;
}

// ---------------------------------------------------------------------------
// @babel/parser's tree.

const BABEL_SAME = {
  ExpressionStatement: 'expression_statement', IfStatement: 'if_statement', SwitchStatement: 'switch_statement',
  ForStatement: 'for_statement', ForInStatement: 'for_in_statement', WhileStatement: 'while_statement',
  DoWhileStatement: 'do_while_statement', BreakStatement: 'break_statement', ContinueStatement: 'continue_statement',
  LabeledStatement: 'labeled_statement', WithStatement: 'with_statement', ReturnStatement: 'return_statement',
  ThrowStatement: 'throw_statement', TryStatement: 'try_statement', CatchClause: 'catch_clause',
  DebuggerStatement: 'debugger_statement', EmptyStatement: 'empty_statement', VariableDeclarator: 'variable_declarator',
  AssignmentPattern: 'assignment_pattern', RestElement: 'rest_element', ImportSpecifier: 'import_specifier',
  ImportDefaultSpecifier: 'import_default_specifier', ImportNamespaceSpecifier: 'import_namespace_specifier',
  ImportAttribute: 'import_attribute', ExportDefaultDeclaration: 'export_default_declaration',
  ExportSpecifier: 'export_specifier', JSXElement: 'jsx_element', JSXClosingElement: 'jsx_closing_element',
  JSXFragment: 'jsx_fragment', JSXOpeningFragment: 'jsx_opening_fragment', JSXClosingFragment: 'jsx_closing_fragment',
  JSXNamespacedName: 'jsx_namespaced_name', JSXMemberExpression: 'jsx_member_expression', JSXAttribute: 'jsx_attribute',
  JSXSpreadAttribute: 'jsx_spread_attribute', JSXExpressionContainer: 'jsx_expression_container',
  JSXEmptyExpression: 'jsx_empty_expression', JSXSpreadChild: 'jsx_spread_child', ConditionalExpression: 'conditional',
  SpreadElement: 'spread', AwaitExpression: 'await', TaggedTemplateExpression: 'tagged', MetaProperty: 'meta',
  ClassDeclaration: 'class', ClassExpression: 'class', StaticBlock: 'static_block', Decorator: 'decorator',
  BlockStatement: 'block', ClassBody: 'class_body', NullLiteral: 'null', ThisExpression: 'this', Super: 'super',
};

function babelFacts(program, interpreter) {
  const facts = interpreter ? ['hashbang'] : [];
  const add = (label, n, withEnd = true) => facts.push(withEnd ? `${label}@${n.start}-${n.end}` : `${label}@${n.start}`);
  const visit = (n) => {
    if (Array.isArray(n)) {
      n.forEach(visit);
      return;
    }
    if (n === null || typeof n !== 'object' || typeof n.type !== 'string') return;
    let skip = null;
    switch (n.type) {
      case 'Identifier':
      case 'JSXIdentifier':
        add(name(n.name), n, false);
        break;
      case 'PrivateName':
        add(name(`#${n.id.name}`), n, false);
        skip = n.id;
        break;
      case 'StringLiteral':
        add(str(n.value), n);
        break;
      case 'Directive':
        add(`directive:${n.value.extra.raw.slice(1, -1)}`, n);
        skip = n.value;
        break;
      case 'NumericLiteral':
      case 'BigIntLiteral':
        add(`number:${n.extra.raw}`, n);
        break;
      case 'BooleanLiteral':
        add(`${n.value}`, n);
        break;
      case 'RegExpLiteral':
        add(`regexp:/${n.pattern}/${n.flags}`, n);
        break;
      case 'TemplateLiteral':
        add(`template:${n.quasis.length}`, n);
        break;
      case 'TemplateElement':
        add(`quasi:${n.value.cooked === null ? 'invalid' : JSON.stringify(n.value.cooked)}:${n.tail}`, n);
        break;
      case 'SequenceExpression':
        add(`sequence:${n.expressions.length}`, n);
        break;
      case 'BinaryExpression':
        add(`binary:${n.operator}`, n);
        break;
      case 'LogicalExpression':
        add(`logical:${n.operator}`, n);
        break;
      case 'AssignmentExpression':
        add(`assign:${n.operator}`, n);
        break;
      case 'UnaryExpression':
        add(`unary:${n.operator}`, n);
        break;
      case 'UpdateExpression':
        add(`update:${n.operator}:${n.prefix}`, n);
        break;
      case 'YieldExpression':
        add(`yield:${n.delegate}`, n);
        break;
      case 'CallExpression':
      case 'OptionalCallExpression':
        add(`call:${n.arguments.length}:${n.optional === true}`, n);
        break;
      case 'NewExpression':
        add(`new:${n.arguments.length}`, n);
        break;
      case 'MemberExpression':
      case 'OptionalMemberExpression':
        add(`member:${n.computed}:${n.optional === true}`, n);
        break;
      case 'ImportExpression':
        add(`import():${n.phase ?? null}`, n);
        break;
      case 'ArrayExpression':
        add(`array:${n.elements.length}`, n);
        break;
      case 'ObjectExpression':
        add(`object:${n.properties.length}`, n);
        break;
      case 'ObjectMethod':
        add(`objmethod:${n.kind}:${n.computed}:${n.async}:${n.generator}`, n);
        break;
      case 'ObjectProperty':
        add(`prop:${n.computed}:${n.shorthand}`, n);
        break;
      case 'FunctionDeclaration':
      case 'FunctionExpression':
        add(`function:${n.async}:${n.generator}`, n);
        break;
      case 'ArrowFunctionExpression':
        add(`arrow:${n.async}`, n);
        break;
      case 'ClassMethod':
      case 'ClassPrivateMethod':
        // A private method has no `computed` field: it never is.
        add(`method:${n.kind}:${n.static}:${n.computed === true}:${n.async}:${n.generator}`, n);
        break;
      case 'ClassProperty':
      case 'ClassPrivateProperty':
      case 'ClassAccessorProperty':
        add(`field:${n.static}:${n.computed === true}:${n.type === 'ClassAccessorProperty'}`, n);
        break;
      case 'VariableDeclaration':
        add(`var:${n.kind}:${n.declarations.length}`, n);
        break;
      case 'SwitchCase':
        add(`case:${n.test !== null}:${n.consequent.length}`, n);
        break;
      case 'ForOfStatement':
        add(`for_of:${n.await}`, n);
        break;
      case 'ArrayPattern':
        add(`array_pattern:${n.elements.length}`, n);
        break;
      case 'ObjectPattern':
        add(`object_pattern:${n.properties.length}`, n);
        break;
      case 'ImportDeclaration':
        add(`import:${n.specifiers.length}:${n.phase ?? null}`, n);
        break;
      case 'ExportNamedDeclaration':
        // "export * as ns from 'm'" is one of our kinds, two of the peer's.
        if (n.specifiers.length === 1 && n.specifiers[0].type === 'ExportNamespaceSpecifier') {
          add('export_all', n);
          skip = n.specifiers;
          visit(n.specifiers[0].exported);
        } else {
          add(`export:${n.specifiers.length}`, n);
        }
        break;
      case 'ExportAllDeclaration':
        add('export_all', n);
        break;
      case 'JSXOpeningElement':
        add(`jsx_opening_element:${n.selfClosing}`, n);
        break;
      case 'JSXText':
        add(`jsx_text:${JSON.stringify(n.value)}`, n);
        break;
      default:
        if (BABEL_SAME[n.type]) add(BABEL_SAME[n.type], n);
        break;
    }
    for (const key of Object.keys(n)) {
      if (key === 'loc' || key === 'extra' || key.endsWith('Comments')) continue;
      const value = n[key];
      if (value !== skip) visit(value);
    }
  };
  visit(program);
  return facts;
}

const BABEL_PLUGINS = ['explicitResourceManagement', ['decorators', { version: '2023-11' }], 'decoratorAutoAccessors',
  'deferredImportEvaluation', 'sourcePhaseImports'];

/// The peer's facts of `code`, or { error } when it refuses the code.
function babelReading(code, { module, commonjs, jsx }) {
  let file;
  try {
    file = babel.parse(code, {
      // CommonJS code is a function's body: `return` and `using` stand at
      // its top.
      sourceType: module ? 'module' : commonjs ? 'commonjs' : 'script',
      createImportExpressions: true,
      errorRecovery: true,
      plugins: [...(jsx ? ['jsx'] : []), ...BABEL_PLUGINS],
    });
  } catch (e) {
    return { error: e.message };
  }
  return { facts: babelFacts(file.program, file.program.interpreter), errors: file.errors };
}


// ---------------------------------------------------------------------------
// TypeScript's tree, for TypeScript. Its tree is drawn further from ours
// than @babel/parser's, so fewer kinds give facts (TYPESCRIPT_LABELS): no
// patterns (a destructuring assignment keeps object and array literals), no
// object members, no type annotations or parameter lists.

const K = typescript.SyntaxKind;
const KEYWORD_TYPES = {
  [K.AnyKeyword]: 'ts_any_keyword', [K.UnknownKeyword]: 'ts_unknown_keyword', [K.NeverKeyword]: 'ts_never_keyword',
  [K.VoidKeyword]: 'ts_void_keyword', [K.UndefinedKeyword]: 'ts_undefined_keyword', [K.StringKeyword]: 'ts_string_keyword',
  [K.NumberKeyword]: 'ts_number_keyword', [K.BigIntKeyword]: 'ts_bigint_keyword', [K.BooleanKeyword]: 'ts_boolean_keyword',
  [K.SymbolKeyword]: 'ts_symbol_keyword', [K.ObjectKeyword]: 'ts_object_keyword', [K.IntrinsicKeyword]: 'ts_intrinsic_keyword',
  [K.ThisType]: 'ts_this_type',
};
const TYPESCRIPT_SAME = {
  [K.IfStatement]: 'if_statement', [K.SwitchStatement]: 'switch_statement', [K.ForStatement]: 'for_statement',
  [K.ForInStatement]: 'for_in_statement', [K.WhileStatement]: 'while_statement', [K.DoStatement]: 'do_while_statement',
  [K.BreakStatement]: 'break_statement', [K.ContinueStatement]: 'continue_statement', [K.LabeledStatement]: 'labeled_statement',
  [K.WithStatement]: 'with_statement', [K.ReturnStatement]: 'return_statement', [K.ThrowStatement]: 'throw_statement',
  [K.TryStatement]: 'try_statement', [K.CatchClause]: 'catch_clause', [K.DebuggerStatement]: 'debugger_statement',
  [K.EmptyStatement]: 'empty_statement', [K.ConditionalExpression]: 'conditional', [K.AwaitExpression]: 'await',
  [K.TaggedTemplateExpression]: 'tagged', [K.ClassDeclaration]: 'class',
  [K.ClassExpression]: 'class', [K.ClassStaticBlockDeclaration]: 'static_block', [K.Decorator]: 'decorator',
  [K.NullKeyword]: 'null', [K.ThisKeyword]: 'this', [K.SuperKeyword]: 'super', [K.TrueKeyword]: 'true',
  [K.FalseKeyword]: 'false', [K.ExpressionStatement]: 'expression_statement',
  [K.JsxElement]: 'jsx_element', [K.JsxClosingElement]: 'jsx_closing_element', [K.JsxFragment]: 'jsx_fragment',
  [K.JsxOpeningFragment]: 'jsx_opening_fragment', [K.JsxClosingFragment]: 'jsx_closing_fragment',
  [K.JsxNamespacedName]: 'jsx_namespaced_name', [K.JsxAttribute]: 'jsx_attribute', [K.JsxSpreadAttribute]: 'jsx_spread_attribute',
  [K.AsExpression]: 'ts_as_expression', [K.SatisfiesExpression]: 'ts_satisfies_expression',
  [K.TypeAssertionExpression]: 'ts_type_assertion', [K.NonNullExpression]: 'ts_non_null_expression',
  [K.TypeReference]: 'ts_type_reference', [K.QualifiedName]: 'ts_qualified_name', [K.TypeQuery]: 'ts_type_query',
  [K.ImportType]: 'ts_import_type',
  [K.ArrayType]: 'ts_array_type', [K.IndexedAccessType]: 'ts_indexed_access_type', [K.OptionalType]: 'ts_optional_type',
  [K.RestType]: 'ts_rest_type', [K.ConditionalType]: 'ts_conditional_type', [K.InferType]: 'ts_infer_type',
  [K.FunctionType]: 'ts_function_type', [K.CallSignature]: 'ts_call_signature',
  [K.ConstructSignature]: 'ts_construct_signature', [K.TypeAliasDeclaration]: 'ts_type_alias_declaration',
  [K.InterfaceDeclaration]: 'ts_interface_declaration', [K.EnumMember]: 'ts_enum_member',
  [K.NamespaceExportDeclaration]: 'ts_namespace_export_declaration', [K.ExternalModuleReference]: 'ts_external_module_reference',
};
const OPERATOR_CLASS = (kind) => {
  if (kind >= K.FirstAssignment && kind <= K.LastAssignment) return 'assign';
  if (kind === K.AmpersandAmpersandToken || kind === K.BarBarToken || kind === K.QuestionQuestionToken) return 'logical';
  return 'binary';
};
const modifier = (n, kind) => (typescript.canHaveModifiers(n) ? typescript.getModifiers(n) ?? [] : []).some((m) => m.kind === kind);
const isTagName = (n) => {
  for (let p = n; p.parent; p = p.parent) {
    const up = p.parent;
    if ((up.kind === K.JsxOpeningElement || up.kind === K.JsxClosingElement || up.kind === K.JsxSelfClosingElement) && up.tagName === p) return true;
    if (up.kind !== K.PropertyAccessExpression) return false;
  }
  return false;
};
/// Whether an object or array literal stands where a destructuring target
/// does: left of "=", as a for-in or for-of head, or inside one of those.
const isDestructuringTarget = (literal) => {
  let n = literal;
  for (;;) {
    const up = n.parent;
    if (up.kind === K.BinaryExpression && up.operatorToken.kind === K.EqualsToken && up.left === n) {
      const outer = up.parent;
      // A default inside a larger target: "[[a] = b] = c".
      if (outer.kind === K.ArrayLiteralExpression || (outer.kind === K.PropertyAssignment && outer.initializer === up)) {
        n = outer.kind === K.PropertyAssignment ? outer.parent : outer;
        continue;
      }
      return true;
    }
    if ((up.kind === K.ForOfStatement || up.kind === K.ForInStatement) && up.initializer === n) return true;
    if (up.kind === K.ArrayLiteralExpression || up.kind === K.SpreadElement || up.kind === K.SpreadAssignment) {
      n = up.kind === K.ArrayLiteralExpression ? up : up.parent;
      continue;
    }
    if (up.kind === K.PropertyAssignment && up.initializer === n) {
      n = up.parent;
      continue;
    }
    if (up.kind === K.ParenthesizedExpression) {
      n = up;
      continue;
    }
    return false;
  }
};
/// A "=" that is a default value in a destructuring target.
const isDestructuringDefault = (n) => {
  const up = n.parent;
  if (up.kind === K.ArrayLiteralExpression) return isDestructuringTarget(up);
  if (up.kind === K.PropertyAssignment && up.initializer === n) return isDestructuringTarget(up.parent);
  return false;
};
const MAPPED_MODIFIER = (token) => (token === undefined ? '' : token.kind === K.PlusToken ? '+' : token.kind === K.MinusToken ? '-' : '');
const TYPE_OPERATORS = { [K.KeyOfKeyword]: 'keyof', [K.UniqueKeyword]: 'unique', [K.ReadonlyKeyword]: 'readonly' };

function typeScriptFacts(file) {
  const facts = [];
  // An exported declaration starts after "export" and "default" (and the
  // decorators before them) to us.
  const startOf = (n) => {
    let start = n.getStart(file);
    const modifiers = n.modifiers ?? [];
    const last = modifiers.findLastIndex((m) => m.kind === K.ExportKeyword || m.kind === K.DefaultKeyword);
    if (last >= 0 && modifiers.slice(0, last).every((m) => m.kind !== K.DeclareKeyword)) {
      start = typescript.skipTrivia(file.text, modifiers[last].end);
    }
    return start;
  };
  const add = (label, n, withEnd = true, start = startOf(n)) => facts.push(withEnd ? `${label}@${start}-${n.end}` : `${label}@${start}`);
  // A template piece's text lies between its delimiters.
  const quasi = (n, tail) => {
    const start = n.getStart(file) + 1;
    const end = n.end - (tail ? 1 : 2);
    const invalid = (n.templateFlags & typescript.TokenFlags.ContainsInvalidEscape) !== 0;
    facts.push(`quasi:${invalid ? 'invalid' : JSON.stringify(n.text)}:${tail}@${start}-${end}`);
  };
  const prologue = new Set();
  // Where the dotted name of a nested namespace declaration starts.
  const dottedStarts = new Map();
  const markPrologue = (statements) => {
    for (const st of statements) {
      if (st.kind !== K.ExpressionStatement || st.expression.kind !== K.StringLiteral) break;
      prologue.add(st);
    }
  };
  const visit = (n) => {
    const parent = n.parent;
    switch (n.kind) {
      case K.SourceFile:
        markPrologue(n.statements);
        break;
      case K.Identifier:
        // A "this" parameter has no name to us.
        if (parent.kind === K.Parameter && parent.name === n && n.text === 'this') break;
        // "typeof this" is a name to TypeScript, `this` to us.
        if (parent.kind === K.TypeQuery && n.text === 'this') {
          add('this', n);
          break;
        }
        add(name(n.text), n, false);
        break;
      case K.PrivateIdentifier:
        add(name(n.text), n, false);
        break;
      case K.StringLiteral:
        // JSX attribute values keep their entities in TypeScript's tree.
        if (parent.kind !== K.JsxAttribute && !prologue.has(parent)) add(str(n.text), n);
        break;
      case K.NumericLiteral:
      case K.BigIntLiteral:
        add(`number:${n.getText(file)}`, n);
        break;
      case K.RegularExpressionLiteral:
        add(`regexp:${n.text}`, n);
        break;
      case K.NoSubstitutionTemplateLiteral:
        add('template:1', n);
        quasi(n, true);
        break;
      case K.TemplateExpression:
        add(`template:${n.templateSpans.length + 1}`, n);
        quasi(n.head, false);
        n.templateSpans.forEach((span) => quasi(span.literal, span.literal.kind === K.TemplateTail));
        break;
      case K.TemplateLiteralType:
        add('ts_template_literal_type', n);
        quasi(n.head, false);
        n.templateSpans.forEach((span) => quasi(span.literal, span.literal.kind === K.TemplateTail));
        break;
      case K.MetaProperty:
        // "import" and "new" are keyword tokens to TypeScript, names to us.
        add('meta', n);
        facts.push(`${name(typescript.tokenToString(n.keywordToken))}@${n.getStart(file)}`);
        break;
      case K.BinaryExpression: {
        const op = n.operatorToken.kind;
        if (op === K.CommaToken) {
          // "a, b, c" is one sequence to us, a left-nested chain of commas to
          // TypeScript.
          if (parent.kind === K.BinaryExpression && parent.operatorToken.kind === K.CommaToken && parent.left === n) break;
          let count = 2;
          for (let l = n.left; l.kind === K.BinaryExpression && l.operatorToken.kind === K.CommaToken; l = l.left) count++;
          add(`sequence:${count}`, n);
          break;
        }
        // "{ a: a = 1 } = x": a default to us, an assignment to TypeScript.
        if (op === K.EqualsToken && isDestructuringDefault(n)) break;
        add(`${OPERATOR_CLASS(op)}:${typescript.tokenToString(op)}`, n);
        break;
      }
      case K.PrefixUnaryExpression:
      case K.PostfixUnaryExpression: {
        const op = typescript.tokenToString(n.operator);
        if (op === '++' || op === '--') add(`update:${op}:${n.kind === K.PrefixUnaryExpression}`, n);
        else add(`unary:${op}`, n);
        break;
      }
      case K.TypeOfExpression:
        add('unary:typeof', n);
        break;
      case K.VoidExpression:
        add('unary:void', n);
        break;
      case K.DeleteExpression:
        add('unary:delete', n);
        break;
      case K.YieldExpression:
        add(`yield:${n.asteriskToken !== undefined}`, n);
        break;
      case K.CallExpression:
        if (n.expression.kind === K.ImportKeyword) add('import()', n);
        else add(`call:${n.arguments.length}:${n.questionDotToken !== undefined}`, n);
        break;
      case K.NewExpression:
        add(`new:${n.arguments ? n.arguments.length : 0}`, n);
        break;
      case K.PropertyAccessExpression:
        if (isTagName(n)) add('jsx_member_expression', n);
        else add(`member:false:${n.questionDotToken !== undefined}`, n);
        break;
      case K.ElementAccessExpression:
        add(`member:true:${n.questionDotToken !== undefined}`, n);
        break;
      case K.FunctionDeclaration:
      case K.FunctionExpression:
        add(`function:${modifier(n, K.AsyncKeyword)}:${n.asteriskToken !== undefined}`, n);
        if (n.body) markPrologue(n.body.statements);
        break;
      case K.ArrowFunction:
        add(`arrow:${modifier(n, K.AsyncKeyword)}`, n);
        if (n.body.kind === K.Block) markPrologue(n.body.statements);
        break;
      case K.MethodDeclaration:
      case K.GetAccessor:
      case K.SetAccessor:
      case K.Constructor: {
        // A constructor's name is a keyword token to TypeScript.
        if (n.kind === K.Constructor) {
          const keyword = n.getChildren(file).find((c) => c.kind === K.ConstructorKeyword);
          if (keyword) facts.push(`${name('constructor')}@${keyword.getStart(file)}`);
        }
        const kind = n.kind === K.GetAccessor ? 'get' : n.kind === K.SetAccessor ? 'set' : n.kind === K.Constructor ? 'constructor' : 'method';
        const computed = n.name !== undefined && n.name.kind === K.ComputedPropertyName;
        if (parent.kind === K.ObjectLiteralExpression) {
          add(`objmethod:${kind}:${computed}:${modifier(n, K.AsyncKeyword)}:${n.asteriskToken !== undefined}`, n);
        } else if (parent.kind === K.ClassDeclaration || parent.kind === K.ClassExpression) {
          add(`method:${kind}:${modifier(n, K.StaticKeyword)}:${computed}:${modifier(n, K.AsyncKeyword)}:${n.asteriskToken !== undefined}`, n);
        } else {
          add(`ts_method_signature:${kind}`, n);
        }
        if (n.body) markPrologue(n.body.statements);
        break;
      }
      case K.PropertyDeclaration:
        add(`field:${modifier(n, K.StaticKeyword)}:${n.name.kind === K.ComputedPropertyName}:${modifier(n, K.AccessorKeyword)}`, n);
        break;
      case K.Block:
        // A static block's statements are the static block's own.
        if (parent.kind !== K.ClassStaticBlockDeclaration) add('block', n);
        break;
      case K.VariableDeclarationList: {
        const flags = n.flags & (typescript.NodeFlags.Let | typescript.NodeFlags.Const | typescript.NodeFlags.Using);
        const kind = { 0: 'var', 1: 'let', 2: 'const', 4: 'using', 6: 'await using' }[flags];
        add(`var:${kind}:${n.declarations.length}`, n, false, parent.kind === K.VariableStatement ? startOf(parent) : n.getStart(file));
        break;
      }
      case K.CaseClause:
      case K.DefaultClause:
        add(`case:${n.kind === K.CaseClause}:${n.statements.length}`, n);
        break;
      case K.ForOfStatement:
        add(`for_of:${n.awaitModifier !== undefined}`, n);
        break;
      case K.ExpressionStatement:
        if (prologue.has(n)) add(`directive:${n.expression.getText(file).slice(1, -1)}`, n);
        else add('expression_statement', n);
        break;
      case K.JsxSelfClosingElement:
        add('jsx_element', n);
        add('jsx_opening_element:true', n);
        break;
      case K.JsxOpeningElement:
        add('jsx_opening_element:false', n);
        break;
      case K.JsxExpression:
        add(n.dotDotDotToken ? 'jsx_spread_child' : 'jsx_expression_container', n);
        break;
      case K.TupleType:
        add(`ts_tuple_type:${n.elements.length}`, n);
        break;
      case K.NamedTupleMember:
        // `...a: T` is a rest around a named member to us.
        if (n.dotDotDotToken !== undefined) {
          add('ts_rest_type', n);
          add(`ts_named_tuple_member:${n.questionToken !== undefined}`, n, true, n.name.getStart(file));
        } else {
          add(`ts_named_tuple_member:${n.questionToken !== undefined}`, n);
        }
        break;
      case K.UnionType:
        add(`ts_union_type:${n.types.length}`, n);
        break;
      case K.IntersectionType:
        add(`ts_intersection_type:${n.types.length}`, n);
        break;
      case K.TypeOperator:
        add(`ts_type_operator:${TYPE_OPERATORS[n.operator]}`, n);
        break;
      case K.ConstructorType:
        add(`ts_constructor_type:${modifier(n, K.AbstractKeyword)}`, n);
        break;
      case K.TypePredicate:
        add(`ts_type_predicate:${n.assertsModifier !== undefined}`, n);
        break;
      case K.TypeLiteral:
        add(`ts_type_literal:${n.members.length}`, n);
        break;
      case K.MappedType:
        add(`ts_mapped_type:${n.questionToken ? MAPPED_MODIFIER(n.questionToken) || '?' : ''}:${n.readonlyToken ? MAPPED_MODIFIER(n.readonlyToken) || 'readonly' : ''}`, n);
        break;
      case K.LiteralType:
        // "null" as a type is a keyword type to us, a literal to TypeScript.
        if (n.literal.kind === K.NullKeyword) {
          add('ts_null_keyword', n);
          return;
        }
        // An import type's module name is a string to us.
        if (n.parent.kind !== K.ImportType || n.parent.argument !== n) add('ts_literal_type', n);
        break;
      case K.ParenthesizedType:
        // Our parser keeps no parentheses.
        break;
      case K.TypeParameter:
        // A mapped type's key is a name to us.
        if (parent.kind === K.MappedType) {
          typescript.forEachChild(n, visit);
          return;
        }
        add(`ts_type_parameter:${modifier(n, K.InKeyword)}:${modifier(n, K.OutKeyword)}:${modifier(n, K.ConstKeyword)}`, n);
        break;
      case K.PropertySignature:
        add(`ts_property_signature:${n.questionToken !== undefined}:${modifier(n, K.ReadonlyKeyword)}`, n);
        break;
      case K.MethodSignature:
        add('ts_method_signature:method', n);
        break;
      case K.IndexSignature:
        add(`ts_index_signature:${modifier(n, K.ReadonlyKeyword)}:${modifier(n, K.StaticKeyword)}`, n);
        break;
      case K.EnumDeclaration:
        add(`ts_enum_declaration:${modifier(n, K.ConstKeyword)}`, n);
        break;
      case K.ModuleDeclaration: {
        // "namespace a.b.c {}" is one declaration of a dotted name to us, one
        // declaration per name to TypeScript: each inner one is the dotted
        // name from the first name through its own.
        if (parent.kind === K.ModuleDeclaration) {
          const start = dottedStarts.get(parent) ?? parent.name.getStart(file);
          dottedStarts.set(n, start);
          add('ts_qualified_name', n.name, true, start);
          break;
        }
        if ((n.flags & typescript.NodeFlags.GlobalAugmentation) !== 0) add('ts_global_declaration', n);
        else add(`ts_module_declaration:${(n.flags & typescript.NodeFlags.Namespace) !== 0 ? 'namespace' : 'module'}`, n);
        break;
      }
      case K.ImportType:
        // `typeof import("m")` is one node to TypeScript, a query of an
        // import type to us.
        if (n.isTypeOf) {
          add('ts_type_query', n);
          add('ts_import_type', n, true, typescript.skipTrivia(file.text, n.getStart(file) + 'typeof'.length));
        } else {
          add('ts_import_type', n);
        }
        break;
      case K.ImportEqualsDeclaration:
        add(`ts_import_equals_declaration:${n.isTypeOnly}`, n);
        break;
      case K.ExportAssignment:
        if (n.isExportEquals) add('ts_export_assignment', n);
        break;
      case K.ExpressionWithTypeArguments:
        // In a heritage clause it is ours too; as an expression it is an
        // instantiation.
        if (parent.kind !== K.HeritageClause) add('ts_instantiation_expression', n);
        break;
      default:
        if (KEYWORD_TYPES[n.kind] && typescript.isTypeNode(n)) add(KEYWORD_TYPES[n.kind], n);
        else if (TYPESCRIPT_SAME[n.kind]) add(TYPESCRIPT_SAME[n.kind], n);
        break;
    }
    typescript.forEachChild(n, visit);
  };
  visit(file);
  return facts;
}

const TYPESCRIPT_FILES = {
  ts: ['a.ts', typescript.ScriptKind.TS],
  tsx: ['a.tsx', typescript.ScriptKind.TSX],
  dts: ['a.d.ts', typescript.ScriptKind.TS],
};

/// TypeScript's facts of `code`, and its syntax errors. A module is one
/// whatever it holds: TypeScript otherwise takes a file without imports and
/// exports for a script, where a line break after `await` ends a name.
function typeScriptReading(code, language, module) {
  const [fileName, scriptKind] = TYPESCRIPT_FILES[language];
  const options = { languageVersion: typescript.ScriptTarget.Latest };
  if (module) options.setExternalModuleIndicator = (file) => { file.externalModuleIndicator = true; };
  const file = typescript.createSourceFile(fileName, code, options, true, scriptKind);
  const errors = file.parseDiagnostics.map((d) => typescript.flattenDiagnosticMessageText(d.messageText, ' '));
  return { facts: typeScriptFacts(file), errors };
}

// The facts TypeScript's tree gives as well.
const TYPESCRIPT_LABELS = new Set(['name', 'string', 'number', 'true', 'false', 'null', 'this', 'super', 'regexp',
  'template', 'quasi', 'sequence', 'binary', 'logical', 'assign', 'unary', 'update', 'conditional', 'await', 'yield',
  'call', 'new', 'member', 'tagged', 'meta', 'import()', 'function', 'arrow', 'class', 'method', 'objmethod', 'field',
  'static_block', 'decorator', 'block', 'var', 'case', 'for_of', 'directive', 'expression_statement', 'if_statement',
  'switch_statement', 'for_statement', 'for_in_statement', 'while_statement', 'do_while_statement', 'break_statement',
  'continue_statement', 'labeled_statement', 'with_statement', 'return_statement', 'throw_statement', 'try_statement',
  'catch_clause', 'debugger_statement', 'empty_statement', 'jsx_element', 'jsx_opening_element', 'jsx_closing_element',
  'jsx_fragment', 'jsx_opening_fragment', 'jsx_closing_fragment', 'jsx_namespaced_name', 'jsx_member_expression',
  'jsx_attribute', 'jsx_spread_attribute', 'jsx_expression_container', 'jsx_spread_child',
  ...Object.values(KEYWORD_TYPES), ...Object.values(TYPESCRIPT_SAME).filter((l) => l.startsWith('ts_')),
  'ts_null_keyword', 'ts_literal_type', 'ts_template_literal_type',
  'ts_tuple_type', 'ts_named_tuple_member', 'ts_union_type', 'ts_intersection_type', 'ts_type_operator',
  'ts_constructor_type', 'ts_type_predicate', 'ts_type_literal', 'ts_mapped_type', 'ts_type_parameter',
  'ts_property_signature', 'ts_method_signature', 'ts_index_signature', 'ts_enum_declaration', 'ts_module_declaration',
  'ts_global_declaration', 'ts_import_equals_declaration', 'ts_export_assignment', 'ts_instantiation_expression']);

/// Facts as TypeScript's tree can give them: only its labels; a name once
/// per place (a shorthand property is one name to it, a key and a value to
/// us); a declaration list by its start (its end is the statement's to us);
/// `import()` without its phase.
function typeScriptView(facts) {
  const out = [];
  const names = new Set();
  for (const fact of facts) {
    const label = fact.slice(0, fact.lastIndexOf('@'));
    const head = label === 'import()' || label.startsWith('import():') ? 'import()' : label.split(':')[0];
    if (!TYPESCRIPT_LABELS.has(head)) continue;
    if (head === 'name') names.add(fact);
    else if (head === 'var') out.push(fact.replace(/-\d+$/, ''));
    else if (head === 'import()') out.push(`import()${fact.slice(fact.lastIndexOf('@'))}`);
    else out.push(fact);
  }
  return [...out, ...names];
}

/// The first facts one list has and the other has not, or null.
function factDifference(ours, theirs) {
  const counts = new Map();
  for (const f of ours) counts.set(f, (counts.get(f) ?? 0) + 1);
  for (const f of theirs) counts.set(f, (counts.get(f) ?? 0) - 1);
  const onlyOurs = [];
  const onlyTheirs = [];
  for (const [f, c] of counts) {
    if (c > 0) onlyOurs.push(f);
    if (c < 0) onlyTheirs.push(f);
  }
  if (onlyOurs.length === 0 && onlyTheirs.length === 0) return null;
  return `ours only: ${onlyOurs.slice(0, 6).join(' ')}; the peer's only: ${onlyTheirs.slice(0, 6).join(' ')}`;
}

// The peer's early errors of names declared twice or never (see NAME_RULES
// in tree_mutation.js).
const NAME_RULES = new Set(['VarRedeclaration', 'DuplicateExport', 'DuplicateDefaultExport', 'ModuleExportUndefined',
  'PrivateNameRedeclaration', 'InvalidPrivateFieldResolution', 'DuplicateConstructor', 'DuplicateProto',
  'ModuleAttributesWithDuplicateKeys', 'ParamDupe']);

// ---------------------------------------------------------------------------
// Code that TypeScript's parser refuses or reads as another tree where our
// parser reads it by its rules without a diagnostic. On a tree holding one of
// these shapes TypeScript's verdict is not taken; our parser's reading of the
// print is still compared with the tree node by node (tree_mutation.js).

/// Why TypeScript's verdict is not taken on our parser's reading `result` of
/// the printed code, or null.
function typeScriptQuirk(result) {
  const nodes = result.nodes;
  const at = (i) => (i === null ? null : nodes[i]);
  for (const n of nodes) {
    const f = n.fields;
    switch (n.kind) {
      case 'export_named_declaration': {
        // TypeScript reads `export type as` as the start of an export list.
        const declaration = at(f.declaration);
        if (declaration !== null && declaration.kind === 'ts_type_alias_declaration' && !declaration.fields.declare &&
            at(declaration.fields.id).fields.name === 'as') {
          return 'export type as';
        }
        break;
      }
      case 'import_declaration':
        // Source phase imports are not in TypeScript's parser yet.
        if (f.has_phase && f.phase === 'source') return 'import source';
        break;
      case 'new_expression': {
        // TypeScript does not take `import.meta` as the start of a `new`
        // callee (`new import.meta.url()`).
        let callee = at(f.callee);
        while (callee.kind === 'member_expression') callee = at(callee.fields.object);
        if (callee.kind === 'meta_property' && at(callee.fields.meta).fields.name === 'import') return 'new import.meta';
        break;
      }
      case 'arrow_function':
        // TypeScript does not take `<in T>` as the start of an arrow.
        if (f.tparams !== null && at(f.tparams).fields.type_parameters.some((t) => at(t).fields.in)) return '<in T> on an arrow';
        break;
      default:
        break;
    }
  }
  return null;
}

/// Why @babel/parser's verdict is not taken on our parser's reading
/// `result`, or null: its JSX scanner reads a name one UTF-16 unit at a
/// time, and refuses a character outside the BMP, which JSX names may hold
/// as any name may (TypeScript reads them).
function babelQuirk(result) {
  for (const n of result.nodes) {
    if (n.kind === 'jsx_identifier' && /[\u{10000}-\u{10FFFF}]/u.test(n.fields.name))
      return 'a JSX name outside the BMP';
  }
  return null;
}

/// The peer's verdict on code our parser read as `result` (decode.js's
/// result): null when it reads the same tree, else { fault, detail }.
function judgePeer(code, word, result) {
  const facts = ourFacts(result);
  const sourceType = options.fieldOf(options.parseFields.sourceType, word);
  const language = LANGUAGES[options.fieldOf(options.parseFields.language, word)];
  if (language === 'js' || language === 'jsx') {
    if (babelQuirk(result) !== null) return null;
    const reading = babelReading(code, { module: sourceType === 1, commonjs: sourceType === 2, jsx: language === 'jsx' });
    if (reading.error !== undefined) return { fault: 'the peer refuses the code', detail: reading.error };
    const error = reading.errors.find((e) => !NAME_RULES.has(e.reasonCode));
    if (error !== undefined) return { fault: 'the peer reports', detail: `${error.reasonCode}: ${error.message}` };
    const d = factDifference(facts, reading.facts);
    return d === null ? null : { fault: 'the peer reads another tree', detail: d };
  }
  if (typeScriptQuirk(result) !== null) return null;
  const reading = typeScriptReading(code, language, sourceType === 1);
  if (reading.errors.length !== 0) return { fault: 'the peer reports', detail: reading.errors[0] };
  const d = factDifference(typeScriptView(facts), typeScriptView(reading.facts));
  return d === null ? null : { fault: 'the peer reads another tree', detail: d };
}

module.exports = {
  ourFacts,
  babelReading,
  typeScriptReading,
  typeScriptView,
  judgePeer,
  typeScriptQuirk,
  babelQuirk
};
