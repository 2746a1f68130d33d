#pragma once
// The checksum list a split writes beside its last volume, after every
// volume is closed. A split that fails or stops leaves no list: an older
// list of the output's name is removed before the first volume is written,
// since it would contradict the new volumes.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/checksum_list.h"
#include "engine/job_context.h"
#include "engine/volume_hashing.h"

namespace corvelle::engine {

class TVolumeWriter;
struct TVolumeFill;

class TSplitChecksums {
 public:
  explicit TSplitChecksums(TJobContext& ctx);

  // A volume was created. Once volume 1 is open (after its own test, so that
  // secure mode names an existing volume first), older lists of the output's
  // name (either kind) go; secure mode keeps them as it keeps an existing
  // volume, and refuses the split (ENoOverwrite).
  // With SHA-256 the volume in `writer` (when given) is read back as it is
  // written; with `fill`, the volume it fills from the source, and the next
  // one, are summed ahead from the source where it is in the cache.
  void VolumeOpened(std::int64_t volume, TVolumeWriter* writer, const TVolumeFill* fill = nullptr);
  // A volume kept on its disk, with its record: read back and summed while
  // the split goes on.
  void VolumeClosed(TVolumeWriter& writer);
  // The same for a volume opened for reading by the caller (nullptr: it
  // could not be, and the list cannot name it).
  void VolumeKept(const std::string& path, std::unique_ptr<platform::File> file);
  // A volume that is not at hand (on an earlier disk), summed from the bytes
  // of `source` it holds and its record.
  void VolumeFromSource(const std::string& path, platform::File& source, std::int64_t offset,
                        std::int64_t dataLength, std::string record);
  // A resumed split writes the list and the recovery volumes anew: the set's
  // older ones go in either mode.
  void ReplaceOlderLists();
  // A file of the set other than a volume (a recovery volume), complete on
  // its disk: listed after the volumes.
  void FileWritten(const std::string& path);
  // Before the disk may leave: every volume on it is summed. A stop request
  // is seen while it waits.
  void BeforeDiskChange();
  // After the last volume: writes the list under a hidden name and gives it
  // its own only when complete. A list that cannot be written is told to the
  // user; the volumes stay complete.
  void WriteList();

 private:
  void Keep(const std::string& path, TVolumeSum sum);
  bool Tell(const std::string& text);
  void ClearOlderLists();
  // True when `path` names the file being split, through any link.
  bool IsSource(const std::string& path);
  const std::vector<std::string>& Digests();
  // The stretch the volume `fill` starts is summed ahead, queued now unless
  // it was with an earlier volume; the next volumes' stretches are queued too.
  std::shared_ptr<TSummedAhead> SumAhead(const TVolumeFill& fill);
  std::shared_ptr<TSummedAhead> QueueAhead(const TVolumeFill& fill, std::int64_t position);

  TJobContext& ctx_;
  TChecksumKind kind_;
  std::optional<platform::FileIdentity> source_;
  std::vector<std::string> names_;                   // of the volumes kept, in order
  std::vector<std::size_t> indices_;                 // each one's digest in hashing_
  std::optional<std::size_t> growing_;               // the volume being written, read as it grows
  std::deque<std::shared_ptr<TSummedAhead>> ahead_;  // the next volumes' stretches, queued
  bool complete_ = true;                             // every volume kept can be named in a list
  TVolumeHashing hashing_;                           // last: its thread ends before the rest goes
};

}  // namespace corvelle::engine
