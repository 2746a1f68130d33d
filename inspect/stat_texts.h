#pragma once
// The texts the Stat command shows, shared by the dialog and the terminal
// program so that both print the same.
#include <cstdint>
#include <ctime>
#include <locale>
#include <string>

namespace corvelle::inspect {

// The user's locale from the environment; the classic one when that is unusable.
std::locale SystemLocale();

// The size in thousands of bytes as general floating-point text: no thousands
// separator, no trailing zeros, no fraction when whole (1457664 gives
// "1457.664", 3000000 gives "3000", 512 gives "0.512"). At most 15
// significant digits, rounded; from 10^15 thousands on, scientific
// ("9.22337203685478E15").
std::string SizeText(std::int64_t size, char decimalPoint);
std::string SizeText(std::int64_t size, const std::locale& locale);

// The volume number, " of " and the volume count text.
std::string VolumeText(std::int64_t volume, const std::string& count);

// A moment as the locale writes it: short date, a space and long time, at the
// two-second resolution of the DOS date-time form; the date alone at exactly
// midnight.
std::string TimeStampText(std::time_t moment, const std::locale& locale);

}  // namespace corvelle::inspect
