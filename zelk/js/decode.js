'use strict';
// Reads a tree buffer returned by "parse" into plain objects: the header,
// the nodes with their named fields, the extra list, the strings, comments,
// tokens and diagnostics (with line and column when the source is given);
// and, after the tree buffer of "analyze", the analysis section: scopes,
// symbols with their names and declarations, references, the module's
// import and export records and its flags, and the scope of every node.
// Used by the addon's tests, the demo and the benchmarks; not a public API.
const { kinds, enums } = require('./node_kinds.js');

const NODE_NONE = 0xffffffff;
const HEADER_BYTES = 36;
const NODE_BYTES = 48;
const COMMENT_BYTES = 24;
const TOKEN_BYTES = 16;

const ANALYSIS_HEADER_BYTES = 32;
const SCOPE_BYTES = 20;
const SYMBOL_BYTES = 24;
const REFERENCE_BYTES = 24;
const IMPORT_BYTES = 32;
const EXPORT_BYTES = 40;

const SCOPE_KINDS = ['global_scope', 'module_scope', 'function_scope', 'block_scope', 'class_scope',
  'static_block_scope', 'name_scope', 'namespace_scope', 'function_body_scope'];
// SymbolFlags, bit by bit from bit 0.
const SYMBOL_FLAGS = ['var', 'lexical', 'function', 'class', 'enum', 'const_enum', 'value_namespace', 'interface',
  'type_alias', 'type_parameter', 'namespace', 'import', 'type_import', 'const', 'ambient', 'parameter',
  'catch_parameter', 'exported', 'default_export', 'enum_member'];
const REFERENCE_MEANINGS = ['value', 'type', 'namespace', 'value_in_type', 'any'];
const IMPORT_KINDS = ['binding_import', 'namespace_import', 'side_effect_import', 'import_equals', 'dynamic_import',
  'require_call', 'ambient_module'];
const EXPORT_KINDS = ['local_export', 'reexport', 'namespace_reexport', 'star_reexport', 'export_assignment',
  'namespace_export'];
// Which records carry which texts; the others hold (0, 0).
const IMPORT_HAS_IMPORTED = new Set(['binding_import']);
const EXPORT_HAS_EXPORTED = new Set(['local_export', 'reexport', 'namespace_reexport', 'namespace_export']);
const EXPORT_HAS_SPECIFIER = new Set(['reexport', 'namespace_reexport', 'star_reexport']);

// A text may start with U+FEFF ("\uFEFF"): it is part of the value, not a
// byte order mark to drop.
const utf8 = new TextDecoder('utf-8', { ignoreBOM: true });

// Pool texts are UTF-8, except that a lone surrogate made by an escape
// ("\uD800", JSX "&#xD83D;") is kept as the three bytes its code point would
// take (ED A0-BF 80-BF). A UTF-8 decoder turns those into U+FFFD: read them
// back as the UTF-16 unit the JavaScript engine gives for the same literal.
// 0xED never continues a sequence, so every one found starts a character.
function decodeText(bytes) {
  let out = '';
  let from = 0;
  for (let i = bytes.indexOf(0xed); i !== -1 && i + 2 < bytes.length; i = bytes.indexOf(0xed, i + 1)) {
    const b1 = bytes[i + 1];
    const b2 = bytes[i + 2];
    if (b1 < 0xa0 || b1 > 0xbf || (b2 & 0xc0) !== 0x80) continue;
    out += utf8.decode(bytes.subarray(from, i)) + String.fromCharCode(0xd000 | ((b1 & 0x3f) << 6) | (b2 & 0x3f));
    from = i + 3;
    i += 2;
  }
  return from === 0 ? utf8.decode(bytes) : out + utf8.decode(bytes.subarray(from));
}

