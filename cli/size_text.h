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

}  // namespace corvelle::cli
