// The rules of trees from outside that span more than one record, checked
// in one pass down from the root. A parent gives each child its context:
// whether `yield` and `await` are keywords there (as the parser decides
// them), whether the code is strict, whether a directive or an empty name
// may stand there, and what the slot holds (a statement, an expression, a
// declaration). Each node is then held to the rules of its kind in that
// context.
#include "zelk/transfer/tree_rules.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "zelk/lexer/keywords.h"
#include "zelk/lexer/lexer.h"
#include "zelk/lexer/text.h"
#include "zelk/tree/node_layout.h"

namespace zelk {
namespace {

// A node's context, given by its parent.
using Context = uint16_t;
enum : Context {
  reached = 1,
  yield_keyword = 2,      // a generator's parameters and body
  await_keyword = 4,      // an async function's, a static block, a module
  strict_code = 8,        // a module, a class, a "use strict" prologue's scope
  tagged_quasi = 16,      // the template of a tagged template
  in_prologue = 32,       // a directive may stand here
  empty_name = 64,        // the parser leaves an empty name here after reporting
  type_name = 128,        // the name of a type reference, which may be any word
  expression_type = 256,  // in type arguments of an expression: "f<if>()" reads as a comparison
  return_allowed = 512,   // a function body, the top of a CommonJS program, a fragment's root
  binding_pattern = 1024, // a pattern that declares names, not one that assigns
};
constexpr Context inherited =
    yield_keyword | await_keyword | strict_code | expression_type | return_allowed | binding_pattern;

/// What a parent's slot holds.
enum class Slot : uint8_t {
  any,               // a slot of named kinds: the table has checked them
  expression,        // no statement, no declaration, no type
  type,              // a type, nothing else
  key,               // a property's key or member's name: a plain key, or an expression when computed
  pattern,           // a part of a pattern: what it binds or assigns to
  binding,           // what a declarator, a parameter or a catch clause binds: a name or a pattern
  bound_part,        // a part of a pattern that binds
  qualifier,         // the left of a qualified name: an expression or any name
  target,            // what an assignment or update writes to
  loop_target,       // the left of for-in and for-of: a declaration or a target
  element,           // an array element or an argument: an expression or a spread
  callee,            // a callee or a member's object: an expression or `super`
  statement,         // an entry of a block or body
  module_item,       // an entry of a program or module block: imports and exports too
  single_statement,  // the body of `if`, a loop, a label or `with`
  for_head,          // a `for` initializer or left side: a declaration or an expression
  exported,          // the declaration after `export`
  default_export,    // after `export default`: a declaration or an expression
};

constexpr bool isTypeScriptKind(NodeKind kind) { return inFamily(kind, kind_family::typescript); }

// The kinds that are types: an expression printed where a type stands, or
// a type where an expression stands, reads as other code ("x as f()" is a
// call of "x as f").
constexpr bool isTypeKindName(std::string_view name) {
  return name.starts_with("ts_") &&
         (name.ends_with("_type") || name.ends_with("_keyword") || name == "ts_type_reference" ||
          name == "ts_type_query" || name == "ts_type_literal" || name == "ts_type_operator" ||
          name == "ts_type_predicate" || name == "ts_named_tuple_member");
}
constexpr KindSet kTypes = [] {
  KindSet set;
  for (uint32_t k = 0; k < node_kind_count; ++k) {
    if (isTypeKindName(node_layouts[k].name)) set.add(k);
  }
  return set;
}();

// What a field of the table holds, by kind and field name: a slot of named
// kinds is checked by the table alone; a general one by what it stands for.
constexpr Slot fieldSlot(std::string_view kind, std::string_view field, bool general) {
  auto is = [&](std::string_view k, std::string_view f) { return kind == k && field == f; };
  // Where a declarator, a parameter or a catch clause binds its names.
  if (is("variable_declarator", "id") || is("catch_clause", "parameter") || is("formal_parameter", "binding") ||
      is("formal_parameters", "rest") || is("ts_parameter_property", "parameter")) {
    return Slot::binding;
  }
  if (!general) return Slot::any;
  // A qualified name's left side: a reference, a namespace's own name or an
  // import type's member.
  if (is("ts_qualified_name", "left")) return Slot::qualifier;
  // TypeScript's slots that hold a type.
  if (kind.starts_with("ts_") &&
      (field == "type" || field == "types" || field.ends_with("_type") || field.ends_with("_types") ||
       is("ts_type_parameter", "constraint") || is("ts_type_parameter", "default_") || is("ts_mapped_type", "constraint"))) {
    return Slot::type;
  }
  if (field == "key" || is("ts_enum_member", "id") || is("member_expression", "property")) return Slot::key;
  if (is("assignment_expression", "target") || is("update_expression", "argument")) return Slot::target;
  if (is("array_expression", "elements")) return Slot::element;
  if (is("member_expression", "object")) return Slot::callee;
  if (is("assignment_pattern", "left") || is("rest_element", "argument") || is("array_pattern", "elements") ||
      is("binding_property", "value")) {
    return Slot::pattern;
  }
  return Slot::expression;
}
constexpr bool isJsxKind(NodeKind kind) { return inFamily(kind, kind_family::jsx); }


// Imports and exports: entries of a program or a module block only.
constexpr KindSet kModuleItems = kindSet({NodeKind::import_declaration, NodeKind::export_named_declaration,
                                          NodeKind::export_default_declaration, NodeKind::export_all_declaration,
                                          NodeKind::ts_export_assignment, NodeKind::ts_namespace_export_declaration});

constexpr KindSet kStatements = kModuleItems | kindSet({NodeKind::expression_statement,
                                                        NodeKind::if_statement,
                                                        NodeKind::switch_statement,
                                                        NodeKind::for_statement,
                                                        NodeKind::for_in_statement,
                                                        NodeKind::for_of_statement,
                                                        NodeKind::while_statement,
                                                        NodeKind::do_while_statement,
                                                        NodeKind::break_statement,
                                                        NodeKind::continue_statement,
                                                        NodeKind::labeled_statement,
                                                        NodeKind::with_statement,
                                                        NodeKind::return_statement,
                                                        NodeKind::throw_statement,
                                                        NodeKind::try_statement,
                                                        NodeKind::debugger_statement,
                                                        NodeKind::empty_statement,
                                                        NodeKind::block_statement,
                                                        NodeKind::variable_declaration,
                                                        NodeKind::directive,
                                                        NodeKind::ts_type_alias_declaration,
                                                        NodeKind::ts_interface_declaration,
                                                        NodeKind::ts_enum_declaration,
                                                        NodeKind::ts_module_declaration,
                                                        NodeKind::ts_global_declaration,
                                                        NodeKind::ts_import_equals_declaration});

// Names that are no references: printed where an expression stands, they
// read back as one.
constexpr KindSet kNonReferenceNames = kindSet({NodeKind::identifier_name, NodeKind::binding_identifier});
// Parts of lists, and `super`, which stands only before a member or an
// argument list: no expressions of their own.
constexpr KindSet kListParts = kindSet({NodeKind::spread_element});
constexpr KindSet kNotExpressions = kTypes | kNonReferenceNames | kListParts | kindSet({NodeKind::super});
// What a key written without brackets may be.
constexpr KindSet kPlainKeys = kindSet({NodeKind::identifier_name, NodeKind::string_literal, NodeKind::numeric_literal,
                                        NodeKind::bigint_literal, NodeKind::private_identifier});

// What an assignment, an update or a for-in/of head writes to: a name, a
// member, those in TypeScript's wrappers; for "=" and loop heads a pattern.
constexpr KindSet kSimpleTargets =
    kindSet({NodeKind::identifier_reference, NodeKind::member_expression, NodeKind::parenthesized_expression,
             NodeKind::ts_as_expression, NodeKind::ts_satisfies_expression, NodeKind::ts_non_null_expression,
             NodeKind::ts_type_assertion});
constexpr KindSet kTargets = kSimpleTargets | kindSet({NodeKind::array_pattern, NodeKind::object_pattern});
// What a pattern's part may be, in a pattern that assigns and in one that
// declares.
constexpr KindSet kAssignedParts = kTargets | kindSet({NodeKind::assignment_pattern});
constexpr KindSet kBoundNames =
    kindSet({NodeKind::binding_identifier, NodeKind::array_pattern, NodeKind::object_pattern});
constexpr KindSet kBoundParts = kBoundNames | kindSet({NodeKind::assignment_pattern});
// A parameter may also have a default, be `this` or be the rest.
constexpr KindSet kBindingRoots = kBoundParts | kindSet({NodeKind::ts_this_parameter, NodeKind::rest_element});

bool isModuleItemKind(NodeKind kind) { return kModuleItems.contains(kind); }
bool isStatementKind(NodeKind kind) { return kStatements.contains(kind); }

/// A field of a JavaScript node that only TypeScript can write.
bool hasTypeScriptOnlyField(const Node& n) {
  switch (n.kind) {
    case NodeKind::function: {
      FunctionKind kind = fields::function::kind.get(n);
      return fields::function::declare.get(n) || kind == FunctionKind::declaration_without_body ||
             kind == FunctionKind::expression_without_body;
    }
    case NodeKind::class_definition:
      return fields::class_definition::abstract.get(n) || fields::class_definition::declare.get(n);
    case NodeKind::method_definition:
      return fields::method_definition::override.get(n) || fields::method_definition::optional.get(n) ||
             fields::method_definition::abstract.get(n) ||
             fields::method_definition::access.get(n) != Accessibility::none;
    case NodeKind::property_definition:
      return fields::property_definition::declare.get(n) || fields::property_definition::override.get(n) ||
             fields::property_definition::optional.get(n) || fields::property_definition::definite.get(n) ||
             fields::property_definition::readonly.get(n) || fields::property_definition::abstract.get(n) ||
             fields::property_definition::access.get(n) != Accessibility::none;
    case NodeKind::binding_identifier:
      return fields::binding_identifier::optional.get(n);
    case NodeKind::assignment_pattern:
      return fields::assignment_pattern::optional.get(n);
    case NodeKind::rest_element:
      return fields::rest_element::optional.get(n);
    case NodeKind::array_pattern:
      return fields::array_pattern::optional.get(n);
    case NodeKind::object_pattern:
      return fields::object_pattern::optional.get(n);
    case NodeKind::variable_declaration:
      return fields::variable_declaration::declare.get(n);
    case NodeKind::variable_declarator:
      return fields::variable_declarator::definite.get(n);
    case NodeKind::import_declaration:
      return fields::import_declaration::type_only.get(n);
    case NodeKind::import_specifier:
      return fields::import_specifier::type_only.get(n);
    case NodeKind::export_named_declaration:
      return fields::export_named_declaration::type_only.get(n);
    case NodeKind::export_all_declaration:
      return fields::export_all_declaration::type_only.get(n);
    case NodeKind::export_specifier:
      return fields::export_specifier::type_only.get(n);
    default:
      return false;
  }
}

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

class RuleWalk {
 public:
  RuleWalk(Allocator allocator, const Tree& tree) : allocator_(allocator), tree_(tree) {
    module_ = tree.source_type == SourceType::module;
    typescript_ = isTypeScript(tree.language);
    jsx_ = tree.language == Language::jsx || tree.language == Language::tsx;
  }
  ~RuleWalk() {
    if (context_ != nullptr) allocator_.free(context_, uint64_t{tree_.nodes.count} * sizeof(Context));
    if (labels_ != nullptr) allocator_.free(labels_, uint64_t{tree_.nodes.count} * sizeof(NodeIndex));
    if (scratch_ != nullptr) allocator_.free(scratch_, scratch_size_);
  }
  RuleWalk(const RuleWalk&) = delete;
  RuleWalk& operator=(const RuleWalk&) = delete;

