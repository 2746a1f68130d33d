// A split started over an earlier, stopped set of its source: the window
// asks whether to continue. Yes gives the set an uninterrupted split gives,
// keeping the volumes that still hold the source's bytes; No starts over
// under the mode's rules; Cancel starts nothing. Nothing is asked where
// there is nothing to continue, or on removable media.
#include <sys/stat.h>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "program/settings_store.h"
#include "tests/shell/screenshot.h"
#include "tests/support/simulated_drive.h"
#include "tests/ui/main_window_fixture.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

ino_t Inode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The file's inode, held by a second link so that a file replacing it
// cannot be given the same number.
ino_t HeldInode(const fs::path& path) {
  const fs::path held = path.parent_path().parent_path() / "held";
  fs::create_directories(held);
  fs::remove(held / path.filename());
  fs::create_hard_link(path, held / path.filename());
  return Inode(path);
}

class ResumeWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    for (const char* dir : {"src", "whole", "out"}) fs::create_directory(files.Path() / dir);
    // Eleven single-file volumes of one block at two blocks a volume.
    WriteFile(files.File("src/source.bin"), PatternBytes(88000, 3));
    Open("[Settings]\nSize=3\nBytes=2\n");
  }
  // Splits the source into `dir` from the window, answering `answer` to a
  // question about a stopped set.
  void Split(const std::string& dir, engine::TAnswer answer = engine::TAnswer::Cancel) {
    prompt.shown.clear();
    prompt.answers = {answer};
    Boxes(files.File("src/source.bin"), files.Dir() + dir + "/");
    window->FileSplitClick();
    WaitForJob();
  }
  // The set an uninterrupted split makes, in whole/, with these settings.
  void SplitWhole() {
    Split("whole");
    ASSERT_EQ(Status(), "Finished sucessfuly");
  }
  // What a split stopped after volume `last` leaves: volumes 1 to `last`,
  // no list.
  void StoppedSet(const std::string& method, int last) {
    for (int v = 1; v <= last; ++v) {
      const std::string name = VolumeName(method, v);
      fs::copy_file(files.Path() / "whole" / name, files.Path() / "out" / name);
    }
  }
  static std::string VolumeName(const std::string& method, int v) {
    return (method == "Single-File" ? "source_#" : "source") + std::to_string(v) + ".vol";
  }
  void ExpectOutIsWhole() {
    const auto names = FileNames(files.Path() / "whole");
    ASSERT_EQ(FileNames(files.Path() / "out"), names);
    for (const std::string& name : names)
      EXPECT_TRUE(ReadFile(files.File("whole/" + name)) == ReadFile(files.File("out/" + name)))
          << name;
  }
  std::vector<const ShownBox*> Questions() {
    std::vector<const ShownBox*> found;
    for (const ShownBox& box : prompt.shown)
      if (box.kind == ui::TBoxKind::YesNo) found.push_back(&box);
    return found;
  }
};

std::string QuestionText(int upTo, bool secure) {
  return "The destination holds the volumes of an earlier split of \"source.bin\" that stopped "
         "before its end, up to volume " +
         std::to_string(upTo) + ": continue from volume " + std::to_string(upTo + 1) +
         "?\n\nYes checks those volumes against the file first, keeps them up to the first that "
         "no longer matches it, and goes on from there. " +
         (secure ? "No starts the split over, which Secure mode refuses while these volumes are "
                   "there."
                 : "No starts the split over and replaces them.");
}

TEST_F(ResumeWindowTest, YesContinuesToTheSetAnUninterruptedSplitMakes) {
  struct Case {
    const char* name;
    const char* method;
    int stoppedAfter;  // volumes of the stopped set
    int damaged;       // a volume whose data no longer match the source (0: none)
    bool secure;
  };
  const Case cases[] = {
      // Secure mode would refuse any volume it did not keep.
      {"single-file, secure", "Single-File", 4, 0, true},
      // The records pass; the job's check of the data replaces volume 3 on.
      {"a damaged volume, overwrite", "Single-File", 5, 3, false},
      {"multi-file, secure", "Multi-File", 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* dir : {"whole", "out"}) {
      fs::remove_all(files.Path() / dir);
      fs::create_directory(files.Path() / dir);
    }
    Form().ComboBoxMethod->setCurrentText(c.method);
    program::Settings().Mode = c.secure ? 0 : 1;
    SplitWhole();
    StoppedSet(c.method, c.stoppedAfter);
    if (c.damaged > 0) {
      const std::string path = files.File("out/" + VolumeName(c.method, c.damaged));
      std::vector<char> bytes = ReadFile(path);
      bytes[100] ^= 0x01;
      WriteFile(path, bytes);
    }
    const ino_t first = HeldInode(files.Path() / "out" / VolumeName(c.method, 1));

    Split("out", engine::TAnswer::Ok);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0]->caption, "Confirm");
    EXPECT_EQ(Questions()[0]->text.toStdString(), QuestionText(c.stoppedAfter, c.secure));
    EXPECT_EQ(prompt.shown.size(), 1u);  // nothing else to say
    EXPECT_EQ(Status(), "Finished sucessfuly");
    ExpectOutIsWhole();
    EXPECT_EQ(Inode(files.Path() / "out" / VolumeName(c.method, 1)), first);  // kept
  }
}

