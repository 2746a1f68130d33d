// corvelle-cli split from a stream: standard input, a FIFO, a real pipe from
// tar. The finished set equals a split of the same bytes from a file with the
// same name and age; a set whose stream broke off is never taken for whole.
#include <signal.h>
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/volume_format.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

const std::string kCli = CORVELLE_CLI_PATH;

// Runs a bash command line; its exit status.
int Shell(const std::string& line) {
  const int status = std::system(("bash -c '" + line + "'").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The age volume 1 of a set records, as a moment.
std::time_t RecordedAge(const std::string& volume) {
  auto file = platform::SystemFileSystem().OpenRead(volume);
  EXPECT_TRUE(file) << volume;
  if (!file) return 0;
  const engine::TRecordRead read = engine::ReadVolumeRecord(*file);
  const engine::TParsedRecord parsed = engine::ParseRecordFields(read.record);
  EXPECT_TRUE(parsed) << volume;
  const auto moment = platform::FromDosDateTime(static_cast<std::int32_t>(parsed.fields.age));
  EXPECT_TRUE(moment);
  return moment.value_or(0);
}

void ExpectSameFiles(const fs::path& a, const fs::path& b) {
  const auto names = FileNames(a);
  ASSERT_EQ(names, FileNames(b));
  for (const std::string& name : names)
    EXPECT_TRUE(ReadFile((a / name).string()) == ReadFile((b / name).string())) << name;
}

TEST(CliStream, ASplitFromAPipeEqualsASplitOfTheSameBytesFromAFile) {
  constexpr std::size_t kBlock = 8192;
  struct Case {
    const char* what;
    std::string feed;  // bash that writes the stream, given SRC (the bytes are also kept there)
    std::size_t size;  // of SRC, when the feed is cat
    std::vector<std::string> options;
    int volumes;
  };
  const Case cases[] = {
      {"tar through a pipe", "tar c -C TREE . | tee SRC", 0, {"-s", "custom", "-b", "3"}, 0},
      {"empty stream: a volume of its record alone", "cat SRC", 0, {"-s", "1.4m"}, 1},
      {"whole volumes: the last ends with the stream",
       "cat SRC",
       4 * kBlock,
       {"-s", "custom", "-b", "3"},
       2},
      {"a last, shorter block joins a full volume",
       "cat SRC",
       4 * kBlock + 100,
       {"-s", "custom", "-b", "3"},
       2},
      {"multi: a stream ending with a full volume gets a record-only one",
       "cat SRC",
       4 * kBlock,
       {"-m", "multi", "-s", "custom", "-b", "2", "--checksum", "sha256"},
       3},
      {"multi, automatic size", "cat SRC", 5 * kBlock + 7, {"-m", "multi"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories(dir.Path() / "tree/sub");
    WriteFile(dir.File("tree/a.txt"), PatternBytes(30000, 3));
    WriteFile(dir.File("tree/sub/b.bin"), PatternBytes(50000, 4));
    const std::string src = dir.File("src.tar");
    WriteFile(src, PatternBytes(c.size, 7));
    fs::create_directory(dir.Path() / "piped");
    fs::create_directory(dir.Path() / "filed");

    std::string feed = c.feed;
    for (auto at = feed.find("SRC"); at != std::string::npos; at = feed.find("SRC"))
      feed.replace(at, 3, src);
    for (auto at = feed.find("TREE"); at != std::string::npos; at = feed.find("TREE"))
      feed.replace(at, 4, dir.File("tree"));
    std::string options;
    for (const std::string& o : c.options) options += " " + o;
    ASSERT_EQ(Shell("set -o pipefail; " + feed + " | " + kCli + " split - " + dir.File("piped") +
                    "/set.tar.vol -q" + options),
              0);

    // The same bytes from a file named as the records name it, of that age.
    const bool multi = options.find("multi") != std::string::npos;
    const std::string first = multi ? "set.tar1.vol" : "set.tar_#1.vol";
    const std::time_t age = RecordedAge(dir.File("piped/" + first));
    const struct utimbuf times { age, age };
    ASSERT_EQ(::utime(src.c_str(), &times), 0);
    ASSERT_EQ(Shell(kCli + " split " + src + " " + dir.File("filed") +
                    "/set.tar.vol -q --name set.tar" + options),
              0);
    ExpectSameFiles(dir.Path() / "piped", dir.Path() / "filed");
    if (c.volumes > 0) {
      EXPECT_EQ(FileNames(dir.Path() / "piped").size(), c.volumes + 1u);
    }

    const CliResult back =
        RunCli({"restore", dir.File("piped/" + first), dir.File("back"), "--yes"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(ReadFile(dir.File("back/set.tar")) == ReadFile(src));
  }
}

TEST(CliStream, AFifoAndTheOutputsNameGiveTheRecordsName) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(dir.File("src"), PatternBytes(70000));
  ASSERT_EQ(Shell("cat " + dir.File("src") + " > " + fifo + " & " + kCli + " split " + fifo + " " +
                  dir.File("backup.tar.vol") + " -s custom -b 5 -q; wait"),
            0);
  const CliResult stat = RunCli({"stat", "--json", dir.File("backup.tar_#1.vol")});
  EXPECT_NE(stat.out.find("\"name\":\"backup.tar\""), std::string::npos) << stat.out;
  const CliResult verify = RunCli({"verify", dir.File("backup.tar_#2.vol")});
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
}

TEST(CliStream, AStreamThatBrokeOffLeavesASetThatIsNeverWhole) {
  // The writer sends its bytes and stays; the split is ended before the
  // stream is: stopped by a signal it takes, or killed outright.
  for (const char* signal : {"TERM", "KILL"}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WriteFile(dir.File("src"), PatternBytes(10 * 16384 + 5000));
    const std::string out = dir.File("s.vol");
    const int status =
        Shell("(cat " + dir.File("src") + "; exec sleep 30) > " + fifo + " & w=$!; " + kCli +
              " split " + fifo + " " + out + " -s custom -b 3 2>" + dir.File("err") +
              " & c=$!; for i in $(seq 200); do [ -e " + dir.File("s_#10.vol") +
              " ] && break; sleep 0.05; done; sleep 0.3; kill -" + signal +
              " $c; wait $c; s=$?; kill $w; wait $w; exit $s");
    EXPECT_EQ(status, std::string(signal) == "TERM" ? 3 : 128 + 9);
    EXPECT_TRUE(fs::exists(dir.File("s_#9.vol")));
    EXPECT_FALSE(fs::exists(dir.File("s.xxh128")));
    const CliResult verify = RunCli({"verify", dir.File("s_#1.vol")});
    EXPECT_EQ(verify.status, 1) << verify.out;
    const CliResult restore = RunCli({"restore", dir.File("s_#1.vol"), dir.File("back")});
    EXPECT_NE(restore.status, 0);
    EXPECT_FALSE(fs::exists(dir.File("back")));
  }
}

TEST(CliStream, WhatCannotBeFinishedIsRefusedBeforeReading) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"split", "-", dir.File("x.vol")}, "a split from a stream needs --size"},
      {{"split", "-", dir.Dir()}, "needs the volumes' file name in OUTPUT, or --name"},
  };
  for (const Case& c : cases) {
    // Standard input would never end: a refusal must come without reading it.
    const CliResult r = RunCli(c.args, "data that is never read");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_TRUE(FileNames(dir.Path()).empty());
}

// A set of a tar of a small tree, cut through a pipe.
struct TarSet {
  explicit TarSet(std::size_t bigFile = 90000) {
    fs::create_directories(dir.Path() / "tree/sub");
    WriteFile(dir.File("tree/a.txt"), PatternBytes(60000, 3));
    WriteFile(dir.File("tree/sub/b.bin"), PatternBytes(bigFile, 4));
    EXPECT_EQ(Shell("tar c -C " + dir.File("tree") + " . | tee " + dir.File("src.tar") + " | " +
                    kCli + " split - " + dir.File("set.tar.vol") + " -s custom -b 4 -q"),
              0);
  }
  std::string Volume(int v) const { return dir.File("set.tar_#" + std::to_string(v) + ".vol"); }
  TempDir dir;
};

TEST(CliStream, ARestoreToStandardOutputGivesTheDataAndNothingElse) {
  TarSet set;
  const CliResult r = RunCli({"restore", set.Volume(3), "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::vector<char>(r.out.begin(), r.out.end()), ReadFile(set.dir.File("src.tar")));
  EXPECT_EQ(r.err, "Finished sucessfuly\nChecksums checked against set.tar.xxh128.\n");

  // Through a real pipe into tar, which lists what it was given.
  ASSERT_EQ(Shell("set -o pipefail; " + kCli + " restore " + set.Volume(1) + " - -q | tar t > " +
                  set.dir.File("listed") + " && tar tf " + set.dir.File("src.tar") + " > " +
                  set.dir.File("expected")),
            0);
  EXPECT_EQ(ReadText(set.dir.File("listed")), ReadText(set.dir.File("expected")));
  EXPECT_NE(ReadText(set.dir.File("listed")).find("sub/b.bin"), std::string::npos);
}

TEST(CliStream, AReaderThatStopsEarlyEndsTheRestoreQuietly) {
  // More than a pipe holds, so that the restore is still writing when the
  // reader leaves (a pipe of large pages held all of a small set).
  TarSet set(4 << 20);
  const std::string err = set.dir.File("err");
  // The status of the restore, as a pipe's writer ends: by SIGPIPE.
  EXPECT_EQ(Shell(kCli + " restore " + set.Volume(1) + " - 2>" + err +
                  " | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}"),
            128 + SIGPIPE);
  EXPECT_EQ(ReadText(err), "");
}

TEST(CliStream, DamageBeforeAnyByteLeftGivesNoOutputAndLaterDamageSaysSo) {
  struct Case {
    int damaged;     // the volume with a changed byte
    bool withList;   // the checksum list stays beside the volumes
    bool anyOutput;  // bytes reached standard output before the damage was found
  };
  const Case cases[] = {{1, true, false}, {4, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damaged);
    TarSet set;
    FlipByteFromEnd(set.Volume(c.damaged), 5000);
    const CliResult r = RunCli({"restore", set.Volume(1), "-"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.empty(), !c.anyOutput);
    EXPECT_NE(r.err.find("does not match its checksum"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("incomplete") != std::string::npos, c.anyOutput) << r.err;
  }
  // No list, a volume missing: what came before it is out, and said to be partial.
  TarSet set;
  fs::remove(set.dir.File("set.tar.xxh128"));
  fs::remove(set.Volume(3));
  const CliResult r = RunCli({"restore", set.Volume(1), "-"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out.size(), 2u * 3 * 8192);
  EXPECT_NE(r.err.find("the output on standard output is incomplete"), std::string::npos) << r.err;
}

TEST(CliStream, StandardOutputIntoAVolumeOfTheSetIsRefused) {
  TarSet set;
  const std::vector<char> before = ReadFile(set.Volume(2));
  EXPECT_EQ(Shell(kCli + " restore " + set.Volume(1) + " - >> " + set.Volume(2) + " 2>/dev/null"),
            1);
  EXPECT_EQ(ReadFile(set.Volume(2)), before);
}

}  // namespace
}  // namespace corvelle::test
