#include "controls/dir_tree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStorageInfo>
#include <algorithm>

namespace corvelle::controls {
namespace {

constexpr int kPathRole = Qt::UserRole + 1;    // full path ending in "/"
constexpr int kLoadedRole = Qt::UserRole + 2;  // children have been read

// Paths travel as the system's bytes, so names that are not UTF-8 survive.
QString FromNative(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}
std::string ToNative(const QString& path) { return QFile::encodeName(path).toStdString(); }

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
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { emit Changed(); });
  ReadDrives();
}

void TDirTree::ReadDrives() {
  model_.clear();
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
  for (const QString& root : roots) {
    QStandardItem* drive = AddEntry(model_.invisibleRootItem(), root, root);
    drive->setIcon(icons_.icon(QAbstractFileIconProvider::Drive));
  }
}

QStandardItem* TDirTree::AddEntry(QStandardItem* parent, const QString& label,
                                  const QString& path) {
  auto* item = new QStandardItem(icons_.icon(QAbstractFileIconProvider::Folder), label);
  item->setData(path, kPathRole);
  item->setData(false, kLoadedRole);
  item->setEditable(false);
  // A placeholder child gives the entry its expand mark until it is read.
  if (HasSubdirectory(path)) item->appendRow(new QStandardItem());
  parent->appendRow(item);  // the model takes ownership
  return item;
}

void TDirTree::Populate(QStandardItem* item) {
  if (!item || item->data(kLoadedRole).toBool()) return;
  item->setData(true, kLoadedRole);
  item->removeRows(0, item->rowCount());
  const QString path = item->data(kPathRole).toString();
  const QStringList names =
      QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  for (const QString& name : names) AddEntry(item, name, path + name + '/');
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
    if (!child) child = AddEntry(item, name, reached);  // created since the parent was read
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
  const QModelIndex before = currentIndex();
  QTreeView::keyPressEvent(event);
  if (currentIndex() != before) emit Clicked();
}

}  // namespace corvelle::controls
