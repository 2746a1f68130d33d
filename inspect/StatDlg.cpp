/*
 * Shows one volume's details as a single row under fixed headings in a modal dialog. The
 * constructor lays out the grid once; ShowModal stores the values and then runs the dialog, whose
 * show event fills the row. The values must therefore be stored before exec().
 */
#include "inspect/StatDlg.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include "controls/sort_grid.h"
#include "inspect/stat_texts.h"
#include "ui_StatDlg.h"

namespace corvelle::inspect {
namespace {

struct Column {
  const char* title;
  int width;
};
// The order is tied to the column numbers FormShow writes to, so a moved entry needs its cell
// moved too.
constexpr Column kColumns[] = {
    {"File Name", 110}, {"File Size", 70}, {"Split Type", 70}, {"Volume", 50}, {"Time Stamp", 100},
};

QString Local(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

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

// Defined here, where ui_StatDlg.h makes the type complete, as unique_ptr needs to delete it.
TStatDialog::~TStatDialog() = default;

controls::TSortGrid* TStatDialog::Grid() const { return ui_->SortGrid1; }

void TStatDialog::FormCreate(const QString& programTitle) {
  setWindowTitle(programTitle);
  controls::TSortGrid* grid = ui_->SortGrid1;
  grid->SetColCount(static_cast<int>(std::size(kColumns)));
  // Row 0 holds the headings, row 1 the volume.
  grid->SetRowCount(2);
  for (int c = 0; c < grid->ColCount(); ++c) {
    grid->SetCell(c, 0, QString::fromLatin1(kColumns[c].title));
    grid->SetColWidth(c, kColumns[c].width);
  }
}

void TStatDialog::ShowModal(const TStatInfo& info) {
  info_ = info;
  exec();
}

void TStatDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, such as a restore after minimising; acting on
  // them would recentre the dialog and emit Shown again.
  if (!event->spontaneous()) FormShow();
}

void TStatDialog::FormShow() {
  // In a 1920 x 1040 area a 400 x 100 dialog goes to (959 - 199, 519 - 49) = (760, 470).
  if (const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen())
    move(where->availableGeometry().center() - rect().center());
  controls::TSortGrid* grid = ui_->SortGrid1;
  grid->SetCell(0, 1, Local(info_.fileName));
  grid->SetCell(1, 1, Local(SizeText(info_.size, SystemLocale())));
  grid->SetCell(2, 1, Local(info_.splitType));
  grid->SetCell(3, 1, Local(VolumeText(info_.volumeNumber, info_.volumeCount)));
  grid->SetCell(4, 1, Local(info_.timeStamp));
  // Emitted last, so a receiver finds the row filled.
  emit Shown();
}

void TStatDialog::ButCloseClick() { close(); }

}  // namespace corvelle::inspect
