#include "engine/restore_checksums.h"

#include <algorithm>

#include "platform/paths.h"

namespace corvelle::engine {

// Until a list says otherwise, volumes are hashed with the default checksum.
TRestoreChecksums::TRestoreChecksums(TJobContext& ctx, TVolumeSetName set, TMethod method,
                                     std::string destination)
    : ctx_(ctx),
      set_(std::move(set)),
      method_(method),
      hasher_(TChecksumKind::Xxh128),
      destination_(std::move(destination)) {}

TRestoreChecksums::~TRestoreChecksums() {
  const bool found = list_.status == TListStatus::Ok;
  ctx_.SetChecksumReport(found ? list_.FileName() : std::string(), found && allChecked_);
}

bool TRestoreChecksums::Fail(const std::string& text) {
  ctx_.AskUser(text + "\n\rRestore canceled.", TAskKind::Error);
  ctx_.SetResultCode(kResultRestoreFailed);
  return false;
}

bool TRestoreChecksums::Check(const std::string& name, const std::string& hex) {
  const TChecksumEntry* entry = list_.list.Find(name);
  if (!entry) return Fail(ChecksumUnlistedMessage(name, list_.FileName()));
  if (entry->hex != hex) return Fail(ChecksumMismatchMessage(name, list_.FileName()));
  return true;
}

bool TRestoreChecksums::Removable() {
  if (!removable_) removable_ = ctx_.Fs().IsRemovable(set_.PathOf(1));
  return *removable_;
}

bool TRestoreChecksums::BeforeVolume(std::int64_t index) {
  checkedFirst_ = false;
  if (list_.status == TListStatus::Ok) {
    hasher_.Reset();
    return true;
  }
  list_ = FindChecksumList(ctx_.Fs(), set_, method_);
  if (list_.status == TListStatus::Unreadable || list_.status == TListStatus::Damaged)
    return Fail(list_.problem);
  if (list_.status == TListStatus::Ok) {
    hashing_ = true;
    for (const TChecksumEntry& read : earlier_) {
      if (read.hex.empty()) {
        allChecked_ = false;
        continue;
      }
      // A volume hashed with another kind before the list came cannot be checked now.
      if (list_.list.kind != TChecksumKind::Xxh128) {
        allChecked_ = false;
        break;
      }
      if (!Check(read.name, read.hex)) return false;
    }
    earlier_.clear();
    if (hasher_.Kind() != list_.list.kind) hasher_ = THasher(list_.list.kind);
    if (!Removable()) HintFirstReads(index);
  } else {
    hashing_ = Removable();
  }
  hasher_.Reset();
  return true;
}

void TRestoreChecksums::ReadAhead(std::int64_t index) {
  const auto width = static_cast<std::int64_t>(2 * ahead_->Threads());
  for (std::int64_t v = std::max(index, queuedTo_ + 1); v < index + width; ++v) {
    const std::string path = set_.PathOf(v);
    // Only what the list names and the folder holds: the set ends there.
    if (!list_.list.Find(platform::FileNamePart(path)) || !ctx_.Fs().FileExists(path)) break;
    std::unique_ptr<platform::File> file = ctx_.Fs().OpenRead(path);
    if (!file) break;
    queued_[v] = ahead_->Add(std::move(file));
    queuedTo_ = v;
  }
}

// Every volume the list names is read to its end from here on, whether it
// is checked before its copy or hashed as it is copied: asked for now, its
// first bytes arrive while the output is made ready instead of after.
void TRestoreChecksums::HintFirstReads(std::int64_t index) {
  for (std::int64_t v = index; v < index + kHintedVolumes; ++v) {
    const std::string path = set_.PathOf(v);
    if (!list_.list.Find(platform::FileNamePart(path))) break;
    if (std::unique_ptr<platform::File> file = ctx_.Fs().OpenRead(path))
      file->WillRead(0, kHintedBytes);
  }
}

bool TRestoreChecksums::CheckFirst(platform::File& volume, const std::string& path,
                                   std::int64_t index) {
  if (list_.status != TListStatus::Ok) return true;
  if (!checksFirst_) {
    const bool sha = list_.list.kind != TChecksumKind::Xxh128;
    // Standard output cannot take back what left it: there every volume is
    // checked before any of it moves.
    checksFirst_ = !Removable() && (sha || ctx_.Job().ToStream ||
                                    ctx_.Copier().Shares(ctx_.Fs(), volume, destination_));
    // XXH3 keeps pace with a disk on one core: the threads keep a cold
    // disk's queue full (three read a cold image 5 to 10 % faster than two,
    // and far steadier than one stream while other work reads too), yet few
    // enough streams that a disk still reads mostly in order. SHA-256 takes
    // more to keep pace.
    if (*checksFirst_)
      ahead_.emplace(list_.list.kind,
                     std::min<std::size_t>(TVolumeHashing::DefaultThreads(), sha ? 4 : 3));
  }
  if (!*checksFirst_) return true;
  ReadAhead(index);
  std::optional<std::string> hex;
  if (const auto at = queued_.find(index); at != queued_.end()) {
    const THashed& hashed = ahead_->WaitFor(at->second, [this] { ctx_.StopPoint(); });
    // The sum counts for the file open now only while it is that file, unchanged.
    if (hashed.read && hashed.identity == volume.Identity() && hashed.stamp == volume.Stamp())
      hex = hashed.hex;
  }
  if (!hex) {
    std::vector<char> buffer(TVolumeHashing::kReadBytes);
    hex = HashWholeFile(volume, list_.list.kind, buffer.data(), buffer.size());
  }
  // A volume that cannot be read to its end is hashed as it is copied, where
  // the copy tells the bad read.
  if (!hex) return true;
  if (!Check(platform::FileNamePart(path), *hex)) return false;
  checkedFirst_ = true;
  return true;
}

bool TRestoreChecksums::AfterVolume(const std::string& path) {
  if (checkedFirst_) return true;
  const std::string name = platform::FileNamePart(path);
  if (list_.status != TListStatus::Ok) {
    earlier_.push_back({hashing_ ? hasher_.HexDigest() : std::string(), name});
    return true;
  }
  return Check(name, hasher_.HexDigest());
}

bool TRestoreChecksums::AfterLastVolume(std::int64_t last) {
  if (list_.status != TListStatus::Ok) return true;
  const std::vector<std::string> problems =
      ListEntriesNotInSet(ctx_.Fs(), list_.list, list_.FileName(), set_, last);
  return problems.empty() || Fail(problems.front());
}

bool TRestoreChecksums::ExplainRefused(const std::string& path) {
  // A volume checked first matches its list: its record is what is wrong.
  if (list_.status != TListStatus::Ok || checkedFirst_) return false;
  const std::string name = platform::FileNamePart(path);
  const TChecksumEntry* entry = list_.list.Find(name);
  if (!entry) return false;
  std::unique_ptr<platform::File> file = ctx_.Fs().OpenRead(path);
  if (!file) return false;
  std::vector<char> buffer(kBlockSize);
  const std::optional<std::string> hex =
      HashWholeFile(*file, list_.list.kind, buffer.data(), buffer.size());
  if (!hex || *hex == entry->hex) return false;
  Fail(ChecksumMismatchMessage(name, list_.FileName()));
  return true;
}

}  // namespace corvelle::engine
