// Volume checksums and the list file that carries them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/checksum.h"
#include "engine/checksum_list.h"
#include "engine/volume_hashing.h"
#include "platform/files.h"
#include "tests/support/recording_system.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

using test::TempDir;

// Sums a text in a single Update, which gives the tests their reference digest. Digests taken in
// pieces, read from files or computed by a pool are compared with this one.
std::string HashOf(TChecksumKind kind, const std::string& text) {
  THasher hasher(kind);
  hasher.Update(text.data(), text.size());
  return hasher.HexDigest();
}

TEST(Checksum, DigestsAreThoseTheCheckingToolsPrint) {
  // Printed by xxh128sum and sha256sum for the same bytes.
  EXPECT_EQ(HashOf(TChecksumKind::Xxh128, "hello"), "b5e9c1ad071b3e7fc779cfaa5e523818");
  EXPECT_EQ(HashOf(TChecksumKind::Sha256, "hello"),
            "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824");
  // Empty input still has a full digest. That keeps an empty volume apart from one that could not
  // be read, for which the hashing tests below expect an empty string.
  EXPECT_EQ(HashOf(TChecksumKind::Xxh128, ""), "99aa06d3014798d86001c324468d497f");
  EXPECT_EQ(HashOf(TChecksumKind::Sha256, ""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Checksum, BytesFedInPiecesGiveTheDigestOfTheWholeAndResetStartsAgain) {
  // That is 24653 bytes, so neither the odd first piece nor the last one lines up with 8192.
  const std::vector<char> bytes = test::PatternBytes(3 * 8192 + 77);
  for (const TChecksumKind kind : {TChecksumKind::Xxh128, TChecksumKind::Sha256}) {
    SCOPED_TRACE(std::string(ChecksumKindText(kind)));
    // The reference is taken by a hasher of its own, so nothing done to the one under test can
    // affect it.
    const std::string whole = HashOf(kind, std::string(bytes.begin(), bytes.end()));
    THasher hasher(kind);
    hasher.Update(bytes.data(), 5);
    EXPECT_NE(hasher.HexDigest(), whole);  // a digest midway leaves the sum going on
    // After the first 5 bytes the pieces start at 5, 8197, 16389 and 24581. The first three are
    // 8192 bytes long and the last is cut to the remaining 72, so the loop never reads past the
    // end.
    for (std::size_t at = 5; at < bytes.size(); at += 8192)
      hasher.Update(bytes.data() + at, std::min<std::size_t>(8192, bytes.size() - at));
    EXPECT_EQ(hasher.HexDigest(), whole);
    EXPECT_EQ(hasher.HexDigest().size(), ChecksumHexLength(kind));
    // Reset must drop everything summed so far: a remnant of the pattern bytes would make the
    // digest of "hello" differ from a fresh hasher's.
    hasher.Reset();
    hasher.Update("hello", 5);
    EXPECT_EQ(hasher.HexDigest(), HashOf(kind, "hello"));
  }
}

TEST(ChecksumList, IsNamedAfterTheOutputPathAndFoundFromTheVolumes) {
  // The last extension gives way to the one of the checksum kind.
  EXPECT_EQ(ChecksumListPath("/d/REPORT.vol", TChecksumKind::Xxh128), "/d/REPORT.xxh128");
  // Only the last extension goes: DATA.2024.vol keeps its ".2024". Cutting at the first dot would
  // give DATA.2024.vol and DATA.2025.vol the same list.
  EXPECT_EQ(ChecksumListPath("/d.x/DATA.2024.vol", TChecksumKind::Sha256), "/d.x/DATA.2024.sha256");
  // A dot in the folder's name is not an extension, so with none on the file the new one is simply
  // added.
  EXPECT_EQ(ChecksumListPath("/d.x/REPORT", TChecksumKind::Xxh128), "/d.x/REPORT.xxh128");
  // The volumes of those output paths lead back to the same lists.
  EXPECT_EQ(ChecksumListPath(TVolumeSetName{"/d/REPORT_#", ".vol"}, TMethod::SingleFile,
                             TChecksumKind::Xxh128),
            "/d/REPORT.xxh128");
  // A MultiFile set has no "_#" to drop, and the ".2024" at the end of its prefix belongs to the
  // name, so it stays.
  EXPECT_EQ(ChecksumListPath(TVolumeSetName{"/d.x/DATA.2024", ".vol"}, TMethod::MultiFile,
                             TChecksumKind::Sha256),
            "/d.x/DATA.2024.sha256");
  // Volumes without an extension lead to the same list as an output path without one, as with
  // "/d.x/REPORT" above.
  EXPECT_EQ(ChecksumListPath(TVolumeSetName{"/d.x/REPORT_#", ""}, TMethod::SingleFile,
                             TChecksumKind::Xxh128),
            "/d.x/REPORT.xxh128");
}

TEST(ChecksumList, ReadsBackWhatItWrites) {
  // The lengths matter, since the parser takes 32 digits for XXH3-128 and 64 for SHA-256. The
  // digits themselves are arbitrary, as parsing compares them with no file.
  const std::string h32(32, 'a');
  const std::string h64(64, 'b');
  TChecksumList xxh{TChecksumKind::Xxh128, {{h32, "R_#1.vol"}, {h32, "R_#2.vol"}}};
  EXPECT_EQ(FormatChecksumList(xxh), h32 + "  R_#1.vol\n" + h32 + "  R_#2.vol\n");
  // sha256sum marks a line whose name holds "\" and doubles the "\".
  TChecksumList sha{TChecksumKind::Sha256, {{h64, "a\\b1.vol"}, {h64, "a b2.vol"}}};
  // The marker belongs to a single line: the first name holds a backslash and gets it, while the
  // second, with only a blank in it, is written plainly.
  EXPECT_EQ(FormatChecksumList(sha), "\\" + h64 + "  a\\\\b1.vol\n" + h64 + "  a b2.vol\n");
  for (const TChecksumList& list : {xxh, sha}) {
    const TListParse parse = ParseChecksumList(list.kind, FormatChecksumList(list));
    ASSERT_TRUE(parse.list) << parse.problem;
    ASSERT_EQ(parse.list->entries.size(), 2u);
    EXPECT_EQ(parse.list->entries[0].name, list.entries[0].name);
    EXPECT_EQ(parse.list->entries[1].hex, list.entries[1].hex);
    // Find hands out a pointer to the entry inside the list, not to a copy, so the pointer is good
    // only as long as the list's entries stay in place.
    EXPECT_EQ(parse.list->Find(list.entries[1].name), &parse.list->entries[1]);
    EXPECT_EQ(parse.list->Find("other.vol"), nullptr);
  }
  // The checking tools' binary marker and uppercase digits read as well.
  const TListParse marked =
      ParseChecksumList(TChecksumKind::Xxh128, std::string(32, 'F') + " *R_#1.vol\n");
  ASSERT_TRUE(marked.list) << marked.problem;
  // Digits are stored in lowercase, the form HexDigest prints, so a plain string comparison with a
  // computed digest works whichever case the list used.
  EXPECT_EQ(marked.list->entries[0].hex, std::string(32, 'f'));
}

TEST(ChecksumList, RefusesAnythingButWholeChecksumLines) {
  const std::string h(32, '0');
  struct Case {
    const char* what;
    std::string text;
    // The exact wording is part of the check, because FindChecksumList puts this text into the
    // message it reports.
    const char* problem;
  };
  // Lines are counted from 1, and one bad line refuses the whole list even when the lines before
  // it are good. A line of the wrong shape is told apart from a well-formed one whose name could
  // lead outside the folder or holds a control character.
  const Case cases[] = {
      {"empty", "", "holds no checksum"},
      {"no final line feed", h + "  R_#1.vol", "line 1 does not end with a line feed"},
      {"blank line", h + "  R_#1.vol\n\n", "line 2 is not a checksum line"},
      {"short checksum", h.substr(1) + "  R_#1.vol\n", "line 1 is not a checksum line"},
      {"long checksum", h + "0  R_#1.vol\n", "line 1 is not a checksum line"},
      {"not hex", std::string(31, '0') + "g  R_#1.vol\n", "line 1 is not a checksum line"},
      {"one blank", h + " R_#1.vol\n", "line 1 is not a checksum line"},
      {"no name", h + "  \n", "line 1 is not a checksum line"},
      {"carriage return inside", h + "  R_#1\r.vol\n",
       "line 1 does not name a file in the list's folder"},
      {"dot slash alone", h + "  ./\n", "line 1 does not name a file in the list's folder"},
      {"dot slash, then a path", h + "  ./../R_#1.vol\n",
       "line 1 does not name a file in the list's folder"},
      {"another tool's tag", "SHA256 (R_#1.vol) = " + h + "\n", "line 1 is not a checksum line"},
      {"tag without its equals sign", "XXH128 (R_#1.vol) " + h + "\n",
       "line 1 is not a checksum line"},
      {"tag with a short checksum", "XXH128 (R_#1.vol) = " + h.substr(1) + "\n",
       "line 1 is not a checksum line"},
      {"tag without a name", "XXH128 () = " + h + "\n", "line 1 is not a checksum line"},
      {"path", h + "  ../R_#1.vol\n", "line 1 does not name a file in the list's folder"},
      {"absolute", h + "  /etc/passwd\n", "line 1 does not name a file in the list's folder"},
      {"dot dot", h + "  ..\n", "line 1 does not name a file in the list's folder"},
      {"control character", h + "  R\x1b[2J.vol\n",
       "line 1 does not name a file in the list's folder"},
      {"twice", h + "  R_#1.vol\n" + h + "  R_#1.vol\n", "line 2 names R_#1.vol a second time"},
      {"escape in an xxh128 list", "\\" + h + "  R_#1.vol\n", "line 1 is not a checksum line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TListParse parse = ParseChecksumList(TChecksumKind::Xxh128, c.text);
    // A refused text yields no list at all, not the entries read up to the bad line, so a caller
    // cannot check half a set by mistake.
    EXPECT_FALSE(parse.list);
    EXPECT_EQ(parse.problem, c.problem);
  }
  // A SHA-256 list's escapes stand only for "\".
  const TListParse badEscape =
      ParseChecksumList(TChecksumKind::Sha256, "\\" + std::string(64, '0') + "  a\\nb.vol\n");
  EXPECT_FALSE(badEscape.list);
  // A line feed would split the entry over two lines and a slash would point into another folder.
  // A backslash can be listed, because the SHA-256 form escapes it and the XXH3-128 form takes it
  // literally.
  EXPECT_FALSE(CanListName("a\nb.vol"));
  EXPECT_FALSE(CanListName("a/b.vol"));
  EXPECT_TRUE(CanListName("a\\b.vol"));
}

// Every form the checking tools write: the GNU form with its binary marker,
// the BSD form of --tag, "./" names and CRLF line ends; first as literal
// lines, then as the installed tools write them.
TEST(ChecksumList, ReadsEveryFormTheStandardToolsWrite) {
  const std::string x(32, 'a'), s(64, 'b');
  // The name "a b) = c_#2.vol" holds the tag form's own separator, so the parser has to split at
  // the last ") = " of the line; the first would leave "a b" as the name. "./" is removed however
  // often it is repeated, and a carriage return only at the end of a line.
  const struct {
    TChecksumKind kind;
    std::string text;
    std::vector<std::string> names;
  } literal[] = {
      {TChecksumKind::Xxh128,
       "XXH128 (R_#1.vol) = " + x + "\nXXH128 (a b) = c_#2.vol) = " + x + "\n",
       {"R_#1.vol", "a b) = c_#2.vol"}},
      {TChecksumKind::Sha256,
       "SHA256 (R_#1.vol) = " + s + "\n\\SHA256 (a\\\\b.vol) = " + s + "\n",
       {"R_#1.vol", "a\\b.vol"}},
      {TChecksumKind::Xxh128,
       x + " *./R_#1.vol\r\n" + x + "  ././R_#2.vol\r\n",
       {"R_#1.vol", "R_#2.vol"}},
      {TChecksumKind::Sha256, "SHA256 (./R_#1.vol) = " + s + "\r\n", {"R_#1.vol"}},
  };
  for (const auto& c : literal) {
    SCOPED_TRACE(c.text);
    const TListParse parse = ParseChecksumList(c.kind, c.text);
    ASSERT_TRUE(parse.list) << parse.problem;
    std::vector<std::string> names;
    for (const TChecksumEntry& e : parse.list->entries) names.push_back(e.name);
    EXPECT_EQ(names, c.names);
  }

  TempDir dir;
  const std::vector<std::string> files = {"plain_#1.vol", "with blank_#2.vol"};
  // Each file's contents follow from its name, so the expected digest can be computed again below
  // without reading the file.
  for (const std::string& name : files) test::WriteFile(dir.File(name), "bytes of " + name);
  const struct {
    TChecksumKind kind;
    const char* tool;
    const char* command;  // run in the folder, on the two volumes
  } tools[] = {
      {TChecksumKind::Xxh128, "xxh128sum", "xxh128sum --tag *.vol"},
      {TChecksumKind::Xxh128, "xxh128sum", "xxh128sum ./*.vol"},
      {TChecksumKind::Sha256, "sha256sum", "sha256sum --tag *.vol"},
      {TChecksumKind::Sha256, "sha256sum", "sha256sum -b ./*.vol"},
      {TChecksumKind::Sha256, "sha256sum", "sha256sum *.vol | sed 's/$/\\r/'"},
      {TChecksumKind::Xxh128, "xxh128sum", "xxh128sum --tag ./*.vol | sed 's/$/\\r/'"},
  };
  for (const auto& t : tools) {
    SCOPED_TRACE(t.command);
    // The shell's "command -v" succeeds only for a command it can find. A missing tool skips just
    // its own rows, and the loop goes on with the others.
    if (std::system((std::string("command -v ") + t.tool + " >/dev/null 2>&1").c_str()) != 0) {
      std::cout << "[ SKIPPED  ] " << t.tool << " is not installed\n";
      continue;
    }
    // The folder is quoted in case its path holds blanks. The shell creates "list" in the same
    // folder before the tool runs, but the name does not match *.vol, so the list never sums
    // itself.
    const std::string run =
        "cd '" + dir.Path().string() + "' && " + t.command + " > list 2>/dev/null";
    ASSERT_EQ(std::system(run.c_str()), 0);
    const TListParse parse = ParseChecksumList(t.kind, test::ReadText(dir.File("list")));
    ASSERT_TRUE(parse.list) << parse.problem;
    ASSERT_EQ(parse.list->entries.size(), files.size());
    for (const std::string& name : files) {
      // Looking entries up by name keeps the check independent of the order in which the shell
      // expands the pattern.
      const TChecksumEntry* entry = parse.list->Find(name);
      ASSERT_NE(entry, nullptr) << name;
      EXPECT_EQ(entry->hex, HashOf(t.kind, "bytes of " + name));
    }
  }
}

TEST(ChecksumList, OnDiskIsFoundReadAndJudged) {
  TempDir dir;
  platform::FileSystem& fs = platform::SystemFileSystem();
  // For the SingleFile method the "_#" is left out of the list's name, so this set looks for
  // R.xxh128 and R.sha256.
  const TVolumeSetName set{dir.File("R_#"), ".vol"};
  EXPECT_EQ(FindChecksumList(fs, set, TMethod::SingleFile).status, TListStatus::Absent);

  test::WriteFile(dir.File("R.sha256"), std::string(64, '1') + "  R_#1.vol\n");
  TFoundList found = FindChecksumList(fs, set, TMethod::SingleFile);
  EXPECT_EQ(found.status, TListStatus::Ok);
  EXPECT_EQ(found.FileName(), "R.sha256");
  EXPECT_EQ(found.list.kind, TChecksumKind::Sha256);

  // The XXH3-128 list goes first; a damaged one is said to be damaged.
  test::WriteFile(dir.File("R.xxh128"), std::string(32, '1') + "  R_#1.vol\nrubbish\n");
  // The sound R.sha256 is still in the folder. Falling back to it would hide the damage, so the
  // search stops at the damaged list and reports it.
  found = FindChecksumList(fs, set, TMethod::SingleFile);
  EXPECT_EQ(found.status, TListStatus::Damaged);
  // The parser's text is wrapped in a sentence that names the file, so a user sees both which list
  // is damaged and at which line.
  EXPECT_EQ(found.problem, "The checksum list R.xxh128 is damaged: line 2 is not a checksum line.");
}

// The list as written here is the one the standard tools check.
TEST(ChecksumList, IsCheckedByTheStandardTools) {
  struct Tool {
    TChecksumKind kind;
    const char* command;
  };
  for (const Tool tool :
       {Tool{TChecksumKind::Xxh128, "xxh128sum"}, Tool{TChecksumKind::Sha256, "sha256sum"}}) {
    SCOPED_TRACE(tool.command);
    if (std::system((std::string("command -v ") + tool.command + " >/dev/null 2>&1").c_str()) !=
        0) {
      GTEST_SKIP() << tool.command << " is not installed";
    }
    TempDir dir;
    TChecksumList list{tool.kind, {}};
    // xxh128sum reads names literally, sha256sum through its escapes.
    for (const std::string name : {"plain_#1.vol", "with blank_#2.vol", "back\\slash_#3.vol"}) {
      // The list gets digests from our own hasher and the tool sums the files itself, so a pass
      // means that both the digests and the line format agree.
      const std::string bytes = "bytes of " + name;
      test::WriteFile(dir.File(name), bytes);
      list.entries.push_back({HashOf(tool.kind, bytes), name});
    }
    test::WriteFile(dir.File("set.list"), FormatChecksumList(list));
    // With --strict the tool also fails on a line it cannot parse; otherwise it would only warn
    // and a malformed line could go unnoticed.
    const std::string check =
        "cd '" + dir.Path().string() + "' && " + tool.command + " --strict -c set.list >/dev/null";
    EXPECT_EQ(std::system(check.c_str()), 0);
    // One volume changes while the list stays as it was. The check must now fail, which shows that
    // the success before came from comparing contents.
    test::WriteFile(dir.File("with blank_#2.vol"), std::string("changed"));
    // The added redirection comes after the one to /dev/null, so the tool's expected complaints go
    // there too and stay out of the test's output.
    EXPECT_NE(std::system((check + " 2>&1").c_str()), 0);
  }
}

TEST(VolumeHashing, OneThreadOrManyGiveTheSameDigestsInTheOrderGiven) {
  TempDir dir;
  // Sizes that finish out of order on several threads; one takes several reads.
  std::vector<std::string> contents = {"", "x", std::string(600 * 1024 + 7, 'v')};
  // The sizes fall from 13 * 37 * 1024 = 492544 bytes to 37 * 1024 + 12 = 37900, so volumes added
  // later tend to finish earlier. Each has its own letter, so a digest in the wrong place shows.
  for (int i = 0; i < 13; ++i)
    contents.push_back(std::string(static_cast<std::size_t>((13 - i) * 37 * 1024 + i), 'a' + i));
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    test::WriteFile(dir.File("v" + std::to_string(i)), contents[i]);
    expected.push_back(HashOf(TChecksumKind::Xxh128, contents[i]));
  }
  expected.push_back("");  // a volume that could not be opened again
  // One thread gives the plain sequential order; with eight, results have to be put back in the
  // order of the Add calls.
  for (const std::size_t threads : {std::size_t{1}, std::size_t{8}}) {
    SCOPED_TRACE(threads);
    TVolumeHashing hashing(TChecksumKind::Xxh128, threads);
    for (std::size_t i = 0; i < contents.size(); ++i)
      hashing.Add(platform::SystemFileSystem().OpenRead(dir.File("v" + std::to_string(i))));
    // A null file is accepted and still takes its place in the order, with an empty string as its
    // result.
    hashing.Add(nullptr);
    // Waiting for one volume, here the 614407-byte one at index 2, must not use up its result:
    // Wait afterwards still returns the complete list.
    EXPECT_EQ(hashing.WaitFor(2, [] {}).hex, expected[2]);
    EXPECT_EQ(hashing.Wait([] {}), expected);
  }
}

TEST(VolumeHashing, ASharedVolumeIsSummedFromItsSourceAndRecordUnlessTheSourceChanged) {
  TempDir dir;
  const std::string source(300 * 1024, 's');
  test::WriteFile(dir.File("source"), source);
  const std::string record = ":s:1:2:307200:1:source:0:28";
  // The volume as a split writes it: a stretch of the source and the record.
  const std::string volume = source.substr(8192, 200 * 1024) + record;
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "source written since" : "source unchanged");
    // The volume's own bytes differ from the source's stretch in one place, so
    // that which of the two was read shows in the digest.
    test::WriteFile(dir.File("volume"), volume);
    // The record is 27 characters long, so a byte 100 from the end lies in the copied stretch and
    // not in the record, which is summed from memory when the source is used.
    test::FlipByteFromEnd(dir.File("volume"), 100);
    auto input = platform::SystemFileSystem().OpenRead(dir.File("source"));
    TVolumeSum sum;
    sum.volume = platform::SystemFileSystem().OpenRead(dir.File("volume"));
    // The sum borrows the source through a plain pointer. The input is declared before the hashing
    // and so is destroyed after it, which keeps the pointer good while pool threads may still
    // read.
    sum.source = input.get();
    sum.sourceOffset = 8192;
    sum.dataLength = 200 * 1024;
    sum.record = record;
    // A stamp of another moment: the source's bytes may no longer be the volume's.
    sum.sourceStamp = input->Stamp();
    // One nanosecond of difference is enough to give up the shortcut and read the volume itself.
    if (changed) sum.sourceStamp->changedNs -= 1;
    // With the source unchanged, the digest is that of the undamaged text, as the flipped byte is
    // never read. With a changed stamp it is that of the file on disk, flipped byte included.
    const std::string expected =
        HashOf(TChecksumKind::Xxh128, changed ? test::ReadText(dir.File("volume")) : volume);
    TVolumeHashing hashing(TChecksumKind::Xxh128);
    hashing.Add(std::move(sum));
    EXPECT_EQ(hashing.Wait([] {}), std::vector<std::string>{expected});
  }
}

