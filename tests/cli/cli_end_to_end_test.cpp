// The built corvelle-cli on real files, run as a script runs it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/cli/cli_process.h"
#include "tests/support/mounted_disk.h"
#include "tests/support/temp_dir.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A source, an output directory and a restore directory in one temp dir.
struct Workspace {
  Workspace() {
    fs::create_directory(dir.Path() / "out");
    fs::create_directory(dir.Path() / "back");
  }
  std::string Source(std::size_t size, const std::string& name = "src.bin") {
    source = PatternBytes(size);
    WriteFile(dir.File(name), source);
    return dir.File(name);
  }
  std::string Out() const { return dir.File("out") + "/"; }
  std::string Back() const { return dir.File("back"); }
  TempDir dir;
  std::vector<char> source;
};

// The checking tool checks the list in the volumes' folder as a user would
// run it there. Without the tool the test is reported skipped (what ran
// before still counts: a failure stays a failure).
void CheckWithTool(const std::string& tool, const std::string& folder, const std::string& list) {
  if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << tool << " is not installed";
  const std::string command =
      "cd '" + folder + "' && " + tool + " --strict -c '" + list + "' >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(CliRoundTrip, SplitThenRestoreGivesBackTheSourceByteForByte) {
  struct Case {
    const char* what;
    std::size_t size;
    std::vector<std::string> options;
    int volumes;
    int picked;  // the volume the restore is started from
    const char* list;
  };
  const Case cases[] = {
      {"one volume, automatic size", 50000, {}, 1, 1, "src.xxh128"},
      // 4 blocks: a full volume holds 3 (its data stays below the volume size).
      {"two volumes",
       4 * 8192 + 5424,
       {"--size", "custom", "--blocks", "4", "--checksum", "sha256"},
       2,
       2,
       "src.sha256"},
      // 3 blocks: 2 per volume; volumes 10 to 12 have two-digit numbers.
      {"twelve volumes", 23 * 8192 + 5000, {"--size=custom", "--blocks=3"}, 12, 12, "src.xxh128"},
      {"no list", 50000, {"--checksum=none"}, 1, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w;
    const std::string source = w.Source(c.size);
    std::vector<std::string> args{"split", source, w.Out()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult split = RunCli(args);
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.out, "Finished sucessfuly\n");
    EXPECT_EQ(split.err, "");  // no terminal: no progress, and nothing was asked

    std::vector<std::string> expected;
    for (int v = 1; v <= c.volumes; ++v) expected.push_back("src_#" + std::to_string(v) + ".vol");
    if (c.list) expected.push_back(c.list);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNames(w.dir.Path() / "out"), expected);
    if (c.list) {
      // One line per volume, in order.
      EXPECT_EQ(Count(ReadText(w.Out() + c.list), "\n"), c.volumes);
      CheckWithTool(std::string(c.list).ends_with("sha256") ? "sha256sum" : "xxh128sum", w.Out(),
                    c.list);
    }

    const std::string picked = w.Out() + "src_#" + std::to_string(c.picked) + ".vol";
    const CliResult restore = RunCli({"restore", picked, w.Back()});
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(restore.err, "");
    EXPECT_EQ(restore.out,
              c.list
                  ? "Finished sucessfuly\nChecksums checked against " + std::string(c.list) + ".\n"
                  : std::string("Finished sucessfuly\nNo checksum list beside the volumes: "
                                "checksums not checked.\n"));
    EXPECT_EQ(FileNames(w.Back()), std::vector<std::string>{"src.bin"});
    EXPECT_TRUE(ReadFile(w.Back() + "/src.bin") == w.source);
  }
}

TEST(CliRoundTrip, RelativePathsAndADirectoryOutputWithoutSlash) {
  Workspace w;
  w.Source(20000, "notes.tar.gz");
  const CliResult split = RunCli({"split", "notes.tar.gz", "out"}, "", w.dir.Path());
  ASSERT_EQ(split.status, 0) << split.err;
  EXPECT_EQ(FileNames(w.dir.Path() / "out"),
            (std::vector<std::string>{"notes.tar.xxh128", "notes.tar_#1.vol"}));
  const CliResult restore = RunCli({"restore", "out/notes.tar_#1.vol", "back"}, "", w.dir.Path());
  ASSERT_EQ(restore.status, 0) << restore.err;
  EXPECT_TRUE(ReadFile(w.Back() + "/notes.tar.gz") == w.source);
}

