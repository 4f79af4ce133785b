// Shared pieces of variable declarations and `for` heads: the binding of one
// declarator and the message builders that name the declaration keyword.
#pragma once

#include <cstdint>
#include <string_view>

#include "zelk/parser/grammar.h"

namespace zelk {

/// How the declarator loop treats one declaration.
struct DeclaratorRules {
  VariableKind kind;
  uint8_t init_flags;        // expression flags of initializers (a `for` head turns `in` off)
  bool require_initializer;  // report a missing one here; a `for` head judges after its form is known
  bool for_head = false;     // a `for` head's, where TypeScript reads no `!` after the name
};

/// The declarators after the keyword, through the last one, pushed on the
/// list stack: each binding with TypeScript's `!` and annotation, its
/// initializer and their checks.
struct [[nodiscard]] Declarators {
  uint32_t end;     // the last declarator's end
  uint8_t present;  // 0 with error none: a diagnostic was reported
  ErrorCode error;
};
Declarators pushDeclarators(Parser& p, const DeclaratorRules& rules);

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
