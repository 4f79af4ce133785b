// The records belvik reads from a monorepo's manifests: every package.json
// becomes a PackageInner, pnpm-workspace.yaml a PnpmWorkspace, the object
// under the key "belvik" a Config. Reading is strict about the types of the
// keys it knows and skips every other key. The records are read-only after
// reading; fixes edit the order-keeping JSON value instead (rewrite.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "file_io.h"

namespace belvik {

/// The automatic choice of the multiple-dependency-versions fix.
enum class SelectMode : uint8_t { highest, lowest };

/// "highest" or "lowest".
std::string_view to_string(SelectMode mode);

/// One entry of a dependency field: name and version text.
struct DependencyEntry {
  std::string name;
  std::string version;
  friend bool operator==(const DependencyEntry&, const DependencyEntry&) = default;
};

/// A dependency field in manifest order. A name given twice keeps the
/// position of its first occurrence and the version of its last.
using DependencyMap = std::vector<DependencyEntry>;

/// The version text of `name`, or null.
const std::string* find_dependency(const DependencyMap& map, std::string_view name);

/// The root's workspace patterns: a plain array, or the object form
/// `{"packages": [...]}` (whose other keys are ignored).
struct Workspaces {
  enum class Form : uint8_t { array, yarn };
  Form form = Form::array;
  std::vector<std::string> packages;
  friend bool operator==(const Workspaces&, const Workspaces&) = default;
};

/// One entry of devEngines.packageManager.
struct DevEngineDependency {
  std::string name;
  friend bool operator==(const DevEngineDependency&, const DevEngineDependency&) = default;
};

/// devEngines.packageManager: one entry, or an array of entries (possibly
/// empty).
struct DevEngineField {
  enum class Form : uint8_t { single, multiple };
  Form form = Form::single;
  std::vector<DevEngineDependency> dependencies;
  friend bool operator==(const DevEngineField&, const DevEngineField&) = default;
};

struct DevEngines {
  /// Absent when the key is missing or null: no package manager declared.
  std::optional<DevEngineField> package_manager;
  friend bool operator==(const DevEngines&, const DevEngines&) = default;
};

/// The object under the key "belvik"; every key has a default.
struct Config {
  bool fix = false;
  std::optional<SelectMode> select;
  bool no_install = false;
  bool fail_on_warnings = false;
  std::vector<std::string> ignore_dependency;
  std::vector<std::string> ignore_package;
  std::vector<std::string> ignore_rule;
  friend bool operator==(const Config&, const Config&) = default;
};

/// The keys of one package.json that belvik reads; each is absent when the
/// key is missing or null.
struct PackageInner {
  std::optional<std::string> name;
  std::optional<bool> is_private;  // the key "private"
  std::optional<Workspaces> workspaces;
  std::optional<std::string> package_manager;
  std::optional<DevEngines> dev_engines;
  std::optional<DependencyMap> dependencies;
  std::optional<DependencyMap> dev_dependencies;
  std::optional<DependencyMap> peer_dependencies;
  std::optional<DependencyMap> optional_dependencies;
  std::optional<Config> belvik;
  friend bool operator==(const PackageInner&, const PackageInner&) = default;
};

/// One loaded package: its directory, exactly as it was reached (the root
/// as named on the command line), and its manifest.
struct Package {
  std::filesystem::path path;
  PackageInner inner;
  /// The manifest as it was read: a fix that rests on it checks it is
  /// still so.
  FileStamp read_as;
};

/// The one document of pnpm-workspace.yaml.
struct PnpmWorkspace {
  std::vector<std::string> packages;
  friend bool operator==(const PnpmWorkspace&, const PnpmWorkspace&) = default;
};

/// The four dependency fields, in their fixed order.
enum class DependencyKind : uint8_t { dependencies, dev_dependencies, peer_dependencies, optional_dependencies };

inline constexpr std::array<DependencyKind, 4> kDependencyKinds = {
    DependencyKind::dependencies, DependencyKind::dev_dependencies, DependencyKind::peer_dependencies,
    DependencyKind::optional_dependencies};

/// The field's key: "dependencies", "devDependencies", "peerDependencies",
/// "optionalDependencies".
std::string_view to_string(DependencyKind kind);

/// The package's field of that kind, or null when it is absent.
const DependencyMap* dependency_map(const PackageInner& package, DependencyKind kind);

/// Reads the text of a package.json. Errors are the JSON reader's, ending
/// with " at line L column C": "invalid type: string \"true\", expected a
/// boolean", "duplicate field `dependencies`", "missing field `packages`",
/// "data did not match any variant of untagged enum Workspaces", "unknown
/// variant `X`, expected `highest` or `lowest`", ...
Result<PackageInner> parse_package_json(std::string_view text);

/// Reads the text of pnpm-workspace.yaml: exactly one YAML document, a
/// mapping with a `packages` sequence (scalars are taken as their text).
Result<PnpmWorkspace> parse_pnpm_workspace(std::string_view text);

}  // namespace belvik