  ErrorCode run();

 private:
  const Node& node(NodeIndex i) const { return tree_.nodes.nodes[i]; }
  NodeKind kind(NodeIndex i) const { return tree_.nodes.nodes[i].kind; }
  std::string_view text(StringRef ref) const { return textOf(tree_, ref); }
  bool is(NodeIndex i, NodeKind k) const { return i != node_none && kind(i) == k; }

  bool checkNode(NodeIndex i, Context context);
  bool passChildren(NodeIndex i, Context context);
  bool passFields(NodeIndex i, Context bits);
  template <uint32_t K>
  bool passFieldsOf(NodeIndex i, Context bits);
  [[gnu::always_inline]] bool passAs(NodeIndex child, Context bits, Slot slot);
  bool pass(NodeIndex child, Context bits, Slot slot);
  template <Slot S>
  bool passTo(NodeIndex child, Context bits);

  using PassFields = bool (RuleWalk::*)(NodeIndex, Context);
  template <size_t... K>
  static constexpr std::array<PassFields, node_kind_count> passFieldsTable(std::index_sequence<K...>) {
    return {&RuleWalk::passFieldsOf<K>...};
  }
  bool passList(ExtraRange list, Context bits, Slot slot);
  bool passStatements(ExtraRange list, Context bits, Slot slot, bool prologue);
  [[gnu::always_inline]] bool fits(NodeIndex child, Slot slot) const;

