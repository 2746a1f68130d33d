// corvelle-cli verify on real sets, its report read as a script reads it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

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

QJsonObject Json(const CliResult& r) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out;
  EXPECT_TRUE(document.isObject()) << r.out;
  return document.object();
}

// Four volumes of two blocks each.
struct VerifySet {
  explicit VerifySet(const std::string& method = "single") {
    fs::create_directory(dir.Path() / "out");
    WriteFile(dir.File("src.bin"), PatternBytes(7 * 8192 + 1000));
    const CliResult split =
        RunCli({"split", dir.File("src.bin"), dir.File("out") + "/", "--method", method, "--size",
                "custom", "--blocks", method == "single" ? "3" : "2"});
    EXPECT_EQ(split.status, 0) << split.err;
    single = method == "single";
  }
  std::string Volume(int v) const {
    return dir.File("out/src" + std::string(single ? "_#" : "") + std::to_string(v) + ".vol");
  }
  TempDir dir;
  bool single = true;
};

TEST(CliVerify, AWholeSetPassesAndItsJsonSaysWhatTheRecordsSay) {
  for (const std::string method : {"single", "multi"}) {
    SCOPED_TRACE(method);
    const VerifySet set(method);
    const CliResult text = RunCli({"verify", set.Volume(2)});
    EXPECT_EQ(text.status, 0) << text.out << text.err;
    EXPECT_TRUE(Contains(text.out, "Source: src.bin, 58344 bytes\n")) << text.out;
    EXPECT_TRUE(Contains(text.out, "The set is complete: a restore would succeed.\n"));
    EXPECT_EQ(text.err, "");

    const CliResult json = RunCli({"verify", "--json", set.Volume(4)});
    EXPECT_EQ(json.status, 0);
    const QJsonObject report = Json(json);
    EXPECT_TRUE(report["restorable"].toBool());
    EXPECT_EQ(report["source"].toObject()["name"].toString(), "src.bin");
    EXPECT_EQ(report["source"].toObject()["size"].toInt(), 58344);
    EXPECT_EQ(report["method"].toString().toStdString(), method);
    EXPECT_EQ(report["dataTotal"].toInt(), 58344);
    EXPECT_TRUE(report["lengthsAddUp"].toBool());
    const QJsonArray volumes = report["volumes"].toArray();
    ASSERT_EQ(volumes.size(), 4);
    for (int v = 0; v < 4; ++v) {
      EXPECT_EQ(volumes[v].toObject()["number"].toInt(), v + 1);
      EXPECT_EQ(volumes[v].toObject()["state"].toString(), "present");
    }
    EXPECT_TRUE(report["missing"].toArray().isEmpty());
    EXPECT_TRUE(report["problems"].toArray().isEmpty());
  }
}

TEST(CliVerify, AnIncompleteSetFailsWithEachProblemOnItsOwnLine) {
  const VerifySet set;
  fs::remove(set.Volume(2));
  WriteFile(set.Volume(3), std::string("not a volume"));
  const CliResult text = RunCli({"verify", set.Volume(1)});
  EXPECT_EQ(text.status, 1);
  EXPECT_TRUE(Contains(text.out, "\nProblem: src_#2.vol: not found (volume 2)\n")) << text.out;
  EXPECT_TRUE(
      Contains(text.out,
               "\nProblem: src_#3.vol: not a volume of this set (holds no valid volume record)\n"));
  EXPECT_TRUE(Contains(text.out, "a restore would not succeed.\n"));

  const QJsonObject report = Json(RunCli({"verify", set.Volume(1), "--json"}));
  EXPECT_FALSE(report["restorable"].toBool());
  const QJsonArray missing = report["missing"].toArray();
  ASSERT_EQ(missing.size(), 1);
  EXPECT_EQ(missing[0].toObject()["first"].toInt(), 2);
  EXPECT_EQ(missing[0].toObject()["last"].toInt(), 2);
  // Volume 3's bytes changed as well, which its checksum says.
  EXPECT_EQ(report["problems"].toArray().size(), 3);
  EXPECT_EQ(report["checksumList"].toObject()["file"].toString(), "src.xxh128");
  EXPECT_EQ(report["volumes"].toArray()[1].toObject()["state"].toString(), "foreign");

  // A file that is no volume at all.
  const CliResult none = RunCli({"verify", set.Volume(3)});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "Problem: src_#3.vol: not a volume (no valid volume record)\n");
}

