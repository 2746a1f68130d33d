#pragma once
// Recovery volumes: how many a set gets and how they are grouped, their
// names, and the record that makes each one describe itself.
//
// A recovery volume holds the parity of a systematic Reed-Solomon code over
// the data parts of the set's data volumes (each padded with zeros to the
// longest), then its record as "key=value" lines, then a fixed footer giving
// the record's length and checksum. Readers that know only data volumes find
// no volume record at its end and leave it alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/recovery/recovery_amount.h"
#include "engine/volume_format.h"
#include "engine/volume_set.h"
#include "platform/files.h"

namespace corvelle::engine {

// One code word of GF(2^8) has at most this many shards (data and parity).
inline constexpr std::int64_t kMaxShardsPerGroup = 255;
// Bounds that keep a record small and its reading bounded.
inline constexpr std::int64_t kMaxRecoveryDataVolumes = 100000;
inline constexpr std::int64_t kMaxRecoveryVolumes = 10000;
inline constexpr std::int64_t kMaxRecoveryRecordBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kRecoveryFooterLength = 69;

// "2", "10%"; nullopt for anything else (at most 10000, or 1000%).
std::optional<TRecoveryAmount> ParseRecoveryAmount(std::string_view text);
std::string RecoveryAmountText(const TRecoveryAmount& amount);

// The group rule. A code word has at most 255 shards, so a set with more
// data and recovery volumes than that is dealt into G interleaved groups:
// data volume i belongs to group (i - 1) mod G, recovery volume j to group
// (j - 1) mod G. G is the smallest count for which every group holds at most
// 255 shards; each group gets the same number of recovery volumes, so the
// count asked for is rounded up to a multiple of G. A set survives any
// PerGroup() lost or damaged volumes, and up to PerGroup() in each group.
struct TRecoveryLayout {
  std::int64_t dataVolumes = 0;
  std::int64_t groups = 1;
  std::int64_t perGroup = 0;  // recovery volumes in each group

  std::int64_t RecoveryVolumes() const { return groups * perGroup; }
  std::int64_t GroupOfData(std::int64_t volume) const { return (volume - 1) % groups; }
  std::int64_t GroupOfRecovery(std::int64_t index) const { return (index - 1) % groups; }
  // Position inside its group, from 0: data volumes first, then recovery.
  std::int64_t RowOfData(std::int64_t volume) const { return (volume - 1) / groups; }
  std::int64_t RowOfRecovery(std::int64_t index) const { return (index - 1) / groups; }
  std::int64_t DataInGroup(std::int64_t group) const {
    return (dataVolumes - group + groups - 1) / groups;
  }
  bool operator==(const TRecoveryLayout&) const = default;
};
// nullopt when the count cannot be laid out (no data volumes, more than the
// bounds above, or so many recovery volumes that a group would hold none of
// the data).
std::optional<TRecoveryLayout> RecoveryLayoutFor(std::int64_t dataVolumes, std::int64_t wanted);

// The name of recovery volume `index` of the set written to `outputPath`:
// "_#R<index>-rec" before the extension ("REPORT.vol" gives
// "REPORT_#R1-rec.vol"). It never ends in digits before the extension, so it
// is never a data volume's name, and it sorts after the set's data volumes.
std::string RecoveryVolumeName(std::string_view outputPath, std::int64_t index);
// The output path and index a recovery volume's path was made from; nullopt
// when the name does not have that form.
struct TRecoveryName {
  std::string outputPath;
  std::int64_t index = 0;
};
std::optional<TRecoveryName> ParseRecoveryVolumeName(std::string_view path);
// True when `name` (a file name in the set's folder) has the form of one of
// the set's recovery volumes, which its checksum list names too.
bool IsRecoveryNameOf(const TVolumeSetName& set, std::string_view name);
// The output path a set's name was made from.
std::string OutputPathOf(const TVolumeSetName& set);

// A data volume as the recovery record knows it.
struct TRecoveredVolume {
  std::int64_t dataLength = 0;
  std::string hex;  // XXH3-128 of its data part
};

struct TRecoveryRecord {
  // The set, as its data volumes' records name it.
  TMethod method = TMethod::SingleFile;
  std::string sourceName;
  std::int64_t sourceSize = 0;
  std::int32_t age = -1;
  std::int64_t countField = 0;  // the data records' count (planned volumes, or files)
  std::int64_t volumeData = 0;  // the data size of a full volume (volume 1's)
  // This volume and the code.
  std::int64_t index = 1;  // from 1
  TRecoveryLayout layout;
  std::int64_t shardLength = 0;        // parity bytes, the longest data part
  std::vector<std::string> parityHex;  // XXH3-128 of each recovery volume's parity
  std::vector<TRecoveredVolume> data;  // one per data volume, in order

  // True when both records describe the same set and code (all but the index).
  bool SameSet(const TRecoveryRecord& other) const;
  // The record text of data volume `volume`, as the split wrote it.
  std::optional<std::string> DataRecordOf(std::int64_t volume) const;
  std::int64_t DataOffsetOf(std::int64_t volume) const;  // in the source
};

// The record's text and footer, which follow the parity.
std::string ComposeRecoveryTrailer(const TRecoveryRecord& record);

enum class TRecoveryReadStatus {
  Ok,
  NotRecovery,  // no recovery footer: some other file
  Damaged,      // a footer, but the record is cut, fails its checksum or does not parse
  ReadFailed,
};
struct TRecoveryRead {
  TRecoveryReadStatus status = TRecoveryReadStatus::NotRecovery;
  TRecoveryRecord record;
  std::string problem;  // for Damaged
};
// Reads and checks the record at the end of an open file. Every length is
// checked against the file and the bounds above before anything is read.
TRecoveryRead ReadRecoveryRecord(platform::File& file);
// Parses record text strictly (exposed for the fuzz target).
std::optional<TRecoveryRecord> ParseRecoveryRecord(std::string_view text, std::string* problem);

}  // namespace corvelle::engine