TEST_F(ResumeWindowTest, NoStartsOverUnderTheModeAndCancelStartsNothing) {
  SplitWhole();
  StoppedSet("Single-File", 4);
  const std::vector<std::string> stopped = FileNames(files.Path() / "out");

  // Cancel (or closing the box): no job, nothing changed.
  const QString before = Status();
  Split("out", engine::TAnswer::Cancel);
  EXPECT_EQ(Questions().size(), 1u);
  EXPECT_FALSE(window->JobRunning());
  EXPECT_EQ(Status(), before);
  EXPECT_EQ(FileNames(files.Path() / "out"), stopped);

  // Secure mode refuses to start over on the set's volume 1.
  program::Settings().Mode = 0;
  Split("out", engine::TAnswer::No);
  ASSERT_EQ(prompt.shown.size(), 2u);
  EXPECT_EQ(prompt.shown[1].kind, ui::TBoxKind::Error);
  EXPECT_EQ(prompt.shown[1].text.toStdString(),
            "A file with the input name pattern already exists, and\n\rthe operating mode is "
            "secure. Split canceled.");
  EXPECT_EQ(Status(), "Interrupted by an error");
  EXPECT_EQ(FileNames(files.Path() / "out"), stopped);

  // Overwrite mode splits anew over them.
  program::Settings().Mode = 1;
  const ino_t first = HeldInode(files.Path() / "out/source_#1.vol");
  Split("out", engine::TAnswer::No);
  EXPECT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(Status(), "Finished sucessfuly");
  ExpectOutIsWhole();
  EXPECT_NE(Inode(files.Path() / "out/source_#1.vol"), first);  // written again
}

TEST_F(ResumeWindowTest, NothingIsAskedWithoutAStoppedSetOfThisSplit) {
  SplitWhole();
  program::Settings().Mode = 1;
  struct Case {
    const char* name;
    std::function<void()> destination;
  };
  const Case cases[] = {
      {"an empty destination", [] {}},
      {"a complete set", [&] { fs::copy(files.Path() / "whole", files.Path() / "out"); }},
      {"a complete set without its list",
       [&] {
         fs::copy(files.Path() / "whole", files.Path() / "out");
         fs::remove(files.Path() / "out/source.xxh128");
       }},
      {"volume 1 missing",
       [&] {
         StoppedSet("Single-File", 4);
         fs::remove(files.Path() / "out/source_#1.vol");
       }},
      // The records name the same source, cut at another size.
      {"another volume size",
       [&] {
         program::Settings().Bytes = 3;
         Split("out");
         fs::remove(files.Path() / "out/source_#5.vol");
         program::Settings().Bytes = 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(files.Path() / "out");
    fs::create_directory(files.Path() / "out");
    c.destination();
    Split("out", engine::TAnswer::Cancel);
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(Status(), "Finished sucessfuly");
    ExpectOutIsWhole();
  }
}

TEST_F(ResumeWindowTest, NothingIsAskedOnRemovableMedia) {
  // The volumes cannot be checked where they are: earlier disks have left
  // the drive. The split goes on as it always did.
  SplitWhole();
  fs::create_directories(files.Path() / "stick");
  fs::create_directories(files.Path() / "shelf");
  SimulatedDrive drive(files.Path() / "stick", files.Path() / "shelf", 64 * 1024 * 1024);
  drive.SetRemovable(true);
  ui::TStartOptions options;
  options.settingsFile = home.File("Corvelle.dat");
  options.prompt = &prompt;
  options.askDesktopForBrowser = false;
  options.fileSystem = &drive;
  window.reset();
  window = std::make_unique<ui::TMainDialog>(options);
  for (int v = 1; v <= 4; ++v)
    fs::copy_file(files.Path() / "whole" / VolumeName("Single-File", v),
                  files.Path() / "stick" / VolumeName("Single-File", v));
  program::Settings().Mode = 1;
  Split("stick", engine::TAnswer::Ok);
  EXPECT_TRUE(Questions().empty());
  EXPECT_EQ(Status(), "Finished sucessfuly");
  EXPECT_EQ(FileNames(files.Path() / "stick"), FileNames(files.Path() / "whole"));
  window.reset();  // before the drive it uses
}

TEST_F(ResumeWindowTest, TheQuestionBoxAsItIsShown) {
  SplitWhole();
  StoppedSet("Single-File", 4);
  program::Settings().Mode = 0;
  window.reset();
  ui::TStartOptions options;
  options.settingsFile = home.File("Corvelle.dat");
  options.prompt = &ui::MessageBoxPrompt();
  options.askDesktopForBrowser = false;
  window = std::make_unique<ui::TMainDialog>(options);
  window->show();
  QStringList buttons;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) buttons << button->text();
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
    SaveScreenshot(*box, "continue_split_question");
    box->reject();  // closing the box, or Escape: Cancel
  });
  Boxes(files.File("src/source.bin"), files.Dir() + "out/");
  window->FileSplitClick();
  EXPECT_EQ(buttons.size(), 3);
  EXPECT_FALSE(window->JobRunning());
  EXPECT_EQ(FileNames(files.Path() / "out").size(), 4u);
}

}  // namespace
}  // namespace corvelle::test
