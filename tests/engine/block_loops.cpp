#include "tests/engine/block_loops.h"

#include <algorithm>
#include <vector>

#include "engine/errors.h"

namespace corvelle::test {
using namespace engine;

namespace {

std::int64_t ReadSourceBlock(platform::File& source, char* buffer, std::int64_t offset,
                             std::int64_t size) {
  const std::int64_t wanted = std::clamp<std::int64_t>(size - offset, 0, kBlockSize);
  const std::int64_t n = wanted > 0 ? source.Read(buffer, wanted) : 0;
  if (n < 0) throw EUnHandled(platform::SystemErrorText(source.LastError()));
  if (n != wanted) throw EUnHandled("it ended before the size taken when the split started");
  return n;
}

}  // namespace

TFillEnd FillVolumeByBlocks(TJobContext& ctx, TVolumeWriter& writer, const TVolumeFill& fill) {
  std::vector<char> buffer(kBlockSize);
  if (!fill.source.SeekTo(fill.position)) throw EUnHandled("seek");
  for (;;) {
    ctx.StopPoint();
    const std::int64_t n = ReadSourceBlock(fill.source, buffer.data(),
                                           fill.position + writer.DataLength(), fill.sourceSize);
    if (fill.method == TMethod::SingleFile) {
      bool fits = true;
      bool stored = true;
      if (n > 0) {
        if (writer.DataLength() + n < fill.volumeSize)
          stored = writer.Append(buffer.data(), n);
        else
          fits = false;
      }
      if (fill.floppyPause) ctx.Fs().Sleep(250);
      if (stored) ctx.StepProgress();
      if (!fits) return {TVolumeEnding::Full, n};
      if (!stored) return {TVolumeEnding::WriteFailed, n};
      if (n < kBlockSize) return {TVolumeEnding::SourceEnd, n};
    } else {
      if (n > 0 && !writer.Append(buffer.data(), n)) return {TVolumeEnding::WriteFailed, n};
      ctx.StepProgress();
      if (writer.DataLength() > fill.volumeSize) return {TVolumeEnding::Full, n};
      if (n < kBlockSize) return {TVolumeEnding::SourceEnd, n};
    }
  }
}

TVolumeCopy CopyVolumeByBlocks(TJobContext& ctx, platform::File& volume, std::int64_t dataLength,
                               TRestoreOutput& output, THasher* hasher) {
  std::vector<char> buffer(kBlockSize);
  if (!volume.SeekTo(0)) throw EUnHandled(kUnhandledMessage);
  TVolumeCopy copy;
  for (;;) {
    ctx.StopPoint();
    std::int64_t n = volume.Read(buffer.data(), kBlockSize);
    if (n < 0) n = 0;
    if (hasher) hasher->Update(buffer.data(), static_cast<std::size_t>(n));
    const std::int64_t data = std::clamp<std::int64_t>(dataLength - copy.read, 0, n);
    if (data > 0 && !output.Write(buffer.data(), data)) {
      copy.outputOk = false;
      return copy;
    }
    copy.read += n;
    copy.written += data;
    ctx.StepProgress();
    if (n < kBlockSize) return copy;
  }
}

}  // namespace corvelle::test