TEST(VolumeHashing, AVolumeReadAsItIsWrittenIsSummedAsItEnds) {
  // Written in steps while the pool reads it; then kept as told, cut back
  // below what was told (read again), or removed (nothing to sum).
  for (const auto end :
       {TGrowingVolume::TEnd::Kept, TGrowingVolume::TEnd::CutBack, TGrowingVolume::TEnd::Removed}) {
    SCOPED_TRACE(static_cast<int>(end));
    TempDir dir;
    const std::string path = dir.File("growing");
    auto created =
        platform::SystemFileSystem().CreateOutput(path, platform::CreateMode::Replace, {});
    ASSERT_TRUE(created.file);
    TVolumeHashing hashing(TChecksumKind::Sha256, 2);
    TVolumeSum sum;
    // The pool reads through a handle of its own, opened while the output is still being written,
    // so the reader and the writer each keep their own position.
    sum.volume = platform::SystemFileSystem().OpenRead(path);
    sum.growing = std::make_shared<TGrowingVolume>();
    // The sum is moved into the hashing by Add, so the test keeps its own share of the growing
    // state to report progress and the end through it.
    std::shared_ptr<TGrowingVolume> growing = sum.growing;
    hashing.Add(std::move(sum));
    const std::string part(300 * 1024, 'g');
    std::int64_t stored = 0;
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(created.file->Write(part.data(), static_cast<std::int64_t>(part.size())),
                static_cast<std::int64_t>(part.size()));
      stored += static_cast<std::int64_t>(part.size());
      // Stored takes the running total, here 307200, 614400 and 921600, not the size of the last
      // piece. It follows the write, so the reader is never told of bytes that are not in the file
      // yet.
      growing->Stored(stored);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (end == TGrowingVolume::TEnd::CutBack) {
      // This cuts the file to 460800 bytes when 921600 were announced. The pool may already have
      // summed bytes that are gone, and a running digest cannot take them back.
      ASSERT_TRUE(created.file->Truncate(stored / 2));
    }
    const std::string record = ":s:1:3:921600:1:growing:0:28";
    // The record is not announced through Stored. It must still be in the digest, so the reader
    // has to go on to the real end of the file once the volume is closed.
    created.file->Write(record.data(), static_cast<std::int64_t>(record.size()));
    ASSERT_TRUE(created.file->Close());
    // The end is told last, after the file is closed, because from then on the reader may take
    // what it finds as final.
    growing->Close(end);
    // The file is still on disk in the Removed case; the end told to the pool alone makes the
    // result empty.
    const std::string expected = end == TGrowingVolume::TEnd::Removed
                                     ? ""
                                     : HashOf(TChecksumKind::Sha256, test::ReadText(path));
    EXPECT_EQ(hashing.Wait([] {}), std::vector<std::string>{expected});
  }
}

