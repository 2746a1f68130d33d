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
  TSplitChecksums(TJobContext& ctx, TMethod method);

  // Once volume 1 is open, before its data. Secure mode keeps an existing list of the
  // output's name (either kind) as it keeps an existing volume: the split is
  // refused (ENoOverwrite). Overwrite mode removes them.
  void ClearOlderLists();
  // The hasher a volume's bytes go through; nullptr when no list is written.
  THasher* Hasher() { return kind_ == TChecksumKind::None ? nullptr : &hasher_; }
  // A volume kept on its disk, with its record.
  void VolumeClosed(const TVolumeWriter& writer);
  // After the last volume: writes the list under a hidden name and gives it
  // its own only when complete. A list that cannot be written is told to the
  // user; the volumes stay complete.
  void WriteList();

 private:
  bool Tell(const std::string& text);

  TJobContext& ctx_;
  TMethod method_;
  TChecksumKind kind_;
  THasher hasher_;
  TChecksumList list_;
  bool complete_ = true;  // every volume kept has its checksum
};

}  // namespace corvelle::engine
