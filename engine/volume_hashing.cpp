#include "engine/volume_hashing.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/checksum.h"
#include "platform/aligned_buffer.h"

namespace corvelle::engine {
namespace {

// The sum of a whole file read from its start; "" when a read fails, a stop
// came, or the file changed while it was read.
THashed HashFile(platform::File* file, THasher& hasher, char* buffer, std::stop_token stop) {
  THashed out;
  if (!file) return out;
  out.identity = file->Identity();
  out.stamp = file->Stamp();
  if (!file->SeekTo(0)) return out;
  hasher.Reset();
  for (;;) {
    if (stop.stop_requested()) return out;
    const std::int64_t n =
        file->Read(buffer, static_cast<std::int64_t>(TVolumeHashing::kReadBytes));
    if (n < 0) return out;
    if (n == 0) break;
    hasher.Update(buffer, static_cast<std::size_t>(n));
  }
  if (file->Stamp() != out.stamp) return out;
  out.hex = hasher.HexDigest();
  out.read = true;
  return out;
}

// The sum of a shared volume from the source's bytes and the record; nullopt
// when the source cannot be read to the end of the range or changed.
std::optional<std::string> HashShared(const TVolumeSum& sum, THasher& hasher, char* buffer,
                                      std::stop_token stop) {
  hasher.Reset();
  for (std::int64_t done = 0; done < sum.dataLength;) {
    if (stop.stop_requested()) return std::nullopt;
    const std::int64_t wanted =
        std::min(sum.dataLength - done, static_cast<std::int64_t>(TVolumeHashing::kReadBytes));
    if (sum.source->ReadAt(buffer, wanted, sum.sourceOffset + done) != wanted) return std::nullopt;
    hasher.Update(buffer, static_cast<std::size_t>(wanted));
    done += wanted;
  }
  hasher.Update(sum.record.data(), sum.record.size());
  // A source written since its bytes were copied no longer holds them.
  if (!sum.sourceStamp || sum.source->Stamp() != sum.sourceStamp) return std::nullopt;
  return hasher.HexDigest();
}

// The sum of a volume read as it is written; nullopt when it must be read
// again from its start (cut back or removed, or a read failed).
std::optional<std::string> HashGrowing(const TVolumeSum& sum, THasher& hasher, char* buffer,
                                       std::stop_token stop) {
  hasher.Reset();
  std::int64_t done = 0;
  for (;;) {
    const TGrowingVolume::TState state = sum.growing->WaitBeyond(done, stop);
    const bool closed = state.end != TGrowingVolume::TEnd::Open;
    if (stop.stop_requested() || (closed && state.end != TGrowingVolume::TEnd::Kept))
      return std::nullopt;
    // Once closed, the rest (the record) is read to the file's end.
    const std::int64_t end = closed ? std::numeric_limits<std::int64_t>::max() : state.stored;
    while (done < end) {
      if (stop.stop_requested()) return std::nullopt;
      const std::int64_t wanted =
          std::min(end - done, static_cast<std::int64_t>(TVolumeHashing::kReadBytes));
      const std::int64_t n = sum.volume->ReadAt(buffer, wanted, done);
      if (n < 0) return std::nullopt;
      hasher.Update(buffer, static_cast<std::size_t>(n));
      done += n;
      if (n < wanted) {
        if (closed) return hasher.HexDigest();
        return std::nullopt;  // shorter than the writer said
      }
    }
  }
}

}  // namespace

TSummedAhead::TSummedAhead(TChecksumKind kind, platform::File& source, std::int64_t offset,
                           std::int64_t length)
    : source_(source), offset_(offset), length_(length), sum_(kind), xxh_(TChecksumKind::Xxh128) {}

void TSummedAhead::Sum(char* buffer, std::size_t size, std::stop_token stop) {
  const bool cached = source_.InPageCache(offset_, length_);
  {
    std::lock_guard lock(mutex_);
    state_ = cached ? TState::Summing : TState::Skipped;
  }
  changed_.notify_all();
  if (!cached) return;
  bool whole = true;
  for (std::int64_t done = 0; whole && done < length_;) {
    if (stop.stop_requested()) return;
    const std::int64_t wanted = std::min(length_ - done, static_cast<std::int64_t>(size));
    whole = source_.ReadAt(buffer, wanted, offset_ + done) == wanted;
    if (!whole) break;
    sum_.Update(buffer, static_cast<std::size_t>(wanted));
    xxh_.Update(buffer, static_cast<std::size_t>(wanted));
    done += wanted;
  }
  {
    std::lock_guard lock(mutex_);
    state_ = whole ? TState::Summed : TState::Skipped;
  }
  changed_.notify_all();
}

bool TSummedAhead::Summing(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, stop, [&] { return state_ != TState::Queued; });
  return state_ == TState::Summing || state_ == TState::Summed;
}

std::optional<std::string> TSummedAhead::Finish(const std::string& record,
                                                const std::string& volumeXxh,
                                                std::stop_token stop) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, stop, [&] { return state_ == TState::Summed || state_ == TState::Skipped; });
  if (state_ != TState::Summed) return std::nullopt;
  // Taken once: the volume's record closes both sums.
  xxh_.Update(record.data(), record.size());
  if (xxh_.HexDigest() != volumeXxh) return std::nullopt;
  sum_.Update(record.data(), record.size());
  return sum_.HexDigest();
}

