#include "engine/split_support.h"

#include <algorithm>
#include <cerrno>

#include "engine/errors.h"
#include "engine/largest_file.h"
#include "engine/split_checksums.h"
#include "engine/volume_hashing.h"
#include "engine/volume_set.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace corvelle::engine {

std::optional<TSplitSource> PrepareSplitSource(TJobContext& ctx) {
  platform::FileSystem& fs = ctx.Fs();
  const std::string& path = ctx.Job().InputPath;
  TSplitSource source;
  const auto written = fs.LastWriteTime(path);
  source.age = written ? platform::DosDateTime(*written) : -1;
  const std::int64_t size = fs.FileSize(path);
  const int error = errno;
  if (size < 0 || !fs.FileExists(path)) {
    ctx.SetFailure(path, size < 0 ? error : EISDIR);
    ctx.SetResultCode(kResultSplitFailed);
    return std::nullopt;
  }
  source.size = size;
  return source;
}

namespace {

bool RefuseSize(TJobContext& ctx, const std::string& problem) {
  ctx.AskUser(problem + "\n\rSplit canceled.", TAskKind::Error);
  ctx.SetResultCode(kResultSplitFailed);
  return false;
}

}  // namespace

bool CheckSizePreset(TJobContext& ctx, std::optional<TSizePreset> preset) {
  if (preset) return true;
  return RefuseSize(ctx, "The volume size \"" + ctx.Job().SizeText +
                             "\" is none of Automatic, 720 KB, 1.4 MB and Custom.");
}

bool CheckVolumeSize(TJobContext& ctx, std::int64_t volumeSize, TSizePreset preset,
                     std::int64_t capacity) {
  if (volumeSize > kBlockSize) return true;
  if (preset == TSizePreset::Custom)
    return RefuseSize(ctx, "A volume of " + std::to_string(volumeSize) +
                               " bytes cannot hold more than one block of 8192 bytes.\n\rChoose a "
                               "larger custom block count.");
  // The other presets take their size from the drive: name the drive's size,
  // not the volume size left after the record's block (negative for a drive
  // that reports nothing at all).
  if (capacity < 0) return RefuseSize(ctx, "The size of the destination drive cannot be read.");
  return RefuseSize(ctx, "The destination drive holds " + std::to_string(capacity) +
                             " bytes, too few for a volume of more than one block of 8192 bytes.");
}

std::int64_t LargestVolumeNumber(std::int64_t size) {
  return (size + kBlockSize - 1) / kBlockSize + 1;
}

std::optional<std::string> RecordableSourceName(TJobContext& ctx, std::size_t budget) {
  const std::string name = ctx.Job().SourceName.empty()
                               ? platform::FileNamePart(ctx.Job().InputPath)
                               : ctx.Job().SourceName;
  std::string fitted = FitSourceName(name, budget);
  if (fitted == name) return fitted;
  const std::string question =
      "The volumes can record the name \"" + name + "\" only as \"" + fitted + "\"\n\r(at most " +
      std::to_string(budget) +
      " characters, no \":\"); a restore will create that name.\n\rClick on OK to continue or "
      "Cancel to stop the split.";
  if (ctx.AskUser(question, TAskKind::Confirmation) == TAnswer::Cancel) return std::nullopt;
  return fitted;
}

bool IsDiskError(int error) {
  return error == ENOSPC || error == EDQUOT || error == ENOENT || error == ENOMEDIUM ||
         error == ENODEV;
}

namespace {

void TellSplitCanceled(TJobContext& ctx, const std::string& text) {
  ctx.AskUser(text + "\n\rSplit canceled.", TAskKind::Error);
  ctx.SetResultCode(kResultSplitFailed);
}

TVolumeOpen RefuseVolume(TJobContext& ctx, const std::string& text) {
  TellSplitCanceled(ctx, text);
  return TVolumeOpen::Refused;
}

}  // namespace

bool TSourceWatch::CheckUnchanged(TJobContext& ctx) {
  if (!start_ || source_.Stamp() == start_) return true;
  ctx.AskUser("The file " + path_ + " changed while it was being split.\n\rSplit canceled.",
              TAskKind::Error);
  ctx.SetResultCode(kResultSplitFailed);
  return false;
}

namespace {

bool FlushDestination(TJobContext& ctx) {
  const int error = ctx.Fs().FlushDrive(ctx.Job().OutputPath);
  if (error == 0) return true;
  ctx.AskUser("The destination disk did not store every volume written to it: " +
                  platform::SystemErrorText(error) + ".\n\rSplit canceled.",
              TAskKind::Error);
  ctx.SetResultCode(kResultSplitFailed);
  return false;
}

}  // namespace

