// The rules that depend on the function or class around a construct:
// `super` calls and property accesses, private names (declared in an
// enclosing class, unique, not on `super`), `new.target` and `import.meta`,
// `yield` and `await` in parameter lists and static blocks, a second
// constructor, and a repeated `__proto__` in an object literal. The
// enclosing nodes are found on the ancestor stack, from the top outwards.
#include <string_view>

#include "zelk/analyzer/checks.h"

namespace zelk {
namespace {

using enum NodeKind;

/// Whether the ancestor at `position` has `child` (the next entry up the
/// stack) as a class field's initializer.
bool isInitializerOf(const AnalyzerState& state, uint32_t position) {
  const Node& n = state.nodes[state.ancestors[position]];
  return n.kind == property_definition && fields::property_definition::value.get(n) == state.ancestors[position + 1];
}

/// The constructor's function on the stack at `position` belongs to a class
/// with an `extends` clause; found is false when no class encloses it.
struct ClassFound {
  bool found;
  bool derived;
};
ClassFound enclosingClass(const AnalyzerState& state, uint32_t position) {
  for (uint32_t i = position; i-- > 0;) {
    const Node& n = state.nodes[state.ancestors[i]];
    if (n.kind == class_definition) return {true, fields::class_definition::super_class.get(n) != node_none};
  }
  return {false, false};
}

NodeKind parentKindAt(const AnalyzerState& state, uint32_t position) {
  return position == 0 ? program : kindOf(state, state.ancestors[position - 1]);
}

/// The text of a private name, without the #.
std::string_view privateName(const AnalyzerState& state, NodeIndex node) {
  return nameText(state, fields::private_identifier::name.get(state.nodes[node]));
}

/// The private name a class member declares, or node_none.
NodeIndex privateKey(const AnalyzerState& state, NodeIndex member) {
  if (member == node_none) return node_none;
  const Node& n = state.nodes[member];
  NodeIndex key = n.kind == property_definition ? fields::property_definition::key.get(n)
                  : n.kind == method_definition ? fields::method_definition::key.get(n)
                                                : node_none;
  return key != node_none && kindOf(state, key) == private_identifier ? key : node_none;
}

/// How a private member can share its name with another.
enum class PrivateSort : uint8_t { field, method, method_without_body, getter, setter };
/// The sorts, each static or not.
constexpr uint32_t private_kinds = 10;

PrivateSort privateSort(const AnalyzerState& state, const Node& member) {
  if (member.kind == property_definition) return PrivateSort::field;
  MethodKind kind = fields::method_definition::kind.get(member);
  if (kind == MethodKind::get) return PrivateSort::getter;
  if (kind == MethodKind::set) return PrivateSort::setter;
  NodeIndex value = fields::method_definition::value.get(member);
  bool body = kindIs(state, value, function) && fields::function::body.get(state.nodes[value]) != node_none;
  return body ? PrivateSort::method : PrivateSort::method_without_body;
}

bool isStatic(const Node& member) {
  return member.kind == property_definition ? fields::property_definition::static_.get(member)
                                            : fields::method_definition::static_.get(member);
}

/// Overload signatures before an implementation, and a getter with a
/// setter of the same placement, share a name.
bool privateNamesConflict(PrivateSort earlier, PrivateSort later, bool same_placement) {
  if (!same_placement) return true;
  bool later_method = later == PrivateSort::method || later == PrivateSort::method_without_body;
  switch (earlier) {
    case PrivateSort::method:
      return later != PrivateSort::method_without_body;
    case PrivateSort::method_without_body:
      return !later_method;
    case PrivateSort::getter:
      return later != PrivateSort::setter;
    case PrivateSort::setter:
      return later != PrivateSort::getter;
    default:
      return true;
  }
}

bool isConstructorImplementation(const AnalyzerState& state, const Node& member) {
  if (member.kind != method_definition || fields::method_definition::kind.get(member) != MethodKind::constructor) {
    return false;
  }
  NodeIndex value = fields::method_definition::value.get(member);
  return kindIs(state, value, function) && fields::function::body.get(state.nodes[value]) != node_none;
}

}  // namespace

ErrorCode checkPrivateNameDeclared(AnalyzerState& state, NodeIndex name) {
  std::string_view text = privateName(state, name);
  const CheckContext& context = *state.checks;
  for (uint32_t i = state.ancestor_count; i-- > 0;) {
    NodeIndex body = state.ancestors[i];
    if (kindOf(state, body) != class_body) continue;
    // The class body's rule has entered its names.
    const uint32_t* set = findU32(context.class_private_names, body);
    if (set != nullptr && findText(context.private_names.data[*set], text) != nullptr) return ErrorCode::none;
  }
  return reportNamed(state, spanOf(state, name), "Private field '#", text, "' must be declared in an enclosing class");
}

ErrorCode checkSuperCall(AnalyzerState& state, NodeIndex index, const Node&) {
  for (uint32_t i = state.ancestor_count - 1; i-- > 0;) {
    const Node& n = state.nodes[state.ancestors[i]];
    if (n.kind == property_definition && isInitializerOf(state, i)) break;
    if (n.kind == static_block || n.kind == program) break;
    if (n.kind != function) continue;
    NodeIndex parent = i == 0 ? node_none : state.ancestors[i - 1];
    if (parent == node_none || kindOf(state, parent) != method_definition ||
        fields::method_definition::kind.get(state.nodes[parent]) != MethodKind::constructor) {
      break;
    }
    ClassFound found = enclosingClass(state, i);
    if (found.found && found.derived) return ErrorCode::none;
    if (found.found) {
      return reportCheck(state, spanOf(state, index), "'super' can only be referenced in a derived class",
                         "Add an 'extends' clause, or remove the 'super()' call");
    }
    break;
  }
  return reportCheck(state, spanOf(state, index),
                     "Super calls are not permitted outside constructors or in nested functions inside constructors",
                     "Use an arrow function to keep the constructor's 'super' binding");
}

ErrorCode checkSuperMember(AnalyzerState& state, NodeIndex index, const Node& node) {
  NodeIndex object = fields::member_expression::object.get(node);
  bool on_super = object != node_none && kindOf(state, object) == super;
  if (on_super) {
    bool allowed = false;
    for (uint32_t i = state.ancestor_count - 1; i-- > 0;) {
      const Node& n = state.nodes[state.ancestors[i]];
      if ((n.kind == property_definition && isInitializerOf(state, i)) || n.kind == static_block) {
        allowed = true;
        break;
      }
      if (n.kind == program) break;
      if (n.kind != function) continue;
      // Methods and accessors, of classes or object literals, have a home
      // object; other functions do not.
      NodeKind parent = parentKindAt(state, i);
      if (parent == method_definition) {
        allowed = true;
      } else if (parent == object_property) {
        const Node& property = state.nodes[state.ancestors[i - 1]];
        allowed = fields::object_property::method.get(property) ||
                  fields::object_property::kind.get(property) != PropertyKind::init;
      }
      break;
    }
    if (!allowed) {
      ErrorCode e = reportCheck(state, spanOf(state, index),
                                "'super' can only be referenced in members of derived classes or object literal "
                                "expressions",
                                "Use an arrow function to keep the method's 'super' binding");
      if (e != ErrorCode::none) return e;
    }
  }
  NodeIndex property = fields::member_expression::property.get(node);
  if (fields::member_expression::computed.get(node) || property == node_none ||
      kindOf(state, property) != private_identifier) {
    return ErrorCode::none;
  }
  if (on_super) return reportCheck(state, spanOf(state, index), "Private identifiers cannot be accessed on 'super'");
  return checkPrivateNameDeclared(state, property);
}

ErrorCode checkMetaProperty(AnalyzerState& state, NodeIndex index, const Node& node) {
  NodeIndex meta = fields::meta_property::meta.get(node);
  if (meta == node_none || kindOf(state, meta) != identifier_name) return ErrorCode::none;
  std::string_view name = nameText(state, fields::identifier_name::name.get(state.nodes[meta]));
  if (name == "import") {
    if (state.tree->source_type == SourceType::module) return ErrorCode::none;
    return reportCheck(state, spanOf(state, index), "Cannot use 'import.meta' outside a module");
  }
  if (name != "new") return ErrorCode::none;
  // Arrow functions see the new.target of the code around them; a field's
  // key and decorators are evaluated outside its initializer.
  for (uint32_t i = state.ancestor_count - 1; i-- > 0;) {
    NodeKind kind = kindOf(state, state.ancestors[i]);
    if (kind == function || kind == static_block || (kind == property_definition && isInitializerOf(state, i))) {
      return ErrorCode::none;
    }
  }
  // A CommonJS module body is a function.
  if (state.tree->source_type == SourceType::commonjs) return ErrorCode::none;
  return reportCheck(state, spanOf(state, index),
                     "'new.target' is only allowed in functions, class field initializers, and static blocks");
}

ErrorCode checkYieldInParameters(AnalyzerState& state, NodeIndex index, const Node&) {
  for (uint32_t i = state.ancestor_count - 1; i-- > 0;) {
    NodeKind kind = kindOf(state, state.ancestors[i]);
    if (kind == arrow_function || kind == function || kind == program) return ErrorCode::none;
    if (kind == formal_parameters) {
      return reportCheck(state, spanOf(state, index), "'yield' expressions cannot be used in a parameter list");
    }
  }
  return ErrorCode::none;
}

ErrorCode checkAwaitInStaticBlock(AnalyzerState& state, NodeIndex index, const Node&) {
  for (uint32_t i = state.ancestor_count - 1; i-- > 0;) {
    NodeKind kind = kindOf(state, state.ancestors[i]);
    if (kind == arrow_function || kind == function || kind == program) return ErrorCode::none;
    if (kind == formal_parameters) {
      return reportCheck(state, spanOf(state, index), "'await' expressions cannot be used in a parameter list");
    }
    if (kind == static_block) {
      return reportCheck(state, spanOf(state, index), "'await' expression cannot be used inside a class static block");
    }
  }
  return ErrorCode::none;
}

ErrorCode checkClassMembers(AnalyzerState& state, NodeIndex index, const Node& node) {
  ExtraRange members = fields::class_body::members.get(node);
  const uint32_t* list = state.extra + members.start;
  NodeIndex first_constructor = node_none;
  CheckContext& context = *state.checks;
  TextMap* names = nullptr;  // private name -> its row of `firsts`
  // Per private name, the first member of each sort and placement: whether
  // a member conflicts depends only on those, so the first earlier member it
  // conflicts with is the least of a few, however often the name repeats.
  ArenaList<uint32_t> firsts;
  for (uint32_t m = 0; m < members.count; ++m) {
    NodeIndex member = list[m];
    if (member == node_none) continue;
    const Node& n = state.nodes[member];
    if (isConstructorImplementation(state, n)) {
      NodeIndex key = fields::method_definition::key.get(n);
      if (first_constructor == node_none) {
        first_constructor = key;
      } else {
        ErrorCode e = reportCheck(state, spanOf(state, key), "Multiple constructor implementations are not allowed", {},
                                  {{"first constructor here", spanOf(state, first_constructor)}});
        if (e != ErrorCode::none) return e;
      }
    }
    NodeIndex key = privateKey(state, member);
    if (key == node_none) continue;
    std::string_view name = privateName(state, key);
    if (names == nullptr) {
      ErrorCode e = ErrorCode::none;
      uint32_t* set = findOrAddU32(context.class_private_names, *state.arena, index, context.private_names.length, e);
      if (set == nullptr || context.private_names.push(*state.arena, TextMap{}, 8) != ErrorCode::none) {
        return ErrorCode::out_of_memory;
      }
      names = &context.private_names.data[*set];
    }
    ErrorCode e = ErrorCode::none;
    bool added = false;
    TextMap::Slot* slot = findOrAddText(*names, *state.arena, name, firsts.length, &added, e);
    if (slot == nullptr) return e;
    if (name.empty()) continue;
    if (added) {
      if (firsts.reserve(*state.arena, uint64_t{firsts.length} + private_kinds, 8 * private_kinds) != ErrorCode::none) {
        return ErrorCode::out_of_memory;
      }
      for (uint32_t k = 0; k < private_kinds; ++k) firsts.data[firsts.length + k] = no_symbol;
      firsts.length += private_kinds;
    }
    uint32_t* row = firsts.data + slot->value;
    PrivateSort sort = privateSort(state, n);
    bool placement = isStatic(n);
    uint32_t conflicting = no_symbol;
    for (uint32_t k = 0; k < private_kinds; ++k) {
      auto earlier = static_cast<PrivateSort>(k >> 1);
      if (row[k] < conflicting && privateNamesConflict(earlier, sort, ((k & 1) != 0) == placement)) {
        conflicting = row[k];
      }
    }
    if (conflicting != no_symbol) {
      e = reportNamed(state, spanOf(state, member), "Duplicate private name '#", name, "'", {},
                      {{"first declared here", spanOf(state, list[conflicting])}});
      if (e != ErrorCode::none) return e;
    }
    uint32_t& first = row[static_cast<uint32_t>(sort) << 1 | (placement ? 1 : 0)];
    if (first == no_symbol) first = m;
  }
  return ErrorCode::none;
}

ErrorCode checkDuplicateProto(AnalyzerState& state, NodeIndex, const Node& node) {
  // `__proto__: v` sets the prototype; a shorthand, computed key, method or
  // accessor defines a property.
  auto sets_prototype = [&state](const Node& p) {
    if (p.kind != object_property || fields::object_property::computed.get(p) ||
        fields::object_property::method.get(p) || fields::object_property::shorthand.get(p) ||
        fields::object_property::kind.get(p) != PropertyKind::init) {
      return false;
    }
    NodeIndex key = fields::object_property::key.get(p);
    return (kindIs(state, key, identifier_name) || kindIs(state, key, string_literal)) &&
           nameNodeText(state, key) == "__proto__";
  };
  return reportRepeated(state, fields::object_expression::properties.get(node), sets_prototype,
                        "Duplicate '__proto__' property in an object literal", "Set the prototype only once",
                        "first defined here");
}

}  // namespace zelk
