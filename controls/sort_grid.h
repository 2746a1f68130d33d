#pragma once
// A string grid whose row 0 is its fixed title row and whose other rows hold
// data. A click on a column title sorts the data rows by that column,
// ignoring case; a second click on the same title reverses the order. Column
// borders can be dragged; a click selects whole rows.
#include <QString>
#include <QTableWidget>

namespace corvelle::controls {

class TSortGrid : public QTableWidget {
  Q_OBJECT

 public:
  explicit TSortGrid(QWidget* parent = nullptr);

  // Columns, and rows counting the title row.
  void SetColCount(int columns);
  int ColCount() const { return columnCount(); }
  void SetRowCount(int rows);
  int RowCount() const { return rowCount() + 1; }

  // The text of a cell; row 0 is the title row. Writing past the last row or
  // column adds rows or columns.
  QString Cell(int column, int row) const;
  void SetCell(int column, int row, const QString& text);

  void SetColWidth(int column, int width) { setColumnWidth(column, width); }
  int ColWidth(int column) const { return columnWidth(column); }
  // The width the column's cells need to show their texts whole.
  int ColContentWidth(int column) const { return sizeHintForColumn(column); }

  // Sorts the data rows by a column's text, ignoring case; rows that compare
  // equal keep their order.
  void SortByColumn(int column, Qt::SortOrder order);

 private:
  void TitleClicked(int column);

  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace corvelle::controls
