// Typed reading of pnpm-workspace.yaml into PnpmWorkspace: one document, a
// mapping with a `packages` sequence; other keys are ignored.
#include "manifest.h"
#include "yaml_value.h"

namespace belvik {

namespace {

std::string at(std::string message, const YamlNode& n) {
  return message + " at line " + std::to_string(n.line()) + " column " + std::to_string(n.column());
}

// How an "invalid type" error names a node it found.
std::string describe(const YamlNode& n) {
  switch (n.kind()) {
    case YamlNode::Kind::sequence:
      return "sequence";
    case YamlNode::Kind::mapping:
      return "map";
    case YamlNode::Kind::scalar:
      break;
  }
  if (n.is_null()) return "unit value";
  return "string " + belvik::quoted(n.value());
}

}  // namespace

Result<PnpmWorkspace> parse_pnpm_workspace(std::string_view text) {
  auto root = parse_yaml_document(text);
  if (!root) return tl::unexpected(root.error());
  if (!root->is_mapping())
    return fail(at("invalid type: " + describe(*root) + ", expected struct PnpmWorkspace", *root));
  const YamlNode* packages = nullptr;
  for (const YamlEntry& e : root->entries()) {
    if (!e.key.is_scalar() || e.key.value() != "packages") continue;
    if (packages) return fail(at("duplicate field `packages`", e.key));
    packages = &e.value;
  }
  if (!packages) return fail(at("missing field `packages`", *root));
  if (!packages->is_sequence()) {
    return fail(at("invalid type: " + describe(*packages) + ", expected a sequence", *packages));
  }
  PnpmWorkspace workspace;
  for (const YamlNode& item : packages->items()) {
    // Any scalar is a pattern by its text, a bare number included.
    if (!item.is_scalar()) return fail(at("invalid type: " + describe(item) + ", expected a string", item));
    workspace.packages.push_back(item.value());
  }
  return workspace;
}

}  // namespace belvik
