/*
 * Shows titled rows of text in a QTableWidget and sorts them itself. Callers count the title as
 * row 0, while the widget keeps titles in its horizontal header and numbers data rows from 0, so
 * Cell and SetCell translate between the two. A title click goes through TitleClicked, which picks
 * the order, to SortByColumn, which reads the rows through Cell and writes them back through
 * SetCell.
 */
#include "controls/sort_grid.h"

#include <QHeaderView>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace corvelle::controls {
namespace {

constexpr Qt::Alignment kCellAlignment = Qt::AlignLeft | Qt::AlignTop;

}  // namespace

TSortGrid::TSortGrid(QWidget* parent) : QTableWidget(parent) {
  // Row 0 is the horizontal header; no column is fixed.
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  setShowGrid(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TSortGrid::TitleClicked);
}

void TSortGrid::SetColCount(int columns) { setColumnCount(std::max(columns, 0)); }

// The count includes the title row: 5 leaves 4 data rows, and 1 or less leaves none.
void TSortGrid::SetRowCount(int rows) { setRowCount(std::max(rows - 1, 0)); }

QString TSortGrid::Cell(int column, int row) const {
  const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
  return cell ? cell->text() : QString();
}

void TSortGrid::SetCell(int column, int row, const QString& text) {
  if (column < 0 || row < 0) return;
  if (column >= columnCount()) setColumnCount(column + 1);
  if (row == 0) {
    auto* title = horizontalHeaderItem(column);
    if (title) {
      title->setText(text);
    } else {
      setHorizontalHeaderItem(column, new QTableWidgetItem(text));  // owned by the grid
    }
    return;
  }
  // Caller row 3 is widget row 2, so 3 widget rows are enough to hold it.
  if (row > rowCount()) setRowCount(row);
  auto* cell = item(row - 1, column);
  if (!cell) {
    cell = new QTableWidgetItem;  // owned by the grid
    cell->setTextAlignment(kCellAlignment);
    setItem(row - 1, column, cell);
  }
  cell->setText(text);
}

void TSortGrid::SortByColumn(int column, Qt::SortOrder order) {
  if (column < 0 || column >= columnCount()) return;
  // Sorting works on copies of the texts, so that writing a row back cannot overwrite one still to
  // be read.
  std::vector<QStringList> rows;
  rows.reserve(static_cast<std::size_t>(rowCount()));
  for (int r = 1; r < RowCount(); ++r) {
    QStringList texts;
    for (int c = 0; c < columnCount(); ++c) texts << Cell(c, r);
    rows.push_back(std::move(texts));
  }
  std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& a, const QStringList& b) {
    // Ties give false in both orders, so stable_sort keeps their sequence; negating the ascending
    // test for descending would break the strict ordering it needs.
    const int compared = QString::compare(a[column], b[column], Qt::CaseInsensitive);
    return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
  });
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < columnCount(); ++c) SetCell(c, r + 1, rows[static_cast<std::size_t>(r)][c]);
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSortIndicator(column, order);
}

void TSortGrid::TitleClicked(int column) {
  // The first click on a column sorts ascending, the second descending, the third ascending again;
  // another column starts at ascending.
  sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                         : Qt::AscendingOrder;
  sortColumn_ = column;
  SortByColumn(column, sortOrder_);
}

}  // namespace corvelle::controls
