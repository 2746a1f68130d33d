/*
 * Checks how a volume is named and sized, and how the record at its end is written, found again
 * and split into typed fields. Most tests are tables whose rows run under a trace that names the
 * row that fails. The record ends in the length of all the text before that number, and the reader
 * finds its start from it, so composing and reading have to change together. The tests that read
 * go through a real file in a temporary folder, then check the raw fields or their strict and
 * shown readings.
 */
#include "engine/volume_format.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

using test::TempDir;

// The number is written without padding, so the name grows by a character from volume 9 to 10.
TEST(VolumeFileName, NumberMarkBeforeTheLastDotOfTheName) {
  struct Case {
    const char* output;
    std::int32_t volume;
    TMethod method;
    const char* expected;
  };
  // Only the last part of the path is searched for a dot: the one in old.dir must not draw the
  // mark into the folder's name, and README without a dot gets it at the end.
  const Case cases[] = {
      {"/mnt/a/REPORT.vol", 1, TMethod::SingleFile, "/mnt/a/REPORT_#1.vol"},
      {"/mnt/a/REPORT.vol", 9, TMethod::SingleFile, "/mnt/a/REPORT_#9.vol"},
      {"/mnt/a/REPORT.vol", 10, TMethod::SingleFile, "/mnt/a/REPORT_#10.vol"},
      {"/mnt/a/REPORT.vol", 1, TMethod::MultiFile, "/mnt/a/REPORT1.vol"},
      {"/mnt/a/REPORT.vol", 10, TMethod::MultiFile, "/mnt/a/REPORT10.vol"},
      {"/old.dir/DATA.2024.vol", 1, TMethod::SingleFile, "/old.dir/DATA.2024_#1.vol"},
      {"/old.dir/README", 3, TMethod::SingleFile, "/old.dir/README_#3"},
      {"/old.dir/README", 3, TMethod::MultiFile, "/old.dir/README3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(VolumeFileName(c.output, c.volume, c.method), c.expected);
  }
}

TEST(ComposeVolumeRecord, ExactTexts) {
  // The closing 37 counts everything before it, the last colon included: 15 characters up to the
  // name, 11 for the name and its colon, 11 for the age and its colon.
  EXPECT_EQ(ComposeVolumeRecord(TMethod::SingleFile, "report.doc", 20000, 1234567890, 1, 2),
            ":s:1:2:20000:1:report.doc:1234567890:37");
  // An empty source: volume count 0, volume 1, unknown age.
  EXPECT_EQ(ComposeVolumeRecord(TMethod::SingleFile, "empty.txt", 0, -1, 1, 0),
            ":s:1:0:0:1:empty.txt:-1:24");
  // The last argument lands in the second field here, but in the third for a single-file record,
  // whose second field is 1. The third field of a multi-file record stays empty, with its colons
  // kept, when no offset is given.
  EXPECT_EQ(ComposeVolumeRecord(TMethod::MultiFile, "report.doc", 20000, 1234567890, 4, 3),
            ":m:3::20000:4:report.doc:1234567890:36");
  // A multi-file record carries where its data begins; a single-file record
  // never does, byte for byte as before.
  EXPECT_EQ(ComposeVolumeRecord(TMethod::MultiFile, "report.doc", 20000, 1234567890, 4, 3, 8192),
            ":m:3:8192:20000:4:report.doc:1234567890:40");
  EXPECT_EQ(ComposeVolumeRecord(TMethod::SingleFile, "report.doc", 20000, 1234567890, 1, 2, 0),
            ":s:1:2:20000:1:report.doc:1234567890:37");
}

// The bound covers the whole text, closing length included. With 47 characters of name the body is
// 62, and the two digits of 62 make 64. One more would make 65, and then there is no record at all
// rather than a cut one.
TEST(ComposeVolumeRecord, SixtyFourCharactersAtMost) {
  // ":s:1:1:5:1:" + name + ":-1:" is 15 characters besides the name.
  const std::string longest(47, 'n');
  const auto record = ComposeVolumeRecord(TMethod::SingleFile, longest, 5, -1, 1, 1);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->size(), 64u);
  EXPECT_TRUE(record->ends_with(":62"));
  EXPECT_FALSE(ComposeVolumeRecord(TMethod::SingleFile, longest + "n", 5, -1, 1, 1));
  // The budget says the same.
  EXPECT_EQ(SourceNameBudget(TMethod::SingleFile, 1, 1, 1, 2), 47u);
  // One character more than the single-file budget, 48 against 47, because the third field is
  // empty.
  EXPECT_EQ(SourceNameBudget(TMethod::MultiFile, 1, 1, 1, 2),
            64u - std::string(":m:1::5:1::-1:62").size());
  // A name the budget lets in keeps its place; the offset gives way.
  const std::string name(64 - std::string(":m:1::5:1::-1:62").size(), 'n');
  // With the offset 0 written out, the 48-character name would bring the record to 65 characters.
  // The offset is left out, so the third field is empty as if none had been given.
  EXPECT_EQ(ComposeVolumeRecord(TMethod::MultiFile, name, 5, -1, 1, 1, 0),
            ":m:1::5:1:" + name + ":-1:62");
}

