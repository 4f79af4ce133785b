// Whole-file reading and two-step replacement through POSIX calls, so that
// errors carry the operating system's own error numbers.
#include "file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "utf8.h"

namespace belvik {

// The self-check matters: without it, closing fd_ first would close the very descriptor about to
// be taken back from `other`.
FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

tl::unexpected<Error> os_failure(int errnum) { return fail(os_error_text(errnum)); }

// Reads in 64 KiB chunks until read returns 0 at end of file, retrying a read interrupted by a
// signal; an empty file yields an empty string.
Result<std::string> read_bytes(const FileDescriptor& fd) {
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

Status write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    // write may take fewer bytes than asked, so the loop drops what was written and retries with
    // the rest until nothing is left.
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    contents.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// Hands the bytes on unchanged only if require_utf8 accepts them; otherwise its line-and-column
// error is returned instead.
Result<std::string> as_text(std::string&& bytes) {
  if (Status utf8 = require_utf8(bytes); !utf8) return tl::unexpected(utf8.error());
  return std::move(bytes);
}

// ".package.json.belvik-" and six random letters: hidden, and recognisable
// should a crash ever leave one behind.
std::string temporary_name(const std::string& name) {
  // The counter makes successive names in one process differ, the seed makes runs differ, and the
  // process id makes concurrent processes differ.
  static std::atomic<uint64_t> counter{0};
  static const uint64_t seed = std::random_device{}();
  uint64_t bits = seed ^ (static_cast<uint64_t>(::getpid()) << 20) ^ (counter.fetch_add(1) * 0x9e3779b97f4a7c15ull);
  std::string out = "." + name + ".belvik-";
  for (int i = 0; i < 6; ++i) {
    // Each step takes bits % 36 as one character and divides by 36: bits 40 gives 'e' (40 % 36 =
    // 4), then 'b' (40 / 36 = 1).
    out.push_back("abcdefghijklmnopqrstuvwxyz0123456789"[bits % 36]);
    bits /= 36;
  }
  return out;
}

}  // namespace

Status require_utf8(std::string_view text) {
  const size_t bad = invalid_utf8_offset(text);
  // invalid_utf8_offset returns the text's size when every byte is valid.
  if (bad == text.size()) return {};
  size_t line = 1;
  size_t line_start = 0;
  for (size_t i = 0; i < bad; ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  return fail("stream did not contain valid UTF-8 at line " + std::to_string(line) + " column " +
              std::to_string(bad - line_start + 1));
}

Result<std::string> read_text_file(const std::filesystem::path& path, struct stat* status) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return os_failure(errno);
  // The status comes from the open descriptor, so it describes the very file that is read, even if
  // the name is replaced meanwhile.
  if (status != nullptr && ::fstat(fd.get(), status) != 0) return os_failure(errno);
  return read_bytes(fd).and_then(as_text);
}

Result<std::string> read_text_file_at(int dir, const std::string& name, struct stat* status) {
  return read_file_at(dir, name, status).and_then(as_text);
}

Result<std::string> read_file_at(int dir, const std::string& name, struct stat* status) {
  // Non-blocking, so that a FIFO of that name cannot hang the open.
  FileDescriptor fd(::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.valid()) return os_failure(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return os_failure(errno);
  // A directory reports EISDIR's text; a FIFO, device or socket reports EINVAL's.
  if (!S_ISREG(st.st_mode)) return os_failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  if (status != nullptr) *status = st;
  return read_bytes(fd);
}

Result<FileDescriptor> open_directory_beneath(int base, const std::filesystem::path& relative, int& errno_out) {
  // A duplicate, so replacing `current` in the loop never closes the caller's `base`.
  FileDescriptor current(::dup(base));
  errno_out = 0;
  if (!current.valid()) {
    errno_out = errno;
    return os_failure(errno_out);
  }
  for (const std::filesystem::path& part : relative) {
    if (part.empty()) continue;  // a trailing "/"
    // With O_NOFOLLOW and O_DIRECTORY, a symbolic link fails with ELOOP and a non-directory with
    // ENOTDIR, which callers tell apart through errno_out.
    FileDescriptor next(::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      errno_out = errno;
      return os_failure(errno_out);
    }
    // The move assignment closes the directory one level up before keeping the deeper one.
    current = std::move(next);
  }
  return current;
}

Result<std::string> write_temporary_file(int dir, const std::string& name, std::string_view contents,
                                         const struct stat* original, struct stat* written) {
  std::string temporary;
  FileDescriptor fd;
  // O_EXCL makes a name collision fail with EEXIST, which tries another name; any other error ends
  // at once. After 100 collisions the loop gives up.
  for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
    temporary = temporary_name(name);
    // A new file gets 0666 less the umask from the system; a replacement
    // gets its original's bits below.
    fd = FileDescriptor(::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                 original != nullptr ? 0600 : 0666));
    if (!fd.valid() && errno != EEXIST) return os_failure(errno);
  }
  if (!fd.valid()) return os_failure(EEXIST);

  const auto abandon = [&](int errnum) {
    ::unlinkat(dir, temporary.c_str(), 0);
    return os_failure(errnum);
  };
  if (Status s = write_all(fd.get(), contents); !s) {
    ::unlinkat(dir, temporary.c_str(), 0);
    return tl::unexpected(s.error());
  }
  if (original != nullptr) {
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    if (::fchmod(fd.get(), original->st_mode & 07777) != 0) return abandon(errno);
    // Keeping the owner only works for a privileged process; otherwise the
    // file simply belongs to whoever rewrote it.
    if (original->st_uid != ::geteuid() || original->st_gid != ::getegid())
      if (::fchown(fd.get(), original->st_uid, original->st_gid) != 0) {
        // Not fatal.
      }
  }
  if (written != nullptr && ::fstat(fd.get(), written) != 0) return abandon(errno);
  // close can report a write error, so its result counts; release first, so the destructor does
  // not close the descriptor a second time.
  if (::close(fd.release()) != 0) return abandon(errno);
  return temporary;
}

Status sync_file_system(int fd) {
#if defined(__linux__)
  if (::syncfs(fd) != 0) return os_failure(errno);
#else
  // No flush of one file system elsewhere: flush them all.
  (void)fd;
  ::sync();
#endif
  return {};
}

Result<FileDescriptor> lock_directory(int dir, int& errno_out) {
  errno_out = 0;
  // A descriptor of its own: the lock goes with the open file, not with
  // `dir`, which may stay open longer.
  FileDescriptor fd(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK; if openat failed instead, its errno
  // is what gets reported.
  if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return fd;
  errno_out = errno;
  return os_failure(errno_out);
}

Status put_in_place(int dir, const std::string& temporary, const std::string& name, bool replace) {
  if (replace) {
    // The rename replaces `name` in one step. A link, in contrast, fails with EEXIST if `name`
    // appeared meanwhile, and on success the temporary name is removed, since the file now has two
    // names.
    if (::renameat(dir, temporary.c_str(), dir, name.c_str()) == 0) return {};
  } else if (::linkat(dir, temporary.c_str(), dir, name.c_str(), 0) == 0) {
    ::unlinkat(dir, temporary.c_str(), 0);
    return {};
  }
  // Saved before unlinkat, which may overwrite errno.
  const int error = errno;
  ::unlinkat(dir, temporary.c_str(), 0);
  return os_failure(error);
}

}  // namespace belvik
