#include "ui/file_list.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFile>
#include <QMouseEvent>

namespace corvelle::ui {
namespace {

constexpr int kFileNameRole = Qt::UserRole + 1;

// Kept sorted by caption with the locale's case-sensitive comparison.
class TFileListItem final : public QListWidgetItem {
 public:
  using QListWidgetItem::QListWidgetItem;
  bool operator<(const QListWidgetItem& other) const override {
    return QString::localeAwareCompare(text(), other.text()) < 0;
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

QString ListCaption(const QString& displayName, const QString& fileName) {
  if (!ExtensionOf(displayName.mid(displayName.lastIndexOf('/') + 1)).isEmpty()) return displayName;
  return displayName + ExtensionOf(fileName).toLower();
}

void FillFileList(QListWidget& list, const std::string& directory,
                  const QAbstractFileIconProvider& icons, const QIcon& volumeIcon) {
  // Only a full path names the directory: a relative one ("?/" when the tree
  // has no selection) would be read from the working directory.
  const QDir dir(QFile::decodeName(QByteArray::fromStdString(directory)));
  if (!dir.isAbsolute() || !dir.exists()) return;
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
  for (const QFileInfo& file : files) {
    // This system shows every name as it is stored, extension included.
    const QString name = file.fileName();
    const bool volume = ExtensionOf(name).compare(".vol", Qt::CaseInsensitive) == 0;
    auto* item = new TFileListItem(volume ? volumeIcon : icons.icon(file), ListCaption(name, name));
    item->setData(kFileNameRole, QFile::encodeName(name));
    list.addItem(item);  // the list takes ownership
  }
  list.sortItems();
}

std::string FileNameOf(const QListWidgetItem& item) {
  return item.data(kFileNameRole).toByteArray().toStdString();
}

}  // namespace corvelle::ui