// A packed DOS date keeps the years since 1980 in its top seven bits. From 1980 + 64 = 2044 the
// highest bit is set, which makes the 32-bit number negative, and the record has to keep that
// sign.
TEST(ComposeVolumeRecord, AgeFrom2044IsNegative) {
  const auto record = ComposeVolumeRecord(TMethod::SingleFile, "a", 1, -2080374784, 1, 1);
  ASSERT_TRUE(record);
  EXPECT_NE(record->find(":-2080374784:"), std::string::npos);
}

TEST(VolumeSizeFor, Presets) {
  struct Case {
    TMethod method;
    const char* preset;
    std::int64_t capacity;
    std::int64_t blocks;
    std::optional<std::int64_t> expected;
  };
  constexpr auto S = TMethod::SingleFile;
  constexpr auto M = TMethod::MultiFile;
  // On a single-file volume one block of 8192 bytes is held back from the drive's capacity, and a
  // named size is an upper limit: 500000 bytes of capacity give 491808 even for 720 KB. Multi-file
  // sizes ignore the capacity, and Custom there counts one block less, so 4 gives 24576 and 0
  // gives -8192. A product past 64 bits stops at the nearest limit, and the multi-file block is
  // taken off after that.
  const Case cases[] = {
      {S, "Automatic", 1457664, 0, 1449472},
      {S, "Automatic", 100000000, 0, 100000000 - 8192},
      {S, "720 KB", 100000000, 0, 721920},
      {S, "720 KB", 730112, 0, 721920},
      {S, "720 KB", 500000, 0, 500000 - 8192},
      {S, "1.4 MB", 1457664, 0, 1449472},
      {S, "1.4 MB", 1457665, 0, 1449472},
      {S, "1.4 MB", 100000000, 0, 1449472},
      {S, "1.4 MB", 737280, 0, 737280 - 8192},
      {S, "Custom", -1, 3, 3 * 8192},
      {S, "Custom", -1, 0, 0},
      {S, "custom", -1, 3, std::nullopt},
      {S, "", 100, 3, std::nullopt},
      {M, "Automatic", 1457664, 0, 1024000000},
      {M, "720 KB", 1, 0, 721920},
      {M, "1.4 MB", 1, 0, 1457664},
      {M, "Custom", 1, 4, 3 * 8192},
      {M, "Custom", 1, 1, 0},
      {M, "Custom", 1, 0, -8192},
      // Sizes past 32 bits, from a large drive or a large count.
      {S, "Custom", 1, 1000000, 8192000000},
      {M, "Custom", 1, 1000000, 8192000000 - 8192},
      {S, "Automatic", 4000000000000, 0, 4000000000000 - 8192},
      {S, "Automatic", -1, 0, -1 - 8192},
      {S, "Custom", 1, INT64_MAX, INT64_MAX},
      {M, "Custom", 1, INT64_MAX, INT64_MAX - 8192},
      {S, "Custom", 1, INT64_MIN, INT64_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.preset) + " " + std::to_string(c.capacity) + " " +
                 std::to_string(c.blocks));
    // An unknown text, or one in the wrong case such as custom, gives no preset. VolumeSizeFor is
    // then not called, and the row expects no value.
    const std::optional<TSizePreset> preset = SizePresetFor(c.preset);
    EXPECT_EQ(preset ? std::optional(VolumeSizeFor(c.method, *preset, c.capacity, c.blocks))
                     : std::nullopt,
              c.expected);
  }
}

