/*
 * Converts between system time and the packed DOS form, both ways through the local time zone.
 * Packing halves the seconds, so a round trip can lose one second. The failure value -1 cannot be
 * mistaken for a date: its month field is 15, which unpacking rejects.
 */
#include "platform/clock.h"

namespace corvelle::platform {

std::int32_t DosDateTime(std::time_t moment) {
  std::tm local{};
  if (::localtime_r(&moment, &local) == nullptr) return -1;
  const int year = local.tm_year + 1900;
  // The year has seven bits: 1980 + 127 is 2107.
  if (year < 1980 || year > 2107) return -1;
  const std::uint32_t packed = (static_cast<std::uint32_t>(year - 1980) << 25) |
                               (static_cast<std::uint32_t>(local.tm_mon + 1) << 21) |
                               (static_cast<std::uint32_t>(local.tm_mday) << 16) |
                               (static_cast<std::uint32_t>(local.tm_hour) << 11) |
                               (static_cast<std::uint32_t>(local.tm_min) << 5) |
                               (static_cast<std::uint32_t>(local.tm_sec / 2));
  // From 2044 on the year reaches the top bit, so valid results are negative too.
  return static_cast<std::int32_t>(packed);
}

std::optional<std::time_t> FromDosDateTime(std::int32_t packedSigned) {
  const auto packed = static_cast<std::uint32_t>(packedSigned);
  std::tm local{};
  local.tm_year = static_cast<int>((packed >> 25) & 0x7F) + 80;
  local.tm_mon = static_cast<int>((packed >> 21) & 0x0F) - 1;
  local.tm_mday = static_cast<int>((packed >> 16) & 0x1F);
  local.tm_hour = static_cast<int>((packed >> 11) & 0x1F);
  local.tm_min = static_cast<int>((packed >> 5) & 0x3F);
  local.tm_sec = static_cast<int>(packed & 0x1F) * 2;
  // Lets mktime decide whether daylight saving applies.
  local.tm_isdst = -1;
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_hour > 23 ||
      local.tm_min > 59 || local.tm_sec > 59)
    return std::nullopt;
  const std::time_t t = std::mktime(&local);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return t;
}

}  // namespace corvelle::platform
