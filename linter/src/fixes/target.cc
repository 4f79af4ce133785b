// The monorepo-root check of every write a fix makes.
#include "fixes/target.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

namespace belvik {
namespace {

namespace fs = std::filesystem;

// The file a write to `path` really replaces: symbolic links in the last
// component are followed, then the directories are resolved as far as they
// exist.
Result<fs::path> resolved_target(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      std::error_code ec;
      fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
      if (ec) return fail(os_error_text(ec.value()));
      return resolved;
    }
    std::error_code ec;
    fs::path link = fs::read_symlink(path, ec);
    if (ec) return fail(os_error_text(ec.value()));
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return fail(os_error_text(ELOOP));
}

// `inner` relative to `outer` when it lies within it.
std::optional<fs::path> relative_within(const fs::path& inner, const fs::path& outer) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    // A trailing empty component ("/a/b/") says nothing more.
    if (o->empty() && std::next(o) == outer.end()) break;
    if (i == inner.end() || *i != *o) return std::nullopt;
  }
  fs::path rest;
  for (; i != inner.end(); ++i) rest /= *i;
  return rest;
}

}  // namespace

Result<FixTarget> fix_target(const fs::path& root, const fs::path& file) {
  std::error_code ec;
  const fs::path resolved_root = fs::canonical(root, ec);
  if (ec) return fail(os_error_text(ec.value()));
  return fix_target(root, resolved_root, file);
}

Result<FixTarget> fix_target(const fs::path& root, const fs::path& resolved_root, const fs::path& file) {
  auto resolved = resolved_target(file);
  if (!resolved) return tl::unexpected(resolved.error());
  // The paths as the pass knows them, so the user recognises them; a
  // symbolic link can make an inner-looking path lead outside.
  const std::optional<fs::path> inside = relative_within(*resolved, resolved_root);
  if (!inside || inside->empty())
    return fail("Refusing to write " + belvik::quoted(file.native()) + ", which leads outside the monorepo root " +
                belvik::quoted(root.native()));
  return FixTarget{inside->parent_path(), inside->filename().native()};
}

}  // namespace belvik
