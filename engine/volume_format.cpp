/*
 * Names and sizes the volumes of a set, and writes and reads the text record that ends a volume. A
 * split fits the source name into SourceNameBudget with FitSourceName, then ComposeVolumeRecord
 * joins the fields with colons and closes with L, the count of characters before it. Reading goes
 * the other way: ReadVolumeRecord finds the record from the file's end through L and cuts it into
 * fields, and ParseRecordFields gives them types and checks them. Both sides depend on the same
 * field numbers, so a change to the layout must reach the composer, the budget and the parser
 * together. The functions keep no state between calls.
 */
#include "engine/volume_format.h"

#include <array>
#include <charconv>

#include "platform/paths.h"

namespace corvelle::engine {

using platform::kPathSeparator;

// Counts the characters std::to_string would print, a minus sign included: -15 gives 3, and 0
// gives 1.
std::size_t DecimalDigits(std::int64_t value) {
  std::size_t digits = value < 0 ? 2 : 1;
  // Adding 1 before negating keeps the smallest 64-bit value from overflowing, as its positive
  // counterpart does not fit in the signed type.
  std::uint64_t v =
      value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
  while (v >= 10) {
    v /= 10;
    ++digits;
  }
  return digits;
}

// The number goes before the extension: volume 3 of "a.vol" is "a_#3.vol" in single-file and
// "a3.vol" in multi-file.
std::string VolumeFileName(std::string_view outputPath, std::int64_t volume, TMethod method) {
  const std::string mark = (method == TMethod::SingleFile ? "_#" : "") + std::to_string(volume);
  const auto nameStart = outputPath.rfind(kPathSeparator);
  const auto dot = outputPath.rfind('.');
  // A dot before the last separator belongs to a directory: "sets.d/a" has no extension and the
  // mark goes at its end.
  const bool hasExtension =
      dot != std::string_view::npos && (nameStart == std::string_view::npos || dot > nameStart);
  if (!hasExtension) return std::string(outputPath) + mark;
  std::string out(outputPath.substr(0, dot));
  out += mark;
  out += outputPath.substr(dot);
  return out;
}

// Fields by number: 1 type, 4 source size, 5 volume, 6 name, 7 age. With count 3, size 20000,
// volume 2, name a.txt and age -1, a single-file record is ":s:1:3:20000:2:a.txt:-1:24", where 24
// characters stand before L. Returns nullopt when the text passes kMaxRecordLength; it never
// shortens the name itself.
std::optional<std::string> ComposeVolumeRecord(TMethod method, std::string_view sourceName,
                                               std::int64_t sourceSize, std::int32_t age,
                                               std::int64_t volume, std::int64_t count,
                                               std::optional<std::int64_t> dataOffset) {
  std::string text = method == TMethod::SingleFile ? ":s:1:" : ":m:";
  if (method == TMethod::SingleFile) {
    text += std::to_string(count) + ":";
  } else {
    // Field 3, which holds the count in a single-file record, holds the data
    // offset in a multi-file one: readers that know nothing of it show and
    // compare nothing there, and the record's end keeps the age before L.
    text += std::to_string(count) + ":" + (dataOffset ? std::to_string(*dataOffset) : "") + ":";
  }
  text += std::to_string(sourceSize) + ":" + std::to_string(volume) + ":";
  text.append(sourceName);
  text += ":" + std::to_string(age) + ":";
  // L counts the characters before its own digits.
  text += std::to_string(text.size());
  if (text.size() <= static_cast<std::size_t>(kMaxRecordLength)) return text;
  // The offset gives way to the name, which the budget planned for: such a
  // volume is told apart as an earlier set's is, without it.
  if (method == TMethod::MultiFile && dataOffset)
    return ComposeVolumeRecord(method, sourceName, sourceSize, age, volume, count, std::nullopt);
  return std::nullopt;
}

// Counts what the record needs besides the name. Single-file has 12 fixed characters: 5 of prefix,
// 5 colons and 2 digits of L. Multi-file has 11, with the colon of an empty field 3 but no digits
// for an offset. The digit counts must be those of the widest values the set can reach, or a later
// record may not fit.
std::size_t SourceNameBudget(TMethod method, std::size_t countDigits, std::size_t sizeDigits,
                             std::size_t volumeDigits, std::size_t ageDigits) {
  // Fixed characters: the type prefix, the colons and the two length digits.
  const std::size_t fixed = (method == TMethod::SingleFile ? 5 : 3) + 1 +
                            (method == TMethod::SingleFile ? 0 : 1) + 1 + 1 + 1 + 1 + 2;
  const std::size_t used = fixed + countDigits + sizeDigits + volumeDigits + ageDigits;
  // The subtraction is unsigned, so a record with no room left must give 0 here instead of
  // wrapping round.
  return used >= static_cast<std::size_t>(kMaxRecordLength) ? 0 : kMaxRecordLength - used;
}

std::string FitSourceName(std::string_view name, std::size_t budget) {
  std::string fitted(name);
  // A colon inside the name would split it into two fields and shift the age out of field 7.
  for (char& c : fitted)
    if (c == ':') c = '_';
  if (fitted.size() <= budget) return fitted;
  std::string ext = platform::ExtensionOf(fitted);
  // The extension survives the cut only if it takes at most half the budget and is not the whole
  // name. With a budget of 20, a 4-byte extension leaves 16 bytes for the stem.
  if (ext.size() * 2 > budget || ext.size() == fitted.size()) ext.clear();
  std::string stem = fitted.substr(0, fitted.size() - ext.size());
  stem.resize(budget > ext.size() ? budget - ext.size() : 0);
  // A cut in the middle of a UTF-8 sequence would leave half a character.
  std::size_t lead = stem.size();
  while (lead > 0 && (static_cast<unsigned char>(stem[lead - 1]) & 0xC0) == 0x80) --lead;
  // After the loop, lead - 1 is the byte that starts the last character. Its high bits tell how
  // many bytes the character needs, and if fewer are left it is dropped whole: a stem ending in
  // 0xC3 alone needs 2 bytes, has 1, and loses it.
  if (lead > 0 && (static_cast<unsigned char>(stem[lead - 1]) & 0x80)) {
    const auto byte = static_cast<unsigned char>(stem[lead - 1]);
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    if (stem.size() - (lead - 1) < length) stem.resize(lead - 1);
  }
  // The cut can leave nothing, or a name that stands for a directory.
  if (stem.empty() || stem == "." || stem == "..") stem = "_";
  return stem + ext;
}

// Any text other than the single-file one selects multi-file, so an unknown text is not reported
// here, unlike in SizePresetFor.
TMethod MethodFor(std::string_view methodText) {
  return methodText == kSingleFileMethod ? TMethod::SingleFile : TMethod::MultiFile;
}

std::optional<TSizePreset> SizePresetFor(std::string_view sizeText) {
  if (sizeText == kSizeAutomatic) return TSizePreset::Automatic;
  if (sizeText == kSize720) return TSizePreset::Size720;
  if (sizeText == kSize14) return TSizePreset::Size14;
  if (sizeText == kSizeCustom) return TSizePreset::Custom;
  // CheckSizePreset turns this nullopt into a message to the user.
  return std::nullopt;
}

std::string_view MethodTextOf(TMethod method) {
  return method == TMethod::SingleFile ? kSingleFileMethod : kMultiFileMethod;
}

std::string_view SizeTextOf(TSizePreset preset) {
  switch (preset) {
    case TSizePreset::Automatic:
      return kSizeAutomatic;
    case TSizePreset::Size720:
      return kSize720;
    case TSizePreset::Size14:
      return kSize14;
    case TSizePreset::Custom:
      // Custom leaves the switch, so the return below also serves a value outside the enum.
      break;
  }
  return kSizeCustom;
}

namespace {

// blocks x 8192, held within 64 bits.
std::int64_t BlockBytes(std::int64_t blocks) {
  // Tests by division, because the product itself could already overflow. An absurd block count
  // becomes the nearest limit and keeps its sign, so a negative one is still refused as too small.
  if (blocks > INT64_MAX / kBlockSize) return INT64_MAX;
  if (blocks < INT64_MIN / kBlockSize) return INT64_MIN;
  return blocks * kBlockSize;
}

}  // namespace

// Gives the data size the volume loops work with. Single-file sizes depend on the drive's
// capacity, except for Custom; multi-file sizes ignore it.
std::int64_t VolumeSizeFor(TMethod method, TSizePreset preset, std::int64_t capacity,
                           std::int64_t customBlocks) {
  // A failed capacity query (-1) gives a size no block fits, which the split refuses.
  const std::int64_t reserved = capacity - kBlockSize;
  const std::int64_t custom = BlockBytes(customBlocks);
  if (method == TMethod::SingleFile) {
    switch (preset) {
      case TSizePreset::Automatic:
        return reserved;
      case TSizePreset::Size720:
        // The threshold is the preset plus one block, 721920 + 8192 = 730112, so the result is the
        // smaller of the preset and the reserved size. The next preset works alike: 1449472 + 8192
        // = 1457664.
        return capacity > 730112 ? 721920 : reserved;
      case TSizePreset::Size14:
        return capacity > 1457664 ? 1449472 : reserved;
      case TSizePreset::Custom:
        break;
    }
    return custom;
  }
  switch (preset) {
    case TSizePreset::Automatic:
      return 1024000000;
    case TSizePreset::Size720:
      return 721920;
    case TSizePreset::Size14:
      return 1457664;
    case TSizePreset::Custom:
      break;
  }
  // Subtracting from INT64_MIN would overflow. Otherwise 5 custom blocks give 32768 here and 40960
  // in single-file.
  return custom == INT64_MIN ? custom : custom - kBlockSize;
}

std::optional<std::int64_t> CustomBlocksForVolumeBytes(std::int64_t bytes, TMethod method,
                                                       std::optional<std::int64_t> sourceSize) {
  // kSmallestVolumeBytes must leave room for the longest record and one block, because dataBlocks
  // is a divisor further down.
  if (bytes < kSmallestVolumeBytes) return std::nullopt;
  const std::int64_t block = kBlockSize;
  std::int64_t dataBlocks = (bytes - kMaxRecordLength) / block;
  // Refuses equality too, since the single-file result is one higher than dataBlocks.
  if (dataBlocks >= kLargestCustomBlocks) return std::nullopt;
  if (method == TMethod::MultiFile) return dataBlocks;

  // A single-file volume's data stays below count blocks: count - 1 whole
  // blocks, and the source's last, shorter block joins a volume that holds
  // count - 1 whole ones. That volume is the only one that can pass the size.
  if (sourceSize && *sourceSize > 0) {
    const std::int64_t wholeBlocks = *sourceSize / block, tail = *sourceSize % block;
    const bool tailJoinsAFullVolume = tail > 0 && wholeBlocks > 0 && wholeBlocks % dataBlocks == 0;
    // With dataBlocks 10 and a source of 20 blocks and 100 bytes, the second volume is full when
    // the 100 bytes join it. If that passes the size, 9 blocks a volume are used. One step is
    // enough, as the tail is shorter than the block given up.
    if (tailJoinsAFullVolume && dataBlocks * block + tail + kMaxRecordLength > bytes) --dataBlocks;
  }
  return dataBlocks + 1;
}

// Fields count from 1. A missing field reads as empty, so callers cannot tell the two apart; the
// reference is valid only as long as the record.
const std::string& TVolumeRecord::Field(std::size_t n) const {
  static const std::string kEmpty;
  return n >= 1 && n <= fields.size() ? fields[n - 1] : kEmpty;
}

// Sets ReadFailed only when the size, a seek or a read fails. Content that is no record returns
// with the status the result started with, so callers can tell a bad disk from a foreign file.
TRecordRead ReadVolumeRecord(platform::File& volume) {
  TRecordRead result;
  const std::int64_t size = volume.Size();
  if (size < 0) {
    result.status = TRecordStatus::ReadFailed;
    return result;
  }
  if (size < 5) return result;

  // A record ending in ":-1:24" shows "-1:24" here, and the digits after the colon are L.
  std::array<char, 5> tail{};
  if (!volume.SeekFromEnd(5) || volume.Read(tail.data(), 5) != 5) {
    result.status = TRecordStatus::ReadFailed;
    return result;
  }
  std::size_t colon = 0;
  while (colon < tail.size() && tail[colon] != ':') ++colon;
  if (colon == tail.size()) return result;
  std::int32_t lengthBefore = 0;
  std::size_t pos = colon + 1;
  for (; pos < tail.size() && tail[pos] >= '0' && tail[pos] <= '9'; ++pos)
    lengthBefore = lengthBefore * 10 + (tail[pos] - '0');
  // The length digits must end the file and announce a record that fits.
  if (lengthBefore == 0 || pos != tail.size()) return result;
  // L leaves out its own digits, so they are added back: 24 and two digits make 26 bytes to read.
  const auto total =
      static_cast<std::int64_t>(lengthBefore) + static_cast<std::int64_t>(pos - colon - 1);
  if (total > kMaxRecordLength || total > size) return result;

  std::array<char, kMaxRecordLength> buffer{};
  if (!volume.SeekFromEnd(total) || volume.Read(buffer.data(), total) != total) {
    result.status = TRecordStatus::ReadFailed;
    return result;
  }
  std::string text(buffer.data(), static_cast<std::size_t>(total));
  // The record begins with ":" and its last field is followed by ":".
  if (text.front() != ':' || text[static_cast<std::size_t>(lengthBefore) - 1] != ':') return result;

  TVolumeRecord& record = result.record;
  record.fileSize = size;
  record.length = static_cast<std::int32_t>(total);
  std::size_t start = 1;
  const auto end = static_cast<std::size_t>(lengthBefore) - 1;
  // Here end is the index of the colon before L, which stops the search before the digits. Empty
  // fields are kept, so a multi-file record without an offset still has its size in field 4.
  while (start <= end) {
    const auto next = text.find(':', start);
    record.fields.push_back(text.substr(start, next - start));
    start = next + 1;
    if (next >= end) break;
  }
  // Moved only after the fields have been copied out of it.
  record.text = std::move(text);
  result.status = TRecordStatus::Ok;
  return result;
}

// Accepts only the form std::to_string writes: "-1" and "0" pass, while "007", "-0", "+5" and an
// empty text do not.
std::optional<std::int64_t> ParseRecordNumber(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const auto digits = negative ? text.substr(1) : text;
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  if (negative && digits == "0") return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // from_chars reports a value outside 64 bits as out of range.
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// The lenient reading: "12ab" gives 12, and a text with no leading digit, even "-5", gives 0. Only
// a number above kMaxRecordNumber gives nullopt.
std::optional<std::int64_t> LeadingNumber(std::string_view text) {
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // Asks whether value * 10 + digit would pass the limit without computing it. For a limit of
    // 99, 9 followed by 9 is accepted, and 10 followed by 0 is not, as 10 > 99 / 10.
    if (value > (kMaxRecordNumber - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

namespace {

// The method field 1 names: "s" single-file, "m" multi-file.
std::optional<TMethod> MethodOfType(std::string_view type) {
  if (type == "s") return TMethod::SingleFile;
  if (type == "m") return TMethod::MultiFile;
  return std::nullopt;
}

}  // namespace

// Reports the first fault in field order. Shown takes leading digits and leaves the age, name and
// offset unchecked; the other reading demands exact numbers. After a fault, fields may be partly
// filled, so check the fault before using them.
TParsedRecord ParseRecordFields(const TVolumeRecord& record, TFieldReading reading) {
  TParsedRecord parsed;
  const auto fail = [&](TRecordFault fault) {
    parsed.fault = fault;
    return parsed;
  };
  TRecordFields& fields = parsed.fields;
  const std::optional<TMethod> method = MethodOfType(record.Field(1));
  if (!method) return fail(TRecordFault::Type);
  fields.method = *method;
  // A multi-file record has no count; its field 3 is the data offset.
  if (fields.method == TMethod::SingleFile) fields.countText = record.Field(3);
  fields.sourceName = record.Field(6);
  if (reading == TFieldReading::Shown) {
    // Digits past 64 bits are no size or number any split wrote.
    const auto size = LeadingNumber(record.Field(4));
    if (!size) return fail(TRecordFault::Size);
    const auto volume = LeadingNumber(record.Field(5));
    if (!volume) return fail(TRecordFault::Volume);
    fields.sourceSize = *size;
    fields.volume = *volume;
    return parsed;
  }
  if (fields.method == TMethod::SingleFile) {
    fields.volumeCount = ParseRecordNumber(fields.countText);
    if (!fields.volumeCount || *fields.volumeCount < 0) return fail(TRecordFault::Count);
  }
  const auto size = ParseRecordNumber(record.Field(4));
  if (!size || *size < 0) return fail(TRecordFault::Size);
  const auto volume = ParseRecordNumber(record.Field(5));
  if (!volume || *volume < 1) return fail(TRecordFault::Volume);
  if (!platform::IsPlainFileName(fields.sourceName)) return fail(TRecordFault::Name);
  const auto age = ParseRecordNumber(record.Field(7));
  if (!age) return fail(TRecordFault::Age);
  // Size has to be parsed before this test and the offset's, which both compare with it.
  if (record.DataLength() > *size) return fail(TRecordFault::PastSource);
  if (fields.method == TMethod::MultiFile && !record.Field(3).empty()) {
    fields.dataOffset = ParseRecordNumber(record.Field(3));
    // An offset equal to the size is valid: a last volume that holds its record alone starts at
    // the source's end.
    if (!fields.dataOffset || *fields.dataOffset < 0 || *fields.dataOffset > *size)
      return fail(TRecordFault::Offset);
  }
  fields.sourceSize = *size;
  fields.volume = *volume;
  fields.age = *age;
  return parsed;
}

}  // namespace corvelle::engine