TEST(FitSourceName, KeepsFittingNamesAndShortensOthersPredictably) {
  EXPECT_EQ(FitSourceName("report.doc", 20), "report.doc");
  // A colon separates the record's fields, so one inside a name would shift every field after it.
  EXPECT_EQ(FitSourceName("a:b.txt", 20), "a_b.txt");
  // Only the last extension is kept: nine characters of the stem and the three of .gz fill the 12.
  EXPECT_EQ(FitSourceName("a-very-long-file-name.tar.gz", 12), "a-very-lo.gz");
  EXPECT_EQ(FitSourceName("abcdefghij", 4), "abcd");
  // A long extension is not kept at the cost of the whole stem.
  EXPECT_EQ(FitSourceName("x.abcdefghij", 6), "x.abcd");
  // Never half a UTF-8 character.
  EXPECT_EQ(FitSourceName("ab\xC3\xA9\xC3\xA9", 3), "ab");
  // Each accented letter takes two bytes. A limit of 4 ends right after the first one and keeps
  // it, while 3 would cut it in two and so falls back to 2.
  EXPECT_EQ(FitSourceName("ab\xC3\xA9\xC3\xA9", 4), "ab\xC3\xA9");
}

class RecordReader : public ::testing::Test {
 protected:
  // Writes the bytes as a whole file and reads the record back from it. Each call replaces the
  // same file, so a test can go through many texts in a row.
  TRecordRead Read(const std::string& bytes) {
    const std::string path = dir_.File("v");
    test::WriteFile(path, bytes);
    auto file = platform::SystemFileSystem().OpenRead(path);
    return ReadVolumeRecord(*file);
  }
  TempDir dir_;
};

TEST_F(RecordReader, FindsTheRecordAfterTheData) {
  const std::string record = ":s:1:2:20000:1:report.doc:1234567890:37";
  // The data is all colons, so a search for a colon cannot find where the record begins; only its
  // length can. 37 and its own two digits make 39, and 139 bytes of file less 39 leave 100 of
  // data.
  const auto read = Read(std::string(100, ':') + record);
  ASSERT_EQ(read.status, TRecordStatus::Ok);
  EXPECT_EQ(read.record.length, 39);
  EXPECT_EQ(read.record.DataLength(), 100);
  EXPECT_EQ(read.record.text, record);
  ASSERT_EQ(read.record.fields.size(), 7u);
  EXPECT_EQ(read.record.Field(1), "s");
  EXPECT_EQ(read.record.Field(3), "2");
  EXPECT_EQ(read.record.Field(6), "report.doc");
  EXPECT_EQ(read.record.Field(7), "1234567890");
  // Fields are numbered from 1, and one past the last reads as empty text. The closing length is
  // not among the seven.
  EXPECT_EQ(read.record.Field(8), "");
}

TEST_F(RecordReader, NumbersPast32BitsWithTheirFullDigits) {
  // A 5 GiB source: the record grows by the extra digits and reads back whole.
  const auto record = ComposeVolumeRecord(TMethod::SingleFile, "disc.iso", 5368709120, 1234567890,
                                          3000000000, 3000000001);
  ASSERT_TRUE(record);
  // Each of the three large numbers takes ten digits, yet with this short name the record is 60
  // characters, still within 64.
  EXPECT_EQ(*record, ":s:1:3000000001:5368709120:3000000000:disc.iso:1234567890:58");
  const auto read = Read(std::string(10, 'd') + *record);
  ASSERT_EQ(read.status, TRecordStatus::Ok);
  EXPECT_EQ(ParseRecordNumber(read.record.Field(4)), 5368709120);
  EXPECT_EQ(ParseRecordNumber(read.record.Field(5)), 3000000000);
  EXPECT_EQ(read.record.DataLength(), 10);
}

TEST_F(RecordReader, EmptyFieldsAndARecordAlone) {
  const auto read = Read(":m:3::20000:4:report.doc:1234567890:36");
  ASSERT_EQ(read.status, TRecordStatus::Ok);
  EXPECT_EQ(read.record.DataLength(), 0);
  // Two colons in a row make an empty field that keeps its place, so the size is still field 4.
  EXPECT_EQ(read.record.Field(3), "");
  EXPECT_EQ(read.record.Field(4), "20000");
}

