// The rules of trees from outside that span more than one record, checked
// in one pass down from the root. What a child slot may hold is the node
// table's: the reader has held every record to the kinds its slot class
// accepts; here each child is held to the rest of its class (a function in
// its expression or declaration form, a simple target, a binding with or
// without its annotation) and reached once. What depends on the code around
// a node (strict code, `yield` and `await` as keywords or expressions,
// `return`, labels, `new.target`, `super`, the directive prologue) is the
// context a parent gives its children: each kind's row of the rules table
// says what it gives them and what it checks of itself.
#include "zelk/transfer/tree_rules.h"

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "zelk/analyzer/analyzer.h"
#include "zelk/lexer/keywords.h"
#include "zelk/lexer/lexer.h"
#include "zelk/lexer/number_values.h"
#include "zelk/lexer/text.h"
#include "zelk/lexer/token_texts.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

using namespace kind_family;

// ---------------------------------------------------------------------------
// The context a parent gives a child.

using Context = uint64_t;
constexpr Context reached = Context{1} << 0;
// Inherited by the children, unless a kind's rule says otherwise:
// `yield` is no name (a generator's parameters and body), a yield
// expression may stand (its body); `await` is no name (async code, a static
// block, an async arrow's parameters), an await expression and `for await`
// may stand; `return`, `new.target`, `super.x`, `super()`, `continue` and
// `break` may stand; `arguments` may not (a field's initializer, a static
// block); declared code.
constexpr Context strict_code = Context{1} << 1;
constexpr Context yield_keyword = Context{1} << 2;
constexpr Context in_generator = Context{1} << 3;
constexpr Context await_keyword = Context{1} << 4;
constexpr Context in_async = Context{1} << 5;
constexpr Context return_allowed = Context{1} << 6;
constexpr Context new_target = Context{1} << 7;
constexpr Context super_property = Context{1} << 8;
constexpr Context super_call = Context{1} << 9;
constexpr Context no_arguments = Context{1} << 10;
constexpr Context ambient = Context{1} << 11;
constexpr Context in_loop = Context{1} << 12;
constexpr Context in_breakable = Context{1} << 13;
// Given by one parent to its child only:
constexpr Context type_qualifier = Context{1} << 14;      // the first name of a type reference's dotted name
constexpr Context script_top = Context{1} << 15;          // an entry of a script's program or top module block
constexpr Context in_prologue = Context{1} << 16;         // a directive may stand
constexpr Context tagged_quasi = Context{1} << 17;        // the template of a tagged template
constexpr Context type_name = Context{1} << 18;           // the whole name of a type reference
constexpr Context binding_pattern = Context{1} << 19;     // a pattern that declares names, not one that assigns
constexpr Context lexical_binding = Context{1} << 20;     // names that let, const or using declares
constexpr Context annotation_ok = Context{1} << 21;       // a binding here may carry a type annotation
constexpr Context optional_ok = Context{1} << 22;         // ... be optional
constexpr Context decorators_ok = Context{1} << 23;       // ... be decorated
constexpr Context single_statement = Context{1} << 24;    // alone the body of if, a loop, with or a label that is
constexpr Context in_chain = Context{1} << 25;            // on the spine of an optional chain
constexpr Context method_value = Context{1} << 26;        // the function of a method, getter, setter or constructor
constexpr Context constructor_method = Context{1} << 27;  // ... of a constructor
constexpr Context derived_class = Context{1} << 28;       // a class body whose class extends another
constexpr Context loop_head = Context{1} << 29;           // the declaration of a for-in or for-of head
constexpr Context attribute_value = Context{1} << 30;     // a JSX attribute's value
constexpr Context in_class_body = Context{1} << 31;       // a class's member
constexpr Context qualifier_binding = Context{1} << 32;   // a dotted name that a namespace declares
constexpr Context qualifier_name = Context{1} << 33;      // a dotted name after an import type
constexpr Context nameless_ok = Context{1} << 34;         // a declaration without a name: `export default class {}`
constexpr Context module_top = Context{1} << 35;          // an entry of a module's program: imports and exports stand
constexpr Context in_namespace = Context{1} << 36;        // an entry of a namespace's block
constexpr Context case_clause = Context{1} << 37;         // an entry of a case clause
constexpr Context alias_body = Context{1} << 38;          // a type alias's whole type
constexpr Context return_type = Context{1} << 39;         // a return type: "x is T" may stand
constexpr Context for_init = Context{1} << 40;            // the declaration that begins a for loop
constexpr Context word_name = Context{1} << 42;           // a dotted name's part that is read as a name
// Inherited: names follow TypeScript's rules for a type's names (inside a
// type, and what only types use): `await` is reserved only at a module's
// top level, and strict code's words not in ambient code.
constexpr Context type_names = Context{1} << 43;
// Inherited: no function, namespace, enum, static block or member holds
// the node (a member's key in brackets is read outside it).
constexpr Context top_level = Context{1} << 44;
constexpr Context query_name = Context{1} << 45;        // the name `typeof` queries, or its first part
constexpr Context infer_parameter = Context{1} << 46;   // the type parameter of `infer`
constexpr Context eval_free = Context{1} << 47;         // a binding strict code may name eval or arguments
constexpr Context variable_binding = Context{1} << 48;  // a name a variable declares
// Inherited down a return type: the code around its function reserves
// `await` (`yield`), which TypeScript holds a predicate's parameter to.
constexpr Context outer_await = Context{1} << 49;
constexpr Context outer_yield = Context{1} << 50;
// Inherited: an async function's code (a module's top level is not), where
// TypeScript keeps `await` from the names only it has.
constexpr Context async_code = Context{1} << 51;
// How deep scopes nest, in the top bits.
constexpr uint32_t depth_shift = 53;
constexpr Context depth_unit = Context{1} << depth_shift;
constexpr Context depth_mask = ~Context{0} << depth_shift;

constexpr Context inherited = strict_code | yield_keyword | in_generator | await_keyword | in_async | return_allowed |
                              new_target | super_property | super_call | no_arguments | ambient | in_loop |
                              in_breakable | type_names | top_level | outer_await | outer_yield | async_code |
                              depth_mask;
// What a pattern's parts keep from the pattern.
constexpr Context pattern_bits = binding_pattern | lexical_binding | variable_binding;
// What a type gives up of the code around it: TypeScript reads `yield` and
// `await` there as names.
constexpr Context code_words = yield_keyword | in_generator | await_keyword | in_async;
// What a function's or class member's own context keeps from around it.
constexpr Context code_bits = strict_code | ambient | type_names | depth_mask;

// Scopes nest no deeper in a tree from outside than in one the parser
// makes: it nests constructs 256 deep, and no construct opens more than
// three scopes. Deeper nesting would cost the analysis more than linear
// time, as every reference looks through the scopes around it.
constexpr uint32_t kScopeNestingLimit = 1024;

// ---------------------------------------------------------------------------
// Facts about texts.

/// Whether the statements open with a "use strict" directive, as written.
bool hasUseStrict(const Tree& tree, ExtraRange statements) {
  const uint32_t* list = extraEntries(tree, statements);
  for (uint32_t k = 0; k < statements.count; ++k) {
    if (list[k] == node_none || kindAt(tree, list[k]) != NodeKind::directive) return false;
    if (textOf(tree, fields::directive::text.get(nodeAt(tree, list[k]))) == "use strict") return true;
  }
  return false;
}

/// `\` followed by a digit other than a lone 0: an escape strict code does
/// not allow.
bool hasLegacyOctalEscape(std::string_view body) {
  for (size_t i = 0; i + 1 < body.size(); ++i) {
    if (body[i] != '\\') continue;
    char d = body[i + 1];
    if (d >= '1' && d <= '9') return true;
    if (d == '0' && i + 2 < body.size() && body[i + 2] >= '0' && body[i + 2] <= '9') return true;
    ++i;
  }
  return false;
}

/// Regular-expression flags the parser accepts: each of d, g, i, m, s, u, v
/// and y at most once, not u and v together.
bool areRegExpFlags(std::string_view flags) {
  uint32_t seen = 0;
  for (char c : flags) {
    size_t at = std::string_view("dgimsuvy").find(c);
    if (at == std::string_view::npos || (seen & (1u << at)) != 0) return false;
    seen |= 1u << at;
  }
  constexpr uint32_t u_and_v = (1u << 5) | (1u << 6);
  return (seen & u_and_v) != u_and_v;
}

// ---------------------------------------------------------------------------
// The walk.

struct RuleWalk;
using CheckRule = bool (*)(RuleWalk&, NodeIndex, const Node&, Context);
/// Fills in what the node gives the child slots at each payload word,
/// which hold what the slot's class gives on entry.
using ContextRule = void (*)(const RuleWalk&, const Node&, Context, Context*);

/// A kind's row of the rules table.
struct KindRules {
  CheckRule check = nullptr;
  ContextRule context = nullptr;
  bool prologue = false;  // its statement list opens with a directive prologue
};

struct RuleWalk {
  RuleWalk(Allocator allocator, const Tree& tree) : allocator(allocator), tree(tree) {
    module = tree.source_type == SourceType::module;
    typescript = isTypeScript(tree.language);
    jsx = tree.language == Language::jsx || tree.language == Language::tsx;
    scope_kinds = scopeOpeningKinds();
  }
  ~RuleWalk() {
    if (contexts != nullptr) allocator.free(contexts, uint64_t{tree.nodes.count} * sizeof(Context));
    if (named != nullptr) allocator.free(named, named_words * sizeof(uint64_t));
    if (labels != nullptr) allocator.free(labels, uint64_t{tree.nodes.count} * sizeof(NodeIndex));
    if (scratch_bytes != nullptr) allocator.free(scratch_bytes, scratch_size);
  }
  RuleWalk(const RuleWalk&) = delete;
  RuleWalk& operator=(const RuleWalk&) = delete;

  ErrorCode run();

  const Node& node(NodeIndex i) const { return tree.nodes.nodes[i]; }
  NodeKind kind(NodeIndex i) const { return tree.nodes.nodes[i].kind; }
  std::string_view text(StringRef ref) const { return textOf(tree, ref); }
  bool is(NodeIndex i, NodeKind k) const { return i != node_none && kind(i) == k; }
  const uint32_t* entries(ExtraRange list) const { return extraEntries(tree, list); }
  /// A name node's name, or "".
  std::string_view nameOf(NodeIndex i) const {
    return i == node_none ? std::string_view{} : text(nameOfNameNode(node(i)));
  }

  bool checkNode(NodeIndex i, Context context);
  bool passChildren(NodeIndex i, Context context);
  template <uint32_t K>
  bool passChildrenOf(NodeIndex i, Context context);
  template <uint32_t K, uint32_t F>
  bool passField(const Node& n, Context context, const Context* words, bool prologue);
  template <uint32_t K>
  void keepOffTopLevel(const Node& n, Context context, Context* words) const;
  bool reach(NodeIndex child, Context context);
  bool fits(NodeIndex child, SlotClass holds, Context context) const;

  bool isDeclarationForm(const Node& n) const;
  bool isSimpleTarget(NodeIndex target, Context context) const;
  bool isAssignedName(NodeIndex name, Context context) const;
  bool qualifierFits(NodeIndex left, Context context) const;
  bool heritageFits(NodeIndex expression) const;
  bool bindingDecorationsFit(const Node& n, Context context) const;

  /// A key written without brackets is a plain key (no private name unless
  /// `private_key`); one in brackets is an expression.
  bool keyAllowed(NodeIndex key, bool computed, bool private_key) const {
    // In brackets a name would read back as a reference.
    if (computed) return !(inFamily(kind(key), plain_key) && inFamily(kind(key), name_node));
    return inFamily(kind(key), plain_key) && (private_key || !is(key, NodeKind::private_identifier));
  }
  /// The name of a key written without brackets (a name or a string), or "".
  std::string_view plainKeyName(NodeIndex key, bool computed) const {
    if (computed) return {};
    if (is(key, NodeKind::string_literal)) return text(fields::string_literal::value.get(node(key)));
    return is(key, NodeKind::identifier_name) ? nameOf(key) : std::string_view{};
  }
  /// A module export name: a name, or a string without a lone surrogate.
  bool exportNameFits(NodeIndex name) const {
    return !is(name, NodeKind::string_literal) || isWellFormedText(text(fields::string_literal::value.get(node(name))));
  }
  /// Whether a name may be written here; `binding` for a name the node
  /// declares.
  bool nameAllowed(std::string_view name, Context context, bool binding = false) const;
  /// Whether `await` is no name here.
  bool awaitReserved(Context context) const;
  /// A word TypeScript reads in a type where others read a property's name
  /// (a tuple member's label, a predicate's parameter, the first name after
  /// an import type): any word, but what strict code or a module's top level
  /// reserves there.
  bool typeWordAllowed(std::string_view name, Context context) const;
  bool shorthandAllowed(NodeIndex key, NodeIndex value) const;
  bool accessorParametersFit(NodeIndex params, uint32_t wanted) const;
  bool simpleParameters(NodeIndex params) const;
  bool bodyStrictness(NodeIndex params, NodeIndex body) const;
  /// The labeled statement of that name from `from` outwards, or node_none.
  NodeIndex findLabel(NodeIndex from, std::string_view name) const;
  bool jumpAllowed(NodeIndex i, NodeIndex label, bool to_loop, Context context) const;
  bool sameJsxName(NodeIndex a, NodeIndex b) const;
  bool directiveAllowed(NodeIndex i, Context context);
  bool templateAllowed(ExtraRange quasis, uint32_t expressions, bool tagged);
  /// Whether `text` with its escapes decoded is `value`.
  bool decodesTo(std::string_view text, std::string_view value);
  /// Scratch bytes for one check, at least `size`; null when they cannot
  /// be had (the walk then fails with out_of_memory).
  uint8_t* scratch(size_t size);
  NodeIndex labelsAround(NodeIndex i) const { return labels == nullptr ? node_none : labels[i]; }