TEST(CliRoundTrip, MultiFileSetsGiveBackTheSourceByteForByte) {
  struct Case {
    const char* what;
    std::size_t size;
    std::vector<std::string> options;
    int volumes;
    const char* list;
  };
  const Case cases[] = {
      {"one volume, automatic size", 50000, {"--checksum", "sha256"}, 1, "src.sha256"},
      // 4 blocks: the block that passes the volume size stays, so a full volume holds 4.
      {"two volumes", 4 * 8192 + 5424, {"--size", "custom", "--blocks", "4"}, 2, "src.xxh128"},
      // 2 blocks per volume; volumes 10 to 12 have two-digit numbers.
      {"twelve volumes", 23 * 8192 + 5000, {"--size=custom", "--blocks=2"}, 12, "src.xxh128"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w;
    const std::string source = w.Source(c.size);
    std::vector<std::string> args{"split", source, w.Out(), "--method", "multi"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult split = RunCli(args);
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.out, "Finished sucessfuly\n");
    EXPECT_EQ(split.err, "");

    std::vector<std::string> expected;
    for (int v = 1; v <= c.volumes; ++v) expected.push_back("src" + std::to_string(v) + ".vol");
    expected.push_back(c.list);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNames(w.dir.Path() / "out"), expected);
    CheckWithTool(std::string(c.list).ends_with("sha256") ? "sha256sum" : "xxh128sum", w.Out(),
                  c.list);

    // Started from the last volume; the end-of-volume question comes after
    // every volume but the last, so a script answers with --yes.
    const std::string picked = w.Out() + "src" + std::to_string(c.volumes) + ".vol";
    const CliResult restore = RunCli({"restore", picked, w.Back(), "--method", "multi", "--yes"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(Count(restore.err,
                    "corvelle-cli: Reached the end of volume. Please insert next and answer OK to "
                    "continue or cancel to exit. Volume file: src"),
              c.volumes - 1);
    EXPECT_EQ(Count(restore.err, ".vol (--yes: OK)\n"), c.volumes - 1);
    EXPECT_TRUE(restore.out.ends_with("Checksums checked against " + std::string(c.list) + ".\n"))
        << restore.out;
    EXPECT_EQ(FileNames(w.Back()), std::vector<std::string>{"src.bin"});
    EXPECT_TRUE(ReadFile(w.Back() + "/src.bin") == w.source);
  }
}

TEST(CliSecureMode, AnExistingFileIsRefusedAndKeptAndOverwriteReplacesIt) {
  Workspace w;
  const std::string source = w.Source(30000);
  ASSERT_EQ(RunCli({"split", source, w.Out()}).status, 0);
  const std::string volume = w.Out() + "src_#1.vol";
  WriteFile(volume, std::string("keep me"));

  const CliResult split = RunCli({"split", source, w.Out()});
  EXPECT_EQ(split.status, 1);
  EXPECT_EQ(split.err,
            "corvelle-cli: A file with the input name pattern already exists, and the operating "
            "mode is secure. Split canceled: '" +
                volume + "': File exists\n");
  EXPECT_EQ(ReadText(volume), "keep me");
  EXPECT_EQ(RunCli({"split", source, w.Out(), "--mode", "overwrite"}).status, 0);

  ASSERT_EQ(RunCli({"restore", volume, w.Back()}).status, 0);
  WriteFile(w.Back() + "/src.bin", std::string("mine"));
  const CliResult restore = RunCli({"restore", volume, w.Back()});
  EXPECT_EQ(restore.status, 1);
  EXPECT_EQ(restore.err,
            "corvelle-cli: A file with the output name pattern already exists, and the operating "
            "mode is secure. Restore canceled: '" +
                w.Back() + "/src.bin': File exists\n");
  EXPECT_EQ(ReadText(w.Back() + "/src.bin"), "mine");
  EXPECT_EQ(RunCli({"restore", volume, w.Back(), "--mode=overwrite"}).status, 0);
  EXPECT_TRUE(ReadFile(w.Back() + "/src.bin") == w.source);
}

TEST(CliQuestions, WithoutATerminalTheyAreAnsweredCancel) {
  Workspace w;
  const std::string source = w.Source(40000);
  ASSERT_EQ(RunCli({"split", source, w.Out(), "--size", "custom", "--blocks", "4"}).status, 0);
  fs::remove(w.Out() + "src_#2.vol");

  // "ok" on a stdin that is no terminal is not an answer.
  const CliResult r = RunCli({"restore", w.Out() + "src_#1.vol", w.Back()}, "ok\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "corvelle-cli: Reached the end of volume. Please insert the next disk and answer OK to "
            "continue or Cancel to Stop. Volume file: src_#2.vol (no terminal to answer: "
            "Cancel)\ncorvelle-cli: Stopped before the job completed.\n");
}

TEST(CliQuestions, YesEndsAQuestionThatComesBackWithNothingCopied) {
  Workspace w;
  const std::string source = w.Source(40000);
  ASSERT_EQ(RunCli({"split", source, w.Out(), "--size", "custom", "--blocks", "4"}).status, 0);
  fs::remove(w.Out() + "src_#2.vol");

  // Volume 2 never comes: OK to the end of volume 1, OK to the first request
  // for volume 2, Cancel when it is asked for again.
  const CliResult r = RunCli({"restore", w.Out() + "src_#1.vol", w.Back(), "--yes"});
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(Count(r.err, "Reached the end of volume."), 1);
  EXPECT_EQ(Count(r.err, "Please insert the disk with volume #2 and answer OK"), 2);
  EXPECT_EQ(Count(r.err, "(--yes: OK)"), 2);
  EXPECT_EQ(Count(r.err, "(--yes: Cancel, asked again with nothing copied since)"), 1);
  EXPECT_TRUE(Contains(r.err, "Stopped before the job completed."));
}

TEST(CliQuestions, YesEndsASplitOntoADiskThatStaysFull) {
  Workspace w;
  // Larger than a floppy, so that no pause follows each block.
  const auto disk = test::MountedDisk::Tmpfs(w.dir.Path() / "disk", "2m");
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  const std::string source = w.Source(3 * 1024 * 1024);

  const CliResult r = RunCli({"split", source, w.dir.File("disk") + "/", "--yes"});
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 3) << r.err;
  // The write that failed asks for a new disk; OK; the disk is still full, so
  // the same question comes back before anything was copied: Cancel.
  EXPECT_EQ(
      Count(r.err, "corvelle-cli: The destination disk is full, please exchange it and answer OK"),
      2);
  EXPECT_EQ(Count(r.err, "(--yes: OK)"), 1);
  EXPECT_EQ(Count(r.err, "(--yes: Cancel"), 1);
  EXPECT_EQ(FileNames(w.dir.Path() / "disk"), std::vector<std::string>{"src_#1.vol"});
}

TEST(CliQuestions, YesEndsAMultiFileSplitOntoADiskThatStaysFull) {
  Workspace w;
  const auto disk = test::MountedDisk::Tmpfs(w.dir.Path() / "disk", "2m");
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  const std::string source = w.Source(3 * 1024 * 1024);

  const CliResult r =
      RunCli({"split", source, w.dir.File("disk") + "/", "--method", "multi", "--yes"});
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 3) << r.err;
  // The failed write asks for the next disk; OK; nothing fits on the same
  // full disk, so the question comes back with nothing copied: Cancel.
  EXPECT_EQ(
      Count(r.err, "corvelle-cli: Reached the end of volume. Please insert next and answer OK"), 2);
  EXPECT_EQ(Count(r.err, "(--yes: OK)"), 1);
  EXPECT_EQ(Count(r.err, "(--yes: Cancel"), 1);
  ASSERT_EQ(FileNames(w.dir.Path() / "disk"), std::vector<std::string>{"src1.vol"});
  // The volume the disk filled ends with whole blocks and its record.
  const std::vector<char> volume = ReadFile(w.dir.File("disk/src1.vol"));
  const std::string tail(volume.end() - std::min<std::size_t>(volume.size(), 64), volume.end());
  const auto record = tail.find(":m:0:0:3145728:1:src.bin:");
  ASSERT_NE(record, std::string::npos) << tail;
  EXPECT_EQ((volume.size() - tail.size() + record) % 8192, 0u);
}

