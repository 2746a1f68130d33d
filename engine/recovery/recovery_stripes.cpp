/*
 * Runs the erasure code over whole files in stripes, and hashes file parts, on several threads. In
 * both passes the threads claim work by raising a shared atomic counter, so stripes and parts may
 * finish in any order, yet each lands at its own offset or index. Reads go on in parallel, while
 * writes to the targets take turns under a mutex because they move the file's position. The first
 * failure stops further claims, and a pass returns only once its threads have ended.
 */
#include "engine/recovery/recovery_stripes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/checksum.h"
#include "platform/aligned_buffer.h"

namespace corvelle::engine {
namespace {

constexpr std::int64_t kPage = 4096;

// Runs `work(thread)` on `threads` threads, the caller's among them.
void OnThreads(int threads, const std::function<void(int)>& work) {
  // The jthreads join when this vector is destroyed, also when the caller's own share throws, so
  // `work` and what it refers to outlive every thread.
  std::vector<std::jthread> others;
  for (int t = 1; t < threads; ++t) others.emplace_back([&work, t] { work(t); });
  work(0);
}

// Splits the budget over every stripe held at once, rounded down to whole pages. With 4 threads
// and 12 shards, 24 MiB / 48 gives 512 KiB each; the result stays between one page and 1 MiB.
std::int64_t StripeLength(int threads, std::size_t shards) {
  const std::int64_t each = kStripeBudget / (threads * static_cast<std::int64_t>(shards));
  return std::clamp<std::int64_t>(each / kPage * kPage, kPage, 1024 * 1024);
}

}  // namespace

int PassThreadsFor(platform::FileSystem& fs) {
  if (&fs != &platform::SystemFileSystem()) return 1;
  // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1.
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// Seek and write are two steps on one shared position, so calls for the same file must not
// overlap; RunShardPass holds its mutex around them.
bool WriteAt(platform::File& file, std::int64_t offset, std::string_view text) {
  const auto length = static_cast<std::int64_t>(text.size());
  return file.SeekTo(offset) && file.Write(text.data(), length) == length;
}

bool RunShardPass(platform::FileSystem& fs, const TShardTransform& transform,
                  std::span<const TShardSource> sources, std::span<const TShardTarget> targets,
                  std::int64_t shardLength, const TPassControl& control, std::string& failure) {
  const std::size_t shards = sources.size() + targets.size();
  // Descriptors stay well below the usual limit of 1024.
  const int threads = std::max(
      1, std::min<int>(control.threads, static_cast<int>(512 / std::max<std::size_t>(shards, 1))));
  const std::int64_t stripe = StripeLength(threads, shards);
  const std::int64_t stripes = (shardLength + stripe - 1) / stripe;
  std::atomic<std::int64_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;  // the targets' positions, and `failure`
  // Only the first failure keeps its text; later ones, often its consequences, are dropped.
  const auto fail = [&](const std::string& text) {
    std::lock_guard lock(mutex);
    if (!failed.exchange(true)) failure = text;
  };

  OnThreads(threads, [&](int) {
    std::vector<std::unique_ptr<platform::File>> opened;
    std::vector<platform::File*> files;
    for (const TShardSource& source : sources) {
      if (source.file) {
        files.push_back(source.file);
        continue;
      }
      opened.push_back(fs.OpenRead(source.path));
      if (!opened.back()) return fail(source.path + ": cannot be opened");
      files.push_back(opened.back().get());
    }
    // One block per thread, cut into a stripe for each shard, sources first and then targets.
    platform::AlignedBuffer memory(static_cast<std::size_t>(stripe) * shards);
    std::vector<unsigned char*> in, out;
    for (std::size_t s = 0; s < shards; ++s) {
      auto* at = reinterpret_cast<unsigned char*>(memory.Data()) + s * stripe;
      (s < sources.size() ? in : out).push_back(at);
    }
    for (std::int64_t n; !failed && (n = next.fetch_add(1)) < stripes;) {
      if (control.stopRequested()) return fail("stopped");
      const std::int64_t offset = n * stripe;
      const std::int64_t length = std::min(stripe, shardLength - offset);
      for (std::size_t s = 0; s < sources.size(); ++s) {
        // A source shorter than the shard runs out here. With 10,000 bytes and stripes of 4096,
        // the third stripe reads 1808 and zeroes 2288; a fourth would read nothing and be all
        // zeros.
        const std::int64_t want = std::clamp<std::int64_t>(sources[s].length - offset, 0, length);
        if (want > 0 && files[s]->ReadAt(in[s], want, sources[s].offset + offset) != want)
          return fail(sources[s].path + ": cannot be read");
        // The buffer still holds the previous stripe's bytes, which would spoil the parity if left
        // in place.
        std::memset(in[s] + want, 0, static_cast<std::size_t>(length - want));
      }
      transform.Run(static_cast<std::size_t>(length), in.data(), out.data());
      // Held to the end of the turn, so progress is reported under it too. A write failure sets
      // `failed` and `failure` directly, because calling `fail` here would lock the same mutex
      // twice.
      std::lock_guard lock(mutex);
      for (std::size_t t = 0; t < targets.size(); ++t) {
        const std::int64_t keep = std::clamp<std::int64_t>(targets[t].length - offset, 0, length);
        if (keep > 0 &&
            !WriteAt(*targets[t].file, targets[t].offset + offset,
                     {reinterpret_cast<const char*>(out[t]), static_cast<std::size_t>(keep)})) {
          failed = true;
          failure = "a rebuilt volume cannot be written; the disk may be full";
          return;
        }
      }
      control.progress(length * static_cast<std::int64_t>(sources.size()));
    }
  });
  return !failed;
}

std::vector<std::string> HashShards(platform::FileSystem& fs, std::span<const TShardSource> parts,
                                    const TPassControl& control) {
  // Each thread writes only the slot of the part it claimed, so the results need no lock. A stop
  // leaves slots empty just as a read failure does, and the caller has to ask for a stop first to
  // tell them apart.
  std::vector<std::string> hex(parts.size());
  std::atomic<std::size_t> next{0};
  const int threads = std::max(1, std::min<int>(control.threads, static_cast<int>(parts.size())));
  OnThreads(threads, [&](int) {
    platform::AlignedBuffer buffer(1024 * 1024);
    for (std::size_t i; (i = next.fetch_add(1)) < parts.size();) {
      if (control.stopRequested()) return;
      const TShardSource& part = parts[i];
      const std::unique_ptr<platform::File> opened = part.file ? nullptr : fs.OpenRead(part.path);
      platform::File* file = part.file ? part.file : opened.get();
      // A file too short for its part is passed over before any reading, and its slot stays empty.
      if (!file || file->Size() < part.offset + part.length) continue;
      THasher hasher(TChecksumKind::Xxh128);
      std::int64_t left = part.length;
      bool ok = true;
      while (left > 0) {
        const std::int64_t n = std::min<std::int64_t>(left, buffer.Size());
        if (file->ReadAt(buffer.Data(), n, part.offset + part.length - left) != n) {
          ok = false;
          break;
        }
        hasher.Update(buffer.Data(), static_cast<std::size_t>(n));
        control.progress(n);
        left -= n;
      }
      if (ok) hex[i] = hasher.HexDigest();
    }
  });
  return hex;
}

}  // namespace corvelle::engine
