// The TypeScript declaration parsers' functions that their files call across
// one another (type aliases, interfaces and import aliases; namespaces,
// modules and `global`; enums), and the numeric-name helpers of enums.
#pragma once

#include <cstdint>
#include <string_view>

#include "zelk/parser/grammar.h"

namespace zelk {

/// The declared name at the current token as a binding_identifier: checked
/// unless it is a plain identifier, then consumed whatever it is, except a
/// closing token (`}`, `)`, `]`, `;`, end of file), which is reported and
/// left where it is so the statements after it survive.
NodeResult parseDeclarationName(Parser& p);

/// The name of a declaration only TypeScript has (a type alias, an
/// interface, an enum, a namespace), as TypeScript reads it: async code and
/// generators keep `await` and `yield` from it in ambient code too, and a
/// module's `await` is the checks' to report.
NodeResult parseTsDeclarationName(Parser& p);

/// At `namespace` or `module`, through the body or the statement end; the
/// declaration spans from `start`.
NodeResult parseTsModuleDeclaration(Parser& p, bool declare, uint32_t start, ModuleKeyword keyword);
/// At `global`: the augmentation and its body.
NodeResult parseTsGlobalDeclaration(Parser& p, bool declare, uint32_t start);
/// At `{`: a ts_module_block through its `}`.
NodeResult parseTsModuleBlock(Parser& p);

/// At `enum`: the name and body as a ts_enum_declaration.
NodeResult parseTsEnumForm(Parser& p, bool is_const, bool declare, uint32_t start);
/// At `{`: the member list of an enum as a ts_enum_body.
NodeResult parseTsEnumDeclaration(Parser& p);

}  // namespace zelk