TEST(CliQuestions, YesEndsWhenADiskTakesABlockButNotItsRecord) {
  // With 8 KiB left a volume takes one block, its record does not fit, and
  // the volume goes again: nothing stays, so OK cannot be answered twice.
  struct Case {
    const char* size;
    const char* method;
  };
  const Case cases[] = {
      {"8192", "multi"}, {"77824", "multi"}, {"147456", "multi"}, {"24576", "single"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size) + " " + c.method);
    Workspace w;
    const auto disk = test::MountedDisk::Tmpfs(w.dir.Path() / "disk", c.size);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    const std::string source = w.Source(200000);
    const CliResult r =
        RunCli({"split", source, w.dir.File("disk") + "/", "--method", c.method, "--yes"});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_LE(Count(r.err, "(--yes: OK)"), 3);
    // Every volume left is whole: a record ends it.
    for (const std::string& name : FileNames(w.dir.Path() / "disk")) {
      const std::vector<char> volume = ReadFile(w.dir.File("disk/" + name));
      const std::string tail(volume.end() - std::min<std::size_t>(volume.size(), 64), volume.end());
      EXPECT_NE(tail.find(":src.bin:"), std::string::npos) << name;
    }
  }
}

TEST(CliRestore, TakesTheMethodFromTheVolumesRecord) {
  Workspace w;
  const std::string source = w.Source(5 * 8192 + 100);
  ASSERT_EQ(
      RunCli({"split", "-q", "-m", "multi", "-s", "custom", "-b", "2", source, w.Out()}).status, 0);
  const std::string picked = w.Out() + "src1.vol";

  const CliResult wrong = RunCli({"restore", "--method", "single", picked, w.Back()});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err,
            "corvelle-cli: 'src1.vol' is a multi-file volume: restore it with --method multi, "
            "or without --method\n");
  EXPECT_TRUE(FileNames(w.Back()).empty());

  // No --method: the record says multi; the multi-file restore asks before
  // each next volume, which --yes answers.
  const CliResult r = RunCli({"restore", "-y", picked, w.Back()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(w.Back() + "/src.bin"), w.source);
}

