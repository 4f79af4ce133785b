// Plain value types shared by every stage of libzelk: error codes, node
// indices, spans, text references and the result word of parse functions.
// Nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelk {

/// One code for every failure in libzelk. Syntax errors are not failures:
/// they are diagnostics in the tree.
enum class ErrorCode : uint16_t {
  none = 0,
  malformed = 1,
  out_of_memory = 2,
  napi_failed = 3,
  // The lexer's codes (14, 122-142) are listed in zelk/lexer/lexer_errors.def;
  // they travel as diagnostics, not as failures.
  invalid_utf8 = 14,
  nesting_too_deep = 121,
};

using NodeIndex = uint32_t;
inline constexpr NodeIndex node_none = 0xFFFFFFFFu;

/// A range of byte offsets (UTF-16 units once in the transfer format).
struct Span {
  uint32_t start;
  uint32_t end;
  friend constexpr bool operator==(Span, Span) = default;
};

/// Text as offsets: below the source length into the source, at or above it
/// into the string pool.
struct StringRef {
  uint32_t start;
  uint32_t end;
  friend constexpr bool operator==(StringRef, StringRef) = default;
};

/// A run of node indices in the tree's extra list.
struct ExtraRange {
  uint32_t start;
  uint32_t count;
  friend constexpr bool operator==(ExtraRange, ExtraRange) = default;
};

/// What every node-producing parse function returns, in one 64-bit word:
/// node index in bits 0-31, node present in bit 32, ErrorCode in bits 48-63.
class [[nodiscard]] NodeResult {
 public:
  constexpr NodeResult() : bits_(0) {}
  static constexpr NodeResult node(NodeIndex index) { return NodeResult(uint64_t{index} | kPresent); }
  static constexpr NodeResult absent() { return NodeResult(0); }
  static constexpr NodeResult failure(ErrorCode code) {
    return NodeResult(uint64_t{static_cast<uint16_t>(code)} << 48);
  }

  constexpr bool present() const { return (bits_ & kPresent) != 0; }
  constexpr NodeIndex index() const { return present() ? static_cast<NodeIndex>(bits_) : node_none; }
  constexpr ErrorCode error() const { return static_cast<ErrorCode>(bits_ >> 48); }
  constexpr bool failed() const { return (bits_ >> 48) != 0; }
  constexpr uint64_t bits() const { return bits_; }

 private:
  static constexpr uint64_t kPresent = uint64_t{1} << 32;
  explicit constexpr NodeResult(uint64_t bits) : bits_(bits) {}
  uint64_t bits_;
};

/// What list-producing parse functions return.
struct [[nodiscard]] ListResult {
  ExtraRange range;
  ErrorCode error;
  constexpr bool failed() const { return error != ErrorCode::none; }
};

}  // namespace zelk
