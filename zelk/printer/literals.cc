// Literals: strings re-escaped from their decoded value for the chosen quote,
// numbers from their raw text (shortest form under minify syntax), template
// text from its raw text, regular expressions, booleans, null and this.
// Under minify syntax, text that would end a script element or open or close
// an HTML comment is escaped, so the output can be embedded in HTML.
// Every text taken from the tree is written so that it reads back as one
// token of the same kind, also when the tree came from outside.
#include <array>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {
namespace {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Bytes ED A0-BF 80-BF at i: a lone surrogate kept in its three-byte form.
/// Returns the UTF-16 unit, or 0.
uint16_t loneSurrogateAt(std::string_view text, size_t i) {
  if (i + 2 >= text.size() || static_cast<uint8_t>(text[i]) != 0xED) return 0;
  auto b1 = static_cast<uint8_t>(text[i + 1]);
  auto b2 = static_cast<uint8_t>(text[i + 2]);
  if ((b1 & 0xE0) != 0xA0 || (b2 & 0xC0) != 0x80) return 0;
  return static_cast<uint16_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
}

/// The escape of a line end inside a string-like literal.
std::string_view lineEndEscape(std::string_view text, size_t i) {
  switch (static_cast<uint8_t>(text[i])) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    default:
      return static_cast<uint8_t>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
  }
}

/// The bytes at which an escaping scan stops to ask for a replacement.
using ByteSet = std::array<bool, 256>;

constexpr ByteSet byteSet(std::initializer_list<uint8_t> bytes) {
  ByteSet set{};
  for (uint8_t b : bytes) set[b] = true;
  return set;
}

constexpr ByteSet kEveryByte = [] {
  ByteSet set{};
  set.fill(true);
  return set;
}();

/// Writes `text` in runs between the positions where `replace` returns a
/// replacement: replace(text, i, &consumed) gives the text written for the
/// bytes at i (consumed of them) or an empty view to keep the byte. Only
/// bytes in `stops` are asked about; the runs between them are copied whole.
template <typename Replace>
void writeEscaped(OutputWriter& w, std::string_view text, const ByteSet& stops, Replace&& replace) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t run = 0;
  for (size_t i = 0; i < text.size();) {
    while (!stops[bytes[i]]) {
      if (++i == text.size()) break;
    }
    if (i == text.size()) break;
    size_t consumed = 1;
    std::string_view replacement = replace(text, i, &consumed);
    if (replacement.data() == nullptr) {
      ++i;
      continue;
    }
    w.writeLiteralText(text.substr(run, i - run));
    w.writeLiteralText(replacement);
    i += consumed;
    run = i;
  }
  w.writeLiteralText(text.substr(run));
}

/// The bytes at which an escaping scan stops, tested 16 at a time: every
/// byte below `Below` and the `Bytes`. As constants, the compares need no
/// set-up per text.
template <uint8_t Below, uint8_t... Bytes>
struct StopScan {
  static bool stops(uint8_t c) { return c < Below || ((c == Bytes) || ...); }

  /// Bit i set when p[i] stops the scan.
  static uint32_t mask16(const uint8_t* p) {
#if defined(__SSE2__)
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i m = _mm_setzero_si128();
    if constexpr (Below != 0) {
      // Below - x saturates to 0 exactly when x is not below.
      m = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_subs_epu8(_mm_set1_epi8(static_cast<char>(Below)), x), m),
                           _mm_set1_epi8(-1));
    }
    ((m = _mm_or_si128(m, _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(Bytes))))), ...);
    return static_cast<uint32_t>(_mm_movemask_epi8(m));
#else
    uint32_t mask = 0;
    for (uint32_t i = 0; i < 16; ++i) mask |= uint32_t{stops(p[i])} << i;
    return mask;
#endif
  }
};

/// Replacements a run writes are at most this long (the longest is six).
constexpr size_t kMaxReplacement = 16;
/// Room kept free ahead of a run: a 16-byte block whose every byte is
/// replaced, and the 16-byte stores that overshoot.
constexpr uint64_t kRunSlack = 16 * kMaxReplacement + 64;