// --size as a byte count: no volume file, record included, passes it; one
// that leaves the single-file tail room makes the same volumes as the block
// count it stands for.
TEST(CliSplit, ByteSizesBoundEveryVolumeFile) {
  struct Case {
    std::vector<std::string> method;
    std::size_t sourceSize;
  };
  const Case cases[] = {
      {{}, 6 * 8192 + 848},   // the tail joins a volume of two blocks and fits
      {{}, 4 * 8192 + 4000},  // the tail would pass 20000 there: volumes of one block
      {{"-m", "multi"}, 4 * 8192 + 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sourceSize) + (c.method.empty() ? " single" : " multi"));
    Workspace w;
    const std::string source = w.Source(c.sourceSize);
    std::vector<std::string> args{"split", "-q", "--size", "20000", source, w.Out()};
    args.insert(args.end(), c.method.begin(), c.method.end());
    const CliResult split = RunCli(args);
    ASSERT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.out, "") << "--quiet has no closing message";
    std::size_t total = 0;
    for (const std::string& name : FileNames(w.dir.Path() / "out")) {
      const auto size = fs::file_size(w.dir.Path() / "out" / name);
      EXPECT_LE(size, 20000u) << name;
      total += size;
    }
    EXPECT_GT(total, c.sourceSize);
    // The volumes sort before their checksum list's name.
    EXPECT_EQ(FileNames(w.dir.Path() / "out").front(), "src.xxh128");
    std::vector<std::string> restore{"restore", "-q", "-y",
                                     w.Out() + FileNames(w.dir.Path() / "out")[1], w.Back()};
    ASSERT_EQ(RunCli(restore).status, 0);
    EXPECT_EQ(ReadFile(w.Back() + "/src.bin"), w.source);
  }

  Workspace bytes, blocks;
  bytes.Source(6 * 8192 + 848);
  blocks.Source(6 * 8192 + 848);
  // The same age in both records.
  fs::last_write_time(blocks.dir.File("src.bin"), fs::last_write_time(bytes.dir.File("src.bin")));
  ASSERT_EQ(RunCli({"split", "-s", "20000", bytes.dir.File("src.bin"), bytes.Out()}).status, 0);
  ASSERT_EQ(
      RunCli({"split", "-s", "custom", "-b", "3", blocks.dir.File("src.bin"), blocks.Out()}).status,
      0);
  const auto names = FileNames(bytes.dir.Path() / "out");
  ASSERT_EQ(names, FileNames(blocks.dir.Path() / "out"));
  for (const std::string& name : names)
    EXPECT_EQ(ReadFile(bytes.Out() + name), ReadFile(blocks.Out() + name)) << name;
}

