#pragma once
// A directory tree: the mounted volumes as its top-level "drives" ("/" first)
// and, below each, its directories in sorted order, hidden ones included.
// Directories are read when their entry is first expanded.
#include <QFileIconProvider>
#include <QStandardItemModel>
#include <QTreeView>
#include <string>

namespace corvelle::controls {

class TDirTree : public QTreeView {
  Q_OBJECT

 public:
  explicit TDirTree(QWidget* parent = nullptr);

  // The selected directory as a full path ending in "/"; "?" when nothing is
  // selected.
  std::string Directory() const;
  // Selects the directory (a trailing "/" may be missing), expanding the tree
  // down to it. Writing the selected directory again does nothing; a path that
  // is not an existing directory is ignored.
  void SetDirectory(const std::string& path);

  // The icon source that the file list shares with the tree.
  QAbstractFileIconProvider* ShellIcons() { return &icons_; }

  // Reads the mounted volumes again (the tree does so when it is created).
  void ReadDrives();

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
  QStandardItem* AddEntry(QStandardItem* parent, const QString& label, const QString& path);
  void Populate(QStandardItem* item);
  QStandardItem* FindChild(QStandardItem* parent, const QString& path);
  QStandardItem* DriveFor(const QString& path);

  QStandardItemModel model_;
  QFileIconProvider icons_;
};

}  // namespace corvelle::controls
