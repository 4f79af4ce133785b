// The I/O floor of a belvik run: list the workspace directories and read
// every manifest whole, doing nothing with the bytes. belvik cannot do less.
// With --write, each manifest is then written anew the way a fix replaces
// it, a new file beside it renamed over it, without flushing anything to
// the disk: the least a fix that rewrites every manifest must do.
//
// usage: io_floor [--write] <root> <workspace directory>...
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static std::string read_whole(const std::string& path, std::vector<char>& buffer) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) text.append(buffer.data(), static_cast<size_t>(n));
  close(fd);
  return text;
}

static void write_anew(const std::string& dir, const std::string& text) {
  const std::string temporary = dir + "/.package.json.floor";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (!written || rename(temporary.c_str(), (dir + "/package.json").c_str()) != 0) unlink(temporary.c_str());
}

int main(int argc, char** argv) {
  int first = 1;
  const bool write_back = argc > 1 && std::strcmp(argv[1], "--write") == 0;
  if (write_back) ++first;
  if (argc <= first) {
    std::fputs("usage: io_floor [--write] <root> <workspace directory>...\n", stderr);
    return 2;
  }
  const std::string root = argv[first];
  std::vector<char> buffer(1 << 16);
  std::vector<std::pair<std::string, std::string>> manifests;  // directory, text
  manifests.emplace_back(root, read_whole(root + "/package.json", buffer));
  for (int i = first + 1; i < argc; ++i) {
    const std::string dir = root + "/" + argv[i];
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr) continue;
    while (const dirent* entry = readdir(listing)) {
      if (entry->d_name[0] == '.') continue;
      const std::string package = dir + "/" + entry->d_name;
      manifests.emplace_back(package, read_whole(package + "/package.json", buffer));
    }
    closedir(listing);
  }
  size_t bytes = 0;
  for (const auto& [dir, text] : manifests) {
    bytes += text.size();
    if (write_back) write_anew(dir, text);
  }
  std::printf("%zu\n", bytes);
  return 0;
}
