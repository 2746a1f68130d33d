#pragma once
// A moment given as local calendar time, as a user reads a file's age.
#include <ctime>

namespace corvelle::test {

inline std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // whatever the season says
  return std::mktime(&local);
}

}  // namespace corvelle::test
