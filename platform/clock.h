#pragma once
#include <cstdint>
#include <ctime>
#include <optional>

namespace corvelle::platform {

// The MS-DOS packed date and time of a moment in local time, as a signed
// 32-bit value: year-1980 in bits 31..25, month, day, hour, minute, seconds/2.
// -1 when the moment lies outside 1980..2107 or cannot be converted.
std::int32_t DosDateTime(std::time_t moment);

// The moment a packed value stands for, in local time; nullopt when invalid.
std::optional<std::time_t> FromDosDateTime(std::int32_t packed);

}  // namespace corvelle::platform