function readHeader(view) {
  const w = (i) => view.getUint32(4 * i, true);
  const flags = w(8);
  return {
    nodeCount: w(0),
    extraCount: w(1),
    stringBytes: w(2),
    sourceLength: w(3),
    commentCount: w(4),
    tokenCount: w(5),
    diagnosticCount: w(6),
    root: w(7),
    flags,
    isTypeScript: (flags & 1) !== 0,
    commentsAttached: (flags & 2) !== 0,
    hasComments: (flags & 4) !== 0,
    hasAnalysis: (flags & 8) !== 0,
  };
}

// Byte offsets of every section, from the header.
function sectionOffsets(h) {
  const nodes = HEADER_BYTES;
  const extra = nodes + NODE_BYTES * h.nodeCount;
  const strings = extra + 4 * h.extraCount;
  const comments = strings + ((h.stringBytes + 3) & ~3);
  const tokens = comments + COMMENT_BYTES * h.commentCount;
  const diagnostics = tokens + TOKEN_BYTES * h.tokenCount;
  return { nodes, extra, strings, comments, tokens, diagnostics };
}

// 1-based line and column of a UTF-16 position; CRLF, CR, LF, U+2028 and
// U+2029 end lines.
function lineIndex(source) {
  const starts = [0];
  for (let i = 0; i < source.length; i++) {
    const c = source.charCodeAt(i);
    if (c === 10 || c === 0x2028 || c === 0x2029) starts.push(i + 1);
    else if (c === 13) {
      if (source.charCodeAt(i + 1) === 10) i++;
      starts.push(i + 1);
    }
  }
  return (pos) => {
    let lo = 0;
    let hi = starts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (starts[mid] <= pos) lo = mid;
      else hi = mid - 1;
    }
    return { line: lo + 1, column: pos - starts[lo] + 1 };
  };
}

// `count` diagnostics from byte `offset`, with line and column when the
// source is given; `end` is the offset after the last one.
function readDiagnostics(view, offset, count, source) {
  const bytes = new Uint8Array(view.buffer);
  const u32 = (at) => view.getUint32(at, true);
  const where = source === undefined ? null : lineIndex(source);
  const diagnostics = [];
  let o = offset;
  const str = () => {
    const n = u32(o);
    const s = utf8.decode(bytes.subarray(o + 4, o + 4 + n));
    o += 4 + n;
    return s;
  };
  for (let i = 0; i < count; i++) {
    const d = { severity: bytes[o], start: u32(o + 1), end: u32(o + 5) };
    o += 9;
    d.message = str();
    const hasHint = bytes[o++] === 1;
    d.hint = hasHint ? str() : null;
    const labelCount = u32(o);
    o += 4;
    d.labels = [];
    for (let l = 0; l < labelCount; l++) {
      const label = { start: u32(o), end: u32(o + 4) };
      o += 8;
      label.text = str();
      d.labels.push(label);
    }
    if (where) Object.assign(d, where(d.start));
    diagnostics.push(d);
  }
  return { diagnostics, end: o };
}

const index = (v) => (v === NODE_NONE ? -1 : v);
const flagNames = (value, names) => names.filter((_, bit) => ((value >>> bit) & 1) === 1);

