// The JSX parser's operations that other files and the tests call: the
// element entry with its three endings, and the text helpers. The lexer's
// JSX mode is switched only by jsx.cc.
#pragma once

#include <cstdint>

#include "zelk/parser/parser.h"
#include "zelk/tree/base.h"

namespace zelk {

/// What happens after the last `>` of an element, by where it stands.
enum class JsxEnding : uint8_t {
  operand,          // JSX mode off, advance with the ordinary scanner
  child,            // JSX mode off, no advance: the children loop scans on
  attribute_value,  // JSX mode on, advance to the next attribute token
};

/// At the `<` that opens an element or fragment: the element, no node after
/// its diagnostic, or a failure. Checks the nesting depth before moving.
NodeResult parseJsxElement(Parser& p, JsxEnding ending);

/// Decodes the character references of source bytes [start, end) and
/// interns the result.
[[nodiscard]] ErrorCode decodeJsxText(Parser& p, uint32_t start, uint32_t end, StringRef* out);

/// Whether an opening and a closing element name are the same name.
bool jsxElementNamesEqual(const Tree& tree, NodeIndex opening, NodeIndex closing);

}  // namespace zelk