  Allocator allocator;
  const Tree& tree;
  Context* contexts = nullptr;
  // Extra values a reached list names: each is named once.
  uint64_t* named = nullptr;
  uint64_t named_words = 0;
  // Per node, the nearest labeled statement around it in its function, and
  // what the node being visited gives its children.
  NodeIndex* labels = nullptr;
  NodeIndex child_labels = node_none;
  KindSet scope_kinds;
  bool module = false;
  bool typescript = false;
  bool jsx = false;
  uint8_t* scratch_bytes = nullptr;
  size_t scratch_size = 0;
  ErrorCode scratch_error = ErrorCode::none;
};

uint8_t* RuleWalk::scratch(size_t size) {
  if (size <= scratch_size) return scratch_bytes;
  // Grown by half again, so the texts of a whole tree cost linear time.
  size_t grown = size + size / 2 + 64;
  if (scratch_bytes != nullptr) allocator.free(scratch_bytes, scratch_size);
  scratch_size = 0;
  scratch_bytes = static_cast<uint8_t*>(allocator.alloc(grown, 1));
  if (scratch_bytes == nullptr) {
    scratch_error = ErrorCode::out_of_memory;
    return nullptr;
  }
  scratch_size = grown;
  return scratch_bytes;
}

// ---------------------------------------------------------------------------
// Slots: what a child of each class must be beyond its kind.

bool RuleWalk::isDeclarationForm(const Node& n) const {
  if (n.kind == NodeKind::function) {
    FunctionKind k = fields::function::kind.get(n);
    return k == FunctionKind::declaration || k == FunctionKind::declaration_without_body;
  }
  return n.kind == NodeKind::class_definition && !fields::class_definition::expression.get(n);
}

// "eval" and "arguments" are assigned or bound only outside strict code,
// but for what ambient code declares other than variables, and for the
// names JavaScript never binds so (what only types use, an enum, a
// namespace, `import A =`).
bool RuleWalk::isAssignedName(NodeIndex name, Context context) const {
  if ((context & (strict_code | eval_free)) != strict_code) return true;
  if ((context & (ambient | variable_binding)) == ambient) return true;
  std::string_view text = nameOf(name);
  return text != "eval" && text != "arguments";
}

// A name, or a member that is no optional link, inside any parentheses and
// TypeScript wrappers. Children precede parents: each step goes down.
bool RuleWalk::isSimpleTarget(NodeIndex target, Context context) const {
  for (;;) {
    const Node& n = node(target);
    if (n.kind == NodeKind::parenthesized_expression) {
      target = fields::parenthesized_expression::expression.get(n);
    } else if (isTypeScriptWrapper(n.kind)) {
      target = wrappedOperand(n);
    } else if (n.kind == NodeKind::identifier_reference) {
      return isAssignedName(target, context);
    } else {
      return n.kind == NodeKind::member_expression && !fields::member_expression::optional.get(n);
    }
  }
}

// The first name of a dotted name is what its place declares or refers to.
bool RuleWalk::qualifierFits(NodeIndex left, Context context) const {
  switch (kind(left)) {
    case NodeKind::ts_qualified_name:
      return true;
    case NodeKind::binding_identifier:
      return (context & qualifier_binding) != 0 && bindingDecorationsFit(node(left), 0);
    case NodeKind::identifier_name:
      return (context & qualifier_name) != 0;
    case NodeKind::this_expression:
      // `this.A` as a type reads `this` as the this type.
      return (context & (qualifier_binding | qualifier_name | type_qualifier)) == 0;
    default:
      return (context & (qualifier_binding | qualifier_name)) == 0;
  }
}

// `extends A.B` and `implements A.B`: a name, or a dotted chain of plain
// members down to one. Each member is on one chain.
bool RuleWalk::heritageFits(NodeIndex expression) const {
  while (is(expression, NodeKind::member_expression)) {
    const Node& n = node(expression);
    if (fields::member_expression::computed.get(n) || fields::member_expression::optional.get(n) ||
        !is(fields::member_expression::property.get(n), NodeKind::identifier_name)) {
      return false;
    }
    expression = fields::member_expression::object.get(n);
  }
  // TypeScript reads `implements` there as a clause of its own.
  if (is(expression, NodeKind::identifier_reference)) return nameOf(expression) != "implements";
  return is(expression, NodeKind::this_expression);
}

// A binding's decorators, annotation and optional mark stand only where its
// place allows them (a parameter, a declarator, a catch clause).
bool RuleWalk::bindingDecorationsFit(const Node& n, Context context) const {
  ExtraRange decos;
  NodeIndex ann = node_none;
  bool optional = false;
  switch (n.kind) {
    case NodeKind::binding_identifier:
      decos = fields::binding_identifier::decos.get(n);
      ann = fields::binding_identifier::ann.get(n);
      optional = fields::binding_identifier::optional.get(n);
      break;
    case NodeKind::array_pattern:
      decos = fields::array_pattern::decos.get(n);
      ann = fields::array_pattern::ann.get(n);
      optional = fields::array_pattern::optional.get(n);
      break;
    case NodeKind::object_pattern:
      decos = fields::object_pattern::decos.get(n);
      ann = fields::object_pattern::ann.get(n);
      optional = fields::object_pattern::optional.get(n);
      break;
    case NodeKind::assignment_pattern:
      // Its name carries the annotation, never the default itself.
      decos = fields::assignment_pattern::decos.get(n);
      if (fields::assignment_pattern::ann.get(n) != node_none || fields::assignment_pattern::optional.get(n)) {
        return false;
      }
      break;
    case NodeKind::rest_element:
      decos = fields::rest_element::decos.get(n);
      ann = fields::rest_element::ann.get(n);
      if (fields::rest_element::optional.get(n)) return false;
      break;
    default:
      return true;
  }
  return (decos.count == 0 || (context & decorators_ok) != 0) && (ann == node_none || (context & annotation_ok) != 0) &&
         (!optional || (context & optional_ok) != 0);
}

bool RuleWalk::fits(NodeIndex child, SlotClass holds, Context context) const {
  const Node& n = node(child);
  const KindFamilies families = node_families[static_cast<uint8_t>(n.kind)];
  using S = SlotClass;
  switch (holds) {
    case S::only:
    case S::return_type:
    case S::type:
    case S::tuple_element:
    case S::binding:
    case S::parameter:
    case S::parameter_property:
    case S::index_parameter:
      return true;
    case S::expression:
    case S::key:
    case S::member_name:
      return (families & declaration_form) == 0 || !isDeclarationForm(n);
    case S::statement:
    case S::module_item:
      return (families & declaration_form) == 0 || isDeclarationForm(n);
    case S::body:
    case S::if_body:
    case S::labeled_body:
      // A lexical declaration, a class, TypeScript's declarations may not
      // stand alone; a plain function may where the language allows it.
      if (n.kind == NodeKind::variable_declaration) {
        return fields::variable_declaration::kind.get(n) == VariableKind::var;
      }
      if (n.kind == NodeKind::function) {
        return holds != S::body && (context & (strict_code | (holds == S::labeled_body ? single_statement : 0))) == 0 &&
               fields::function::kind.get(n) == FunctionKind::declaration && !fields::function::async.get(n) &&
               !fields::function::generator.get(n);
      }
      return (families & (declaration | declaration_form)) == 0;
    case S::pattern_part:
    case S::pattern_target:
      // The parts of a pattern that binds bind; of one that assigns, assign.
      if ((context & binding_pattern) != 0) return (families & (binding | with_default)) != 0;
      if ((families & (destructuring | with_default)) != 0) return true;
      return (families & simple_target) != 0 && isSimpleTarget(child, context);
    case S::target:
    case S::for_head:
      if ((families & destructuring) != 0 || n.kind == NodeKind::variable_declaration) return true;
      return isSimpleTarget(child, context);
    case S::simple_target:
      return isSimpleTarget(child, context);
    case S::exported:
      return (families & declaration_form) == 0 || isDeclarationForm(n);
    case S::default_exported:
      // `export default declare ...` is not written.
      return !isDeclared(n);
    case S::qualifier:
      return qualifierFits(child, context);
    case S::heritage:
      return heritageFits(child);
  }
  return false;
}

// What each class of slot gives its child, before the kind's own rule.
constexpr Context slotContext(SlotClass holds, Context base, Context own) {
  using S = SlotClass;
  switch (holds) {
    case S::binding:
      return base | (own & (lexical_binding | variable_binding)) | binding_pattern | annotation_ok;
    case S::parameter:
      return base | binding_pattern | annotation_ok | optional_ok | decorators_ok;
    case S::parameter_property:
      return base | binding_pattern | annotation_ok | optional_ok;
    case S::index_parameter:
      return base | binding_pattern | annotation_ok | type_names;
    case S::heritage:
      // What a class implements or an interface extends is named as types
      // are.
      return base | type_names;
    case S::only:
    case S::pattern_part:
    case S::pattern_target:
      return base | (own & pattern_bits);
    case S::body:
    case S::if_body:
      return base | single_statement;
    case S::labeled_body:
      return base | (own & single_statement);
    case S::type:
    case S::tuple_element:
    case S::return_type:
      return (base & ~(code_words | async_code)) | type_names;
    default:
      return base;
  }
}

// What holds its nodes off a module's top level, as TypeScript reads
// `await` in types there: functions, namespaces, enums, static blocks and
// members.
constexpr KindSet top_level_holders = kindSet(
    {NodeKind::function, NodeKind::arrow_function, NodeKind::ts_module_declaration, NodeKind::ts_global_declaration,
     NodeKind::ts_enum_declaration, NodeKind::static_block, NodeKind::property_definition, NodeKind::method_definition,
     NodeKind::ts_property_signature, NodeKind::ts_method_signature, NodeKind::ts_call_signature,
     NodeKind::ts_construct_signature, NodeKind::ts_index_signature});

// What a class of slot gives its child whatever the kind's own rule says.
constexpr Context slotMark(SlotClass holds) { return holds == SlotClass::return_type ? return_type : 0; }

// Whether a kind's field is its list of decorators.
template <uint32_t K, size_t F>
constexpr bool decorator_list = [] {
  const FieldLayout& field = node_layouts[K].fields[F];
  return field.form == FieldForm::list && field.slot.accepted.size() == 1 &&
         field.slot.accepted.contains(NodeKind::decorator);
}();

// ---------------------------------------------------------------------------
// Names.

/// A word that begins a type of another form wherever it stands (a literal,
/// a keyword type that takes no dot, an import type, `this`, a query, a
/// constructor type).
constexpr bool beginsTypeForm(TokenKind word) {
  return word == tok::null_literal || word == tok::kw_void || word == tok::kw_true || word == tok::kw_false ||
         word == tok::kw_import || word == tok::kw_this || word == tok::kw_typeof || word == tok::kw_new;
}

