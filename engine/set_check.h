#pragma once
// Checks a volume set without restoring it: which volumes are present,
// missing or foreign, whether their data adds up to the source, and, with a
// checksum list beside them, whether every volume still has its bytes.
// Writes nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/checksum_list.h"
#include "engine/volume_format.h"
#include "platform/files.h"

namespace corvelle::engine {

enum class TSetCheckStatus {
  Ok,
  NoSuchVolume,  // the picked path names no file
  NotSplitFile,  // the picked file holds no valid volume record
  Unreadable,    // the picked file cannot be read
};

enum class TSeenState {
  Present,  // a volume of the set, in its place
  Foreign,  // a file with a volume's name that a restore would refuse there
  Extra,    // a volume of the set past its end, which a restore never reads
};

enum class THashState { NotChecked, Match, Mismatch, Unlisted, Unreadable };

// A file found under one of the set's volume names.
struct TSeenVolume {
  std::int64_t number = 0;
  std::string fileName;
  TSeenState state = TSeenState::Present;
  std::string reason;            // why a volume is foreign
  std::int64_t dataLength = -1;  // -1 when the file holds no valid record
  THashState hash = THashState::NotChecked;
};

// Volume numbers not found; `last` is open when the end of the set is unknown.
struct TMissingRange {
  std::int64_t first = 0;
  std::optional<std::int64_t> last;
};

struct TSetCheckOptions {
  // Read every volume to its end even without a checksum list, so that an
  // unreadable disk shows. With a list, every volume is hashed anyway.
  bool readData = false;
  // A stop asked for ends the check at the volume being read; the result
  // says so (`stopped`) and holds what was found until then.
  std::stop_token stop;
  // Told each time a volume has been read to its end: how many of how many
  // are to be read. Called on the checking thread.
  std::function<void(std::size_t read, std::size_t total)> onVolumeRead;
};

struct TSetCheck {
  TSetCheckStatus status = TSetCheckStatus::Ok;

  // What the set's records say (volume 1's when it is readable, else the
  // picked volume's).
  TMethod method = TMethod::SingleFile;
  std::string sourceName;
  std::int64_t sourceSize = 0;
  std::int64_t age = -1;
  std::optional<std::int64_t> plannedCount;  // single-file sets only

  std::vector<TSeenVolume> volumes;  // by number
  std::vector<TMissingRange> missing;
  std::int64_t dataTotal = 0;  // data of the volumes in place
  bool lengthsAddUp = false;   // no gap, and the data totals the source size

  std::string listName;  // "" when no list is beside the volumes
  TListStatus listStatus = TListStatus::Absent;
  TChecksumKind listKind = TChecksumKind::None;
  bool hashesChecked = false;  // every volume in place was hashed against the list
  bool dataRead = false;       // every volume in place was read to its end
  bool stopped = false;        // a stop ended the check before it was done

  // Each names the file it is about. Problems stop a restore; notices do not.
  std::vector<std::string> problems;
  std::vector<std::string> notices;

  bool Restorable() const { return status == TSetCheckStatus::Ok && problems.empty() && !stopped; }
};

TSetCheck CheckVolumeSet(platform::FileSystem& fs, const std::string& pickedPath,
                         const TSetCheckOptions& options = {});

}  // namespace corvelle::engine
