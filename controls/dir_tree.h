#pragma once
// A directory tree: the mounted volumes as its top-level "drives" ("/" first)
// and, below each, its directories in sorted order, hidden ones included.
// Directories are read when their entry is first expanded. The tree follows
// the disk: an expanded directory is watched, and the mounts too, so that a
// folder made, renamed or removed and a disk mounted or removed show at once.
#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSet>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <memory>
#include <string>

class QSocketNotifier;

namespace corvelle::controls {

class TDirTree : public QTreeView {
  Q_OBJECT

 public:
  explicit TDirTree(QWidget* parent = nullptr);
  ~TDirTree() override;

  // The selected directory as a full path ending in "/"; "?" when nothing is
  // selected.
  std::string Directory() const;
  // Selects the directory (a trailing "/" may be missing), expanding the tree
  // down to it. Writing the selected directory again does nothing; a path that
  // is not an existing directory is ignored.
  void SetDirectory(const std::string& path);

  // The icon source that the file list shares with the tree.
  QAbstractFileIconProvider* ShellIcons() { return &icons_; }

  // Reads the mounted volumes again (the tree does so when it is created),
  // keeping the drives that stay as they are.
  void ReadDrives();
  // Reads the drives and every directory read so far again (F5). A selected
  // directory that has gone gives the selection to its nearest parent.
  void Refresh();

 signals:
  // After the selection changed, by the user or by SetDirectory.
  void Changed();
  // When the user picked in the tree: a click, or a key that moved the
  // selection (so that what a box shows of the tree follows it either way).
  void Clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QStandardItem* InsertEntry(QStandardItem* parent, int row, const QString& label,
                             const QString& path);
  // Reads the entry's directories, keeping the entries that stay (with what
  // was read below them and whether they are expanded or selected).
  void Populate(QStandardItem* item);
  void Reread(QStandardItem* item);
  // Gives a directory read again its children, or an unread one its expand mark.
  void RereadBelow(QStandardItem* item);
  void DirectoryChangedOnDisk(const QString& path);
  void Watch(const QString& path);
  void Unwatch(const QString& path);
  void UnwatchBelow(QStandardItem* item);
  // Removes the row; a selection inside it goes to `parent` first.
  void RemoveEntry(QStandardItem* parent, int row);
  QStandardItem* FindChild(QStandardItem* parent, const QString& path);
  QStandardItem* DriveFor(const QString& path);

  QStandardItemModel model_;
  QFileIconProvider icons_;
  QFileSystemWatcher watcher_;
  QHash<QString, int> watched_;  // directories watched, by the entries that show them
  // Changes wait this long for the rest of their burst before they are read.
  static constexpr std::chrono::milliseconds kSettleTime{150};
  QTimer pending_;
  QSet<QString> changed_;  // directories changed since the last reading
  bool mountsChanged_ = false;
  std::string shown_ = "?";  // the directory selected at the last Changed
  int mountsFd_ = -1;
  std::unique_ptr<QSocketNotifier> mounts_;  // the kernel's word that the mounts changed
};

}  // namespace corvelle::controls
