// corvelle-cli stat on real volumes, run as a script runs it.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <filesystem>

#include "cli/stat_command.h"
#include "inspect/stat_texts.h"
#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace corvelle::test {
namespace {

// The expected stamp is made from the file's own modification time with the inspect formatter and
// the system locale, so no date format or time zone is written into the tests. A failed stat is
// reported but not fatal, as ASSERT needs a function returning void; the zeroed struct then keeps
// the result defined.
std::string TimeStampOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return inspect::TimeStampText(st.st_mtime, inspect::SystemLocale());
}

TEST(CliStat, FiveValuesOfAVolumeTheSplitWrote) {
  TempDir dir;
  // 40000 bytes need three volumes at two blocks of 8192 each, since two volumes would hold at
  // most 32768. That is where "2 of 3" comes from.
  WriteFile(dir.File("report.doc"), PatternBytes(40000));
  // Fatal on failure, because without the split there is no volume to read.
  ASSERT_EQ(
      RunCli({"split", dir.File("report.doc"), dir.Dir(), "--size", "custom", "--blocks", "2"})
          .status,
      0);
  // Named relative to the working directory, as a terminal user would.
  const CliResult stat = RunCli({"stat", "report_#2.vol"}, "", dir.Path());
  EXPECT_EQ(stat.status, 0) << stat.err;
  EXPECT_EQ(stat.err, "");
  // The size is shown in thousands of bytes with no trailing zeros: 40000 becomes 40, and 1457664
  // in the next test becomes 1457.664.
  EXPECT_EQ(stat.out,
            "File Name: report.doc\n"
            "File Size: 40\n"
            "Split Type: Single-File\n"
            "Volume: 2 of 3\n"
            "Time Stamp: " +
                TimeStampOf(dir.File("report_#2.vol")) + "\n");
}

TEST(CliStat, MultiFileRecordAndUnprintableName) {
  TempDir dir;
  // A record written by hand behind 500 bytes of data. Its last field is the length of the record
  // up to that field, 35 here, so changing the name or a number means counting again. The field
  // after "3" is empty because a multi-file record carries no volume count.
  WriteFile(dir.File("m.vol"), std::string(500, 'd') + ":m:3::1457664:4:a\x1b[2Jb.txt:1234567:35");
  const CliResult stat = RunCli({"stat", dir.File("m.vol")});
  EXPECT_EQ(stat.status, 0) << stat.err;
  // The escape byte is shown as "?", so a name from a record cannot send control sequences to the
  // terminal. With no count, the volume line ends in "of " and its space.
  EXPECT_EQ(stat.out,
            "File Name: a?[2Jb.txt\n"
            "File Size: 1457.664\n"
            "Split Type: Multi-File\n"
            "Volume: 4 of \n"
            "Time Stamp: " +
                TimeStampOf(dir.File("m.vol")) + "\n");
}

// In alphabetical order, because QJsonObject::keys() returns its keys sorted. Comparing the whole
// list catches an extra key as well as a missing one.
const QStringList kStatKeys = {"count",     "error", "file",    "name",  "size",
                               "timeStamp", "type",  "version", "volume"};

// Runs stat --json and parses all of its standard output. QJsonDocument reports an error for text
// after the object, so a stray line of output fails here. If parsing fails, the caller gets an
// empty object and its own checks fail too.
QJsonObject StatJson(const std::string& volume) {
  const CliResult r = RunCli({"stat", "--json", volume});
  EXPECT_EQ(r.status, 0) << r.err;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out;
  EXPECT_TRUE(document.isObject()) << r.out;
  return document.object();
}

