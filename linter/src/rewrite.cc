// Layout detection and the manifest writer.
#include "rewrite.h"

#include <optional>
#include <vector>

namespace belvik {

std::string_view newline_text(NewlineStyle style) {
  switch (style) {
    case NewlineStyle::cr:
      return "\r";
    case NewlineStyle::lf:
      return "\n";
    case NewlineStyle::crlf:
      return "\r\n";
  }
  // Reached only for a value outside the enum, which then falls back to "\n".
  return "\n";
}

namespace {

struct IndentStat {
  char type;  // ' ' or '\t'
  size_t size;
  size_t uses = 0;
  size_t weight = 0;
};

// Counts, for every (type, size) step between consecutive indented lines,
// how often the indentation changed by it (uses) and how often a line
// repeated the indentation just reached by it (weight).
std::vector<IndentStat> indent_steps(std::string_view text, bool ignore_single_spaces) {
  std::vector<IndentStat> stats;
  size_t previous_size = 0;
  char previous_type = 0;
  // The step of the last change; a repeated indentation counts for it.
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t key = kNone;
  size_t pos = 0;
  // The <= lets a last line with no break be read; pos then lands past the end and the loop stops.
  while (pos <= text.size()) {
    // Any line break ends a line, so a text with "\r" breaks is seen too.
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // The empty piece between the "\r" and "\n" of a CRLF, like a blank line, is skipped without
    // touching previous_size.
    if (line.empty()) continue;
    char type = line[0];
    // An unindented line resets the base, so the next indented line's step is measured from zero.
    if (type != ' ' && type != '\t') {
      previous_size = 0;
      previous_type = 0;
      continue;
    }
    size_t size = line.find_first_not_of(type);
    if (size == std::string_view::npos) size = line.size();
    // Such a line is skipped whole, leaving the previous size in place, so lines indented by one
    // space neither add a step nor break a run.
    if (ignore_single_spaces && type == ' ' && size == 1) continue;
    // Switching between spaces and tabs measures the new line from zero.
    if (type != previous_type) previous_size = 0;
    previous_type = type;
    if (size == previous_size) {
      if (key != kNone) ++stats[key].weight;
    } else {
      // Growing and shrinking by the same amount count as one step: going from 2 to 4 and back to
      // 2 spaces adds two uses to the two-space step.
      size_t step = size > previous_size ? size - previous_size : previous_size - size;
      key = kNone;
      for (size_t i = 0; i < stats.size(); ++i) {
        if (stats[i].type == type && stats[i].size == step) key = i;
      }
      if (key == kNone) {
        stats.push_back(IndentStat{type, step});
        key = stats.size() - 1;
      }
      ++stats[key].uses;
    }
    previous_size = size;
  }
  return stats;
}

// depth is the nesting level of value; with an indent of two spaces, {"a":[1]} comes out as the
// lines {, then two spaces and "a": [, then four spaces and 1, then two spaces and ], then }.
void render(std::string& out, const JsonValue& value, std::string_view indent, std::string_view newline, size_t depth) {
  auto line = [&](size_t level) {
    out.append(newline);
    for (size_t i = 0; i < level; ++i) out.append(indent);
  };
  switch (value.kind()) {
    case JsonValue::Kind::null:
      out += "null";
      return;
    case JsonValue::Kind::boolean:
      out += value.as_bool() ? "true" : "false";
      return;
    case JsonValue::Kind::number:
      append_json_number(out, value.as_number());
      return;
    case JsonValue::Kind::string:
      append_json_string(out, value.as_string(), value.string_source());
      return;
    case JsonValue::Kind::array: {
      const JsonArray& items = value.as_array();
      if (items.empty()) {
        out += "[]";
        return;
      }
      out.push_back('[');
      for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.push_back(',');
        // Each element starts on its own line one level deeper, with the comma placed before the
        // break, and the closing bracket returns to the parent's level.
        line(depth + 1);
        render(out, items[i], indent, newline, depth + 1);
      }
      line(depth);
      out.push_back(']');
      return;
    }
    case JsonValue::Kind::object: {
      const JsonObject& object = value.as_object();
      if (object.empty()) {
        out += "{}";
        return;
      }
      out.push_back('{');
      bool first = true;
      for (const JsonMember& m : object) {
        if (!first) out.push_back(',');
        first = false;
        line(depth + 1);
        append_json_string(out, m.key, m.key_source);
        out += ": ";
        render(out, m.value, indent, newline, depth + 1);
      }
      line(depth);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

// Traced for the lines "{", "  a", "  b", "    c", "  }": the two-space step is used three times
// (0 to 2, 2 to 4, 4 to 2) and "  b" adds weight 1, so the unit is two spaces; a text with no
// indented line gives "".
std::string detect_indent(std::string_view text) {
  std::vector<IndentStat> stats = indent_steps(text, true);
  if (stats.empty()) stats = indent_steps(text, false);
  const IndentStat* best = nullptr;
  size_t most_uses = 0;
  size_t most_weight = 0;
  for (const IndentStat& s : stats) {
    if (s.uses > most_uses || (s.uses == most_uses && s.weight > most_weight)) {
      most_uses = s.uses;
      most_weight = s.weight;
      best = &s;
    }
  }
  if (!best) return "";
  return std::string(best->size, best->type);
}

NewlineStyle detect_newline(std::string_view text) {
  size_t crlf = 0, lf = 0, cr = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++lf;
    } else if (text[i] == '\r') {
      // A "\r\n" pair counts once as crlf and never as a lone "\r" or "\n", because i steps over
      // its "\n".
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++crlf;
        ++i;
      } else {
        ++cr;
      }
    }
  }
  if (crlf > lf && crlf > cr) return NewlineStyle::crlf;
  if (lf > crlf && lf > cr) return NewlineStyle::lf;
  if (cr > crlf && cr > lf) return NewlineStyle::cr;
  return NewlineStyle::lf;
}

Result<ManifestDocument> parse_manifest(std::string_view text) {
  // The byte order mark is removed before parsing and layout detection, and its presence is
  // recorded by the change in length.
  const std::string_view body = without_byte_order_mark(text);
  auto value = parse_json(body);
  if (!value) return tl::unexpected(value.error());
  return ManifestDocument{detect_indent(body), std::move(*value), detect_newline(body), body.size() != text.size()};
}

std::string render_json_pretty(const JsonValue& value, std::string_view indent, NewlineStyle newline) {
  std::string out;
  render(out, value, indent, newline_text(newline), 0);
  return out;
}

std::string render_manifest(const ManifestDocument& document) {
  std::string out = document.byte_order_mark ? std::string(kByteOrderMark) : std::string();
  out += render_json_pretty(document.value, document.indent, document.newline);
  out += newline_text(document.newline);
  return out;
}

}  // namespace belvik
