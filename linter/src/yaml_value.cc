// Reading and writing YAML through libyaml's event interface. Reading builds
// the generic value from the parser's events; writing replays the value as
// events into libyaml's emitter, which decides the layout.
#include "yaml_value.h"

#include <yaml.h>

#include <algorithm>
#include <map>

namespace belvik {

namespace {

// node() fails once depth reaches this value; the root is depth 0, so collections nest at most 128
// levels.
constexpr int kMaxDepth = 128;
// Aliases may copy at most this many nodes in one document, so a small
// file of nested aliases cannot expand without bound.
constexpr size_t kMaxAliasNodes = 100000;

// libyaml marks count from zero, while messages show line and column counted from one.
std::string mark_text(const yaml_mark_t& mark) {
  return "line " + std::to_string(mark.line + 1) + " column " + std::to_string(mark.column + 1);
}

std::string at_mark(std::string message, const yaml_mark_t& mark) { return message + " at " + mark_text(mark); }

// Counts the node, its items and both the key and the value of each entry, recursively; an alias
// is charged this many nodes for its copy.
size_t count_nodes(const YamlNode& node) {
  size_t n = 1;
  for (const YamlNode& item : node.items()) n += count_nodes(item);
  for (const YamlEntry& e : node.entries()) n += count_nodes(e.key) + count_nodes(e.value);
  return n;
}

// Any style not listed here, including libyaml's "any" style, maps to Style::any.
YamlNode::Style style_of(yaml_scalar_style_t style) {
  switch (style) {
    case YAML_PLAIN_SCALAR_STYLE:
      return YamlNode::Style::plain;
    case YAML_SINGLE_QUOTED_SCALAR_STYLE:
      return YamlNode::Style::single_quoted;
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE:
      return YamlNode::Style::double_quoted;
    case YAML_LITERAL_SCALAR_STYLE:
      return YamlNode::Style::literal;
    case YAML_FOLDED_SCALAR_STYLE:
      return YamlNode::Style::folded;
    default:
      return YamlNode::Style::any;
  }
}

// An empty string is rejected, so a bare sign such as "+" or a prefix such as "0x" with no digits
// after it does not count as a number.
bool all_of(std::string_view s, bool (*pred)(char)) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}

// The underscore is accepted as a digit separator, so "1_000" counts as decimal.
bool is_dec(char c) { return (c >= '0' && c <= '9') || c == '_'; }
bool is_hex(char c) { return is_dec(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_oct(char c) { return (c >= '0' && c <= '7') || c == '_'; }
bool is_bin(char c) { return c == '0' || c == '1' || c == '_'; }

// Reads an optional sign, the .inf spellings, then digits with an optional fraction (at least one
// digit overall) and an optional exponent that needs a digit: "1.5e3" and ".5" pass; "1e", "." and
// "1.2.3" fail because the end is not reached.
bool reads_as_float(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  if (s == ".inf" || s == ".Inf" || s == ".INF") return true;
  size_t i = 0;
  size_t digits = 0;
  while (i < s.size() && is_dec(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_dec(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == start) return false;
  }
  return i == s.size();
}

// Owns one libyaml event.
struct Event {
  // live is set only after libyaml has filled the event, so the destructor frees only events that
  // were actually parsed.
  yaml_event_t e{};
  bool live = false;
  ~Event() {
    if (live) yaml_event_delete(&e);
  }
};

}  // namespace

// Builds nodes from parser events; a friend of YamlNode.
class YamlBuilder {
 public:
  explicit YamlBuilder(std::string_view text) : text_(text) {
    yaml_parser_initialize(&parser_);
    // libyaml refuses a null input even when it is empty.
    const char* data = text.data() ? text.data() : "";
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(data), text.size());
  }
  ~YamlBuilder() { yaml_parser_delete(&parser_); }
  YamlBuilder(const YamlBuilder&) = delete;
  YamlBuilder& operator=(const YamlBuilder&) = delete;

  // Expects stream start, document start, exactly one root node, document end and stream end. An
  // empty input yields stream end where a document start should be, and that is reported as "EOF
  // while parsing a value".
  Result<YamlNode> document() {
    Event ev;
    if (Status s = next(ev); !s) return tl::unexpected(s.error());  // stream start
    Event start;
    if (Status s = next(start); !s) return tl::unexpected(s.error());
    if (start.e.type != YAML_DOCUMENT_START_EVENT)
      return fail(at_mark("EOF while parsing a value", start.e.start_mark));
    Event first;
    if (Status s = next(first); !s) return tl::unexpected(s.error());
    auto root = node(first, 0);
    if (!root) return root;
    Event end;
    if (Status s = next(end); !s) return tl::unexpected(s.error());  // document end
    Event after;
    if (Status s = next(after); !s) return tl::unexpected(s.error());
    // A second document shows up here as a document start instead of the stream end.
    if (after.e.type != YAML_STREAM_END_EVENT) {
      return fail(
          at_mark("deserializing from YAML containing more than one document is not supported", after.e.start_mark));
    }
    return root;
  }

 private:
  // On failure, builds one message from libyaml's problem text and location, adding the context
  // text and its own location only when that location differs from the problem's.
  Status next(Event& ev) {
    if (!yaml_parser_parse(&parser_, &ev.e)) {
      std::string message = parser_.problem ? parser_.problem : "unknown error";
      const yaml_mark_t& pm = parser_.problem_mark;
      if (parser_.error == YAML_READER_ERROR) {
        // The reader locates bad bytes by offset only.
        message = at_mark(message, mark_of_offset(parser_.problem_offset));
      } else {
        message = at_mark(message, pm);
      }
      if (parser_.context) {
        message += ", ";
        message += parser_.context;
        const yaml_mark_t& cm = parser_.context_mark;
        if (cm.line != pm.line || cm.column != pm.column) message = at_mark(message, cm);
      }
      return fail(message);
    }
    ev.live = true;
    return {};
  }

  // The line and column of a byte offset, counted as the parser counts
  // them: characters, not bytes.
  yaml_mark_t mark_of_offset(size_t offset) const {
    yaml_mark_t mark{};
    // The offset is clamped so that the loop never reads past the text.
    offset = std::min(offset, text_.size());
    for (size_t i = 0; i < offset; ++i) {
      const unsigned char c = static_cast<unsigned char>(text_[i]);
      if (c == '\n') {
        ++mark.line;
        mark.column = 0;
      } else if ((c & 0xc0) != 0x80) {
        ++mark.column;
      }
    }
    return mark;
  }

  static void place(YamlNode& n, const yaml_mark_t& mark) {
    n.line_ = mark.line + 1;
    n.column_ = mark.column + 1;
  }

  static std::string text(const yaml_char_t* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

  // A later anchor with the same name replaces the earlier one, so an alias always takes the most
  // recent definition.
  void remember(const yaml_char_t* anchor, const YamlNode& n) {
    if (anchor) anchors_[text(anchor)] = n;
  }

  // Each call consumes the events of one complete node, including the matching end event for a
  // collection, so the caller's next event is the one after it.
  Result<YamlNode> node(Event& ev, int depth) {
    if (depth >= kMaxDepth) return fail(at_mark("recursion limit exceeded", ev.e.start_mark));
    switch (ev.e.type) {
      case YAML_SCALAR_EVENT: {
        const auto& s = ev.e.data.scalar;
        YamlNode n = YamlNode::scalar(std::string(reinterpret_cast<const char*>(s.value), s.length), style_of(s.style));
        n.tag_ = text(s.tag);
        place(n, ev.e.start_mark);
        remember(s.anchor, n);
        return n;
      }
      case YAML_ALIAS_EVENT: {
        // An alias yields a full copy of the anchored node rather than a reference.
        auto found = anchors_.find(text(ev.e.data.alias.anchor));
        if (found == anchors_.end()) return fail(at_mark("unknown anchor", ev.e.start_mark));
        // copied_ accumulates over the whole document: aliasing a 10-node mapping 10,001 times
        // totals 100,010 and fails.
        copied_ += count_nodes(found->second);
        if (copied_ > kMaxAliasNodes) return fail(at_mark("repetition limit exceeded", ev.e.start_mark));
        return found->second;
      }
      case YAML_SEQUENCE_START_EVENT: {
        YamlNode n = YamlNode::sequence();
        n.tag_ = text(ev.e.data.sequence_start.tag);
        place(n, ev.e.start_mark);
        for (;;) {
          Event item;
          if (Status s = next(item); !s) return tl::unexpected(s.error());
          if (item.e.type == YAML_SEQUENCE_END_EVENT) break;
          auto child = node(item, depth + 1);
          if (!child) return child;
          n.items_.push_back(std::move(*child));
        }
        // A collection is remembered only after its children are built, so an alias to it from
        // inside itself finds no such anchor unless the name was defined earlier.
        remember(ev.e.data.sequence_start.anchor, n);
        return n;
      }
      case YAML_MAPPING_START_EVENT: {
        YamlNode n = YamlNode::mapping();
        n.tag_ = text(ev.e.data.mapping_start.tag);
        place(n, ev.e.start_mark);
        for (;;) {
          Event key;
          if (Status s = next(key); !s) return tl::unexpected(s.error());
          if (key.e.type == YAML_MAPPING_END_EVENT) break;
          auto k = node(key, depth + 1);
          if (!k) return k;
          Event value;
          if (Status s = next(value); !s) return tl::unexpected(s.error());
          auto v = node(value, depth + 1);
          if (!v) return v;
          // Entries keep document order; duplicate keys are stored as they come, without any
          // check.
          n.entries_.push_back(YamlEntry{std::move(*k), std::move(*v)});
        }
        remember(ev.e.data.mapping_start.anchor, n);
        return n;
      }
      // Any other event in node position, such as a document start, is rejected.
      default:
        return fail(at_mark("unexpected event", ev.e.start_mark));
    }
  }

  std::string_view text_;
  yaml_parser_t parser_{};
  // Copies of anchored nodes, keyed by anchor name.
  std::map<std::string, YamlNode> anchors_;
  size_t copied_ = 0;
};

YamlNode YamlNode::scalar(std::string value, Style style) {
  YamlNode n;
  n.kind_ = Kind::scalar;
  n.value_ = std::move(value);
  n.style_ = style;
  return n;
}

YamlNode YamlNode::sequence(std::vector<YamlNode> items) {
  YamlNode n;
  n.kind_ = Kind::sequence;
  n.items_ = std::move(items);
  return n;
}

YamlNode YamlNode::mapping(std::vector<YamlEntry> entries) {
  YamlNode n;
  n.kind_ = Kind::mapping;
  n.entries_ = std::move(entries);
  return n;
}

// Only plain, untagged scalars can be null; a quoted 'null' or a tagged value stays a string.
bool YamlNode::is_null() const {
  if (kind_ != Kind::scalar || style_ != Style::plain || !tag_.empty()) return false;
  return value_.empty() || value_ == "~" || value_ == "null" || value_ == "Null" || value_ == "NULL";
}

// A linear scan where the first scalar key with this text wins, so among duplicate keys the
// earliest is returned; a scalar or sequence has no entries and gives null.
const YamlNode* YamlNode::find(std::string_view key) const {
  for (const YamlEntry& e : entries_) {
    if (e.key.is_scalar() && e.key.value() == key) return &e.value;
  }
  return nullptr;
}

YamlNode* YamlNode::find(std::string_view key) {
  return const_cast<YamlNode*>(static_cast<const YamlNode*>(this)->find(key));
}

// True for plain texts that a YAML 1.1 reader would take as null, boolean, integer (decimal, 0x,
// 0o, 0b, signed) or float; version texts such as "1.2.3" stay strings.
bool plain_reads_as_non_string(std::string_view s) {
  static constexpr std::string_view kWords[] = {"",      "~",     "null",  "Null", "NULL", "true", "True", "TRUE",
                                                "false", "False", "FALSE", "y",    "Y",    "yes",  "Yes",  "YES",
                                                "n",     "N",     "no",    "No",   "NO",   "on",   "On",   "ON",
                                                "off",   "Off",   "OFF",   ".nan", ".NaN", ".NAN"};
  for (std::string_view w : kWords) {
    if (s == w) return true;
  }
  std::string_view unsigned_part = s;
  // The sign is stripped here only for the integer checks; reads_as_float handles its own sign.
  if (!unsigned_part.empty() && (unsigned_part[0] == '+' || unsigned_part[0] == '-')) unsigned_part.remove_prefix(1);
  auto prefixed = [&](std::string_view prefix, bool (*pred)(char)) {
    return unsigned_part.substr(0, prefix.size()) == prefix && all_of(unsigned_part.substr(prefix.size()), pred);
  };
  if (all_of(unsigned_part, is_dec)) return true;  // 12, 0123 (octal to some readers), 1_000
  if (prefixed("0x", is_hex) || prefixed("0o", is_oct) || prefixed("0b", is_bin)) return true;
  return reads_as_float(s);
}

Result<YamlNode> parse_yaml_document(std::string_view text) { return YamlBuilder(text).document(); }

// Writing ---------------------------------------------------------------------

namespace {

class Emitter {
 public:
  // Unicode output writes non-ASCII characters as they are, and a negative width lifts the
  // line-length limit, so long scalars are not folded.
  Emitter() {
    yaml_emitter_initialize(&emitter_);
    yaml_emitter_set_output(&emitter_, &Emitter::write, &out_);
    yaml_emitter_set_unicode(&emitter_, 1);
    yaml_emitter_set_width(&emitter_, -1);
  }
  ~Emitter() { yaml_emitter_delete(&emitter_); }
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  // Replays the same event order the reader expects; document start and end are marked implicit,
  // so no explicit document markers are requested.
  Result<std::string> document(const YamlNode& root) {
    yaml_event_t e;
    yaml_stream_start_event_initialize(&e, YAML_UTF8_ENCODING);
    if (Status s = emit(e); !s) return tl::unexpected(s.error());
    yaml_document_start_event_initialize(&e, nullptr, nullptr, nullptr, 1);
    if (Status s = emit(e); !s) return tl::unexpected(s.error());
    if (Status s = node(root); !s) return tl::unexpected(s.error());
    yaml_document_end_event_initialize(&e, 1);
    if (Status s = emit(e); !s) return tl::unexpected(s.error());
    yaml_stream_end_event_initialize(&e);
    if (Status s = emit(e); !s) return tl::unexpected(s.error());
    // Flushing pushes any buffered output through write into out_ before it is returned.
    if (!yaml_emitter_flush(&emitter_)) return failure();
    return out_;
  }

 private:
  // Appends each chunk libyaml produces to the output string; returning 1 reports success to the
  // emitter.
  static int write(void* data, unsigned char* buffer, size_t size) {
    static_cast<std::string*>(data)->append(reinterpret_cast<const char*>(buffer), size);
    return 1;
  }

  tl::unexpected<Error> failure() { return fail(emitter_.problem ? emitter_.problem : "could not write YAML"); }

  Status emit(yaml_event_t& e) {
    // The emitter takes ownership of the event, on failure too.
    if (!yaml_emitter_emit(&emitter_, &e)) return failure();
    return {};
  }

  // An empty tag becomes null, which lets node() mark the event implicit so that no tag is
  // written.
  static yaml_char_t* tag_of(const YamlNode& n) {
    return n.tag().empty() ? nullptr : reinterpret_cast<yaml_char_t*>(const_cast<char*>(n.tag().c_str()));
  }

  static yaml_scalar_style_t scalar_style(const YamlNode& n) {
    switch (n.style()) {
      case YamlNode::Style::plain:
        return YAML_PLAIN_SCALAR_STYLE;
      case YamlNode::Style::single_quoted:
        return YAML_SINGLE_QUOTED_SCALAR_STYLE;
      case YamlNode::Style::double_quoted:
        return YAML_DOUBLE_QUOTED_SCALAR_STYLE;
      case YamlNode::Style::literal:
        return YAML_LITERAL_SCALAR_STYLE;
      case YamlNode::Style::folded:
        return YAML_FOLDED_SCALAR_STYLE;
      case YamlNode::Style::any:
        break;
    }
    // A string that would read back as another type is quoted.
    if (n.tag().empty() && plain_reads_as_non_string(n.value())) return YAML_SINGLE_QUOTED_SCALAR_STYLE;
    // A value with newlines is written as a literal block, which keeps its line breaks visible.
    if (n.value().find('\n') != std::string::npos) return YAML_LITERAL_SCALAR_STYLE;
    return YAML_ANY_SCALAR_STYLE;
  }

  Status node(const YamlNode& n) {
    yaml_event_t e;
    yaml_char_t* tag = tag_of(n);
    // With no tag, implicit is set for both plain and quoted forms, so libyaml need not print a
    // tag to keep the type.
    int implicit = tag ? 0 : 1;
    switch (n.kind()) {
      case YamlNode::Kind::scalar: {
        yaml_scalar_event_initialize(&e, nullptr, tag,
                                     reinterpret_cast<yaml_char_t*>(const_cast<char*>(n.value().data())),
                                     static_cast<int>(n.value().size()), implicit, implicit, scalar_style(n));
        return emit(e);
      }
      case YamlNode::Kind::sequence: {
        yaml_sequence_start_event_initialize(&e, nullptr, tag, implicit, YAML_ANY_SEQUENCE_STYLE);
        if (Status s = emit(e); !s) return s;
        for (const YamlNode& item : n.items()) {
          if (Status s = node(item); !s) return s;
        }
        yaml_sequence_end_event_initialize(&e);
        return emit(e);
      }
      case YamlNode::Kind::mapping: {
        yaml_mapping_start_event_initialize(&e, nullptr, tag, implicit, YAML_ANY_MAPPING_STYLE);
        if (Status s = emit(e); !s) return s;
        for (const YamlEntry& entry : n.entries()) {
          if (Status s = node(entry.key); !s) return s;
          if (Status s = node(entry.value); !s) return s;
        }
        yaml_mapping_end_event_initialize(&e);
        return emit(e);
      }
    }
    return {};
  }

  yaml_emitter_t emitter_{};
  std::string out_;
};

}  // namespace

// A fresh emitter is used for each call, so the output holds exactly one document.
Result<std::string> emit_yaml(const YamlNode& root) { return Emitter().document(root); }

}  // namespace belvik
