// Staged fixes and the two-step commit.
#include "fixes/session.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "fixes/target.h"
#include "paths.h"
#include "prompt.h"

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
  std::string as_read;  // the file's bytes when the pass read it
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

// At most this many paths of a list are shown, one a line; the rest are
// counted.
constexpr size_t kListed = 10;

std::string listed(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size() && i < kListed; ++i) out += "\n  " + lines[i];
  if (lines.size() > kListed) out += "\n  and " + std::to_string(lines.size() - kListed) + " more";
  return out;
}

// Whether two statuses taken of one name show the same file, untouched in
// between: a write, a rename over it, a change of mode or owner each change
// one of these. Bytes written in place within one tick of the file
// system's clock, keeping the size, are not seen. Not the change time: the
// rename of a hard link of the same file, one of ours, changes it.
bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_uid == b.st_uid &&
         a.st_gid == b.st_gid && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// File systems that cannot lock a directory (NFS turns the lock into a
// record lock, which a directory opened for reading cannot take): there the
// commit goes on without it, and the check before each rename is what is
// left to tell it from another run's.
bool locking_unsupported(int errnum) {
  return errnum == EBADF || errnum == ENOLCK || errnum == EOPNOTSUPP || errnum == EINVAL;
}

// The signals that end the process (an interruption, a file grown past its
// size limit) wait while files are being written, so that they find the
// files all old or all new and no temporary file left: the commit asks
// whether one came, and it is delivered, with its usual effect, when the
// commit ends. A signal the process ignores stays ignored: held back, it
// would look pending.
class DeferredSignals {
 public:
  DeferredSignals() {
    sigemptyset(&set_);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) {
      struct sigaction action;
      if (::sigaction(sig, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) sigaddset(&set_, sig);
    }
    ::pthread_sigmask(SIG_BLOCK, &set_, &previous_);
  }
  ~DeferredSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

  bool pending() const {
    sigset_t waiting;
    if (::sigpending(&waiting) != 0) return false;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ})
      if (sigismember(&set_, sig) == 1 && sigismember(&waiting, sig) == 1 && sigismember(&previous_, sig) != 1)
        return true;
    return false;
  }

 private:
  sigset_t set_{};
  sigset_t previous_{};
};

// How many directories a commit may hold open: half of what the process
// may open, so that nothing else runs short.
size_t descriptors_to_spare() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 512;
  return static_cast<size_t>(limit.rlim_cur / 2);
}

// A test hook: BELVIK_TEST_STOP_AFTER="temporary:N" or "rename:N" stops the
// process (SIGSTOP) right after the commit's N-th temporary file or N-th
// rename, so that a test can signal it or change files at that very point
// and then let it go on.
struct StopPoint {
  enum Step { none, temporary, rename };
  Step step = none;
  size_t count = 0;

  static StopPoint from_environment() {
    const char* value = std::getenv("BELVIK_TEST_STOP_AFTER");
    if (value == nullptr) return {};
    const std::string_view text = value;
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return {};
    const std::string_view name = text.substr(0, colon);
    const std::string count(text.substr(colon + 1));
    char* end = nullptr;
    const unsigned long long n = std::strtoull(count.c_str(), &end, 10);
    if (count.empty() || *end != '\0') return {};
    if (name == "temporary") return {temporary, static_cast<size_t>(n)};
    if (name == "rename") return {rename, static_cast<size_t>(n)};
    return {};
  }

  void at(Step reached, size_t n) const {
    if (reached == step && n == count) ::raise(SIGSTOP);
  }
};

}  // namespace