bool RuleWalk::nameAllowed(std::string_view name, Context context, bool binding) const {
  if (name.empty()) return false;
  // Every keyword is 2 to 11 lowercase letters; most names are no keyword.
  const uint8_t first = static_cast<uint8_t>(name[0]);
  if (first < 'a' || first > 'z' || name.size() > 11) return true;
  for (char c : name) {
    if (c < 'a' || c > 'z') return true;
  }
  TokenKind word = lookupKeyword(name.data(), name.size());
  // `typeof` queries any word but `import`; `this` is a node of its own.
  if ((context & query_name) != 0) {
    if (word == tok::kw_import || word == tok::kw_this) return false;
    return typeWordAllowed(name, context);
  }
  // A type's whole name is any word but one the parser reads as a keyword
  // type or another type form: the printer could only escape it, and
  // TypeScript refuses an escaped keyword.
  if ((context & type_name) != 0) {
    if (beginsTypeForm(word) || isTypeKeywordWord(word)) return false;
    return typeWordAllowed(name, context);
  }
  // Before a dot, only a type operator's word or one of the forms is read
  // otherwise.
  if ((context & type_qualifier) != 0) {
    if (beginsTypeForm(word) || beginsTypeOperator(word) || word == tok::kw_function) return false;
    return typeWordAllowed(name, context);
  }

  if (tokenHas(word, k_reserved)) return false;
  // Ambient code names what other code defines: strict code reserves none
  // of its words there, and no name it declares is reserved for `yield` or
  // `await`.
  const bool ambient_code = (context & ambient) != 0;
  const bool strict = (context & strict_code) != 0 && !ambient_code;
  if (binding && ambient_code && (context & type_names) == 0 && (word == tok::kw_yield || word == tok::kw_await)) {
    return true;
  }
  if (word == tok::kw_yield && ((context & yield_keyword) != 0 || strict)) return false;
  if (word == tok::kw_await && awaitReserved(context)) return false;
  if (word == tok::kw_let && (context & lexical_binding) != 0 && !ambient_code) return false;
  return !(tokenHas(word, k_strict_reserved) && strict);
}

bool RuleWalk::awaitReserved(Context context) const {
  // The names only TypeScript has, and those in types, are kept from `await`
  // by an async function's code, and by a module's top level but in
  // ambient code, as TypeScript reads them.
  if ((context & type_names) != 0) {
    return (context & async_code) != 0 || (module && (context & (ambient | top_level)) == top_level);
  }
  return (context & await_keyword) != 0 || module;
}

bool RuleWalk::typeWordAllowed(std::string_view name, Context context) const {
  if ((context & ambient) != 0 || name.size() < 3 || name.size() > 10) return true;
  TokenKind word = lookupKeyword(name.data(), name.size());
  if (word == tok::kw_await) return !awaitReserved(context);
  if (word == tok::kw_yield && (context & (yield_keyword | ambient)) == yield_keyword) return false;
  return !(tokenHas(word, k_strict_reserved) && (context & strict_code) != 0);
}

// A shorthand property is written as its value alone, so the value must be
// (or, with a default, begin with) the name of its key.
bool RuleWalk::shorthandAllowed(NodeIndex key, NodeIndex value) const {
  if (is(value, NodeKind::assignment_pattern)) value = fields::assignment_pattern::left.get(node(value));
  if (!is(key, NodeKind::identifier_name) ||
      !(is(value, NodeKind::identifier_reference) || is(value, NodeKind::binding_identifier))) {
    return false;
  }
  return nameOf(key) == nameOf(value);
}

// ---------------------------------------------------------------------------
// Functions.

// A getter has no parameter and a setter one, neither a rest nor a default
// beyond what a setter's one may have; `this` does not count.
bool RuleWalk::accessorParametersFit(NodeIndex params, uint32_t wanted) const {
  const Node& list = node(params);
  if (fields::formal_parameters::rest.get(list) != node_none) return false;
  ExtraRange items = fields::formal_parameters::params.get(list);
  uint32_t count = items.count;
  if (count > 0) {
    const Node& first = node(entries(items)[0]);
    if (first.kind == NodeKind::formal_parameter &&
        is(fields::formal_parameter::binding.get(first), NodeKind::ts_this_parameter)) {
      --count;
    }
  }
  return count == wanted;
}

/// No default, rest or pattern: a parameter list "use strict" may head.
bool RuleWalk::simpleParameters(NodeIndex params) const {
  const Node& list = node(params);
  if (fields::formal_parameters::rest.get(list) != node_none) return false;
  ExtraRange items = fields::formal_parameters::params.get(list);
  const uint32_t* item = entries(items);
  for (uint32_t k = 0; k < items.count; ++k) {
    const Node& p = node(item[k]);
    if (p.kind != NodeKind::formal_parameter) return false;
    NodeKind binding = kind(fields::formal_parameter::binding.get(p));
    if (binding != NodeKind::binding_identifier && binding != NodeKind::ts_this_parameter) return false;
  }
  return true;
}

/// A body that says "use strict" only after simple parameters.
bool RuleWalk::bodyStrictness(NodeIndex params, NodeIndex body) const {
  if (!is(body, NodeKind::function_body)) return true;
  return !hasUseStrict(tree, fields::function_body::statements.get(node(body))) || simpleParameters(params);
}

// ---------------------------------------------------------------------------
// Labels.

// A label names a statement around it in its function (for `continue`, a
// loop), and no label is given twice there. The chain of labels is cut at
// the parser's nesting limit, which no parsed tree reaches.
NodeIndex RuleWalk::findLabel(NodeIndex from, std::string_view name) const {
  uint32_t steps = 0;
  for (NodeIndex s = from; s != node_none && steps < 256; s = labels[s], ++steps) {
    if (nameOf(fields::labeled_statement::label.get(node(s))) == name) return s;
  }
  return node_none;
}

bool RuleWalk::jumpAllowed(NodeIndex i, NodeIndex label, bool to_loop, Context context) const {
  if (label == node_none) return (context & (to_loop ? in_loop : in_breakable)) != 0;
  NodeIndex target = findLabel(labelsAround(i), nameOf(label));
  if (target == node_none) return false;
  if (!to_loop) return true;
  NodeIndex body = fields::labeled_statement::body.get(node(target));
  while (is(body, NodeKind::labeled_statement)) body = fields::labeled_statement::body.get(node(body));
  return body != node_none && inFamily(kind(body), iteration);
}

// ---------------------------------------------------------------------------
// Texts that span records.

bool RuleWalk::sameJsxName(NodeIndex a, NodeIndex b) const {
  // A member name is walked down its object side; only identifiers end it.
  for (;;) {
    if (kind(a) != kind(b)) return false;
    const Node& na = node(a);
    const Node& nb = node(b);
    switch (na.kind) {
      case NodeKind::jsx_identifier:
        return text(fields::jsx_identifier::name.get(na)) == text(fields::jsx_identifier::name.get(nb));
      case NodeKind::jsx_namespaced_name:
        return sameJsxName(fields::jsx_namespaced_name::namespace_.get(na),
                           fields::jsx_namespaced_name::namespace_.get(nb)) &&
               sameJsxName(fields::jsx_namespaced_name::name.get(na), fields::jsx_namespaced_name::name.get(nb));
      case NodeKind::jsx_member_expression:
        if (!sameJsxName(fields::jsx_member_expression::property.get(na),
                         fields::jsx_member_expression::property.get(nb))) {
          return false;
        }
        a = fields::jsx_member_expression::object.get(na);
        b = fields::jsx_member_expression::object.get(nb);
        break;
      default:
        return false;
    }
  }
}

bool RuleWalk::decodesTo(std::string_view escaped, std::string_view value) {
  if (escaped.find_first_of("\\\r") == std::string_view::npos) return escaped == value;
  uint8_t* buffer = scratch(escaped.size() + 4);
  if (buffer == nullptr) return false;
  uint32_t length = decodeEscapedText(escaped.data(), static_cast<uint32_t>(escaped.size()), buffer);
  return std::string_view(reinterpret_cast<const char*>(buffer), length) == value;
}

/// Whether a line break in string text is not a line continuation (one
/// after an unescaped backslash; CR LF counts as one break).
bool hasBareLineBreak(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      return true;
    }
  }
  return false;
}

// The printer writes a directive's literal as written when the inside of
// its raw text is the directive's text, else the text between quotes of
// its own choice; either way the token must be one string whose value is
// the literal's.
bool RuleWalk::directiveAllowed(NodeIndex i, Context context) {
  if ((context & in_prologue) == 0) return false;
  const Node& n = node(i);
  const Node& literal = node(fields::directive::expression.get(n));
  std::string_view directive = text(fields::directive::text.get(n));
  std::string_view raw = text(fields::string_literal::raw.get(literal));
  std::string_view value = text(fields::string_literal::value.get(literal));
  char quote = directive.find('"') == std::string_view::npos ? '"' : '\'';
  if (raw.size() >= 2 && (raw[0] == '"' || raw[0] == '\'') && raw.back() == raw[0] &&
      raw.substr(1, raw.size() - 2) == directive) {
    quote = raw[0];
  } else if (hasBareLineBreak(directive) || directive.find("\xE2\x80\xA8") != std::string_view::npos ||
             directive.find("\xE2\x80\xA9") != std::string_view::npos) {
    // Written from its text, a line break in it would be escaped; one that
    // continues the line after a backslash is written as it stands.
    return false;
  }
  if ((context & strict_code) != 0 && hasLegacyOctalEscape(directive)) return false;
  const size_t size = directive.size() + 2;
  auto* token = reinterpret_cast<char*>(scratch(size));
  if (token == nullptr) return false;
  token[0] = quote;
  if (!directive.empty()) std::memcpy(token + 1, directive.data(), directive.size());
  token[size - 1] = quote;
  Lexer lexer;
  initLexer(lexer, nullptr, token, static_cast<uint32_t>(size), 0, false, false);
  lexer.position = 0;
  ScanResult scanned = scanString(lexer);
  if (scanned.error != ErrorCode::none || scanned.token.end != size) return false;
  return decodesTo(directive, value);
}

