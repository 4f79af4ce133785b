// Operations the node printers share, called directly rather than through
// the print table.
#pragma once

#include <cstdint>

#include "zelk/printer/context.h"

namespace zelk {

// ---------------------------------------------------------------------------
// Statements (statements.cc).

/// ";" now in pretty output, the pending semicolon in minified output.
void endStatement(PrintContext& ctx);

/// Writes the pending semicolon, if any.
void writePendingSemicolon(PrintContext& ctx);

/// The statements of a run, one per line in pretty output; directives are
/// allowed first when `prologue_allowed`.
void emitStatementList(PrintContext& ctx, ExtraRange statements, bool prologue_allowed);

}  // namespace zelk
