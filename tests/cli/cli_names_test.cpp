// Names that stand for other files: a source named like the set's list, hard
// links at the names a job writes, names too long for a temporary, outputs
// that are not files. Nothing outside the chosen names is ever written, and
// nothing a job reads is ever removed or replaced.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Dirs {
  Dirs() {
    for (const char* d : {"w", "o", "dest", "elsewhere"}) fs::create_directory(tmp.Path() / d);
  }
  std::string In(const std::string& name) const { return tmp.File("w/" + name); }
  std::string Out(const std::string& name = "") const { return tmp.File("o") + "/" + name; }
  std::string Dest(const std::string& name = "") const { return tmp.File("dest") + "/" + name; }
  std::string Elsewhere(const std::string& name) const { return tmp.File("elsewhere/" + name); }
  TempDir tmp;
};

// A split never removes or replaces its own source, whatever list its name
// is: the list that would take the source's name is not written, and said so.
TEST(CliNames, ASourceNamedLikeTheSetsListStays) {
  struct Case {
    const char* source;
    const char* checksum;
    const char* list;  // the list the split writes, nullptr for none
    bool toldWhy;
    // False where the source stands where a restore looks for the list
    // first: it is refused as a damaged list, and still stays.
    bool restores;
  };
  const Case cases[] = {
      {"data.xxh128", "xxh128", nullptr, true, false},
      {"data.xxh128", "sha256", "data.sha256", false, false},
      {"data.xxh128", "none", nullptr, false, false},
      {"data.sha256", "xxh128", "data.xxh128", false, true},
      {"data.sha256", "sha256", nullptr, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " with " + c.checksum);
    Dirs d;
    const std::string source = d.Out(c.source);
    const std::vector<char> bytes = PatternBytes(100000);
    WriteFile(source, bytes);
    const CliResult split = RunCli(
        {"split", source, d.Out(), "-s", "40000", "--mode", "overwrite", "--checksum", c.checksum});
    EXPECT_EQ(split.status, 0) << split.err;
    ASSERT_TRUE(fs::exists(source));
    EXPECT_EQ(ReadFile(source), bytes);
    EXPECT_EQ(Contains(split.err, "would replace the file being split"), c.toldWhy) << split.err;
    if (c.list) {
      EXPECT_TRUE(fs::exists(d.Out(c.list)));
    }
    EXPECT_TRUE(fs::exists(d.Out("data_#3.vol")));
    const CliResult restore = RunCli({"restore", d.Out("data_#1.vol"), d.Dest()});
    EXPECT_EQ(restore.status, c.restores ? 0 : 1) << restore.err;
    if (c.restores) {
      EXPECT_EQ(ReadFile(d.Dest(c.source)), bytes);
    }
    EXPECT_EQ(ReadFile(source), bytes);
  }
}

// A restore into the volumes' own folder never replaces the set's list, in
// either mode, of either kind.
TEST(CliNames, ARestoreNeverReplacesTheSetsList) {
  for (const char* checksum : {"xxh128", "sha256"}) {
    SCOPED_TRACE(checksum);
    Dirs d;
    const std::string name = std::string("data.") + checksum;
    WriteFile(d.In(name), PatternBytes(100000));
    ASSERT_EQ(RunCli({"split", d.In(name), d.Out(), "-s", "40000", "--checksum", checksum}).status,
              0);
    const std::vector<char> list = ReadFile(d.Out(name));
    for (const char* mode : {"overwrite", "secure"}) {
      const CliResult restore = RunCli({"restore", d.Out("data_#1.vol"), d.Out(), "--mode", mode});
      EXPECT_EQ(restore.status, 1) << mode;
      EXPECT_EQ(ReadFile(d.Out(name)), list) << mode;
    }
    const CliResult verify = RunCli({"verify", d.Out("data_#1.vol")});
    EXPECT_EQ(verify.status, 0) << verify.out;
  }
}

