#pragma once
// The passes over whole volumes that recovery takes: the code applied stripe
// by stripe across a group's volumes, and the checksums of volumes' parts.
// Memory stays bounded: each thread holds one stripe of every volume of a
// group, sized so that all of them together stay within kStripeBudget.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/recovery/recovery_codec.h"
#include "platform/files.h"

namespace corvelle::engine {

inline constexpr std::int64_t kStripeBudget = 24 * 1024 * 1024;

// A shard read from a file: `length` bytes from `offset`, zeros after them.
// `file`, when given, is read in place of opening `path` (from every thread
// at once: its ReadAt must not move a shared position).
struct TShardSource {
  std::string path;
  std::int64_t length = 0;
  std::int64_t offset = 0;
  platform::File* file = nullptr;
};
// A shard written to an open file: its first `length` bytes, from `offset`.
struct TShardTarget {
  platform::File* file = nullptr;
  std::int64_t length = 0;
  std::int64_t offset = 0;
};

// What a pass may see of its job: whether to give up, and where its bytes go.
// Both are called from the pass's threads.
struct TPassControl {
  int threads = 1;
  std::function<bool()> stopRequested = [] { return false; };
  std::function<void(std::int64_t bytes)> progress = [](std::int64_t) {};
};

// The threads a pass may use on this file system: the real one is read from
// several, any other (a simulated drive) from the caller's alone.
int PassThreadsFor(platform::FileSystem& fs);

// Applies `transform` to [0, shardLength) of the sources (in the transform's
// source order) and writes the targets (in its target order). False with
// `failure` naming the file when a read or a write fails, or when stopped.
bool RunShardPass(platform::FileSystem& fs, const TShardTransform& transform,
                  std::span<const TShardSource> sources, std::span<const TShardTarget> targets,
                  std::int64_t shardLength, const TPassControl& control, std::string& failure);

// XXH3-128 of each part's bytes; "" for one whose file cannot be opened, is
// shorter, or cannot be read.
std::vector<std::string> HashShards(platform::FileSystem& fs, std::span<const TShardSource> parts,
                                    const TPassControl& control);

// Writes `text` at `offset` of an open file; false when not all of it was stored.
bool WriteAt(platform::File& file, std::int64_t offset, std::string_view text);

}  // namespace corvelle::engine
