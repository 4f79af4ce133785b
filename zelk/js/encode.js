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
const { kinds, readHeader, sectionOffsets, decodeText } = require('./decode.js');

const NODE_WORDS = 12;
const COMMENT_WORDS = 6;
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
  const bytes = new Uint8Array(nodes.buffer);
  for (let i = 0, o = 0; i < header.nodeCount; i++, o += NODE_WORDS) {
    const kind = bytes[o * 4];
    const words = TEXT_WORDS[kind];
    if (words === undefined || words.length === 0) continue;
    if (kind === PROGRAM && ((nodes[o] >>> 16) & (1 << HAS_HASHBANG)) === 0) continue;
    for (const word of words) textRange(nodes[o + 1 + word] >>> 0, nodes[o + 2 + word] >>> 0, nodes, o + 1 + word);
  }

  const view = new DataView(buffer);
  const attached = [];
  for (let i = 0; i < header.commentCount; i++) {
    const o = at.comments + 24 * i;
    if (view.getInt32(o + 4, true) !== -1) attached.push(o);
  }
  const comments = new Int32Array(COMMENT_WORDS * attached.length);
  attached.forEach((o, i) => {
    const c = COMMENT_WORDS * i;
    comments[c] = view.getUint8(o);
    comments[c + 1] = view.getInt32(o + 4, true);
    textRange(view.getUint32(o + 8, true), view.getUint32(o + 12, true), comments, c + 2);
    comments[c + 4] = view.getUint32(o + 16, true);
    comments[c + 5] = view.getUint32(o + 20, true);
  });

  const text = pieces.join('');
  const strings = new Uint16Array(text.length);
  for (let i = 0; i < text.length; i++) strings[i] = text.charCodeAt(i);
  return { nodes, extra: new Int32Array(buffer.slice(at.extra, at.strings)), comments, strings };
}

module.exports = { toInput };