// A hard link at any name a job writes (a temporary, a volume to overwrite)
// loses that name; the file it shares an inode with is never written.
TEST(CliNames, HardLinksAtTheNamesAJobWritesAreNeverWrittenThrough) {
  struct Case {
    const char* what;
    const char* linkAt;  // in o/ or dest/
    bool restore;        // the job that meets it: the restore (else the split)
    const char* mode;
  };
  const Case cases[] = {
      {"at the restore's temporary", "dest/.a.bin.corvelle-part", true, "secure"},
      {"at the restore's temporary, overwrite", "dest/.a.bin.corvelle-part", true, "overwrite"},
      {"at the list's temporary", "o/.a.xxh128.corvelle-part", false, "secure"},
      {"at a volume an overwrite split replaces", "o/a_#2.vol", false, "overwrite"},
      {"at the list an overwrite split replaces", "o/a.xxh128", false, "overwrite"},
      {"at the file an overwrite restore replaces", "dest/a.bin", true, "overwrite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dirs d;
    const std::vector<char> bytes = PatternBytes(100000, 7);
    WriteFile(d.In("a.bin"), bytes);
    if (c.restore) {
      ASSERT_EQ(RunCli({"split", d.In("a.bin"), d.Out(), "-s", "40000"}).status, 0);
    }
    const std::string victim = d.Elsewhere("precious.txt");
    WriteFile(victim, std::string("precious"));
    const std::string at = d.tmp.File(c.linkAt);
    ASSERT_EQ(::link(victim.c_str(), at.c_str()), 0);
    const CliResult run =
        c.restore ? RunCli({"restore", d.Out("a_#1.vol"), d.Dest(), "--mode", c.mode})
                  : RunCli({"split", d.In("a.bin"), d.Out(), "-s", "40000", "--mode", c.mode});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadText(victim), "precious");
    struct stat st {};
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    if (c.restore) {
      EXPECT_EQ(ReadFile(d.Dest("a.bin")), bytes);
    } else {
      const CliResult verify = RunCli({"verify", "--data", d.Out("a_#1.vol")});
      EXPECT_EQ(verify.status, 0) << verify.out;
    }
  }
}

// Names near the longest a directory holds: the list and the restored file
// still get written, through temporaries whose names fit.
TEST(CliNames, LongNamesKeepTheirList) {
  for (const std::size_t stem : {200u, 235u, 241u, 248u}) {
    SCOPED_TRACE(stem);
    Dirs d;
    const std::string name(stem, 'n');
    const std::vector<char> bytes = PatternBytes(50000, 3);
    WriteFile(d.In(name + ".bin"), bytes);
    const CliResult split = RunCli({"split", d.In(name + ".bin"), d.Out(), "-s", "40000", "-y"});
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_FALSE(Contains(split.err, "no list checks them")) << split.err;
    EXPECT_TRUE(fs::exists(d.Out(name + ".xxh128")));
    const CliResult verify = RunCli({"verify", d.Out(name + "_#1.vol")});
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_TRUE(Contains(verify.out, "checked against")) << verify.out;
  }
}

