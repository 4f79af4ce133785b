// Whole-file reading and atomic replacement through POSIX calls, so that
// errors carry the operating system's own error numbers.
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "utf8.h"

namespace belvik {

namespace {

// Closes a descriptor on every path out of a function.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

tl::unexpected<Error> os_failure(int errnum) { return fail(os_error_text(errnum)); }

// The file a path finally names once every symbolic link in its last
// component is followed (directories are left as they are).
Result<std::filesystem::path> final_target(std::filesystem::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::error_code ec;
    std::filesystem::path link = std::filesystem::read_symlink(path, ec);
    if (ec) return os_failure(ec.value());
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return os_failure(ELOOP);
}

Status write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    contents.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

Result<std::string> read_text_file(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return os_failure(errno);
  std::string out;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  if (!is_valid_utf8(out)) return fail("stream did not contain valid UTF-8");
  return out;
}

Status replace_file(const std::filesystem::path& path, std::string_view contents) {
  auto target = final_target(path);
  if (!target) return tl::unexpected(target.error());

  struct stat original;
  bool exists = ::stat(target->c_str(), &original) == 0;
  if (!exists && errno != ENOENT) return os_failure(errno);
  mode_t mode;
  if (exists) {
    mode = original.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::filesystem::path dir = target->parent_path();
  std::string temp =
      (dir.empty() ? std::filesystem::path(".") : dir) / ("." + target->filename().string() + ".belvik-XXXXXX");
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return os_failure(errno);

  auto abandon = [&](int errnum) {
    ::unlink(temp.c_str());
    return os_failure(errnum);
  };
  if (Status s = write_all(fd.get(), contents); !s) {
    ::unlink(temp.c_str());
    return s;
  }
  if (::fchmod(fd.get(), mode) != 0) return abandon(errno);
  // Keeping the owner only works for a privileged process; otherwise the
  // file simply belongs to whoever rewrote it.
  if (exists && (original.st_uid != ::geteuid() || original.st_gid != ::getegid())) {
    if (::fchown(fd.get(), original.st_uid, original.st_gid) != 0) {
      // Not fatal.
    }
  }
  if (::fsync(fd.get()) != 0) return abandon(errno);
  if (::close(fd.release()) != 0) return abandon(errno);
  if (::rename(temp.c_str(), target->c_str()) != 0) return abandon(errno);
  return {};
}

}  // namespace belvik
