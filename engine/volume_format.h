#pragma once
// The volume set format: names of volume files, the text record that ends
// every volume, and the volume size that follows from a size preset.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace corvelle::engine {

inline constexpr std::int32_t kBlockSize = 8192;
inline constexpr std::int32_t kMaxRecordLength = 64;
// The largest number a record may carry.
inline constexpr std::int64_t kMaxRecordNumber = INT64_MAX;

enum class TMethod { SingleFile, MultiFile };
enum class TSizePreset { Automatic, Size720, Size14, Custom };

// Preset texts of the size list.
inline constexpr std::string_view kSizeAutomatic = "Automatic";
inline constexpr std::string_view kSize720 = "720 KB";
inline constexpr std::string_view kSize14 = "1.4 MB";
inline constexpr std::string_view kSizeCustom = "Custom";

// The method text that selects the single-file method; any other text selects
// the multi-file method.
inline constexpr std::string_view kSingleFileMethod = "Single-File";
inline constexpr std::string_view kMultiFileMethod = "Multi-File";

// A job records the texts the user chose; the job turns them into these once,
// where it starts. "Single-File" (exact) is the single-file method, any other
// text the multi-file method; a size text other than the four presets is none.
TMethod MethodFor(std::string_view methodText);
std::optional<TSizePreset> SizePresetFor(std::string_view sizeText);
// The texts the lists show, for a job filled without the lists.
std::string_view MethodTextOf(TMethod method);
std::string_view SizeTextOf(TSizePreset preset);

// The path of volume `volume`: the number mark goes before the last "." of the
// output path's file name ("_#" and the number for the single-file method, the
// bare number for the multi-file method), or at the end of a name without ".".
std::string VolumeFileName(std::string_view outputPath, std::int64_t volume, TMethod method);

// The record text of one volume, length digits included. `count` is the volume
// count for the single-file method and the file count for the multi-file
// method. A multi-file record given `dataOffset` (where the volume's data
// begins in the source) carries it in field 3, which is empty in earlier
// multi-file sets (they still read): what tells two multi-file sets of one
// file apart, since they carry no count; where it would take the record past
// 64 characters it is left out, so that the name never gives way to it.
// Single-file records never carry it.
// Numbers take as many digits as they need. nullopt when the text would pass
// 64 characters.
std::optional<std::string> ComposeVolumeRecord(TMethod method, std::string_view sourceName,
                                               std::int64_t sourceSize, std::int32_t age,
                                               std::int64_t volume, std::int64_t count,
                                               std::optional<std::int64_t> dataOffset = {});

// VS in bytes for a size preset. A custom count too large for 64 bits gives
// the largest size.
std::int64_t VolumeSizeFor(TMethod method, TSizePreset preset, std::int64_t capacity,
                           std::int64_t customBlocks);

// The custom block count whose volumes are each at most `bytes` long, their
// record included: the largest whole number of data blocks that leaves room
// for the longest record a set can need (kMaxRecordLength), counted as the
// method counts its custom size (a single-file volume holds one block less
// than its count). A single-file volume also takes the source's last,
// shorter block when it fits below the volume size; given the source's size,
// a count whose last volume would then pass `bytes` loses one block.
// nullopt when that is less than two data blocks or more than a block count
// can hold.
std::optional<std::int64_t> CustomBlocksForVolumeBytes(
    std::int64_t bytes, TMethod method, std::optional<std::int64_t> sourceSize = std::nullopt);

// The largest custom block count: the largest whose volume size fits 64 bits.
inline constexpr std::int64_t kLargestCustomBlocks = INT64_MAX / kBlockSize;

// The largest byte count CustomBlocksForVolumeBytes accepts: a block count
// below kLargestCustomBlocks and the longest record.
inline constexpr std::int64_t kLargestVolumeBytes =
    kLargestCustomBlocks * kBlockSize + kMaxRecordLength - 1;

// The smallest byte count CustomBlocksForVolumeBytes accepts: two blocks
// and the longest record.
inline constexpr std::int64_t kSmallestVolumeBytes = 2 * kBlockSize + kMaxRecordLength;

