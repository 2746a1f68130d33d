#include "controls/sort_grid.h"

#include <gtest/gtest.h>
#include <QHeaderView>
#include <QTest>

namespace corvelle::controls {
namespace {

// A grid with a title row and four data rows, shown so that clicks land.
class SortGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid_.resize(400, 200);
    grid_.SetColCount(2);
    grid_.SetCell(0, 0, "Name");
    grid_.SetCell(1, 0, "Size");
    const char* rows[][2] = {{"Beta", "2"}, {"alpha", "1"}, {"Gamma", "3"}, {"delta", "4"}};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 2; ++c) grid_.SetCell(c, r + 1, rows[r][c]);
    grid_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  }
  QStringList Column(int column) const {
    QStringList texts;
    for (int r = 1; r < grid_.RowCount(); ++r) texts << grid_.Cell(column, r);
    return texts;
  }
  void ClickTitle(int column) {
    QHeaderView* header = grid_.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }
  TSortGrid grid_;
};

TEST_F(SortGridTest, TitleRowAndDataRows) {
  EXPECT_EQ(grid_.RowCount(), 5);
  EXPECT_EQ(grid_.ColCount(), 2);
  EXPECT_EQ(grid_.Cell(0, 0), "Name");
  EXPECT_EQ(grid_.Cell(1, 2), "1");
  EXPECT_EQ(grid_.Cell(1, 9), "") << "outside the grid";
  grid_.SetRowCount(2);
  EXPECT_EQ(Column(0), QStringList({"Beta"}));
  EXPECT_EQ(grid_.Cell(0, 0), "Name") << "the title row stays";
}

TEST_F(SortGridTest, ClickOnATitleSortsIgnoringCaseThenReverses) {
  ClickTitle(0);
  EXPECT_EQ(Column(0), QStringList({"alpha", "Beta", "delta", "Gamma"}));
  EXPECT_EQ(Column(1), QStringList({"1", "2", "4", "3"})) << "rows move whole";
  EXPECT_EQ(grid_.Cell(0, 0), "Name") << "the title row is not sorted";
  ClickTitle(0);
  EXPECT_EQ(Column(0), QStringList({"Gamma", "delta", "Beta", "alpha"}));
  ClickTitle(1);
  EXPECT_EQ(Column(1), QStringList({"1", "2", "3", "4"}));
}

TEST_F(SortGridTest, ColumnBordersCanBeDraggedAndRowsSelectWhole) {
  grid_.SetColWidth(0, 100);
  QHeaderView* header = grid_.horizontalHeader();
  QWidget* bar = header->viewport();
  const int y = header->height() / 2;
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(99, y));
  QTest::mouseMove(bar, QPoint(130, y));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(130, y));
  EXPECT_GT(grid_.ColWidth(0), 115);

  QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {},
                    grid_.visualRect(grid_.model()->index(1, 0)).center());
  EXPECT_EQ(grid_.selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(grid_.selectionModel()->selectedIndexes().size(), 2) << "both cells of the row";
  EXPECT_EQ(grid_.editTriggers(), QAbstractItemView::NoEditTriggers);
}

}  // namespace
}  // namespace corvelle::controls
