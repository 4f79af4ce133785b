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
// Every record's size and its fields' byte offsets, named as in
// zelk/transfer/transfer_format.h; the print result's header has no struct
// there (decode.test.js holds them all to the build).
const LAYOUT = {
  header: { bytes: 36, fields: { node_count: 0, extra_count: 4, string_bytes: 8, utf16_length: 12, comment_count: 16,
    token_count: 20, diagnostic_count: 24, root: 28, flags: 32 } },
  node: { bytes: 48, fields: { kind: 0, flags: 2, words: 4, start: 40, end: 44 } },
  comment: { bytes: 24, fields: { flags: 0, node: 4, text_start: 8, text_end: 12, start: 16, end: 20 } },
  token: { bytes: 16, fields: { start: 0, end: 4, kind: 8, flags: 12 } },
  analysis_header: { bytes: 32, fields: { scope_count: 0, symbol_count: 4, reference_count: 8, declaration_count: 12,
    import_count: 16, export_count: 20, node_scope_count: 24, module_flags: 28 } },
  scope: { bytes: 20, fields: { node: 0, parent: 4, var_scope: 8, kind: 12, merge_next: 16 } },
  symbol: { bytes: 24, fields: { name_start: 0, name_end: 4, flags: 8, scope: 12, first_declaration: 16,
    declaration_count: 20 } },
  reference: { bytes: 24, fields: { name_start: 0, name_end: 4, scope: 8, node: 12, flags: 16, resolved: 20 } },
  import: { bytes: 32, fields: { local_symbol: 0, flags: 4, imported_start: 8, imported_end: 12, specifier_start: 16,
    specifier_end: 20, node: 24, body_scope: 28 } },
  export: { bytes: 40, fields: { flags: 0, exported_start: 4, exported_end: 8, local_symbol: 12, local_start: 16,
    local_end: 20, specifier_start: 24, specifier_end: 28, node: 32 } },
  print_header: { bytes: 12, fields: { code_bytes: 0, mappings_bytes: 4, diagnostic_count: 8 } },
};
// Flag bits of the analysis records and the module flags, named as there.
const BITS = {
  reference_is_write: 0x1, reference_meaning_mask: 0xe, reference_type_position: 0x10, record_kind_mask: 7,
  record_type_only: 0x8, import_has_phase: 0x10, import_phase_shift: 5, uses_require: 0x1, uses_module: 0x2,
  uses_exports: 0x4, uses_import_meta: 0x8,
};
const HEADER_BYTES = LAYOUT.header.bytes;
const NODE_BYTES = LAYOUT.node.bytes;
const COMMENT_BYTES = LAYOUT.comment.bytes;
const TOKEN_BYTES = LAYOUT.token.bytes;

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
  const F = LAYOUT.header.fields;
  const w = (field) => view.getUint32(field, true);
  const flags = w(F.flags);
  return {
    nodeCount: w(F.node_count),
    extraCount: w(F.extra_count),
    stringBytes: w(F.string_bytes),
    sourceLength: w(F.utf16_length),
    commentCount: w(F.comment_count),
    tokenCount: w(F.token_count),
    diagnosticCount: w(F.diagnostic_count),
    root: w(F.root),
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
  const H = LAYOUT.analysis_header.fields;
  const counts = {
    scopes: u32(o + H.scope_count), symbols: u32(o + H.symbol_count), references: u32(o + H.reference_count),
    declarations: u32(o + H.declaration_count), imports: u32(o + H.import_count), exports: u32(o + H.export_count),
    nodeScopes: u32(o + H.node_scope_count),
  };
  const flags = u32(o + H.module_flags);
  const moduleFlags = {
    value: flags,
    usesRequire: (flags & BITS.uses_require) !== 0,
    usesModule: (flags & BITS.uses_module) !== 0,
    usesExports: (flags & BITS.uses_exports) !== 0,
    usesImportMeta: (flags & BITS.uses_import_meta) !== 0,
  };
  o += LAYOUT.analysis_header.bytes;

  const scopes = [];
  const S = LAYOUT.scope.fields;
  for (let i = 0; i < counts.scopes; i++, o += LAYOUT.scope.bytes) {
    const kind = u32(o + S.kind);
    scopes.push({
      index: i, node: u32(o + S.node), parent: index(u32(o + S.parent)), varScope: u32(o + S.var_scope),
      kind: SCOPE_KINDS[kind & 0xff] ?? `kind ${kind & 0xff}`, strict: ((kind >> 8) & 1) === 1,
      mergeNext: index(u32(o + S.merge_next)),
    });
  }
  const symbols = [];
  const Y = LAYOUT.symbol.fields;
  for (let i = 0; i < counts.symbols; i++, o += LAYOUT.symbol.bytes) {
    const symbolFlags = u32(o + Y.flags);
    symbols.push({
      index: i, name: text(u32(o + Y.name_start), u32(o + Y.name_end)), flags: symbolFlags,
      flagNames: flagNames(symbolFlags, SYMBOL_FLAGS), scope: u32(o + Y.scope),
      firstDeclaration: u32(o + Y.first_declaration), declarationCount: u32(o + Y.declaration_count),
    });
  }
  const declarations = [];
  for (let i = 0; i < counts.declarations; i++, o += 4) declarations.push(u32(o));
  for (const s of symbols) s.declarations = declarations.slice(s.firstDeclaration, s.firstDeclaration + s.declarationCount);

  const references = [];
  const R = LAYOUT.reference.fields;
  for (let i = 0; i < counts.references; i++, o += LAYOUT.reference.bytes) {
    const f = u32(o + R.flags);
    references.push({
      index: i, name: text(u32(o + R.name_start), u32(o + R.name_end)), scope: u32(o + R.scope),
      node: u32(o + R.node), flags: f, isWrite: (f & BITS.reference_is_write) !== 0,
      meaning: REFERENCE_MEANINGS[(f & BITS.reference_meaning_mask) >> 1] ?? `meaning ${(f & BITS.reference_meaning_mask) >> 1}`,
      typePosition: (f & BITS.reference_type_position) !== 0, resolved: index(u32(o + R.resolved)),
    });
  }
  const imports = [];
  const I = LAYOUT.import.fields;
  for (let i = 0; i < counts.imports; i++, o += LAYOUT.import.bytes) {
    const f = u32(o + I.flags);
    const kind = IMPORT_KINDS[f & BITS.record_kind_mask] ?? `kind ${f & BITS.record_kind_mask}`;
    imports.push({
      kind, typeOnly: (f & BITS.record_type_only) !== 0,
      phase: (f & BITS.import_has_phase) !== 0 ? enums.ImportPhase[(f >> BITS.import_phase_shift) & 1] : null,
      localSymbol: index(u32(o + I.local_symbol)),
      imported: IMPORT_HAS_IMPORTED.has(kind) ? text(u32(o + I.imported_start), u32(o + I.imported_end)) : null,
      specifier: text(u32(o + I.specifier_start), u32(o + I.specifier_end)),
      node: u32(o + I.node), bodyScope: index(u32(o + I.body_scope)),
    });
  }
  const exports = [];
  const E = LAYOUT.export.fields;
  for (let i = 0; i < counts.exports; i++, o += LAYOUT.export.bytes) {
    const f = u32(o + E.flags);
    const kind = EXPORT_KINDS[f & BITS.record_kind_mask] ?? `kind ${f & BITS.record_kind_mask}`;
    exports.push({
      kind, typeOnly: (f & BITS.record_type_only) !== 0,
      exported: EXPORT_HAS_EXPORTED.has(kind) ? text(u32(o + E.exported_start), u32(o + E.exported_end)) : null,
      localSymbol: index(u32(o + E.local_symbol)),
      local: kind === 'reexport' ? text(u32(o + E.local_start), u32(o + E.local_end)) : null,
      specifier: EXPORT_HAS_SPECIFIER.has(kind) ? text(u32(o + E.specifier_start), u32(o + E.specifier_end)) : null,
      node: u32(o + E.node),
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
    const N = LAYOUT.node.fields;
    const kindId = bytes[o + N.kind];
    const kind = kinds[kindId];
    const flags = view.getUint16(o + N.flags, true);
    const words = [];
    for (let w = 0; w < 9; w++) words.push(u32(o + N.words + 4 * w));
    const fields = {};
    const node = { index: i, kind: kind ? kind.name : `kind ${kindId}`, start: u32(o + N.start), end: u32(o + N.end), flags, words, fields };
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
    const C = LAYOUT.comment.fields;
    const f = bytes[o + C.flags];
    comments.push({
      kind: (f & 1) === 0 ? 'line' : 'block',
      placement: ['leading', 'trailing', 'dangling', 'unknown'][(f >> 1) & 3],
      sameLine: (f & 8) !== 0,
      node: view.getInt32(o + C.node, true),
      text: text(u32(o + C.text_start), u32(o + C.text_end)),
      start: u32(o + C.start),
      end: u32(o + C.end),
    });
  }

  const tokens = [];
  for (let i = 0; i < header.tokenCount; i++) {
    const o = at.tokens + TOKEN_BYTES * i;
    const T = LAYOUT.token.fields;
    tokens.push({ start: u32(o + T.start), end: u32(o + T.end), kind: u32(o + T.kind), flags: bytes[o + T.flags] });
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
  const P = LAYOUT.print_header.fields;
  const codeStart = LAYOUT.print_header.bytes;
  const codeLength = view.getUint32(P.code_bytes, true);
  const mappingsLength = view.getUint32(P.mappings_bytes, true);
  const diagnosticCount = view.getUint32(P.diagnostic_count, true);
  const mappingsStart = codeStart + codeLength;
  const code = utf8.decode(bytes.subarray(codeStart, mappingsStart));
  const mappings = utf8.decode(bytes.subarray(mappingsStart, mappingsStart + mappingsLength));
  const padded = (mappingsStart + mappingsLength + 3) & ~3;
  const { diagnostics, end } = readDiagnostics(view, padded, diagnosticCount, source);
  return { code, mappings, diagnostics, byteLength: end };
}

module.exports = {
  decode, decodeText, decodePrintResult, readHeader, sectionOffsets, lineIndex, kinds, enums, NODE_NONE,
  SCOPE_KINDS, SYMBOL_FLAGS, REFERENCE_MEANINGS, IMPORT_KINDS, EXPORT_KINDS, LAYOUT, BITS,
};
