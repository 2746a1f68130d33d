#pragma once
// The checksum list a split writes beside its last volume, after every
// volume is closed. A split that fails or stops leaves no list: an older
// list of the output's name is removed before the first volume is written,
// since it would contradict the new volumes.
#include <string>
#include <vector>

#include "engine/checksum.h"
#include "engine/checksum_list.h"
#include "engine/job_context.h"

namespace corvelle::engine {

class TVolumeWriter;

class TSplitChecksums {
 public:
  explicit TSplitChecksums(TJobContext& ctx);

  // A volume was created: its bytes go through the hasher. Once volume 1 is
  // open (after its own test, so that secure mode names an existing volume
  // first), older lists of the output's name (either kind) go; secure mode
  // keeps them as it keeps an existing volume, and refuses the split
  // (ENoOverwrite).
  void VolumeOpened(TVolumeWriter& writer, std::int32_t volume);
  // A volume kept on its disk, with its record.
  void VolumeClosed(const TVolumeWriter& writer);
  // After the last volume: writes the list under a hidden name and gives it
  // its own only when complete. A list that cannot be written is told to the
  // user; the volumes stay complete.
  void WriteList();

 private:
  bool Tell(const std::string& text);
  void ClearOlderLists();
  THasher* Hasher() { return kind_ == TChecksumKind::None ? nullptr : &hasher_; }

  TJobContext& ctx_;
  TChecksumKind kind_;
  THasher hasher_;
  TChecksumList list_;
  bool complete_ = true;  // every volume kept has its checksum
};

}  // namespace corvelle::engine
