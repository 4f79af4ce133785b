'use strict';
// The way back: turns the tree buffer of "parse" (or "analyze") into the four
// typed arrays that "printTree" and "analyzeTree" read: node records,
// extra data, comment records and the strings they name. A tool edits these
// arrays and hands them back:
//
//   const input = toInput(zelk.parse(source, word), source);
//   // ... change input.nodes, input.extra, input.comments, input.strings ...
//   zelk.printTree(input.nodes, input.extra, input.comments, input.strings, source, word, printWord);
//
// Node records and the extra data are copied as they are; every text (a
// name, a literal's raw and decoded value, a comment) becomes a range of
// UTF-16 units of `strings`, each text its own range. Comments that belong to
// no node are left out: the input form has no place for them, and the
// printer writes only attached comments.
const { kinds, readHeader, sectionOffsets, decodeText, LAYOUT } = require('./decode.js');

// The input records are the tree buffer's, read as i32 words.
const I32 = 4;
const NODE_WORDS = LAYOUT.node.bytes / I32;
const NODE = LAYOUT.node.fields;
const COMMENT_WORDS = LAYOUT.comment.bytes / I32;
const C = Object.fromEntries(Object.entries(LAYOUT.comment.fields).map(([name, offset]) => [name, offset / I32]));
const PROGRAM = kinds.findIndex((k) => k.name === 'program');
const HAS_HASHBANG = kinds[PROGRAM].flags.find(([, name]) => name === 'has_hashbang')[2];

// Per kind, the payload words (0-8) that start a text.
const TEXT_WORDS = kinds.map((k) => k.fields.filter(([form]) => form === 'text').map(([, word]) => word));

/**
 * The four input arrays of `buffer` (from "parse" or "analyze" on
 * `source`): { nodes: Int32Array, extra: Int32Array, comments: Int32Array,
 * strings: Uint16Array }.
 */
function toInput(buffer, source) {
  const header = readHeader(new DataView(buffer));
  const at = sectionOffsets(header);
  const sourceLength = header.sourceLength;
  if (source.length !== sourceLength) throw new Error('toInput: the source is not the one parsed');
  const pool = new Uint8Array(buffer, at.strings, header.stringBytes);

  const pieces = [];
  let units = 0;
  // The range of `strings` that holds the text of a reference.
  const textRange = (start, end, out, o) => {
    let text = '';
    if (start < end) text = start < sourceLength ? source.slice(start, end) : decodeText(pool.subarray(start - sourceLength, end - sourceLength));
    out[o] = units;
    units += text.length;
    out[o + 1] = units;
    if (text.length !== 0) pieces.push(text);
  };

  const nodes = new Int32Array(buffer.slice(at.nodes, at.extra));
  const nodeView = new DataView(nodes.buffer);
  for (let i = 0, o = 0; i < header.nodeCount; i++, o += NODE_WORDS) {
    const kind = nodeView.getUint8(o * I32 + NODE.kind);
    const words = TEXT_WORDS[kind];
    if (words === undefined || words.length === 0) continue;
    if (kind === PROGRAM && ((nodeView.getUint16(o * I32 + NODE.flags, true) >>> HAS_HASHBANG) & 1) === 0) continue;
    const w = o + NODE.words / I32;
    for (const word of words) textRange(nodes[w + word] >>> 0, nodes[w + word + 1] >>> 0, nodes, w + word);
  }

  // Only attached comments; a comment record is copied with its text moved
  // into `strings`.
  const all = new Int32Array(buffer, at.comments, COMMENT_WORDS * header.commentCount);
  const attached = [];
  for (let i = 0; i < header.commentCount; i++) {
    if (all[COMMENT_WORDS * i + C.node] !== -1) attached.push(COMMENT_WORDS * i);
  }
  const comments = new Int32Array(COMMENT_WORDS * attached.length);
  attached.forEach((from, i) => {
    const c = COMMENT_WORDS * i;
    comments.set(all.subarray(from, from + COMMENT_WORDS), c);
    textRange(all[from + C.text_start] >>> 0, all[from + C.text_end] >>> 0, comments, c + C.text_start);
  });

  const text = pieces.join('');
  const strings = new Uint16Array(text.length);
  for (let i = 0; i < text.length; i++) strings[i] = text.charCodeAt(i);
  return { nodes, extra: new Int32Array(buffer.slice(at.extra, at.strings)), comments, strings };
}

module.exports = { toInput };
