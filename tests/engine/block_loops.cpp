/*
 * Fills and restores volumes one block at a time, with a stop point before each block. Filling
 * reads a source block to learn its length, then has the writer append that range from the source;
 * restoring hashes what it read and hands the same bytes to the output through an in-memory file.
 * Failed or short source reads throw, while a target that takes too little ends the loop through
 * its return value.
 */
#include "tests/engine/block_loops.h"

#include <algorithm>
#include <vector>

#include "engine/errors.h"

namespace corvelle::test {
using namespace engine;

namespace {

std::int64_t ReadSourceBlock(platform::File& source, char* buffer, std::int64_t offset,
                             std::int64_t size) {
  // With size 57644 and offset 57344 this asks for 300 bytes; at or past the end it is 0, and
  // neither seek nor read happens.
  const std::int64_t wanted = std::clamp<std::int64_t>(size - offset, 0, kBlockSize);
  if (wanted > 0 && !source.SeekTo(offset)) throw EUnHandled("seek");
  const std::int64_t n = wanted > 0 ? source.Read(buffer, wanted) : 0;
  if (n < 0) throw EUnHandled(platform::SystemErrorText(source.LastError()));
  if (n != wanted) throw EUnHandled("it ended before the size taken when the split started");
  return n;
}

// One block into the volume, as one write of its own: true when the disk took
// all of it. A block the disk took in part is no data (Finish cuts it off).
bool AppendBlock(TJobContext& ctx, TVolumeWriter& writer, platform::File& source,
                 std::int64_t offset, std::int64_t n) {
  const TRunResult moved = writer.AppendRun(ctx.Copier(), source, offset, n, false);
  if (moved.sourceShort) throw EUnHandled("the source changed under the reference");
  return !moved.targetShort;
}

// The block just read, as a file the copier can take it from: the restore
// reference writes what it read, as one write, without reading it again.
class BlockFile final : public platform::File {
 public:
  BlockFile(const char* data, std::int64_t size) : data_(data), size_(size) {}
  std::int64_t Read(void* buffer, std::int64_t count) override {
    // A position past the end clamps to 0 bytes, which reads as end of file.
    const std::int64_t n = std::clamp<std::int64_t>(size_ - at_, 0, count);
    std::copy_n(data_ + at_, n, static_cast<char*>(buffer));
    at_ += n;
    return n;
  }
  std::int64_t Write(const void*, std::int64_t) override { return -1; }
  bool SeekTo(std::int64_t offset) override {
    at_ = offset;
    return true;
  }
  bool SeekFromEnd(std::int64_t) override { return false; }
  bool Truncate(std::int64_t) override { return false; }
  std::int64_t Size() override { return size_; }
  std::optional<platform::FileIdentity> Identity() override { return std::nullopt; }
  bool Flush() override { return true; }
  bool Close() override { return true; }

 private:
  // Borrowed: the buffer must outlive this object.
  const char* data_;
  std::int64_t size_;
  std::int64_t at_ = 0;
};

}  // namespace

TFillEnd FillVolumeByBlocks(TJobContext& ctx, TVolumeWriter& writer, const TVolumeFill& fill) {
  std::vector<char> buffer(kBlockSize);
  for (;;) {
    ctx.StopPoint();
    // The offset follows from what the volume already holds, so only appended data moves it
    // forward.
    const std::int64_t at = fill.position + writer.DataLength();
    const std::int64_t n = ReadSourceBlock(fill.source, buffer.data(), at, fill.sourceSize);
    if (fill.method == TMethod::SingleFile) {
      bool fits = true;
      bool stored = true;
      if (n > 0) {
        // Strictly less: with volumeSize 24576, a third block of 8192 is refused and the volume
        // keeps 16384 bytes.
        if (writer.DataLength() + n < fill.volumeSize)
          stored = AppendBlock(ctx, writer, fill.source, at, n);
        else
          fits = false;
      }
      if (fill.floppyPause) ctx.Fs().Sleep(250);
      // A block refused for size still counts as a step; one the disk did not take does not.
      if (stored) ctx.StepProgress();
      if (!fits) return {TVolumeEnding::Full, n};
      if (!stored) return {TVolumeEnding::WriteFailed, n};
      if (n < kBlockSize) return {TVolumeEnding::SourceEnd, n};
    } else {
      if (n > 0 && !AppendBlock(ctx, writer, fill.source, at, n))
        return {TVolumeEnding::WriteFailed, n};
      ctx.StepProgress();
      // Tested after the append, so 24576 bytes do not yet fill a volumeSize of 24576, but the
      // next block does. It precedes the end test, so a short last block that crosses the limit
      // reports Full.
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
    // Hashes the whole block, including bytes past dataLength that are never written out.
    if (hasher) hasher->Update(buffer.data(), static_cast<std::size_t>(n));
    // With dataLength 10000 the second block gives 1808 bytes, and later ones 0.
    const std::int64_t data = std::clamp<std::int64_t>(dataLength - copy.read, 0, n);
    // The block's data goes to the output as one write of its own.
    BlockFile block(buffer.data(), n);
    if (data > 0 && output.CopyIn(ctx.Copier(), {block, 0}, data, false).targetShort) {
      copy.outputOk = output.WriteFailed();
      return copy;
    }
    copy.read += n;
    copy.written += data;
    ctx.StepProgress();
    // Only a short read ends the loop, so a volume of exact blocks takes one more, empty pass.
    if (n < kBlockSize) return copy;
  }
}

}  // namespace corvelle::test
