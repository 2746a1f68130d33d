#pragma once
// The file list's entries: one per file of a directory, sorted by caption.
#include <QListWidget>
#include <string>

class QAbstractFileIconProvider;

namespace corvelle::ui {

// The file list. Its click is told once the list has handled the release, so
// that the selection it reads is the one the click made (a press on an entry
// that is already selected selects it alone only on its release).
class TFileListView : public QListWidget {
  Q_OBJECT

 public:
  using QListWidget::QListWidget;

 signals:
  // A left click, on an entry or beside the entries.
  void Clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Entries dragged out carry their files, as a file manager's do.
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};

// The caption of a file's entry: the display name when it has an extension,
// else the display name followed by the file name's extension in lower case.
QString ListCaption(const QString& displayName, const QString& fileName);

// Adds an entry for every file of the directory (hidden ones included, no
// subdirectories). `directory` is a full path ending with the separator;
// any other text adds nothing. Volumes (".vol" in any letter case, as the
// desktop's file type matches them) show `volumeIcon`, other files the
// provider's icon.
void FillFileList(QListWidget& list, const std::string& directory,
                  const QAbstractFileIconProvider& icons, const QIcon& volumeIcon);

// A volume's file name: ".vol" in any letter case, as the desktop's file type
// matches them.
bool IsVolumeName(const std::string& fileName);

// The name of the file an entry stands for.
std::string FileNameOf(const QListWidgetItem& item);

}  // namespace corvelle::ui