TEST_F(RecordReader, RejectsWhatIsNoRecord) {
  // In the last row the text from the first colon to the last is 15 characters. Its 16 reaches one
  // byte too far back, to the x, so the record would not start with a colon.
  const char* cases[] = {
      "",                        // empty
      ":s:1",                    // shorter than five bytes... exactly four
      "plain text without one",  // no colon at the end
      "abc:x",                   // no digits
      "abc:0",                   // a length of 0
      "ab:62",                   // longer than the file
      "xxxxxxxxxxxxxxxx:9999",   // far past 64 characters
      "xxxxxxxxxxxxxxxxx:12x",   // the digits do not end the file
      "x:s:1:1:1:1:a:1:16",      // does not begin with ":"
  };
  for (const char* bytes : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(Read(bytes).status, TRecordStatus::NotSplitFile);
  }
  // Everything but the bound is right here: the file has 73 bytes, and the 65 that the length
  // points to begin with a colon.
  EXPECT_EQ(Read(std::string(70, ':') + ":63").status, TRecordStatus::NotSplitFile)
      << "65 characters is past the bound";
}

TEST_F(RecordReader, TypedFieldsOrTheFirstFieldThatIsWrong) {
  struct Case {
    std::string bytes;  // data, then the record
    TRecordFault strict;
    TRecordFault shown;
  };
  // Adds the right length to a body, so that each row is found as a record and only its fields can
  // be at fault.
  const auto record = [](std::string body) { return body + std::to_string(body.size()); };
  // The shown reading lets most faults through, since it is for display: 20k still reads as 20. An
  // unknown type and a number past 64 bits remain faults in both. For the strict one a volume of 0
  // is wrong, as are an offset of 30000 in a source of 20000 and three bytes of data from a source
  // of two, but a negative age is fine.
  const Case cases[] = {
      {"dddd" + record(":s:1:2:20000:1:report.doc:-5:"), TRecordFault::None, TRecordFault::None},
      {record(":m:3::20000:4:report.doc:77:"), TRecordFault::None, TRecordFault::None},
      {record(":x:1:2:20000:1:a:77:"), TRecordFault::Type, TRecordFault::Type},
      {record(":s:1:-1:20000:1:a:77:"), TRecordFault::Count, TRecordFault::None},
      {record(":s:1:2:20k:1:a:77:"), TRecordFault::Size, TRecordFault::None},
      {record(":m:1::20:0:a:77:"), TRecordFault::Volume, TRecordFault::None},
      {record(":m:1::20:99999999999999999999:a:77:"), TRecordFault::Volume, TRecordFault::Volume},
      {record(":s:1:2:20000:1:..:77:"), TRecordFault::Name, TRecordFault::None},
      {record(":s:1:2:20000:1:a:old:"), TRecordFault::Age, TRecordFault::None},
      {"ddd" + record(":s:1:1:2:1:a:77:"), TRecordFault::PastSource, TRecordFault::None},
      {record(":m:3:16384:20000:4:report.doc:77:"), TRecordFault::None, TRecordFault::None},
      {record(":m:3:x:20000:4:report.doc:77:"), TRecordFault::Offset, TRecordFault::None},
      {record(":m:3:30000:20000:4:report.doc:77:"), TRecordFault::Offset, TRecordFault::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const TRecordRead read = Read(c.bytes);
    ASSERT_EQ(read.status, TRecordStatus::Ok);
    EXPECT_EQ(ParseRecordFields(read.record).fault, c.strict);
    EXPECT_EQ(ParseRecordFields(read.record, TFieldReading::Shown).fault, c.shown);
  }
  const TParsedRecord single =
      ParseRecordFields(Read("dddd" + record(":s:1:2:20000:1:r.doc:-5:")).record);
  EXPECT_EQ(single.fields.method, TMethod::SingleFile);
  EXPECT_EQ(single.fields.volumeCount, 2);
  EXPECT_EQ(single.fields.sourceSize, 20000);
  EXPECT_EQ(single.fields.volume, 1);
  EXPECT_EQ(single.fields.sourceName, "r.doc");
  EXPECT_EQ(single.fields.age, -5);
  const TParsedRecord multi = ParseRecordFields(Read(record(":m:3::20000:4:r.doc:77:")).record);
  EXPECT_EQ(multi.fields.method, TMethod::MultiFile);
  // An empty third field means neither a count nor an offset, and must not turn into 0.
  EXPECT_EQ(multi.fields.volumeCount, std::nullopt);
  EXPECT_EQ(multi.fields.countText, "");
  EXPECT_EQ(multi.fields.volume, 4);
  EXPECT_EQ(multi.fields.dataOffset, std::nullopt) << "an earlier set's record";
  const TParsedRecord placed =
      ParseRecordFields(Read(record(":m:3:16384:20000:4:r.doc:77:")).record);
  // The same third field that holds the count in a single-file record is read as the offset here,
  // so it must not show up as a count.
  EXPECT_EQ(placed.fields.dataOffset, 16384);
  EXPECT_EQ(placed.fields.countText, "") << "no count to show";
  // Shown as the Stat command shows it: leading digits, the count as it stands.
  const TParsedRecord shown =
      ParseRecordFields(Read(record(":s:1:2x:300kb:7th:r.doc:77:")).record, TFieldReading::Shown);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown.fields.countText, "2x");
  EXPECT_EQ(shown.fields.sourceSize, 300);
  EXPECT_EQ(shown.fields.volume, 7);
}

