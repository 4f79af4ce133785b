// Paths as text.
#include "paths.h"

#include "utf8.h"

namespace belvik {

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

}  // namespace belvik
