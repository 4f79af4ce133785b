// Manifest rewriting: layout detection, the bytes written back for a
// manifest's text, the read-edit-write protocol and atomic replacement.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "file_io.h"
#include "rewrite.h"

namespace belvik {
namespace {

namespace fs = std::filesystem;

// Parses a manifest and renders it back unchanged.
std::string round_trip(std::string_view text) {
  auto doc = parse_manifest(text);
  EXPECT_TRUE(doc) << text;
  if (!doc) return doc.error().message;
  return render_manifest(doc->value, doc->indent, doc->newline);
}

TEST(RenderManifest, Bytes) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"two spaces", "{\n  \"a\": 1,\n  \"b\": {\n    \"c\": [1, 2]\n  }\n}\n",
       "{\n  \"a\": 1,\n  \"b\": {\n    \"c\": [\n      1,\n      2\n    ]\n  }\n}\n"},
      {"four spaces", "{\n    \"a\": {\n        \"b\": true\n    }\n}",
       "{\n    \"a\": {\n        \"b\": true\n    }\n}\n"},
      {"tabs", "{\n\t\"a\": {\n\t\t\"b\": null\n\t}\n}\n", "{\n\t\"a\": {\n\t\t\"b\": null\n\t}\n}\n"},
      {"one line", "{\"a\": [1, {\"b\": 2}], \"c\": {}}", "{\n\"a\": [\n1,\n{\n\"b\": 2\n}\n],\n\"c\": {}\n}\n"},
      {"crlf", "{\r\n  \"a\": 1,\r\n  \"b\": 2\r\n}\r\n", "{\n  \"a\": 1,\n  \"b\": 2\n}\r\n"},
      {"cr", "{\r  \"a\": 1\r}\r", "{\n  \"a\": 1\n}\r"},
      {"tie between crlf and lf", "{\r\n  \"a\": 1\n}", "{\n  \"a\": 1\n}\n"},
      {"tie of three", "{\r\n\"a\": [\n1,\r2]}", "{\n\"a\": [\n1,\n2\n]\n}\n"},
      {"no line break", "{\"a\": 1}", "{\n\"a\": 1\n}\n"},
      {"empty containers", "{\n  \"a\": {},\n  \"b\": [ ]\n}", "{\n  \"a\": {},\n  \"b\": []\n}\n"},
      {"non-ASCII and slash", "{\"é\": \"ü/€/😀\", \"u\": \"\\u00e9\\/\"}", "{\n\"é\": \"ü/€/😀\",\n\"u\": \"é/\"\n}\n"},
      {"controls", "{\"a\": \"\\t\\n\\r\\b\\f\\u0001\\u001F\\u007f\\\"\\\\\"}",
       "{\n\"a\": \"\\t\\n\\r\\b\\f\\u0001\\u001f\x7f\\\"\\\\\"\n}\n"},
      {"integers beyond 2^53", "[9007199254740993, -9223372036854775808, 18446744073709551615, 18446744073709551616]",
       "[\n9007199254740993,\n-9223372036854775808,\n18446744073709551615,\n1.8446744073709552e19\n]\n"},
      {"floats", "[1.0, 1.50, -0.0, 1e2, 2.5E-3, 1e300, 0.1, 123.456e1]",
       "[\n1.0,\n1.5,\n-0.0,\n100.0,\n0.0025,\n1e300,\n0.1,\n1234.56\n]\n"},
      {"top-level scalar", "\"x\"", "\"x\"\n"},
      {"repeated key", "{\"a\": 1, \"b\": 2, \"a\": 3}", "{\n\"a\": 3,\n\"b\": 2\n}\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip(c.in), c.out) << c.name;
}

TEST(ParseManifest, FailsWithTheReadersMessage) {
  auto doc = parse_manifest("{\n  \"a\": 1,\n}");
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().message, "trailing comma at line 3 column 1");
}

TEST(DetectIndent, Units) {
  struct Case {
    const char* text;
    const char* indent;
  };
  const Case cases[] = {
      {"{}", ""},
      {"{\n\"a\": 1\n}", ""},
      {"{\n  \"a\": {\n    \"b\": 1\n  }\n}", "  "},
      {"{\n    \"a\": 1,\n    \"b\": 2\n}", "    "},
      {"{\n\t\"a\": {\n\t\t\"b\": 1\n\t}\n}", "\t"},
      {"{\r\n  \"a\": 1\r\n}", "  "},
      {"{\r\t\"a\": 1\r}", "\t"},
      // Mostly two-space steps, one four-space jump.
      {"{\n  \"a\": {\n    \"b\": {\n        \"c\": 1\n    }\n  }\n}", "  "},
      // A single space counts only when nothing else is indented.
      {"{\n \"a\": 1\n}", " "},
      {"{\n \"a\": {\n    \"b\": 1\n }\n}", "    "},
      // Mixed: the more frequent step wins, ties go to repeated lines.
      {"{\n\t\"a\": 1,\n\t\"b\": 2,\n  \"c\": 3\n}", "\t"},
      {"{\n  \"a\": 1,\n\t\"b\": 2,\n\t\"c\": 3\n}", "\t"},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_indent(c.text), c.indent) << c.text;
}

