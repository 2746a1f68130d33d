#pragma once
// A split whose source is a stream: read once, in order, its size known only
// at its end. Volumes are filled as the data come, by the rules a split of a
// file applies to its blocks, and take their records once the stream has
// ended, so that the set equals a split of the same bytes from a file. Until
// then a volume carries no record: a set whose stream broke off is never
// taken for a whole one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/job_context.h"
#include "engine/volume_format.h"
#include "engine/volume_loops.h"
#include "platform/files.h"

namespace corvelle::engine {

class TSplitChecksums;
class TVolumeWriter;

class TStreamSource {
 public:
  explicit TStreamSource(std::unique_ptr<platform::File> stream);
  // Bytes taken from the stream so far.
  std::int64_t Total() const { return total_; }
  // Fills the writer's volume from the stream (see the header comment); a
  // stream that cannot be read throws EUnHandled with the system's reason.
  TFillEnd Fill(TJobContext& ctx, TVolumeWriter& writer, TMethod method, std::int64_t volumeSize);

 private:
  // Takes up to `count` bytes into the buffer, the block held back first;
  // fewer only at the stream's end.
  std::int64_t Take(TJobContext& ctx, std::int64_t count);
  // Reads the next block into the held-back block, unless one is held.
  std::int64_t PeekBlock(TJobContext& ctx);
  std::int64_t ReadStream(TJobContext& ctx, char* into, std::int64_t count);

  std::unique_ptr<platform::File> stream_;
  std::vector<char> buffer_;
  std::vector<char> held_;  // a block read for one volume that begins the next
  std::int64_t total_ = 0;
};

// The volumes of a stream written so far, waiting for their records.
class TRecordlessVolumes {
 public:
  void Add(std::string path, std::optional<platform::FileIdentity> identity,
           std::int64_t dataLength);
  bool Empty() const { return volumes_.empty(); }
  std::int64_t Count() const { return static_cast<std::int64_t>(volumes_.size()); }
  // What a failure says of them: "a_#1.vol to a_#3.vol have no record".
  std::string Note() const;
  // Ends every volume with the record `recordFor` gives its number, in order,
  // and hands it to the checksums. False when one cannot be written (told,
  // result 1010); the volumes after it stay without a record.
  bool WriteRecords(TJobContext& ctx,
                    const std::function<std::optional<std::string>(std::int64_t)>& recordFor,
                    TSplitChecksums& checksums);

 private:
  struct TVolume {
    std::string path;
    std::optional<platform::FileIdentity> identity;
    std::int64_t dataLength;
  };
  std::vector<TVolume> volumes_;
  std::size_t recorded_ = 0;  // the first volumes that have their record
};

// Tells the user why a split from a stream cannot go on (a full disk, a
// volume that cannot be written): it cannot wait for another disk. Result 1010.
void RefuseStreamDiskChange(TJobContext& ctx, const std::string& why);

}  // namespace corvelle::engine
