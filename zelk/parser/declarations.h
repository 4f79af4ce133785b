// Shared pieces of variable declarations and `for` heads: the binding of one
// declarator and the message builders that name the declaration keyword.
#pragma once

#include <cstdint>
#include <string_view>

#include "zelk/parser/grammar.h"

namespace zelk {

/// VariableKind values.
enum VariableKindValue : uint8_t {
  variable_var = 0,
  variable_let = 1,
  variable_const = 2,
  variable_using = 3,
  variable_await_using = 4,
};

/// The keyword text of a declaration kind in messages: "let", "await using".
std::string_view variableKeyword(uint8_t kind);

/// A declaration with the `declare` byte (TypeScript `declare let x`);
/// `start` is used when `has_start` is set, else the keyword's start.
NodeResult parseVariableDeclaration(Parser& p, bool await_using, bool declare, uint32_t start, bool has_start);

/// The target of one declarator: a checked name as binding_identifier, or
/// an object or array literal converted into a pattern.
NodeResult parseDeclarationBinding(Parser& p);

/// Whether a declarator's target is a destructuring pattern (looking
/// through defaults).
bool isPatternBinding(const Parser& p, NodeIndex binding);

[[nodiscard]] ErrorCode formatBlockOnlyDeclarationMessage(Parser& p, std::string_view keyword, std::string_view* out);
[[nodiscard]] ErrorCode formatDeclarationInitMessage(Parser& p, std::string_view keyword, std::string_view* out);
[[nodiscard]] ErrorCode formatBindingPatternDeclarationMessage(Parser& p, std::string_view keyword,
                                                               std::string_view* out);
[[nodiscard]] ErrorCode formatForHeadInitMessage(Parser& p, std::string_view keyword, std::string_view* out);
[[nodiscard]] ErrorCode formatForInDeclarationMessage(Parser& p, std::string_view article, std::string_view keyword,
                                                      std::string_view* out);

}  // namespace zelk