// The analysis section from byte `offset` (the end of the tree part); `text`
// resolves a string reference. `end` is the offset after the node scopes.
function readAnalysis(view, offset, text) {
  const u32 = (at) => view.getUint32(at, true);
  let o = (offset + 3) & ~3;
  const w = (i) => u32(o + 4 * i);
  const counts = {
    scopes: w(0), symbols: w(1), references: w(2), declarations: w(3),
    imports: w(4), exports: w(5), nodeScopes: w(6),
  };
  const flags = w(7);
  const moduleFlags = {
    value: flags,
    usesRequire: (flags & 1) !== 0,
    usesModule: (flags & 2) !== 0,
    usesExports: (flags & 4) !== 0,
    usesImportMeta: (flags & 8) !== 0,
  };
  o += ANALYSIS_HEADER_BYTES;

  const scopes = [];
  for (let i = 0; i < counts.scopes; i++, o += SCOPE_BYTES) {
    const kind = u32(o + 12);
    scopes.push({
      index: i, node: u32(o), parent: index(u32(o + 4)), varScope: u32(o + 8),
      kind: SCOPE_KINDS[kind & 0xff] ?? `kind ${kind & 0xff}`, strict: ((kind >> 8) & 1) === 1,
      mergeNext: index(u32(o + 16)),
    });
  }
  const symbols = [];
  for (let i = 0; i < counts.symbols; i++, o += SYMBOL_BYTES) {
    const symbolFlags = u32(o + 8);
    symbols.push({
      index: i, name: text(u32(o), u32(o + 4)), flags: symbolFlags, flagNames: flagNames(symbolFlags, SYMBOL_FLAGS),
      scope: u32(o + 12), firstDeclaration: u32(o + 16), declarationCount: u32(o + 20),
    });
  }
  const declarations = [];
  for (let i = 0; i < counts.declarations; i++, o += 4) declarations.push(u32(o));
  for (const s of symbols) s.declarations = declarations.slice(s.firstDeclaration, s.firstDeclaration + s.declarationCount);

  const references = [];
  for (let i = 0; i < counts.references; i++, o += REFERENCE_BYTES) {
    const f = u32(o + 16);
    references.push({
      index: i, name: text(u32(o), u32(o + 4)), scope: u32(o + 8), node: u32(o + 12), flags: f,
      isWrite: (f & 1) !== 0, meaning: REFERENCE_MEANINGS[(f >> 1) & 7] ?? `meaning ${(f >> 1) & 7}`,
      typePosition: (f & 0x10) !== 0, resolved: index(u32(o + 20)),
    });
  }
  const imports = [];
  for (let i = 0; i < counts.imports; i++, o += IMPORT_BYTES) {
    const f = u32(o + 4);
    const kind = IMPORT_KINDS[f & 7] ?? `kind ${f & 7}`;
    imports.push({
      kind, typeOnly: (f & 8) !== 0, phase: (f & 16) !== 0 ? enums.ImportPhase[(f >> 5) & 1] : null,
      localSymbol: index(u32(o)),
      imported: IMPORT_HAS_IMPORTED.has(kind) ? text(u32(o + 8), u32(o + 12)) : null,
      specifier: text(u32(o + 16), u32(o + 20)),
      node: u32(o + 24), bodyScope: index(u32(o + 28)),
    });
  }
  const exports = [];
  for (let i = 0; i < counts.exports; i++, o += EXPORT_BYTES) {
    const f = u32(o);
    const kind = EXPORT_KINDS[f & 7] ?? `kind ${f & 7}`;
    exports.push({
      kind, typeOnly: (f & 8) !== 0,
      exported: EXPORT_HAS_EXPORTED.has(kind) ? text(u32(o + 4), u32(o + 8)) : null,
      localSymbol: index(u32(o + 12)),
      local: kind === 'reexport' ? text(u32(o + 16), u32(o + 20)) : null,
      specifier: EXPORT_HAS_SPECIFIER.has(kind) ? text(u32(o + 24), u32(o + 28)) : null,
      node: u32(o + 32),
    });
  }
  const nodeScopes = new Uint32Array(view.buffer.slice(o, o + 4 * counts.nodeScopes));
  o += 4 * counts.nodeScopes;
  return { analysis: { counts, moduleFlags, scopes, symbols, references, imports, exports, nodeScopes }, end: o };
}

/**
 * Decodes `buffer` (the ArrayBuffer from "parse" or "analyze"). `source` is the string
 * that was parsed: with it, texts that point into the source are resolved
 * and diagnostics get line and column.
 */