TAnswer AskForAnotherDisk(TJobContext& ctx, TSplitChecksums& checksums, const char* question) {
  checksums.BeforeDiskChange();
  if (!FlushDestination(ctx)) return TAnswer::Cancel;
  return ctx.AskUser(question, TAskKind::Confirmation);
}

void FlushRemovableDestination(TJobContext& ctx) {
  if (!ctx.Fs().IsRemovable(ctx.Job().OutputPath)) return;
  const std::int32_t earlier = ctx.ResultCode();
  try {
    FlushDestination(ctx);
  } catch (const TJobStopped&) {
    // A stopped job asks nothing more; the failure still counts.
    ctx.SetResultCode(kResultSplitFailed);
  }
  // An earlier failure keeps its own code.
  if (earlier != kResultNone) ctx.SetResultCode(earlier);
}

TVolumeWriter::TVolumeWriter(platform::FileSystem& fs, std::string path, std::string record)
    : fs_(fs), path_(std::move(path)), record_(std::move(record)) {}

TVolumeWriter::~TVolumeWriter() {
  if (file_) Discard();
  // A reader following a volume that never closed must not wait on.
  if (growing_) growing_->Close(TGrowingVolume::TEnd::Removed);
}

TVolumeOpen TVolumeWriter::Open(TJobContext& ctx,
                                const std::optional<platform::FileIdentity>& source) {
  const bool secure = ctx.Job().SecureMode;
  std::span<const platform::FileIdentity> inputs;
  if (source) inputs = std::span(&*source, 1);
  platform::CreatedFile created = fs_.CreateOutput(
      path_, secure ? platform::CreateMode::Exclusive : platform::CreateMode::Replace, inputs);
  dataLength_ = 0;
  switch (created.status) {
    case platform::CreateStatus::Created:
      file_ = std::move(created.file);
      identity_ = file_->Identity();
      return TVolumeOpen::Opened;
    case platform::CreateStatus::Exists:
      ctx.SetFailure(path_, EEXIST);
      throw ENoOverwrite(kSplitExistsMessage);
    case platform::CreateStatus::IsInput:
      return RefuseVolume(ctx, "The volume " + path_ + " would overwrite the file being split.");
    case platform::CreateStatus::Locked:
      return RefuseVolume(ctx, "The volume " + path_ + " is being written by another job.");
    case platform::CreateStatus::NotRegular:
      if (secure) {
        ctx.SetFailure(path_, EEXIST);
        throw ENoOverwrite(kSplitExistsMessage);
      }
      return RefuseVolume(ctx, "The volume " + path_ +
                                   " cannot be created: something that is not a "
                                   "file has its name.");
    case platform::CreateStatus::Failed:
      break;
  }
  if (IsDiskError(created.error)) return TVolumeOpen::NoDisk;
  return RefuseVolume(ctx, "The volume " + path_ + " cannot be created: " +
                               platform::SystemErrorText(created.error) + ".");
}

bool TVolumeWriter::DiskFull(TJobContext& ctx) {
  const int error = file_ ? file_->LastError() : 0;
  // A write that stored less without an error number ran out of room.
  if (error == 0 || IsDiskError(error)) return true;
  TellSplitCanceled(
      ctx, "The volume " + path_ + " cannot be written: " + platform::SystemErrorText(error) + ".");
  return false;
}

bool TVolumeWriter::AtLargestFile() const {
  return file_ && WriteFailedAtLargestFile(file_->LastError());
}

bool TVolumeWriter::Append(const char* data, std::int64_t count) {
  otherData_ = true;
  runSource_ = nullptr;
  if (file_->Write(data, count) != count) return false;
  dataLength_ += count;
  Tell();
  return true;
}

std::unique_ptr<platform::File> TVolumeWriter::OpenForReading() {
  std::unique_ptr<platform::File> file = fs_.OpenRead(path_);
  if (!file || !identity_ || file->Identity() != identity_) return nullptr;
  return file;
}

