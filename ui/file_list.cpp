#include "ui/file_list.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include "controls/native_text.h"

namespace corvelle::ui {
namespace {

constexpr int kFileNameRole = Qt::UserRole + 1;
constexpr int kFilePathRole = Qt::UserRole + 2;

// The length of the run of digits, or of other characters, from `at`.
qsizetype RunLength(QStringView text, qsizetype at) {
  const bool digits = text[at].isDigit();
  qsizetype end = at;
  while (end < text.size() && text[end].isDigit() == digits) ++end;
  return end - at;
}

// Runs of digits compare as numbers, so that a set's volumes stand in their
// order (#2 before #10); the text between them, and texts that differ only in
// leading zeros, with the locale's case-sensitive comparison.
int CompareCaptions(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const QStringView runA = QStringView(a).mid(i, RunLength(a, i));
    const QStringView runB = QStringView(b).mid(j, RunLength(b, j));
    i += runA.size();
    j += runB.size();
    if (runA[0].isDigit() && runB[0].isDigit()) {
      const auto significant = [](QStringView run) {
        while (run.size() > 1 && run[0] == u'0') run = run.mid(1);
        return run;
      };
      const QStringView numberA = significant(runA), numberB = significant(runB);
      if (numberA.size() != numberB.size()) return numberA.size() < numberB.size() ? -1 : 1;
      if (const int order = numberA.compare(numberB)) return order;
    } else if (const int order = QString::localeAwareCompare(runA, runB)) {
      return order;
    }
  }
  if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
  return QString::localeAwareCompare(a, b);
}

// Kept sorted by caption.
class TFileListItem final : public QListWidgetItem {
 public:
  using QListWidgetItem::QListWidgetItem;
  bool operator<(const QListWidgetItem& other) const override {
    return CompareCaptions(text(), other.text()) < 0;
  }
};

// The text after the last "."; "" without one.
QString ExtensionOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf('.');
  return dot < 0 ? QString() : name.mid(dot);
}

}  // namespace

void TFileListView::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) emit Clicked();
}

QStringList TFileListView::mimeTypes() const { return {"text/uri-list"}; }

QMimeData* TFileListView::mimeData(const QList<QListWidgetItem*>& items) const {
  QList<QUrl> urls;
  for (const QListWidgetItem* item : items)
    urls << QUrl::fromLocalFile(item->data(kFilePathRole).toString());
  auto* data = new QMimeData;  // the drag takes ownership
  data->setUrls(urls);
  return data;
}

QString ListCaption(const QString& displayName, const QString& fileName) {
  if (!ExtensionOf(displayName.mid(displayName.lastIndexOf('/') + 1)).isEmpty()) return displayName;
  return displayName + ExtensionOf(fileName).toLower();
}

void FillFileList(QListWidget& list, const std::string& directory,
                  const QAbstractFileIconProvider& icons, const QIcon& volumeIcon) {
  // Only a full path names the directory: a relative one ("?/" when the tree
  // has no selection) would be read from the working directory.
  const QDir dir(controls::FromNative(directory));
  if (!dir.isAbsolute() || !dir.exists()) return;
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
  for (const QFileInfo& file : files) {
    // This system shows every name as it is stored, extension included.
    const QString name = file.fileName();
    const bool volume = IsVolumeName(controls::ToNative(name));
    auto* item = new TFileListItem(volume ? volumeIcon : icons.icon(file), ListCaption(name, name));
    item->setData(kFileNameRole, QFile::encodeName(name));
    item->setData(kFilePathRole, file.absoluteFilePath());
    list.addItem(item);  // the list takes ownership
  }
  list.sortItems();
}

bool IsVolumeName(const std::string& fileName) {
  return ExtensionOf(controls::FromNative(fileName)).compare(".vol", Qt::CaseInsensitive) == 0;
}

std::string FileNameOf(const QListWidgetItem& item) {
  return item.data(kFileNameRole).toByteArray().toStdString();
}

}  // namespace corvelle::ui
