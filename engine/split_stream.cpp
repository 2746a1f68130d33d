#include "engine/split_stream.h"

#include <algorithm>

#include "engine/errors.h"
#include "engine/split_checksums.h"
#include "engine/split_support.h"
#include "platform/paths.h"

namespace corvelle::engine {
namespace {

constexpr int kStopCheckMs = 200;

std::int64_t BlocksIn(std::int64_t bytes) { return (bytes + kBlockSize - 1) / kBlockSize; }

}  // namespace

TStreamSource::TStreamSource(std::unique_ptr<platform::File> stream)
    : stream_(std::move(stream)), buffer_(static_cast<std::size_t>(kRunBytes)) {}

std::int64_t TStreamSource::ReadStream(TJobContext& ctx, char* into, std::int64_t count) {
  std::int64_t done = 0;
  while (done < count) {
    // A quiet writer must not keep a stop request waiting.
    while (!stream_->WaitReadable(kStopCheckMs)) ctx.StopPoint();
    ctx.StopPoint();
    // A pipe hands out what has been written so far.
    const std::int64_t n = stream_->Read(into + done, count - done);
    if (n < 0) {
      const int error = stream_->LastError();
      throw EUnHandled(error != 0 ? platform::SystemErrorText(error) : "read error");
    }
    if (n == 0) break;  // the end
    done += n;
  }
  total_ += done;
  return done;
}

std::int64_t TStreamSource::Take(TJobContext& ctx, std::int64_t count) {
  const auto held = static_cast<std::int64_t>(held_.size());
  const std::int64_t first = std::min(held, count);
  std::copy_n(held_.begin(), first, buffer_.begin());
  held_.erase(held_.begin(), held_.begin() + first);
  // A held block shorter than a block is the stream's last.
  if (first < count && (held == 0 || held == kBlockSize))
    return first + ReadStream(ctx, buffer_.data() + first, count - first);
  return first;
}

std::int64_t TStreamSource::PeekBlock(TJobContext& ctx) {
  if (held_.empty()) {
    held_.resize(static_cast<std::size_t>(kBlockSize));
    held_.resize(static_cast<std::size_t>(ReadStream(ctx, held_.data(), kBlockSize)));
  }
  return static_cast<std::int64_t>(held_.size());
}

TFillEnd TStreamSource::Fill(TJobContext& ctx, TVolumeWriter& writer, TMethod method,
                             std::int64_t volumeSize) {
  const bool single = method == TMethod::SingleFile;
  // The whole blocks a volume takes before the rules look at the next one:
  // a single-file volume's data stays below VS, a multi-file volume takes
  // the block that passes it.
  const std::int64_t whole = single
                                 ? (volumeSize - 1) / kBlockSize * kBlockSize
                                 : (volumeSize < 0 ? 1 : volumeSize / kBlockSize + 1) * kBlockSize;
  for (;;) {
    ctx.StopPoint();
    const std::int64_t room = whole - writer.DataLength();
    if (room <= 0) {
      if (!single) return {TVolumeEnding::Full, kBlockSize};
      // The next block decides: a last, shorter one still joins while the
      // data stays below VS; any other begins the next volume.
      const std::int64_t n = PeekBlock(ctx);
      ctx.StepProgress();
      if (n == 0) return {TVolumeEnding::SourceEnd, 0};
      if (n < kBlockSize && writer.DataLength() + n < volumeSize) {
        const std::int64_t taken = Take(ctx, n);
        if (!writer.Append(buffer_.data(), taken)) return {TVolumeEnding::WriteFailed, taken};
        return {TVolumeEnding::SourceEnd, taken};
      }
      return {TVolumeEnding::Full, n};
    }
    const std::int64_t run = std::min(room, kRunBytes);
    const std::int64_t n = Take(ctx, run);
    if (n > 0 && !writer.Append(buffer_.data(), n)) return {TVolumeEnding::WriteFailed, n};
    ctx.StepProgress(BlocksIn(n));
    if (n < run) {
      // The read that finds the end counts, as in a split of a file.
      if (n % kBlockSize == 0) ctx.StepProgress();
      return {TVolumeEnding::SourceEnd, n % kBlockSize};
    }
  }
}

void TRecordlessVolumes::Add(std::string path, std::optional<platform::FileIdentity> identity,
                             std::int64_t dataLength) {
  volumes_.push_back({std::move(path), identity, dataLength});
}

std::string TRecordlessVolumes::Note() const {
  if (recorded_ >= volumes_.size()) return "";
  const std::string first = platform::FileNamePart(volumes_[recorded_].path);
  if (recorded_ + 1 == volumes_.size()) return first + " has no record";
  return first + " to " + platform::FileNamePart(volumes_.back().path) + " have no record";
}

bool TRecordlessVolumes::WriteRecords(
    TJobContext& ctx, const std::function<std::optional<std::string>(std::int64_t)>& recordFor,
    TSplitChecksums& checksums) {
  platform::FileSystem& fs = ctx.Fs();
  for (; recorded_ < volumes_.size(); ++recorded_) {
    const TVolume& v = volumes_[recorded_];
    const std::optional<std::string> record = recordFor(static_cast<std::int64_t>(recorded_) + 1);
    if (!record) throw EUnHandled("record too long");
    // The name must still lead to the file this split wrote, as it left it.
    std::unique_ptr<platform::File> file = fs.OpenToExtend(v.path);
    const auto length = static_cast<std::int64_t>(record->size());
    const bool same =
        file && v.identity && file->Identity() == v.identity && file->Size() == v.dataLength;
    if (!same || !file->Truncate(v.dataLength) || file->Write(record->data(), length) != length ||
        !file->Close()) {
      const int error = file ? file->LastError() : errno;
      ctx.AskUser("The volume " + v.path + " cannot take its record: " +
                      (same ? platform::SystemErrorText(error)
                            : std::string("it is not the file this split wrote")) +
                      ".\n\rSplit canceled.",
                  TAskKind::Error);
      ctx.SetResultCode(kResultSplitFailed);
      return false;
    }
    file.reset();
    std::unique_ptr<platform::File> reader = fs.OpenRead(v.path);
    if (reader && reader->Identity() != v.identity) reader.reset();
    checksums.VolumeKept(v.path, std::move(reader));
    ctx.SetVolumesClosed(static_cast<std::int64_t>(recorded_) + 1);
  }
  return true;
}

void RefuseStreamDiskChange(TJobContext& ctx, const std::string& why) {
  ctx.AskUser(why + "\n\rA split from a stream cannot wait for another disk.\n\rSplit canceled.",
              TAskKind::Error);
  ctx.SetResultCode(kResultSplitFailed);
}

}  // namespace corvelle::engine
