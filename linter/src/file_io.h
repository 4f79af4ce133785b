// Reading whole files, and writing them so that a file is never left half
// written: the new contents go to a temporary file in the same directory,
// which is then put in place by one rename (or, for a new file, one link).
// Writes name their directory by an open descriptor, never by a path that a
// symbolic link could redirect.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "error.h"

namespace belvik {

/// An open file descriptor, closed with its owner.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

/// What tells one state of a file from another without reading it: a
/// rename over it, a write that changes its size or its modification time.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  struct timespec modified {};
  static FileStamp of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }
  friend bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
  }
};

/// The whole file as UTF-8 text. Errors: the operating system's text
/// ("No such file or directory (os error 2)"), or that of require_utf8.
/// `status`, when given, receives the file's status as it was read.
Result<std::string> read_text_file(const std::filesystem::path& path, struct stat* status = nullptr);

/// The whole file `name` of the directory `dir` as bytes, whatever they
/// are; a symbolic link or anything but a regular file in its place is
/// refused.
Result<std::string> read_file_at(int dir, const std::string& name, struct stat* status = nullptr);

/// Fails with "stream did not contain valid UTF-8 at line L column C" (the
/// first bad byte; lines end at "\n", columns count bytes from 1) unless
/// the whole text is UTF-8.
Status require_utf8(std::string_view text);

/// The same for the file `name` of the directory `dir`; a symbolic link in
/// its place is refused. `status`, when given, receives the file's status
/// as it was read.
Result<std::string> read_text_file_at(int dir, const std::string& name, struct stat* status = nullptr);

/// Opens the directory `relative` beneath the open directory `base`, one
/// component at a time, refusing a symbolic link anywhere on the way, so
/// that the result lies beneath `base` however the tree changes meanwhile.
/// `relative` holds no "." or ".." component; empty names `base` itself.
/// Errors carry the operating system's number (`errno_out`) and text.
Result<FileDescriptor> open_directory_beneath(int base, const std::filesystem::path& relative, int& errno_out);

/// Writes `contents` in full to a new temporary file in `dir` next to
/// `name`, with the permission bits (and, where allowed, the owner) of
/// `original` when it is given, else 0666 less the umask; returns its name.
/// Nothing is left behind on failure. The text is not flushed to the disk:
/// sync_file_system does that for many files at once. `written`, when
/// given, receives the new file's status.
Result<std::string> write_temporary_file(int dir, const std::string& name, std::string_view contents,
                                         const struct stat* original, struct stat* written = nullptr);

/// Flushes everything written to the file system that holds the open file
/// `fd`: one call for any number of files, where a flush per file would wait
/// for the disk once each. Reports a write-back error of that file system
/// met since `fd` was opened.
Status sync_file_system(int fd);

/// Takes an exclusive lock on the directory `dir` through a descriptor of its
/// own, without waiting: held until the result closes or the process ends,
/// however it ends, so a lock is never left behind. Errors carry the
/// operating system's number (`errno_out`): EWOULDBLOCK when another process
/// holds it.
Result<FileDescriptor> lock_directory(int dir, int& errno_out);

/// Puts the temporary file `temporary` of `dir` in place of `name`: a rename
/// over the existing file, or, with `replace` false, a link that fails if
/// `name` exists by now. The temporary name is gone afterwards either way.
Status put_in_place(int dir, const std::string& temporary, const std::string& name, bool replace);

}  // namespace belvik
