#include "controls/dir_tree.h"
#include "controls/native_text.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStorageInfo>

#include <QSocketNotifier>
#include <algorithm>
#include <utility>

namespace corvelle::controls {
namespace {

constexpr int kPathRole = Qt::UserRole + 1;    // full path ending in "/"
constexpr int kLoadedRole = Qt::UserRole + 2;  // children have been read

QString WithSlash(QString path) {
  if (!path.endsWith('/')) path += '/';
  return path;
}

bool HasSubdirectory(const QString& path) {
  QDirIterator it(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  return it.hasNext();
}

// True when `path` (ending in "/") lies in the directory `root` (ending in "/").
bool IsBelow(const QString& path, const QString& root) { return path.startsWith(root); }

}  // namespace

TDirTree::TDirTree(QWidget* parent) : QTreeView(parent) {
  setModel(&model_);
  setHeaderHidden(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformRowHeights(true);
  connect(this, &QTreeView::expanded, this,
          [this](const QModelIndex& index) { Populate(model_.itemFromIndex(index)); });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    // A folder out of sight is read again when it is opened again.
    QStandardItem* item = model_.itemFromIndex(index);
    if (!item || !item->data(kLoadedRole).toBool()) return;
    item->setData(false, kLoadedRole);
    Unwatch(item->data(kPathRole).toString());
  });
  // Rows coming and going around the selected entry move it, which the
  // selection model reports as a change: only another directory counts.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    std::string now = Directory();
    if (now == shown_) return;
    shown_ = std::move(now);
    emit Changed();
  });
  // Changes come in bursts (a copy, an unpacked archive): each directory is
  // read once a burst has settled.
  pending_.setSingleShot(true);
  pending_.setInterval(kSettleTime);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
    changed_.insert(path);
    pending_.start();
  });
  connect(&pending_, &QTimer::timeout, this, [this] {
    const QSet<QString> paths = std::exchange(changed_, {});
    if (std::exchange(mountsChanged_, false)) ReadDrives();
    for (const QString& path : paths) DirectoryChangedOnDisk(path);
  });
  // The kernel marks the mount table readable with priority when a
  // filesystem is mounted or unmounted.
  mountsFd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (mountsFd_ >= 0) {
    mounts_ = std::make_unique<QSocketNotifier>(mountsFd_, QSocketNotifier::Exception);
    connect(mounts_.get(), &QSocketNotifier::activated, this, [this] {
      mountsChanged_ = true;
      pending_.start();
    });
  }
  ReadDrives();
}

TDirTree::~TDirTree() {
  mounts_.reset();
  if (mountsFd_ >= 0) ::close(mountsFd_);
}

void TDirTree::ReadDrives() {
  QStringList roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    const QString root = WithSlash(volume.rootPath());
    // The kernel's own filesystems are not storage a user picks files from.
    if (root.startsWith("/proc/") || root.startsWith("/sys/") || root.startsWith("/dev/")) continue;
    if (!roots.contains(root) && QFileInfo(root).isDir()) roots << root;
  }
  if (!roots.contains("/")) roots << "/";
  std::sort(roots.begin(), roots.end(), [](const QString& a, const QString& b) {
    if (a == "/" || b == "/") return a == "/" && b != "/";
    return a < b;
  });
  // The drives that stay keep what was read below them.
  QStandardItem* top = model_.invisibleRootItem();
  for (int row = top->rowCount() - 1; row >= 0; --row)
    if (!roots.contains(top->child(row)->data(kPathRole).toString())) RemoveEntry(top, row);
  for (int row = 0; row < roots.size(); ++row) {
    if (row < top->rowCount() && top->child(row)->data(kPathRole).toString() == roots[row])
      continue;
    QStandardItem* drive = InsertEntry(top, row, roots[row], roots[row]);
    drive->setIcon(icons_.icon(QAbstractFileIconProvider::Drive));
  }
}

void TDirTree::Refresh() {
  ReadDrives();
  QStandardItem* top = model_.invisibleRootItem();
  for (int row = 0; row < top->rowCount(); ++row) RereadBelow(top->child(row));
}

QStandardItem* TDirTree::InsertEntry(QStandardItem* parent, int row, const QString& label,
                                     const QString& path) {
  auto* item = new QStandardItem(icons_.icon(QAbstractFileIconProvider::Folder), label);
  item->setData(path, kPathRole);
  item->setData(false, kLoadedRole);
  item->setEditable(false);
  // A placeholder child gives the entry its expand mark until it is read.
  if (HasSubdirectory(path)) item->appendRow(new QStandardItem());
  parent->insertRow(row, item);  // the model takes ownership
  return item;
}

void TDirTree::Populate(QStandardItem* item) {
  if (!item || item->data(kLoadedRole).toBool()) return;
  item->setData(true, kLoadedRole);
  Watch(item->data(kPathRole).toString());
  Reread(item);
}

