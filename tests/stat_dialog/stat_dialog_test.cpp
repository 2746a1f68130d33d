/*
 * Tests the dialog that shows the details of one archive volume as a single grid row. Each test
 * fills a TStatInfo, passes it to the fixture's ShowModal with a function to run while the dialog
 * is up, and reads the grid back as text. That function must close the dialog, or the modal call
 * never returns. Grid row 0 holds the headings and row 1 the values, so a row in the grid's model
 * is one less than the grid's own number. One dialog object serves all showings in a test, so
 * state left over between them shows up.
 */
#include "stat_dialog/StatDlg.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "controls/sort_grid.h"
#include "inspect/stat_texts.h"

namespace corvelle::inspect {
namespace {

class StatDialogTest : public ::testing::Test {
 protected:
  // Shows the dialog modally; `whileShown` runs inside the modal loop and
  // must close it.
  void ShowModal(const TStatInfo& info, std::function<void()> whileShown) {
    // Queued before the dialog opens, because the next call blocks; the modal loop then picks it
    // up. Capturing `whileShown` by reference is fine, as this function does not return before the
    // loop ends.
    QMetaObject::invokeMethod(
        &dialog_, [&] { whileShown(); }, Qt::QueuedConnection);
    dialog_.ShowModal(info);
    EXPECT_FALSE(dialog_.isVisible());
  }
  // Reads as many cells as the grid has columns, so an extra or missing column fails the
  // comparison too.
  QStringList Row(int row) const {
    QStringList texts;
    for (int c = 0; c < dialog_.Grid()->ColCount(); ++c) texts << dialog_.Grid()->Cell(c, row);
    return texts;
  }
  QPushButton* Close() const { return dialog_.findChild<QPushButton*>("ButClose"); }

