// Module syntax shared by the import and export parsers: the names inside
// specifier braces, module export names, the import-attributes clause, and
// the placement check that every module item goes through.
#pragma once

#include <cstdint>

#include "zelk/parser/grammar.h"

namespace zelk {

/// The token two ahead (after the next one); `invalid` when scanning fails.
/// Nothing moves.
Token peekSecondToken(Parser& p);

/// An identifier name (keywords included) or a string literal.
NodeResult parseModuleExportName(Parser& p);

/// The names of one specifier inside braces. For imports `first` is the
/// imported name and `second` the local one; for exports `first` is the
/// local name and `second` the exported one. `first` is node_none when the
/// specifier has a single name.
struct [[nodiscard]] SpecifierNames {
  NodeIndex first;
  NodeIndex second;
  Token second_token;  // the token the second name was read from
  bool type_only;
  uint8_t present;
  ErrorCode error;
};
SpecifierNames parseSpecifierNames(Parser& p);

/// `with { key: "value", ... }` (or `assert` on the same line) after a module
/// specifier. The range is empty when there is no clause and after a
/// malformed one, which is skipped through its closing `}`; `*end` moves to
/// the end of the last token the clause consumed. Absent only after a lexer
/// error.
struct [[nodiscard]] AttributesResult {
  ExtraRange range;
  uint8_t present;
  ErrorCode error;
};
AttributesResult parseImportAttributes(Parser& p, uint32_t* end);

/// At `import` (not an import call): the import declaration, or the
/// TypeScript alias `import x = ...`. `start` is used when `use_start` is set.
NodeResult parseImportDeclaration(Parser& p, uint32_t start, bool use_start);

/// Reports an import or export that stands outside a module or below its top
/// level; the node is kept either way.
NodeResult checkModuleItemPlacement(Parser& p, NodeResult result, StatementListKind list_kind);

}  // namespace zelk
