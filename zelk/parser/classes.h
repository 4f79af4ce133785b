// Classes: the options a caller passes to the class parser, the class
// parser's entries, and the member parser the class body calls.
#pragma once

#include <cstdint>

#include "zelk/parser/grammar.h"

namespace zelk {

/// What the caller knows about the class; each byte 0 or 1.
struct ClassOptions {
  uint8_t is_expression;      // an operand
  uint8_t is_export_default;  // after `export default`: the name may be left out
  uint8_t is_declare;         // `declare class`
  uint8_t is_abstract;        // `abstract class`
};

/// From `class` (or, in TypeScript, a leading `abstract`/`declare`) through
/// the body: a class_definition starting at `start` when `start_given`, else
/// at the current token, carrying `decorators`.
NodeResult parseClass(Parser& p, ClassOptions& options, uint32_t start, bool start_given, ExtraRange decorators);

/// parseClass without decorators; `start` holds the start in its low 32 bits
/// and "given" in bit 32.
NodeResult parseClassExpression(Parser& p, ClassOptions options, uint64_t start);

/// At `@` in expression position: the decorators and the class they decorate.
NodeResult parseDecoratedClassExpression(Parser& p, ClassOptions options);

/// Decorators already parsed, at `export`: the export node around the class.
NodeResult parseDecoratedClassDeclaration(Parser& p, ExtraRange decorators);

/// Whether `declare`/`abstract` words (each once, no line breaks) lead to
/// `class` here. Nothing moves.
bool isAbstractOrDeclareClassStart(Parser& p);

/// One member of a class body, at a token other than `;`, `}` and end of
/// file. Absent ends the whole class.
NodeResult parseClassMember(Parser& p);

}  // namespace zelk
