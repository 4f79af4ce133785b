// Shared vocabulary of the statement and expression parsers: flags, levels,
// the token-advance step as the parsers use it, node building, and the
// declarations of every parse function that another parser file calls.
// Everything the parsers read or write on the Parser goes through the small
// inline helpers here, so the parsing code itself stays about grammar.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "zelk/lexer/token.h"
#include "zelk/lexer/token_enums.h"
#include "zelk/parser/advance.h"
#include "zelk/parser/parser.h"
#include "zelk/parser/report.h"
#include "zelk/parser/typescript.h"
#include "zelk/tree/base.h"
#include "zelk/tree/node_layout.h"

namespace zelk {

// ---------------------------------------------------------------------------
// Flags and levels

/// ExpressionFlags bits.
inline constexpr uint8_t allow_in = 1u << 0;
inline constexpr uint8_t allow_arrow_return_type = 1u << 1;
inline constexpr uint8_t expression_flags_default = allow_in | allow_arrow_return_type;

/// Minimum precedence levels of parseExpression.
inline constexpr uint8_t precedence_lowest = 0;
inline constexpr uint8_t precedence_assignment = 2;
inline constexpr uint8_t precedence_unary = 14;

/// The kind of statement list, handed on to parseStatement.
enum StatementListKind : uint8_t {
  list_program = 0,
  list_function_body = 1,
  list_ts_module_block = 2,
  list_nested = 3,
};

/// The token that ends a statement list, if any.
struct StopToken {
  TokenKind kind;
  uint8_t present;
};
inline constexpr StopToken stop_none{0, 0};
inline constexpr StopToken stop_right_brace{tok::right_brace, 1};

// ---------------------------------------------------------------------------
// Tokens

inline const Token& current(const Parser& p) { return p.current; }
inline TokenKind currentKind(const Parser& p) { return p.current.kind; }
inline bool at(const Parser& p, TokenKind kind) { return p.current.kind == kind; }
inline bool hasLineBreakBefore(const Token& t) { return (t.flags & line_break_before) != 0; }
inline Span spanOf(const Token& t) { return Span{t.start, t.end}; }

/// What one step of the token advance gave: a new token, a scanner error that
/// is already a diagnostic (no new token), or a failure code.
struct [[nodiscard]] Stepped {
  ErrorCode error;
  bool made;
  constexpr bool ok() const { return made; }
  /// The parse result to return when the step made no token.
  constexpr NodeResult result() const {
    return error != ErrorCode::none ? NodeResult::failure(error) : NodeResult::absent();
  }
};

inline Stepped stepped(AdvanceResult r) { return Stepped{r.error(), r.ok()}; }

/// Moves to the next token (the inline fast path first, then the slow step).
Stepped next(Parser& p);

/// `next` with its fast path inlined, for the few places that step past
/// most of a file's tokens (operands, member names, arguments, literals,
/// statement ends); elsewhere the call is cheaper in code size.
[[gnu::always_inline]] inline Stepped nextInline(Parser& p) { return stepped(advance(p)); }

/// `next`, after reporting a keyword written with escapes.
Stepped advancePastKeyword(Parser& p);

/// What a peek saves and gives back: the lexer position, its comment count
/// and its pending token flags.
struct LookaheadState {
  uint32_t position;
  uint32_t comment_count;
  uint8_t pending_flags;
};
LookaheadState saveLookahead(const Parser& p);
void restoreLookahead(Parser& p, const LookaheadState& saved);

/// The kind of the token after the current one; `invalid` when it cannot be
/// scanned. Nothing moves.
TokenKind peekKind(Parser& p);
/// The same, with the token's flags.
Token peekToken(Parser& p);

// ---------------------------------------------------------------------------
// Nodes

/// Appends the node a draft describes; its index is the node count before
/// the call: emit(p, draft::await_expression{.argument = argument}, span).
template <typename Draft>
inline NodeResult emit(Parser& p, const Draft& d, Span span) {
  return appendNode(p, toNode(d), span);
}

/// Copies scratch-stack entries [from, end) to the extra list and truncates
/// the stack back to `from`.
inline ListResult finishList(Parser& p, ScratchStackId stack, uint32_t from) {
  ListResult list = copyToExtra(p, stack, from, p.scratch[stack].length);
  p.scratch[stack].length = from;
  return list;
}
inline uint32_t scratchLength(const Parser& p, ScratchStackId s) { return p.scratch[s].length; }
inline void truncateScratch(Parser& p, ScratchStackId s, uint32_t length) { p.scratch[s].length = length; }

// ---------------------------------------------------------------------------
// Diagnostics as the parsers use them (fixed texts; no labels)

/// A diagnostic with a fixed hint text (empty: no hint) and no labels.
[[nodiscard]] inline ErrorCode report(Parser& p, Span span, std::string_view message, std::string_view hint = {}) {
  return reportDiagnostic(p, span, message, Hint{hint});
}
/// `message` + ", but found " + the current token's description, at the
/// current token.
[[nodiscard]] inline ErrorCode reportExpectedHere(Parser& p, std::string_view message, std::string_view hint = {}) {
  return reportExpected(p, spanOf(p.current), message, Hint{hint});
}
/// The failure result of a code: fail(ErrorCode::out_of_memory).
inline NodeResult fail(ErrorCode e) { return NodeResult::failure(e); }
/// No node after a diagnostic, or the failure of reporting it:
/// `return absentOr(report(...));`.
inline NodeResult absentOr(ErrorCode e) { return e != ErrorCode::none ? fail(e) : NodeResult::absent(); }
/// reportExpectedHere, then no node.
inline NodeResult expected(Parser& p, std::string_view message, std::string_view hint = {}) {
  return absentOr(reportExpectedHere(p, message, hint));
}
/// report, then no node.
inline NodeResult reported(Parser& p, Span span, std::string_view message, std::string_view hint = {}) {
  return absentOr(report(p, span, message, hint));
}

/// Joins the pieces into one text in the Tree arena.
[[nodiscard]] inline ErrorCode joinText(Parser& p, std::string_view* out,
                                        std::initializer_list<std::string_view> pieces) {
  TextResult r = joinText(p, pieces);
  *out = r.text;
  return r.error;
}
/// The description of a token for messages: 'word', "string", end of file.
[[nodiscard]] inline ErrorCode describe(Parser& p, const Token& t, std::string_view* out) {
  TextResult r = describeToken(p, t);
  *out = r.text;
  return r.error;
}
/// Interns a decoded text in the string pool.
[[nodiscard]] inline ErrorCode internText(Parser& p, std::string_view text, StringRef* out) {
  StringResult r = internString(p.tree, text);
  *out = r.ref;
  return r.error;
}

/// "Unterminated parenthesized expression" with an "opened here" label.
[[nodiscard]] ErrorCode reportUnterminatedParenthesis(Parser& p, uint32_t open);

// ---------------------------------------------------------------------------
// Names and strings

[[nodiscard]] ErrorCode checkIdentifierReference(Parser& p, TokenKind kind, uint32_t start, uint32_t end);
[[nodiscard]] ErrorCode checkBindingIdentifier(Parser& p, TokenKind kind, uint32_t start, uint32_t end);
/// A name only TypeScript has (a type parameter's, a predicate's or index
/// signature's parameter's, a type alias's, an interface's, an enum's, a
/// namespace's) as TypeScript's parser holds it: no reserved word, nor
/// `await` in an async function's code (asyncCode) or `yield` in a
/// generator's, in ambient code too; the checks report what strict code and
/// a module reserve. `binding` words the message as a binding's.
[[nodiscard]] ErrorCode checkTsName(Parser& p, TokenKind kind, uint32_t start, uint32_t end, bool binding = true);
/// Whether checkTsName has anything to say about this token.
inline bool needsTsNameCheck(const Parser& p, TokenKind kind) {
  if (kind == tok::identifier_token) return false;
  if (!tokenHas(kind, k_identifier_like) || tokenHas(kind, k_reserved)) return true;
  if (kind == tok::kw_await) return asyncCode(p);
  return kind == tok::kw_yield && (p.context_flags & in_generator) != 0;
}
[[nodiscard]] ErrorCode formatReservedIdentifierMessage(Parser& p, const Token& t, std::string_view* out);
[[nodiscard]] ErrorCode formatReservedBindingMessage(Parser& p, const Token& t, std::string_view* out);
NodeResult parseIdentifierName(Parser& p);
NodeResult parseNameAfterDot(Parser& p);
/// `.b.c` after `left`; with `names`, no part is a reserved word, nor
/// `await` in async code or `yield` in a generator (`import A = B.C`:
/// TypeScript reads them as names, which strict code and modules reserve
/// nothing of after the dot).
NodeResult parseQualifiedNameRest(Parser& p, NodeIndex left, bool names = false);
NodeResult parseStringLiteral(Parser& p);
/// The name of an identifier token: its span, or the decoded text when escaped;
/// empty for a token that is not a word (taken as a name after an error).
[[nodiscard]] ErrorCode identifierText(Parser& p, const Token& t, StringRef* out);
/// The text a name node holds: an identifier's name (of any identifier
/// kind, the `#` of a private name excluded) or a string literal's value;
/// empty for every other kind.
StringRef nameText(const Parser& p, NodeIndex node);
[[nodiscard]] ErrorCode decodeEscapedIdentifier(Parser& p, uint32_t start, uint32_t end, StringRef* out);
[[nodiscard]] ErrorCode decodeStringLiteral(Parser& p, uint32_t start, uint32_t end, StringRef* out);

// ---------------------------------------------------------------------------
// Statements

ListResult parseStatementList(Parser& p, StopToken stop, StatementListKind kind);
[[nodiscard]] ErrorCode recoverToStatement(Parser& p, StopToken stop);
NodeResult parseStatement(Parser& p, bool single_statement, StatementListKind list_kind);
NodeResult parseBlockStatement(Parser& p);
NodeResult parseExpressionStatement(Parser& p);
NodeResult parseExpressionOrLabeledStatement(Parser& p);
NodeResult parseLabelIdentifier(Parser& p);

/// The statement terminator rule: accepts `;` (consumed), `}`, end of file
/// or a line break before the current token. Present (with no meaningful
/// index) when accepted, *end then being the statement's final end; absent
/// after its diagnostic; or a failure.
[[nodiscard]] NodeResult consumeStatementSemicolon(Parser& p, uint32_t* end);

/// `using` and `await using`: declarations of disposable resources.
constexpr bool isUsingKind(VariableKind kind) {
  return kind == VariableKind::using_ || kind == VariableKind::await_using;
}

/// True when `let` at the current token is an identifier, not a declaration.
bool isLetExpressionStart(Parser& p);
/// True when `await` at the current token starts an `await using` declaration.
bool isAwaitUsingDeclaration(Parser& p);
[[nodiscard]] ErrorCode formatCaseDeclarationMessage(Parser& p, std::string_view keyword, std::string_view* out);

// ---------------------------------------------------------------------------
// Expressions

NodeResult parseExpression(Parser& p, uint8_t min_precedence, uint8_t flags);
NodeResult parseSequenceExpression(Parser& p, uint8_t precedence, NodeIndex first, uint8_t flags);
NodeResult parseConditionalExpression(Parser& p, uint8_t precedence, NodeIndex test, uint8_t flags);
NodeResult parseUnaryExpression(Parser& p);
NodeResult parseUpdateExpression(Parser& p, bool prefix, NodeIndex operand);
NodeResult parseAwaitExpression(Parser& p);
NodeResult parseYieldExpression(Parser& p, uint8_t flags);
NodeResult parseNumericLiteral(Parser& p);
NodeResult parseBooleanLiteral(Parser& p);
NodeResult parseNullLiteral(Parser& p);
NodeResult parseThisExpression(Parser& p);
NodeResult parseSuperExpression(Parser& p);
NodeResult parseRegExpLiteral(Parser& p);
NodeResult parseNoSubstitutionTemplate(Parser& p, uint8_t tagged);
NodeResult parseTemplateLiteral(Parser& p, uint8_t tagged);
/// The operands that read alike wherever an operand stands: literals,
/// names, templates, `function`, `class`, `new`, `import`, `super`, `this`;
/// "Expected an expression" at any other token.
NodeResult parsePrimaryExpression(Parser& p);
/// An identifier_reference from the current identifier-like token; advances.
NodeResult parseIdentifierReferenceToken(Parser& p);

/// The phase word of an import (`import source`, `import defer`), if any.
struct ImportPhaseWord {
  bool present = false;
  ImportPhase phase = ImportPhase::source;
};

/// The contents of `( ... )` read as a list of expressions.
struct ParenthesizedList {
  ExtraRange elements;
  uint32_t open;
  uint32_t close;
  uint8_t dangling_comma;
  uint8_t present;
  ErrorCode error;
};
ParenthesizedList parseParenthesizedList(Parser& p);
NodeResult finishParenthesizedList(Parser& p, const ParenthesizedList& list);
NodeResult parseParenthesizedOrArrow(Parser& p, uint8_t min_precedence, uint8_t flags);
NodeResult parseAsyncFunctionOrArrow(Parser& p, uint8_t min_precedence, uint8_t flags);

[[nodiscard]] ErrorCode convertToAssignmentTarget(Parser& p, NodeIndex node);

/// Through parentheses and TypeScript wrappers to the expression they hold.
NodeIndex unwrapTarget(const Parser& p, NodeIndex n);
/// A variable or a non-optional property access, through parentheses and
/// TypeScript wrappers: what compound assignments and `++`/`--` may change.
bool isSimpleTarget(const Parser& p, NodeIndex n);

[[nodiscard]] ErrorCode formatUnexpectedTokenAfterExpression(Parser& p, std::string_view* out);
[[nodiscard]] ErrorCode formatMixedOperatorsMessage(Parser& p, LogicalOperator left_op, LogicalOperator right_op,
                                                    std::string_view* out);
[[nodiscard]] ErrorCode formatUnaryExponentMessage(Parser& p, std::string_view op, std::string_view* out);
[[nodiscard]] ErrorCode formatExponentParenthesesHint(Parser& p, std::string_view op, std::string_view* out);

// ---------------------------------------------------------------------------
// Constructs parsed in files of their own

NodeResult parseCallArguments(Parser& p, NodeIndex callee, bool optional, NodeIndex type_arguments);
NodeResult parseElementAccess(Parser& p, NodeIndex object, bool optional);
NodeResult parseMemberName(Parser& p);
NodeResult parseCallSuffixes(Parser& p, NodeIndex left);
NodeResult parseTaggedTemplateExpression(Parser& p, NodeIndex tag, NodeIndex type_arguments);
NodeResult parseInstantiationExpression(Parser& p, NodeIndex left);
NodeResult parseNonNullExpression(Parser& p, NodeIndex expression);
NodeResult parseTypeAssertion(Parser& p);
NodeResult parseArrowFromIdentifier(Parser& p, NodeIndex identifier, bool async, uint32_t start, uint8_t flags);
NodeResult parseArrowFromParenthesizedList(Parser& p, const ParenthesizedList& list, uint32_t start, uint8_t flags);
NodeResult tryParseGenericArrowFunction(Parser& p, bool async, uint32_t start, uint8_t flags);
/// 0 not an arrow function, 1 certainly one, 2 undecided.
uint8_t isParenthesizedArrowStart(Parser& p);
NodeResult parseParenthesizedArrowFunction(Parser& p, bool async, uint32_t start, uint8_t flags, bool speculative);
NodeResult tryParseParenthesizedArrowFunction(Parser& p, bool async, uint32_t start, uint8_t flags);
NodeResult parseSpreadElement(Parser& p);
/// `async` followed by `(` or by a parameter and `=>`, the word `async`
/// (its text `async_name`) consumed; its identifier node is built only for a
/// call.
NodeResult parseAsyncArrowOrCall(Parser& p, const Token& async_word, StringRef async_name, uint8_t min_precedence,
                                 uint8_t flags);
NodeResult parseObjectExpression(Parser& p);
NodeResult parseArrayExpression(Parser& p);
NodeResult parseFunctionExpression(Parser& p, bool async, uint32_t start);
NodeResult parseFunctionDeclaration(Parser& p, bool async, uint32_t start, bool single_statement);
NodeResult parseClassExpression(Parser& p);
NodeResult parseClassDeclaration(Parser& p);
NodeResult parseDecoratedStatement(Parser& p, StatementListKind list_kind);
NodeResult parseDecoratedClassExpression(Parser& p);
NodeResult parseNewExpression(Parser& p);
NodeResult parseImportExpression(Parser& p);
NodeResult parseJsxElementExpression(Parser& p);
NodeResult parseVariableDeclaration(Parser& p, bool await_using, uint32_t explicit_start, bool use_start);
NodeResult parseForStatement(Parser& p);
NodeResult parseImportStatement(Parser& p, StatementListKind list_kind);
NodeResult parseExportStatement(Parser& p, StatementListKind list_kind);
/// Catch parameters written as `{...}` or `[...]`.
NodeResult parseCatchPattern(Parser& p);

}  // namespace zelk