// The single-file method's last volume also takes the source's shorter last
// block: a size that would let it pass the limit costs that set one block.
TEST(CustomBlocksForVolumeBytes, FitTheLastSingleFileVolumeToo) {
  const std::int64_t limit = 20000;  // two data blocks: 16384, and 3552 bytes to spare
  // With no source size given, only the limit counts.
  EXPECT_EQ(CustomBlocksForVolumeBytes(limit, TMethod::SingleFile), 3);
  // Volumes of two blocks leave a tail of 3000 for the last one: 16384 + 3000 = 19384, and the 616
  // bytes left hold a record of at most 64. A tail of 4000 makes 20384, past the limit, so the
  // next check expects one block less.
  EXPECT_EQ(CustomBlocksForVolumeBytes(limit, TMethod::SingleFile, 4 * 8192 + 3000), 3)
      << "3000 + a record fits";
  EXPECT_EQ(CustomBlocksForVolumeBytes(limit, TMethod::SingleFile, 4 * 8192 + 4000), 2)
      << "4000 + a record would not";
  // The fifth block and the tail come to 12192 bytes even together, so the limit is not in danger
  // and no block is given up.
  EXPECT_EQ(CustomBlocksForVolumeBytes(limit, TMethod::SingleFile, 5 * 8192 + 4000), 3)
      << "the tail begins a volume of its own";
  EXPECT_EQ(CustomBlocksForVolumeBytes(limit, TMethod::MultiFile, 4 * 8192 + 4000), 2)
      << "a multi-file volume never takes more";
}

TEST(ParseRecordNumber, StrictWithin64Bits) {
  // The values just past 32 bits would come back negative or as 0 if they were cut to an int on
  // the way.
  const std::pair<const char*, std::int64_t> good[] = {
      {"0", 0},
      {"-1", -1},
      {"2147483647", 2147483647},
      {"2147483648", 2147483648},
      {"4294967296", 4294967296},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const auto& [text, value] : good) EXPECT_EQ(ParseRecordNumber(text), value) << text;
  // A number has one accepted spelling, so leading zeros, a plus sign, spaces and a minus zero are
  // refused. The large ones must fail rather than wrap: 18446744073709551616 is 2 to the 64th and
  // would wrap to 0.
  for (const char* bad : {"", "-", "-0", "01", "-01", "1x", " 1", "1 ", "+1", "1.0", "0x10",
                          "9223372036854775808", "-9223372036854775809", "18446744073709551615",
                          "18446744073709551616", "99999999999999999999999"})
    EXPECT_FALSE(ParseRecordNumber(bad)) << bad;
}

TEST(LeadingNumber, DigitsUpToTheFirstOtherCharacter) {
  // Text without leading digits gives 0, not a missing value, and a minus sign counts as such
  // text. Only digits past the 64-bit range give no value; the largest number still fits, even
  // with a letter after it.
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"1457664", 1457664},
      {"12ab", 12},
      {"", 0},
      {"abc", 0},
      {"-5", 0},
      {"007", 7},
      {"5368709120", 5368709120},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775807x", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(LeadingNumber(text), expected) << text;
}

}  // namespace
}  // namespace corvelle::engine
