// Imports and exports in every form, their attributes, `import()`, and the
// decorators that stand before a declaration. In minified output the blank
// that " from ", " as ", " with ", " type" and " *" begin with is always
// written, while the blank they end with is dropped before a quote or a
// brace: import a,{b as c,d} from"m".
#include "zelk/printer/handlers.h"
#include "zelk/printer/helpers.h"

namespace zelk {
namespace {

/// The first name, then " as " and the second unless the alias adds
/// nothing: two identifiers of the same name print once, unless a comment
/// of the second would be lost.
void emitAliasedName(PrintContext& ctx, NodeIndex first, NodeIndex second) {
  printNode(ctx, first, 0);
  if (sameIdentifierName(ctx, first, second) && !hasPrintedComment(ctx, second)) return;
  ctx.w.writeToken(" as ");
  printNode(ctx, second, 0);
}

void emitImportAttributes(PrintContext& ctx, ExtraRange attributes) {
  if (attributes.count == 0) return;
  ctx.w.writeToken(" with ");
  ctx.w.writeByte('{');
  ctx.w.prettySpace();
  emitCommaList(ctx, attributes, node_none, 0);
  ctx.w.prettySpace();
  ctx.w.writeByte('}');
}

/// "{", the specifiers, "}", with a blank inside each brace in pretty
/// output when there are specifiers.
void emitSpecifierBraces(PrintContext& ctx, const uint32_t* specifiers, uint32_t count) {
  OutputWriter& w = ctx.w;
  w.writeByte('{');
  w.prettySpace();
  emitCommaList(ctx, specifiers, count, node_none, 0);
  if (!w.endsWithNewline()) w.prettySpace();
  w.writeByte('}');
}

/// "source" or "defer" after `import`.
std::string_view phaseWord(ImportPhase phase) { return phase == ImportPhase::defer ? "defer" : "source"; }

/// The decorators of a class that stood before `export`, printed there; the
/// class then leaves them out.
PrintFlags emitDecoratorsBeforeExport(PrintContext& ctx, NodeIndex declaration) {
  if (!ctx.is(declaration, NodeKind::class_definition)) return 0;
  ExtraRange decorators = fields::class_definition::decos.get(ctx.node(declaration));
  if (decorators.count == 0) return 0;
  if (ctx.span(ctx.entries(decorators)[0]).start >= ctx.span(declaration).start) return 0;
  // The export's own comments on the line would stand before a line end
  // in pretty output, and read back as standing on lines of their own.
  if (ctx.w.pretty) breakInlineRun(ctx);
  emitLeadingDecorators(ctx, decorators);
  return decorators_printed;
}

/// "export", after the decorators emitDecoratorsBeforeExport printed: their
/// waiting trailing comments follow it, on lines of their own, where they
/// read back as the declaration's leading comments (the export starts at
/// its keyword, after the decorators).
void writeExportKeyword(PrintContext& ctx, NodeIndex declaration, PrintFlags declaration_flags) {
  ctx.w.writeToken("export");
  if ((declaration_flags & decorators_printed) != 0 && ctx.pending_count != 0) {
    placePendingBefore(ctx, declaration, true);
  }
}

/// Whether `export default` takes the node as a declaration: no semicolon
/// after it, no parentheses around it.
bool isDefaultDeclaration(const PrintContext& ctx, NodeIndex node) {
  const Node& n = ctx.node(node);
  switch (n.kind) {
    case NodeKind::function: {
      FunctionKind kind = fields::function::kind.get(n);
      return kind == FunctionKind::declaration || kind == FunctionKind::declaration_without_body;
    }
    case NodeKind::class_definition:
      return !fields::class_definition::expression.get(n);
    case NodeKind::variable_declaration:
    case NodeKind::import_declaration:
    case NodeKind::export_named_declaration:
    case NodeKind::export_default_declaration:
    case NodeKind::export_all_declaration:
    case NodeKind::ts_type_alias_declaration:
    case NodeKind::ts_interface_declaration:
    case NodeKind::ts_enum_declaration:
    case NodeKind::ts_module_declaration:
    case NodeKind::ts_global_declaration:
    case NodeKind::ts_import_equals_declaration:
      return true;
    default:
      return false;
  }
}

}  // namespace

void emitLeadingDecorators(PrintContext& ctx, ExtraRange decorators) {
  OutputWriter& w = ctx.w;
  // The declaration's mapping falls on its own first token.
  uint32_t marked_offset = w.marked_offset;
  bool mark_present = w.mark_present;
  const uint32_t* list = ctx.entries(decorators);
  for (uint32_t i = 0; i < decorators.count; ++i) {
    printNode(ctx, list[i], 0);
    if (w.pretty) {
      w.writeNewline();
    } else if (i + 1 == decorators.count) {
      w.requiredSpace();
    }
  }
  w.marked_offset = marked_offset;
  w.mark_present = mark_present;
}

void print_import_declaration(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  bool type_only = fields::import_declaration::type_only.get(n);
  w.writeToken("import");
  if (type_only) w.writeToken(" type");
  if (fields::import_declaration::has_phase.get(n)) {
    w.requiredSpace();
    w.writeToken(phaseWord(fields::import_declaration::phase.get(n)));
  }
  ExtraRange specifiers = fields::import_declaration::specifiers.get(n);
  w.requiredSpace();
  if (specifiers.count != 0) {
    const uint32_t* list = ctx.entries(specifiers);
    uint32_t i = 0;
    bool raised = false;
    if (ctx.is(list[0], NodeKind::import_default_specifier)) {
      printNode(ctx, list[0], list_element);
      i = 1;
      if (specifiers.count > 1) {
        w.writeByte(',');
        separateListItem(ctx, raised);
      } else if (ctx.deferred != node_none) {
        flushDeferredComments(ctx);
      }
    }
    if (i < specifiers.count) {
      if (ctx.is(list[i], NodeKind::import_namespace_specifier)) {
        printNode(ctx, list[i], 0);
      } else {
        emitSpecifierBraces(ctx, list + i, specifiers.count - i);
      }
    }
    restoreListIndent(ctx, raised);
    w.writeToken(" from ");
  } else if (type_only) {
    w.writeToken("{} from ");
  }
  printNode(ctx, fields::import_declaration::source.get(n), 0);
  emitImportAttributes(ctx, fields::import_declaration::attributes.get(n));
  endStatement(ctx);
}

void print_import_specifier(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  if (fields::import_specifier::type_only.get(n)) ctx.w.writeToken("type ");
  emitAliasedName(ctx, fields::import_specifier::imported.get(n), fields::import_specifier::local.get(n));
}

void print_export_specifier(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  if (fields::export_specifier::type_only.get(n)) ctx.w.writeToken("type ");
  emitAliasedName(ctx, fields::export_specifier::local.get(n), fields::export_specifier::exported.get(n));
}

void print_import_default_specifier(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  printNode(ctx, fields::import_default_specifier::local.get(ctx.node(node)), 0);
}

void print_import_namespace_specifier(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  ctx.w.writeToken("* as ");
  printNode(ctx, fields::import_namespace_specifier::local.get(ctx.node(node)), 0);
}

void print_export_named_declaration(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  NodeIndex declaration = fields::export_named_declaration::declaration.get(n);
  PrintFlags declaration_flags = emitDecoratorsBeforeExport(ctx, declaration);
  writeExportKeyword(ctx, declaration, declaration_flags);
  if (declaration != node_none) {
    // The declaration ends itself.
    if (!w.endsWithNewline()) w.requiredSpace();
    printNode(ctx, declaration, declaration_flags);
    return;
  }
  if (fields::export_named_declaration::type_only.get(n)) w.writeToken(" type");
  w.prettySpace();
  ExtraRange specifiers = fields::export_named_declaration::specifiers.get(n);
  if (specifiers.count != 0) {
    emitSpecifierBraces(ctx, ctx.entries(specifiers), specifiers.count);
  } else {
    // export {} keeps no blank inside its braces.
    w.writeByte('{');
    emitInnerComments(ctx, node);
    w.writeByte('}');
  }
  NodeIndex source = fields::export_named_declaration::source.get(n);
  if (source != node_none) {
    w.writeToken(" from ");
    printNode(ctx, source, 0);
  }
  emitImportAttributes(ctx, fields::export_named_declaration::attributes.get(n));
  endStatement(ctx);
}

void print_export_default_declaration(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  OutputWriter& w = ctx.w;
  NodeIndex declaration = fields::export_default_declaration::declaration.get(ctx.node(node));
  if (declaration == node_none) return;
  if (isDefaultDeclaration(ctx, declaration)) {
    PrintFlags declaration_flags = emitDecoratorsBeforeExport(ctx, declaration);
    writeExportKeyword(ctx, declaration, declaration_flags);
    // A line break before "async" would make the function an expression:
    // the declaration's comments stay on the line after "default", unless
    // one would end a line there; then all go before "default", where they
    // keep their lines and read back as the declaration's. So do those of a
    // class's name, which the class prints before "class".
    NodeIndex id = ctx.is(declaration, NodeKind::class_definition)
                       ? fields::class_definition::id.get(ctx.node(declaration))
                       : node_none;
    bool ahead = ctx.comments_enabled && (leadingCommentsBreak(ctx, declaration) || leadingCommentsBreak(ctx, id));
    if (ahead) {
      emitCommentsAhead(ctx, declaration);
      if (id != node_none && ctx.hasComments(id)) {
        emitLeadingComments(ctx, id, firstComment(ctx, id));
        ctx.suppressed_spine[0] = id;
        ctx.suppressed_spine_count = 1;
      }
    }
    if (!w.endsWithNewline() && w.pending_spaces == 0) w.requiredSpace();
    w.writeToken("default ");
    ctx.inline_leading = declaration;
    printNode(ctx, declaration, declaration_flags);
    ctx.inline_leading = node_none;
    if (ahead) endCommentsAhead(ctx);
    return;
  }
  w.writeToken("export default ");
  // A function or class expression here would read as a declaration.
  w.statement_start = 3;
  printNode(ctx, declaration, level_assignment);
  endStatement(ctx);
}

void print_export_all_declaration(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  EnterNode entry(ctx, node, flags, false);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  w.writeToken("export");
  if (fields::export_all_declaration::type_only.get(n)) w.writeToken(" type");
  w.writeToken(" *");
  NodeIndex exported = fields::export_all_declaration::exported_name.get(n);
  if (exported != node_none) {
    w.writeToken(" as ");
    printNode(ctx, exported, 0);
  }
  w.writeToken(" from ");
  printNode(ctx, fields::export_all_declaration::source.get(n), 0);
  emitImportAttributes(ctx, fields::export_all_declaration::attributes.get(n));
  endStatement(ctx);
}

void print_import_expression(PrintContext& ctx, NodeIndex node, PrintFlags flags) {
  // new (import("m"))(): never a bare callee of `new`.
  EnterNode entry(ctx, node, flags, levelOf(flags) > level_member || (flags & new_callee) != 0);
  if (!entry) return;
  const Node& n = ctx.node(node);
  OutputWriter& w = ctx.w;
  w.writeToken("import");
  if (fields::import_expression::has_phase.get(n)) {
    w.writeByte('.');
    w.writeToken(phaseWord(fields::import_expression::phase.get(n)));
  }
  w.writeByte('(');
  printNode(ctx, fields::import_expression::source.get(n), level_assignment);
  NodeIndex options = fields::import_expression::options.get(n);
  if (options != node_none) {
    w.writeByte(',');
    w.prettySpace();
    printNode(ctx, options, level_assignment);
  }
  w.writeByte(')');
}

}  // namespace zelk
