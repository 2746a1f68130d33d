#pragma once
// Disks a restore from removable media went on without. The question for a
// missing disk may be answered Skip: the restore leaves room for the volume
// in the restored file and reads on. Once the last data volume is in, it
// asks for the disks of the recovery volumes, copies as many as the skipped
// volumes take to a scratch folder on a fixed disk, and rebuilds the skipped
// data in place from the data already restored and those copies. Every data
// part of the file, read or rebuilt, is checked against the recovery record
// before the file is complete.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/job_context.h"
#include "engine/recovery/recovery_format.h"
#include "engine/recovery/scratch_folder.h"
#include "engine/restore_support.h"
#include "engine/volume_set.h"

namespace corvelle::engine {

// Asked for each recovery volume not in the drive; the set's record known,
// one may be skipped too.
inline constexpr const char* kRecoveryDiskQuestion =
    "The skipped volumes are rebuilt from the recovery volumes.\n\rPlease insert the disk with "
    "the next recovery volume\n\rand click on OK to continue or Cancel to stop.";
inline constexpr const char* kRecoveryDiskOrSkipQuestion =
    "The skipped volumes are rebuilt from the recovery volumes.\n\rPlease insert the disk with "
    "the next recovery volume\n\rand click on OK to continue, Skip this disk to go on without "
    "it or Cancel to stop.";

// Where a volume's data go; `guessed` when that rests on a skipped volume
// before it taken to have held a full volume's data.
struct TPlace {
  std::int64_t position = 0;
  bool guessed = false;
};

class TSkippedVolumes {
 public:
  TSkippedVolumes(TJobContext& ctx, TVolumeSetName set);

  // A restore from removable media to a file may skip disks.
  bool Allowed() const { return allowed_; }
  bool Any() const { return !skipped_.empty(); }
  void Skip(std::int64_t volume);
  // Where the data of the next volume read, of `dataLength` bytes (and at
  // the source offset `dataOffset` where its record gives one), go in the
  // file when `restored` bytes were placed before the volumes skipped since.
  TPlace PlaceOf(std::int64_t restored, std::int64_t dataLength,
                 std::optional<std::int64_t> dataOffset) const;
  // Volume `volume` was read to `place`.
  void Placed(std::int64_t volume, const TPlace& place, std::int64_t dataLength);
  // Tells that a volume skipped held less than a full one's data, so that
  // the volumes after it cannot be placed; result 1110. False.
  bool TellMisplaced();
  // True when the volumes skipped since the last one read take the file to
  // `sourceSize`, so that none is left to ask for.
  bool ReachEnd(std::int64_t restored, std::int64_t sourceSize) const;
  // Rebuilds the skipped volumes into `output`: false when it cannot (told,
  // result 1110), and then nothing takes the restored name.
  [[nodiscard]] bool Rebuild(TRestoreOutput& output, const TRecordFields& first);

 private:
  // Copies recovery volume `j` from the disk in the drive when it is a good
  // one of the set; `problem` says what is wrong with one that is not.
  enum class TTake { Taken, Missing, Bad, Failed /* told, result set */ };
  TTake Take(std::int64_t j, const TRecordFields& first, std::string& problem);
  bool ReadRecoveryDisks(const TRecordFields& first);
  bool Enough() const;
  bool Fail(const std::string& text);

  TJobContext& ctx_;
  TVolumeSetName set_;
  bool allowed_ = false;
  std::vector<std::int64_t> skipped_;
  std::int64_t pending_ = 0;  // skipped since the last volume read
  std::int64_t largest_ = 0;  // the most data a volume read held
  bool guessed_ = false;      // a volume was placed on the guess
  struct TPlaced {
    std::int64_t position, length;
  };
  std::map<std::int64_t, TPlaced> placed_;  // the volumes read, by number
  std::optional<TRecoveryRecord> record_;
  std::map<std::int64_t, std::string> copies_;  // recovery volumes copied, by index
  TScratchFolder folder_;
};

}  // namespace corvelle::engine