// The printer writes template text from its raw text when it has one, so
// the raw text must decode to the cooked text, and escapes that only a
// tagged template may hold must stand in one (with no cooked text). An
// element without raw text is written from its cooked text.
bool RuleWalk::templateAllowed(ExtraRange quasis, uint32_t expressions, bool tagged) {
  if (quasis.count != expressions + 1) return false;
  const uint32_t* list = entries(quasis);
  for (uint32_t k = 0; k < quasis.count; ++k) {
    const Node& element = node(list[k]);
    if (fields::template_element::tail.get(element) != (k + 1 == quasis.count)) return false;
    std::string_view raw = text(fields::template_element::raw.get(element));
    std::string_view cooked = text(fields::template_element::cooked.get(element));
    bool flagged = fields::template_element::invalid_escape.get(element);
    bool invalid = raw.find('\\') != std::string_view::npos &&
                   templateTextHasInvalidEscape(raw.data(), static_cast<uint32_t>(raw.size()));
    if (flagged != invalid) return false;
    if (invalid) {
      if (!tagged || !cooked.empty()) return false;
    } else if (!raw.empty() && !decodesTo(raw, cooked)) {
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// The rules of each kind: what it checks of itself (given its context) and
// what it gives its children beyond what their slots' classes give.

template <auto Field>
Context& slotAt(Context* words) {
  return words[Field.word];
}

// Statement lists.

void programContext(const RuleWalk& w, const Node& n, Context c, Context* words) {
  Context& statements = slotAt<fields::program::statements>(words);
  if (hasUseStrict(w.tree, fields::program::statements.get(n))) statements |= strict_code;
  if (w.tree.source_type == SourceType::script) statements |= script_top;
  if (w.module) statements |= module_top;
  (void)c;
}
bool checkProgram(RuleWalk& w, NodeIndex, const Node& n, Context) {
  // The byte says whether the program is a module, as the parse options do.
  return fields::program::module_.get(n) == (w.module ? 1 : 0);
}

void moduleBlockContext(const RuleWalk& w, const Node&, Context, Context* words) {
  Context& statements = slotAt<fields::ts_module_block::statements>(words);
  if (w.tree.source_type == SourceType::script) statements |= script_top;
  statements |= in_namespace;
}

// A static block is strict, reserves `await`, and has neither `return` nor
// `arguments`; `new.target` and `super.x` mean its class's.
void staticBlockContext(const RuleWalk&, const Node&, Context c, Context* words) {
  slotAt<fields::static_block::statements>(words) =
      (c & code_bits) | strict_code | await_keyword | new_target | super_property | no_arguments;
}

bool checkSwitch(RuleWalk& w, NodeIndex, const Node& n, Context) {
  ExtraRange cases = fields::switch_statement::cases.get(n);
  uint32_t defaults = 0;
  for (uint32_t k = 0; k < cases.count; ++k) {
    defaults += fields::switch_case::test.get(w.node(w.entries(cases)[k])) == node_none;
  }
  return defaults <= 1;
}
void switchContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::switch_statement::cases>(words) |= in_breakable;
}

void caseContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::switch_case::consequent>(words) |= case_clause;
}

// Functions.

/// What a function's parameters and body are in: its own code, strict when
/// its body says so, a generator's or async; a method's with `super`.
Context functionCode(const RuleWalk& w, const Node& n, Context c) {
  Context own = c & code_bits;
  NodeIndex body = fields::function::body.get(n);
  if (body != node_none && hasUseStrict(w.tree, fields::function_body::statements.get(w.node(body)))) {
    own |= strict_code;
  }
  if (fields::function::generator.get(n)) own |= yield_keyword | in_generator;
  if (fields::function::async.get(n)) own |= await_keyword | in_async | async_code;
  // A method's code reads `super.x`; a derived class's constructor's calls
  // super() as well (methodContext says which).
  if ((c & method_value) != 0) {
    own |= super_property;
    if ((c & constructor_method) != 0) own |= constructor_method | (c & super_call);
  }
  return own | new_target;
}

/// What a return type keeps of the code around its function: whether it
/// reserves `await` and `yield`.
constexpr Context outerWords(Context c) {
  return ((c & async_code) != 0 ? outer_await : 0) | ((c & yield_keyword) != 0 ? outer_yield : 0);
}

void functionContext(const RuleWalk& w, const Node& n, Context c, Context* words) {
  const Context own = functionCode(w, n, c);
  // A declaration's name belongs to the scope around it, checked as strict
  // when the function's own body is; an expression's to the function.
  const Context around = (c & inherited & ~strict_code) | (own & strict_code);
  slotAt<fields::function::id>(words) = w.isDeclarationForm(n) ? around : own;
  // The type parameters and the return type are read in the code around.
  slotAt<fields::function::tparams>(words) = (own & ~(code_words | async_code)) | (c & (code_words | async_code));
  slotAt<fields::function::params>(words) = own & ~(in_generator | in_async);
  slotAt<fields::function::ret>(words) = own | outerWords(c);
  slotAt<fields::function::body>(words) = own | return_allowed;
}

bool checkFunction(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  const FunctionKind k = fields::function::kind.get(n);
  const bool without_body = k == FunctionKind::declaration_without_body || k == FunctionKind::expression_without_body;
  if (without_body != (fields::function::body.get(n) == node_none)) return false;
  // Only a method's function goes without a body in an expression: an
  // overload, or an abstract or declared member.
  if (without_body && (!w.typescript || (!w.isDeclarationForm(n) && (c & method_value) == 0))) return false;
  const bool declaration = w.isDeclarationForm(n);
  const bool method = (c & method_value) != 0;
  if (method && (declaration || fields::function::id.get(n) != node_none)) return false;
  // A declaration is named, but for `export default function () {}`.
  if (declaration && fields::function::id.get(n) == node_none && (c & nameless_ok) == 0) return false;
  // `declare function f(): T;`, and no body anywhere in ambient code.
  if (fields::function::declare.get(n) && k != FunctionKind::declaration_without_body) return false;
  if (declaration && (c & ambient) != 0 && !without_body) return false;
  const FormalParametersKind params = fields::formal_parameters::kind.get(w.node(fields::function::params.get(n)));
  if (params != (method ? FormalParametersKind::method_params : FormalParametersKind::function_params)) return false;
  return w.bodyStrictness(fields::function::params.get(n), fields::function::body.get(n));
}

void arrowContext(const RuleWalk& w, const Node& n, Context c, Context* words) {
  // The parameters are read in the code around (an async arrow's with
  // `await` reserved) but hold no yield or await expression; the body is
  // never a generator's, and keeps `new.target`, `super` and `arguments`
  // as they are around it.
  NodeIndex body = fields::arrow_function::body.get(n);
  const bool async = fields::arrow_function::async.get(n);
  Context own = c & (code_bits | new_target | super_property | super_call | no_arguments);
  if (w.is(body, NodeKind::function_body) &&
      hasUseStrict(w.tree, fields::function_body::statements.get(w.node(body)))) {
    own |= strict_code;
  }
  if (async) own |= await_keyword | in_async | async_code;
  const Context params =
      (c & inherited & ~(strict_code | in_generator | in_async)) | (own & strict_code) | (async ? await_keyword : 0);
  slotAt<fields::arrow_function::tparams>(words) = (own & ~(code_words | async_code)) | (c & (code_words | async_code));
  slotAt<fields::arrow_function::params>(words) = params;
  slotAt<fields::arrow_function::ret>(words) = own | outerWords(c);
  slotAt<fields::arrow_function::body>(words) = own | return_allowed;
}

bool checkArrow(RuleWalk& w, NodeIndex, const Node& n, Context) {
  NodeIndex body = fields::arrow_function::body.get(n);
  NodeIndex params = fields::arrow_function::params.get(n);
  if (fields::arrow_function::expression_body.get(n) == w.is(body, NodeKind::function_body)) return false;
  if (fields::formal_parameters::kind.get(w.node(params)) != FormalParametersKind::arrow_params) return false;
  return w.bodyStrictness(params, body);
}

void formalParametersContext(const RuleWalk& w, const Node&, Context c, Context* words) {
  // The rest parameter is a parameter's root too.
  slotAt<fields::formal_parameters::rest>(words) |=
      binding_pattern | annotation_ok | (w.typescript ? decorators_ok : 0);
  slotAt<fields::formal_parameters::params>(words) |= c & constructor_method;
}

bool checkFormalParameters(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  ExtraRange items = fields::formal_parameters::params.get(n);
  const uint32_t* item = w.entries(items);
  for (uint32_t k = 0; k < items.count; ++k) {
    const Node& p = w.node(item[k]);
    // A parameter property only in a constructor, `this` only first.
    if (p.kind == NodeKind::ts_parameter_property && (c & constructor_method) == 0) return false;
    if (k > 0 && p.kind == NodeKind::formal_parameter &&
        w.is(fields::formal_parameter::binding.get(p), NodeKind::ts_this_parameter)) {
      return false;
    }
  }
  return true;
}

void formalParameterContext(const RuleWalk& w, const Node&, Context, Context* words) {
  if (!w.typescript) slotAt<fields::formal_parameter::binding>(words) &= ~decorators_ok;
}

// Classes.

void classContext(const RuleWalk&, const Node& n, Context, Context* words) {
  // Every part of a class is strict; its members know whether it extends.
  for (uint32_t w = 0; w < payload_word_count; ++w) words[w] |= strict_code;
  if (fields::class_definition::super_class.get(n) != node_none)
    slotAt<fields::class_definition::body>(words) |= derived_class;
}

bool checkClass(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  const bool declaration = w.isDeclarationForm(n);
  if (declaration && fields::class_definition::id.get(n) == node_none && (c & nameless_ok) == 0) return false;
  if (!declaration && (fields::class_definition::abstract.get(n) || fields::class_definition::declare.get(n))) {
    return false;
  }
  return fields::class_definition::super_targs.get(n) == node_none ||
         fields::class_definition::super_class.get(n) != node_none;
}

void classBodyContext(const RuleWalk&, const Node&, Context c, Context* words) {
  slotAt<fields::class_body::members>(words) |= (c & derived_class) | in_class_body;
}

bool checkClassBody(RuleWalk& w, NodeIndex, const Node& n, Context) {
  ExtraRange members = fields::class_body::members.get(n);
  uint32_t constructors = 0;
  for (uint32_t k = 0; k < members.count; ++k) {
    const Node& m = w.node(w.entries(members)[k]);
    constructors += m.kind == NodeKind::method_definition &&
                    fields::method_definition::kind.get(m) == MethodKind::constructor &&
                    fields::function::body.get(w.node(fields::method_definition::value.get(m))) != node_none;
  }
  return constructors <= 1;
}

void methodContext(const RuleWalk&, const Node& n, Context c, Context* words) {
  Context& value = slotAt<fields::method_definition::value>(words);
  value = (value & ~super_call) | method_value | super_property;
  if (fields::method_definition::kind.get(n) == MethodKind::constructor) {
    value |= constructor_method | ((c & derived_class) != 0 ? super_call : 0);
  }
}

bool checkMethod(RuleWalk& w, NodeIndex, const Node& n, Context) {
  const NodeIndex key = fields::method_definition::key.get(n);
  const bool computed = fields::method_definition::computed.get(n);
  if (!w.keyAllowed(key, computed, true)) return false;
  const std::string_view name = w.plainKeyName(key, computed);
  const bool is_static = fields::method_definition::static_.get(n);
  const MethodKind kind = fields::method_definition::kind.get(n);
  const Node& value = w.node(fields::method_definition::value.get(n));
  if (is_static && name == "prototype") return false;
  if (w.is(key, NodeKind::private_identifier) && w.nameOf(key) == "constructor") return false;
  // A plain method named "constructor" is the constructor, and only it;
  // TypeScript reads a static one as the constructor too.
  if ((!is_static && name == "constructor") != (kind == MethodKind::constructor)) return false;
  if (w.typescript && is_static && kind == MethodKind::method && name == "constructor") return false;
  const FunctionKind function_kind = fields::function::kind.get(value);
  if (function_kind != FunctionKind::expression && function_kind != FunctionKind::expression_without_body) {
    return false;
  }
  // An abstract method has no body.
  if (fields::method_definition::abstract.get(n) && function_kind != FunctionKind::expression_without_body) {
    return false;
  }
  const bool plain = !fields::function::generator.get(value) && !fields::function::async.get(value);
  const NodeIndex params = fields::function::params.get(value);
  switch (kind) {
    case MethodKind::constructor:
      return plain && !fields::method_definition::optional.get(n) && !fields::method_definition::abstract.get(n);
    case MethodKind::get:
      return plain && !fields::method_definition::optional.get(n) && w.accessorParametersFit(params, 0);
    case MethodKind::set:
      return plain && !fields::method_definition::optional.get(n) && w.accessorParametersFit(params, 1);
    case MethodKind::method:
      return true;
  }
  return false;
}

void fieldContext(const RuleWalk&, const Node&, Context c, Context* words) {
  // A field's initializer runs as a method of its class would.
  slotAt<fields::property_definition::value>(words) =
      (c & (code_bits | await_keyword)) | new_target | super_property | no_arguments;
}

bool checkField(RuleWalk& w, NodeIndex, const Node& n, Context) {
  const NodeIndex key = fields::property_definition::key.get(n);
  const bool computed = fields::property_definition::computed.get(n);
  if (!w.keyAllowed(key, computed, true)) return false;
  const std::string_view name = w.plainKeyName(key, computed);
  if (name == "constructor" || (fields::property_definition::static_.get(n) && name == "prototype")) return false;
  if (w.is(key, NodeKind::private_identifier) && w.nameOf(key) == "constructor") return false;
  // An abstract field has no initializer.
  if (fields::property_definition::abstract.get(n) && fields::property_definition::value.get(n) != node_none) {
    return false;
  }
  // `x!: T` has a type and no initializer, and is not optional.
  return !fields::property_definition::definite.get(n) ||
         (fields::property_definition::ann.get(n) != node_none &&
          fields::property_definition::value.get(n) == node_none && !fields::property_definition::optional.get(n));
}

bool checkIndexSignature(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  ExtraRange parameters = fields::ts_index_signature::parameters.get(n);
  if (parameters.count != 1) return false;
  if (fields::binding_identifier::ann.get(w.node(w.entries(parameters)[0])) == node_none) return false;
  return !fields::ts_index_signature::static_.get(n) || (c & in_class_body) != 0;
}

// Expressions.

bool checkSequence(RuleWalk&, NodeIndex, const Node& n, Context) {
  return fields::sequence_expression::expressions.get(n).count >= 2;
}

bool checkBinary(RuleWalk& w, NodeIndex, const Node& n, Context) {
  // A private name stands only before `in`.
  return !w.is(fields::binary_expression::left.get(n), NodeKind::private_identifier) ||
         fields::binary_expression::operator_.get(n) == BinaryOperator::in;
}

bool checkUnary(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  if (fields::unary_expression::operator_.get(n) != UnaryOperator::delete_) return true;
  NodeIndex argument = fields::unary_expression::argument.get(n);
  while (w.is(argument, NodeKind::parenthesized_expression)) {
    argument = fields::parenthesized_expression::expression.get(w.node(argument));
  }
  // Strict code deletes no name; no code deletes a private member.
  if ((c & strict_code) != 0 && w.is(argument, NodeKind::identifier_reference)) return false;
  return !w.is(argument, NodeKind::member_expression) ||
         !w.is(fields::member_expression::property.get(w.node(argument)), NodeKind::private_identifier);
}

bool checkAssignment(RuleWalk& w, NodeIndex, const Node& n, Context) {
  // Only "=" destructures.
  return fields::assignment_expression::operator_.get(n) == AssignmentOperator::equal ||
         !inFamily(w.kind(fields::assignment_expression::target.get(n)), destructuring);
}

bool checkObject(RuleWalk& w, NodeIndex, const Node& n, Context) {
  // One `__proto__: value` at most.
  ExtraRange properties = fields::object_expression::properties.get(n);
  uint32_t protos = 0;
  for (uint32_t k = 0; k < properties.count; ++k) {
    const Node& p = w.node(w.entries(properties)[k]);
    if (p.kind != NodeKind::object_property || fields::object_property::kind.get(p) != PropertyKind::init ||
        fields::object_property::method.get(p) || fields::object_property::shorthand.get(p)) {
      continue;
    }
    protos +=
        w.plainKeyName(fields::object_property::key.get(p), fields::object_property::computed.get(p)) == "__proto__";
  }
  return protos <= 1;
}

void propertyContext(const RuleWalk&, const Node& n, Context, Context* words) {
  if (fields::object_property::method.get(n) || fields::object_property::kind.get(n) != PropertyKind::init) {
    slotAt<fields::object_property::value>(words) |= method_value | super_property;
  }
}

bool checkProperty(RuleWalk& w, NodeIndex, const Node& n, Context) {
  const NodeIndex key = fields::object_property::key.get(n);
  const NodeIndex value = fields::object_property::value.get(n);
  const bool computed = fields::object_property::computed.get(n);
  if (!w.keyAllowed(key, computed, false)) return false;
  const PropertyKind kind = fields::object_property::kind.get(n);
  // A getter or setter is no method besides.
  if (kind != PropertyKind::init && fields::object_property::method.get(n)) return false;
  const bool method = fields::object_property::method.get(n) || kind != PropertyKind::init;
  if (fields::object_property::shorthand.get(n)) {
    return !method && !computed && w.is(value, NodeKind::identifier_reference) && w.shorthandAllowed(key, value);
  }
  if (!method) return true;
  // A method, getter or setter is written from its function.
  if (!w.is(value, NodeKind::function)) return false;
  const Node& function = w.node(value);
  if (fields::function::kind.get(function) != FunctionKind::expression) return false;
  const bool plain = !fields::function::generator.get(function) && !fields::function::async.get(function);
  const NodeIndex params = fields::function::params.get(function);
  if (kind == PropertyKind::get) return plain && w.accessorParametersFit(params, 0);
  if (kind == PropertyKind::set) return plain && w.accessorParametersFit(params, 1);
  return true;
}

void memberContext(const RuleWalk&, const Node&, Context c, Context* words) {
  slotAt<fields::member_expression::object>(words) |= c & in_chain;
}

bool checkMember(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  const NodeIndex object = fields::member_expression::object.get(n);
  const NodeIndex property = fields::member_expression::property.get(n);
  const bool optional = fields::member_expression::optional.get(n);
  if (fields::member_expression::computed.get(n)) {
    if (inFamily(w.kind(property), plain_key) && inFamily(w.kind(property), name_node)) return false;
  } else if (!w.is(property, NodeKind::identifier_name) && !w.is(property, NodeKind::private_identifier)) {
    return false;
  }
  // `?.` stands only in a chain; `super.x` in a method, never optional.
  if (optional && (c & in_chain) == 0) return false;
  if (w.is(object, NodeKind::super)) {
    return (c & super_property) != 0 && !optional && !w.is(property, NodeKind::private_identifier);
  }
  return true;
}

void callContext(const RuleWalk&, const Node&, Context c, Context* words) {
  slotAt<fields::call_expression::callee>(words) |= c & in_chain;
}

bool checkCall(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  const bool optional = fields::call_expression::optional.get(n);
  if (optional && (c & in_chain) == 0) return false;
  // super() only in a derived class's constructor, never super?.(); a
  // chain may start with one (super()?.x).
  if (w.is(fields::call_expression::callee.get(n), NodeKind::super)) {
    return (c & super_call) != 0 && !optional;
  }
  return true;
}

void nonNullContext(const RuleWalk&, const Node&, Context c, Context* words) {
  slotAt<fields::ts_non_null_expression::expression>(words) |= c & in_chain;
}

void chainContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::chain_expression::chain>(words) |= in_chain;
}

