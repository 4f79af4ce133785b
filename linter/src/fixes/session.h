// One fixing pass: the fixes stage their edits here and nothing is written
// until every fix has run and every question was answered. Then, under a
// lock of the monorepo root that keeps other runs out, all new texts are
// written to temporary files first and put in place one after another, so a
// failing fix, an interrupted prompt, a full disk or a file changed meanwhile
// leaves the files as they were (a failure while putting files in place
// puts back those already in place, and says which could not be).
//
// Every file is reached through its directory, opened beneath the monorepo
// root one component at a time without following a symbolic link, after the
// check that it lies inside; each later read or write opens it the same way
// and makes sure it is still the directory checked (device and inode). A
// directory swapped for a link, or for another directory, cannot redirect a
// write: the pass refuses instead. No descriptor is held between steps, so
// a fix that touches thousands of manifests needs no more than a few.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "error.h"
#include "file_io.h"
#include "json.h"
#include "rewrite.h"
#include "yaml_value.h"

namespace belvik {

class FixSession {
 public:
  /// Opens the monorepo root of the pass.
  static Result<FixSession> open(const std::filesystem::path& root);

  FixSession(FixSession&&) noexcept;
  FixSession& operator=(FixSession&&) noexcept;
  ~FixSession();

  /// The root as the pass names it.
  const std::filesystem::path& root() const { return root_; }

  /// What staging an edit came to: whether it changed a file, or why the
  /// files cannot be written (then nothing was staged).
  struct Staged {
    bool changed = false;
    std::string not_fixed;
  };

  /// Stages an edit of every manifest of `files`, all or none: each is read
  /// and parsed on first use and otherwise seen as the earlier edits left it.
  /// `edit` returns whether it changed the value. Errors: outside the root,
  /// the I/O error's text, the JSON reader's message.
  Result<Staged> edit_manifests(const std::vector<std::filesystem::path>& files,
                                const std::function<bool(JsonValue&)>& edit);
  Result<Staged> edit_manifest(const std::filesystem::path& file, const std::function<bool(JsonValue&)>& edit) {
    return edit_manifests({file}, edit);
  }

  /// The same for a YAML file, written back in the YAML writer's layout.
  Result<Staged> edit_yaml(const std::filesystem::path& file, const std::function<bool(YamlNode&)>& edit);

  /// Stages a new file with `text`. A file already there (or staged) with the
  /// same text needs nothing more and counts as changed; with other text it
  /// is left alone (`changed` false).
  Result<Staged> create_file(const std::filesystem::path& file, std::string text);

  /// Why some of `files` cannot be written, or empty when all can. Errors as
  /// for edit_manifests.
  Result<std::string> why_not_writable(const std::vector<std::filesystem::path>& files);

  /// Records a file the pass read before any fix ran (a manifest, the
  /// workspace file), as `stamp` shows it then: the fixes' answers rest on
  /// it, so the commit writes nothing should it have changed since, as when
  /// another run wrote it meanwhile.
  void read_before(const std::filesystem::path& file, const FileStamp& stamp);

  /// Writes every staged change, all or none, holding the lock of the root
  /// so that no other run commits there meanwhile. On failure the error
  /// names the file that failed; should any file written before it not go
  /// back to what it was, the files written and not written, one a line.
  Status commit();

 private:
  struct Entry;
  FixSession() = default;
  Result<Entry*> entry(const std::filesystem::path& file);
  /// The entry's directory, opened anew and checked to be the one staged.
  Result<FileDescriptor> open_directory(const Entry& e) const;
  Result<std::string> read_existing(Entry& e) const;
  /// Whether the entry's file in `dir` is still what the pass read (or,
  /// for a new file, still absent); `now` receives the status it was
  /// checked with.
  bool still_as_read(int dir, const Entry& e, struct stat& now) const;
  Status load_manifest(Entry& e);

  std::filesystem::path root_;
  std::filesystem::path resolved_root_;  // symbolic links resolved
  FileDescriptor root_fd_;
  std::vector<std::unique_ptr<Entry>> entries_;  // in first-use order
  std::map<std::string, Entry*> by_target_;      // resolved path below the root
  std::map<std::string, Entry*> by_path_;        // the path as a fix named it
  std::vector<std::pair<std::filesystem::path, FileStamp>> read_before_;
};

}  // namespace belvik
