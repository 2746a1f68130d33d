#pragma once
// Whole-file checksums of volumes: XXH3-128 (the default) or SHA-256, written
// as lowercase hexadecimal the way xxh128sum and sha256sum print them.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace corvelle::engine {

enum class TChecksumKind { None, Xxh128, Sha256 };

// "xxh128", "sha256" or "none"; nullopt for any other text.
std::optional<TChecksumKind> ChecksumKindFor(std::string_view text);
std::string_view ChecksumKindText(TChecksumKind kind);
// The list file's extension, dot included: ".xxh128" or ".sha256" ("" for none).
std::string_view ChecksumExtension(TChecksumKind kind);
// Hex digits of one checksum: 32 for XXH3-128, 64 for SHA-256.
std::size_t ChecksumHexLength(TChecksumKind kind);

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
