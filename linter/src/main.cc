// belvik entry point.
#include <iostream>

#include "cli.h"

int main(int argc, char** argv) {
  auto parsed = belvik::parse_args(argc, argv, std::cout, std::cerr);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  return 0;
}
