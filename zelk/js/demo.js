'use strict';
// Parses and analyzes files through the addon and prints a short summary of
// each result: the tree, then the scopes, the free names and what the module
// imports and exports; then hands the tree back as typed arrays, with one
// name renamed, and prints it minified.
//   node zelk/js/demo.js examples/hello.js examples/shapes.ts
const fs = require('node:fs');
const path = require('node:path');
const { decode, decodePrintResult } = require('./decode.js');
const { toInput } = require('./encode.js');
const { kinds } = require('./node_kinds.js');

const zelk = require(process.env.ZELK_ADDON || path.join(__dirname, '..', '..', 'build', 'libzelk.node'));
const { parseWord, printWord } = require('./options.js');
const { layouts } = require('./wire_format.js');

const LANGUAGES = { '.js': 'js', '.mjs': 'js', '.cjs': 'js', '.ts': 'ts', '.mts': 'ts', '.cts': 'ts', '.jsx': 'jsx', '.tsx': 'tsx' };

function optionsFor(file) {
  const language = file.endsWith('.d.ts') ? 'dts' : LANGUAGES[path.extname(file)] ?? 'js';
  return parseWord({ sourceType: 'module', language, attachComments: true, collectTokens: true });
}

function describeImport(i, symbols) {
  const local = i.localSymbol >= 0 ? symbols[i.localSymbol].name : null;
  const what = {
    binding_import: `${i.imported === local ? local : `${i.imported} as ${local}`}`,
    namespace_import: `* as ${local}`,
    import_equals: `${local} =`,
    ambient_module: 'declare module',
  }[i.kind] ?? i.kind.replace('_', ' ');
  return `${i.typeOnly ? 'type ' : ''}${what} from ${JSON.stringify(i.specifier)}`;
}

function describeExport(e) {
  const name = e.exported ?? '*';
  const from = e.specifier === null ? '' : ` from ${JSON.stringify(e.specifier)}`;
  const local = e.local !== null && e.local !== e.exported ? `${e.local} as ` : '';
  return `${e.typeOnly ? 'type ' : ''}${e.kind === 'export_assignment' ? 'export =' : local + name}${from}`;
}

// The nodes the root reaches. The store also holds nodes that nothing
// references (the collapse of parentheses leaves the ones under them), which
// a count of the tree leaves out. Children come before their parents, so one
// walk down from the root marks them all.
function reachableNodes(nodes, root) {
  const fieldsOf = new Map(kinds.map((k) => [k.name, k.fields]));
  const reached = new Uint8Array(nodes.length);
  reached[root] = 1;
  for (let i = root; i >= 0; i--) {
    if (!reached[i]) continue;
    const node = nodes[i];
    for (const [form, , name] of fieldsOf.get(node.kind) ?? []) {
      const value = node.fields[name];
      if (form === 'list') {
        for (const c of value) if (c !== null) reached[c] = 1;
      } else if (form !== 'text' && value !== null) {
        reached[value] = 1;
      }
    }
  }
  return nodes.filter((n) => reached[n.index]);
}

function summarizeAnalysis(file, source) {
  const started = process.hrtime.bigint();
  const buffer = zelk.analyze(source, optionsFor(file));
  const micros = Number(process.hrtime.bigint() - started) / 1000;
  const { scopes, symbols, references, imports, exports, moduleFlags } = decode(buffer, source).analysis;
  const free = [...new Set(references.filter((r) => r.resolved === -1).map((r) => r.name))];
  console.log(`  analyze: ${scopes.length} scopes, ${symbols.length} symbols, ${references.length} references ` +
    `in ${micros.toFixed(0)} µs; free names: ${free.join(', ') || 'none'}`);
  console.log(`  imports: ${imports.map((i) => describeImport(i, symbols)).join('; ') || 'none'}`);
  console.log(`  exports: ${exports.map(describeExport).join('; ') || 'none'}`);
  const uses = Object.entries({ require: 'usesRequire', module: 'usesModule', exports: 'usesExports', 'import.meta': 'usesImportMeta' })
    .filter(([, flag]) => moduleFlags[flag]).map(([name]) => name);
  if (uses.length > 0) console.log(`  uses ${uses.join(', ')}`);
  return { symbols, references };
}

function summarize(file) {
  const source = fs.readFileSync(file, 'utf8');
  const started = process.hrtime.bigint();
  const buffer = zelk.parse(source, optionsFor(file));
  const micros = Number(process.hrtime.bigint() - started) / 1000;
  const { header, nodes, comments, tokens, diagnostics } = decode(buffer, source);

  const tree = reachableNodes(nodes, header.root);
  const counts = new Map();
  for (const n of tree) counts.set(n.kind, (counts.get(n.kind) ?? 0) + 1);
  const common = [...counts].sort((a, b) => b[1] - a[1]).slice(0, 5).map(([k, c]) => `${k} ${c}`);
  const root = nodes[header.root];

  console.log(`${file}: ${source.length} characters, ${buffer.byteLength} bytes of result in ${micros.toFixed(0)} µs`);
  console.log(`  ${tree.length} nodes (${common.join(', ')}), ${root.fields.statements.length} top-level statements`);
  if (root.fields.has_hashbang) console.log(`  hashbang: ${JSON.stringify(root.fields.hashbang)}`);
  console.log(`  ${comments.length} comments (${comments.filter((c) => c.node >= 0).length} attached), ${tokens.length} tokens`);
  if (diagnostics.length === 0) {
    console.log('  no diagnostics');
  } else {
    console.log(`  ${diagnostics.length} diagnostic${diagnostics.length === 1 ? '' : 's'}:`);
    for (const d of diagnostics.slice(0, 3)) {
      console.log(`    ${file}:${d.line}:${d.column}: ${d.message}${d.hint ? ` (${d.hint})` : ''}`);
    }
  }
  const analysis = summarizeAnalysis(file, source);
  summarizePrintTree(buffer, source, analysis, optionsFor(file));
}

// The way back: the tree as four typed arrays, with the first symbol that
// has references renamed at its declarations and every reference the
// analysis resolved to it, printed minified by "printTree".
function summarizePrintTree(buffer, source, analysis, word) {
  const input = toInput(buffer, source);
  const symbol = analysis.symbols.find((s) => analysis.references.some((r) => r.resolved === s.index));
  if (symbol !== undefined) {
    const renamed = `${symbol.name}Renamed`;
    const strings = new Uint16Array(input.strings.length + renamed.length);
    strings.set(input.strings);
    for (let i = 0; i < renamed.length; i++) strings[input.strings.length + i] = renamed.charCodeAt(i);
    const names = [...symbol.declarations, ...analysis.references.filter((r) => r.resolved === symbol.index).map((r) => r.node)];
    for (const node of names) {
      // Words 0-1 of an identifier hold its name's range of `strings`.
      const first = (node * layouts.node.bytes + layouts.node.fields.words) / 4;
      input.nodes[first] = input.strings.length;
      input.nodes[first + 1] = strings.length;
    }
    input.strings = strings;
  }
  const { code } = decodePrintResult(zelk.printTree(input.nodes, input.extra, input.comments, input.strings, source, word, printWord({ minifyWhitespace: true })), source);
  const what = symbol === undefined ? '' : ` with ${symbol.name} renamed everywhere`;
  const shown = (code.length > 100 ? `${code.slice(0, 100)}...` : code).replace(/\n/g, '\\n');
  console.log(`  printTree${what}: ${shown}`);
}

for (const file of process.argv.slice(2)) summarize(file);
