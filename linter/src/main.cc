// belvik entry point.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
    std::puts("belvik 1.13.0");
    return 0;
  }
  std::fputs("belvik: the lint pass is not built yet\n", stderr);
  return 1;
}
