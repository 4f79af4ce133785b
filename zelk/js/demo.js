'use strict';
// Parses files through the addon and prints a short summary of each result:
//   node zelk/js/demo.js examples/hello.js examples/shapes.ts
const fs = require('node:fs');
const path = require('node:path');
const { decode } = require('./decode.js');

const zelk = require(process.env.ZELK_ADDON || path.join(__dirname, '..', '..', 'build', 'libzelk.node'));

const LANGUAGES = { '.js': 0, '.mjs': 0, '.cjs': 0, '.ts': 1, '.mts': 1, '.cts': 1, '.jsx': 2, '.tsx': 3 };
const MODULE = 1;
const ATTACH_COMMENTS = 1 << 7;
const COLLECT_TOKENS = 1 << 8;

function optionsFor(file) {
  const language = file.endsWith('.d.ts') ? 4 : LANGUAGES[path.extname(file)] ?? 0;
  return MODULE | (language << 2) | ATTACH_COMMENTS | COLLECT_TOKENS;
}

function summarize(file) {
  const source = fs.readFileSync(file, 'utf8');
  const started = process.hrtime.bigint();
  const buffer = zelk.parse(source, optionsFor(file));
  const micros = Number(process.hrtime.bigint() - started) / 1000;
  const { header, nodes, comments, tokens, diagnostics } = decode(buffer, source);

  const counts = new Map();
  for (const n of nodes) counts.set(n.kind, (counts.get(n.kind) ?? 0) + 1);
  const common = [...counts].sort((a, b) => b[1] - a[1]).slice(0, 5).map(([k, c]) => `${k} ${c}`);
  const root = nodes[header.root];

  console.log(`${file}: ${source.length} characters, ${buffer.byteLength} bytes of result in ${micros.toFixed(0)} µs`);
  console.log(`  ${header.nodeCount} nodes (${common.join(', ')}), ${root.fields.statements.length} top-level statements`);
  if (root.fields.has_hashbang) console.log(`  hashbang: ${JSON.stringify(root.fields.hashbang)}`);
  console.log(`  ${comments.length} comments (${comments.filter((c) => c.node >= 0).length} attached), ${tokens.length} tokens`);
  if (diagnostics.length === 0) {
    console.log('  no diagnostics');
    return;
  }
  console.log(`  ${diagnostics.length} diagnostic${diagnostics.length === 1 ? '' : 's'}:`);
  for (const d of diagnostics.slice(0, 3)) {
    console.log(`    ${file}:${d.line}:${d.column}: ${d.message}${d.hint ? ` (${d.hint})` : ''}`);
  }
}

for (const file of process.argv.slice(2)) summarize(file);
