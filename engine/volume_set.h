#pragma once
// Finding the other volumes of a set from the one the user picked.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/volume_format.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/translation.h"

namespace corvelle::engine {

struct TVolumeSetName {
  TVolumeSetName() = default;
  TVolumeSetName(std::string stem, std::string extension)
      : stem(std::move(stem)), extension(std::move(extension)) {}

  std::string stem;       // directory and name up to the volume number
  std::string extension;  // the picked file's extension, "" when it has none

  // Volumes read from elsewhere than their names: rebuilt copies of
  // volumes that were lost or damaged.
  std::map<std::int64_t, std::string> replaced;

  std::string PathOf(std::int64_t volume) const {
    if (const auto found = replaced.find(volume); found != replaced.end()) return found->second;
    return stem + std::to_string(volume) + extension;
  }
  // True when the path has the form of a volume name of this set, whether
  // such a volume exists or not: in the set's directory, the stem's name, a
  // number and the extension.
  bool HasVolumeForm(platform::FileSystem& fs, const std::string& path) const;
};

// The number a file name of the set's form carries: the stem's name, a
// number of at least 1 without leading zeros, the extension.
std::optional<std::int64_t> VolumeNumberOfName(const TVolumeSetName& set, const std::string& name);

// The stem is the picked path less its extension and less the picked
// volume's own number, read from its record, so that volume 10 and later
// name the set as well as volume 1. When the picked file is missing, its
// trailing digits count as the number.
// Throws ENotSplitFile when the picked file exists but holds no valid
// record, and EUnHandled when it exists but cannot be read.
TVolumeSetName LocateVolumeSet(platform::FileSystem& fs, const std::string& pickedPath);

// Why a volume with these fields and `dataLength` bytes of data cannot come
// after `before` bytes of the source (none: not known) in the set its record
// plans: a multi-file data offset elsewhere, or more data than a volume of
// the planned single-file count holds. "" when nothing says so.
std::string PlanMismatch(const TRecordFields& fields, std::int64_t dataLength,
                         std::optional<std::int64_t> before);

// True when a volume with these fields and this much data can stand at
// `index` of the set whose volume 1 gave `first` (none while volume 1 is
// read), after `restored` bytes: it carries that number, names the same
// source, size, age and planned count, its data does not pass the end of the
// source, and PlanMismatch finds nothing.
bool BelongsAt(const TRecordFields& fields, std::int64_t dataLength, std::int64_t index,
               const std::optional<TRecordFields>& first, std::int64_t restored);

inline constexpr const char* kNotSplitFileMessage = "Specified file is not a split file";
inline constexpr const char* kUnhandledMessage = "Unhandled system level error";
inline constexpr const char* kSplitExistsMessage =
    "Error - File exists in destination path and mode is secure";
inline constexpr const char* kRestoreExistsMessage = "Overwrite not allowed.";
// A question for a volume of the set, with a last line that names the
// volume's file (the question's own words name only its number, or nothing).
inline std::string AskingFor(std::string_view question, std::string_view volumePath) {
  return std::string(question) + "\n\r" + platform::Translate("Volume file:") + " " +
         platform::FileNamePart(volumePath);
}

// Asked by the multi-file split and restore alike when a volume ends.
inline constexpr const char* kMultiFileEndOfVolumeQuestion =
    "Reached the end of volume.\n\rPlease insert next and click OK\n\rto continue or cancel to "
    "exit.";

}  // namespace corvelle::engine
