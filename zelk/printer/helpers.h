// Operations the node printers share, called directly rather than through
// the print table: lists, keys, assignment targets, statement endings and
// blocks, and the pieces of literals that other printers reuse.
#pragma once

#include <cstdint>
#include <string_view>

#include "zelk/printer/context.h"

namespace zelk {

// ---------------------------------------------------------------------------
// Lists, keys and targets (helpers.cc).

/// Items separated by commas, then the rest node; every item is a list
/// element whose trailing comments follow its comma. node_none items are
/// holes and print nothing.
void emitCommaList(PrintContext& ctx, const uint32_t* items, uint32_t count, NodeIndex rest, PrintFlags flags);
inline void emitCommaList(PrintContext& ctx, ExtraRange items, NodeIndex rest, PrintFlags flags) {
  emitCommaList(ctx, ctx.entries(items), items.count, rest, flags);
}

/// The writer's comma handling after an item: one level deeper indentation
/// the first time comments that wait for the next item break a line (unless
/// a hole follows) or a line comment ended the line, else a pretty space.
/// `raised` tracks whether the indentation was raised.
void separateListItem(PrintContext& ctx, bool& raised, bool hole_next = false);
/// Undoes separateListItem's indentation before the closing token.
void restoreListIndent(PrintContext& ctx, bool raised);

/// A keyword between two operands (" as", " satisfies", " extends", " is")
/// and the space after it.
void writeInfixKeyword(PrintContext& ctx, std::string_view text);

/// The levels a type's places require of it.
inline constexpr uint8_t type_level_conditional_operand = 2;
inline constexpr uint8_t type_level_union_member = 3;
inline constexpr uint8_t type_level_intersection_member = 4;
inline constexpr uint8_t type_level_operator_operand = 4;
inline constexpr uint8_t type_level_postfix_operand = 5;
/// A required type level above every kind's: the child is parenthesized.
inline constexpr uint8_t type_level_always = 6;

/// The level of a type: a child whose level is below the one its place
/// requires is parenthesized.
uint8_t typeLevelOf(const PrintContext& ctx, NodeIndex node);

/// A type child, parenthesized when its type level is below `required`.
void emitTypeChild(PrintContext& ctx, NodeIndex node, uint8_t required, PrintFlags flags);

/// A type that a word may follow on its line (the type of `as` and
/// `satisfies`, a conditional's check type, a mapped type's constraint
/// before `as`): as emitTypeChild, and parenthesized when it ends with a
/// bare reference named `asserts`, which the word would turn into an
/// assertion predicate: "x as (asserts) as T".
void emitTypeBeforeWord(PrintContext& ctx, NodeIndex type, uint8_t required, PrintFlags flags);

/// A property key; computed keys in brackets at assignment level.
void emitPropertyKey(PrintContext& ctx, NodeIndex key, bool computed);

/// Six bytes "\uXXXX" into `buffer`.
inline std::string_view unicodeEscape(uint16_t unit, char buffer[6]) {
  static constexpr char kHex[] = "0123456789abcdef";
  buffer[0] = '\\';
  buffer[1] = 'u';
  for (int k = 0; k < 4; ++k) buffer[2 + k] = kHex[(unit >> (12 - 4 * k)) & 15];
  return {buffer, 6};
}

/// An object or pattern key; under minify syntax a string key that holds a
/// name is written bare (and unbracketed), except a computed "__proto__".
void emitObjectKey(PrintContext& ctx, NodeIndex key, bool computed);

/// After the token between two operands (an operator, "?", ":", "else"):
/// the first operand's deferred trailing comments, which read back as the
/// second's there, then the blank before the second (a required one when
/// `required`), none at a line start.
void flushBeforeSpace(PrintContext& ctx, bool required);
inline void spaceAfterToken(PrintContext& ctx, bool required) {
  if (ctx.deferred != node_none) [[unlikely]] {
    flushBeforeSpace(ctx, required);
  } else if (required) {
    ctx.w.requiredSpace();
  } else {
    ctx.w.prettySpace();
  }
}

/// The key of a property or binding property, ":" and the blank after it;
/// the key's trailing comments follow the ":", where they read back as the
/// value's.
void emitKeyDeferringComments(PrintContext& ctx, NodeIndex key, bool computed);
inline void emitKeyBeforeColon(PrintContext& ctx, NodeIndex key, bool computed) {
  if (ctx.comments_enabled) [[unlikely]] {
    emitKeyDeferringComments(ctx, key, computed);
  } else {
    emitObjectKey(ctx, key, computed);
  }
  ctx.w.writeByte(':');
  spaceAfterToken(ctx, false);
}

/// Decorators on the line of what they decorate (parameters, patterns): a
/// blank between two in pretty output and after the last in both.
void emitInlineDecorators(PrintContext& ctx, ExtraRange decorators);

/// The value of a string_literal when it is a non-empty identifier name
/// (reserved words included); empty otherwise.
std::string_view stringAsIdentifierName(const PrintContext& ctx, NodeIndex node);

/// The name a computed access prints as under minify syntax (a["b"] is
/// a.b), or empty when it prints in brackets.
std::string_view bareComputedName(const PrintContext& ctx, NodeIndex property);

/// `text` in place of the node, with the node's comments and position.
void emitNodeText(PrintContext& ctx, NodeIndex node, std::string_view text);

/// A pattern or expression that is assigned to.
void emitAssignmentTarget(PrintContext& ctx, NodeIndex node, PrintFlags flags);

/// The target after "..." of a rest element: in parentheses when it is a
/// member access or call that starts with an array or object literal.
void emitRestArgument(PrintContext& ctx, NodeIndex node, PrintFlags flags);

/// Prints the node with every comment in it on the line (as a block
/// comment): for names and lists the language keeps on one line with a
/// token before or after them.
inline void printOnTheLine(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  if (node == node_none) return;
  InlineComments on_the_line(ctx);
  printNode(ctx, node, flags);
}

/// "]" of an array literal or pattern, after one more "," when the last
/// element is a hole.
void closeArrayBracket(PrintContext& ctx, ExtraRange elements, NodeIndex rest);

/// Whether the node's subtree holds type arguments, type parameters or a
/// type assertion; each node is looked at once per print call. False when
/// the lists it needs cannot grow (the writer's failed flag is then set).
bool containsTypeSyntax(PrintContext& ctx, NodeIndex node);

/// The "<" or "<<" expression (only "<<" when `shift_only`) whose right
/// operand ends the node's text, or node_none: what follows it may be read
/// as its type arguments in TypeScript.
NodeIndex lessThanAtEnd(const PrintContext& ctx, NodeIndex node, bool shift_only = false);

/// Whether the node's subtree holds type syntax or an operator that starts
/// with ">": TypeScript, trying type arguments after a "<" before it, reads
/// leniently (past a missing "]", ")" or "}") and may reach that ">" and
/// close them there ([a < b, c | d[e > (f)]] is a call a<b, c | d[e]>(f)).
/// False outside TypeScript.
bool mayCloseTypeArguments(PrintContext& ctx, NodeIndex node);

/// In a TypeScript list, the elements before the last one that may close
/// type arguments (count when the rest element may): among them the "<" or
/// "<<" that ends an element stands in parentheses
/// (PrintContext::wrapped_binary), since TypeScript reads on past the comma
/// for type arguments. 0 when none. With `computed_keys` (an object
/// literal's properties) only a computed key counts: TypeScript reads "[" on
/// as a tuple type, but stops at ":", "(" or "...".
uint32_t guardedListPrefix(PrintContext& ctx, const uint32_t* items, uint32_t count, NodeIndex rest,
                           bool computed_keys = false);
/// A list item; one of the guarded prefix with the "<" or "<<" at its end
/// in parentheses.
void printListItem(PrintContext& ctx, NodeIndex item, PrintFlags flags, bool guarded);

/// Whether a type closes a "<" of its own (A<B>, `a${T}`): TypeScript's
/// try at type arguments reads "<T>" of an assertion as a generic function
/// type's parameters and stops at the ">", but with such a type it meets
/// the ">" at its top, and takes what follows as arguments when it can.
bool closesOwnAngle(PrintContext& ctx, NodeIndex type);

/// The child a member access, call, tagged template, chain or "!" starts
/// its text with (its object, callee or tag), or node_none for others.
NodeIndex leftSpineChild(const PrintContext& ctx, NodeIndex node);

/// The type assertion the node's text starts with, or node_none.
NodeIndex leadingTypeAssertion(const PrintContext& ctx, NodeIndex node);

/// Whether a type reads as type parameters where TypeScript's try at type
/// arguments takes "<T>" of an assertion as a generic function type's: a
/// keyword, a plain name (in, out and const too), keyof or unique before
/// one, infer U, asserts x.
bool readsAsTypeParameters(const PrintContext& ctx, NodeIndex type);

/// Whether the node's text starts with a type assertion whose type does not
/// read as type parameters: in parentheses, TypeScript's try at type
/// arguments after a "<<" before it meets a ">" of the type or its own and
/// may stop there (a << (<A<B>>/r/ ? b : c)); in two pairs it reads on past
/// the assertion's.
bool leadsPastAssertion(const PrintContext& ctx, NodeIndex node);

/// Whether the node's text, printed at a prefix level, starts with a token
/// after which a ">" ends the type arguments TypeScript tries: "(", a
/// template, "/", or the word as or satisfies.
bool opensArguments(const PrintContext& ctx, NodeIndex node);

/// Both identifier-like with byte-equal names.
bool sameIdentifierName(const PrintContext& ctx, NodeIndex a, NodeIndex b);

/// The name of an identifier-like node, or none (data() == nullptr).
std::string_view identifierName(const PrintContext& ctx, NodeIndex node);

// ---------------------------------------------------------------------------
// Operators (operators.cc).

/// The level the left operand of a binary expression requires.
uint8_t binaryPrecedence(const PrintContext& ctx, NodeIndex left, BinaryOperator op, PrintFlags flags = 0);

/// Whether the node, printed at `level`, ends in "async()" at the start of
/// an assignment expression, where TypeScript tries an arrow function: a
/// ":" after it ("x ? async() : b", "case a = async():") would make it the
/// head of an async arrow function with a return type.
bool endsInAsyncArrowHead(const PrintContext& ctx, NodeIndex node, uint8_t level);

// ---------------------------------------------------------------------------
// TypeScript (ts_types.cc).

/// The type inside a ts_type_annotation, without its ":"; any other node
/// through its handler.
void emitAnnotationType(PrintContext& ctx, NodeIndex annotation);

// ---------------------------------------------------------------------------
// Statements (statements.cc, control_flow.cc).

/// ";" now in pretty output, the pending semicolon in minified output.
void endStatement(PrintContext& ctx);

/// Drops the pending semicolon before a closing token or the end, unless a
/// comment follows the last token.
void dropPendingSemicolonAfterComment(PrintContext& ctx);
inline void dropPendingSemicolon(PrintContext& ctx) {
  if (ctx.pending_semicolon) dropPendingSemicolonAfterComment(ctx);
}

/// Writes the pending semicolon, if any.
void writePendingSemicolon(PrintContext& ctx);

/// The statements of a run, one per line in pretty output; directives are
/// allowed first when `prologue_allowed`.
void emitStatementList(PrintContext& ctx, ExtraRange statements, bool prologue_allowed);

/// "{", the statements one level deeper, "}"; an empty block shows the
/// owner's dangling comments.
void emitBlock(PrintContext& ctx, NodeIndex owner, ExtraRange statements, bool prologue_allowed);

/// The operand of return, throw and yield, kept on the keyword's line: a
/// line break before its first token opens a parenthesis instead.
void emitRestrictedOperand(PrintContext& ctx, NodeIndex operand, PrintFlags flags);

/// A variable declaration's keyword and declarators; the statement
/// semicolon when `statement_form`; initializers with no_in when `no_in`.
void emitVariableDeclaration(PrintContext& ctx, ExtraRange declarators, VariableKind kind, bool declare,
                             bool statement_form, bool no_in);

// ---------------------------------------------------------------------------
// Calls (calls.cc).

/// A callee's trailing comments, deferred to after "(", where a leading
/// comment of the first argument stands.
void flushAfterOpenParen(PrintContext& ctx, uint32_t argument_count);

/// "(", the arguments at assignment level, ")".
inline void emitArgumentList(PrintContext& ctx, ExtraRange arguments) {
  ctx.w.writeByte('(');
  // The callee's trailing comments: with no argument they stand inside the
  // parentheses, where they read back as the callee's as well.
  if (ctx.pending_count != 0 && arguments.count == 0) [[unlikely]] {
    placePendingBefore(ctx, node_none);
  }
  emitCommaList(ctx, arguments, node_none, level_assignment);
  ctx.w.writeByte(')');
}

// ---------------------------------------------------------------------------
// Functions and classes (functions.cc, classes.cc, member_lists.cc).

/// "(" parameters ")"; the owner's dangling comments go before ")".
/// `no_in_flag` (no_in or 0) reaches the defaults: TypeScript reads the
/// parameters of a function in a `for` head with no `in`.
void emitParameters(PrintContext& ctx, NodeIndex owner, NodeIndex parameters, PrintFlags no_in_flag = 0);

/// Type parameters, parameters, return type, then the body, or the end of a
/// declaration without one.
void emitFunctionTail(PrintContext& ctx, NodeIndex owner, NodeIndex type_parameters, NodeIndex parameters,
                      NodeIndex return_type, NodeIndex body, PrintFlags no_in_flag = 0);

/// "public ", "private " or "protected " (the blank a required one);
/// nothing for none.
void emitAccessibility(PrintContext& ctx, Accessibility access);

/// The signature and body of a method, with the function node's comments
/// around them.
void emitMethodValue(PrintContext& ctx, NodeIndex value, PrintFlags no_in_flag = 0);

/// "{", the members one level deeper, each with `member_flags`, "}"; an
/// empty list shows the owner's dangling comments.
void emitMemberBlock(PrintContext& ctx, NodeIndex owner, ExtraRange members, PrintFlags member_flags = 0);

// ---------------------------------------------------------------------------
// Modules (modules.cc).

/// The decorators before a declaration: each on its own line in pretty
/// output, a blank after the last in minified output.
void emitLeadingDecorators(PrintContext& ctx, ExtraRange decorators);

// ---------------------------------------------------------------------------
// Literals (literals.cc).

/// The text between a template's delimiters: the raw text when there is
/// one, else the cooked text escaped for a template.
void writeTemplateText(PrintContext& ctx, std::string_view cooked, std::string_view raw, bool tagged);

/// A whole template: quasis and substitutions between backticks.
void emitTemplate(PrintContext& ctx, ExtraRange quasis, ExtraRange expressions, bool tagged);

/// The replacement of an HTML-sensitive position ("<!--", "</script",
/// "-->"), or empty.
std::string_view findHtmlSensitive(std::string_view text, size_t position);

/// "\u" and four lowercase hexadecimal digits.
void writeUnicodeEscape(PrintContext& ctx, uint16_t unit);

/// "&#", the value in decimal, ";" into `buffer`; returns the text.
std::string_view formatCharReference(uint8_t value, char buffer[6]);

/// A numeric literal in its shortest form under minify syntax.
void minifyNumber(PrintContext& ctx, std::string_view text, NumericBase base);

}  // namespace zelk