bool checkChain(RuleWalk& w, NodeIndex, const Node& n, Context) {
  // A chain without a `?.` link would read back as its plain links. Each
  // link is on one chain's spine.
  for (NodeIndex link = fields::chain_expression::chain.get(n);;) {
    const Node& l = w.node(link);
    switch (l.kind) {
      case NodeKind::member_expression:
        if (fields::member_expression::optional.get(l)) return true;
        link = fields::member_expression::object.get(l);
        break;
      case NodeKind::call_expression:
        if (fields::call_expression::optional.get(l)) return true;
        link = fields::call_expression::callee.get(l);
        break;
      case NodeKind::ts_non_null_expression:
        link = fields::ts_non_null_expression::expression.get(l);
        break;
      default:
        return false;
    }
  }
}

void taggedContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::tagged_template_expression::quasi>(words) |= tagged_quasi;
}

bool checkAwait(RuleWalk&, NodeIndex, const Node&, Context c) { return (c & in_async) != 0; }

bool checkYield(RuleWalk&, NodeIndex, const Node& n, Context c) {
  return (c & in_generator) != 0 &&
         (!fields::yield_expression::delegate.get(n) || fields::yield_expression::argument.get(n) != node_none);
}

bool checkMetaProperty(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  std::string_view meta = w.nameOf(fields::meta_property::meta.get(n));
  std::string_view property = w.nameOf(fields::meta_property::property.get(n));
  if (meta == "new" && property == "target") return (c & new_target) != 0;
  return meta == "import" && property == "meta" && w.module;
}

bool checkImportCall(RuleWalk&, NodeIndex, const Node& n, Context) {
  // import.source() and import.defer() take the specifier alone.
  return !fields::import_expression::has_phase.get(n) || fields::import_expression::options.get(n) == node_none;
}

// Literals and names.

bool checkNumber(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  // "010" and "08": legacy forms strict code does not allow.
  std::string_view raw = w.text(fields::numeric_literal::raw.get(n));
  return (c & strict_code) == 0 || raw.size() < 2 || raw[0] != '0' || raw[1] < '0' || raw[1] > '9';
}

bool checkRegExp(RuleWalk& w, NodeIndex, const Node& n, Context) {
  return areRegExpFlags(w.text(fields::regexp_literal::flags.get(n)));
}

bool checkTemplate(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  return w.templateAllowed(fields::template_literal::quasis.get(n), fields::template_literal::expressions.get(n).count,
                           (c & tagged_quasi) != 0);
}

bool checkReference(RuleWalk& w, NodeIndex i, const Node&, Context c) {
  std::string_view name = w.nameOf(i);
  return w.nameAllowed(name, c) && ((c & no_arguments) == 0 || name != "arguments");
}

bool checkBindingName(RuleWalk& w, NodeIndex i, const Node& n, Context c) {
  return w.nameAllowed(w.nameOf(i), c, true) && w.isAssignedName(i, c) && w.bindingDecorationsFit(n, c);
}

bool checkPlainName(RuleWalk& w, NodeIndex i, const Node&, Context c) {
  const std::string_view name = w.nameOf(i);
  if (name.empty()) return false;
  // The first name after an import type is read as a type's name, and so
  // are the parts of a namespace's name after the first but in ambient code.
  if ((c & qualifier_name) != 0) return w.typeWordAllowed(name, c);
  if ((c & qualifier_binding) != 0) return (c & ambient) != 0 || w.typeWordAllowed(name, c);
  // The parts after the first of `import A = B.C`: any word but a reserved
  // one, or one the code around reserves.
  if ((c & word_name) == 0) return true;
  if (name == "await") return (c & async_code) == 0;
  return name == "yield" ? (c & yield_keyword) == 0 : !isReservedWord(name);
}

bool checkLabelName(RuleWalk& w, NodeIndex i, const Node&, Context c) { return w.nameAllowed(w.nameOf(i), c); }

// Statements.

void loopContext(const RuleWalk&, const Node&, Context, Context* words) {
  // A loop's body may continue and break it; its head is no more than the
  // code around.
  for (uint32_t w = 0; w < payload_word_count; ++w) {
    if ((words[w] & single_statement) != 0) words[w] |= in_loop | in_breakable;
  }
}

void forContext(const RuleWalk& w, const Node& n, Context c, Context* words) {
  loopContext(w, n, c, words);
  slotAt<fields::for_statement::init>(words) |= for_init;
}

void forInOfContext(const RuleWalk& w, const Node& n, Context c, Context* words) {
  loopContext(w, n, c, words);
  words[0] |= loop_head;  // the left side
}
static_assert(fields::for_in_statement::left.word == 0 && fields::for_of_statement::left.word == 0);

/// The declaration of a for-in or for-of head: one name or pattern, and no
/// initializer, but a sloppy `var` name's in for-in.
bool loopDeclarationFits(RuleWalk& w, NodeIndex left, bool in, Context c) {
  if (!w.is(left, NodeKind::variable_declaration)) return true;
  const Node& declaration = w.node(left);
  ExtraRange declarators = fields::variable_declaration::declarators.get(declaration);
  if (declarators.count != 1) return false;
  const Node& declarator = w.node(w.entries(declarators)[0]);
  const VariableKind kind = fields::variable_declaration::kind.get(declaration);
  if (in && (kind == VariableKind::using_ || kind == VariableKind::await_using)) return false;
  if (fields::variable_declarator::init.get(declarator) == node_none) return true;
  return in && kind == VariableKind::var && (c & strict_code) == 0 &&
         w.is(fields::variable_declarator::id.get(declarator), NodeKind::binding_identifier);
}

bool checkForIn(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  return loopDeclarationFits(w, fields::for_in_statement::left.get(n), true, c);
}

bool checkForOf(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  if (fields::for_of_statement::await.get(n) && (c & in_async) == 0) return false;
  return loopDeclarationFits(w, fields::for_of_statement::left.get(n), false, c);
}

bool checkBreak(RuleWalk& w, NodeIndex i, const Node& n, Context c) {
  return w.jumpAllowed(i, fields::break_statement::label.get(n), false, c);
}

bool checkContinue(RuleWalk& w, NodeIndex i, const Node& n, Context c) {
  return w.jumpAllowed(i, fields::continue_statement::label.get(n), true, c);
}

bool checkLabeled(RuleWalk& w, NodeIndex i, const Node& n, Context) {
  return w.findLabel(w.labelsAround(i), w.nameOf(fields::labeled_statement::label.get(n))) == node_none;
}

bool checkIf(RuleWalk& w, NodeIndex, const Node& n, Context) {
  if (fields::if_statement::alternate.get(n) == node_none) return true;
  // "if (a) if (b) x; else y" gives the else to the inner if. Each
  // statement ends the consequent of one if at most, so this stays linear.
  return !endsInElselessIf(w.tree, fields::if_statement::consequent.get(n));
}

bool checkWith(RuleWalk&, NodeIndex, const Node&, Context c) { return (c & strict_code) == 0; }

bool checkReturn(RuleWalk&, NodeIndex, const Node&, Context c) { return (c & return_allowed) != 0; }

bool checkTry(RuleWalk&, NodeIndex, const Node& n, Context) {
  return fields::try_statement::handler.get(n) != node_none || fields::try_statement::finalizer.get(n) != node_none;
}

void declarationContext(const RuleWalk&, const Node& n, Context, Context* words) {
  Context& declarators = slotAt<fields::variable_declaration::declarators>(words);
  declarators |= variable_binding;
  if (fields::variable_declaration::kind.get(n) != VariableKind::var) declarators |= lexical_binding;
}

bool checkDeclaration(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  ExtraRange declarators = fields::variable_declaration::declarators.get(n);
  if (declarators.count == 0) return false;
  const VariableKind kind = fields::variable_declaration::kind.get(n);
  const bool using_kind = kind == VariableKind::using_ || kind == VariableKind::await_using;
  // `using` stands in a block, not at the top of a script or a case.
  if (using_kind && ((c & (script_top | case_clause)) != 0 || fields::variable_declaration::declare.get(n))) {
    return false;
  }
  if (kind == VariableKind::await_using && (c & in_async) == 0) return false;
  // No loop's head is declared.
  if (fields::variable_declaration::declare.get(n) && (c & (loop_head | for_init)) != 0) return false;
  // Outside ambient code and loop heads a constant, a `using` and a pattern
  // are initialized.
  const bool ambient_code = (c & ambient) != 0 || fields::variable_declaration::declare.get(n);
  for (uint32_t k = 0; k < declarators.count; ++k) {
    const Node& declarator = w.node(w.entries(declarators)[k]);
    const NodeIndex id = fields::variable_declarator::id.get(declarator);
    if (using_kind && !w.is(id, NodeKind::binding_identifier)) return false;
    // TypeScript reads no `x!: T` in a loop's head.
    if (fields::variable_declarator::definite.get(declarator) && (c & (loop_head | for_init)) != 0) return false;
    if (fields::variable_declarator::init.get(declarator) != node_none || ambient_code || (c & loop_head) != 0)
      continue;
    if (kind == VariableKind::const_ || using_kind || inFamily(w.kind(id), destructuring)) return false;
  }
  return true;
}

bool checkDeclarator(RuleWalk& w, NodeIndex, const Node& n, Context) {
  // `let x!: T`: a name with a type and no initializer.
  if (!fields::variable_declarator::definite.get(n)) return true;
  const NodeIndex id = fields::variable_declarator::id.get(n);
  return w.is(id, NodeKind::binding_identifier) && fields::binding_identifier::ann.get(w.node(id)) != node_none &&
         fields::variable_declarator::init.get(n) == node_none;
}

