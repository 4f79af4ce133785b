// Byte classification tables of the scanner, built at compile time. Hot
// loops index them by byte instead of chains of comparisons.
#pragma once

#include <array>
#include <cstdint>

#include "zelk/lexer/token.h"

namespace zelk {

// Trivia classes: what the trivia loop of nextToken does with a byte.
enum TriviaClass : uint8_t {
  // The numbers are what kTriviaClass stores; since trivia_end is 0, every byte the builder does
  // not name, such as a letter, a digit or a quote, ends the run.
  trivia_end = 0,    // ends the trivia run
  trivia_blank = 1,  // TAB, VT, FF, SPACE
  trivia_newline = 2,
  trivia_slash = 3,
  trivia_less = 4,
  trivia_minus = 5,
  // Every byte from 0x80 up gets this class, so the table alone does not tell whether such a byte
  // is trivia.
  trivia_non_ascii = 6,
};

// Token class bits.
inline constexpr uint8_t cls_ident_start = 0x01;  // $ A-Z _ a-z
inline constexpr uint8_t cls_punct_whole = 0x02;  // ( ) , : ; @ [ ] { } ~
inline constexpr uint8_t cls_punct_more = 0x04;   // ! % & * + - . / < = > ? ^ |
inline constexpr uint8_t cls_digit = 0x08;
inline constexpr uint8_t cls_quote = 0x10;
// Set on letters, digits, $ and _, and also on '\\' and every byte from 0x80 up; kAsciiIdent below
// leaves those last two groups off.
inline constexpr uint8_t cls_ident_part = 0x20;  // letters, digits, $ _ \ and bytes from 0x80
inline constexpr uint8_t cls_newline = 0x40;

struct ByteClass {
  // The kind of the byte alone; for a byte of cls_punct_more this is its one-character form, e.g.
  // '=' gives tok::equal.
  TokenKind kind;     // the byte alone as a token, eof when it is none
  uint8_t bits;       // cls_*
  uint8_t continues;  // continuation class of this byte: 1 '=', 2 "!&*+-/<>?|", 4 '.', 8 digit
  // A following byte whose continues value has a bit in this mask is one that may extend the
  // punctuator: '.' accepts 12, so another '.' (4) or a digit (8); '!' accepts 1, so only '='; '('
  // accepts 0, so nothing.
  uint8_t accepts;    // continuation classes that extend this punctuator
  uint8_t zero;
};
// Each entry stays 8 bytes wide; an added field or a wider TokenKind stops the build.
static_assert(sizeof(ByteClass) == 8);

namespace detail {

constexpr bool isAsciiIdentStartByte(unsigned c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
}
constexpr bool isDigitByte(unsigned c) { return c >= '0' && c <= '9'; }

// Every byte of cls_punct_whole and cls_punct_more has a kind here; any other byte gets tok::eof.
constexpr TokenKind singleKind(unsigned c) {
  switch (c) {
    case '(':
      return tok::left_paren;
    case ')':
      return tok::right_paren;
    case ',':
      return tok::comma;
    case ':':
      return tok::colon;
    case ';':
      return tok::semicolon;
    case '@':
      return tok::at;
    case '[':
      return tok::left_bracket;
    case ']':
      return tok::right_bracket;
    case '{':
      return tok::left_brace;
    case '}':
      return tok::right_brace;
    case '~':
      return tok::tilde;
    case '!':
      return tok::bang;
    case '%':
      return tok::percent;
    case '&':
      return tok::ampersand;
    case '*':
      return tok::star;
    case '+':
      return tok::plus;
    case '-':
      return tok::minus;
    case '.':
      return tok::dot;
    case '/':
      return tok::slash;
    case '<':
      return tok::less_than;
    case '=':
      return tok::equal;
    case '>':
      return tok::greater_than;
    case '?':
      return tok::question;
    case '^':
      return tok::caret;
    case '|':
      return tok::pipe;
    default:
      return tok::eof;
  }
}

// One pass over all 256 bytes at compile time, and a byte may gather several bits: 'a' gets
// ident_start and ident_part, while '7' gets digit, ident_part and continues 8.
constexpr std::array<ByteClass, 256> buildByteClasses() {
  std::array<ByteClass, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    ByteClass b{singleKind(c), 0, 0, 0, 0};
    if (isAsciiIdentStartByte(c)) b.bits |= cls_ident_start | cls_ident_part;
    if (isDigitByte(c)) b.bits |= cls_digit | cls_ident_part;
    if (c == '\\' || c >= 0x80) b.bits |= cls_ident_part;
    if (c == '"' || c == '\'') b.bits |= cls_quote;
    if (c == '\n' || c == '\r') b.bits |= cls_newline;
    switch (c) {
      case '(':
      case ')':
      case ',':
      case ':':
      case ';':
      case '@':
      case '[':
      case ']':
      case '{':
      case '}':
      case '~':
        b.bits |= cls_punct_whole;
        break;
      case '!':
      case '%':
      case '&':
      case '*':
      case '+':
      case '-':
      case '.':
      case '/':
      case '<':
      case '=':
      case '>':
      case '?':
      case '^':
      case '|':
        b.bits |= cls_punct_more;
        break;
      default:
        break;
    }
    // '%' and '^' get no continues value, and 0 shares no bit with any mask, so neither of them
    // ever extends another punctuator.
    switch (c) {
      case '=':
        b.continues = 1;
        break;
      case '!':
      case '&':
      case '*':
      case '+':
      case '-':
      case '/':
      case '<':
      case '>':
      case '?':
      case '|':
        b.continues = 2;
        break;
      case '.':
        b.continues = 4;
        break;
      default:
        if (isDigitByte(c)) b.continues = 8;
        break;
    }
    switch (c) {
      case '!':
      case '%':
      case '^':
        b.accepts = 1;
        break;
      case '&':
      case '*':
      case '+':
      case '-':
      case '/':
      case '<':
      case '=':
      case '>':
      case '|':
        b.accepts = 3;
        break;
      // '?' accepts 6: a '.' (4) or a class-2 byte such as a second '?', but not '=' (1) directly.
      case '?':
        b.accepts = 6;
        break;
      case '.':
        b.accepts = 12;
        break;
      default:
        break;
    }
    t[c] = b;
  }
  return t;
}

// ASCII bytes not named in the chain below stay trivia_end; bytes from 0x80 are tested last.
constexpr std::array<uint8_t, 256> buildTrivia() {
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    uint8_t v = trivia_end;
    if (c == '\t' || c == '\v' || c == '\f' || c == ' ')
      v = trivia_blank;
    else if (c == '\n' || c == '\r')
      v = trivia_newline;
    else if (c == '/')
      v = trivia_slash;
    else if (c == '<')
      v = trivia_less;
    else if (c == '-')
      v = trivia_minus;
    else if (c >= 0x80)
      v = trivia_non_ascii;
    t[c] = v;
  }
  return t;
}