/// Copies 0 to 16 bytes with a few overlapping stores.
inline void copyShort(uint8_t* to, const uint8_t* from, size_t n) {
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n != 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

/// Whether text can be laid down as a run of the writer: no source map,
/// whose positions are counted per write, and no blanks owed before it.
bool runOpen(const OutputWriter& w) { return !w.tracking && w.pending_spaces == 0; }

/// writeEscaped laid down as one run of the writer (runOpen must hold): the
/// text is taken 16 bytes at a time, the stop bytes of each block found at
/// once, the bytes between them copied whole and `replace` asked at each.
/// Its replacements may be no longer than kMaxReplacement. `closing` (when
/// not 0) is written after the text in the same run.
template <typename Scan, typename Replace>
void writeEscapedRun(OutputWriter& w, std::string_view text, char closing, Replace&& replace) {
  w.statement_start = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  uint8_t* out = w.beginRun(n + kRunSlack);
  if (out == nullptr) return;
  uint8_t* limit = w.output.data + w.output.capacity;
  size_t i = 0;
  while (i < n) {
    if (static_cast<uint64_t>(limit - out) < kRunSlack) {
      out = w.growRun(out, (n - i) + kRunSlack);
      if (out == nullptr) return;
      limit = w.output.data + w.output.capacity;
    }
    // The block and zeros after it, so that a copy from any of its bytes
    // may take 16.
    uint8_t block[32] = {};
    const size_t length = n - i < 16 ? n - i : 16;
    if (length == 16) {
      std::memcpy(block, bytes + i, 16);
    } else {
      copyShort(block, bytes + i, length);
    }
    uint32_t mask = Scan::mask16(block) & ((1u << length) - 1);
    size_t done = 0;  // bytes of the block written or replaced
    while (mask != 0) {
      auto at = static_cast<size_t>(__builtin_ctz(mask));
      std::memcpy(out, block + done, 16);
      out += at - done;
      size_t consumed = 1;
      std::string_view replacement = replace(text, i + at, &consumed);
      if (replacement.data() == nullptr) {
        *out++ = block[at];
      } else {
        copyShort(out, reinterpret_cast<const uint8_t*>(replacement.data()), replacement.size());
        out += replacement.size();
      }
      // A replacement may take bytes past the block.
      done = at + consumed;
      mask = done >= 16 ? 0 : mask & (~0u << done);
    }
    if (done < length) {
      std::memcpy(out, block + done, 16);
      out += length - done;
      done = length;
    }
    i += done;
  }
  if (closing != 0) *out++ = static_cast<uint8_t>(closing);
  w.endRun(out);
}

/// The HTML-sensitive replacement at text[i] when `html` is set, or none.
std::string_view htmlReplacement(std::string_view text, size_t i, bool html) {
  return html ? findHtmlSensitive(text, i) : std::string_view{};
}

char chooseQuote(const PrintContext& ctx, std::string_view value, std::string_view raw) {
  switch (ctx.quote_style) {
    case QuoteStyle::keep_quotes:
      return !raw.empty() && raw[0] == '\'' ? '\'' : '"';
    case QuoteStyle::double_quotes:
      return '"';
    case QuoteStyle::single_quotes:
      return '\'';
    case QuoteStyle::fewest_escapes:
      break;
  }
  size_t singles = 0;
  size_t doubles = 0;
  for (char c : value) {
    singles += c == '\'' ? 1 : 0;
    doubles += c == '"' ? 1 : 0;
  }
  return singles < doubles ? '\'' : '"';
}

/// The escape of a string byte below 0x80, or an empty view.
std::string_view stringEscape(char c, char next, char quote) {
  switch (c) {
    case '\0':
      return isDigit(next) ? "\\x00" : "\\0";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case '\\':
      return "\\\\";
    default:
      if (c == quote) return quote == '"' ? "\\\"" : "\\'";
      return {};
  }
}

void writeQuotedString(PrintContext& ctx, std::string_view value, char quote) {
  OutputWriter& w = ctx.w;
  bool html = ctx.minify_syntax;
  w.writeByte(static_cast<uint8_t>(quote));
  char buffer[6];
  auto replace = [&](std::string_view text, size_t i, size_t* consumed) -> std::string_view {
    auto c = static_cast<uint8_t>(text[i]);
    if (c >= 0x80) {
      uint16_t unit = loneSurrogateAt(text, i);
      if (unit == 0) return {};
      *consumed = 3;
      return unicodeEscape(unit, buffer);
    }
    if (c > 0x0D && c != '\\' && c != static_cast<uint8_t>(quote) && c != '<' && c != '>') return {};
    std::string_view html_escape = htmlReplacement(text, i, html);
    if (html_escape.data() != nullptr) return html_escape;
    return stringEscape(static_cast<char>(c), i + 1 < text.size() ? text[i + 1] : '\0', quote);
  };
  if (runOpen(w)) {
    // Control characters up to CR, backslash, the quote, "<" and ">" (the
    // HTML-sensitive texts) under minify syntax, and 0xED, the lead byte of
    // a lone surrogate.
    if (quote == '"') {
      if (html) {
        writeEscapedRun<StopScan<14, '\\', '"', 0xED, '<', '>'>>(w, value, quote, replace);
      } else {
        writeEscapedRun<StopScan<14, '\\', '"', 0xED>>(w, value, quote, replace);
      }
    } else if (html) {
      writeEscapedRun<StopScan<14, '\\', '\'', 0xED, '<', '>'>>(w, value, quote, replace);
    } else {
      writeEscapedRun<StopScan<14, '\\', '\'', 0xED>>(w, value, quote, replace);
    }
    return;
  }
  static constexpr ByteSet kStops =
      byteSet({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, '\\', '"', '\'', '<', '>', 0xED});
  writeEscaped(w, value, kStops, replace);
  w.writeLiteralText({&quote, 1});
}

/// Raw template text: CR and CR LF become LF; a backtick, "${" or a final
/// lone backslash that would end the template early (only in a tree from
/// outside) is escaped.
void writeTemplateRaw(PrintContext& ctx, std::string_view raw, bool html) {
  auto replace = [&](std::string_view text, size_t i, size_t* consumed) -> std::string_view {
    char c = text[i];
    switch (c) {
      case '\\':
        if (i + 1 == text.size()) return "\\\\";
        // An escaped backtick, dollar sign or backslash stays as it is.
        if (text[i + 1] == '`' || text[i + 1] == '$' || text[i + 1] == '\\') {
          *consumed = 2;
          return text.substr(i, 2);
        }
        return {};
      case '`':
        return "\\`";
      case '$':
        return i + 1 < text.size() && text[i + 1] == '{' ? "\\$" : std::string_view{};
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') *consumed = 2;
        return "\n";
      case '<':
      case '>':
        return htmlReplacement(text, i, html);
      default:
        return {};
    }
  };
  if (runOpen(ctx.w)) {
    if (html) {
      writeEscapedRun<StopScan<0, '\\', '`', '$', '\r', '<', '>'>>(ctx.w, raw, 0, replace);
    } else {
      writeEscapedRun<StopScan<0, '\\', '`', '$', '\r'>>(ctx.w, raw, 0, replace);
    }
    return;
  }
  static constexpr ByteSet kStops = byteSet({'\\', '`', '$', '\r', '<', '>'});
  writeEscaped(ctx.w, raw, kStops, replace);
}

/// Cooked template text escaped for a template.
void writeTemplateCooked(PrintContext& ctx, std::string_view cooked, bool html) {
  char buffer[6];
  auto replace = [&](std::string_view text, size_t i, size_t* consumed) -> std::string_view {
    auto c = static_cast<uint8_t>(text[i]);
    switch (c) {
      case '\0':
        return i + 1 < text.size() && isDigit(text[i + 1]) ? "\\x00" : "\\0";
      case '\\':
        return "\\\\";
      case '`':
        return "\\`";
      case '$':
        return i + 1 < text.size() && text[i + 1] == '{' ? "\\$" : std::string_view{};
      case '\r':
        return "\\r";
      case '<':
      case '>':
        return htmlReplacement(text, i, html);
      default:
        if (c >= 0x80) {
          uint16_t unit = loneSurrogateAt(text, i);
          if (unit == 0) return {};
          *consumed = 3;
          return unicodeEscape(unit, buffer);
        }
        return {};
    }
  };
  if (runOpen(ctx.w)) {
    if (html) {
      writeEscapedRun<StopScan<1, '\\', '`', '$', '\r', 0xED, '<', '>'>>(ctx.w, cooked, 0, replace);
    } else {
      writeEscapedRun<StopScan<1, '\\', '`', '$', '\r', 0xED>>(ctx.w, cooked, 0, replace);
    }
    return;
  }
  static constexpr ByteSet kStops = byteSet({0, '\\', '`', '$', '\r', '<', '>', 0xED});
  writeEscaped(ctx.w, cooked, kStops, replace);
}

/// Whether a regular-expression pattern reads back as the same literal: no
/// line end, no "/" outside a class, no final lone backslash.
bool patternIsSafe(std::string_view pattern) {
  bool in_class = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\') {
      if (i + 1 == pattern.size() || lineEndLength(pattern, i + 1) != 0) return false;
      ++i;
    } else if (c == '[') {
      in_class = true;
    } else if (c == ']') {
      in_class = false;
    } else if ((c == '/' && !in_class) || lineEndLength(pattern, i) != 0) {
      return false;
    }
  }
  return true;
}