// An OUTPUT that is not for files is refused as bad arguments before anything
// is written: standard output, a device, a pipe, the system's device folder.
TEST(CliNames, OutputsThatAreNotFilesAreRefused) {
  Dirs d;
  WriteFile(d.In("a.bin"), PatternBytes(50000));
  ASSERT_EQ(::mkfifo(d.Out("pipe").c_str(), 0600), 0);
  struct Case {
    std::string output;
    const char* told;
  };
  const Case cases[] = {
      {"-", "'-' (standard output) cannot be its output"},
      {"/dev/null", "is not a file or a directory"},
      {d.Out("pipe"), "is not a file or a directory"},
      {"/dev/", "holds the system's devices or state"},
      {"/dev/a.vol", "holds the system's devices or state"},
      {"/proc/a.vol", "holds the system's devices or state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const CliResult split = RunCli({"split", d.In("a.bin"), c.output}, "", d.Out());
    EXPECT_EQ(split.status, 2);
    EXPECT_TRUE(Contains(split.err, c.told)) << split.err;
    EXPECT_EQ(FileNames(d.Out()), std::vector<std::string>{}) << "nothing written";
    EXPECT_FALSE(fs::exists("/dev/a_#1.vol"));
    EXPECT_FALSE(fs::exists("/dev/null_#1.vol"));
  }
}

// What stands at a volume's name is said when it is no file: a pipe, a
// device; and a directory given to stat is called one.
TEST(CliNames, ANonFileAtAVolumesNameIsCalledWhatItIs) {
  struct Case {
    const char* what;
    const char* told;
  };
  for (const Case c : {Case{"pipe", "a pipe, not a volume file"},
                       Case{"device", "a character device, not a volume file"}}) {
    SCOPED_TRACE(c.what);
    Dirs d;
    WriteFile(d.In("a.bin"), PatternBytes(100000));
    ASSERT_EQ(RunCli({"split", d.In("a.bin"), d.Out(), "-s", "40000"}).status, 0);
    fs::remove(d.Out("a_#2.vol"));
    if (std::string(c.what) == "pipe")
      ASSERT_EQ(::mkfifo(d.Out("a_#2.vol").c_str(), 0600), 0);
    else
      fs::create_symlink("/dev/null", d.Out("a_#2.vol"));
    const CliResult restore = RunCli({"restore", d.Out("a_#1.vol"), d.Dest()});
    EXPECT_EQ(restore.status, 1);
    EXPECT_TRUE(Contains(restore.err, c.told)) << restore.err;
    EXPECT_FALSE(Contains(restore.err, "Invalid argument")) << restore.err;
    EXPECT_TRUE(fs::is_empty(d.Dest()));
    const CliResult verify = RunCli({"verify", d.Out("a_#1.vol")});
    EXPECT_EQ(verify.status, 1);
    EXPECT_TRUE(Contains(verify.out, c.told)) << verify.out;
  }
  const CliResult stat = RunCli({"stat", "/tmp"});
  EXPECT_EQ(stat.status, 1);
  EXPECT_TRUE(Contains(stat.err, "Is a directory")) << stat.err;
}

// Verify and the restore apply one rule to what a list names: every volume
// of the set, and nothing else. Where verify says 0 the restore succeeds;
// where verify says 1 the restore refuses, naming the same entry.
TEST(CliNames, VerifyAndRestoreAgreeOnWhatAListNames) {
  struct Case {
    const char* what;
    const char* extraLine;  // appended to the list; nullptr for none
    bool dropFirstLine;
    int status;        // of both
    const char* told;  // in verify's output and the restore's error
  };
  const std::string hex(32, '0');
  const Case cases[] = {
      {"the list as written", nullptr, false, 0, nullptr},
      {"an entry for a volume past the set", "data_#4.vol", false, 1,
       "names data_#4.vol, which is not a volume of this set"},
      {"an entry for another file", "notes.txt", false, 1,
       "names notes.txt, which is not a volume of this set"},
      {"no entry for volume 1", nullptr, true, 1, "data_#1.vol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dirs d;
    WriteFile(d.In("data.bin"), PatternBytes(100000, 9));
    ASSERT_EQ(RunCli({"split", d.In("data.bin"), d.Out(), "-s", "40000"}).status, 0);
    std::string list = ReadText(d.Out("data.xxh128"));
    if (c.dropFirstLine) list.erase(0, list.find('\n') + 1);
    if (c.extraLine) list += hex + "  " + c.extraLine + "\n";
    WriteFile(d.Out("data.xxh128"), list);
    const CliResult verify = RunCli({"verify", d.Out("data_#1.vol")});
    const CliResult restore = RunCli({"restore", d.Out("data_#1.vol"), d.Dest()});
    EXPECT_EQ(verify.status, c.status) << verify.out;
    EXPECT_EQ(restore.status, c.status) << restore.err;
    if (c.told) {
      EXPECT_TRUE(Contains(verify.out, c.told)) << verify.out;
      EXPECT_TRUE(Contains(restore.err, c.told)) << restore.err;
    }
    EXPECT_EQ(fs::exists(d.Dest("data.bin")), c.status == 0);
  }
}

}  // namespace
}  // namespace corvelle::test