TEST(VolumeHashing, ASumTakenAheadFromTheSourceCountsOnlyWhereTheVolumeReadBackHoldsIt) {
  struct Case {
    const char* what;
    bool cached;
    bool damaged;  // the volume does not hold the stretch it was copied from
  };
  for (const Case& c : {Case{"held", true, false}, Case{"damaged", true, true},
                        Case{"not in the cache", false, false}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::vector<char> bytes = test::PatternBytes(300 * 1024, 3);
    const std::string source(bytes.begin(), bytes.end());
    test::WriteFile(dir.File("source"), source);
    const std::string record = ":s:1:2:307200:1:source:0:28";
    test::WriteFile(dir.File("volume"), source.substr(8192, 200 * 1024) + record);
    // The byte 1000 from the end lies in the stretch, well before the 27-character record, so the
    // volume no longer holds what was summed ahead.
    if (c.damaged) test::FlipByteFromEnd(dir.File("volume"), 1000);
    // Counts the bytes read ahead from the source. It is atomic because pool threads add to it
    // while the test's thread owns it.
    std::atomic<std::int64_t> readAhead{0};
    test::CachedSource input(platform::SystemFileSystem().OpenRead(dir.File("source")), readAhead,
                             c.cached);
    auto ahead = std::make_shared<TSummedAhead>(TChecksumKind::Sha256, input, 8192, 200 * 1024);
    TVolumeHashing hashing(TChecksumKind::Sha256, 2);
    // This entry has no volume of its own: it only has the pool sum the source's stretch ahead of
    // time. The volume's entry below shares the same object and can use its result.
    TVolumeSum stretch;
    stretch.ahead = ahead;
    hashing.Add(std::move(stretch));
    TVolumeSum volume;
    volume.volume = platform::SystemFileSystem().OpenRead(dir.File("volume"));
    volume.growing = std::make_shared<TGrowingVolume>();
    // The volume is already complete, so its end is told before it is added and the pool has
    // nothing to wait for.
    volume.growing->Close(TGrowingVolume::TEnd::Kept);
    volume.ahead = ahead;
    volume.record = record;
    // The stretch was added first and has a place too, so the volume's index is taken from Add
    // instead of being assumed.
    const std::size_t index = hashing.Add(std::move(volume));
    // Whichever way it was taken, the sum is of what the volume holds.
    EXPECT_EQ(hashing.WaitFor(index, [] {}).hex,
              HashOf(TChecksumKind::Sha256, test::ReadText(dir.File("volume"))));
    // The volume's digest may be ready while the stretch's entry is still in work, so the counter
    // is read only after everything has ended.
    hashing.Wait([] {});
    // A cached stretch is read ahead once, 204800 bytes, even when the damage then makes its sum
    // useless. An uncached one is not read at all.
    EXPECT_EQ(readAhead, c.cached ? 200 * 1024 : 0);
  }
}

TEST(VolumeHashing, AStopWhileWaitingEndsTheWaitAndEveryThread) {
  // A volume that never ends: only a stop gets out of the wait, and the
  // hashing goes away without reading it to its end.
  struct Endless final : platform::File {
    // Each read claims the full count, so no end of file ever comes. The short sleep keeps the
    // threads from spinning and lets each one get back to its pool every few milliseconds.
    std::int64_t Read(void*, std::int64_t n) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return n;
    }
    std::int64_t Write(const void*, std::int64_t) override { return -1; }
    bool SeekTo(std::int64_t) override { return true; }
    bool SeekFromEnd(std::int64_t) override { return true; }
    bool Truncate(std::int64_t) override { return false; }
    std::int64_t Size() override { return -1; }
    std::optional<platform::FileIdentity> Identity() override { return std::nullopt; }
    bool Flush() override { return true; }
    bool Close() override { return true; }
  };
  // The clock starts outside the inner block, so the time measured includes the hashing's
  // destructor, which has to end the threads.
  const auto started = std::chrono::steady_clock::now();
  {
    TVolumeHashing hashing(TChecksumKind::Sha256, 4);
    // Six endless volumes for four threads leave more work than threads, so the shutdown has to
    // cope with volumes in work and with others still queued.
    for (int i = 0; i < 6; ++i) hashing.Add(std::make_unique<Endless>());
    int waits = 0;
    // Wait calls the function again and again while it waits, and an exception thrown from it must
    // reach the caller. Throwing on the third call shows that the wait was really under way.
    EXPECT_THROW(hashing.Wait([&] {
      if (++waits == 3) throw std::runtime_error("stop");
    }),
                 std::runtime_error);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
}  // namespace corvelle::engine
