// belvik entry point.
#include "run.h"

int main(int argc, char** argv) { return belvik::run(argc, argv); }
