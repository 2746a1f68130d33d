/*
 * Copy has the system move a run into a shared target and leaves the rest, like all other runs, to
 * CopyThroughBuffer. Read fills the same buffer but writes nothing. The buffered paths seek to the
 * offsets given first, so they don't depend on where an earlier call left a file. Once the system
 * answers Unsupported, Shares and Copy both keep to the buffer.
 */
#include "engine/run_copier.h"

#include <algorithm>

namespace corvelle::engine {

char* TRunCopier::Buffer() {
  if (!buffer_) buffer_ = std::make_unique<platform::AlignedBuffer>(kBufferBytes);
  return buffer_->Data();
}

bool TRunCopier::Shares(platform::FileSystem& fs, platform::File& source,
                        const std::string& directory) {
  const std::optional<platform::FileIdentity> id = source.Identity();
  // Tested before the lookup, so a remembered true no longer counts once systemCopy_ is cleared.
  if (!id || !systemCopy_) return false;
  const auto key = std::make_pair(id->device, directory);
  const auto known = shares_.find(key);
  if (known != shares_.end()) return known->second;
  const bool shares = fs.CopiesShare(source, directory);
  shares_.emplace(key, shares);
  return shares;
}

TRunResult TRunCopier::Copy(const TRunSource& from, const TRunEnd& to, std::int64_t count) {
  if (count <= 0) return {};
  if (!to.shared || !systemCopy_ || from.observer) return CopyThroughBuffer(from, to, count);

  const platform::SystemCopy copy = to.file.CopyFrom(from.file, from.offset, to.offset, count);
  TRunResult result{copy.copied, copy.copied, false, false};
  switch (copy.stop) {
    case platform::SystemCopy::Stop::Done:
      return result;
    case platform::SystemCopy::Stop::SourceEnd:
      result.sourceShort = true;
      return result;
    case platform::SystemCopy::Stop::Unsupported:
      systemCopy_ = false;
      break;
    case platform::SystemCopy::Stop::Failed:
      break;
  }
  // The rest goes through the buffer, which tells a failed read from a failed
  // write (a full disk) as the block-by-block copy always did.
  const TRunResult rest =
      CopyThroughBuffer({from.file, from.offset + copy.copied, nullptr},
                        {to.file, to.offset + copy.copied}, count - copy.copied);
  // Adds to what the system moved: of 1000 bytes with 600 copied, the buffer is asked for 400 from
  // 600 further on; if it reads and stores 150, both totals are 750.
  result.read += rest.read;
  result.stored += rest.stored;
  result.sourceShort = rest.sourceShort;
  result.targetShort = rest.targetShort;
  return result;
}

TRunResult TRunCopier::CopyThroughBuffer(const TRunSource& from, const TRunEnd& to,
                                         std::int64_t count) {
  char* buffer = Buffer();
  TRunResult result;
  if (!from.file.SeekTo(from.offset)) {
    result.sourceShort = true;
    return result;
  }
  if (!to.file.SeekTo(to.offset)) {
    result.targetShort = true;
    return result;
  }
  while (result.read < count) {
    const std::int64_t wanted = std::min(count - result.read, kBufferBytes);
    // A negative return counts as no bytes, so a failed read ends as sourceShort and never lowers
    // the total.
    const std::int64_t n = std::max<std::int64_t>(from.file.Read(buffer, wanted), 0);
    if (n > 0 && from.observer) from.observer->Bytes(from.offset + result.read, buffer, n);
    result.read += n;
    const std::int64_t stored = n > 0 ? std::max<std::int64_t>(to.file.Write(buffer, n), 0) : 0;
    result.stored += stored;
    // Tested before the short read, so when both happen only targetShort is set; `read` then
    // exceeds `stored`.
    if (stored < n) {
      result.targetShort = true;
      return result;
    }
    if (n < wanted) {
      result.sourceShort = true;
      return result;
    }
  }
  return result;
}

std::int64_t TRunCopier::Read(const TRunSource& from, std::int64_t count) {
  // A failed seek returns 0, just as an empty read does.
  if (count <= 0 || !from.file.SeekTo(from.offset)) return 0;
  char* buffer = Buffer();
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t wanted = std::min(count - done, kBufferBytes);
    const std::int64_t n = std::max<std::int64_t>(from.file.Read(buffer, wanted), 0);
    if (n > 0 && from.observer) from.observer->Bytes(from.offset + done, buffer, n);
    done += n;
    if (n < wanted) break;
  }
  return done;
}

}  // namespace corvelle::engine
