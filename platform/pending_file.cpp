// The pending files of any FileSystem: written under a hidden name, named
// by a rename that first checks the hidden name still leads to them.
#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "platform/paths.h"

namespace corvelle::platform {
namespace {

// The longest file name the directories of Linux filesystems hold.
constexpr std::size_t kLongestName = 255;
constexpr std::string_view kPendingMark = ".corvelle-part";

std::uint64_t NameHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::string HiddenPathFor(const std::string& path) {
  const std::string name = FileNamePart(path);
  if (1 + name.size() + kPendingMark.size() <= kLongestName)
    return DirectoryPrefix(path) + "." + name + std::string(kPendingMark);
  char hash[24];
  std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(NameHash(name)));
  std::size_t keep = kLongestName - 1 - kPendingMark.size() - std::string_view(hash).size();
  // Cut between characters, not inside one of UTF-8's.
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return DirectoryPrefix(path) + "." + name.substr(0, keep) + hash + std::string(kPendingMark);
}

bool RemoveIfSame(FileSystem& fs, const std::string& path,
                  const std::optional<FileIdentity>& identity) {
  if (!identity || fs.EntryIdentity(path) != identity) return false;
  return fs.Remove(path);
}

PendingFile FileSystem::CreatePending(const std::string& path) {
  PendingFile pending;
  pending.hiddenPath = HiddenPathFor(path);
  CreatedFile created = CreateOutput(pending.hiddenPath, CreateMode::Replace, {});
  pending.status = created.status;
  pending.error = created.error;
  pending.file = std::move(created.file);
  if (pending.file) pending.identity = pending.file->Identity();
  return pending;
}

int FileSystem::NamePending(PendingFile& pending, const std::string& path, CreateMode mode) {
  if (!pending.identity || EntryIdentity(pending.hiddenPath) != pending.identity) return ESTALE;
  return MoveIntoPlace(pending.hiddenPath, path, mode);
}

void FileSystem::DiscardPending(PendingFile& pending) {
  if (pending.file) pending.file->Close();
  if (!pending.hiddenPath.empty()) RemoveIfSame(*this, pending.hiddenPath, pending.identity);
  pending.file.reset();
}

}  // namespace corvelle::platform
