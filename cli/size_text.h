#pragma once
// The values of split's --size: a preset name, or a byte count written as
// split -b users write it ("100M", "650MiB", "4.7G", "1440k", "20000").
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/volume_format.h"

namespace corvelle::cli {

struct TSizeValue {
  engine::TSizePreset preset = engine::TSizePreset::Automatic;
  std::optional<std::int64_t> bytes;  // a byte count: the largest volume file
  bool tooLarge = false;              // a byte count beyond 64 bits (bytes is then empty)
};

// "automatic", "720k", "1.4m" and "custom" name the presets (the floppy
// presets win over the byte counts they look like). Otherwise, as split -b
// takes it, a decimal number, with an optional fraction, and an optional
// unit: b is 512; K, M, G, T, P, E (also k, m, g, t, KiB ... EiB) are powers
// of 1024; KB ... EB powers of 1000; the count is rounded down to a whole
// byte. Blanks around the value are ignored. nullopt for anything else.
std::optional<TSizeValue> ParseSizeValue(std::string_view text);

// The custom block count whose volumes are each at most `bytes` long, their
// record included: the largest whole number of data blocks that leaves room
// for the longest record a set can need (kMaxRecordLength), counted as the
// method counts its custom size (a single-file volume holds one block less
// than its count). A single-file volume also takes the source's last,
// shorter block when it fits below the volume size; given the source's size,
// a count whose last volume would then pass `bytes` loses one block.
// nullopt when that is less than two data blocks or more than a block count
// can hold.
std::optional<std::int64_t> CustomBlocksForVolumeBytes(
    std::int64_t bytes, engine::TMethod method,
    std::optional<std::int64_t> sourceSize = std::nullopt);

// The largest custom block count: the largest whose volume size fits 64 bits.
inline constexpr std::int64_t kLargestCustomBlocks =
    std::numeric_limits<std::int64_t>::max() / engine::kBlockSize;

// The largest byte count CustomBlocksForVolumeBytes accepts: a block count
// below kLargestCustomBlocks and the longest record.
inline constexpr std::int64_t kLargestVolumeBytes =
    kLargestCustomBlocks * engine::kBlockSize + engine::kMaxRecordLength - 1;

// The smallest byte count CustomBlocksForVolumeBytes accepts: two blocks
// and the longest record.
inline constexpr std::int64_t kSmallestVolumeBytes =
    2 * engine::kBlockSize + engine::kMaxRecordLength;

}  // namespace corvelle::cli