// One JSON object, parsed here, its values those of the record at the end of
// the volume and the volume file's own time.
TEST(CliStat, JsonGivesTheRecordsValues) {
  TempDir dir;
  WriteFile(dir.File("report.doc"), PatternBytes(40000));
  ASSERT_EQ(
      RunCli({"split", "-q", "-s", "custom", "-b", "2", dir.File("report.doc"), dir.Dir()}).status,
      0);
  const std::string volume = dir.File("report_#2.vol");
  const QJsonObject json = StatJson(volume);

  const std::string text = ReadText(volume);
  // Searched from the end, since the file data before the record could contain the same three
  // characters.
  const std::string record = text.substr(text.rfind(":s:"));  // ":s:1:C:S:V:N:A:L"
  const QStringList fields = QString::fromStdString(record).split(':');
  // The leading colon makes the first field empty, so "s" is field 1, the count 3, the size 4, the
  // volume number 5 and the name 6. This has to be fatal, as the lines below index into the list.
  ASSERT_EQ(fields.size(), 9) << record;
  EXPECT_EQ(json.keys(), kStatKeys);
  EXPECT_EQ(json["version"].toInt(), 1);
  EXPECT_EQ(json["file"].toString().toStdString(), volume);
  EXPECT_TRUE(json["error"].isNull());
  EXPECT_EQ(json["type"].toString(), "single");
  EXPECT_EQ(json["count"].toInteger(), fields[3].toLongLong());
  EXPECT_EQ(json["size"].toInteger(), fields[4].toLongLong());
  EXPECT_EQ(json["volume"].toInteger(), fields[5].toLongLong());
  EXPECT_EQ(json["name"].toString(), fields[6]);
  // Fixed numbers as well, so that a wrong value in the record cannot pass just because stat
  // repeats it faithfully.
  EXPECT_EQ(json["count"].toInteger(), 3);
  EXPECT_EQ(json["size"].toInteger(), 40000);

  // The text and the JSON show the same moment, in the DOS form's steps of
  // two seconds: a file written at an odd second shows the second before.
  const timespec odd[2] = {{1798000001, 0}, {1798000001, 0}};
  // Sets both access and modification time to the odd second; the stamp is taken from the second
  // of them.
  ASSERT_EQ(::utimensat(AT_FDCWD, volume.c_str(), odd, 0), 0);
  const QJsonObject stamped = StatJson(volume);
  const QDateTime stamp = QDateTime::fromString(stamped["timeStamp"].toString(), Qt::ISODate);
  ASSERT_TRUE(stamp.isValid()) << stamped["timeStamp"].toString().toStdString();
  // The offset ties the text to one moment. Without it Qt would read the stamp as local time, and
  // the result would depend on the time zone of the reader.
  EXPECT_TRUE(stamped["timeStamp"].toString().contains(QRegularExpression("[+-]\\d\\d:\\d\\d$")));
  EXPECT_EQ(stamp.toSecsSinceEpoch(), 1798000000);
  // The formatter must do the same rounding itself: the odd second and the even one before it give
  // equal text.
  EXPECT_EQ(inspect::TimeStampText(1798000001, inspect::SystemLocale()),
            inspect::TimeStampText(stamp.toSecsSinceEpoch(), inspect::SystemLocale()));
  const std::string shown = RunCli({"stat", volume}).out;
  EXPECT_NE(
      shown.find("Time Stamp: " + inspect::TimeStampText(1798000000, inspect::SystemLocale())),
      std::string::npos)
      << shown;

  // A multi-file record: no count; a name with a control character arrives whole.
  WriteFile(dir.File("m.vol"), std::string(500, 'd') + ":m:3::1457664:4:a\x1b[2Jb.txt:1234567:35");
  const QJsonObject multi = StatJson(dir.File("m.vol"));
  EXPECT_EQ(multi["type"].toString(), "multi");
  EXPECT_TRUE(multi["count"].isNull());
  EXPECT_EQ(multi["size"].toInteger(), 1457664);
  EXPECT_EQ(multi["volume"].toInteger(), 4);
  // JSON keeps the real name with its escape byte, where the text output puts "?" in its place.
  EXPECT_EQ(multi["name"].toString(), QString("a\x1b[2Jb.txt"));
}

TEST(CliStat, SizesAndNumbersPast32Bits) {
  TempDir dir;
  // The size is 2^44, and both volume numbers lie above 2147483647, so a value squeezed into a
  // signed 32-bit integer anywhere on the way would show. The string ends just before the length
  // field, which lets the next line append its own size, 59. The file itself is tiny: stat reports
  // what the record says.
  const std::string fields = ":s:1:3000000001:17592186044416:3000000000:disk.img:1234567:";
  WriteFile(dir.File("big.vol"), std::string(100, 'd') + fields + std::to_string(fields.size()));
  const CliResult stat = RunCli({"stat", dir.File("big.vol")});
  EXPECT_EQ(stat.status, 0) << stat.err;
  EXPECT_EQ(stat.out,
            "File Name: disk.img\n"
            "File Size: 17592186044.416\n"
            "Split Type: Single-File\n"
            "Volume: 3000000000 of 3000000001\n"
            "Time Stamp: " +
                TimeStampOf(dir.File("big.vol")) + "\n");
  const QJsonObject json = StatJson(dir.File("big.vol"));
  // toInteger reads 64 bits; toInt would fall back to its default of 0 for these numbers.
  EXPECT_EQ(json["size"].toInteger(), 17592186044416);
  EXPECT_EQ(json["volume"].toInteger(), 3000000000);
  EXPECT_EQ(json["count"].toInteger(), 3000000001);
}

