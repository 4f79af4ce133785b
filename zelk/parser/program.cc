// The parse driver's top-level statement list.
#include "zelk/parser/driver.h"
#include "zelk/parser/grammar.h"

namespace zelk {

ListResult parseTopLevelStatements(Parser& parser) { return parseStatementList(parser, stop_none, list_program); }

}  // namespace zelk