void TGrowingVolume::Stored(std::int64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    state_.stored = bytes;
  }
  changed_.notify_all();
}

void TGrowingVolume::Close(TEnd end) {
  {
    std::lock_guard lock(mutex_);
    if (state_.end != TEnd::Open) return;
    state_.end = end;
  }
  changed_.notify_all();
}

TGrowingVolume::TState TGrowingVolume::WaitBeyond(std::int64_t have, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, stop, [&] { return state_.end != TEnd::Open || state_.stored > have; });
  return state_;
}

std::size_t TVolumeHashing::DefaultThreads() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

TVolumeHashing::TVolumeHashing(TChecksumKind kind, std::size_t threads)
    : kind_(kind), threadLimit_(threads == 0 ? DefaultThreads() : threads) {
  // What the kind needs (a library loaded for SHA-256) is made ready on the
  // caller's thread, which tells a failure; the pool's threads then make
  // their hashers without one.
  THasher ready(kind_);
}

TVolumeHashing::~TVolumeHashing() {
  for (std::jthread& thread : threads_) thread.request_stop();
  changed_.notify_all();
  threads_.clear();  // joins
}

std::size_t TVolumeHashing::Add(std::unique_ptr<platform::File> file) {
  TVolumeSum sum;
  sum.volume = std::move(file);
  return Add(std::move(sum));
}

std::size_t TVolumeHashing::Add(TVolumeSum sum) {
  std::size_t index = 0;
  {
    std::lock_guard lock(mutex_);
    index = queue_.size();
    queue_.push_back(std::move(sum));
    hashed_.emplace_back();
    // A thread more while volumes wait and the pool is not at its size.
    if (threads_.size() < threadLimit_ && threads_.size() < queue_.size() - hashedInOrder_)
      threads_.emplace_back([this](std::stop_token stop) { Run(stop); });
  }
  changed_.notify_all();
  return index;
}

void TVolumeHashing::WaitUntil(std::unique_lock<std::mutex>& lock, std::size_t done,
                               const std::function<void()>& whileWaiting) {
  while (hashedInOrder_ < done && !hashed_[done - 1]) {
    changed_.wait_for(lock, std::chrono::milliseconds(50));
    if (hashedInOrder_ < done && !hashed_[done - 1]) {
      lock.unlock();
      whileWaiting();
      lock.lock();
    }
  }
}

const THashed& TVolumeHashing::WaitFor(std::size_t index,
                                       const std::function<void()>& whileWaiting) {
  std::unique_lock lock(mutex_);
  WaitUntil(lock, index + 1, whileWaiting);
  return *hashed_[index];
}

const std::vector<std::string>& TVolumeHashing::Wait(const std::function<void()>& whileWaiting) {
  std::unique_lock lock(mutex_);
  while (hashedInOrder_ < queue_.size()) WaitUntil(lock, hashedInOrder_ + 1, whileWaiting);
  digests_.clear();
  for (const std::optional<THashed>& hashed : hashed_) digests_.push_back(hashed->hex);
  return digests_;
}

void TVolumeHashing::Run(std::stop_token stop) {
  platform::AlignedBuffer buffer(kReadBytes);
  THasher hasher(kind_);
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, stop, [&] { return next_ < queue_.size(); });
    if (stop.stop_requested()) return;
    // The vector may grow meanwhile; the entry is moved out to be read.
    const std::size_t index = next_++;
    TVolumeSum sum = std::move(queue_[index]);
    lock.unlock();
    THashed hashed;
    std::optional<std::string> shared;
    // A volume on an earlier disk (a resumed split) is summed from the source alone.
    if (sum.source) shared = HashShared(sum, hasher, buffer.Data(), stop);
    if (sum.ahead && !sum.growing) sum.ahead->Sum(buffer.Data(), kReadBytes, stop);
    if (sum.growing && sum.volume) {
      if (sum.ahead && sum.ahead->Summing(stop)) {
        // Read back for the proof only; the sum comes from the stretch.
        THasher xxh(TChecksumKind::Xxh128);
        if (const auto volumeXxh = HashGrowing(sum, xxh, buffer.Data(), stop))
          shared = sum.ahead->Finish(sum.record, *volumeXxh, stop);
      } else {
        shared = HashGrowing(sum, hasher, buffer.Data(), stop);
      }
      // Removed: nothing to sum. Cut back, or short: read again, closed.
      if (!shared && sum.growing->WaitBeyond(0, stop).end == TGrowingVolume::TEnd::Removed)
        sum.volume.reset();
    }
    if (shared) {
      hashed.hex = std::move(*shared);
      hashed.read = true;
      if (sum.volume) {
        hashed.identity = sum.volume->Identity();
        hashed.stamp = sum.volume->Stamp();
      }
    } else {
      hashed = HashFile(sum.volume.get(), hasher, buffer.Data(), stop);
    }
    if (stop.stop_requested()) return;
    sum.volume.reset();  // closed: a long set keeps no file open
    lock.lock();
    hashed_[index] = std::move(hashed);
    while (hashedInOrder_ < hashed_.size() && hashed_[hashedInOrder_]) ++hashedInOrder_;
    changed_.notify_all();
  }
}

}  // namespace corvelle::engine
