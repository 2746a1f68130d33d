#include "inspect/stat_texts.h"

#include <iomanip>
#include <sstream>

namespace corvelle::inspect {

std::locale SystemLocale() {
  try {
    return std::locale("");
  } catch (const std::runtime_error&) {
    return std::locale::classic();
  }
}

std::string SizeText(std::int32_t size, char decimalPoint) {
  // Integer arithmetic keeps every digit exact; ten digits are well within
  // the fifteen significant digits of the general format.
  const std::int64_t value = size;
  const std::uint64_t magnitude = value < 0 ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
  std::string text = value < 0 ? "-" : "";
  text += std::to_string(magnitude / 1000);
  std::string fraction = std::to_string(magnitude % 1000 + 1000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += decimalPoint + fraction;
  return text;
}

std::string SizeText(std::int32_t size, const std::locale& locale) {
  return SizeText(size, std::use_facet<std::numpunct<char>>(locale).decimal_point());
}

std::string VolumeText(std::int32_t volume, const std::string& count) {
  return std::to_string(volume) + " of " + count;
}

std::string TimeStampText(std::time_t moment, const std::locale& locale) {
  std::tm local{};
  if (::localtime_r(&moment, &local) == nullptr) return {};
  // The DOS form keeps seconds in steps of two.
  local.tm_sec -= local.tm_sec % 2;
  const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
  std::ostringstream out;
  out.imbue(locale);
  out << std::put_time(&local, midnight ? "%x" : "%x %X");
  return out.str();
}

}  // namespace corvelle::inspect
