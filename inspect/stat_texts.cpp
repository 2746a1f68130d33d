/*
 * Turns a volume's size, number and time into display text. Sizes are worked out on the decimal
 * digit string: its length fixes the exponent, the digits are rounded and stripped of zeros, and
 * the exponent then picks the layout. A rounding carry can raise the exponent, so the layout must
 * be chosen last. For sizes the locale supplies just the decimal point, while it shapes the whole
 * time stamp.
 */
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

namespace {

constexpr int kSignificantDigits = 15;

}  // namespace

// The magnitude is built from size + 1, so the most negative value is negated without overflow.
std::string SizeText(std::int64_t size, char decimalPoint) {
  // The bytes' own digits are the exact value in thousands; rounding them in
  // decimal keeps the text free of binary floating-point noise.
  const std::uint64_t magnitude =
      size < 0 ? static_cast<std::uint64_t>(-(size + 1)) + 1 : static_cast<std::uint64_t>(size);
  // Zero would otherwise come out as "0.000", since stripping keeps one digit.
  if (magnitude == 0) return "0";
  std::string digits = std::to_string(magnitude);
  int exponent = static_cast<int>(digits.size()) - 4;  // of the first digit, in thousands
  if (digits.size() > kSignificantDigits) {
    const bool up = digits[kSignificantDigits] >= '5';
    digits.resize(kSignificantDigits);
    if (up) {
      std::size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      // All nines carry out of the top: 999999999999999999 bytes become a single 1 with exponent
      // 15, printed "1E15".
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exponent;
      } else {
        ++digits[i - 1];
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string text = size < 0 ? "-" : "";
  if (exponent >= kSignificantDigits) {
    text += digits.front();
    if (digits.size() > 1) text += decimalPoint + digits.substr(1);
    return text + "E" + std::to_string(exponent);
  }
  if (exponent < 0) {
    text += "0";
    text += decimalPoint;
    text += std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    return text;
  }
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return text + digits + std::string(whole - digits.size(), '0');
  return text + digits.substr(0, whole) + decimalPoint + digits.substr(whole);
}

std::string SizeText(std::int64_t size, const std::locale& locale) {
  return SizeText(size, std::use_facet<std::numpunct<char>>(locale).decimal_point());
}

std::string VolumeText(std::int64_t volume, const std::string& count) {
  return std::to_string(volume) + " of " + count;
}

std::string TimeStampText(std::time_t moment, const std::locale& locale) {
  std::tm local{};
  if (::localtime_r(&moment, &local) == nullptr) return {};
  // The DOS form keeps seconds in steps of two.
  local.tm_sec -= local.tm_sec % 2;
  // Tested after the seconds are rounded down, so 00:00:01 also shows the date alone.
  const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
  std::ostringstream out;
  out.imbue(locale);
  out << std::put_time(&local, midnight ? "%x" : "%x %X");
  return out.str();
}

}  // namespace corvelle::inspect
