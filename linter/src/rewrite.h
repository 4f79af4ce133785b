// Rewriting package.json files the way their authors wrote them: the
// detected indentation unit, the key order of the text, and one final line
// break in the text's own line-ending style. Every fix that edits a manifest
// goes through edit_manifest: read, parse, edit the value, render, replace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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
/// ": " after keys, "{}" and "[]" when empty, inner line breaks "\n", and
/// no final line break.
std::string render_json_pretty(const JsonValue& value, std::string_view indent);

/// render_json_pretty followed by one line break of `newline`.
std::string render_manifest(const JsonValue& value, std::string_view indent, NewlineStyle newline);

/// The read-edit-write protocol of every fix: reads the manifest at `path`,
/// parses it, calls `edit` on its value and, when `edit` returns true,
/// renders it with the detected layout and replaces the file atomically.
/// Returns whether the file was written. Errors: the I/O error's text or
/// the JSON reader's message.
Result<bool> edit_manifest(const std::filesystem::path& path, const std::function<bool(JsonValue&)>& edit);

}  // namespace belvik