  bool isDeclarationForm(NodeIndex i) const;
  /// A key written without brackets is a plain key; one in brackets is an
  /// expression, and a name there would read back as a reference.
  bool keyAllowed(NodeIndex key, bool computed) const {
    return computed ? !is(key, NodeKind::identifier_name) && !is(key, NodeKind::private_identifier)
                    : kPlainKeys.contains(kind(key));
  }
  bool nameAllowed(std::string_view name, Context context) const;
  std::string_view nameOf(NodeIndex i) const;
  bool shorthandAllowed(NodeIndex key, NodeIndex value) const;
  /// The labeled statement of that name from `from` outwards, or node_none.
  NodeIndex findLabel(NodeIndex from, std::string_view name) const;
  bool jumpAllowed(NodeIndex i, NodeIndex label, bool to_loop) const;
  /// The name of a key written without brackets (a name or a string), or "".
  std::string_view plainKeyName(NodeIndex key, bool computed) const;
  bool sameJsxName(NodeIndex a, NodeIndex b) const;
  bool directiveAllowed(NodeIndex i, Context context);
  bool templateAllowed(ExtraRange quasis, uint32_t expressions, bool tagged);
  /// Whether `text` with its escapes decoded is `value`.
  bool decodesTo(std::string_view text, std::string_view value);
  /// Scratch bytes for one check, at least `size`; null when they cannot
  /// be had (the walk then fails with out_of_memory).
  uint8_t* scratch(size_t size);

