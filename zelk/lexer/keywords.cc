// The keyword table, built at compile time from the token table: every word
// kind with a spelling. The build fails if two words share a slot.
#include "zelk/lexer/keywords.h"

#include <array>
#include <string_view>

#include "zelk/lexer/text.h"

namespace zelk {
namespace {

struct WordKind {
  std::string_view word;
  TokenKind kind;
};

constexpr WordKind kAllKinds[] = {
#define TOKEN(name, id, prec, flags, spelling) {spelling, tok::name},
#include "zelk/lexer/token_kinds.def"
#undef TOKEN
};

constexpr bool isWord(const WordKind& w) { return tokenHas(w.kind, k_identifier_like) && !w.word.empty(); }

constexpr size_t countWords() {
  size_t n = 0;
  for (const WordKind& w : kAllKinds) n += isWord(w) ? 1 : 0;
  return n;
}
static_assert(countWords() == 85);

constexpr uint64_t headOf(std::string_view w) {
  uint64_t v = 0;
  for (size_t i = 0; i < w.size() && i < 8; ++i) v |= uint64_t{static_cast<unsigned char>(w[i])} << (8 * i);
  return v;
}

constexpr uint32_t tailOf(std::string_view w) {
  uint32_t v = 0;
  for (size_t i = 8; i < w.size() && i < 12; ++i) v |= uint32_t{static_cast<unsigned char>(w[i])} << (8 * (i - 8));
  return v;
}

struct Table {
  std::array<KeywordSlot, 256> slots{};
  bool collision = false;
};

constexpr Table buildTable() {
  Table t;
  for (KeywordSlot& s : t.slots) s = {0, 0, tok::identifier_token};
  for (const WordKind& w : kAllKinds) {
    if (!isWord(w)) continue;
    if (w.word.size() < 2 || w.word.size() > 11) t.collision = true;
    uint64_t head = headOf(w.word);
    uint32_t tail = tailOf(w.word);
    KeywordSlot& s = t.slots[keywordSlot(head, tail)];
    if (s.kind != tok::identifier_token) t.collision = true;
    s = {head, tail | (static_cast<uint32_t>(w.word.size()) << 24), w.kind};
  }
  return t;
}

constexpr Table kBuilt = buildTable();
static_assert(!kBuilt.collision, "two keywords share a slot, or a keyword is not 2-11 bytes");

}  // namespace

constexpr std::array<KeywordSlot, 256> kSlots = kBuilt.slots;
const KeywordSlot kKeywordTable[256] = {
#define ROW(i) kSlots[i], kSlots[i + 1], kSlots[i + 2], kSlots[i + 3]
#define ROW16(i) ROW(i), ROW(i + 4), ROW(i + 8), ROW(i + 12)
    ROW16(0),   ROW16(16),  ROW16(32),  ROW16(48),  ROW16(64),  ROW16(80),  ROW16(96),  ROW16(112),
    ROW16(128), ROW16(144), ROW16(160), ROW16(176), ROW16(192), ROW16(208), ROW16(224), ROW16(240),
#undef ROW16
#undef ROW
};

const uint64_t kKeywordHeadMask[13] = {
    0,     0xFFull, 0xFFFFull, 0xFFFFFFull, 0xFFFFFFFFull, 0xFFFFFFFFFFull, 0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFull,
    ~0ull, ~0ull,   ~0ull,     ~0ull,       ~0ull,
};
const uint32_t kKeywordTailMask[13] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF};

TokenKind lookupKeyword(const char* name, size_t length) {
  if (length < 2 || length > 11) return tok::identifier_token;
  char buf[12] = {};
  std::memcpy(buf, name, length);
  return lookupKeywordUnbounded(buf, static_cast<uint32_t>(length));
}

TokenKind lookupEscapedKeyword(const char* text, size_t length) {
  char buf[12] = {};
  uint32_t n = 0;
  size_t i = 0;
  while (i < length) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t cp = c;
    if (c >= 0x80) return tok::identifier_token;
    if (c == '\\') {
      if (i + 1 >= length || text[i + 1] != 'u') return tok::identifier_token;
      UnicodeEscape e = decodeUnicodeEscape(text, length, i + 2);
      if (!e.ok || e.code_point > 0x7F) return tok::identifier_token;
      cp = e.code_point;
      i = e.end;
    } else {
      ++i;
    }
    if (n == 11) return tok::identifier_token;  // a twelfth character
    buf[n++] = static_cast<char>(cp);
  }
  if (n < 2) return tok::identifier_token;
  return lookupKeywordUnbounded(buf, n);
}

}  // namespace zelk
