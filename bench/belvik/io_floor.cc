// The I/O floor of a belvik run: list the workspace directories and read
// every manifest whole, doing nothing with the bytes. belvik cannot do less.
//
// usage: io_floor <root> <workspace directory>...
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

static size_t read_whole(const std::string& path, std::vector<char>& buffer) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t total = 0;
  for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<size_t>(n);
  close(fd);
  return total;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: io_floor <root> <workspace directory>...\n", stderr);
    return 2;
  }
  const std::string root = argv[1];
  std::vector<char> buffer(1 << 16);
  size_t bytes = read_whole(root + "/package.json", buffer);
  for (int i = 2; i < argc; ++i) {
    const std::string dir = root + "/" + argv[i];
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr) continue;
    while (const dirent* entry = readdir(listing)) {
      if (entry->d_name[0] == '.') continue;
      bytes += read_whole(dir + "/" + entry->d_name + "/package.json", buffer);
    }
    closedir(listing);
  }
  std::printf("%zu\n", bytes);
  return 0;
}