Result<FixSession> FixSession::open(const fs::path& root) {
  FixSession session;
  session.root_ = root;
  std::error_code ec;
  session.resolved_root_ = fs::canonical(root, ec);
  if (ec) return fail(os_error_text(ec.value()));
  session.root_fd_ = FileDescriptor(::open(session.resolved_root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!session.root_fd_.valid()) return fail(os_error_text(errno));
  return session;
}

Result<FixSession::Entry*> FixSession::entry(const fs::path& file) {
  // A path is checked once per pass: later fixes that name it reach the
  // directory opened then, whatever the path leads to by now.
  if (auto it = by_path_.find(file.native()); it != by_path_.end()) return it->second;
  auto target = fix_target(root_, resolved_root_, file);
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
  const auto cannot_read = [&](int errnum) {
    return fail("Cannot read " + belvik::quoted(e->shown) + ": " + os_error_text(errnum));
  };
  int error = 0;
  auto dir = open_directory_beneath(root_fd_.get(), target->directory, error);
  if (!dir) {
    if (error == ELOOP || error == ENOTDIR) return changed_meanwhile(e->shown);
    return cannot_read(error);
  }
  struct stat st;
  if (::fstat(dir->get(), &st) != 0) return cannot_read(errno);
  e->device = st.st_dev;
  e->inode = st.st_ino;
  if (::fstatat(dir->get(), e->name.c_str(), &e->original, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(e->original.st_mode)) return changed_meanwhile(e->shown);
    e->exists = true;
  } else if (errno != ENOENT) {
    return cannot_read(errno);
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

Result<std::string> FixSession::read_existing(Entry& e) const {
  const auto cannot_read = [&](const std::string& why) {
    return fail("Cannot read " + belvik::quoted(e.shown) + ": " + why);
  };
  if (!e.exists) return cannot_read(os_error_text(ENOENT));
  auto dir = open_directory(e);
  if (!dir) return cannot_read(dir.error().message);
  // The status that goes with the text read: what the commit compares and
  // whose permissions the new file takes.
  auto text = read_text_file_at(dir->get(), e.name, &e.original);
  if (!text) return cannot_read(text.error().message);
  return text;
}

bool FixSession::still_as_read(int dir, const Entry& e, struct stat& now) const {
  if (::fstatat(dir, e.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return !e.exists && errno == ENOENT;
  if (!e.exists || !S_ISREG(now.st_mode)) return false;
  // The new file takes the mode read, so a change of mode counts too.
  if (now.st_dev != e.original.st_dev || now.st_ino != e.original.st_ino || now.st_mode != e.original.st_mode ||
      static_cast<size_t>(now.st_size) != e.as_read.size())
    return false;
  // Times can stay the same through a write that comes soon enough after
  // the read; the bytes cannot.
  auto bytes = read_file_at(dir, e.name);
  return bytes && *bytes == e.as_read;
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
  if (!document) return fail("Error while parsing " + belvik::quoted(e.shown) + ": " + document.error().message);
  e.manifest = std::move(*document);
  e.kind = Entry::Kind::manifest;
  e.as_read = std::move(*text);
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
    if (!document) return fail("Error while parsing " + belvik::quoted(e.shown) + ": " + document.error().message);
    e.yaml = std::move(*document);
    e.kind = Entry::Kind::yaml;
    e.as_read = std::move(*text);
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

void FixSession::read_before(const fs::path& file, const FileStamp& stamp) { read_before_.emplace_back(file, stamp); }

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
  if (pending.empty()) return {};

  // Declared first, so that it ends last: a deferred signal is delivered
  // once every temporary file is gone.
  DeferredSignals signals;
  const StopPoint stop = StopPoint::from_environment();

  // One commit at a time in a monorepo: two runs that read the same files
  // would otherwise interleave their renames and leave half of each answer.
  // Taken before the first temporary file, held to the last rename; a run
  // that finds it taken stops rather than wait, since the files it read are
  // about to change anyway.
  int lock_error = 0;
  const auto lock = lock_directory(root_fd_.get(), lock_error);
  const std::string root_shown = belvik::quoted(path_text(root_));
  if (!lock && lock_error == EWOULDBLOCK)
    return fail("Cannot lock the monorepo root " + root_shown +
                ": another belvik run is writing its fixes there; nothing was written");
  if (!lock && !locking_unsupported(lock_error))
    return fail("Cannot lock the monorepo root " + root_shown + ": " + lock.error().message + "; nothing was written");

  const auto cannot_write = [&](size_t i, const Error& error) {
    return "Could not write " + belvik::quoted(pending[i]->shown) + ": " + error.message;
  };
  const auto changed_since = [&](size_t i) {
    return belvik::quoted(pending[i]->shown) + " was changed while belvik ran";
  };
  // Each entry's directory, checked when the commit opens it first and then
  // held to its end, as far as open descriptors are plentiful; beyond that
  // it is opened and checked anew at each step.
  std::vector<FileDescriptor> held(pending.size());
  size_t to_hold = descriptors_to_spare();
  const auto reach = [&](size_t i, FileDescriptor& opened) -> Result<int> {
    if (held[i].valid()) return held[i].get();
    auto dir = open_directory(*pending[i]);
    if (!dir) return tl::unexpected(dir.error());
    opened = std::move(*dir);
    return opened.get();
  };
  // The temporary file of each entry until it is put in place; whatever is
  // left when the commit ends, however it ends, is removed. One whose
  // directory cannot be reached any more stays where it is.
  std::vector<std::string> temporaries(pending.size());
  struct Discard {
    const std::vector<std::string>& temporaries;
    const decltype(reach)& directory;
    ~Discard() {
      for (size_t i = 0; i < temporaries.size(); ++i) {
        FileDescriptor opened;
        if (temporaries[i].empty()) continue;
        if (auto dir = directory(i, opened)) ::unlinkat(*dir, temporaries[i].c_str(), 0);
      }
    }
  } discard{temporaries, reach};
  // One open directory on each file system written to, opened before the
  // first write so that its flush reports any write-back error since.
  std::vector<std::pair<dev_t, FileDescriptor>> file_systems;
  const auto flush = [&]() -> Status {
    for (const auto& [device, fd] : file_systems)
      if (Status synced = sync_file_system(fd.get()); !synced) return synced;
    return {};
  };
  const auto interrupted = [] { return fail(kInterrupted); };

  // Every new text is beside its file before the first file is replaced.
  std::vector<struct stat> written(pending.size());  // each new file's status
  for (size_t i = 0; i < pending.size(); ++i) {
    const Entry& e = *pending[i];
    auto dir = open_directory(e);
    if (!dir) return fail(cannot_write(i, dir.error()) + "; nothing was written");
    if (std::none_of(file_systems.begin(), file_systems.end(), [&](const auto& f) { return f.first == e.device; }))
      file_systems.emplace_back(e.device, FileDescriptor(::fcntl(dir->get(), F_DUPFD_CLOEXEC, 0)));
    auto temporary = write_temporary_file(dir->get(), e.name, texts[i], e.exists ? &e.original : nullptr, &written[i]);
    if (to_hold > 0) {
      held[i] = std::move(*dir);
      --to_hold;
    }
    if (!temporary) return fail(cannot_write(i, temporary.error()) + "; nothing was written");
    temporaries[i] = std::move(*temporary);
    stop.at(StopPoint::temporary, i + 1);
    if (signals.pending()) return interrupted();
  }
  if (Status flushed = flush(); !flushed)
    return fail("Could not flush the new files to the disk: " + flushed.error().message + "; nothing was written");
  // Nothing replaces a change made since the pass read the file.
  std::vector<struct stat> checked(pending.size());
  std::vector<std::string> changed;
  for (size_t i = 0; i < pending.size(); ++i) {
    FileDescriptor opened;
    auto dir = reach(i, opened);
    if (!dir) return fail(cannot_write(i, dir.error()) + "; nothing was written");
    if (!still_as_read(*dir, *pending[i], checked[i])) changed.push_back(belvik::quoted(pending[i]->shown));
  }
  // Nor does an answer drawn from files that changed since the pass read
  // them: read while another run replaced them, they may hold half of its
  // answer.
  for (const auto& [file, stamp] : read_before_) {
    struct stat now;
    if (::stat(file.c_str(), &now) == 0 && FileStamp::of(now) == stamp) continue;
    std::string shown = belvik::quoted(path_text(file));
    if (std::find(changed.begin(), changed.end(), shown) == changed.end()) changed.push_back(std::move(shown));
  }
  if (changed.size() == 1) return fail(changed[0] + " was changed while belvik ran; nothing was written");
  if (!changed.empty())
    return fail(std::to_string(changed.size()) +
                " files were changed while belvik ran; nothing was written:" + listed(changed));
  if (signals.pending()) return interrupted();

  // Undoes the first `count` renames, last first, once the rename of
  // pending[count] cannot be made: each file goes back to the text read, or,
  // created by this commit, away; one that someone changed since belvik
  // wrote it keeps that change. The error says `why` and, should a file
  // keep belvik's text, which files did and which did not.
  const auto put_back = [&](size_t count, const std::string& why) -> tl::unexpected<Error> {
    if (count == 0) return fail(why + "; nothing was written");
    std::vector<bool> kept(count);
    std::vector<std::string> still_new;
    for (size_t j = count; j-- > 0;) {
      const Entry& e = *pending[j];
      FileDescriptor opened;
      auto dir = reach(j, opened);
      Status back = dir ? Status() : Status(tl::unexpected(dir.error()));
      struct stat now;
      if (back && ::fstatat(*dir, e.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == written[j].st_dev &&
          now.st_ino == written[j].st_ino) {
        if (!e.exists) {
          if (::unlinkat(*dir, e.name.c_str(), 0) != 0) back = fail(os_error_text(errno));
        } else {
          auto old = write_temporary_file(*dir, e.name, e.as_read, &e.original);
          back = old ? put_in_place(*dir, *old, e.name, true) : Status(tl::unexpected(old.error()));
        }
      }
      if (!back) {
        kept[j] = true;
        still_new.push_back(belvik::quoted(e.shown) + " (could not put it back: " + back.error().message + ")");
      }
    }
    std::reverse(still_new.begin(), still_new.end());  // in the order written
    std::string flushed;
    if (Status synced = flush(); !synced) flushed = " (not flushed to the disk: " + synced.error().message + ")";
    if (still_new.empty()) return fail(why + "; the files written before it were put back as they were" + flushed);
    std::vector<std::string> old;
    for (size_t i = 0; i < pending.size(); ++i)
      if (i >= count || !kept[i]) old.push_back(belvik::quoted(pending[i]->shown));
    return fail(why + "; some files written before it could not be put back" + flushed +
                "\nwritten:" + listed(still_new) + "\nnot written:" + listed(old));
  };

  // From the first rename on, an interruption waits for the last one. Each
  // target is looked at once more right before its own rename: one changed
  // since the check above stops the renames and puts back those made, so
  // that the files end all old or all new.
  for (size_t i = 0; i < pending.size(); ++i) {
    const Entry& e = *pending[i];
    FileDescriptor opened;
    auto dir = reach(i, opened);
    if (!dir) return put_back(i, cannot_write(i, dir.error()));
    struct stat now;
    const bool unchanged = ::fstatat(*dir, e.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0
                               ? e.exists && same_file(now, checked[i])
                               : !e.exists && errno == ENOENT;
    if (!unchanged) return put_back(i, changed_since(i));
    const Status placed = put_in_place(*dir, temporaries[i], e.name, e.exists);
    temporaries[i].clear();  // gone either way
    if (!placed) return put_back(i, cannot_write(i, placed.error()));
    stop.at(StopPoint::rename, i + 1);
  }
  // The renames themselves, every directory at once.
  if (Status flushed = flush(); !flushed)
    return fail("Wrote every file, but could not flush them to the disk: " + flushed.error().message);
  return {};
}

}  // namespace belvik
