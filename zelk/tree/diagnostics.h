// Diagnostic records: what a syntax or early error leaves in a tree. Texts
// are either constants or built in the tree's arena; nothing here owns
// memory of its own.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "zelk/tree/arena.h"
#include "zelk/tree/base.h"

namespace zelk {

/// Points at a related place ("opened here").
struct DiagnosticLabel {
  std::string_view text;
  Span span;
};

struct Diagnostic {
  std::string_view message;
  std::string_view hint;  // data() == nullptr: no hint
  const DiagnosticLabel* labels;
  uint32_t label_count;
  Span span;
  uint8_t severity;  // two bits used; the parser writes 0
};

/// What a reporting site passes besides the message: the hint text (null
/// for none), labels and severity. Constant hints live in a table of these;
/// a site that needs labels builds one on the spot.
struct Hint {
  std::string_view text;
  const DiagnosticLabel* labels = nullptr;
  uint32_t label_count = 0;
  uint8_t severity = 0;
};

/// The hint record that stands for "no hint".
inline constexpr Hint no_hint{};

/// Copies the record to the end of the list, growing it in the arena.
/// out_of_memory leaves the list unchanged.
[[nodiscard]] inline ErrorCode appendDiagnostic(ArenaList<Diagnostic>& list, Arena& arena,
                                                const Diagnostic& diagnostic) {
  return list.push(arena, diagnostic, 8);
}

/// A text built in an arena, or the failure to build it.
struct [[nodiscard]] TextResult {
  std::string_view text;
  ErrorCode error;
};

/// The concatenation of the pieces, in the arena: what every message that
/// quotes a name is built with.
inline TextResult joinText(Arena& arena, std::initializer_list<std::string_view> pieces) {
  size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  if (total == 0) return {std::string_view(""), ErrorCode::none};
  char* out = static_cast<char*>(arena.alloc(total, 1));
  if (out == nullptr) return {{}, ErrorCode::out_of_memory};
  size_t at = 0;
  for (std::string_view piece : pieces) {
    if (!piece.empty()) std::memcpy(out + at, piece.data(), piece.size());
    at += piece.size();
  }
  return {std::string_view(out, total), ErrorCode::none};
}

}  // namespace zelk