bool checkDirective(RuleWalk& w, NodeIndex i, const Node&, Context c) { return w.directiveAllowed(i, c); }

// Patterns.

void defaultContext(const RuleWalk&, const Node&, Context c, Context* words) {
  // A parameter's name carries its annotation and optional mark before the
  // default.
  if ((c & annotation_ok) != 0) {
    slotAt<fields::assignment_pattern::left>(words) |= annotation_ok | optional_ok;
  }
}

bool checkBindingDecorations(RuleWalk& w, NodeIndex, const Node& n, Context c) { return w.bindingDecorationsFit(n, c); }

bool checkObjectPattern(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  // `{...rest}` gathers into a name or a target, never into a pattern.
  NodeIndex rest = fields::object_pattern::rest.get(n);
  if (rest != node_none && inFamily(w.kind(fields::rest_element::argument.get(w.node(rest))), destructuring)) {
    return false;
  }
  return w.bindingDecorationsFit(n, c);
}

bool checkBindingProperty(RuleWalk& w, NodeIndex, const Node& n, Context) {
  const NodeIndex key = fields::binding_property::key.get(n);
  if (!w.keyAllowed(key, fields::binding_property::computed.get(n), false)) return false;
  return !fields::binding_property::shorthand.get(n) ||
         (!fields::binding_property::computed.get(n) &&
          w.shorthandAllowed(key, fields::binding_property::value.get(n)));
}

// Modules.

// Imports and exports stand at the top of a module, or in a namespace.
bool checkModuleItem(RuleWalk&, NodeIndex, const Node&, Context c) { return (c & (module_top | in_namespace)) != 0; }

bool checkImport(RuleWalk& w, NodeIndex i, const Node& n, Context c) {
  if (!checkModuleItem(w, i, n, c)) return false;
  // The default binding first, then either a namespace or named ones.
  ExtraRange list = fields::import_declaration::specifiers.get(n);
  const uint32_t* specifiers = w.entries(list);
  const bool has_default = list.count > 0 && w.is(specifiers[0], NodeKind::import_default_specifier);
  uint32_t k = has_default ? 1 : 0;
  const bool has_namespace = k < list.count && w.is(specifiers[k], NodeKind::import_namespace_specifier);
  if (has_namespace) {
    if (k + 1 != list.count) return false;
  } else {
    for (; k < list.count; ++k) {
      if (!w.is(specifiers[k], NodeKind::import_specifier)) return false;
    }
  }
  const bool named = list.count > (has_default ? 1u : 0u) && !has_namespace;
  // `import type A, { B }` is one or the other; no named import is marked
  // again.
  if (fields::import_declaration::type_only.get(n)) {
    if (has_default && (named || has_namespace)) return false;
    for (uint32_t s = 0; s < list.count; ++s) {
      const Node& specifier = w.node(specifiers[s]);
      if (specifier.kind == NodeKind::import_specifier && fields::import_specifier::type_only.get(specifier)) {
        return false;
      }
    }
  }
  if (!fields::import_declaration::has_phase.get(n)) return true;
  // `import source x from` binds a default, `import defer * as x from` a
  // namespace; neither a type.
  if (fields::import_declaration::type_only.get(n)) return false;
  if (fields::import_declaration::phase.get(n) == ImportPhase::source) return has_default && list.count == 1;
  return has_namespace && !has_default;
}

bool checkExportNamed(RuleWalk& w, NodeIndex i, const Node& n, Context c) {
  if (!checkModuleItem(w, i, n, c)) return false;
  const bool from = fields::export_named_declaration::source.get(n) != node_none;
  const ExtraRange specifiers = fields::export_named_declaration::specifiers.get(n);
  if (const NodeIndex declaration = fields::export_named_declaration::declaration.get(n); declaration != node_none) {
    // `export using` is not written.
    if (w.is(declaration, NodeKind::variable_declaration)) {
      const VariableKind kind = fields::variable_declaration::kind.get(w.node(declaration));
      if (kind == VariableKind::using_ || kind == VariableKind::await_using) return false;
    }
    // `export declare ...` and `export type ...` are type-only, as the
    // parser marks them.
    return specifiers.count == 0 && !from && fields::export_named_declaration::attributes.get(n).count == 0 &&
           fields::export_named_declaration::type_only.get(n) ==
               (w.typescript && declaresTypeOnly(w.node(fields::export_named_declaration::declaration.get(n))));
  }
  if (!from && fields::export_named_declaration::attributes.get(n).count != 0) return false;
  // Without `from` the names are the module's own; with it, the other's.
  const bool type_only = fields::export_named_declaration::type_only.get(n);
  for (uint32_t k = 0; k < specifiers.count; ++k) {
    const Node& specifier = w.node(w.entries(specifiers)[k]);
    const NodeKind local = w.kind(fields::export_specifier::local.get(specifier));
    if (from ? local == NodeKind::identifier_reference : local != NodeKind::identifier_reference) return false;
    if (type_only && fields::export_specifier::type_only.get(specifier)) return false;
  }
  return true;
}

bool checkExportAll(RuleWalk& w, NodeIndex i, const Node& n, Context c) {
  return checkModuleItem(w, i, n, c) && w.exportNameFits(fields::export_all_declaration::exported_name.get(n));
}

bool checkImportSpecifier(RuleWalk& w, NodeIndex, const Node& n, Context) {
  return w.exportNameFits(fields::import_specifier::imported.get(n));
}

bool checkExportSpecifier(RuleWalk& w, NodeIndex, const Node& n, Context) {
  return w.exportNameFits(fields::export_specifier::local.get(n)) &&
         w.exportNameFits(fields::export_specifier::exported.get(n));
}

void exportDefaultContext(const RuleWalk&, const Node&, Context, Context* words) {
  // `export default function () {}` and `class {}` have no name.
  slotAt<fields::export_default_declaration::declaration>(words) |= nameless_ok;
}

// Types.

bool checkTypeReference(RuleWalk& w, NodeIndex, const Node& n, Context) {
  // A plain `this` is the this type; `function` takes no type arguments.
  const NodeIndex name = fields::ts_type_reference::name.get(n);
  if (w.is(name, NodeKind::this_expression)) return false;
  return fields::ts_type_reference::targs.get(n) == node_none || !w.is(name, NodeKind::identifier_reference) ||
         w.nameOf(name) != "function";
}

void typeReferenceContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::ts_type_reference::name>(words) |= type_name;
}

void qualifiedNameContext(const RuleWalk&, const Node&, Context c, Context* words) {
  slotAt<fields::ts_qualified_name::left>(words) |=
      (c & (qualifier_binding | qualifier_name | word_name | query_name | eval_free)) |
      ((c & (type_name | type_qualifier)) != 0 ? type_qualifier : 0);
  slotAt<fields::ts_qualified_name::right>(words) |= c & (word_name | qualifier_binding);
}

void importTypeContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::ts_import_type::qualifier>(words) |= qualifier_name;
}

// import("m", { with: { a: "b" } }): the only options TypeScript reads in a
// type.
bool checkImportType(RuleWalk& w, NodeIndex, const Node& n, Context) {
  return importTypeOptionsFit(w.tree, fields::ts_import_type::options.get(n));
}

void annotationContext(const RuleWalk&, const Node&, Context c, Context* words) {
  slotAt<fields::ts_type_annotation::type>(words) |= c & return_type;
}

void aliasContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::ts_type_alias_declaration::type>(words) |= alias_body;
  slotAt<fields::ts_type_alias_declaration::id>(words) |= type_names | eval_free;
}

// What only types use is named as a type's names are, and never eval's
// binding.
void interfaceContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::ts_interface_declaration::id>(words) |= type_names | eval_free;
}
void typeParameterContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::ts_type_parameter::name>(words) |= type_names | eval_free;
}
void mappedTypeContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::ts_mapped_type::key>(words) |= eval_free;
}
void inferContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::ts_infer_type::type_parameter>(words) |= infer_parameter;
}
// JavaScript binds no enum's name.
void enumContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::ts_enum_declaration::id>(words) |= eval_free | type_names;
}
void typeQueryContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::ts_type_query::expression_name>(words) |= query_name;
}

// `intrinsic` is a keyword type only as the whole of an alias.
bool checkIntrinsic(RuleWalk&, NodeIndex, const Node&, Context c) { return (c & alias_body) != 0; }

bool checkTypeParameter(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  // "<out extends T>" reads `out` as a modifier, and TypeScript does so with
  // any word of its modifiers; the printer ends the line after the name,
  // which only `static` does not survive. `infer` takes no modifier.
  const NodeIndex constraint = fields::ts_type_parameter::constraint.get(n);
  if (constraint == node_none) return true;
  if (!constraintMayBegin(firstNameOfType(w.tree, constraint))) return false;
  if ((c & infer_parameter) != 0) return true;
  return w.nameOf(fields::ts_type_parameter::name.get(n)) != "static";
}

bool checkTypeParameterList(RuleWalk&, NodeIndex, const Node& n, Context) {
  return fields::ts_type_parameter_list::type_parameters.get(n).count != 0;
}

bool checkTypeArgumentList(RuleWalk& w, NodeIndex, const Node& n, Context) {
  const ExtraRange types = fields::ts_type_argument_list::types.get(n);
  for (uint32_t k = 0; k < types.count; ++k) {
    if (!listedTypeMayBegin(firstNameOfType(w.tree, w.entries(types)[k]))) return false;
  }
  return types.count != 0;
}

bool checkLiteralType(RuleWalk& w, NodeIndex, const Node& n, Context) {
  const NodeIndex literal = fields::ts_literal_type::literal.get(n);
  const Node& l = w.node(literal);
  if (l.kind == NodeKind::template_literal) return fields::template_literal::expressions.get(l).count == 0;
  // TypeScript reads no number with a leading zero there.
  const auto plainNumber = [&w](NodeIndex number) {
    if (!w.is(number, NodeKind::numeric_literal)) return true;
    const std::string_view raw = w.text(fields::numeric_literal::raw.get(w.node(number)));
    return raw.size() < 2 || raw[0] != '0' || raw[1] < '0' || raw[1] > '9';
  };
  if (l.kind != NodeKind::unary_expression) return plainNumber(literal);
  // A signed number: TypeScript reads no `+` there.
  NodeIndex argument = fields::unary_expression::argument.get(l);
  const UnaryOperator op = fields::unary_expression::operator_.get(l);
  return op == UnaryOperator::minus &&
         (w.is(argument, NodeKind::numeric_literal) || w.is(argument, NodeKind::bigint_literal)) &&
         plainNumber(argument);
}

bool checkTemplateType(RuleWalk& w, NodeIndex, const Node& n, Context) {
  return w.templateAllowed(fields::ts_template_literal_type::quasis.get(n),
                           fields::ts_template_literal_type::types.get(n).count, false);
}

bool checkTupleType(RuleWalk& w, NodeIndex, const Node& n, Context) {
  // No required element after an optional one; a rest may stand anywhere.
  const ExtraRange elements = fields::ts_tuple_type::element_types.get(n);
  bool optional_seen = false;
  for (uint32_t k = 0; k < elements.count; ++k) {
    const Node& element = w.node(w.entries(elements)[k]);
    if (element.kind == NodeKind::ts_rest_type) continue;
    if (!listedTypeMayBegin(firstNameOfType(w.tree, w.entries(elements)[k]))) return false;
    const bool optional =
        element.kind == NodeKind::ts_optional_type ||
        (element.kind == NodeKind::ts_named_tuple_member && fields::ts_named_tuple_member::optional.get(element));
    if (optional_seen && !optional) return false;
    optional_seen = optional;
  }
  return true;
}

// Any word labels a member, but what strict code or a module's top level
// reserves there.
bool checkTupleMember(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  return w.typeWordAllowed(w.nameOf(fields::ts_named_tuple_member::label.get(n)), c);
}

// A type that begins with a reserved word TypeScript reads no type from
// there: an index in brackets, what a conditional gives when true (and a
// type parameter's constraint, checkTypeParameter).
bool checkIndexedAccess(RuleWalk& w, NodeIndex, const Node& n, Context) {
  return listedTypeMayBegin(firstNameOfType(w.tree, fields::ts_indexed_access_type::index_type.get(n)));
}
bool checkConditional(RuleWalk& w, NodeIndex, const Node& n, Context) {
  return listedTypeMayBegin(firstNameOfType(w.tree, fields::ts_conditional_type::true_type.get(n)));
}

bool checkTypeList(RuleWalk&, NodeIndex, const Node& n, Context) {
  static_assert(fields::ts_union_type::types.word == fields::ts_intersection_type::types.word);
  return fields::ts_union_type::types.get(n).count != 0;
}

