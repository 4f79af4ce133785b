// Rewriting package.json files the way their authors wrote them: the
// detected indentation unit, the key order of the text, every line break in
// the text's own style, a byte order mark kept, numbers and lone surrogate
// escapes as they were written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "error.h"
#include "json.h"

namespace belvik {

enum class NewlineStyle : uint8_t { cr, lf, crlf };

/// "\r", "\n" or "\r\n".
std::string_view newline_text(NewlineStyle style);

/// A manifest's order-keeping value and how its text was laid out.
struct ManifestDocument {
  /// A run of spaces or tabs; empty when no line is indented.
  std::string indent;
  JsonValue value;
  NewlineStyle newline = NewlineStyle::lf;
  /// Whether the text began with a UTF-8 byte order mark.
  bool byte_order_mark = false;
};

/// Parses a manifest's text (any JSON value) and detects its layout.
/// Fails with the JSON reader's message.
Result<ManifestDocument> parse_manifest(std::string_view text);

/// The text's indentation unit: the step by which its lines' indentation
/// most often grows (ties go to the step that more often repeats between
/// consecutive lines, then to the first seen). Single-space steps count
/// only when nothing else is found.
std::string detect_indent(std::string_view text);

/// The most frequent line break of "\r\n", "\n" and "\r"; a tie for the
/// most frequent (or no line break at all) is "\n".
NewlineStyle detect_newline(std::string_view text);

/// The value with one member or element per line, `indent` per level,
/// ": " after keys, "{}" and "[]" when empty, `newline` between lines, and
/// no final line break.
std::string render_json_pretty(const JsonValue& value, std::string_view indent,
                               NewlineStyle newline = NewlineStyle::lf);

/// The document's text: its byte order mark if it had one, the value laid
/// out by render_json_pretty in its indentation and line-break style, and
/// one final line break.
std::string render_manifest(const ManifestDocument& document);

}  // namespace belvik
