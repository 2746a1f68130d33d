// Files and folders dropped on the main window.
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>

#include "tests/ui/main_window_fixture.h"

namespace corvelle::test {
namespace {

// Each test gets a new tree of data/report.doc, data/inner and out, with a visible window over it.
// Drops are made of events sent straight to the window, so no real pointer or drag is involved.
class DropsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(files.Path() / "data" / "inner");
    std::filesystem::create_directory(files.Path() / "out");
    WriteFile(files.File("data/report.doc"), std::string("some data"));
    Open();
    window->show();
  }
  // Drags the paths over the widget and drops them at its middle; true when
  // the window took the drag.
  bool Drop(QWidget* on, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // Both events go to the window and not to the widget, so the widget's middle is given in the
    // window's coordinates; the position is what tells the window where the drop landed.
    const QPointF at = on->mapTo(window.get(), on->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window.get(), &enter);
    // As in a real drag, a refused enter is followed by no drop; false can therefore come from
    // either event.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window.get(), &drop);
    return drop.isAccepted();
  }
  QString Path(const char* name) { return QString::fromStdString(files.File(name)); }
};

TEST_F(DropsTest, AFileDroppedAnywhereBecomesInWithItsFolderShown) {
  for (QWidget* on :
       std::initializer_list<QWidget*>{Form().ListView, Form().EditIn, Form().DirTreeTo}) {
    // Emptied each round, since all three drops carry the same path and the text of the round
    // before would satisfy the check.
    Form().EditIn->clear();
    ASSERT_TRUE(Drop(on, {Path("data/report.doc")})) << on->objectName().toStdString();
    EXPECT_EQ(Form().EditIn->text(), Path("data/report.doc"));
    EXPECT_EQ(Form().DirTreeFrom->Directory(), files.Dir() + "data/");
    ASSERT_EQ(Form().ListView->selectedItems().size(), 1);
    EXPECT_EQ(Form().ListView->selectedItems().first()->text(), "report.doc");
  }
}

TEST_F(DropsTest, AFolderOnTheDestinationBecomesOutElsewhereTheSourceFolder) {
  ASSERT_TRUE(Drop(Form().DirTreeTo, {Path("out")}));
  EXPECT_EQ(Out(), files.Dir() + "out/");
  EXPECT_EQ(Form().DirTreeTo->Directory(), files.Dir() + "out/");
  // The Out box takes a folder as the destination tree does, replacing the out/ set by the first
  // drop.
  ASSERT_TRUE(Drop(Form().EditOut, {Path("data/inner")}));
  EXPECT_EQ(Out(), files.Dir() + "data/inner/");
  ASSERT_TRUE(Drop(Form().ListView, {Path("data")}));
  EXPECT_EQ(Form().DirTreeFrom->Directory(), files.Dir() + "data/");
  EXPECT_TRUE(Captions().contains("report.doc"));
  // Still the folder of the second drop: the one on the list moved only the source side.
  EXPECT_EQ(Out(), files.Dir() + "data/inner/");
  EXPECT_TRUE(Form().EditIn->text().isEmpty());
}

TEST_F(DropsTest, EntriesDraggedFromTheListCarryTheirFiles) {
  Form().DirTreeFrom->SetDirectory(files.Dir() + "data");
  QListWidgetItem* entry = Entry("report.doc");
  ASSERT_NE(entry, nullptr);
  Form().ListView->setCurrentItem(entry);
  const QModelIndexList picked = Form().ListView->selectionModel()->selectedIndexes();
  // Asks the model for the data a drag of the selection would carry, without a mouse drag. The
  // caller owns the returned object, hence the unique_ptr.
  std::unique_ptr<QMimeData> data(Form().ListView->model()->mimeData(picked));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(Path("data/report.doc"))});
}

TEST_F(DropsTest, SeveralFilesOrWhatIsNotThereAreRefused) {
  // Both paths exist, so their number is the reason for the refusal; the next drop is a single
  // path that does not exist.
  EXPECT_FALSE(Drop(Form().ListView, {Path("data/report.doc"), Path("data/inner")}));
  EXPECT_FALSE(Drop(Form().ListView, {Path("data/missing.doc")}));
  EXPECT_TRUE(Form().EditIn->text().isEmpty());
  EXPECT_EQ(Out(), "");
}

}  // namespace
}  // namespace corvelle::test