TEST(CliBadInput, IsRefusedWithStatusTwoAndWritesNothing) {
  Workspace w;
  const std::string source = w.Source(1000);
  fs::create_directory(w.dir.Path() / "adir");
  ASSERT_EQ(::mkfifo(w.dir.File("pipe").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"split", "", w.Out()}, "Error - No input file specified"},
      {{"split", w.dir.File("missing.bin"), w.Out()},
       "Error - Specified input file is not available"},
      {{"split", w.dir.File("adir"), w.Out()}, "Error - Specified input file is not available"},
      // A pipe or a device is a stream: refused where it could not be
      // finished, before it is opened (this FIFO has no writer).
      {{"split", w.dir.File("pipe"), w.Out()},
       "a split from a stream needs the volumes' file name"},
      {{"split", w.dir.File("pipe"), w.Out() + "x.vol"}, "a split from a stream needs --size"},
      {{"split", "-", w.Out() + "x.vol", "-s", "1.4m", "--resume"}, "cannot be resumed"},
      {{"split", source, w.Out(), "-m", "multi", "--resume-at", "2"},
       "--resume-at needs the single method"},
      {{"split", source, w.Out(), "--resume", "--resume-at", "2"}, "exclude each other"},
      {{"split", source, ""}, "Error - No output path specified"},
      {{"split", source, w.dir.File("nowhere") + "/"},
       "Error - Specified output path not available"},
      {{"split", source, w.dir.File("nowhere/set.vol")},
       "Error - Specified output path not available"},
      {{"split", source, w.Out(), "--size", "custom", "--blocks", "1"},
       "--blocks needs a whole number"},
      {{"split", source}, "split needs SOURCE and OUTPUT"},
      {{"restore", "", w.Back()}, "Error - No input file specified"},
      {{"restore", w.dir.File("adir"), w.Back()},
       "cannot restore from '" + w.dir.File("adir") + "': Is a directory"},
      {{"restore", source, ""}, "Error - No output path specified"},
      {{"restore", source, source + "/under"},
       "cannot create directory '" + source + "/under': Not a directory"},
      {{"frobnicate"}, "corvelle-cli: unknown command 'frobnicate'"},
      {{}, "corvelle-cli: missing command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(FileNames(w.dir.Path() / "out").empty());
  EXPECT_TRUE(FileNames(w.Back()).empty());
}

TEST(CliFailure, APlainFileIsNotASplitArchive) {
  Workspace w;
  const std::string plain = w.Source(5000, "plain.txt");
  const CliResult r = RunCli({"restore", plain, w.Back()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "corvelle-cli: Selected file is not a split archive: '" + plain +
                       "': not a volume: no valid volume record ends it\n");
  EXPECT_TRUE(FileNames(w.Back()).empty());
}

TEST(CliFailure, AFailureTheJobToldGetsNoSecondMessage) {
  // A drive too small for any volume: the split says so itself, and the
  // generic "unhandled system error" line would only contradict it.
  Workspace w;
  const fs::path at = w.dir.Path() / "tiny";
  fs::create_directory(at);
  MountedDisk disk = MountedDisk::Tmpfs(at, "8k");
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  const CliResult r = RunCli({"split", w.Source(20000), disk.Dir()});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("corvelle-cli: Split canceled: The destination drive holds "))
      << r.err;
  EXPECT_TRUE(
      r.err.ends_with(" bytes, too few for a volume of more than one block of 8192 "
                      "bytes\n"))
      << r.err;
  EXPECT_EQ(Count(r.err, "\n"), 1) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(CliInfo, VersionAndHelp) {
  const CliResult version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("corvelle-cli (Corvelle) 3.4\nCopyright (C) 2026 "))
      << version.out;

  const CliResult help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Contains(help.out, "split SOURCE OUTPUT"));
  EXPECT_TRUE(Contains(help.out, "restore VOLUME DESTDIR"));

  const CliResult splitHelp = RunCli({"split", "--help"});
  EXPECT_EQ(splitHelp.status, 0);
  EXPECT_TRUE(Contains(splitHelp.out, "usage: corvelle-cli split SOURCE OUTPUT"));
}

}  // namespace
}  // namespace corvelle::test