TEST(DetectNewline, Styles) {
  struct Case {
    const char* text;
    NewlineStyle style;
  };
  const Case cases[] = {
      {"", NewlineStyle::lf},          {"a", NewlineStyle::lf},
      {"a\nb\n", NewlineStyle::lf},    {"a\r\nb\r\n", NewlineStyle::crlf},
      {"a\rb\r", NewlineStyle::cr},    {"a\r\nb\n", NewlineStyle::lf},
      {"a\r\nb\r", NewlineStyle::lf},  {"a\r\nb\r\nc\n", NewlineStyle::crlf},
      {"a\rb\rc\n", NewlineStyle::cr}, {"\n\r", NewlineStyle::lf},
      {"\r\r\n", NewlineStyle::lf},    {"\r\r\r\n\n", NewlineStyle::cr},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_newline(c.text), c.style) << c.text;
}

TEST(RenderJsonPretty, NoFinalLineBreak) {
  JsonObject o;
  o.set("name", JsonValue::string("tools"));
  o.set("version", JsonValue::string("0.0.0"));
  o.set("private", JsonValue::boolean(true));
  EXPECT_EQ(render_json_pretty(JsonValue::object(o), "  "),
            "{\n  \"name\": \"tools\",\n  \"version\": \"0.0.0\",\n  \"private\": true\n}");
}

// A fresh directory for one test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "belvik-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::string read(const fs::path& p) {
  auto text = read_text_file(p);
  return text ? *text : "<" + text.error().message + ">";
}

size_t entries(const fs::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(EditManifest, ReadEditWrite) {
  TempDir dir;
  fs::path manifest = dir.path() / "package.json";
  write(manifest, "{\r\n    \"name\": \"a\",\r\n    \"private\": false\r\n}");
  ::chmod(manifest.c_str(), 0640);
  auto written = edit_manifest(manifest, [](JsonValue& v) {
    v.as_object().set("private", JsonValue::boolean(true));
    v.as_object().set("version", JsonValue::string("1.0.0"));
    return true;
  });
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_TRUE(*written);
  EXPECT_EQ(read(manifest), "{\n    \"name\": \"a\",\n    \"private\": true,\n    \"version\": \"1.0.0\"\n}\r\n");
  struct stat st;
  ASSERT_EQ(::stat(manifest.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(dir.path()), 1u);  // no temporary file left

  // An edit that changes nothing writes nothing.
  auto unchanged = edit_manifest(manifest, [](JsonValue&) { return false; });
  ASSERT_TRUE(unchanged);
  EXPECT_FALSE(*unchanged);
}

TEST(EditManifest, Errors) {
  TempDir dir;
  fs::path manifest = dir.path() / "package.json";
  auto missing = edit_manifest(manifest, [](JsonValue&) { return true; });
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");

  write(manifest, "{\"a\": }");
  auto invalid = edit_manifest(manifest, [](JsonValue&) { return true; });
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message, "expected value at line 1 column 7");

  write(manifest, "{\"a\": \"\xff\"}");
  auto binary = edit_manifest(manifest, [](JsonValue&) { return true; });
  ASSERT_FALSE(binary);
  EXPECT_EQ(binary.error().message, "stream did not contain valid UTF-8");
}

TEST(ReplaceFile, FollowsSymlinksToTheTarget) {
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  fs::path target = dir.path() / "real" / "package.json";
  write(target, "old");
  fs::path link = dir.path() / "package.json";
  fs::create_symlink("real/package.json", link);
  ASSERT_TRUE(replace_file(link, "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(target), "new");
  EXPECT_EQ(entries(dir.path() / "real"), 1u);
}

TEST(ReplaceFile, CreatesAMissingFile) {
  TempDir dir;
  fs::path fresh = dir.path() / "package.json";
  ASSERT_TRUE(replace_file(fresh, "{}"));
  EXPECT_EQ(read(fresh), "{}");
}

TEST(ReplaceFile, FailedWriteLeavesTheOriginalUntouched) {
  TempDir dir;
  fs::path manifest = dir.path() / "package.json";
  const std::string original = "{\n  \"name\": \"keep-me\"\n}\n";
  write(manifest, original);

  // The write fails half way (file size limit): the original stays whole.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit small = saved;
  small.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Status s = replace_file(manifest, std::string(100, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message, "File too large (os error 27)");
  EXPECT_EQ(read(manifest), original);
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(ReplaceFile, ReadOnlyDirectoryLeavesTheOriginalUntouched) {
  if (::geteuid() == 0) GTEST_SKIP() << "directory permissions do not bind the superuser";
  TempDir dir;
  fs::path manifest = dir.path() / "package.json";
  write(manifest, "{}\n");
  fs::permissions(dir.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  auto s = edit_manifest(manifest, [](JsonValue& v) {
    v.as_object().set("private", JsonValue::boolean(true));
    return true;
  });
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message, "Permission denied (os error 13)");
  EXPECT_EQ(read(manifest), "{}\n");
}

}  // namespace
}  // namespace belvik