  TStatDialog dialog_{"Corvelle 3.4"};
};

TEST_F(StatDialogTest, FormAsDesigned) {
  EXPECT_EQ(dialog_.windowTitle(), "Corvelle 3.4");
  EXPECT_EQ(dialog_.size(), QSize(542, 307));
  EXPECT_EQ(dialog_.minimumSize(), dialog_.maximumSize()) << "fixed size";
  EXPECT_FALSE(dialog_.windowFlags() &
               (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(Close()->text(), "&Close");
  EXPECT_EQ(Close()->geometry(), QRect(449, 54, 75, 25));
  const auto* label = dialog_.findChild<QLabel*>("Label2");
  EXPECT_EQ(label->text(), "The selected Corvelle archive has the following contents.");
  EXPECT_EQ(label->geometry(), QRect(20, 14, 291, 25));
  controls::TSortGrid* grid = dialog_.Grid();
  // At least as designed; wider only for a longer time stamp, never up to the button.
  EXPECT_EQ(grid->geometry().topLeft(), QPoint(20, 50));
  EXPECT_EQ(grid->height(), 229);
  EXPECT_GE(grid->width(), 409);
  EXPECT_LT(grid->geometry().right(), Close()->x());
  // The focus chain also holds widgets that Tab skips, such as labels, so these are passed over to
  // find the real next stop.
  QWidget* next = Close()->nextInFocusChain();
  while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  EXPECT_EQ(next, grid) << "Close first, the grid second";
  EXPECT_EQ(Row(0), QStringList({"File Name", "File Size", "Split Type", "Volume", "Time Stamp"}));
  // The heading row and one row for values exist before the first showing.
  EXPECT_EQ(grid->RowCount(), 2);
  const int widths[] = {110, 70, 70, 50};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid->ColWidth(c), widths[c]) << c;
  // Only a lower bound, since this column grows with the locale's time stamp.
  EXPECT_GE(grid->ColWidth(4), 100);
}

TEST_F(StatDialogTest, TheTimeStampColumnShowsTheLocalesLongestWhole) {
  // The widest moments of the year in the system's locale.
  QStringList stamps;
  // Month names differ in length, so each month gives a stamp. The 28th exists in every month, and
  // 23:58:58 has two digits in each part, even as 11:58:58 on a 12-hour clock.
  for (int month = 0; month < 12; ++month) {
    std::tm moment{};
    // Counted from 1900, so this is 2026.
    moment.tm_year = 126;
    moment.tm_mon = month;
    moment.tm_mday = 28;
    moment.tm_hour = 23;
    moment.tm_min = 58;
    moment.tm_sec = 58;
    // Lets mktime find out whether daylight saving time applies on that date.
    moment.tm_isdst = -1;
    stamps << QString::fromLocal8Bit(TimeStampText(std::mktime(&moment), SystemLocale()));
  }
  ShowModal({"report.doc", 1457664, "Single-File", 3, "12", stamps.front().toStdString()}, [&] {
    controls::TSortGrid* grid = dialog_.Grid();
    for (const QString& stamp : stamps) {
      // Written straight into the open grid without resizing the column, so the width chosen
      // beforehand has to fit all twelve stamps.
      grid->SetCell(4, 1, stamp);
      // Room for the text and the cell's margins: nothing is elided.
      EXPECT_LE(grid->ColContentWidth(4), grid->ColWidth(4)) << stamp.toStdString();
      // The model does not count the heading row, so its row 0 is the grid's row 1.
      const QRect cell = grid->visualRect(grid->model()->index(0, 4));
      EXPECT_LT(grid->fontMetrics().horizontalAdvance(stamp), cell.width());
    }
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    const QString shot = QDir::current().filePath("stat_dialog_time_stamp.png");
    EXPECT_TRUE(dialog_.grab().save(shot));
    dialog_.close();
  });
}

TEST_F(StatDialogTest, EachShowingHoldsOnlyItsOwnVolume) {
  const TStatInfo first{"report.doc", 1457664, "Single-File", 3, "12", "12/22/26 13:45:06"};
  // Smaller or empty in several fields, so a value kept from the first showing would be noticed.
  const TStatInfo second{"notes.txt", 0, "Multi-File", 4, "", "12/23/26"};

  ShowModal(first, [&] {
    EXPECT_TRUE(dialog_.isVisible());
    // The size is shown in thousands with three decimals: 1457664 becomes 1457.664. A size of 0 is
    // shown as plain "0".
    EXPECT_EQ(Row(1), QStringList({"report.doc", "1457.664", "Single-File", "3 of 12",
                                   "12/22/26 13:45:06"}));
    const QString shot = QDir::current().filePath("stat_dialog.png");
    EXPECT_TRUE(dialog_.grab().save(shot)) << shot.toStdString();
    QTest::mouseClick(Close(), Qt::LeftButton);
  });

  // A width the user dragged stays for the next showing.
  dialog_.Grid()->SetColWidth(0, 150);
  // The second time through the window's close box.
  ShowModal(second, [&] {
    // With no total known, the text ends after "of ".
    EXPECT_EQ(Row(1), QStringList({"notes.txt", "0", "Multi-File", "4 of ", "12/23/26"}));
    // The row was replaced; a second one would make this 3.
    EXPECT_EQ(dialog_.Grid()->RowCount(), 2);
    EXPECT_EQ(dialog_.Grid()->ColWidth(0), 150);
    dialog_.close();
  });
}

TEST_F(StatDialogTest, LongNamesSizesAndNumbersPast32Bits) {
  // A 16 TiB source with a name as long as a record lets it be, in its
  // 3000000000th volume.
  const TStatInfo big{"a_long_source_file_name_v.tar.gz",
                      17592186044416,
                      "Single-File",
                      3000000000,
                      "3000000001",
                      "12/22/26 13:45:06"};
  // 17592186044416 is 16 * 2^40, and 3000000000 is above 2147483647, the largest signed 32-bit
  // number, so narrowing either one would change the text.
  ShowModal(big, [&] {
    EXPECT_EQ(Row(1),
              QStringList({"a_long_source_file_name_v.tar.gz", "17592186044.416", "Single-File",
                           "3000000000 of 3000000001", "12/22/26 13:45:06"}));
    // Read whole: the three columns grow to their values.
    controls::TSortGrid* grid = dialog_.Grid();
    for (const int c : {0, 1, 3}) EXPECT_LE(grid->ColContentWidth(c), grid->ColWidth(c)) << c;
    // Lets pending layout work finish, so that the scroll bar's range reflects the widened
    // columns.
    QCoreApplication::processEvents();
    EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0) << "the time stamp is a scroll away";
    const QString shot = QDir::current().filePath("stat_dialog_large.png");
    EXPECT_TRUE(dialog_.grab().save(shot)) << shot.toStdString();

    dialog_.close();
  });
}

}  // namespace
}  // namespace corvelle::inspect