TEST(CliVerify, BadArgumentsExitWithTwo) {
  const VerifySet set;
  const std::vector<std::vector<std::string>> cases = {
      {"verify"},
      {"verify", "--fast", set.Volume(1)},
      {"verify", set.Volume(1), set.Volume(2)},
      {"verify", set.dir.File("out/none_#1.vol")},
      {"verify", set.dir.File("out")},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("corvelle-cli: ")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(RunCli({"verify", "--help"}).status, 0);
}

// A real filesystem with room for the volume but not for its list: the
// split completes and says so, and nothing of the list is left.
TEST(CliChecksums, ADiskWithoutRoomForTheListKeepsTheVolumesWholeAndNoPartOfIt) {
  TempDir dir;
  fs::create_directory(dir.Path() / "disk");
  const MountedDisk disk = MountedDisk::Tmpfs(dir.Path() / "disk", "16k");
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  // One multi-file volume of two blocks less 100 bytes and its record: four pages.
  WriteFile(dir.File("src.bin"), PatternBytes(2 * 8192 - 100));
  const CliResult split = RunCli({"split", dir.File("src.bin"), disk.Dir(), "--method", "multi",
                                  "--size", "custom", "--blocks", "2"});
  EXPECT_EQ(split.status, 0) << split.err;
  EXPECT_TRUE(Contains(split.err,
                       "corvelle-cli: The checksum list src.xxh128 cannot be written: No space "
                       "left on device. The volumes are complete; no list checks them.\n"))
      << split.err;
  std::vector<std::string> left;  // hidden names included
  for (const auto& entry : fs::directory_iterator(dir.Path() / "disk"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"src1.vol"});

  const CliResult verify = RunCli({"verify", disk.Dir() + "src1.vol"});
  EXPECT_EQ(verify.status, 0) << verify.out;
  EXPECT_TRUE(
      Contains(verify.out, "Checksums: not checked (no checksum list beside the volumes)\n"));
}

}  // namespace
}  // namespace corvelle::test

namespace corvelle::test {
namespace {

// Every key of an object and of the objects in it, as "source.name".
QStringList KeyPaths(const QJsonObject& object, const QString& prefix = "") {
  QStringList paths;
  for (auto it = object.begin(); it != object.end(); ++it) {
    paths << prefix + it.key();
    if (it.value().isObject()) paths << KeyPaths(it.value().toObject(), prefix + it.key() + ".");
  }
  return paths;
}

// A script reads every outcome with the same keys: a whole set, a damaged
// one, a file that is no volume and one that is not there.
TEST(CliVerify, JsonHasTheSameKeysForEveryOutcomeAndTheAgeInIso8601) {
  VerifySet set;
  WriteFile(set.dir.File("notes.txt"), "Most text files end like this.\n");
  const CliResult whole = RunCli({"verify", "--json", set.Volume(1)});
  ASSERT_EQ(whole.status, 0) << whole.err;
  const QJsonObject good = Json(whole);
  EXPECT_EQ(good["version"].toInt(), 1);
  const QJsonObject source = good["source"].toObject();
  const QDateTime age = QDateTime::fromString(source["age"].toString(), Qt::ISODate);
  ASSERT_TRUE(age.isValid()) << source["age"].toString().toStdString();
  EXPECT_TRUE(source["age"].toString().contains(QRegularExpression("[+-]\\d\\d:\\d\\d$")));
  // The packed age keeps its value; its moment is the source's time, in
  // steps of two seconds.
  EXPECT_GT(source["ageDosDateTime"].toInteger(), 0);
  struct stat st {};
  ASSERT_EQ(::stat(set.dir.File("src.bin").c_str(), &st), 0);
  EXPECT_EQ(age.toSecsSinceEpoch(), st.st_mtime - st.st_mtime % 2);

  fs::remove(set.Volume(2));
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"verify", "--json", set.Volume(1)}, 1},
      {{"verify", "--json", set.dir.File("notes.txt")}, 1},
      {{"verify", "--json", set.dir.File("gone.vol")}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    const QJsonObject report = Json(r);
    EXPECT_EQ(KeyPaths(report).join(' ').toStdString(), KeyPaths(good).join(' ').toStdString());
    EXPECT_FALSE(report["restorable"].toBool());
    EXPECT_FALSE(report["problems"].toArray().isEmpty());
  }
}

TEST(CliVerify, StatusAndQuietPrintNothing) {
  VerifySet set;
  for (const char* option : {"--status", "-q", "--quiet"}) {
    SCOPED_TRACE(option);
    const CliResult good = RunCli({"verify", option, "--json", set.Volume(1)});
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out + good.err, "");
  }
  fs::remove(set.Volume(3));
  const CliResult damaged = RunCli({"verify", "--status", set.Volume(1)});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.out + damaged.err, "");
}

}  // namespace
}  // namespace corvelle::test

namespace corvelle::test {
namespace {

// A list the user made again with the standard tools (BSD form, "./" names,
// CRLF ends) checks the set as the split's own list does; a line that
// cannot be read is named by its number.
TEST(CliVerify, ReadsTheListsTheStandardToolsWriteAndNamesABadLine) {
  if (std::system("command -v sha256sum >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "sha256sum is not installed";
  VerifySet set;
  const std::string out = set.dir.File("out");
  fs::remove(out + "/src.xxh128");
  const std::string make =
      "cd '" + out + "' && sha256sum --tag ./*.vol | sed 's/$/\\r/' > src.sha256";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const CliResult good = RunCli({"verify", set.Volume(2)});
  EXPECT_EQ(good.status, 0) << good.out;
  EXPECT_TRUE(Contains(good.out, "Checksums: checked against src.sha256")) << good.out;
  const CliResult restore = RunCli({"restore", set.Volume(1), set.dir.File("back")});
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_TRUE(Contains(restore.out, "Checksums checked against src.sha256.")) << restore.out;

  WriteFile(out + "/src.sha256", ReadText(out + "/src.sha256") + "not a checksum\n");
  const CliResult bad = RunCli({"verify", "--json", set.Volume(2)});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(Json(bad)["checksumList"].toObject()["status"].toString(), "damaged");
  EXPECT_TRUE(Contains(bad.out, "line 5 is not a checksum line")) << bad.out;
}

}  // namespace
}  // namespace corvelle::test
