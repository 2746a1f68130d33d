#pragma once
// Which checksum a split writes beside its volumes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvelle::engine {

enum class TChecksumKind { None, Xxh128, Sha256 };

// "xxh128", "sha256" or "none"; nullopt for any other text.
std::optional<TChecksumKind> ChecksumKindFor(std::string_view text);
std::string_view ChecksumKindText(TChecksumKind kind);
// The list file's extension, dot included: ".xxh128" or ".sha256" ("" for none).
std::string ChecksumExtension(TChecksumKind kind);
// Hex digits of one checksum: 32 for XXH3-128, 64 for SHA-256.
std::size_t ChecksumHexLength(TChecksumKind kind);

}  // namespace corvelle::engine
