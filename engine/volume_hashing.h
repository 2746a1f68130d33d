#pragma once
// Checksums of closed volumes, taken on a small pool of threads while the
// job goes on: volumes are independent, so several are read at once. Each
// sum is of the bytes the volume file holds, record included, as a checking
// tool will read them; the digests come back in the order the volumes were
// added, whatever order the threads finish in.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/checksum.h"
#include "engine/checksum_kind.h"
#include "platform/files.h"

namespace corvelle::engine {

// A volume still being written, read back as it grows so that little is
// left to sum when it closes: the writer tells what it has stored and, at
// the end, whether the volume was kept as told (its record then follows).
class TGrowingVolume {
 public:
  enum class TEnd {
    Open,
    Kept,     // with its record after the bytes told
    CutBack,  // kept, but shorter than told: read again from its start
    Removed,  // nothing to sum
  };
  void Stored(std::int64_t bytes);
  void Close(TEnd end);
  struct TState {
    std::int64_t stored = 0;
    TEnd end = TEnd::Open;
  };
  // Waits until more than `have` bytes are stored or the volume is closed.
  TState WaitBeyond(std::int64_t have, std::stop_token stop);

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  TState state_;
};

// A stretch of the source summed before its volume is written, for a hash
// slower than the copy (SHA-256): the volume's sum is then ready as soon as
// it closes instead of running on after the split. Only a stretch wholly in
// the page cache is summed ahead, so that the copy's reads of the source
// stay its only disk reads. The volume is still read back as it is written,
// with XXH3; the source's sum counts only where XXH3 of the stretch and the
// record equals XXH3 of the volume read back, so the list still says what
// the medium holds.
class TSummedAhead {
 public:
  TSummedAhead(TChecksumKind kind, platform::File& source, std::int64_t offset,
               std::int64_t length);
  std::int64_t Offset() const { return offset_; }
  std::int64_t Length() const { return length_; }

  // On the pool: sums the stretch, unless it is not all in the cache.
  void Sum(char* buffer, std::size_t size, std::stop_token stop);
  // Waits until it is known whether the stretch is being summed.
  bool Summing(std::stop_token stop);
  // Waits for the sum: the list's sum of the stretch followed by `record`,
  // when XXH3 of the two equals `volumeXxh`; nullopt otherwise.
  std::optional<std::string> Finish(const std::string& record, const std::string& volumeXxh,
                                    std::stop_token stop);

 private:
  enum class TState { Queued, Summing, Skipped, Summed };
  platform::File& source_;  // read with ReadAt only
  std::int64_t offset_;
  std::int64_t length_;
  THasher sum_;
  THasher xxh_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  TState state_ = TState::Queued;
};

// What one sum is taken of: the volume file read from its start, or, for a
// volume whose data share the source's extents, the source's bytes followed
// by the record. Those are the volume's own blocks, and the source is
// usually in the cache where the new volume is not. When the source changed
// after the copy, the volume file itself is read.
struct TVolumeSum {
  std::unique_ptr<platform::File> volume;  // null: it could not be opened
  platform::File* source = nullptr;        // set for a shared volume; read with ReadAt only
  std::int64_t sourceOffset = 0;
  std::int64_t dataLength = 0;
  std::string record;
  std::optional<platform::FileStamp> sourceStamp;  // the source when its bytes were copied
  // Set for a volume queued while it is written: read as it grows.
  std::shared_ptr<TGrowingVolume> growing;
  // With `growing`: the volume's data summed ahead (its record in `record`);
  // alone: the entry that sums it.
  std::shared_ptr<TSummedAhead> ahead;
};

// One volume's sum, with the file it was taken of: a reader that opens the
// volume again knows the sum is of its bytes while identity and stamp stay.
struct THashed {
  std::string hex;    // "" when the volume could not be read, or changed while it was
  bool read = false;  // the whole volume was read (a sum of kind None is "" as well)
  std::optional<platform::FileIdentity> identity;
  std::optional<platform::FileStamp> stamp;
};

class TVolumeHashing {
 public:
  // `threads` 0: DefaultThreads(). One thread keeps the volumes' reads in
  // order, one after another, as removable media want them.
  explicit TVolumeHashing(TChecksumKind kind, std::size_t threads = 0);
  // What is still queued is dropped; a volume being read is left after its
  // current read.
  ~TVolumeHashing();
  TVolumeHashing(const TVolumeHashing&) = delete;
  TVolumeHashing& operator=(const TVolumeHashing&) = delete;

  // Queues a volume, open for reading (opened on the caller's thread; only
  // the reads happen on the pool's); its index in the order of digests.
  std::size_t Add(std::unique_ptr<platform::File> file);
  std::size_t Add(TVolumeSum sum);
  // Waits for one volume, calling `whileWaiting` about every 50 ms (it may
  // throw to stop the wait).
  const THashed& WaitFor(std::size_t index, const std::function<void()>& whileWaiting);
  // Waits until every queued volume is read. The digests in the order the
  // volumes were added, "" for a volume that could not be read.
  const std::vector<std::string>& Wait(const std::function<void()>& whileWaiting);

  // As many threads as cores, at most 8: each holds one read buffer
  // (kReadBytes), so the pool stays within a megabyte whatever the set.
  static std::size_t DefaultThreads();
  std::size_t Threads() const { return threadLimit_; }
  static constexpr std::size_t kReadBytes = 128 * 1024;

 private:
  void Run(std::stop_token stop);
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::size_t done,
                 const std::function<void()>& whileWaiting);

  TChecksumKind kind_;
  std::size_t threadLimit_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::vector<TVolumeSum> queue_;  // index = digest number
  std::size_t next_ = 0;           // the first volume no thread has taken
  std::vector<std::optional<THashed>> hashed_;
  std::size_t hashedInOrder_ = 0;  // volumes 0 .. this - 1 are all hashed
  std::vector<std::string> digests_;
  std::vector<std::jthread> threads_;  // started as volumes come; last, so they go first
};

}  // namespace corvelle::engine