void TDirTree::Reread(QStandardItem* item) {
  const QString path = item->data(kPathRole).toString();
  const QStringList names =
      QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  QStringList paths;
  for (const QString& name : names) paths << path + name + '/';
  // What has gone (and the placeholder) leaves; what stays is in the same
  // order as the names, so the new ones go in between.
  for (int row = item->rowCount() - 1; row >= 0; --row)
    if (!paths.contains(item->child(row)->data(kPathRole).toString())) RemoveEntry(item, row);
  for (int row = 0; row < paths.size(); ++row) {
    if (row < item->rowCount() && item->child(row)->data(kPathRole).toString() == paths[row])
      continue;
    InsertEntry(item, row, names[row], paths[row]);
  }
}

void TDirTree::RereadBelow(QStandardItem* item) {
  if (item->data(kLoadedRole).toBool()) {
    Reread(item);
    for (int row = 0; row < item->rowCount(); ++row) RereadBelow(item->child(row));
    return;
  }
  const bool marked = item->rowCount() > 0;
  const bool below = HasSubdirectory(item->data(kPathRole).toString());
  if (below && !marked) item->appendRow(new QStandardItem());
  if (!below && marked) item->removeRows(0, item->rowCount());
}

void TDirTree::DirectoryChangedOnDisk(const QString& path) {
  // Every entry that shows the directory: under "/" and under the drive of a
  // mount inside it alike.
  QStandardItem* top = model_.invisibleRootItem();
  for (int row = 0; row < top->rowCount(); ++row) {
    QStandardItem* item = top->child(row);
    QString reached = item->data(kPathRole).toString();
    if (!IsBelow(path, reached)) continue;
    for (const QString& name : path.mid(reached.size()).split('/', Qt::SkipEmptyParts)) {
      reached += name + '/';
      item = item->data(kLoadedRole).toBool() ? FindChild(item, reached) : nullptr;
      if (!item) break;
    }
    if (item && item->data(kLoadedRole).toBool()) Reread(item);
  }
}

void TDirTree::Watch(const QString& path) {
  if (watched_[path]++ == 0) watcher_.addPath(path);
}

void TDirTree::Unwatch(const QString& path) {
  const auto it = watched_.find(path);
  if (it == watched_.end()) return;
  if (--*it > 0) return;
  watched_.erase(it);
  watcher_.removePath(path);
}

void TDirTree::UnwatchBelow(QStandardItem* item) {
  if (!item->data(kLoadedRole).toBool()) return;
  Unwatch(item->data(kPathRole).toString());
  for (int row = 0; row < item->rowCount(); ++row) UnwatchBelow(item->child(row));
}

void TDirTree::RemoveEntry(QStandardItem* parent, int row) {
  QStandardItem* gone = parent->child(row);
  // A selection inside what goes moves to the nearest directory that stays.
  const QModelIndex goneIndex = model_.indexFromItem(gone);
  for (QModelIndex at = currentIndex(); at.isValid(); at = at.parent()) {
    if (at != goneIndex) continue;
    if (parent == model_.invisibleRootItem())
      selectionModel()->clear();
    else
      selectionModel()->setCurrentIndex(model_.indexFromItem(parent),
                                        QItemSelectionModel::ClearAndSelect);
    break;
  }
  UnwatchBelow(gone);
  parent->removeRow(row);
}

QStandardItem* TDirTree::FindChild(QStandardItem* parent, const QString& path) {
  for (int row = 0; row < parent->rowCount(); ++row) {
    QStandardItem* child = parent->child(row);
    if (child->data(kPathRole).toString() == path) return child;
  }
  return nullptr;
}

QStandardItem* TDirTree::DriveFor(const QString& path) {
  // The deepest mount point that holds the path is its drive.
  QStandardItem* best = nullptr;
  int bestLength = -1;
  QStandardItem* top = model_.invisibleRootItem();
  for (int row = 0; row < top->rowCount(); ++row) {
    const QString root = top->child(row)->data(kPathRole).toString();
    if (IsBelow(path, root) && root.size() > bestLength) {
      best = top->child(row);
      bestLength = root.size();
    }
  }
  return best;
}

std::string TDirTree::Directory() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return "?";
  return ToNative(selected.first().data(kPathRole).toString());
}

void TDirTree::SetDirectory(const std::string& text) {
  const QString raw = FromNative(text);
  if (!raw.startsWith('/') || !QFileInfo(raw).isDir()) return;
  const QString path = WithSlash(QDir::cleanPath(raw));
  // Paths on this system are case-sensitive, so the comparison is exact.
  if (Directory() == ToNative(path)) return;
  QStandardItem* item = DriveFor(path);
  if (!item) return;
  QString reached = item->data(kPathRole).toString();
  const QStringList rest = path.mid(reached.size()).split('/', Qt::SkipEmptyParts);
  for (const QString& name : rest) {
    Populate(item);
    reached += name + '/';
    QStandardItem* child = FindChild(item, reached);
    if (!child) {
      Reread(item);  // made since the parent was read
      child = FindChild(item, reached);
    }
    if (!child) return;
    item = child;
  }
  const QModelIndex index = model_.indexFromItem(item);
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) expand(up);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index);
}

void TDirTree::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) emit Clicked();
}

void TDirTree::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
    Refresh();
    return;
  }
  const QModelIndex before = currentIndex();
  QTreeView::keyPressEvent(event);
  if (currentIndex() != before) emit Clicked();
}

}  // namespace corvelle::controls
