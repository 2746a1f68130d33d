#include "stat_dialog/StatDlg.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <ctime>

#include "controls/sort_grid.h"
#include "inspect/stat_texts.h"
#include "ui_StatDlg.h"

namespace corvelle::inspect {
namespace {

struct TColumn {
  const char* title;
  int width;
};
constexpr TColumn kColumns[] = {
    {"File Name", 110}, {"File Size", 70}, {"Split Type", 70}, {"Volume", 50}, {"Time Stamp", 100},
};

QString Local(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kVolumeColumn = 3;
constexpr int kTimeStampColumn = 4;
constexpr int kGridGap = 12;  // between the grid and the Close button

// The widest time stamp the locale writes: every month, a one- and a
// two-digit day, a morning and an evening hour, so that names, digits and
// AM/PM marks of every width are tried.
QString LongestTimeStamp(const QFontMetrics& metrics) {
  const std::locale locale = SystemLocale();
  QString longest;
  for (int month = 0; month < 12; ++month)
    for (const int day : {8, 28})
      for (const int hour : {8, 23}) {
        std::tm moment{};
        moment.tm_year = 2026 - 1900;
        moment.tm_mon = month;
        moment.tm_mday = day;
        moment.tm_hour = hour;
        moment.tm_min = 58;
        moment.tm_sec = 58;
        moment.tm_isdst = -1;
        const QString text = Local(TimeStampText(std::mktime(&moment), locale));
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(longest)) longest = text;
      }
  return longest;
}

}  // namespace

TStatDialog::TStatDialog(const QString& programTitle, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TStatDialog>()) {
  ui_->setupUi(this);
  // A fixed dialog: a title and a close box, nothing to resize or minimise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  connect(ui_->ButClose, &QPushButton::clicked, this, &TStatDialog::ButCloseClick);
  FormCreate(programTitle);
}

TStatDialog::~TStatDialog() = default;

controls::TSortGrid* TStatDialog::Grid() const { return ui_->SortGrid1; }

void TStatDialog::FormCreate(const QString& programTitle) {
  setWindowTitle(programTitle);
  controls::TSortGrid* grid = ui_->SortGrid1;
  grid->SetColCount(static_cast<int>(std::size(kColumns)));
  grid->SetRowCount(2);
  for (int c = 0; c < grid->ColCount(); ++c) {
    grid->SetCell(c, 0, QString::fromLatin1(kColumns[c].title));
    grid->SetColWidth(c, kColumns[c].width);
  }
  // The time stamp is read whole or not at all: its column grows to the
  // locale's longest, as the grid's cells measure it.
  grid->SetCell(kTimeStampColumn, 1, LongestTimeStamp(grid->fontMetrics()));
  grid->SetColWidth(kTimeStampColumn, std::max(grid->ColWidth(kTimeStampColumn),
                                               grid->ColContentWidth(kTimeStampColumn)));
  grid->SetCell(kTimeStampColumn, 1, QString());
  // The grid grows as far as the Close button to keep the row in view
  // without a scroll bar for the last few pixels.
  int columns = 2 * grid->frameWidth();
  for (int c = 0; c < grid->ColCount(); ++c) columns += grid->ColWidth(c);
  const int widest = ui_->ButClose->x() - kGridGap - grid->x();
  if (columns > grid->width()) grid->resize(std::min(columns, widest), grid->height());
}

void TStatDialog::ShowModal(const TStatInfo& info) {
  info_ = info;
  exec();
}

void TStatDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TStatDialog::FormShow() {
  if (const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen())
    move(where->availableGeometry().center() - rect().center());
  controls::TSortGrid* grid = ui_->SortGrid1;
  grid->SetCell(0, 1, Local(info_.fileName));
  grid->SetCell(kSizeColumn, 1, Local(SizeText(info_.size, SystemLocale())));
  grid->SetCell(2, 1, Local(info_.splitType));
  grid->SetCell(kVolumeColumn, 1, Local(VolumeText(info_.volumeNumber, info_.volumeCount)));
  grid->SetCell(kTimeStampColumn, 1, Local(info_.timeStamp));
  // Long source names and the sizes and volume numbers of large sets outgrow
  // their designed columns: a column too narrow for its value grows to it
  // (the grid scrolls then), and never shrinks below a width the user chose.
  for (const int c : {kNameColumn, kSizeColumn, kVolumeColumn})
    grid->SetColWidth(c, std::max(grid->ColWidth(c), grid->ColContentWidth(c)));
  emit Shown();
}

void TStatDialog::ButCloseClick() { close(); }

}  // namespace corvelle::inspect