/// A pattern from a tree from outside that would end the literal early:
/// "/" outside a class and line ends are escaped, a final backslash doubled.
void writeUnsafePattern(PrintContext& ctx, std::string_view pattern) {
  bool in_class = false;
  writeEscaped(ctx.w, pattern, kEveryByte, [&](std::string_view text, size_t i, size_t* consumed) -> std::string_view {
    char c = text[i];
    if (c == '\\') {
      if (i + 1 == text.size()) return "\\\\";
      size_t end = lineEndLength(text, i + 1);
      if (end != 0) {
        *consumed = 1 + end;
        return lineEndEscape(text, i + 1);
      }
      *consumed = 2;
      return text.substr(i, 2);
    }
    if (c == '[') in_class = true;
    if (c == ']') in_class = false;
    if (c == '/' && !in_class) return "\\/";
    size_t end = lineEndLength(text, i);
    if (end == 0) return {};
    *consumed = end;
    return lineEndEscape(text, i);
  });
}

// ---------------------------------------------------------------------------
// Shortest decimal form.

/// The best of the fixed forms of D x 10^p (D the significant digits) in
/// `out`; its length, or 0 when it does not fit.
size_t decimalCandidate(std::string_view digits, int64_t p, char (&out)[128]) {
  auto n = static_cast<int64_t>(digits.size());
  char exponent[24];
  auto exponentText = [&](int64_t e) {
    int len = 0;
    char rev[24];
    uint64_t v = e < 0 ? uint64_t(-e) : uint64_t(e);
    do {
      rev[len++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    int at = 0;
    exponent[at++] = 'e';
    if (e < 0) exponent[at++] = '-';
    while (len > 0) exponent[at++] = rev[--len];
    return std::string_view{exponent, static_cast<size_t>(at)};
  };
  auto put = [&](std::initializer_list<std::string_view> parts, int64_t zeros_after_first) -> size_t {
    // parts[0], zeros, parts[1...]
    size_t total = 0;
    for (std::string_view part : parts) total += part.size();
    if (zeros_after_first < 0 || total + uint64_t(zeros_after_first) > sizeof out) return 0;
    size_t at = 0;
    bool first = true;
    for (std::string_view part : parts) {
      std::memcpy(out + at, part.data(), part.size());
      at += part.size();
      if (first) {
        std::memset(out + at, '0', static_cast<size_t>(zeros_after_first));
        at += static_cast<size_t>(zeros_after_first);
        first = false;
      }
    }
    return at;
  };
  if (p == 0) return put({digits}, 0);
  if (p > 0) {
    std::string_view scientific = exponentText(p);
    if (n + static_cast<int64_t>(scientific.size()) < n + p || p >= 129) return put({digits, scientific}, 0);
    return put({digits}, p);
  }
  if (-p >= n) {
    std::string_view scientific = exponentText(p);
    int64_t plain_length = 1 + (-p - n) + n;
    if (n + static_cast<int64_t>(scientific.size()) < plain_length || plain_length >= 129) {
      return put({digits, scientific}, 0);
    }
    return put({".", digits}, -p - n);
  }
  size_t split = static_cast<size_t>(n + p);
  return put({digits.substr(0, split), ".", digits.substr(split)}, 0);
}

}  // namespace

std::string_view findHtmlSensitive(std::string_view text, size_t position) {
  char c = text[position];
  if (c == '<') {
    std::string_view rest = text.substr(position + 1);
    if (rest.size() >= 3 && rest.substr(0, 3) == "!--") return "<\\";
    if (rest.size() >= 7 && rest[0] == '/') {
      static constexpr char kScript[] = "script";
      for (size_t k = 0; k < 6; ++k) {
        if ((rest[1 + k] | 0x20) != kScript[k]) return {};
      }
      if (rest.size() == 7) return "<\\";
      char after = rest[7];
      if (after == '\t' || after == '\n' || after == '\v' || after == '\f' || after == '\r' || after == ' ' ||
          after == '/' || after == '>') {
        return "<\\";
      }
    }
    return {};
  }
  if (c == '>' && position >= 2 && text[position - 1] == '-' && text[position - 2] == '-') return "\\>";
  return {};
}

void writeUnicodeEscape(PrintContext& ctx, uint16_t unit) {
  char buffer[6];
  ctx.w.writeLiteralText(unicodeEscape(unit, buffer));
}

std::string_view formatCharReference(uint8_t value, char buffer[6]) {
  size_t at = 0;
  buffer[at++] = '&';
  buffer[at++] = '#';
  if (value >= 100) buffer[at++] = static_cast<char>('0' + value / 100);
  if (value >= 10) buffer[at++] = static_cast<char>('0' + value / 10 % 10);
  buffer[at++] = static_cast<char>('0' + value % 10);
  buffer[at++] = ';';
  return {buffer, at};
}

void minifyNumber(PrintContext& ctx, std::string_view text, NumericBase base) {
  char clean[128];
  char digits[128];
  char result[128];
  std::string_view chosen = text;
  bool only_digits = !text.empty();
  for (char c : text) only_digits = only_digits && isDigit(c);
  if (!(base == NumericBase::decimal && only_digits && text.back() != '0') && text.size() <= sizeof clean) {
    size_t length = 0;
    for (char c : text) {
      if (c != '_') clean[length++] = c;
    }
    chosen = {clean, length};
    if (base == NumericBase::decimal && !(length >= 2 && clean[0] == '0' && isDigit(clean[1]))) {
      do {
        size_t marker = chosen.find_first_of("eE");
        std::string_view mantissa = chosen.substr(0, marker);
        int64_t exponent = 0;
        if (marker != std::string_view::npos) {
          std::string_view e = chosen.substr(marker + 1);
          bool negative = !e.empty() && e[0] == '-';
          if (!e.empty() && (e[0] == '+' || e[0] == '-')) e.remove_prefix(1);
          if (e.empty()) break;
          bool ok = true;
          for (char c : e) {
            if (!isDigit(c) || exponent > 100000) {
              ok = false;
              break;
            }
            exponent = exponent * 10 + (c - '0');
          }
          if (!ok || exponent > 100000) break;
          if (negative) exponent = -exponent;
        }
        size_t point = mantissa.find('.');
        std::string_view whole = mantissa.substr(0, point);
        std::string_view fraction = point == std::string_view::npos ? std::string_view{} : mantissa.substr(point + 1);
        size_t count = 0;
        for (char c : whole) digits[count++] = c;
        for (char c : fraction) digits[count++] = c;
        std::string_view all{digits, count};
        size_t lead = all.find_first_not_of('0');
        if (lead == std::string_view::npos) {
          chosen = "0";
          break;
        }
        size_t last = all.find_last_not_of('0');
        std::string_view significant = all.substr(lead, last + 1 - lead);
        int64_t p = exponent - static_cast<int64_t>(fraction.size()) + static_cast<int64_t>(count - 1 - last);
        size_t candidate = decimalCandidate(significant, p, result);
        if (candidate != 0 && candidate <= chosen.size()) chosen = {result, candidate};
      } while (false);
    }
  }
  ctx.w.writeToken(chosen);
  ctx.w.noteNumberEnd(chosen.size());
}

void writeTemplateText(PrintContext& ctx, std::string_view cooked, std::string_view raw, bool tagged) {
  bool html = !tagged && ctx.minify_syntax;
  if (!raw.empty()) {
    writeTemplateRaw(ctx, raw, html);
  } else {
    writeTemplateCooked(ctx, cooked, html);
  }
}

void emitTemplate(PrintContext& ctx, ExtraRange quasis, ExtraRange expressions, bool tagged) {
  OutputWriter& w = ctx.w;
  w.writeByte('`');
  for (uint32_t i = 0; i < quasis.count; ++i) {
    NodeIndex quasi = ctx.entries(quasis)[i];
    if (quasi != node_none) {
      const Node& q = ctx.node(quasi);
      writeTemplateText(ctx, ctx.text(fields::template_element::cooked.get(q)),
                        ctx.text(fields::template_element::raw.get(q)), tagged);
    }
    if (i < expressions.count) {
      w.writeLiteralText("${");
      printNode(ctx, ctx.entries(expressions)[i], 0);
      w.writeByte('}');
    }
  }
  w.writeLiteralText("`");
}

// ---------------------------------------------------------------------------
// Handlers.

void print_string_literal(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  const Node& n = ctx.node(node);
  std::string_view value = ctx.text(fields::string_literal::value.get(n));
  std::string_view raw = ctx.text(fields::string_literal::raw.get(n));
  writeQuotedString(ctx, value, chooseQuote(ctx, value, raw));
}

void print_numeric_literal(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  const Node& n = ctx.node(node);
  std::string_view raw = ctx.text(fields::numeric_literal::raw.get(n));
  if (ctx.minify_syntax) {
    minifyNumber(ctx, raw, fields::numeric_literal::base.get(n));
    return;
  }
  ctx.w.writeToken(raw);
  ctx.w.noteNumberEnd(raw.size());
}

void print_bigint_literal(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  ctx.w.writeToken(ctx.text(fields::bigint_literal::raw.get(ctx.node(node))));
  ctx.w.writeByte('n');
}

void print_boolean_literal(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  // Under minify syntax "!0" and "!1" have the precedence of a prefix
  // operator. An ambient initializer must be a literal: the words stay.
  // Where "!0" would need parentheses TypeScript keeps the word: "(" after
  // a ">" could close type arguments tried after a "<" before it
  // (a < (b > (!0)()) reads as a call), and the word is no longer.
  bool shorten = ctx.minify_syntax && !ctx.ambient && !(ctx.typescript() && levelOf(flags) > level_prefix);
  bool parenthesize = shorten && levelOf(flags) > level_prefix;
  if (!enterLeaf(ctx, node, flags, parenthesize)) return;
  bool value = fields::boolean_literal::value.get(ctx.node(node));
  if (shorten) {
    ctx.w.writeToken(value ? std::string_view("!0") : std::string_view("!1"));
  } else {
    ctx.w.writeToken(value ? std::string_view("true") : std::string_view("false"));
  }
}

void print_null_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  ctx.w.writeToken("null");
}

