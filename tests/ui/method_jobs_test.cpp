// Both methods run from the window: the method list's entry picks the
// method, and its text reaches the job.
#include <filesystem>

#include "tests/ui/main_window_fixture.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

class MethodJobsTest : public MainWindowTest {};

TEST_F(MethodJobsTest, SingleFileAndTheEmptyEntryBothSplitAndRestore) {
  struct Case {
    int entry;  // in the method list
    const char* methodText;
    std::vector<std::string> volumes;
    int questions;  // the multi-file restore asks after every volume but the last
  };
  const Case cases[] = {
      {0, "Single-File", {"source_#1.vol", "source_#2.vol"}, 0},
      // Custom 2: the multi-file volume keeps the block that passes one block.
      {1, "", {"source1.vol", "source2.vol"}, 1},
  };
  Open("[Settings]\nSize=3\nBytes=2\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.methodText);
    for (const char* dir : {"src", "vols", "back"}) {
      fs::remove_all(files.Path() / dir);
      fs::create_directory(files.Path() / dir);
    }
    const std::vector<char> source = PatternBytes(20000);
    WriteFile(files.File("src/source.bin"), source);
    prompt.shown.clear();
    Form().ComboBoxMethod->setCurrentIndex(c.entry);
    ASSERT_EQ(Form().ComboBoxMethod->currentText().toStdString(), c.methodText);

    Boxes(files.File("src/source.bin"), files.Dir() + "vols/");
    window->FileSplitClick();
    WaitForJob();
    EXPECT_EQ(Status(), "Finished sucessfuly");
    std::vector<std::string> written = c.volumes;
    written.insert(written.begin(), "source.xxh128");
    EXPECT_EQ(FileNames(files.Path() / "vols"), written);

    // Restored from the last volume into the directory the Out: box and the
    // destination tree name.
    Boxes(files.Dir() + "vols/" + c.volumes.back(), files.Dir() + "back/");
    Form().DirTreeTo->SetDirectory(files.Dir() + "back/");
    window->FileRestoreClick();
    WaitForJob();
    EXPECT_EQ(Status(), "Finished sucessfuly");
    EXPECT_EQ(ReadFile(files.File("back/source.bin")), source);
    ASSERT_EQ(prompt.shown.size(), static_cast<std::size_t>(c.questions));
    for (const ShownBox& box : prompt.shown) {
      EXPECT_EQ(box.kind, ui::TBoxKind::Question);
      EXPECT_TRUE(
          box.text.startsWith("Reached the end of volume.\n\rPlease insert next and "
                              "click OK\n\rto continue or cancel to exit.\n\rVolume "
                              "file: source"))
          << box.text.toStdString();
    }
  }
}

TEST_F(MethodJobsTest, TheMultiFileRestoreNeedsNoDestinationTree) {
  // It writes into the Out: box's directory; the To: tree may have no selection.
  Open("[Settings]\nSize=3\nBytes=2\n");
  for (const char* dir : {"src", "vols", "back"}) fs::create_directory(files.Path() / dir);
  const std::vector<char> source = PatternBytes(20000);
  WriteFile(files.File("src/source.bin"), source);
  Form().ComboBoxMethod->setCurrentIndex(1);
  Boxes(files.File("src/source.bin"), files.Dir() + "vols/");
  window->FileSplitClick();
  WaitForJob();
  ASSERT_EQ(FileNames(files.Path() / "vols"),
            (std::vector<std::string>{"source.xxh128", "source1.vol", "source2.vol"}));

  Form().DirTreeTo->clearSelection();
  ASSERT_EQ(Form().DirTreeTo->Directory(), "?");
  Boxes(files.Dir() + "vols/source1.vol", files.Dir() + "back/");
  window->FileRestoreClick();
  EXPECT_EQ(Status(), "Restoring...");
  WaitForJob();
  EXPECT_EQ(Status(), "Finished sucessfuly");
  EXPECT_EQ(ReadFile(files.File("back/source.bin")), source);

  // The single-file restore still needs the tree's directory.
  Form().ComboBoxMethod->setCurrentIndex(0);
  window->FileRestoreClick();
  EXPECT_EQ(Status(), "No output file path specified");
  EXPECT_FALSE(window->JobRunning());
}

TEST_F(MethodJobsTest, TheChecksumSettingPicksTheListAndADamagedVolumeStopsTheRestore) {
  struct Case {
    const char* options;  // the settings file's [Options] section
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"Checksum=sha256\n", {"source.sha256", "source_#1.vol", "source_#2.vol"}},
      {"Checksum=none\n", {"source_#1.vol", "source_#2.vol"}},
      {"Checksum=crc\n",
       {"source.xxh128", "source_#1.vol", "source_#2.vol"}},  // unknown: the default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Open("[Settings]\nSize=3\nBytes=2\n[Options]\n" + std::string(c.options));
    for (const char* dir : {"src", "vols", "back"}) {
      fs::remove_all(files.Path() / dir);
      fs::create_directory(files.Path() / dir);
    }
    WriteFile(files.File("src/source.bin"), PatternBytes(20000));
    Boxes(files.File("src/source.bin"), files.Dir() + "vols/");
    window->FileSplitClick();
    WaitForJob();
    EXPECT_EQ(Status(), "Finished sucessfuly");
    EXPECT_EQ(FileNames(files.Path() / "vols"), c.files);
    if (c.files.size() == 2) continue;

    // One byte of volume 2 changes on its way: the restore names the volume
    // in one box and leaves nothing behind.
    std::vector<char> damaged = ReadFile(files.File("vols/source_#2.vol"));
    damaged[10] ^= 0x20;
    WriteFile(files.File("vols/source_#2.vol"), damaged);
    prompt.shown.clear();
    Boxes(files.Dir() + "vols/source_#1.vol", files.Dir() + "back/");
    Form().DirTreeTo->SetDirectory(files.Dir() + "back/");
    window->FileRestoreClick();
    WaitForJob();
    EXPECT_EQ(Status(), "Interrupted by an error");
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, ui::TBoxKind::Error);
    EXPECT_EQ(prompt.shown[0].text.toStdString(),
              "Volume source_#2.vol does not match its checksum in " + c.files[0] +
                  ": the disk or the copy is damaged.\n\rRestore canceled.");
    EXPECT_TRUE(FileNames(files.Path() / "back").empty());
  }
}

}  // namespace
}  // namespace corvelle::test
