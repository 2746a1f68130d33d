// What corvelle-cli does when its own output cannot go where it should: a
// standard output that fails, a file-size limit, names whose bytes would be
// commands to the terminal.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <filesystem>

#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int Lines(const std::string& text) {
  int n = 0;
  for (const char c : text) n += c == '\n';
  return n;
}

// Runs corvelle-cli through the shell, so that a test can redirect standard
// output or set a limit: `shell` is put before the program, `redirect` after
// its arguments. Standard error goes to `err`.
int RunThroughShell(const std::string& shell, const std::vector<std::string>& args,
                    const std::string& redirect, const TempDir& dir, std::string& err) {
  std::string command = shell + " exec '" + std::string(CORVELLE_CLI_PATH) + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " " + redirect + " 2>'" + dir.File("err") + "'";
  const int status = std::system(("bash -c \"" + command + "\"").c_str());
  err = ReadText(dir.File("err"));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string MakeVolume(const TempDir& dir) {
  WriteFile(dir.File("src.bin"), PatternBytes(100000));
  EXPECT_EQ(RunCli({"split", dir.File("src.bin"), dir.Dir(), "-s", "40000"}).status, 0);
  return dir.File("src_#1.vol");
}

// As coreutils' close_stdout: output that could not be written is a failure,
// exit status 1, told in one line on standard error.
TEST(CliStandardOutput, AWriteThatFailsIsAFailure) {
  TempDir dir;
  const std::string volume = MakeVolume(dir);
  const std::vector<std::vector<std::string>> commands = {
      {"stat", volume},   {"stat", "--json", volume},
      {"verify", volume}, {"verify", "--json", volume},
      {"--help"},         {"split", "--help"}};
  struct Where {
    const char* what;
    const char* redirect;
    const char* reason;
  };
  const Where places[] = {{"a full device", ">/dev/full", "No space left on device"},
                          {"closed", ">&-", "Bad file descriptor"}};
  for (const auto& args : commands) {
    for (const Where& where : places) {
      SCOPED_TRACE(args.front() + " " + args.back() + ", " + where.what);
      std::string err;
      EXPECT_EQ(RunThroughShell("", args, where.redirect, dir, err), 1);
      EXPECT_EQ(Lines(err), 1) << err;
      EXPECT_EQ(err, std::string("corvelle-cli: write error: ") + where.reason + "\n");
    }
  }
  // Written where it can be, the same commands succeed.
  std::string err;
  EXPECT_EQ(RunThroughShell("", {"verify", "--json", volume}, ">'" + dir.File("report.json") + "'",
                            dir, err),
            0)
      << err;
  EXPECT_FALSE(ReadText(dir.File("report.json")).empty());
}

// With a file-size limit (ulimit -f, in 1024-byte blocks), the split ends its
// volumes at the limit and goes on; the restore fails, naming the file, and
// leaves nothing behind.
TEST(CliFileSizeLimit, SplitsWithinItAndRestoresFailClearly) {
  struct Case {
    const char* what;
    bool restore;
  };
  for (const Case c : {Case{"split", false}, Case{"restore", true}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir.Path() / "o");
    fs::create_directory(dir.Path() / "d");
    const std::vector<char> bytes = PatternBytes(3 * 1024 * 1024 + 5000);
    WriteFile(dir.File("src.bin"), bytes);
    const std::string limit = "ulimit -f 1024;";  // 1 MiB
    std::string err;
    if (!c.restore) {
      EXPECT_EQ(
          RunThroughShell(limit, {"split", dir.File("src.bin"), dir.File("o") + "/"}, "", dir, err),
          0)
          << err;
      for (const auto& entry : fs::directory_iterator(dir.Path() / "o"))
        EXPECT_LE(fs::file_size(entry.path()), 1024u * 1024u) << entry.path();
      const CliResult restore = RunCli({"restore", dir.File("o/src_#1.vol"), dir.File("d")});
      EXPECT_EQ(restore.status, 0) << restore.err;
      EXPECT_EQ(ReadFile(dir.File("d/src.bin")), bytes);
    } else {
      ASSERT_EQ(RunCli({"split", dir.File("src.bin"), dir.File("o") + "/"}).status, 0);
      EXPECT_EQ(RunThroughShell(limit, {"restore", dir.File("o/src_#1.vol"), dir.File("d")}, "",
                                dir, err),
                1);
      EXPECT_TRUE(Contains(err, "src.bin' cannot be written: File too large") ||
                  Contains(err, "src.bin cannot be written: File too large"))
          << err;
      EXPECT_TRUE(fs::is_empty(dir.Path() / "d")) << "no temporary stays";
    }
  }
}

// A single-volume set of 5 bytes whose record names `name`.
std::string CraftedVolume(const TempDir& dir, const std::string& name) {
  const std::string body = ":s:1:1:5:1:" + name + ":1570336904:";
  const std::string path = dir.File("c_#1.vol");
  WriteFile(path, "hello" + body + std::to_string(body.size()));
  return path;
}

// Every name from a volume is shown with its control characters escaped: C0,
// DEL and C1, as lone bytes and as UTF-8; other UTF-8 stays as it is.
TEST(CliTerminalText, ControlCharactersInANameNeverReachTheTerminal) {
  struct Case {
    const char* what;
    std::string name;
    std::string shown;  // in text output
    QString json;       // the name JSON gives
  };
  const Case cases[] = {
      {"CSI as a byte",
       "a\x9b"
       "2Jb",
       "a?2Jb",
       QString::fromUtf8("a\xef\xbf\xbd"
                         "2Jb")},
      {"CSI in UTF-8",
       "a\xc2\x9b"
       "2Jb",
       "a?2Jb", QString("a") + QChar(0x9b) + "2Jb"},
      {"ESC and DEL", "a\x1b[2J\x7f", "a?[2J?", QString("a\x1b[2J\x7f")},
      {"ordinary UTF-8", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac",
       QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string volume = CraftedVolume(dir, c.name);
    const CliResult stat = RunCli({"stat", volume});
    EXPECT_EQ(stat.status, 0) << stat.err;
    EXPECT_TRUE(Contains(stat.out, "File Name: " + c.shown + "\n")) << stat.out;
    const CliResult verify = RunCli({"verify", volume});
    EXPECT_TRUE(Contains(verify.out, "Source: " + c.shown + ",")) << verify.out;
    for (const CliResult& text : {stat, verify}) {
      EXPECT_FALSE(Contains(text.out, "\x9b"));
      EXPECT_FALSE(Contains(text.out, "\x1b"));
      EXPECT_FALSE(Contains(text.out, "\x7f"));
    }
    for (const char* command : {"stat", "verify"}) {
      const CliResult json = RunCli({command, "--json", volume});
      const std::string raw = json.out;
      EXPECT_FALSE(Contains(raw, "\x9b")) << command << ": C1 escaped in JSON too";
      EXPECT_FALSE(Contains(raw, "\x1b")) << command;
      const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(raw)).object();
      const QString name = std::string(command) == "stat"
                               ? object["name"].toString()
                               : object["source"].toObject()["name"].toString();
      EXPECT_EQ(name, c.json) << command;
    }
  }
}

}  // namespace
}  // namespace corvelle::test
