// The split and restore commands' tests of their boxes, in their order.
#include <sys/stat.h>

#include <filesystem>

#include <QTest>

#include "program/settings_store.h"
#include "tests/ui/main_window_fixture.h"

namespace corvelle::test {
namespace {

// Clicks the split and restore commands with the boxes in different states and checks what the
// window says. A refusal is complete when the click returns: the status or an error box is set and
// no job runs. A click that passes the tests starts a job, which has to be waited for before its
// files are read or removed. The tests share a small data directory to split from and an empty out
// directory, made anew for each test before the window opens.
class CommandTest : public MainWindowTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(files.Path() / "data");
    std::filesystem::create_directory(files.Path() / "out");
    // The three names have one extension, two and none, which are the cases the completion of an
    // output name must tell apart.
    for (const char* name : {"report.doc", "archive.tar.gz", "README"})
      WriteFile(files.File("data/") + name, std::string("some data"));
    Open();
  }

  std::string Data(const char* name) { return files.File("data/") + name; }
};

TEST_F(CommandTest, SplitTestsInAndOutInOrder) {
  struct Case {
    std::string in, out, status;
  };
  // The rows go from the first test to the last. With both boxes empty the input is the one
  // reported, and a directory as input gets the same words as a missing file.
  const Case cases[] = {
      {"", "", "No input file path specified"},
      {"", files.Dir() + "out/", "No input file path specified"},
      {files.Dir() + "data", files.Dir() + "out/", "No media or device available"},
      {Data("missing.doc"), files.Dir() + "out/", "No media or device available"},
      {Data("report.doc"), "", "No output file path specified"},
      {Data("report.doc"), "set.vol", "No media or device available"},  // no directory part
  };
  for (const Case& c : cases) {
    Boxes(c.in, c.out);
    window->FileSplitClick();
    EXPECT_EQ(Status().toStdString(), c.status) << c.in << " | " << c.out;
    EXPECT_FALSE(window->JobRunning());
  }
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CommandTest, SplitCompletesABareOutputDirectory) {
  struct Case {
    const char* in;
    std::string out, completed, status;
  };
  const std::string outDir = files.Dir() + "out/";
  const std::string noDisk = files.Dir() + "no-disk/";
  // The last extension gives way to .vol: report.doc becomes report.vol, archive.tar.gz becomes
  // archive.tar.vol, and README just gains it. The no-disk row shows that the box is completed
  // even when the split is then refused. A name already given stays as it is.
  const Case cases[] = {
      {"report.doc", outDir, outDir + "report.vol", "Spliting..."},
      {"report.doc", noDisk, noDisk + "report.vol", "No media or device available"},
      {"archive.tar.gz", outDir, outDir + "archive.tar.vol", "Spliting..."},
      {"README", outDir, outDir + "README.vol", "Spliting..."},
      {"report.doc", outDir + "set.vol", outDir + "set.vol", "Spliting..."},
  };
  for (const Case& c : cases) {
    Boxes(Data(c.in), c.out);
    window->FileSplitClick();
    EXPECT_EQ(Out(), c.completed) << c.in;
    // Read before the wait, since the job's end replaces this text.
    EXPECT_EQ(Status().toStdString(), c.status) << c.in;
    WaitForJob();
    // Done after the wait, so no job is still writing here. The next row then starts without
    // volumes from this one.
    std::filesystem::remove_all(outDir);
    std::filesystem::create_directory(outDir);
  }
}

TEST_F(CommandTest, SplitRefusesVolumesThatWouldBeTheInputItself) {
  const std::string volume = files.Dir() + "out/set_#2.vol";
  WriteFile(volume, std::string("a volume"));
  // A second name for the same file. Output set.vol would reach the input by its own name,
  // set_#2.vol; other.vol would reach it through this link as other_#1.vol, so comparing paths
  // would not be enough.
  std::filesystem::create_hard_link(volume, files.Dir() + "out/other_#1.vol");
  for (const std::string& out : {files.Dir() + "out/set.vol", files.Dir() + "out/other.vol"}) {
    Boxes(volume, out);
    window->FileSplitClick();
    EXPECT_EQ(Status(), "Specified output file exists and overwrite not allowed") << out;
    EXPECT_FALSE(window->JobRunning());
  }
  EXPECT_EQ(ReadText(volume), "a volume");
}

TEST_F(CommandTest, SplitRefusesAnOutputThatIsNoPlaceForFiles) {
  // As corvelle-cli refuses them, with the same words in an error box.
  ASSERT_EQ(::mkfifo(files.File("out/pipe").c_str(), 0600), 0);
  struct Case {
    std::string out;
    QString told;
  };
  const Case cases[] = {
      {"-", "a split writes volume files: '-' (standard output) cannot be its output."},
      {"/dev/null", "'/dev/null' is not a file or a directory: a split writes volume files."},
      {files.File("out/pipe"), "is not a file or a directory: a split writes volume files."},
      {"/dev/", "cannot write volumes into '/dev': it holds the system's devices or state"},
      {"/proc/set.vol", "cannot write volumes into '/proc': it holds the system's devices"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    prompt.shown.clear();
    Boxes(Data("report.doc"), c.out);
    window->FileSplitClick();
    EXPECT_FALSE(window->JobRunning());
    // Fatal, because the lines below index the first box.
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, ui::TBoxKind::Error);
    EXPECT_EQ(prompt.shown[0].caption, "Corvelle 3.4");
    // Matches a part of the message, since the pipe's path changes with the temporary directory.
    EXPECT_TRUE(prompt.shown[0].text.contains(c.told)) << prompt.shown[0].text.toStdString();
  }
  // The pipe is still in out/, so this counts on FileNames leaving it out.
  EXPECT_TRUE(FileNames(files.Path() / "out").empty()) << "nothing written";
  // The name that completing "/dev/" for report.doc would have given.
  EXPECT_FALSE(std::filesystem::exists("/dev/report.vol"));
}