void print_ts_null_keyword(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  print_null_expression(ctx, node, flags);
}

void print_this_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  ctx.w.writeToken("this");
}

void print_ts_this_type(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  print_this_expression(ctx, node, flags);
}

void print_regexp_literal(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  const Node& n = ctx.node(node);
  std::string_view pattern = ctx.text(fields::regexp_literal::pattern.get(n));
  OutputWriter& w = ctx.w;
  w.writeByte('/');
  if (pattern.empty()) {
    // "//" would read as a comment.
    w.writeLiteralText("(?:)");
  } else if (patternIsSafe(pattern)) {
    w.writeLiteralText(pattern);
  } else {
    writeUnsafePattern(ctx, pattern);
  }
  w.writeLiteralText("/");
  w.writeLiteralText(ctx.text(fields::regexp_literal::flags.get(n)));
}

void print_template_literal(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  emitTemplate(ctx, fields::template_literal::quasis.get(n), fields::template_literal::expressions.get(n),
               (flags & tagged_template) != 0);
}

void print_template_element(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (!enterLeaf(ctx, node, flags, false)) return;
  const Node& n = ctx.node(node);
  writeTemplateText(ctx, ctx.text(fields::template_element::cooked.get(n)),
                    ctx.text(fields::template_element::raw.get(n)), false);
}

}  // namespace zelk