TEST(CliStat, FailuresGiveTheStatusTextAndExitStatusOne) {
  TempDir dir;
  WriteFile(dir.File("notes.txt"), "Most text files end like this.\n");
  // The closing 20 is the true length of the text before it, so this record is not refused for a
  // wrong length.
  WriteFile(dir.File("x.vol"), ":x:1:1:5:1:a.txt:-1:20");
  const struct {
    std::string volume;
    std::string err;
  } cases[] = {
      {"", "corvelle-cli: No input file path specified\n"},
      {dir.File("missing.vol"), "corvelle-cli: cannot open '" + dir.File("missing.vol") +
                                    "' for reading: No such file or directory\n"},
      {dir.Dir(), "corvelle-cli: cannot read '" + dir.Dir() + "': Is a directory\n"},
      {dir.File("notes.txt"),
       "corvelle-cli: '" + dir.File("notes.txt") + "': Selected file is not a split archive\n"},
      {dir.File("x.vol"),
       "corvelle-cli: '" + dir.File("x.vol") + "': Selected file is not a split archive\n"},
  };
  // Standard output must stay empty and the message is compared whole, down to its newline, so a
  // script can rely on both.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    const CliResult stat = RunCli({"stat", c.volume});
    EXPECT_EQ(stat.status, 1);
    EXPECT_EQ(stat.out, "");
    EXPECT_EQ(stat.err, c.err);
  }

  // Opening a pipe for reading normally waits until something opens it for writing, and nothing
  // does here. The timeout check shows that stat returns at once with an error instead of hanging.
  ASSERT_EQ(::mkfifo(dir.File("pipe.vol").c_str(), 0600), 0);
  const CliResult pipe = RunCli({"stat", dir.File("pipe.vol")});
  EXPECT_FALSE(pipe.timedOut);
  EXPECT_EQ(pipe.status, 1);
  EXPECT_EQ(pipe.err, "corvelle-cli: cannot read '" + dir.File("pipe.vol") + "': Illegal seek\n");
}

// A volume that gives no record keeps the object's shape: every key, null
// values, and the reason in "error" (as on stderr).
TEST(CliStat, JsonOfAFailureHasTheSameKeys) {
  TempDir dir;
  WriteFile(dir.File("notes.txt"), "Most text files end like this.\n");
  for (const std::string& volume : {dir.File("notes.txt"), dir.File("missing.vol"), dir.Dir()}) {
    SCOPED_TRACE(volume);
    // StatJson is not used because it expects exit status 0, and these runs must end with 1.
    const CliResult r = RunCli({"stat", "--json", volume});
    EXPECT_EQ(r.status, 1);
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    EXPECT_EQ(json.keys(), kStatKeys) << r.out;
    EXPECT_EQ(json["version"].toInt(), 1);
    // A key that is absent reads as undefined, for which isNull() is false, so this tells a null
    // value from a missing one.
    for (const char* key : {"name", "size", "type", "volume", "count", "timeStamp"})
      EXPECT_TRUE(json[key].isNull()) << key;
    // The JSON reason is the message on standard error without the program's prefix and the
    // newline.
    EXPECT_EQ("corvelle-cli: " + json["error"].toString().toStdString() + "\n", r.err);
  }
}

// Wrong usage ends with status 2, which scripts can tell from the 1 of a volume that could not be
// read.
TEST(CliStat, BadArguments) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"stat"},
                                               {"stat", "a.vol", "b.vol"},
                                               {"stat", "--size", "a.vol"}}) {
    const CliResult stat = RunCli(args);
    EXPECT_EQ(stat.status, 2) << args.back();
    EXPECT_EQ(stat.out, "");
  }
  const CliResult help = RunCli({"stat", "--help"});
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the help text.
  EXPECT_EQ(help.out.rfind("usage: corvelle-cli stat VOLUME [--json]\n", 0), 0u);
}

}  // namespace
}  // namespace corvelle::test