TEST_F(CommandTest, TheCompletedNameBelongsToItsSourceAndGoesWithIt) {
  program::Settings().Mode = 1;  // Overwrite: a wrong name would replace the earlier set
  window->show();
  Form().DirTreeFrom->SetDirectory(files.Dir() + "data");
  const std::string outDir = files.Dir() + "out/";
  ClickList(Entry("report.doc"));
  Form().EditOut->setText(QString::fromStdString(outDir));
  window->FileSplitClick();
  WaitForJob();
  EXPECT_EQ(Out(), outDir + "report.vol");
  // A click on the same source keeps the completed name; another source
  // takes "Out:" back to the directory, which its split then completes.
  ClickList(Entry("report.doc"));
  EXPECT_EQ(Out(), outDir + "report.vol");
  ClickList(Entry("README"));
  EXPECT_EQ(Out(), outDir);
  window->FileSplitClick();
  WaitForJob();
  EXPECT_EQ(Out(), outDir + "README.vol");
  // The volume starts with the source's own bytes, so its first nine characters are compared, the
  // length of "some data"; more may follow them.
  EXPECT_EQ(ReadText(outDir + "report_#1.vol").substr(0, 9), "some data");
  EXPECT_TRUE(std::filesystem::exists(outDir + "README_#1.vol"));
  // A name the user typed is the user's: it stays whatever the source.
  Form().EditOut->setText(QString::fromStdString(outDir + "mine.vol"));
  ClickList(Entry("report.doc"));
  EXPECT_EQ(Out(), outDir + "mine.vol");
}

TEST_F(CommandTest, APickedSourceThatHasGoneAndSeveralFilesSayWhatIsWrong) {
  window->show();
  Form().DirTreeFrom->SetDirectory(files.Dir() + "data");
  const std::string outDir = files.Dir() + "out/";
  ClickList(Entry("report.doc"));
  // Removed after the click, so the selection still names a file that the disk no longer has.
  std::filesystem::remove(Data("report.doc"));
  Form().EditOut->setText(QString::fromStdString(outDir));
  window->FileSplitClick();
  EXPECT_EQ(Status().toStdString(), "report.doc is no longer there.");
  EXPECT_FALSE(window->JobRunning());
  EXPECT_FALSE(Captions().contains("report.doc"));  // the list shows what is there now

  Type(Form().ComboBoxMethod, "Multiple");
  ClickList(Entry("README"));
  // The Control key adds to the selection, which leaves two files picked when the split is
  // clicked.
  ClickList(Entry("archive.tar.gz"), Qt::ControlModifier);
  window->FileSplitClick();
  EXPECT_EQ(Status(),
            "One file at a time is split: set Method to Single-File and click the "
            "file to split.");
  EXPECT_FALSE(window->JobRunning());
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CommandTest, RestoreTestsItsBoxesAndTheDestination) {
  struct Case {
    std::string in, out, destination, status;
  };
  const std::string out = files.Dir() + "out/";
  const Case cases[] = {
      {"", "", out, "No input file path specified"},
      {"x", "", out, "No output file path specified"},
      {"x", "y", "", "No output file path specified"},  // nothing chosen in the destination tree
  };
  for (const Case& c : cases) {
    Boxes(c.in, c.out);
    // The tree keeps its choice from one row to the next. Without this the last row would still
    // have out/ chosen and would not be refused.
    Form().DirTreeTo->clearSelection();
    if (!c.destination.empty()) Form().DirTreeTo->SetDirectory(c.destination);
    window->FileRestoreClick();
    EXPECT_EQ(Status().toStdString(), c.status) << c.in << " | " << c.out;
    EXPECT_FALSE(window->JobRunning());
  }
  // A destination that has gone since it was chosen.
  std::filesystem::create_directory(files.Path() / "gone");
  Form().DirTreeTo->SetDirectory(files.Dir() + "gone");
  // The directory has to exist while the tree is set to it, so it is removed afterwards and the
  // tree's choice goes stale.
  std::filesystem::remove(files.Path() / "gone");
  Boxes("x", "y");
  window->FileRestoreClick();
  EXPECT_EQ(Status(), "No media or device available");
  EXPECT_FALSE(window->JobRunning());
}

TEST_F(CommandTest, RestoreWithBothBoxesFilledStartsAJob) {
  Form().DirTreeTo->SetDirectory(files.Dir() + "out");
  // The output box must merely not be empty here; the directory chosen in the tree is a real one.
  Boxes(Data("report.doc"), "anything");
  window->FileRestoreClick();
  EXPECT_EQ(Status(), "Restoring...");
  EXPECT_TRUE(window->JobRunning());
  WaitForJob();
  // The picked file is no volume: no message box, an error status.
  EXPECT_EQ(Status(), "Interrupted by an error");
  EXPECT_TRUE(prompt.shown.empty());
}

}  // namespace
}  // namespace corvelle::test
