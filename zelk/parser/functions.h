// Functions, their parameter lists and bodies, decorator lists and arrow
// functions: the declarations the statement, expression, literal and class
// parsers call beyond those in grammar.h.
#pragma once

#include <cstdint>

#include "zelk/parser/grammar.h"

namespace zelk {

/// Gives in_generator and in_async back the values they had at
/// construction, on every way out; `set` makes them a function's own.
class GeneratorAsyncScope {
 public:
  explicit GeneratorAsyncScope(Parser& p) : p_(p), saved_(p.context_flags & kBits) {}
  GeneratorAsyncScope(const GeneratorAsyncScope&) = delete;
  GeneratorAsyncScope& operator=(const GeneratorAsyncScope&) = delete;
  ~GeneratorAsyncScope() { p_.context_flags = static_cast<uint8_t>((p_.context_flags & ~kBits) | saved_); }
  /// The bits of the code around.
  uint8_t outer() const { return saved_; }
  void set(bool generator, bool async) {
    p_.context_flags =
        static_cast<uint8_t>((p_.context_flags & ~kBits) | (generator ? in_generator : 0) | (async ? in_async : 0));
  }

 private:
  static constexpr uint8_t kBits = in_generator | in_async;
  Parser& p_;
  uint8_t saved_;
};

/// Whether a word used as a binding name needs the reserved-word check
/// here: a reserved word, `await` in async code or a module, `yield` in a
/// generator; neither of the two in ambient code, which only names what
/// other code defines.
inline bool needsBindingCheck(const Parser& p, TokenKind kind) {
  if (tokenHas(kind, k_reserved)) return true;
  if (kind != tok::kw_await && kind != tok::kw_yield) return false;
  if ((p.type_context_flags & in_ambient_context) != 0) return false;
  return kind == tok::kw_await ? awaitReserved(p) : (p.context_flags & in_generator) != 0;
}

/// What came before `function`.
struct FunctionOptions {
  bool async = false;           // preceded by `async`
  bool expression = false;      // a function expression: its name is its own
  bool declare = false;         // an ambient declaration
  bool default_export = false;  // `export default function`: the name may be left out
};

/// From `function` (or, with `expect_function`, from the token that must be
/// `function`) through the body or the signature's end: one `function`
/// node starting at `start`. The placement rule of a declaration that is the
/// body of `if`, a loop, `with` or a label is read from the context on entry.
NodeResult parseFunction(Parser& p, FunctionOptions options, uint32_t start, bool expect_function);

/// A getter takes no parameter, a setter exactly one; a leading TypeScript
/// `this` parameter does not count, and neither may have a rest parameter.
/// Reports the list when it breaks the rule; `*ok` tells whether it holds.
[[nodiscard]] ErrorCode checkAccessorParameters(Parser& p, NodeIndex parameters, bool getter, bool* ok);

/// At `(`: the parameter list through `)`. Bit 0 of `allow_modifiers`
/// admits TypeScript parameter properties (constructors only).
NodeResult parseFormalParameters(Parser& p, FormalParametersKind kind, uint32_t allow_modifiers);

/// At `{`: a function body with its directive prologue, `return` allowed.
/// Leaves in_generator and in_async to the caller.
NodeResult parseFunctionBody(Parser& p);

/// A decorator list, or nothing after a reported error.
struct [[nodiscard]] DecoratorList {
  ExtraRange range;
  uint8_t present;
  ErrorCode error;
};

/// The `@expression` run at the current token, after the entries of
/// `earlier`, as one contiguous list (empty when there is no `@`).
DecoratorList parseDecorators(Parser& p, ExtraRange earlier);

/// At `=>`: the arrow function's body and node, spanning from `start`.
NodeResult parseArrowFunctionBody(Parser& p, NodeIndex parameters, bool async, uint32_t start,
                                  NodeIndex type_parameters, NodeIndex return_type, uint8_t flags);

}  // namespace zelk
