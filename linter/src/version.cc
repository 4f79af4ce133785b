// The program's version, shown by --version.
namespace belvik {
extern const char kVersion[] = "1.13.0";
}
