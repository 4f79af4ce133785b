// Workspace collection. Patterns expand in two phases: the first replaces
// one inner "/*/" by every subdirectory (or "/**/" by every directory at any
// depth), the second lists the directory of a trailing "*" (every directory
// at any depth for a trailing "/**") or takes a literal path. Negated
// patterns only filter what the listings of the second phase yield. A
// pattern with glob syntax these phases do not expand is left alone: it
// neither matches nor counts as matching nothing.
#include "collect.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

#include "file_io.h"
#include "paths.h"
#include "rules/rules.h"
#include "utf8.h"

namespace fs = std::filesystem;

namespace belvik {
namespace {

bool ends_with(std::string_view s, char c) { return !s.empty() && s.back() == c; }

std::string_view trim_trailing(std::string_view s, char c) {
  while (ends_with(s, c)) s.remove_suffix(1);
  return s;
}

// `text` less the root's text and one "/" at its start, when it has them.
std::string strip_root(const std::string& text, const std::string& root_text) {
  std::string prefix = root_text;
  if (!ends_with(prefix, '/')) prefix += '/';
  if (text.starts_with(prefix)) return text.substr(prefix.size());
  return text;
}

// An entry of a listing is excluded when an exclusion is its prefix and what
// follows the prefix stays within the same directory: "!packages/legacy"
// excludes packages/legacy and packages/legacy-tools.
bool is_excluded(const std::string& text, const std::vector<std::string>& exclusions) {
  for (const std::string& exclusion : exclusions)
    if (text.starts_with(exclusion) && text.find('/', exclusion.size()) == std::string::npos) return true;
  return false;
}

// `dir` joined with a relative `name` as `dir / name` joins them: a "/"
// between them unless `dir` is empty or already ends with one.
std::string join_text(const std::string& dir, std::string_view name) {
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  out = dir;
  if (!out.empty() && !ends_with(out, '/')) out += '/';
  out += name;
  return out;
}

// The entries of one listing, in listing order, as the paths the listing
// yields ("." and ".." left out), with what the listing says of their type.
struct Listed {
  std::string path;
  unsigned char type;  // a DT_ value; DT_UNKNOWN when the file system does not say
};

struct Listing {
  bool opened = false;
  int error = 0;  // why it could not be opened, or a failure while reading it
  std::vector<Listed> entries;
};

Listing list_directory(const std::string& dir) {
  Listing listing;
  // opendir("") fails, as listing an empty path must.
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) {
    listing.error = dir.empty() ? ENOENT : errno;
    return listing;
  }
  listing.opened = true;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) {
      listing.error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    listing.entries.push_back(Listed{join_text(dir, name), entry->d_type});
  }
  ::closedir(stream);
  return listing;
}

// Whether a listed entry is itself a directory: a symbolic link is not,
// even to one. 0, or the error's number when its type cannot be read.
int is_listed_directory(const Listed& entry, bool& is_dir) {
  if (entry.type != DT_UNKNOWN) {
    is_dir = entry.type == DT_DIR;
    return 0;
  }
  struct stat st;
  if (::lstat(entry.path.c_str(), &st) != 0) return errno;
  is_dir = S_ISDIR(st.st_mode);
  return 0;
}

// A path that is not there, as opposed to one that cannot be read.
bool is_not_found(int error) { return error == ENOENT || error == ENOTDIR; }

Fatal cannot_list(const std::string& dir, int error) {
  return Fatal{"Failed to collect packages", "Cannot list " + belvik::quoted(dir) + ": " + os_error_text(error)};
}

// Whether `dir` names a directory (symbolic links followed): an error other
// than "not found" is the caller's to report.
int directory_status(const std::string& dir, bool& is_dir) {
  struct stat st;
  is_dir = false;
  if (dir.empty()) return 0;
  if (::stat(dir.c_str(), &st) != 0) return is_not_found(errno) ? 0 : errno;
  is_dir = S_ISDIR(st.st_mode);
  return 0;
}

