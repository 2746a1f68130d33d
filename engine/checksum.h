#pragma once
// Whole-file checksums of volumes: XXH3-128 (the default) or SHA-256, written
// as lowercase hexadecimal the way xxh128sum and sha256sum print them.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/checksum_kind.h"
#include "platform/files.h"

namespace corvelle::engine {

// A checksum computed as the bytes pass by. A hasher of kind None takes
// bytes and gives "".
class THasher {
 public:
  explicit THasher(TChecksumKind kind);
  ~THasher();
  THasher(THasher&&) noexcept;
  THasher& operator=(THasher&&) noexcept;

  TChecksumKind Kind() const { return kind_; }
  void Update(const void* data, std::size_t count);
  // The checksum of every byte since construction or the last Reset.
  std::string HexDigest() const;
  void Reset();

  class TState;

 private:
  TChecksumKind kind_;
  std::unique_ptr<TState> state_;
};

// The checksum of a whole open file, read from its start through `buffer`;
// nullopt when a read fails. Leaves the file position at its end.
std::optional<std::string> HashWholeFile(platform::File& file, TChecksumKind kind, char* buffer,
                                         std::size_t bufferSize);

}  // namespace corvelle::engine