// The source name as a record can carry it: ":" (the field separator) becomes
// "_", and a name longer than `budget` keeps its extension and loses the end of
// its stem. Returns the name unchanged when it fits.
std::string FitSourceName(std::string_view name, std::size_t budget);

// Characters left for the source name in a record whose numbers have at most
// the given digit counts (a sign counts as a digit).
std::size_t SourceNameBudget(TMethod method, std::size_t countDigits, std::size_t sizeDigits,
                             std::size_t volumeDigits, std::size_t ageDigits);

std::size_t DecimalDigits(std::int64_t value);

// A record found at the end of a volume.
struct TVolumeRecord {
  std::int64_t fileSize = 0;  // size of the whole volume file
  std::int32_t length = 0;    // characters of the record, length digits included
  std::string text;           // the record itself
  std::vector<std::string>
      fields;  // fields[0] is field 1 (the type); the length digits are not a field

  std::int64_t DataLength() const { return fileSize - length; }
  // Field n, counted from 1; "" when the record has fewer fields.
  const std::string& Field(std::size_t n) const;
};

enum class TRecordStatus {
  Ok,
  ReadFailed,    // the file could not be read
  NotSplitFile,  // too short, no ":" in the last five bytes, a length of 0, or a
                 // length that points outside the file or past 64 characters
};

struct TRecordRead {
  TRecordStatus status = TRecordStatus::NotSplitFile;
  TVolumeRecord record;
};

// Finds and reads the record at the end of an open volume. Reads only within
// the file and only into its own 64-byte buffer; leaves the file position
// undefined.
TRecordRead ReadVolumeRecord(platform::File& volume);

// What a record's fields say, typed.
struct TRecordFields {
  TMethod method = TMethod::SingleFile;
  // Field 3 as it stands in a single-file record, the planned volume count;
  // empty for a multi-file record, whose field 3 is its data offset.
  std::string countText;
  std::optional<std::int64_t> volumeCount;  // field 3 read strictly; single-file records only
  std::int64_t sourceSize = 0;
  std::int64_t volume = 0;
  std::string sourceName;
  std::int64_t age = -1;  // Strict only; never set by a Shown reading
  // A multi-file record's field 3, where the volume's data begins in the
  // source; none in single-file records and in earlier multi-file sets.
  std::optional<std::int64_t> dataOffset;
};

// Why a record found at the end of a volume holds no volume's fields.
enum class TRecordFault {
  None,
  Type,        // field 1 is neither "s" nor "m"
  Count,       // a single-file record's volume count is no number of at least 0
  Size,        // no source size of at least 0
  Volume,      // no volume number of at least 1
  Name,        // the source name is no plain file name
  Age,         // the age is no number
  PastSource,  // the volume holds more data than the source has
  Offset,      // a multi-file data offset that is no number of at least 0
};

// How closely a record's fields are read.
enum class TFieldReading {
  // As a restore or a check acts on them: every number strict
  // (ParseRecordNumber), the name a plain file name, the data within the
  // source.
  Strict,
  // As a record is shown: the type must still be "s" or "m", but the size
  // and the volume number are their leading digits (LeadingNumber; a fault
  // only past 64 bits), the name and the count as they stand, and the age is
  // not read.
  Shown,
};

struct TParsedRecord {
  TRecordFault fault = TRecordFault::None;
  TRecordFields fields;  // meaningful when there is no fault
  explicit operator bool() const { return fault == TRecordFault::None; }
};

// The one reader of a record's fields; every module that reads a record's
// values goes through it.
TParsedRecord ParseRecordFields(const TVolumeRecord& record,
                                TFieldReading reading = TFieldReading::Strict);

// Strict decimal: digits only, an optional leading "-" before a number other
// than 0, no leading zeros beyond a lone "0", within 64 bits (nothing above
// 9223372036854775807 or below -9223372036854775808).
std::optional<std::int64_t> ParseRecordNumber(std::string_view text);

// Lenient decimal, for showing a record rather than acting on it: the digits
// up to the first character that is not one; 0 without digits. nullopt when
// those digits pass 9223372036854775807, which no true record holds.
std::optional<std::int64_t> LeadingNumber(std::string_view text);

}  // namespace corvelle::engine