// Glob syntax that the two phases do not expand: a "*" elsewhere than they
// look for one, "?", classes, braces and extended globs.
bool has_glob_syntax(std::string_view text) {
  if (text.find_first_of("*?[]{}") != std::string_view::npos) return true;
  for (std::string_view ext : {"+(", "@(", "!("})
    if (text.find(ext) != std::string_view::npos) return true;
  return false;
}

// Where the first phase splits a pattern: the first "/*/", else the first
// "/**/"; npos when it has neither.
struct Split {
  size_t at = std::string::npos;
  size_t width = 0;
  bool globstar = false;
};

Split inner_wildcard(std::string_view pattern) {
  if (size_t at = pattern.find("/*/"); at != std::string_view::npos) return {at, 3, false};
  if (size_t at = pattern.find("/**/"); at != std::string_view::npos) return {at, 4, true};
  return {};
}

// A second-phase pattern whose last part is "**": every directory beneath.
bool ends_with_globstar(std::string_view pattern) { return pattern == "**" || pattern.ends_with("/**"); }

// Whether the two phases would take part of `pattern` literally although it
// is glob syntax: "packages/{a,b}", "packages/[ab]*", "*/x", "a/*/b/*/c".
bool is_unexpanded_glob(std::string_view pattern) {
  const Split split = inner_wildcard(pattern);
  std::string_view tail = pattern;
  if (split.at != std::string_view::npos) {
    if (has_glob_syntax(pattern.substr(0, split.at))) return true;
    tail = pattern.substr(split.at + split.width);
  }
  if (!tail.ends_with('*')) return has_glob_syntax(tail);
  if (ends_with_globstar(tail)) tail.remove_suffix(2);
  while (tail.ends_with('*')) tail.remove_suffix(1);
  return has_glob_syntax(tail);
}

using Visit = std::function<std::optional<Fatal>(std::string)>;