TRunResult TVolumeWriter::AppendRun(TRunCopier& copier, platform::File& source,
                                    std::int64_t sourceOffset, std::int64_t count, bool shared) {
  if (dataLength_ == 0 && !otherData_) {
    runSource_ = &source;
    runSourceOffset_ = sourceOffset;
    runSourceStamp_ = source.Stamp();
  } else if (runSource_ != &source || sourceOffset != runSourceOffset_ + dataLength_) {
    runSource_ = nullptr;
    otherData_ = true;
  }
  const TRunResult moved =
      copier.Copy({source, sourceOffset}, {*file_, dataLength_, shared}, count);
  dataLength_ += moved.targetShort ? moved.stored / kBlockSize * kBlockSize : moved.stored;
  Tell();
  return moved;
}

void TVolumeWriter::Tell() {
  if (!growing_) return;
  told_ = std::max(told_, dataLength_);
  growing_->Stored(dataLength_);
}

bool TVolumeWriter::Finish(bool keepWithoutData) {
  if (dataLength_ > 0 || keepWithoutData) {
    for (;;) {
      if (file_->Truncate(dataLength_) && WriteRecord()) {
        const bool closed = file_->Close();
        file_.reset();
        if (closed) {
          if (growing_)
            growing_->Close(dataLength_ < told_ ? TGrowingVolume::TEnd::CutBack
                                                : TGrowingVolume::TEnd::Kept);
          return true;
        }
        if (growing_) growing_->Close(TGrowingVolume::TEnd::Removed);
        platform::RemoveIfSame(fs_, path_, identity_);
        dataLength_ = 0;
        return false;
      }
      if (dataLength_ == 0) break;
      const std::int64_t partial = dataLength_ % kBlockSize;
      dataLength_ -= partial != 0 ? partial : kBlockSize;
      // Cut back to nothing, the volume would be a record alone.
      if (dataLength_ == 0 && !keepWithoutData) break;
    }
  }
  dataLength_ = 0;
  Discard();
  return false;
}

bool TVolumeWriter::WriteRecord() {
  // A file without a record of its own (a recovery volume's is in its data)
  // asks nothing of the disk.
  if (record_.empty()) return true;
  const auto length = static_cast<std::int64_t>(record_.size());
  return file_->Write(record_.data(), length) == length;
}

void TVolumeWriter::Discard() {
  if (growing_) growing_->Close(TGrowingVolume::TEnd::Removed);
  file_->Close();
  file_.reset();
  // Only the file this writer created loses its name.
  platform::RemoveIfSame(fs_, path_, identity_);
}

namespace {

// Closes the volume with its record and moves `at` past the data it kept,
// and past its number when it was kept. True when blocks meant for it move to
// the next disk: its write failed, or its record needed room the disk did not
// have.
bool CloseVolume(TVolumeWriter& writer, TVolumeEnding ending, TSplitCursor& at) {
  const std::int64_t intended = writer.DataLength();
  // A record alone is kept only for a volume meant to hold no data (an empty
  // source, or a last volume after a full one); cut back to nothing, a
  // volume is removed and its number goes to the next disk.
  const bool failed = ending == TVolumeEnding::WriteFailed || ending == TVolumeEnding::FileLimit;
  const bool kept = writer.Finish(!failed && intended == 0);
  at.position += writer.DataLength();
  if (kept) ++at.volume;
  return ending == TVolumeEnding::WriteFailed || !kept || writer.DataLength() < intended;
}

}  // namespace

TVolumeEnd EndVolume(TJobContext& ctx, TVolumeWriter& writer, TVolumeEnding ending,
                     TSourceWatch& watch, TSplitChecksums& checksums, TSplitCursor& at) {
  if (ending == TVolumeEnding::WriteFailed && writer.AtLargestFile())
    ending = TVolumeEnding::FileLimit;
  if (ending == TVolumeEnding::WriteFailed && !writer.DiskFull(ctx)) return TVolumeEnd::Stop;
  // No volume is closed with bytes of a source that changed under it.
  if (!watch.CheckUnchanged(ctx)) return TVolumeEnd::Stop;
  const std::int64_t closing = at.volume;
  const bool movedOn = CloseVolume(writer, ending, at);
  if (at.volume != closing) checksums.VolumeClosed(writer);
  ctx.SetVolumesClosed(at.volume - 1);
  ctx.AddKept(writer.DataLength());
  if (ending == TVolumeEnding::FileLimit) {
    if (writer.DataLength() == 0) {
      RefuseLargestFile(ctx, writer.Path());
      return TVolumeEnd::Stop;
    }
    return TVolumeEnd::SameDisk;
  }
  return movedOn ? TVolumeEnd::NextDisk : TVolumeEnd::SameDisk;
}

}  // namespace corvelle::engine
