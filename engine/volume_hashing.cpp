#include "engine/volume_hashing.h"

#include <chrono>

#include "engine/checksum.h"
#include "platform/aligned_buffer.h"

namespace corvelle::engine {
namespace {

constexpr std::size_t kReadBytes = 256 * 1024;

}  // namespace

TVolumeHashing::~TVolumeHashing() {
  if (thread_.joinable()) {
    thread_.request_stop();
    changed_.notify_all();
    thread_.join();
  }
}

void TVolumeHashing::Add(std::unique_ptr<platform::File> file) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(file));
  }
  if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
  changed_.notify_all();
}

const std::vector<std::string>& TVolumeHashing::Wait(const std::function<void()>& whileWaiting) {
  std::unique_lock lock(mutex_);
  while (digests_.size() < queue_.size()) {
    changed_.wait_for(lock, std::chrono::milliseconds(50));
    if (digests_.size() < queue_.size()) {
      lock.unlock();
      whileWaiting();
      lock.lock();
    }
  }
  return digests_;
}

void TVolumeHashing::Run(std::stop_token stop) {
  platform::AlignedBuffer buffer(kReadBytes);
  THasher hasher(kind_);
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, stop, [&] { return digests_.size() < queue_.size(); });
    if (stop.stop_requested()) return;
    // The vector may grow meanwhile; the file itself stays where it is.
    const std::size_t index = digests_.size();
    platform::File* file = queue_[index].get();
    lock.unlock();
    std::string digest;
    if (file && file->SeekTo(0)) {
      hasher.Reset();
      for (;;) {
        if (stop.stop_requested()) return;
        const std::int64_t n = file->Read(buffer.Data(), static_cast<std::int64_t>(buffer.Size()));
        if (n < 0) break;
        if (n == 0) {
          digest = hasher.HexDigest();
          break;
        }
        hasher.Update(buffer.Data(), static_cast<std::size_t>(n));
      }
    }
    lock.lock();
    queue_[index].reset();  // closed: a long set keeps no file open
    digests_.push_back(std::move(digest));
    changed_.notify_all();
  }
}

}  // namespace corvelle::engine
