#pragma once
// Checksums of closed volumes, read back from their files on a thread of its
// own while the split writes the next volume. The split's copy stays inside
// the system, and each sum is of the bytes the volume file holds, record
// included, as a checking tool will read them.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/checksum_kind.h"
#include "platform/files.h"

namespace corvelle::engine {

class TVolumeHashing {
 public:
  explicit TVolumeHashing(TChecksumKind kind) : kind_(kind) {}
  // What is still queued is dropped; a volume being read is left after its
  // current read.
  ~TVolumeHashing();
  TVolumeHashing(const TVolumeHashing&) = delete;
  TVolumeHashing& operator=(const TVolumeHashing&) = delete;

  // Queues a volume, open for reading; its checksum becomes the next digest.
  // A null file gives "" (it could not be opened).
  void Add(std::unique_ptr<platform::File> file);
  // Waits until every queued volume is read, calling `whileWaiting` about
  // every 50 ms (it may throw to stop the wait). The digests in the order
  // the volumes were added, "" for a volume that could not be read.
  const std::vector<std::string>& Wait(const std::function<void()>& whileWaiting);

 private:
  void Run(std::stop_token stop);

  TChecksumKind kind_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::vector<std::unique_ptr<platform::File>> queue_;  // index = digest number
  std::vector<std::string> digests_;                    // one per volume read
  std::jthread thread_;  // started with the first volume; last, so it goes first
};

}  // namespace corvelle::engine