bool checkInfer(RuleWalk& w, NodeIndex, const Node& n, Context) {
  // `infer U extends T`: no modifier and no default.
  const Node& parameter = w.node(fields::ts_infer_type::type_parameter.get(n));
  return !fields::ts_type_parameter::in.get(parameter) && !fields::ts_type_parameter::out.get(parameter) &&
         !fields::ts_type_parameter::const_.get(parameter) &&
         fields::ts_type_parameter::default_.get(parameter) == node_none;
}

bool checkPredicate(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  const bool asserts = fields::ts_type_predicate::asserts.get(n);
  if (!asserts && fields::ts_type_predicate::type.get(n) == node_none) return false;
  // Only a return type reads "x is T" (elsewhere "x" is the type, and "is"
  // ends it); "asserts x" and "this is T" are types wherever a type stands.
  const NodeIndex parameter = fields::ts_type_predicate::parameter_name.get(n);
  const bool named = w.is(parameter, NodeKind::identifier_name);
  if (named && !asserts && (c & return_type) == 0) return false;
  if (!named) return true;
  // The parameter is named as a reference is, but not "is" after `asserts`
  // (TypeScript reads "asserts is T" as a predicate of a parameter named
  // asserts).
  const std::string_view name = w.nameOf(parameter);
  // TypeScript reads `x is` in the code around the function, `asserts x`
  // as a type.
  if (!asserts && ((name == "await" && (c & outer_await) != 0) || (name == "yield" && (c & outer_yield) != 0))) {
    return false;
  }
  return w.nameAllowed(name, c) && (!asserts || name != "is");
}

bool checkPropertySignature(RuleWalk& w, NodeIndex, const Node& n, Context) {
  return w.keyAllowed(fields::ts_property_signature::key.get(n), fields::ts_property_signature::computed.get(n), false);
}

bool checkMethodSignature(RuleWalk& w, NodeIndex, const Node& n, Context) {
  const NodeIndex key = fields::ts_method_signature::key.get(n);
  const bool computed = fields::ts_method_signature::computed.get(n);
  if (!w.keyAllowed(key, computed, false)) return false;
  const SignatureKind kind = fields::ts_method_signature::kind.get(n);
  // A method named `new` by a plain name reads as a construct signature
  // (an accessor named so does not).
  if (kind == SignatureKind::method && !computed && !fields::ts_method_signature::optional.get(n) &&
      w.is(key, NodeKind::identifier_name) && w.nameOf(key) == "new") {
    return false;
  }
  const NodeIndex params = fields::ts_method_signature::params.get(n);
  if (kind != SignatureKind::method && fields::ts_method_signature::optional.get(n)) return false;
  switch (kind) {
    case SignatureKind::get:
      return w.accessorParametersFit(params, 0);
    case SignatureKind::set:
      // A setter has no return type.
      return w.accessorParametersFit(params, 1) && fields::ts_method_signature::ret.get(n) == node_none;
    default:
      return true;
  }
}

// A signature's parameters are read as a type's names are.
void methodSignatureContext(const RuleWalk&, const Node&, Context, Context* words) {
  Context& params = slotAt<fields::ts_method_signature::params>(words);
  params = (params & ~(code_words | async_code)) | type_names;
}
void callSignatureContext(const RuleWalk&, const Node&, Context, Context* words) {
  static_assert(fields::ts_call_signature::params.word == fields::ts_construct_signature::params.word);
  Context& params = slotAt<fields::ts_call_signature::params>(words);
  params = (params & ~(code_words | async_code)) | type_names;
}

bool checkSignatureParameters(RuleWalk& w, NodeIndex params) {
  return fields::formal_parameters::kind.get(w.node(params)) == FormalParametersKind::signature_params;
}
bool checkFunctionType(RuleWalk& w, NodeIndex, const Node& n, Context) {
  static_assert(fields::ts_function_type::params.word == fields::ts_constructor_type::params.word &&
                fields::ts_function_type::params.word == fields::ts_call_signature::params.word &&
                fields::ts_function_type::params.word == fields::ts_construct_signature::params.word);
  return checkSignatureParameters(w, fields::ts_function_type::params.get(n));
}
bool checkMethodSignatureAll(RuleWalk& w, NodeIndex i, const Node& n, Context c) {
  return checkSignatureParameters(w, fields::ts_method_signature::params.get(n)) && checkMethodSignature(w, i, n, c);
}

// TypeScript's declarations.

bool checkEnumMember(RuleWalk& w, NodeIndex, const Node& n, Context) {
  // A name or a string, or in brackets a string or a template without
  // substitutions, none of them how a number prints; in brackets a number
  // too large to print as one.
  const NodeIndex id = fields::ts_enum_member::id.get(n);
  const Node& name = w.node(id);
  const bool computed = fields::ts_enum_member::computed.get(n);
  switch (name.kind) {
    case NodeKind::identifier_name:
      return !computed;
    case NodeKind::string_literal:
      return !isCanonicalNumericString(w.text(fields::string_literal::value.get(name)));
    case NodeKind::template_literal: {
      ExtraRange quasis = fields::template_literal::quasis.get(name);
      if (!computed || quasis.count != 1) return false;
      const Node& quasi = w.node(w.entries(quasis)[0]);
      return !fields::template_element::invalid_escape.get(quasi) &&
             !isCanonicalNumericString(w.text(fields::template_element::cooked.get(quasi)));
    }
    case NodeKind::numeric_literal: {
      if (!computed) return false;
      std::string_view raw = w.text(fields::numeric_literal::raw.get(name));
      auto* scratch = reinterpret_cast<char*>(w.scratch(raw.size() + 1));
      if (scratch == nullptr) return false;
      return !std::isfinite(numericLiteralValue(raw, fields::numeric_literal::base.get(name), scratch, raw.size() + 1));
    }
    default:
      return false;
  }
}

void namespaceContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::ts_module_declaration::id>(words) |= qualifier_binding | word_name | eval_free | type_names;
}

// `import A = B.C`: the first part is read as a type's name, the others as
// a property's (no reserved word).
void importEqualsContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::ts_import_equals_declaration::module_reference>(words) |= word_name | type_names;
  slotAt<fields::ts_import_equals_declaration::id>(words) |= eval_free;
}
// `export as namespace A`: no reserved word, and none strict code reserves
// outside ambient code.
bool checkNamespaceExport(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  const std::string_view name = w.nameOf(fields::ts_namespace_export_declaration::id.get(n));
  return !isReservedWord(name) && w.typeWordAllowed(name, c);
}

bool checkNamespace(RuleWalk& w, NodeIndex, const Node& n, Context) {
  // `module "m"`, not `namespace "m"`; only a module of a quoted name may go
  // without a body.
  const bool quoted = w.is(fields::ts_module_declaration::id.get(n), NodeKind::string_literal);
  if (quoted && fields::ts_module_declaration::keyword.get(n) != ModuleKeyword::module) return false;
  return quoted || fields::ts_module_declaration::body.get(n) != node_none;
}

bool checkGlobal(RuleWalk& w, NodeIndex, const Node& n, Context) {
  return w.nameOf(fields::ts_global_declaration::name.get(n)) == "global";
}

bool checkImportEquals(RuleWalk& w, NodeIndex, const Node& n, Context) {
  // `import type A = require("m")`, never `import type A = B.C`.
  return !fields::ts_import_equals_declaration::type_only.get(n) ||
         w.is(fields::ts_import_equals_declaration::module_reference.get(n), NodeKind::ts_external_module_reference);
}

bool checkParameterProperty(RuleWalk&, NodeIndex, const Node& n, Context) {
  // Without a modifier it is a plain parameter.
  return fields::ts_parameter_property::access.get(n) != Accessibility::none ||
         fields::ts_parameter_property::readonly.get(n) || fields::ts_parameter_property::override.get(n);
}

bool checkTypeAssertion(RuleWalk& w, NodeIndex, const Node&, Context) {
  // "<T>x" opens an element in TSX.
  return w.tree.language != Language::tsx;
}

// JSX.

/// No two texts side by side: they would print as one.
bool jsxChildrenFit(RuleWalk& w, ExtraRange children) {
  const uint32_t* child = w.entries(children);
  for (uint32_t k = 1; k < children.count; ++k) {
    if (w.is(child[k - 1], NodeKind::jsx_text) && w.is(child[k], NodeKind::jsx_text)) return false;
  }
  return true;
}

bool checkJsxFragment(RuleWalk& w, NodeIndex, const Node& n, Context) {
  return jsxChildrenFit(w, fields::jsx_fragment::children.get(n));
}

bool checkJsxElement(RuleWalk& w, NodeIndex, const Node& n, Context) {
  if (!jsxChildrenFit(w, fields::jsx_element::children.get(n))) return false;
  // A self-closing tag has neither children nor a closing tag; any other
  // is closed by a tag of the same name.
  const NodeIndex opening = fields::jsx_element::opening_element.get(n);
  const NodeIndex closing = fields::jsx_element::closing_element.get(n);
  if (fields::jsx_opening_element::self_closing.get(w.node(opening))) {
    return closing == node_none && fields::jsx_element::children.get(n).count == 0;
  }
  return closing != node_none && w.sameJsxName(fields::jsx_opening_element::name.get(w.node(opening)),
                                               fields::jsx_closing_element::name.get(w.node(closing)));
}

void jsxAttributeContext(const RuleWalk&, const Node&, Context, Context* words) {
  slotAt<fields::jsx_attribute::value>(words) |= attribute_value;
}

bool checkJsxContainer(RuleWalk& w, NodeIndex, const Node& n, Context c) {
  // `a={}` holds nothing: only a child may be empty.
  return (c & attribute_value) == 0 ||
         !w.is(fields::jsx_expression_container::expression.get(n), NodeKind::jsx_empty_expression);
}

bool checkJsxText(RuleWalk& w, NodeIndex, const Node& n, Context) {
  // Empty text would print as nothing, and the child would be gone.
  return !w.text(fields::jsx_text::value.get(n)).empty();
}

// ---------------------------------------------------------------------------
// The rules table: a row for each kind with rules of its own.