// Every directory beneath the directory whose `listing` is given, depth
// first in listing order: never through a symbolic link, never into a
// hidden directory or node_modules.
std::optional<Fatal> walk_directories(Listing listing, const Visit& visit) {
  struct Frame {
    Listing listing;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  stack.push_back({std::move(listing)});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.listing.entries.size()) {
      stack.pop_back();
      continue;
    }
    Listed& entry = top.listing.entries[top.next++];
    bool is_dir = false;
    if (const int error = is_listed_directory(entry, is_dir); error != 0) {
      if (is_not_found(error)) continue;  // gone meanwhile
      return cannot_list(entry.path, error);
    }
    const std::string_view name = std::string_view(entry.path).substr(entry.path.rfind('/') + 1);
    if (!is_dir || name.starts_with('.') || name == "node_modules") continue;
    std::string path = std::move(entry.path);
    Listing inner = list_directory(path);
    if (!inner.opened && is_not_found(inner.error)) continue;
    if (!inner.opened || inner.error != 0) return cannot_list(path, inner.error);
    if (auto fatal = visit(path)) return fatal;
    stack.push_back({std::move(inner)});
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> positive_patterns(const std::vector<std::string>& patterns, const fs::path& root,
                                           std::vector<std::string>& exclusions) {
  std::vector<std::string> positive;
  for (const std::string& pattern : patterns) {
    if (!pattern.starts_with('!')) {
      positive.push_back(pattern);
      continue;
    }
    std::string_view rest = pattern;
    while (rest.starts_with('!')) rest.remove_prefix(1);
    if (ends_with(pattern, '*')) rest = trim_trailing(trim_trailing(rest, '*'), '/');
    exclusions.push_back(path_text(root / fs::path(std::string(rest))));
  }
  return positive;
}

std::optional<Fatal> expand_patterns(const fs::path& root, const std::vector<std::string>& patterns,
                                     std::vector<std::string>& unmatched,
                                     const std::function<std::optional<Fatal>(Match)>& on_match) {
  const std::string root_text = path_text(root);
  std::vector<std::string> exclusions;
  const std::vector<std::string> positive = positive_patterns(patterns, root, exclusions);

  // A pattern reached through "**" names folders and packages alike: what
  // it does not find is no news.
  struct Expanded {
    std::string pattern;
    bool globstar;
  };

  // First phase: one inner wildcard becomes each subdirectory.
  std::vector<Expanded> expanded;
  for (const std::string& pattern : positive) {
    if (is_unexpanded_glob(pattern)) continue;
    const Split split = inner_wildcard(pattern);
    if (split.at == std::string::npos) {
      expanded.push_back({pattern, false});
      continue;
    }
    const std::string head = pattern.substr(0, split.at);
    const std::string tail = pattern.substr(split.at + split.width);
    const std::string dir = (root / head).native();
    Listing listing = list_directory(dir);
    if (!listing.opened && is_not_found(listing.error)) {
      unmatched.push_back(pattern);
      continue;
    }
    if (!listing.opened || listing.error != 0) return cannot_list(dir, listing.error);
    const auto add = [&](const std::string& path) -> std::optional<Fatal> {
      expanded.push_back({strip_root(lossy_utf8(path), root_text) + "/" + tail, split.globstar});
      return std::nullopt;
    };
    if (split.globstar) {
      // "**" is any depth, none included.
      add(dir);
      if (auto fatal = walk_directories(std::move(listing), add)) return fatal;
      continue;
    }
    for (const Listed& entry : listing.entries) {
      bool is_dir = false;  // symbolic links followed
      if (const int error = directory_status(entry.path, is_dir); error != 0) return cannot_list(entry.path, error);
      if (is_dir) add(entry.path);
    }
  }

  // Second phase: trailing wildcards list a directory, the rest are literal.
  for (const auto& [pattern, globstar] : expanded) {
    if (!ends_with(pattern, '*')) {
      const fs::path dir = root / pattern;
      bool is_dir = false;
      if (const int error = directory_status(dir.native(), is_dir); error != 0) return cannot_list(dir.native(), error);
      if (is_dir) {
        if (auto fatal = on_match({dir, globstar})) return fatal;
      } else if (!globstar) {
        unmatched.push_back(pattern);
      }
      continue;
    }
    const bool walk = ends_with_globstar(pattern);
    const std::string_view prefix = trim_trailing(pattern, '*');
    fs::path dir;
    std::string name_prefix;
    if (walk || ends_with(prefix, '/')) {
      dir = root / std::string(trim_trailing(prefix, '/'));
    } else {
      const size_t slash = prefix.rfind('/');
      dir = slash == std::string_view::npos ? root : root / std::string(prefix.substr(0, slash));
      name_prefix = std::string(slash == std::string_view::npos ? prefix : prefix.substr(slash + 1));
    }
    // All entries are gathered before any is collected.
    Listing listing = list_directory(dir.native());
    if (!listing.opened && is_not_found(listing.error)) {
      if (!globstar) unmatched.push_back(pattern);
      continue;
    }
    if (!listing.opened || listing.error != 0) return cannot_list(dir.native(), listing.error);
    const auto collect = [&](std::string path, bool under_globstar) -> std::optional<Fatal> {
      if (!exclusions.empty() && is_excluded(lossy_utf8(path), exclusions)) return std::nullopt;
      return on_match({fs::path(std::move(path)), under_globstar});
    };
    if (walk) {
      // The directory itself too, unless it is the root.
      if (pattern != "**")
        if (auto fatal = collect(dir.native(), true)) return fatal;
      const auto visit = [&](std::string path) { return collect(std::move(path), true); };
      if (auto fatal = walk_directories(std::move(listing), visit)) return fatal;
      continue;
    }
    const size_t name_start = dir.native().size() + (dir.empty() || ends_with(dir.native(), '/') ? 0 : 1);
    for (Listed& entry : listing.entries) {
      bool is_dir = false;
      if (const int error = is_listed_directory(entry, is_dir); error != 0) return cannot_list(entry.path, error);
      if (!is_dir) continue;
      if (!name_prefix.empty() && !lossy_utf8(std::string_view(entry.path).substr(name_start)).starts_with(name_prefix))
        continue;
      if (auto fatal = collect(std::move(entry.path), globstar)) return fatal;
    }
  }
  return std::nullopt;
}

namespace {

// The manifest's text when `dir`/package.json is a regular file that can be
// read: one open, one fstat and the reads. Null for anything else; the
// caller then finds out why and words it.
std::optional<Result<std::string>> read_manifest_fast(const std::string& manifest, struct stat& st) {
  // Non-blocking, so that a FIFO of that name cannot hang the open.
  const int fd = ::open(manifest.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  // One spare byte lets the read that finds the end of the file fit.
  std::string text(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t size = 0;
  for (;;) {
    if (size == text.size()) text.resize(text.size() + 4096);  // the file grew
    const ssize_t n = ::read(fd, text.data() + size, text.size() - size);
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return Result<std::string>(fail(os_error_text(error)));
    }
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(size);
  if (Status utf8 = require_utf8(text); !utf8) return Result<std::string>(tl::unexpected(utf8.error()));
  return Result<std::string>(std::move(text));
}

}  // namespace

tl::expected<Package, LoadError> load_package(fs::path dir) {
  const auto failure = [](LoadError::Kind kind, std::string message) {
    return tl::unexpected<LoadError>(LoadError{kind, std::move(message)});
  };
  // An empty path is no directory, whatever the working directory holds.
  std::optional<Result<std::string>> text;
  struct stat read_as {};
  if (!dir.empty()) text = read_manifest_fast(join_text(dir.native(), "package.json"), read_as);
  if (!text) {
    // Only what is not there is missing; what cannot be looked at is an
    // error of its own.
    const auto unreadable = [&](const std::string& path, int error) {
      return failure(LoadError::Kind::unreadable, "Cannot read " + belvik::quoted(path) + ": " + os_error_text(error));
    };
    bool is_dir = false;
    if (const int error = directory_status(dir.native(), is_dir); error != 0) return unreadable(dir.native(), error);
    if (!is_dir)
      return failure(LoadError::Kind::not_a_directory, "Path " + belvik::quoted(dir.native()) + " is not a directory");
    const std::string manifest = join_text(dir.native(), "package.json");
    struct stat st;
    const int error = ::stat(manifest.c_str(), &st) == 0 ? 0 : errno;
    if (error != 0 && !is_not_found(error)) return unreadable(manifest, error);
    if (error != 0 || !S_ISREG(st.st_mode))
      return failure(LoadError::Kind::manifest_missing, "`package.json` not found in " + belvik::quoted(dir.native()));
    text = read_text_file(manifest, &read_as);
  }
  if (!*text)
    return failure(
        LoadError::Kind::unreadable,
        "Cannot read " + belvik::quoted(join_text(dir.native(), "package.json")) + ": " + text->error().message);
  Result<PackageInner> inner = parse_package_json(**text);
  if (!inner)
    return failure(LoadError::Kind::invalid, "Error while parsing " +
                                                 belvik::quoted(join_text(dir.native(), "package.json")) + ": " +
                                                 inner.error().message);
  return Package{std::move(dir), std::move(*inner), FileStamp::of(read_as)};
}

namespace {

// Manifests are independent and reading them is most of a pass, so a large
// workspace loads them on several threads. Below this many manifests per
// thread, starting one costs more than it saves.
constexpr size_t kManifestsPerThread = 500;
constexpr size_t kChunk = 16;  // manifests a thread takes at a time

// Loads the package of each directory not marked `skip` into `slots[i]`, or
// its failure into `failures[i]`. Only the slots are written, each by one
// thread, so the results keep the order of `dirs`.
void load_all(const std::vector<fs::path>& dirs, const std::vector<bool>& skip, std::deque<Package>& slots,
              size_t first_slot, std::vector<std::unique_ptr<LoadError>>& failures) {
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (;;) {
      const size_t begin = next.fetch_add(kChunk, std::memory_order_relaxed);
      if (begin >= dirs.size()) return;
      for (size_t i = begin; i < std::min(dirs.size(), begin + kChunk); ++i) {
        if (skip[i]) continue;
        auto package = load_package(dirs[i]);
        if (package)
          slots[first_slot + i] = std::move(*package);
        else
          failures[i] = std::make_unique<LoadError>(std::move(package.error()));
      }
    }
  };
  const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
  const size_t helpers = std::min(hardware, dirs.size() / kManifestsPerThread + 1) - 1;
  std::vector<std::thread> threads;
  for (size_t t = 0; t < helpers; ++t) {
    // Without another thread the work is simply done on this one.
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

std::optional<Fatal> collect_packages(const fs::path& root, const std::vector<std::string>& patterns, bool from_yaml,
                                      Collected& collected) {
  // The matched directories in order; expansion does not depend on what
  // loading finds, so it runs first, and its own failure, if any, comes
  // after every directory it matched.
  std::vector<std::string> unmatched;
  std::vector<fs::path> dirs;
  std::vector<bool> hidden;
  std::vector<bool> folders_too;  // reached through "**"
  const std::optional<Fatal> expansion_fatal =
      expand_patterns(root, patterns, unmatched, [&](Match match) -> std::optional<Fatal> {
        hidden.push_back(is_hidden_directory(match.dir));
        folders_too.push_back(match.under_globstar);
        dirs.push_back(std::move(match.dir));
        return std::nullopt;
      });

  std::deque<Package>& packages = collected.packages;
  const size_t first = packages.size();
  packages.resize(first + dirs.size());
  std::vector<std::unique_ptr<LoadError>> failures(dirs.size());
  load_all(dirs, hidden, packages, first, failures);

  // Then each directory in order, as if it had been loaded when matched.
  size_t kept = first;
  for (size_t i = 0; i < dirs.size(); ++i) {
    if (hidden[i]) continue;
    if (failures[i] == nullptr) {
      if (kept != first + i) packages[kept] = std::move(packages[first + i]);
      ++kept;
    } else if (failures[i]->kind == LoadError::Kind::manifest_missing) {
      // A directory holding a manifest is not empty, so only a directory
      // without one is listed: an empty one is passed over in silence, and
      // so is a folder that "**" went through.
      if (!folders_too[i] && !is_empty_directory(dirs[i]))
        collected.issues.push_back(make_packages_without_package_json(path_text(dirs[i])));
    } else {
      packages.resize(kept);
      return Fatal{"Failed to collect package", std::move(failures[i]->message)};
    }
  }
  packages.resize(kept);
  if (expansion_fatal) return expansion_fatal;
  if (!unmatched.empty())
    collected.issues.push_back(make_non_existant_packages(patterns, std::move(unmatched), from_yaml));
  return std::nullopt;
}

bool is_hidden_directory(const fs::path& dir) {
  // The last real component: "a/b/" and "a/b/." name b.
  std::string_view text = dir.native();
  for (;;) {
    if (ends_with(text, '/') && text.size() > 1) {
      text.remove_suffix(1);
    } else if (text.ends_with("/.")) {
      text.remove_suffix(2);
    } else {
      break;
    }
  }
  const size_t slash = text.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
  return name != "." && name != ".." && name.starts_with('.') && is_valid_utf8(name);
}

bool is_empty_directory(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  return !ec && it == fs::directory_iterator();
}

}  // namespace belvik
