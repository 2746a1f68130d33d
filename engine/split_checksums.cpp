#include "engine/split_checksums.h"

#include <algorithm>
#include <cerrno>

#include "engine/errors.h"
#include "engine/recovery/recovery_writer.h"
#include "engine/split_support.h"
#include "engine/volume_loops.h"
#include "platform/paths.h"

namespace corvelle::engine {

namespace {

// Removable media are read back one volume after another, in order.
std::size_t HashingThreads(TJobContext& ctx) {
  if (ctx.Job().Checksum == TChecksumKind::None) return 1;
  return ctx.Fs().IsRemovable(ctx.Job().OutputPath) ? 1 : 0;
}

}  // namespace

TSplitChecksums::TSplitChecksums(TJobContext& ctx)
    : ctx_(ctx),
      kind_(ctx.Job().Checksum),
      source_(ctx.Fs().Identity(ctx.Job().InputPath)),
      hashing_(ctx.Job().Checksum, HashingThreads(ctx)) {}

bool TSplitChecksums::IsSource(const std::string& path) {
  const auto identity = ctx_.Fs().Identity(path);
  return identity && identity == source_;
}

void TSplitChecksums::ReplaceOlderLists() {
  platform::FileSystem& fs = ctx_.Fs();
  for (const TChecksumKind kind : {TChecksumKind::Xxh128, TChecksumKind::Sha256}) {
    const std::string path = ChecksumListPath(ctx_.Job().OutputPath, kind);
    if (fs.EntryIdentity(path) && !IsSource(path)) fs.Remove(path);
  }
  // Recovery volumes too: the resumed split writes those it asks for anew.
  ClearOlderRecoveryVolumes(fs, ctx_.Job().OutputPath, false, true, source_);
}

void TSplitChecksums::VolumeFromSource(const std::string& path, platform::File& source,
                                       std::int64_t offset, std::int64_t dataLength,
                                       std::string record) {
  if (kind_ == TChecksumKind::None) return;
  TVolumeSum sum;
  sum.source = &source;
  sum.sourceOffset = offset;
  sum.dataLength = dataLength;
  sum.record = std::move(record);
  sum.sourceStamp = source.Stamp();
  Keep(path, std::move(sum));
}

void TSplitChecksums::ClearOlderLists() {
  platform::FileSystem& fs = ctx_.Fs();
  for (const TChecksumKind kind : {TChecksumKind::Xxh128, TChecksumKind::Sha256}) {
    const std::string path = ChecksumListPath(ctx_.Job().OutputPath, kind);
    if (!fs.EntryIdentity(path)) continue;
    // The file being split (or a link to it) is no older list: it stays.
    if (IsSource(path)) continue;
    if (ctx_.Job().SecureMode) {
      ctx_.SetFailure(path, EEXIST);
      throw ENoOverwrite(kSplitExistsMessage);
    }
    fs.Remove(path);
  }
  // Recovery volumes of the name, as the lists.
  const std::string taken = ClearOlderRecoveryVolumes(
      fs, ctx_.Job().OutputPath, !ctx_.Job().Recovery.None(), !ctx_.Job().SecureMode, source_);
  if (!taken.empty()) {
    ctx_.SetFailure(taken, EEXIST);
    throw ENoOverwrite(kSplitExistsMessage);
  }
}

std::shared_ptr<TSummedAhead> TSplitChecksums::QueueAhead(const TVolumeFill& fill,
                                                          std::int64_t position) {
  const std::int64_t length = PlannedVolumeData(fill, position);
  if (length <= 0) return nullptr;
  auto ahead = std::make_shared<TSummedAhead>(kind_, fill.source, position, length);
  TVolumeSum sum;
  sum.ahead = ahead;
  hashing_.Add(std::move(sum));
  return ahead;
}

std::shared_ptr<TSummedAhead> TSplitChecksums::SumAhead(const TVolumeFill& fill) {
  // Stretches queued for volumes that did not come as planned (a disk that
  // filled) go; the one this volume starts is taken.
  while (!ahead_.empty() && ahead_.front()->Offset() != fill.position) ahead_.pop_front();
  if (ahead_.empty()) {
    std::shared_ptr<TSummedAhead> first = QueueAhead(fill, fill.position);
    if (!first) return nullptr;
    ahead_.push_back(std::move(first));
  }
  std::shared_ptr<TSummedAhead> current = std::move(ahead_.front());
  ahead_.pop_front();
  // The next volumes' stretches are summed while this one is written: a
  // volume is written in about a third of the time its SHA-256 takes, so
  // each stretch starts a few volumes early and the last volume's sum is
  // ready when it closes. Half the pool's threads sum ahead at most.
  const std::size_t depth = std::max<std::size_t>(hashing_.Threads() / 2, 1);
  std::int64_t next = current->Offset() + current->Length();
  if (!ahead_.empty()) next = ahead_.back()->Offset() + ahead_.back()->Length();
  while (ahead_.size() < depth) {
    std::shared_ptr<TSummedAhead> later = QueueAhead(fill, next);
    if (!later) break;
    next = later->Offset() + later->Length();
    ahead_.push_back(std::move(later));
  }
  return current;
}

void TSplitChecksums::VolumeOpened(std::int64_t volume, TVolumeWriter* writer,
                                   const TVolumeFill* fill) {
  if (volume == 1) ClearOlderLists();
  growing_.reset();
  // SHA-256 is slower than the copy: the volume is read back as it is
  // written, so that little is left to sum once it closes. XXH3 keeps pace
  // after the close; removable media keep their one read in order.
  if (!writer || kind_ != TChecksumKind::Sha256 || hashing_.Threads() < 2) return;
  // Shared data are summed from the source once the volume closes: reading
  // the volume would read the disk, not the cache.
  if (fill &&
      ctx_.Copier().Shares(ctx_.Fs(), fill->source, platform::DirectoryPrefix(writer->Path())))
    return;
  TVolumeSum sum;
  sum.volume = writer->OpenForReading();
  if (!sum.volume) return;
  sum.growing = std::make_shared<TGrowingVolume>();
  writer->Follow(sum.growing);
  if (fill) {
    sum.ahead = SumAhead(*fill);
    sum.record = writer->Record();
  }
  growing_ = hashing_.Add(std::move(sum));
}

void TSplitChecksums::VolumeClosed(TVolumeWriter& writer) {
  if (kind_ == TChecksumKind::None) return;
  if (growing_) {
    const std::string name = platform::FileNamePart(writer.Path());
    if (!CanListName(name)) complete_ = false;
    names_.push_back(name);
    indices_.push_back(*growing_);
    growing_.reset();
    return;
  }
  // Opened here, on the job's own thread; only the reads happen on the pool's.
  TVolumeSum sum;
  sum.volume = writer.OpenForReading();
  // Data that share the source's extents are summed from the source; where
  // they were copied, the volume is read back to prove what the medium holds.
  platform::File* source = writer.RunSource();
  if (source && sum.volume &&
      ctx_.Copier().Shares(ctx_.Fs(), *source, platform::DirectoryPrefix(writer.Path()))) {
    sum.source = source;
    sum.sourceOffset = writer.RunSourceOffset();
    sum.dataLength = writer.DataLength();
    sum.record = writer.Record();
    sum.sourceStamp = writer.RunSourceStamp();
  }
  Keep(writer.Path(), std::move(sum));
}

void TSplitChecksums::VolumeKept(const std::string& path, std::unique_ptr<platform::File> file) {
  if (kind_ == TChecksumKind::None) return;
  TVolumeSum sum;
  sum.volume = std::move(file);
  Keep(path, std::move(sum));
}

void TSplitChecksums::Keep(const std::string& path, TVolumeSum sum) {
  const std::string name = platform::FileNamePart(path);
  if (!CanListName(name)) complete_ = false;
  names_.push_back(name);
  indices_.push_back(hashing_.Add(std::move(sum)));
}

void TSplitChecksums::FileWritten(const std::string& path) {
  VolumeKept(path, ctx_.Fs().OpenRead(path));
}

const std::vector<std::string>& TSplitChecksums::Digests() {
  return hashing_.Wait([this] { ctx_.StopPoint(); });
}

void TSplitChecksums::BeforeDiskChange() {
  if (kind_ != TChecksumKind::None) Digests();
}

bool TSplitChecksums::Tell(const std::string& text) {
  ctx_.AskUser(text + "\n\rThe volumes are complete; no list checks them.", TAskKind::Error);
  return false;
}

void TSplitChecksums::WriteList() {
  if (kind_ == TChecksumKind::None) return;
  platform::FileSystem& fs = ctx_.Fs();
  const std::string path = ChecksumListPath(ctx_.Job().OutputPath, kind_);
  const std::string name = platform::FileNamePart(path);
  TChecksumList list;
  list.kind = kind_;
  const std::vector<std::string>& digests = Digests();
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // A volume that could not be read back has no sum to list.
    const std::string& digest = digests[indices_[i]];
    if (digest.empty()) complete_ = false;
    list.entries.push_back({digest, names_[i]});
  }
  if (!complete_) {
    Tell("The checksum list " + name + " cannot name every volume, so none was written.");
    return;
  }
  if (IsSource(path)) {
    Tell("The checksum list " + name + " would replace the file being split, so none was written.");
    return;
  }
  const std::string text = FormatChecksumList(list);
  platform::PendingFile pending = fs.CreatePending(path);
  if (pending.status != platform::CreateStatus::Created) {
    Tell("The checksum list " + name + " cannot be created: " +
         (pending.status == platform::CreateStatus::Failed
              ? platform::SystemErrorText(pending.error)
              : pending.hiddenPath + " is in the way") +
         ".");
    return;
  }
  const auto length = static_cast<std::int64_t>(text.size());
  const bool written = pending.file->Write(text.data(), length) == length && pending.file->Flush();
  int error = 0;
  if (!written) error = pending.file->LastError() != 0 ? pending.file->LastError() : ENOSPC;
  const platform::CreateMode mode =
      ctx_.Job().SecureMode ? platform::CreateMode::Exclusive : platform::CreateMode::Replace;
  if (written) error = fs.NamePending(pending, path, mode);
  if (error == 0 && !pending.file->Close()) {
    error = pending.file->LastError() != 0 ? pending.file->LastError() : EIO;
    platform::RemoveIfSame(fs, path, pending.identity);
  }
  if (error == 0) return;
  fs.DiscardPending(pending);
  Tell("The checksum list " + name + " cannot be written: " + platform::SystemErrorText(error) +
       ".");
}

}  // namespace corvelle::engine