function decode(buffer, source) {
  const view = new DataView(buffer);
  const bytes = new Uint8Array(buffer);
  const header = readHeader(view);
  const at = sectionOffsets(header);
  const u32 = (offset) => view.getUint32(offset, true);

  const extra = new Uint32Array(buffer.slice(at.extra, at.strings));
  const stringBytes = bytes.subarray(at.strings, at.strings + header.stringBytes);
  const text = (start, end) => {
    if (start < header.sourceLength) return source === undefined ? undefined : source.slice(start, end);
    return decodeText(stringBytes.subarray(start - header.sourceLength, end - header.sourceLength));
  };
  const child = (i) => (i === NODE_NONE ? null : i);

  const nodes = [];
  for (let i = 0; i < header.nodeCount; i++) {
    const o = at.nodes + NODE_BYTES * i;
    const kindId = bytes[o];
    const kind = kinds[kindId];
    const flags = view.getUint16(o + 2, true);
    const words = [];
    for (let w = 0; w < 9; w++) words.push(u32(o + 4 + 4 * w));
    const fields = {};
    const node = { index: i, kind: kind ? kind.name : `kind ${kindId}`, start: u32(o + 40), end: u32(o + 44), flags, words, fields };
    for (const [form, word, name] of kind ? kind.fields : []) {
      if (form === 'list') {
        const list = [];
        for (let k = 0; k < words[word + 1]; k++) list.push(child(extra[words[word] + k]));
        fields[name] = list;
      } else if (form === 'text') {
        fields[name] = text(words[word], words[word + 1]);
      } else {
        fields[name] = child(words[word]);
      }
    }
    for (const [form, name, bit, width, type] of kind ? kind.flags : []) {
      const value = (flags >> bit) & ((1 << width) - 1);
      fields[name] = form === 'flag' ? value === 1 : form === 'enum' ? enums[type][value] : value;
    }
    nodes.push(node);
  }

  const comments = [];
  for (let i = 0; i < header.commentCount; i++) {
    const o = at.comments + COMMENT_BYTES * i;
    const f = bytes[o];
    comments.push({
      kind: (f & 1) === 0 ? 'line' : 'block',
      placement: ['leading', 'trailing', 'dangling', 'unknown'][(f >> 1) & 3],
      sameLine: (f & 8) !== 0,
      node: view.getInt32(o + 4, true),
      text: text(u32(o + 8), u32(o + 12)),
      start: u32(o + 16),
      end: u32(o + 20),
    });
  }

  const tokens = [];
  for (let i = 0; i < header.tokenCount; i++) {
    const o = at.tokens + TOKEN_BYTES * i;
    tokens.push({ start: u32(o), end: u32(o + 4), kind: u32(o + 8), flags: bytes[o + 12] });
  }

  const { diagnostics, end } = readDiagnostics(view, at.diagnostics, header.diagnosticCount, source);
  const result = { header, nodes, extra, strings: decodeText(stringBytes), comments, tokens, diagnostics, byteLength: end };
  if (header.hasAnalysis) {
    const { analysis, end: analysisEnd } = readAnalysis(view, end, text);
    result.analysis = analysis;
    result.byteLength = analysisEnd;
  }
  return result;
}

/**
 * Decodes the ArrayBuffer from "printSource": the printed code, the
 * source-map "mappings" text ("" when not asked for) and the diagnostics,
 * the parse's first (with line and column when the source is given).
 */
function decodePrintResult(buffer, source) {
  const view = new DataView(buffer);
  const bytes = new Uint8Array(buffer);
  const codeLength = view.getUint32(0, true);
  const mappingsLength = view.getUint32(4, true);
  const diagnosticCount = view.getUint32(8, true);
  const mappingsStart = 12 + codeLength;
  const code = utf8.decode(bytes.subarray(12, mappingsStart));
  const mappings = utf8.decode(bytes.subarray(mappingsStart, mappingsStart + mappingsLength));
  const padded = (mappingsStart + mappingsLength + 3) & ~3;
  const { diagnostics, end } = readDiagnostics(view, padded, diagnosticCount, source);
  return { code, mappings, diagnostics, byteLength: end };
}

module.exports = {
  decode, decodeText, decodePrintResult, readHeader, sectionOffsets, lineIndex, kinds, enums, NODE_NONE,
  SCOPE_KINDS, SYMBOL_FLAGS, IMPORT_KINDS, EXPORT_KINDS,
};
