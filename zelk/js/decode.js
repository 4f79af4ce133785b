'use strict';
// Reads a tree buffer returned by "parse" into plain objects: the header,
// the nodes with their named fields, the extra list, the strings, comments,
// tokens and diagnostics (with line and column when the source is given);
// and, after the tree buffer of "analyze", the analysis section: scopes,
// symbols with their names and declarations, references, the module's
// import and export records and its flags, and the scope of every node.
// Used by the addon's tests, the demo and the benchmarks; not a public API.
const { kinds, enums } = require('./node_kinds.js');
const { layouts: LAYOUT, bits: BITS, values, bitsOf } = require('./wire_format.js');

const NODE_NONE = 0xffffffff;
const HEADER_BYTES = LAYOUT.header.bytes;
const NODE_BYTES = LAYOUT.node.bytes;
const COMMENT_BYTES = LAYOUT.comment.bytes;
const TOKEN_BYTES = LAYOUT.token.bytes;
const U32 = 4;  // an extra entry, a payload word, a declaration or node scope
const PAYLOAD_WORDS = (LAYOUT.node.fields.start - LAYOUT.node.fields.words) / U32;

const SCOPE_KINDS = values.scope_kind;
// SymbolFlags, bit by bit from bit 0.
const SYMBOL_FLAGS = [];
for (const [name, { firstBit }] of Object.entries(BITS.symbol_flags)) SYMBOL_FLAGS[firstBit] = name;
const REFERENCE_MEANINGS = values.reference_meaning;
const IMPORT_KINDS = values.import_kind;
const EXPORT_KINDS = values.export_kind;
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
    isTypeScript: bitsOf(BITS.transfer_flags.is_typescript, flags) === 1,
    commentsAttached: bitsOf(BITS.transfer_flags.comments_attached, flags) === 1,
    hasComments: bitsOf(BITS.transfer_flags.has_comments, flags) === 1,
    hasAnalysis: bitsOf(BITS.transfer_flags.has_analysis, flags) === 1,
  };
}

// Byte offsets of every section, from the header.
function sectionOffsets(h) {
  const nodes = HEADER_BYTES;
  const extra = nodes + NODE_BYTES * h.nodeCount;
  const strings = extra + U32 * h.extraCount;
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
  const where = source === undefined ? null : lineIndex(source);
  const diagnostics = [];
  // A diagnostic is packed field after field, without alignment.
  let o = offset;
  const u8 = () => bytes[o++];
  const u32 = () => {
    const v = view.getUint32(o, true);
    o += U32;
    return v;
  };
  const str = () => {
    const n = u32();
    const s = utf8.decode(bytes.subarray(o, o + n));
    o += n;
    return s;
  };
  for (let i = 0; i < count; i++) {
    const d = { severity: u8() };
    d.start = u32();
    d.end = u32();
    d.message = str();
    const hasHint = u8() === 1;
    d.hint = hasHint ? str() : null;
    const labelCount = u32();
    d.labels = [];
    for (let l = 0; l < labelCount; l++) {
      const label = { start: u32() };
      label.end = u32();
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
  const M = BITS.module_flags;
  const moduleFlags = {
    value: flags,
    usesRequire: bitsOf(M.uses_require, flags) === 1,
    usesModule: bitsOf(M.uses_module, flags) === 1,
    usesExports: bitsOf(M.uses_exports, flags) === 1,
    usesImportMeta: bitsOf(M.uses_import_meta, flags) === 1,
  };
  o += LAYOUT.analysis_header.bytes;

  const scopes = [];
  const S = LAYOUT.scope.fields;
  for (let i = 0; i < counts.scopes; i++, o += LAYOUT.scope.bytes) {
    const word = u32(o + S.kind);
    const kind = bitsOf(BITS.scope_word.kind, word);
    scopes.push({
      index: i, node: u32(o + S.node), parent: index(u32(o + S.parent)), varScope: u32(o + S.var_scope),
      kind: SCOPE_KINDS[kind] ?? `kind ${kind}`, strict: bitsOf(BITS.scope_word.strict, word) === 1,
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
  for (let i = 0; i < counts.declarations; i++, o += U32) declarations.push(u32(o));
  for (const s of symbols) s.declarations = declarations.slice(s.firstDeclaration, s.firstDeclaration + s.declarationCount);

  const references = [];
  const R = LAYOUT.reference.fields;
  for (let i = 0; i < counts.references; i++, o += LAYOUT.reference.bytes) {
    const f = u32(o + R.flags);
    const meaning = bitsOf(BITS.reference_flags.meaning, f);
    references.push({
      index: i, name: text(u32(o + R.name_start), u32(o + R.name_end)), scope: u32(o + R.scope),
      node: u32(o + R.node), flags: f, isWrite: bitsOf(BITS.reference_flags.is_write, f) === 1,
      meaning: REFERENCE_MEANINGS[meaning] ?? `meaning ${meaning}`,
      typePosition: bitsOf(BITS.reference_flags.type_position, f) === 1, resolved: index(u32(o + R.resolved)),
    });
  }
  const imports = [];
  const I = LAYOUT.import.fields;
  const K = BITS.record_flags;
  for (let i = 0; i < counts.imports; i++, o += LAYOUT.import.bytes) {
    const f = u32(o + I.flags);
    const kind = IMPORT_KINDS[bitsOf(K.kind, f)] ?? `kind ${bitsOf(K.kind, f)}`;
    imports.push({
      kind, typeOnly: bitsOf(K.type_only, f) === 1,
      phase: bitsOf(K.has_phase, f) === 1 ? enums.ImportPhase[bitsOf(K.phase, f)] : null,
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
    const kind = EXPORT_KINDS[bitsOf(K.kind, f)] ?? `kind ${bitsOf(K.kind, f)}`;
    exports.push({
      kind, typeOnly: bitsOf(K.type_only, f) === 1,
      exported: EXPORT_HAS_EXPORTED.has(kind) ? text(u32(o + E.exported_start), u32(o + E.exported_end)) : null,
      localSymbol: index(u32(o + E.local_symbol)),
      local: kind === 'reexport' ? text(u32(o + E.local_start), u32(o + E.local_end)) : null,
      specifier: EXPORT_HAS_SPECIFIER.has(kind) ? text(u32(o + E.specifier_start), u32(o + E.specifier_end)) : null,
      node: u32(o + E.node),
    });
  }
  const nodeScopes = new Uint32Array(view.buffer.slice(o, o + U32 * counts.nodeScopes));
  o += U32 * counts.nodeScopes;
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
    for (let w = 0; w < PAYLOAD_WORDS; w++) words.push(u32(o + N.words + U32 * w));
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
    const placement = bitsOf(BITS.comment_flags.placement, f);
    comments.push({
      kind: values.comment_kind[bitsOf(BITS.comment_flags.kind, f)],
      placement: values.comment_placement[placement] ?? 'unknown',
      sameLine: bitsOf(BITS.comment_flags.same_line, f) === 1,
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
