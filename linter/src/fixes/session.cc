// Staged fixes and the two-step commit.
#include "fixes/session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "fixes/target.h"
#include "paths.h"

namespace belvik {

namespace fs = std::filesystem;

struct FixSession::Entry {
  enum class Kind { unread, manifest, yaml, created };
  std::string shown;   // the path as the pass named it first
  fs::path directory;  // below the root, symbolic links resolved
  dev_t device = 0;    // of the directory, when it was checked
  ino_t inode = 0;
  std::string name;
  bool exists = false;
  struct stat original {};
  std::string not_writable;  // why it cannot be written, or empty
  Kind kind = Kind::unread;
  std::optional<ManifestDocument> manifest;
  std::optional<YamlNode> yaml;
  std::string text;  // a created file
  bool changed = false;
};

FixSession::FixSession(FixSession&&) noexcept = default;
FixSession& FixSession::operator=(FixSession&&) noexcept = default;
FixSession::~FixSession() = default;

namespace {

// Why a fix may not write an existing file or create one in its directory:
// a file without any write permission bit is read-only by its author's
// choice, for every user, the superuser included; otherwise the system's
// own answer for the running user.
std::string unwritable_reason(int dir, const std::string& name, const struct stat* existing, const std::string& shown) {
  if (existing != nullptr) {
    if ((existing->st_mode & 0222) == 0) return shown + " is read-only";
    if (::faccessat(dir, name.c_str(), W_OK, AT_EACCESS) != 0) return shown + " is not writable";
  }
  // The new text goes to a file beside it first.
  if (::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    const fs::path parent = fs::path(shown).parent_path();
    return (parent.empty() ? std::string(".") : parent.native()) + " is not writable";
  }
  return {};
}

constexpr const char* kReplaced = "its directory was replaced while belvik ran";

tl::unexpected<Error> changed_meanwhile(const std::string& shown) {
  return fail("Refusing to write " + belvik::quoted(shown) + ": " + kReplaced);
}

std::string quoted_list(const std::vector<std::string>& paths) {
  if (paths.empty()) return "none";
  std::string out;
  for (const std::string& path : paths) {
    if (!out.empty()) out += ", ";
    out += belvik::quoted(path);
  }
  return out;
}

}  // namespace

Result<FixSession> FixSession::open(const fs::path& root) {
  FixSession session;
  session.root_ = root;
  std::error_code ec;
  const fs::path resolved = fs::canonical(root, ec);
  if (ec) return fail(os_error_text(ec.value()));
  session.root_fd_ = FileDescriptor(::open(resolved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!session.root_fd_.valid()) return fail(os_error_text(errno));
  return session;
}

Result<FixSession::Entry*> FixSession::entry(const fs::path& file) {
  // A path is checked once per pass: later fixes that name it reach the
  // directory opened then, whatever the path leads to by now.
  if (auto it = by_path_.find(file.native()); it != by_path_.end()) return it->second;
  auto target = fix_target(root_, file);
  if (!target) return tl::unexpected(target.error());
  const std::string key = (target->directory / target->name).native();
  if (auto it = by_target_.find(key); it != by_target_.end()) {
    by_path_.emplace(file.native(), it->second);
    return it->second;
  }

  auto e = std::make_unique<Entry>();
  e->shown = path_text(file);
  e->directory = target->directory;
  e->name = target->name;
  int error = 0;
  auto dir = open_directory_beneath(root_fd_.get(), target->directory, error);
  if (!dir) {
    if (error == ELOOP || error == ENOTDIR) return changed_meanwhile(e->shown);
    return tl::unexpected(dir.error());
  }
  struct stat st;
  if (::fstat(dir->get(), &st) != 0) return fail(os_error_text(errno));
  e->device = st.st_dev;
  e->inode = st.st_ino;
  if (::fstatat(dir->get(), e->name.c_str(), &e->original, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(e->original.st_mode)) return changed_meanwhile(e->shown);
    e->exists = true;
  } else if (errno != ENOENT) {
    return fail(os_error_text(errno));
  }
  e->not_writable = unwritable_reason(dir->get(), e->name, e->exists ? &e->original : nullptr, e->shown);
  Entry* raw = e.get();
  entries_.push_back(std::move(e));
  by_target_.emplace(key, raw);
  by_path_.emplace(file.native(), raw);
  return raw;
}

Result<FileDescriptor> FixSession::open_directory(const Entry& e) const {
  int error = 0;
  auto dir = open_directory_beneath(root_fd_.get(), e.directory, error);
  if (!dir) {
    if (error == ELOOP || error == ENOTDIR || error == ENOENT) return fail(kReplaced);
    return tl::unexpected(dir.error());
  }
  struct stat st;
  if (::fstat(dir->get(), &st) != 0) return fail(os_error_text(errno));
  if (st.st_dev != e.device || st.st_ino != e.inode) return fail(kReplaced);
  return dir;
}

Result<std::string> FixSession::read_existing(const Entry& e) const {
  if (!e.exists) return fail(os_error_text(ENOENT));
  auto dir = open_directory(e);
  if (!dir) return tl::unexpected(dir.error());
  return read_text_file_at(dir->get(), e.name);
}

Status FixSession::load_manifest(Entry& e) {
  switch (e.kind) {
    case Entry::Kind::manifest:
      return {};
    case Entry::Kind::created: {
      // Created earlier in this pass: its text is ours.
      auto document = parse_manifest(e.text);
      if (!document) return tl::unexpected(document.error());
      e.manifest = std::move(*document);
      e.kind = Entry::Kind::manifest;
      return {};
    }
    case Entry::Kind::yaml:
      return fail(belvik::quoted(e.shown) + " is not a manifest");
    case Entry::Kind::unread:
      break;
  }
  auto text = read_existing(e);
  if (!text) return tl::unexpected(text.error());
  auto document = parse_manifest(*text);
  if (!document) return tl::unexpected(document.error());
  e.manifest = std::move(*document);
  e.kind = Entry::Kind::manifest;
  return {};
}

Result<FixSession::Staged> FixSession::edit_manifests(const std::vector<fs::path>& files,
                                                      const std::function<bool(JsonValue&)>& edit) {
  std::vector<Entry*> targets;
  for (const fs::path& file : files) {
    auto e = entry(file);
    if (!e) return tl::unexpected(e.error());
    targets.push_back(*e);
  }
  for (const Entry* e : targets)
    if (!e->not_writable.empty()) return Staged{false, e->not_writable};
  for (Entry* e : targets)
    if (Status loaded = load_manifest(*e); !loaded) return tl::unexpected(loaded.error());
  Staged staged;
  for (Entry* e : targets)
    if (edit(e->manifest->value)) e->changed = staged.changed = true;
  return staged;
}

Result<FixSession::Staged> FixSession::edit_yaml(const fs::path& file, const std::function<bool(YamlNode&)>& edit) {
  auto found = entry(file);
  if (!found) return tl::unexpected(found.error());
  Entry& e = **found;
  if (!e.not_writable.empty()) return Staged{false, e.not_writable};
  if (e.kind != Entry::Kind::yaml) {
    if (e.kind != Entry::Kind::unread) return fail(belvik::quoted(e.shown) + " is not a YAML file");
    auto text = read_existing(e);
    if (!text) return tl::unexpected(text.error());
    auto document = parse_yaml_document(*text);
    if (!document) return tl::unexpected(document.error());
    e.yaml = std::move(*document);
    e.kind = Entry::Kind::yaml;
  }
  Staged staged;
  if (edit(*e.yaml)) e.changed = staged.changed = true;
  return staged;
}

Result<FixSession::Staged> FixSession::create_file(const fs::path& file, std::string text) {
  auto found = entry(file);
  if (!found) return tl::unexpected(found.error());
  Entry& e = **found;
  // Never overwritten: a file that is there already counts only when it
  // says the same.
  if (e.kind == Entry::Kind::created) return Staged{e.text == text, {}};
  if (e.kind != Entry::Kind::unread) return Staged{};
  if (e.exists) {
    auto existing = read_existing(e);
    return Staged{existing && *existing == text, {}};
  }
  if (!e.not_writable.empty()) return Staged{false, e.not_writable};
  e.kind = Entry::Kind::created;
  e.text = std::move(text);
  e.changed = true;
  return Staged{true, {}};
}

Result<std::string> FixSession::why_not_writable(const std::vector<fs::path>& files) {
  for (const fs::path& file : files) {
    auto e = entry(file);
    if (!e) return tl::unexpected(e.error());
    if (!(*e)->not_writable.empty()) return (*e)->not_writable;
  }
  return std::string();
}

Status FixSession::commit() {
  std::vector<Entry*> pending;
  std::vector<std::string> texts;
  for (const auto& e : entries_) {
    if (!e->changed) continue;
    switch (e->kind) {
      case Entry::Kind::manifest:
        texts.push_back(render_manifest(*e->manifest));
        break;
      case Entry::Kind::yaml: {
        auto emitted = emit_yaml(*e->yaml);
        if (!emitted) return tl::unexpected(emitted.error());
        texts.push_back(std::move(*emitted));
        break;
      }
      case Entry::Kind::created:
        texts.push_back(e->text);
        break;
      case Entry::Kind::unread:
        continue;
    }
    pending.push_back(e.get());
  }

  const auto failure = [&](size_t failed, const Error& error, size_t written) {
    std::vector<std::string> done, not_done;
    for (size_t i = 0; i < pending.size(); ++i) (i < written ? done : not_done).push_back(pending[i]->shown);
    return fail("Could not write " + belvik::quoted(pending[failed]->shown) + ": " + error.message +
                "; written: " + quoted_list(done) + "; not written: " + quoted_list(not_done));
  };
  // Temporary files of the entries from `first` on that will not be put in
  // place; one whose directory cannot be reached stays where it is.
  std::vector<std::string> temporaries;
  const auto discard_from = [&](size_t first) {
    for (size_t i = first; i < temporaries.size(); ++i)
      if (auto dir = open_directory(*pending[i])) ::unlinkat(dir->get(), temporaries[i].c_str(), 0);
  };

  // Every new text is on the disk before the first file is replaced.
  for (size_t i = 0; i < pending.size(); ++i) {
    const Entry& e = *pending[i];
    auto dir = open_directory(e);
    auto temporary = dir ? write_temporary_file(dir->get(), e.name, texts[i], e.exists ? &e.original : nullptr)
                         : Result<std::string>(tl::unexpected(dir.error()));
    if (!temporary) {
      discard_from(0);
      return failure(i, temporary.error(), 0);
    }
    temporaries.push_back(std::move(*temporary));
  }
  for (size_t i = 0; i < pending.size(); ++i) {
    auto dir = open_directory(*pending[i]);
    const Status placed = dir ? put_in_place(dir->get(), temporaries[i], pending[i]->name, pending[i]->exists)
                              : Status(tl::unexpected(dir.error()));
    if (!placed) {
      discard_from(i + (dir ? 1 : 0));
      return failure(i, placed.error(), i);
    }
  }
  return {};
}

}  // namespace belvik