namespace corvelle::test {
namespace {

// Every failure on stderr as coreutils writes one: the program's name, one
// line, the file in quotes and the system's reason at the end.
TEST(CliMessages, AFailureIsOnePrefixedLineNamingTheFileAndTheReason) {
  Workspace w;
  const std::string source = w.Source(30000);
  fs::create_directory(w.dir.Path() / "adir");
  WriteFile(w.dir.File("plain"), std::string("not a directory"));
  ASSERT_EQ(RunCli({"split", source, w.Out()}).status, 0);
  struct Case {
    std::vector<std::string> args;
    std::string file, reason;
    bool quoted = true;  // the volume a job could not write, named by the job unquoted
  };
  std::vector<Case> cases = {
      {{"stat", w.dir.File("adir")}, w.dir.File("adir"), "Is a directory"},
      {{"stat", w.dir.File("gone.vol")}, w.dir.File("gone.vol"), "No such file or directory"},
      {{"verify", w.dir.File("adir")}, w.dir.File("adir"), "Is a directory"},
      {{"verify", w.dir.File("gone.vol")}, w.dir.File("gone.vol"), "No such file or directory"},
      {{"split", w.dir.File("adir"), w.Out()}, w.dir.File("adir"), "Is a directory"},
      {{"split", w.dir.File("gone"), w.Out()}, w.dir.File("gone"), "No such file or directory"},
      {{"split", source, w.dir.File("nowhere") + "/"},
       w.dir.File("nowhere"),
       "No such file or directory"},
      {{"restore", w.Out() + "src_#1.vol", w.dir.File("plain")},
       w.dir.File("plain"),
       "Not a directory"},
      {{"restore", w.dir.File("adir"), w.Back()}, w.dir.File("adir"), "Is a directory"},
      {{"split", source, w.Out()}, w.Out() + "src_#1.vol", "File exists"},
  };
  fs::create_directory(w.dir.Path() / "ro");
  const MountedDisk disk = MountedDisk::Tmpfs(w.dir.Path() / "ro", "1m");
  if (disk.Mounted() && std::system(("mount -o remount,ro '" + disk.Dir() + "'").c_str()) == 0)
    cases.push_back({{"split", source, disk.Dir(), "-s", "custom", "-b", "2"},
                     disk.Dir() + "src_#1.vol",
                     "Read-only file system",
                     false});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliResult r = RunCli(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.err.starts_with("corvelle-cli: ")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(Contains(r.err, c.quoted ? "'" + c.file + "'" : c.file)) << r.err;
    EXPECT_TRUE(r.err.ends_with(": " + c.reason + "\n")) << r.err;
    EXPECT_FALSE(Contains(r.err, "\r") || Contains(r.err, "click")) << r.err;
  }
}

}  // namespace
}  // namespace corvelle::test