constexpr auto kind_rules = [] {
  std::array<KindRules, node_kind_count> rules{};
  auto row = [&](NodeKind kind, CheckRule check, ContextRule context = nullptr, bool prologue = false) {
    rules[static_cast<uint8_t>(kind)] = KindRules{check, context, prologue};
  };
  using enum NodeKind;
  row(program, checkProgram, programContext, true);
  row(function_body, nullptr, nullptr, true);
  row(ts_module_block, nullptr, moduleBlockContext, true);
  row(static_block, nullptr, staticBlockContext);
  row(switch_statement, checkSwitch, switchContext);
  row(switch_case, nullptr, caseContext);
  row(function, checkFunction, functionContext);
  row(arrow_function, checkArrow, arrowContext);
  row(formal_parameters, checkFormalParameters, formalParametersContext);
  row(formal_parameter, nullptr, formalParameterContext);
  row(class_definition, checkClass, classContext);
  row(class_body, checkClassBody, classBodyContext);
  row(method_definition, checkMethod, methodContext);
  row(property_definition, checkField, fieldContext);
  row(ts_index_signature, checkIndexSignature);
  row(sequence_expression, checkSequence);
  row(binary_expression, checkBinary);
  row(unary_expression, checkUnary);
  row(assignment_expression, checkAssignment);
  row(object_expression, checkObject);
  row(object_property, checkProperty, propertyContext);
  row(member_expression, checkMember, memberContext);
  row(call_expression, checkCall, callContext);
  row(ts_non_null_expression, nullptr, nonNullContext);
  row(chain_expression, checkChain, chainContext);
  row(tagged_template_expression, nullptr, taggedContext);
  row(await_expression, checkAwait);
  row(yield_expression, checkYield);
  row(meta_property, checkMetaProperty);
  row(import_expression, checkImportCall);
  row(numeric_literal, checkNumber);
  row(regexp_literal, checkRegExp);
  row(template_literal, checkTemplate);
  row(identifier_reference, checkReference);
  row(binding_identifier, checkBindingName);
  row(identifier_name, checkPlainName);
  row(private_identifier, checkPlainName);
  row(label_identifier, checkLabelName);
  row(for_statement, nullptr, forContext);
  row(for_in_statement, checkForIn, forInOfContext);
  row(for_of_statement, checkForOf, forInOfContext);
  row(while_statement, nullptr, loopContext);
  row(do_while_statement, nullptr, loopContext);
  row(break_statement, checkBreak);
  row(continue_statement, checkContinue);
  row(labeled_statement, checkLabeled);
  row(if_statement, checkIf);
  row(with_statement, checkWith);
  row(return_statement, checkReturn);
  row(try_statement, checkTry);
  row(variable_declaration, checkDeclaration, declarationContext);
  row(variable_declarator, checkDeclarator);
  row(directive, checkDirective);
  row(assignment_pattern, checkBindingDecorations, defaultContext);
  row(rest_element, checkBindingDecorations);
  row(array_pattern, checkBindingDecorations);
  row(object_pattern, checkObjectPattern);
  row(binding_property, checkBindingProperty);
  row(import_declaration, checkImport);
  row(export_named_declaration, checkExportNamed);
  row(export_default_declaration, checkModuleItem, exportDefaultContext);
  row(export_all_declaration, checkExportAll);
  row(import_specifier, checkImportSpecifier);
  row(export_specifier, checkExportSpecifier);
  row(ts_type_reference, checkTypeReference, typeReferenceContext);
  row(ts_qualified_name, nullptr, qualifiedNameContext);
  row(ts_import_type, checkImportType, importTypeContext);
  row(ts_type_annotation, nullptr, annotationContext);
  row(ts_type_alias_declaration, nullptr, aliasContext);
  row(ts_interface_declaration, nullptr, interfaceContext);
  row(ts_mapped_type, nullptr, mappedTypeContext);
  row(ts_enum_declaration, nullptr, enumContext);
  row(ts_type_query, nullptr, typeQueryContext);
  row(ts_named_tuple_member, checkTupleMember);
  row(ts_intrinsic_keyword, checkIntrinsic);
  row(ts_type_parameter, checkTypeParameter, typeParameterContext);
  row(ts_type_parameter_list, checkTypeParameterList);
  row(ts_type_argument_list, checkTypeArgumentList);
  row(ts_literal_type, checkLiteralType);
  row(ts_template_literal_type, checkTemplateType);
  row(ts_tuple_type, checkTupleType);
  row(ts_union_type, checkTypeList);
  row(ts_indexed_access_type, checkIndexedAccess);
  row(ts_conditional_type, checkConditional);
  row(ts_intersection_type, checkTypeList);
  row(ts_infer_type, checkInfer, inferContext);
  row(ts_function_type, checkFunctionType);
  row(ts_constructor_type, checkFunctionType);
  row(ts_call_signature, checkFunctionType, callSignatureContext);
  row(ts_construct_signature, checkFunctionType, callSignatureContext);
  row(ts_method_signature, checkMethodSignatureAll, methodSignatureContext);
  row(ts_type_predicate, checkPredicate);
  row(ts_property_signature, checkPropertySignature);
  row(ts_enum_member, checkEnumMember);
  row(ts_module_declaration, checkNamespace, namespaceContext);
  row(ts_global_declaration, checkGlobal);
  row(ts_import_equals_declaration, checkImportEquals, importEqualsContext);
  row(ts_namespace_export_declaration, checkNamespaceExport);
  row(ts_parameter_property, checkParameterProperty);
  row(ts_type_assertion, checkTypeAssertion);
  row(jsx_element, checkJsxElement);
  row(jsx_fragment, checkJsxFragment);
  row(jsx_attribute, nullptr, jsxAttributeContext);
  row(jsx_expression_container, checkJsxContainer);
  row(jsx_text, checkJsxText);
  return rules;
}();

// What only TypeScript writes: its kinds, and its fields when not 0.
constexpr auto typescript_field_masks = [] {
  std::array<uint16_t, node_kind_count> masks{};
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    const KindLayout& layout = node_layouts[k];
    for (uint32_t f = 0; f < layout.field_count; ++f) {
      const FieldLayout& field = layout.fields[f];
      if (field.form == FieldForm::byte && field.typescript_only) {
        masks[k] |= static_cast<uint16_t>(((1u << field.transfer_width) - 1) << field.transfer_bit);
      }
    }
  }
  return masks;
}();

bool RuleWalk::checkNode(NodeIndex i, Context context) {
  const Node& n = node(i);
  const auto k = static_cast<uint8_t>(n.kind);
  if (!typescript &&
      ((node_families[k] & kind_family::typescript) != 0 || (n.flags & typescript_field_masks[k]) != 0)) {
    return false;
  }
  if (!jsx && (node_families[k] & kind_family::jsx) != 0) return false;
  const CheckRule check = kind_rules[k].check;
  return check == nullptr || check(*this, i, n, context);
}

// ---------------------------------------------------------------------------
// Passing the context down.

bool RuleWalk::reach(NodeIndex child, Context context) {
  // Every node is reached from one parent: shared nodes would make the
  // stages after do more than linear work.
  if ((contexts[child] & reached) != 0) return false;
  contexts[child] = context | reached;
  if (labels != nullptr) labels[child] = child_labels;
  return true;
}

template <uint32_t K, uint32_t F>
[[gnu::always_inline]] inline bool RuleWalk::passField(const Node& n, Context context, const Context* words,
                                                       bool prologue) {
  static constexpr FieldLayout field = node_layouts[K].fields[F];
  if constexpr (field.form == FieldForm::child) {
    // The reader has held the child's kind to the slot.
    const NodeIndex child = n.words[field.position];
    if (child == node_none) return true;
    const Context given = words[field.position];
    return fits(child, field.slot.holds, given) && reach(child, given);
  } else if constexpr (field.form == FieldForm::list) {
    const ExtraRange list{n.words[field.position], n.words[field.position + 1]};
    const Context given = words[field.position];
    for (uint32_t k = list.start; k < list.start + list.count; ++k) {
      // A list's values are named once, so lists never overlap.
      uint64_t& word = named[k >> 6];
      const uint64_t bit = uint64_t{1} << (k & 63);
      if ((word & bit) != 0) return false;
      word |= bit;
      // The reader has held the entry to the slot.
      const NodeIndex child = tree.extra.data[k];
      if (child == node_none) continue;
      // Directives open the list; the first other statement ends the prologue.
      prologue = prologue && kind(child) == NodeKind::directive;
      if (!fits(child, field.slot.holds, given) || !reach(child, given | (prologue ? in_prologue : 0))) return false;
    }
    (void)context;
    return true;
  } else {
    return true;
  }
}

template <uint32_t K>
bool RuleWalk::passChildrenOf(NodeIndex i, Context context) {
  static constexpr const KindLayout& layout = node_layouts[K];
  static constexpr KindRules rules = kind_rules[K];
  const Node& n = node(i);
  // Whatever a declaration `declare`s is ambient code, its parts too, but
  // for the decorators written before it; ambient code is no async code
  // (TypeScript reads `await` before a line end there as a name). A
  // declared field is no ambient code: its key and value are read as any
  // other field's.
  const Context around = context;
  if constexpr (layout_detail::declare_bits.bit[K] != 0xFF && inFamily(NodeKind(K), declaration | declaration_form)) {
    if (flagBits(n, layout_detail::declare_bits.bit[K], 1) != 0) context = (context | ambient) & ~in_async;
  }
  Context base = context & inherited;
  if (scope_kinds.contains(K)) {
    base += depth_unit;
    if ((base >> depth_shift) > kScopeNestingLimit) return false;
  }
  Context words[payload_word_count];
  [&]<size_t... F>(std::index_sequence<F...>) {
    ((layout.fields[F].form == FieldForm::child || layout.fields[F].form == FieldForm::list
          ? (void)(words[layout.fields[F].position] = slotContext(layout.fields[F].slot.holds, base, context))
          : (void)0),
     ...);
  }
  (std::make_index_sequence<layout.field_count>{});
  if constexpr (rules.context != nullptr) rules.context(*this, n, context, words);
  if constexpr (top_level_holders.contains(K)) keepOffTopLevel<K>(n, context, words);
  [&]<size_t... F>(std::index_sequence<F...>) {
    ((layout.fields[F].form == FieldForm::child || layout.fields[F].form == FieldForm::list
          ? (void)(words[layout.fields[F].position] |= slotMark(layout.fields[F].slot.holds))
          : (void)0),
     ...);
    ((decorator_list<K, F>
          ? (void)(words[layout.fields[F].position] =
                       (words[layout.fields[F].position] & ~(ambient | in_async)) | (around & (ambient | in_async)))
          : (void)0),
     ...);
  }
  (std::make_index_sequence<layout.field_count>{});
  return [&]<size_t... F>(std::index_sequence<F...>) {
    return (passField<K, F>(n, context, words, rules.prologue) && ...);
  }
  (std::make_index_sequence<layout.field_count>{});
}

template <uint32_t K>
void RuleWalk::keepOffTopLevel(const Node& n, Context context, Context* words) const {
  static constexpr const KindLayout& layout = node_layouts[K];
  for (uint32_t f = 0; f < layout.field_count; ++f) {
    const FieldLayout& field = layout.fields[f];
    if (field.form == FieldForm::child || field.form == FieldForm::list) words[field.position] &= ~top_level;
  }
  // A member's key in brackets is read outside the member.
  NodeIndex key = node_none;
  bool computed = false;
  if constexpr (K == static_cast<uint32_t>(NodeKind::property_definition)) {
    key = fields::property_definition::key.get(n);
    computed = fields::property_definition::computed.get(n);
  } else if constexpr (K == static_cast<uint32_t>(NodeKind::method_definition)) {
    key = fields::method_definition::key.get(n);
    computed = fields::method_definition::computed.get(n);
  } else if constexpr (K == static_cast<uint32_t>(NodeKind::ts_property_signature)) {
    key = fields::ts_property_signature::key.get(n);
    computed = fields::ts_property_signature::computed.get(n);
  } else if constexpr (K == static_cast<uint32_t>(NodeKind::ts_method_signature)) {
    key = fields::ts_method_signature::key.get(n);
    computed = fields::ts_method_signature::computed.get(n);
  }
  if (computed && key != node_none) {
    for (uint32_t f = 0; f < layout.field_count; ++f) {
      const FieldLayout& field = layout.fields[f];
      if (field.form == FieldForm::child && n.words[field.position] == key)
        words[field.position] |= context & top_level;
    }
  }
}

template <size_t... K>
constexpr auto passerTable(std::index_sequence<K...>) {
  return std::array<bool (RuleWalk::*)(NodeIndex, Context), node_kind_count>{&RuleWalk::passChildrenOf<K>...};
}

bool RuleWalk::passChildren(NodeIndex i, Context context) {
  // Each kind's row of the layout table is turned into code of its own,
  // its slots and their classes constants there.
  static constexpr auto kPassers = passerTable(std::make_index_sequence<node_kind_count>{});
  return (this->*kPassers[static_cast<uint8_t>(kind(i))])(i, context);
}

ErrorCode RuleWalk::run() {
  const uint32_t n = tree.nodes.count;
  if (n == 0 || tree.root == node_none) return ErrorCode::none;
  contexts = static_cast<Context*>(allocator.alloc(uint64_t{n} * sizeof(Context), alignof(Context)));
  named_words = (uint64_t{tree.extra.length} + 63) / 64;
  named = named_words == 0 ? nullptr
                           : static_cast<uint64_t*>(allocator.alloc(named_words * sizeof(uint64_t), alignof(uint64_t)));
  if (contexts == nullptr || (named_words != 0 && named == nullptr)) return ErrorCode::out_of_memory;
  std::memset(contexts, 0, uint64_t{n} * sizeof(Context));
  if (named != nullptr) std::memset(named, 0, named_words * sizeof(uint64_t));
  // A root that is no program is a fragment: it may come from a function.
  Context root = reached;
  root |= top_level;
  if (module) root |= strict_code | await_keyword | in_async;
  if (tree.source_type == SourceType::commonjs) root |= return_allowed | new_target;
  if (tree.language == Language::dts) root |= ambient;
  if (kind(tree.root) != NodeKind::program) root |= return_allowed | nameless_ok;
  contexts[tree.root] = root;
  // Children precede their parents: going down the indices meets every
  // parent before its children.
  for (uint32_t i = n; i-- > 0;) {
    const Context context = contexts[i];
    if ((context & reached) == 0) continue;
    const NodeKind k = kind(i);
    if (k == NodeKind::labeled_statement) {
      // Most trees have no label: the table comes with the first.
      if (labels == nullptr) {
        labels = static_cast<NodeIndex*>(allocator.alloc(uint64_t{n} * sizeof(NodeIndex), alignof(NodeIndex)));
        if (labels == nullptr) return ErrorCode::out_of_memory;
        std::memset(labels, 0xFF, uint64_t{n} * sizeof(NodeIndex));
      }
      child_labels = i;
    } else {
      // No label reaches into a function.
      child_labels = inFamily(k, function_boundary) ? node_none : labelsAround(i);
    }
    if (!checkNode(i, context) || !passChildren(i, context)) {
      return scratch_error != ErrorCode::none ? scratch_error : ErrorCode::malformed;
    }
  }
  return ErrorCode::none;
}

}  // namespace

ErrorCode checkTreeRules(Allocator allocator, const Tree& tree) {
  RuleWalk walk(allocator, tree);
  return walk.run();
}

}  // namespace zelk
