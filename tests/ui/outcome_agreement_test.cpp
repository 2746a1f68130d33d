// One job ending, told alike by both programs: the same job run from the
// main window and by corvelle-cli ends in the same status and exit status.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "program/settings_store.h"
#include "tests/cli/cli_process.h"
#include "tests/ui/main_window_fixture.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

// Prepares each case twice, in two temporary directories, so that the window's job and the
// corvelle-cli process never meet each other's files. The window runs first, then the CLI, and
// both are held against the same table row rather than against each other. Sets to restore are cut
// by corvelle-cli for both sides, so a restore case depends on the CLI's split working.
class OutcomeAgreementTest : public MainWindowTest {
 protected:
  // A set of two volumes of source.bin in `root`/vols, cut by corvelle-cli.
  static void MakeSet(const fs::path& root, const std::string& name = "source.bin",
                      const std::vector<std::string>& options = {}) {
    fs::create_directories(root / "vols");
    // The second argument is 10 for source.bin and 9 for other.bin, so the two sets of the
    // foreign-volume case come from different pattern arguments.
    WriteFile((root / name).string(), PatternBytes(20000, name.size()));
    std::vector<std::string> args = {
        "split", (root / name).string(), (root / "vols/").string(), "--size", "custom", "--blocks",
        "2"};
    args.insert(args.end(), options.begin(), options.end());
    const CliResult r = RunCli(args);
    // A failed ASSERT returns without a value, so this helper has to stay void. It ends the helper
    // alone: the calling test goes on.
    ASSERT_EQ(r.status, 0) << r.err;
  }
};

TEST_F(OutcomeAgreementTest, EveryEndingIsTheSameInTheWindowAndTheTerminal) {
  struct Case {
    const char* name;
    bool split;
    // Prepares `root` (with src/source.bin, empty vols/ and back/); returns
    // the file the job starts from.
    std::function<std::string(const fs::path& root)> prepare;
    const char* status;
    int exit;
  };
  const auto source = [](const fs::path& root) { return (root / "src/source.bin").string(); };
  const auto volume1 = [](const fs::path& root) {
    MakeSet(root);
    return (root / "vols/source_#1.vol").string();
  };
  const Case cases[] = {
      {"split done", true, source, "Finished sucessfuly", 0},
      {"split onto a volume that exists, secure mode", true,
       [&](const fs::path& root) {
         WriteFile((root / "vols/source_#1.vol").string(), std::string("old"));
         return source(root);
       },
       "Interrupted by an error", 1},
      {"restore done", false, volume1, "Finished sucessfuly", 0},
      {"restore of a corrupt volume", false,
       [&](const fs::path& root) {
         const std::string first = volume1(root);
         // The damage is in volume 2 while the job starts from volume 1, so the restore has to go
         // beyond the picked file to meet it.
         FlipByteFromEnd((root / "vols/source_#2.vol").string(), 200);
         return first;
       },
       "Interrupted by an error", 1},
      {"restore meeting a volume of another set", false,
       [&](const fs::path& root) {
         MakeSet(root, "source.bin", {"--checksum", "none"});
         MakeSet(root / "other", "other.bin", {"--checksum", "none"});
         // MakeSet has already written source_#2.vol, and copy_file throws on an existing target
         // unless told to overwrite it.
         fs::copy_file(root / "other/vols/other_#2.vol", root / "vols/source_#2.vol",
                       fs::copy_options::overwrite_existing);
         return (root / "vols/source_#1.vol").string();
       },
       "Interrupted by an error", 1},
      {"restore whose next volume is missing, Cancel", false,
       [&](const fs::path& root) {
         const std::string first = volume1(root);
         fs::remove(root / "vols/source_#2.vol");
         return first;
       },
       "Stopped before the job completed", 3},
      {"restore of a file that is no volume", false, source, "Interrupted by an error", 1},
  };
  Open();
  // Questions are answered Cancel, as corvelle-cli answers them without a terminal.
  prompt.fallback = engine::TAnswer::Cancel;
  // These two lines match the "--size custom --blocks 2" given to corvelle-cli below. Change them
  // together, or the two programs no longer run the same job.
  Form().ComboBoxSize->setEditText("Custom");
  program::Settings().Bytes = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir windowRoot, cliRoot;
    std::string picked[2];
    int i = 0;
    // The order fixes the indexes: picked[0] is the window's starting file and picked[1] the
    // terminal's.
    for (const TempDir* root : {&windowRoot, &cliRoot}) {
      for (const char* dir : {"src", "vols", "back"}) fs::create_directory(root->Path() / dir);
      WriteFile(root->File("src/source.bin"), PatternBytes(20000));
      picked[i++] = c.prepare(root->Path());
    }

    prompt.shown.clear();
    Form().EditIn->setText(QString::fromStdString(picked[0]));
    if (c.split) {
      Form().EditOut->setText(QString::fromStdString(windowRoot.Dir() + "vols/"));
      window->FileSplitClick();
    } else {
      Form().EditOut->setText(QString::fromStdString(windowRoot.Dir() + "back/"));
      // The box alone is not enough: a restore with nothing chosen in the destination tree is
      // refused before any job starts.
      Form().DirTreeTo->SetDirectory(windowRoot.Dir() + "back/");
      window->FileRestoreClick();
    }
    WaitForJob();
    EXPECT_EQ(Status().toStdString(), c.status);

    const CliResult r = c.split ? RunCli({"split", picked[1], cliRoot.Dir() + "vols/", "--size",
                                          "custom", "--blocks", "2"})
                                : RunCli({"restore", picked[1], cliRoot.Dir() + "back/"});
    EXPECT_EQ(r.status, c.exit) << r.err;
    // A failure is told once in the window, and on the terminal's stderr.
    if (c.exit == 1) {
      const auto errors =
          std::count_if(prompt.shown.begin(), prompt.shown.end(),
                        [](const ShownBox& b) { return b.kind == ui::TBoxKind::Error; });
      // At most one, not exactly one: a picked file that is no volume brings up no box, and the
      // status line alone tells of it.
      EXPECT_LE(errors, 1);
      EXPECT_NE(r.err.find("corvelle-cli: "), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace corvelle::test
