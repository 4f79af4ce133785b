// pnpm-workspace.yaml as a generic YAML value, read and written through
// libyaml. Every scalar keeps its text and the way it was quoted, so writing
// the value back changes nothing but the layout: 1.10 stays 1.10, 'true'
// stays a string, '' stays an empty string. Comments and the earlier layout
// are not kept; the output is laid out as libyaml lays out a document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace belvik {

struct YamlEntry;

class YamlNode {
 public:
  enum class Kind : uint8_t { scalar, sequence, mapping };
  /// How a scalar was written; `any` lets the writer choose, quoting the
  /// text when it would otherwise read back as a number, boolean or null.
  enum class Style : uint8_t { any, plain, single_quoted, double_quoted, literal, folded };

  /// A scalar with the given text and style.
  static YamlNode scalar(std::string value, Style style = Style::any);
  static YamlNode sequence(std::vector<YamlNode> items = {});
  static YamlNode mapping(std::vector<YamlEntry> entries = {});

  Kind kind() const { return kind_; }
  bool is_scalar() const { return kind_ == Kind::scalar; }
  bool is_sequence() const { return kind_ == Kind::sequence; }
  bool is_mapping() const { return kind_ == Kind::mapping; }

  /// Scalars: the text (escapes and folding resolved) and its style.
  const std::string& value() const { return value_; }
  Style style() const { return style_; }
  /// An explicit tag as the document wrote it, resolved to its full form
  /// ("tag:yaml.org,2002:str"); empty when there was none.
  const std::string& tag() const { return tag_; }

  /// Whether a plain scalar reads as null (~, null, an empty text).
  bool is_null() const;

  const std::vector<YamlNode>& items() const { return items_; }
  std::vector<YamlNode>& items() { return items_; }
  const std::vector<YamlEntry>& entries() const { return entries_; }
  std::vector<YamlEntry>& entries() { return entries_; }

  /// The value of the first entry of a mapping whose key is the scalar
  /// `key`, or null.
  const YamlNode* find(std::string_view key) const;
  YamlNode* find(std::string_view key);

  /// Where the node starts in the text it was read from (1-based; 0 for a
  /// node built by code).
  size_t line() const { return line_; }
  size_t column() const { return column_; }

 private:
  friend class YamlBuilder;
  Kind kind_ = Kind::scalar;
  Style style_ = Style::any;
  std::string value_;
  std::string tag_;
  std::vector<YamlNode> items_;
  std::vector<YamlEntry> entries_;
  size_t line_ = 0;
  size_t column_ = 0;
};

struct YamlEntry {
  YamlNode key;
  YamlNode value;
};

/// Reads a text that must hold exactly one YAML document. Aliases are
/// replaced by copies of what they name. Errors are libyaml's problem and
/// position ("did not find expected key at line 3 column 1, while parsing
/// a block mapping at line 1 column 1"), or "EOF while parsing a value"
/// for a text without a document, or "deserializing from YAML containing
/// more than one document is not supported".
Result<YamlNode> parse_yaml_document(std::string_view text);

/// Writes one document in libyaml's layout (block collections, two-space
/// mappings, "- " items of a mapping's sequence at the key's indentation,
/// no line wrapping), ending with a line break.
Result<std::string> emit_yaml(const YamlNode& root);

/// Whether `text`, written as a plain scalar, would read back as something
/// other than a string (null, boolean, number).
bool plain_reads_as_non_string(std::string_view text);

}  // namespace belvik