  Allocator allocator_;
  const Tree& tree_;
  Context* context_ = nullptr;
  // Per node, the nearest labeled statement around it in its function, and
  // what the node being visited gives its children.
  NodeIndex* labels_ = nullptr;
  NodeIndex child_labels_ = node_none;
  NodeIndex labelsAround(NodeIndex i) const { return labels_ == nullptr ? node_none : labels_[i]; }
  bool module_ = false;
  bool typescript_ = false;
  bool jsx_ = false;
  uint8_t* scratch_ = nullptr;
  size_t scratch_size_ = 0;
  ErrorCode scratch_error_ = ErrorCode::none;
};

uint8_t* RuleWalk::scratch(size_t size) {
  if (size <= scratch_size_) return scratch_;
  // Grown by half again, so the texts of a whole tree cost linear time.
  size_t grown = size + size / 2 + 64;
  if (scratch_ != nullptr) allocator_.free(scratch_, scratch_size_);
  scratch_size_ = 0;
  scratch_ = static_cast<uint8_t*>(allocator_.alloc(grown, 1));
  if (scratch_ == nullptr) {
    scratch_error_ = ErrorCode::out_of_memory;
    return nullptr;
  }
  scratch_size_ = grown;
  return scratch_;
}

ErrorCode RuleWalk::run() {
  const uint32_t n = tree_.nodes.count;
  if (n == 0 || tree_.root == node_none) return ErrorCode::none;
  context_ = static_cast<Context*>(allocator_.alloc(uint64_t{n} * sizeof(Context), alignof(Context)));
  if (context_ == nullptr) return ErrorCode::out_of_memory;
  std::memset(context_, 0, uint64_t{n} * sizeof(Context));
  // A root that is no program is a fragment: it may come from a function.
  context_[tree_.root] = reached | return_allowed | (module_ ? await_keyword | strict_code : 0);
  // Children precede their parents: going down the indices meets every
  // parent before its children.
  for (uint32_t i = n; i-- > 0;) {
    Context context = context_[i];
    if ((context & reached) == 0) continue;
    switch (kind(i)) {
      case NodeKind::labeled_statement:
        // Most trees have no label: the table comes with the first.
        if (labels_ == nullptr) {
          labels_ = static_cast<NodeIndex*>(allocator_.alloc(uint64_t{n} * sizeof(NodeIndex), alignof(NodeIndex)));
          if (labels_ == nullptr) return ErrorCode::out_of_memory;
          std::memset(labels_, 0xFF, uint64_t{n} * sizeof(NodeIndex));
        }
        child_labels_ = i;
        break;
      case NodeKind::function:
      case NodeKind::arrow_function:
      case NodeKind::static_block:
        child_labels_ = node_none;  // no label reaches into a function
        break;
      default:
        child_labels_ = labelsAround(i);
        break;
    }
    if (!checkNode(i, context) || !passChildren(i, context)) {
      return scratch_error_ != ErrorCode::none ? scratch_error_ : ErrorCode::malformed;
    }
  }
  return ErrorCode::none;
}

bool RuleWalk::isDeclarationForm(NodeIndex i) const {
  const Node& n = node(i);
  if (n.kind == NodeKind::function) {
    FunctionKind k = fields::function::kind.get(n);
    return k == FunctionKind::declaration || k == FunctionKind::declaration_without_body;
  }
  return n.kind == NodeKind::class_definition && !fields::class_definition::expression.get(n);
}

inline bool RuleWalk::fits(NodeIndex child, Slot slot) const {
  if (slot == Slot::any) return true;
  NodeKind k = kind(child);
  const bool statement = isStatementKind(k);
  auto expression = [&] { return !statement && !isDeclarationForm(child) && !kNotExpressions.contains(k); };
  switch (slot) {
    case Slot::any:  // answered above, before the child's kind is read
      return true;
    case Slot::expression:
      return expression();
    case Slot::element:
      return k == NodeKind::spread_element || expression();
    case Slot::callee:
      return k == NodeKind::super || expression();
    case Slot::key:
      return kPlainKeys.contains(k) || expression();
    case Slot::pattern:
      return kAssignedParts.contains(k);
    case Slot::binding:
      return kBindingRoots.contains(k);
    case Slot::bound_part:
      return kBoundParts.contains(k);
    case Slot::qualifier:
      return k == NodeKind::binding_identifier || k == NodeKind::identifier_name || expression();
    case Slot::target:
      return kTargets.contains(k);
    case Slot::type:
      return kTypes.contains(k);
    case Slot::module_item:
      return statement || isDeclarationForm(child);
    case Slot::statement:
      return (statement && !isModuleItemKind(k)) || isDeclarationForm(child);
    case Slot::single_statement: {
      // A lexical declaration, a class or a directive may not stand alone.
      if (k == NodeKind::variable_declaration) {
        return fields::variable_declaration::kind.get(node(child)) == VariableKind::var;
      }
      if (k == NodeKind::function) return isDeclarationForm(child);
      return statement && !isModuleItemKind(k) && k != NodeKind::directive && !isTypeScriptKind(k);
    }
    case Slot::for_head:
      return k == NodeKind::variable_declaration || expression();
    case Slot::loop_target:
      return k == NodeKind::variable_declaration || kTargets.contains(k);
    case Slot::exported:
      // "export import" is an error the parser reports and keeps.
      if (k == NodeKind::import_declaration) return false;
      return (k != NodeKind::function && k != NodeKind::class_definition) || isDeclarationForm(child);
    case Slot::default_export:
      return !statement || k == NodeKind::ts_interface_declaration;
  }
  return false;
}

// A pattern's parts bind when the pattern binds; below anything else, as in
// a default value or a computed key, a pattern assigns again.
constexpr Context patternContext(Context bits, Slot slot) {
  if (slot == Slot::binding) return bits | binding_pattern;
  if (slot == Slot::pattern || slot == Slot::any) return bits;
  return bits & ~binding_pattern;
}

[[gnu::always_inline]] inline bool RuleWalk::passAs(NodeIndex child, Context bits, Slot slot) {
  if (child == node_none) return true;
  if (!fits(child, slot == Slot::pattern && (bits & binding_pattern) != 0 ? Slot::bound_part : slot)) return false;
  context_[child] = static_cast<Context>(patternContext(bits, slot) | reached);
  if (labels_ != nullptr) labels_[child] = child_labels_;
  return true;
}

bool RuleWalk::pass(NodeIndex child, Context bits, Slot slot) { return passAs(child, bits, slot); }

// The table's slots are constants: each kind's check folds to its own.
template <Slot S>
[[gnu::always_inline]] inline bool RuleWalk::passTo(NodeIndex child, Context bits) {
  return passAs(child, bits, S);
}

bool RuleWalk::passList(ExtraRange list, Context bits, Slot slot) {
  const uint32_t* entries = extraEntries(tree_, list);
  for (uint32_t k = 0; k < list.count; ++k) {
    if (!pass(entries[k], bits, slot)) return false;
  }
  return true;
}

bool RuleWalk::passStatements(ExtraRange list, Context bits, Slot slot, bool prologue) {
  const uint32_t* entries = extraEntries(tree_, list);
  for (uint32_t k = 0; k < list.count; ++k) {
    // Directives open the list; the first other statement ends the prologue.
    prologue = prologue && is(entries[k], NodeKind::directive);
    if (!pass(entries[k], static_cast<Context>(bits | (prologue ? in_prologue : 0)), slot)) return false;
  }
  return true;
}

/// Every child slot of the kind: expressions where the table allows any
/// general kind, the named kinds elsewhere. Each kind's row of the layout
/// table is turned into code of its own, its slots constants there.
bool RuleWalk::passFields(NodeIndex i, Context bits) {
  static constexpr std::array<PassFields, node_kind_count> kPassers =
      passFieldsTable(std::make_index_sequence<node_kind_count>{});
  return (this->*kPassers[static_cast<uint8_t>(kind(i))])(i, bits);
}

template <uint32_t K>
bool RuleWalk::passFieldsOf(NodeIndex i, Context bits) {
  static constexpr const KindLayout& layout = node_layouts[K];
  const Node& n = node(i);
  auto passField = [&]<size_t F>(std::integral_constant<size_t, F>) -> bool {
    static constexpr FieldLayout field = layout.fields[F];
    constexpr Slot slot =
        fieldSlot(layout.name, field.name,
                  field.slot.allowed.contains(NodeKind::expression_statement) &&
                      field.slot.holds != SlotClass::index_parameter);
    if constexpr (field.form == FieldForm::child) {
      return passTo<slot>(n.words[field.position], bits);
    } else if constexpr (field.form == FieldForm::list) {
      const ExtraRange list{n.words[field.position], n.words[field.position + 1]};
      const uint32_t* entries = extraEntries(tree_, list);
      for (uint32_t k = 0; k < list.count; ++k) {
        if (!passTo<slot>(entries[k], bits)) return false;
      }
      return true;
    } else {
      return true;
    }
  };
  return [&]<size_t... F>(std::index_sequence<F...>) { return (passField(std::integral_constant<size_t, F>{}) && ...); }
  (std::make_index_sequence<layout.field_count>{});
}

bool RuleWalk::passChildren(NodeIndex i, Context context) {
  const Node& n = node(i);
  const Context bits = context & inherited;
  const Context strict = context & strict_code;
  switch (n.kind) {
    case NodeKind::program: {
      ExtraRange statements = fields::program::statements.get(n);
      Context own = module_ ? strict_code | await_keyword : 0;
      if (hasUseStrict(tree_, statements)) own |= strict_code;
      if (tree_.source_type == SourceType::commonjs) own |= return_allowed;
      return passStatements(statements, own, Slot::module_item, true);
    }
    case NodeKind::function_body:
      return passStatements(fields::function_body::statements.get(n), bits | return_allowed, Slot::statement, true);
    case NodeKind::block_statement:
      return passStatements(fields::block_statement::statements.get(n), bits, Slot::statement, false);
    case NodeKind::ts_module_block:
      return passStatements(fields::ts_module_block::statements.get(n), bits, Slot::module_item, true);
    case NodeKind::static_block:
      // `await` is reserved in a static block, `yield` is a name again.
      return passStatements(fields::static_block::statements.get(n), strict | await_keyword, Slot::statement, false);
    case NodeKind::switch_case:
      return pass(fields::switch_case::test.get(n), bits, Slot::expression) &&
             passStatements(fields::switch_case::consequent.get(n), bits, Slot::statement, false);
    case NodeKind::function: {
      // Parameters and body are the function's own; so is the name of a
      // function expression, while a declaration's name belongs to the
      // scope around it. A "use strict" body makes all of it strict.
      NodeIndex body = fields::function::body.get(n);
      Context own_strict = strict;
      if (body != node_none && hasUseStrict(tree_, fields::function_body::statements.get(node(body)))) {
        own_strict = strict_code;
      }
      Context own = static_cast<Context>(own_strict | (fields::function::generator.get(n) ? yield_keyword : 0) |
                                         (fields::function::async.get(n) ? await_keyword : 0));
      FunctionKind k = fields::function::kind.get(n);
      bool expression = k == FunctionKind::expression || k == FunctionKind::expression_without_body;
      Context name = expression ? own : static_cast<Context>((bits & ~strict_code) | own_strict);
      return pass(fields::function::id.get(n), name, Slot::any) &&
             pass(fields::function::tparams.get(n), own, Slot::any) &&
             pass(fields::function::params.get(n), own, Slot::any) &&
             pass(fields::function::ret.get(n), own, Slot::any) && pass(body, own, Slot::any);
    }
    case NodeKind::arrow_function: {
      // The parameters are read in the enclosing context (an async arrow's
      // with `await` reserved); the body is never a generator's.
      NodeIndex body = fields::arrow_function::body.get(n);
      bool async = fields::arrow_function::async.get(n);
      Context own_strict = strict;
      if (is(body, NodeKind::function_body) && hasUseStrict(tree_, fields::function_body::statements.get(node(body)))) {
        own_strict = strict_code;
      }
      Context params = static_cast<Context>((bits & ~strict_code) | own_strict | (async ? await_keyword : 0));
      Context own = static_cast<Context>(own_strict | (async ? await_keyword : 0));
      return pass(fields::arrow_function::tparams.get(n), own, Slot::any) &&
             pass(fields::arrow_function::params.get(n), params, Slot::any) &&
             pass(fields::arrow_function::ret.get(n), own, Slot::any) &&
             pass(body, own, is(body, NodeKind::function_body) ? Slot::any : Slot::expression);
    }
    case NodeKind::class_definition:
      // Every part of a class is strict.
      return passFields(i, bits | strict_code);
    case NodeKind::property_definition:
      // A field's initializer is neither a generator's nor async.
      return passList(fields::property_definition::decos.get(n), bits, Slot::any) &&
             pass(fields::property_definition::key.get(n), bits, Slot::key) &&
             pass(fields::property_definition::ann.get(n), bits, Slot::any) &&
             pass(fields::property_definition::value.get(n), strict, Slot::expression);
    case NodeKind::tagged_template_expression:
      return pass(fields::tagged_template_expression::tag.get(n), bits, Slot::expression) &&
             pass(fields::tagged_template_expression::targs.get(n), bits | expression_type, Slot::any) &&
             pass(fields::tagged_template_expression::quasi.get(n), bits | tagged_quasi, Slot::any);
    case NodeKind::if_statement:
      return pass(fields::if_statement::test.get(n), bits, Slot::expression) &&
             pass(fields::if_statement::consequent.get(n), bits, Slot::single_statement) &&
             pass(fields::if_statement::alternate.get(n), bits, Slot::single_statement);
    case NodeKind::for_statement:
      return pass(fields::for_statement::init.get(n), bits, Slot::for_head) &&
             pass(fields::for_statement::test.get(n), bits, Slot::expression) &&
             pass(fields::for_statement::update.get(n), bits, Slot::expression) &&
             pass(fields::for_statement::body.get(n), bits, Slot::single_statement);
    case NodeKind::for_in_statement:
      return pass(fields::for_in_statement::left.get(n), bits, Slot::loop_target) &&
             pass(fields::for_in_statement::right.get(n), bits, Slot::expression) &&
             pass(fields::for_in_statement::body.get(n), bits, Slot::single_statement);
    case NodeKind::for_of_statement:
      return pass(fields::for_of_statement::left.get(n), bits, Slot::loop_target) &&
             pass(fields::for_of_statement::right.get(n), bits, Slot::expression) &&
             pass(fields::for_of_statement::body.get(n), bits, Slot::single_statement);
    case NodeKind::while_statement:
      return pass(fields::while_statement::test.get(n), bits, Slot::expression) &&
             pass(fields::while_statement::body.get(n), bits, Slot::single_statement);
    case NodeKind::do_while_statement:
      return pass(fields::do_while_statement::body.get(n), bits, Slot::single_statement) &&
             pass(fields::do_while_statement::test.get(n), bits, Slot::expression);
    case NodeKind::with_statement:
      return pass(fields::with_statement::object.get(n), bits, Slot::expression) &&
             pass(fields::with_statement::body.get(n), bits, Slot::single_statement);
    case NodeKind::labeled_statement:
      return pass(fields::labeled_statement::label.get(n), bits, Slot::any) &&
             pass(fields::labeled_statement::body.get(n), bits, Slot::single_statement);
    // The parser leaves a name empty here after "Expected an identifier".
    case NodeKind::break_statement:
      return pass(fields::break_statement::label.get(n), bits | empty_name, Slot::any);
    case NodeKind::continue_statement:
      return pass(fields::continue_statement::label.get(n), bits | empty_name, Slot::any);
    case NodeKind::ts_enum_declaration:
      return pass(fields::ts_enum_declaration::id.get(n), bits | empty_name, Slot::any) &&
             pass(fields::ts_enum_declaration::body.get(n), bits, Slot::any);
    case NodeKind::ts_type_parameter:
      return pass(fields::ts_type_parameter::name.get(n), bits | empty_name, Slot::any) &&
             pass(fields::ts_type_parameter::constraint.get(n), bits, Slot::type) &&
             pass(fields::ts_type_parameter::default_.get(n), bits, Slot::type);
    case NodeKind::ts_import_equals_declaration:
      return pass(fields::ts_import_equals_declaration::id.get(n), bits, Slot::any) &&
             pass(fields::ts_import_equals_declaration::module_reference.get(n), bits | empty_name, Slot::any);
    case NodeKind::export_named_declaration:
      return pass(fields::export_named_declaration::declaration.get(n), bits, Slot::exported) &&
             passList(fields::export_named_declaration::specifiers.get(n), bits, Slot::any) &&
             pass(fields::export_named_declaration::source.get(n), bits, Slot::any) &&
             passList(fields::export_named_declaration::attributes.get(n), bits, Slot::any);
    case NodeKind::export_default_declaration:
      return pass(fields::export_default_declaration::declaration.get(n), bits, Slot::default_export);
    case NodeKind::call_expression:
      return pass(fields::call_expression::callee.get(n), bits, Slot::callee) &&
             pass(fields::call_expression::targs.get(n), bits | expression_type, Slot::any) &&
             passList(fields::call_expression::arguments.get(n), bits, Slot::element);
    case NodeKind::new_expression:
      return pass(fields::new_expression::callee.get(n), bits, Slot::expression) &&
             pass(fields::new_expression::targs.get(n), bits | expression_type, Slot::any) &&
             passList(fields::new_expression::arguments.get(n), bits, Slot::element);
    case NodeKind::ts_type_query:
      // An entity name, or the type `typeof import("m")` reads.
      return pass(fields::ts_type_query::expression_name.get(n), bits,
                  is(fields::ts_type_query::expression_name.get(n), NodeKind::ts_import_type) ? Slot::any
                                                                                           : Slot::expression) &&
             pass(fields::ts_type_query::targs.get(n), bits | expression_type, Slot::any);
    case NodeKind::ts_import_type:
      return pass(fields::ts_import_type::argument.get(n), bits, Slot::any) &&
             pass(fields::ts_import_type::options.get(n), bits, Slot::expression) &&
             pass(fields::ts_import_type::qualifier.get(n), bits, Slot::any) &&
             pass(fields::ts_import_type::targs.get(n), bits | expression_type, Slot::any);
    case NodeKind::ts_instantiation_expression:
      return pass(fields::ts_instantiation_expression::expression.get(n), bits, Slot::expression) &&
             pass(fields::ts_instantiation_expression::targs.get(n), bits | expression_type, Slot::any);
    case NodeKind::ts_type_reference:
      return pass(fields::ts_type_reference::name.get(n), bits | type_name, Slot::any) &&
             pass(fields::ts_type_reference::targs.get(n), bits, Slot::any);
    default:
      return passFields(i, bits);
  }
}

bool RuleWalk::nameAllowed(std::string_view name, Context context) const {
  if (name.empty()) return (context & empty_name) != 0;
  // Every keyword is 2 to 11 lowercase letters; most names are no keyword.
  const uint8_t first = static_cast<uint8_t>(name[0]);
  if (first != '\\' && (first < 'a' || first > 'z' || name.size() > 11)) return true;
  // A name written with escapes is the word its escapes spell; any other
  // byte than a lowercase letter makes a name no word.
  bool escaped = false;
  bool lowercase = true;
  for (char c : name) {
    escaped |= c == '\\';
    lowercase &= c >= 'a' && c <= 'z';
  }
  if (!escaped && !lowercase) return true;
  TokenKind word = escaped ? lookupEscapedKeyword(name.data(), name.size()) : lookupKeyword(name.data(), name.size());
  // A type may be named by nearly any word ("as const", "T extends class";
  // the printer escapes "any" and its kin), but not by the reserved words
  // that begin another type, which cannot be escaped.
  if ((context & type_name) != 0) {
    for (std::string_view reserved : {"void", "null", "this", "typeof", "import", "new", "true", "false"}) {
      if (name == reserved) return false;
    }
    // In the type arguments of a call a reserved word ends the attempt to
    // read types, and "f<if>()" reads as comparisons.
    return (context & expression_type) == 0 || word == tok::kw_const || !tokenHas(word, k_reserved);
  }
  // No word the parser reads as a keyword anywhere may be written with
  // escapes.
  if (escaped && tokenHas(word, k_keyword)) return false;
  if (tokenHas(word, k_reserved)) return false;
  if (word == tok::kw_yield && (context & (yield_keyword | strict_code)) != 0) return false;
  if (word == tok::kw_await && (module_ || (context & await_keyword) != 0)) return false;
  return !(tokenHas(word, k_strict_reserved) && (context & strict_code) != 0);
}

std::string_view RuleWalk::nameOf(NodeIndex i) const {
  if (i == node_none) return {};
  const Node& n = node(i);
  switch (n.kind) {
    case NodeKind::identifier_reference:
      return text(fields::identifier_reference::name.get(n));
    case NodeKind::binding_identifier:
      return text(fields::binding_identifier::name.get(n));
    case NodeKind::identifier_name:
      return text(fields::identifier_name::name.get(n));
    default:
      return {};
  }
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

std::string_view RuleWalk::plainKeyName(NodeIndex key, bool computed) const {
  if (computed) return {};
  if (is(key, NodeKind::string_literal)) return text(fields::string_literal::value.get(node(key)));
  return is(key, NodeKind::identifier_name) ? nameOf(key) : std::string_view{};
}

// A label names a statement around it in its function (for `continue`, a
// loop), and no label is given twice there. The chain of labels is cut at
// the parser's nesting limit, which no parsed tree reaches.
NodeIndex RuleWalk::findLabel(NodeIndex from, std::string_view name) const {
  uint32_t steps = 0;
  for (NodeIndex s = from; s != node_none && steps < 256; s = labels_[s], ++steps) {
    if (text(fields::label_identifier::name.get(node(fields::labeled_statement::label.get(node(s))))) == name) {
      return s;
    }
  }
  return node_none;
}

bool RuleWalk::jumpAllowed(NodeIndex i, NodeIndex label, bool to_loop) const {
  if (label == node_none) return true;
  std::string_view name = text(fields::label_identifier::name.get(node(label)));
  if (name.empty()) return true;  // the parser's shape after a reported error
  NodeIndex target = findLabel(labelsAround(i), name);
  if (target == node_none) return false;
  if (!to_loop) return true;
  NodeIndex body = fields::labeled_statement::body.get(node(target));
  while (is(body, NodeKind::labeled_statement)) body = fields::labeled_statement::body.get(node(body));
  switch (kind(body)) {
    case NodeKind::for_statement:
    case NodeKind::for_in_statement:
    case NodeKind::for_of_statement:
    case NodeKind::while_statement:
    case NodeKind::do_while_statement:
      return true;
    default:
      return false;
  }
}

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
  const uint32_t* entries = extraEntries(tree_, quasis);
  for (uint32_t k = 0; k < quasis.count; ++k) {
    const Node& element = node(entries[k]);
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

bool RuleWalk::checkNode(NodeIndex i, Context context) {
  const Node& n = node(i);
  if (isTypeScriptKind(n.kind) && !typescript_) return false;
  if (isJsxKind(n.kind) && !jsx_) return false;
  // Every field only TypeScript writes is a flag or a value other than 0.
  if (!typescript_ && n.flags != 0 && hasTypeScriptOnlyField(n)) return false;
  switch (n.kind) {
    case NodeKind::identifier_reference:
      return nameAllowed(text(fields::identifier_reference::name.get(n)), context);
    case NodeKind::binding_identifier:
      return nameAllowed(text(fields::binding_identifier::name.get(n)), context);
    case NodeKind::label_identifier:
      return nameAllowed(text(fields::label_identifier::name.get(n)), context);
    case NodeKind::identifier_name:
      return !text(fields::identifier_name::name.get(n)).empty();
    case NodeKind::private_identifier:
      return !text(fields::private_identifier::name.get(n)).empty();
    case NodeKind::return_statement:
      return (context & return_allowed) != 0;
    case NodeKind::break_statement:
      return jumpAllowed(i, fields::break_statement::label.get(n), false);
    case NodeKind::continue_statement:
      return jumpAllowed(i, fields::continue_statement::label.get(n), true);
    case NodeKind::labeled_statement:
      return findLabel(labelsAround(i),
                       text(fields::label_identifier::name.get(node(fields::labeled_statement::label.get(n))))) ==
             node_none;
    case NodeKind::member_expression: {
      NodeIndex property = fields::member_expression::property.get(n);
      return fields::member_expression::computed.get(n)
                 ? keyAllowed(property, true)
                 : is(property, NodeKind::identifier_name) || is(property, NodeKind::private_identifier);
    }
    case NodeKind::variable_declarator:
      return kBoundNames.contains(kind(fields::variable_declarator::id.get(n)));
    case NodeKind::import_declaration: {
      // The default binding first, then either a namespace or named ones.
      ExtraRange list = fields::import_declaration::specifiers.get(n);
      const uint32_t* specifiers = extraEntries(tree_, list);
      uint32_t k = list.count > 0 && is(specifiers[0], NodeKind::import_default_specifier) ? 1 : 0;
      if (k < list.count && is(specifiers[k], NodeKind::import_namespace_specifier)) return k + 1 == list.count;
      for (; k < list.count; ++k) {
        if (!is(specifiers[k], NodeKind::import_specifier)) return false;
      }
      return true;
    }
    case NodeKind::catch_clause: {
      NodeIndex parameter = fields::catch_clause::parameter.get(n);
      return parameter == node_none || kBoundNames.contains(kind(parameter));
    }
    case NodeKind::assignment_expression:
      // Only "=" destructures.
      return fields::assignment_expression::operator_.get(n) == AssignmentOperator::equal ||
             kSimpleTargets.contains(kind(fields::assignment_expression::target.get(n)));
    case NodeKind::update_expression:
      return kSimpleTargets.contains(kind(fields::update_expression::argument.get(n)));
    case NodeKind::ts_property_signature:
      return keyAllowed(fields::ts_property_signature::key.get(n), fields::ts_property_signature::computed.get(n));
    case NodeKind::ts_method_signature:
      return keyAllowed(fields::ts_method_signature::key.get(n), fields::ts_method_signature::computed.get(n));
    case NodeKind::ts_enum_member:
      return keyAllowed(fields::ts_enum_member::id.get(n), fields::ts_enum_member::computed.get(n));
    case NodeKind::object_property:
      if (!keyAllowed(fields::object_property::key.get(n), fields::object_property::computed.get(n))) return false;
      return !fields::object_property::shorthand.get(n) ||
             shorthandAllowed(fields::object_property::key.get(n), fields::object_property::value.get(n));
    case NodeKind::binding_property:
      if (!keyAllowed(fields::binding_property::key.get(n), fields::binding_property::computed.get(n))) return false;
      return !fields::binding_property::shorthand.get(n) ||
             shorthandAllowed(fields::binding_property::key.get(n), fields::binding_property::value.get(n));
    case NodeKind::method_definition: {
      // A plain method named "constructor" is the constructor, and only it.
      NodeIndex key = fields::method_definition::key.get(n);
      if (!keyAllowed(key, fields::method_definition::computed.get(n))) return false;
      std::string_view name = plainKeyName(key, fields::method_definition::computed.get(n));
      bool is_static = fields::method_definition::static_.get(n);
      MethodKind kind = fields::method_definition::kind.get(n);
      const Node& value = node(fields::method_definition::value.get(n));
      if (is_static && name == "prototype") return false;
      if (is(key, NodeKind::private_identifier) &&
          text(fields::private_identifier::name.get(node(key))) == "constructor") {
        return false;
      }
      if ((!is_static && name == "constructor") != (kind == MethodKind::constructor)) return false;
      return kind != MethodKind::constructor ||
             (!fields::function::generator.get(value) && !fields::function::async.get(value));
    }
    case NodeKind::property_definition: {
      NodeIndex key = fields::property_definition::key.get(n);
      if (!keyAllowed(key, fields::property_definition::computed.get(n))) return false;
      std::string_view name = plainKeyName(key, fields::property_definition::computed.get(n));
      if (name == "constructor" || (fields::property_definition::static_.get(n) && name == "prototype")) return false;
      return !is(key, NodeKind::private_identifier) ||
             text(fields::private_identifier::name.get(node(key))) != "constructor";
    }
    case NodeKind::ts_type_predicate: {
      // "x is T": the parameter is named as a reference is, by a word written
      // without escapes that is not "is" itself.
      NodeIndex parameter = fields::ts_type_predicate::parameter_name.get(n);
      if (!is(parameter, NodeKind::identifier_name)) return true;
      std::string_view name = text(fields::identifier_name::name.get(node(parameter)));
      return nameAllowed(name, context) && name != "is" && name.find('\\') == std::string_view::npos;
    }
    case NodeKind::meta_property: {
      std::string_view meta = text(fields::identifier_name::name.get(node(fields::meta_property::meta.get(n))));
      std::string_view property = text(fields::identifier_name::name.get(node(fields::meta_property::property.get(n))));
      return (meta == "new" && property == "target") || (meta == "import" && property == "meta");
    }
    case NodeKind::ts_global_declaration:
      return text(fields::identifier_name::name.get(node(fields::ts_global_declaration::name.get(n)))) == "global";
    case NodeKind::ts_type_assertion:
      // "<T>x" opens an element in TSX.
      return tree_.language != Language::tsx;
    case NodeKind::directive:
      return directiveAllowed(i, context);
    case NodeKind::template_literal:
      return templateAllowed(fields::template_literal::quasis.get(n),
                             fields::template_literal::expressions.get(n).count, (context & tagged_quasi) != 0);
    case NodeKind::ts_template_literal_type:
      return templateAllowed(fields::ts_template_literal_type::quasis.get(n),
                             fields::ts_template_literal_type::types.get(n).count, false);
    case NodeKind::numeric_literal: {
      // "010" and "08": legacy forms strict code does not allow.
      std::string_view raw = text(fields::numeric_literal::raw.get(n));
      return (context & strict_code) == 0 || raw.size() < 2 || raw[0] != '0' || raw[1] < '0' || raw[1] > '9';
    }
    case NodeKind::regexp_literal:
      return areRegExpFlags(text(fields::regexp_literal::flags.get(n)));
    case NodeKind::jsx_element: {
      // A self-closing tag has neither children nor a closing tag; any other
      // is closed by a tag of the same name.
      NodeIndex opening = fields::jsx_element::opening_element.get(n);
      NodeIndex closing = fields::jsx_element::closing_element.get(n);
      if (fields::jsx_opening_element::self_closing.get(node(opening))) {
        return closing == node_none && fields::jsx_element::children.get(n).count == 0;
      }
      return closing != node_none && sameJsxName(fields::jsx_opening_element::name.get(node(opening)),
                                                 fields::jsx_closing_element::name.get(node(closing)));
    }
    case NodeKind::jsx_text:
      // Empty text would print as nothing, and the child would be gone.
      return !text(fields::jsx_text::value.get(n)).empty();
    default:
      return true;
  }
}

}  // namespace

ErrorCode checkTreeRules(Allocator allocator, const Tree& tree) {
  RuleWalk walk(allocator, tree);
  return walk.run();
}

}  // namespace zelk