// bit 0: ASCII identifier start; bit 1: ASCII identifier part; bit 2: JSX
// identifier part (adds '-').
constexpr std::array<uint8_t, 256> buildAsciiIdent() {
  // Only the 128 ASCII bytes are filled; bytes from 0x80 keep 0, so isAsciiIdentStart and
  // isAsciiIdentPart are false for them, unlike cls_ident_part.
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 128; ++c) {
    uint8_t v = 0;
    if (isAsciiIdentStartByte(c)) v |= 1;
    if (isAsciiIdentStartByte(c) || isDigitByte(c)) v |= 2 | 4;
    // '-' gets the JSX part bit only, so a name such as data-x passes as a JSX name but '-' is
    // never an ASCII identifier part.
    if (c == '-') v |= 4;
    t[c] = v;
  }
  return t;
}

}  // namespace detail

inline constexpr std::array<ByteClass, 256> kByteClass = detail::buildByteClasses();
inline constexpr std::array<uint8_t, 256> kTriviaClass = detail::buildTrivia();
inline constexpr std::array<uint8_t, 256> kAsciiIdent = detail::buildAsciiIdent();

inline constexpr uint8_t ascii_ident_start = 1;
inline constexpr uint8_t ascii_ident_part = 2;
inline constexpr uint8_t jsx_ident_part = 4;

// Each test is one table read and one mask; the masks are the bits buildAsciiIdent sets.
constexpr bool isAsciiIdentStart(uint8_t c) { return (kAsciiIdent[c] & ascii_ident_start) != 0; }
constexpr bool isAsciiIdentPart(uint8_t c) { return (kAsciiIdent[c] & ascii_ident_part) != 0; }
// The same range test as detail::isDigitByte, on a byte rather than an unsigned.
constexpr bool isDecimalDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace zelk
