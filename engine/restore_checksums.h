#pragma once
// A restore's check of every volume it reads against the set's checksum
// list. The list is looked for beside the volumes before each one is read:
// on removable media it is on the last disk, so volumes read before it turns
// up keep their checksums until it does. On a fixed disk a list that is not
// beside the first volume read is not coming: until one turns up, volumes
// are not hashed and move inside the system like any copy.
//
// On a fixed disk with the list, where the output shares the volumes'
// extents, each volume is checked before any of its data moves: volumes are
// read ahead and summed on a pool of threads while earlier ones are shared
// into the output, so damage never reaches it and the restore adds no data
// blocks. The same holds for lists whose hash is slower than a copy
// (SHA-256), where the pool keeps the copy's pace. Elsewhere each volume is
// hashed as its bytes are copied: one read serves both, and a damaged
// volume's bytes go no further than the unnamed output, which the failed
// restore discards.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/checksum.h"
#include "engine/checksum_list.h"
#include "engine/job_context.h"
#include "engine/volume_hashing.h"
#include "engine/volume_set.h"

namespace corvelle::engine {

class TRestoreChecksums {
 public:
  // `destination`: the directory the restored file is written in.
  TRestoreChecksums(TJobContext& ctx, TVolumeSetName set, TMethod method, std::string destination);
  // Tells the job whether its volumes were checked, however it ends.
  ~TRestoreChecksums();
  TRestoreChecksums(const TRestoreChecksums&) = delete;
  TRestoreChecksums& operator=(const TRestoreChecksums&) = delete;

  // Before the volume numbered `index` is read: looks for the list while
  // none was found, and checks the volumes read so far once it appears.
  // False when the list is unusable or a volume read earlier does not match
  // (told, result 1110).
  [[nodiscard]] bool BeforeVolume(std::int64_t index);
  // Once the volume numbered `index` is open as `volume` at `path`, before
  // its record is read: where volumes are checked first, false when it does
  // not match the list or the list does not name it (told, result 1110).
  [[nodiscard]] bool CheckFirst(platform::File& volume, const std::string& path,
                                std::int64_t index);
  // Takes the bytes of the volume being read, from its first byte on;
  // nullptr while the volume need not be hashed (or was checked first).
  THasher* Hasher() { return hashing_ && !checkedFirst_ ? &hasher_ : nullptr; }
  // After the volume at `path` was read to its end: false when it does not
  // match the list, or the list does not name it (told, result 1110).
  [[nodiscard]] bool AfterVolume(const std::string& path);
  // Once volume `last` completed the file: false when the list names
  // anything but the volumes read (told, result 1110), by the rule a check
  // of the set applies (ListEntriesNotInSet).
  [[nodiscard]] bool AfterLastVolume(std::int64_t last);
  // For a volume whose record the restore refuses: true when the list names
  // it and its bytes no longer match (told, result 1110), so that the
  // volume's damage is named rather than the record's.
  [[nodiscard]] bool ExplainRefused(const std::string& path);

 private:
  [[nodiscard]] bool Check(const std::string& name, const std::string& hex);
  bool Fail(const std::string& text);
  bool Removable();
  // Opens and queues the listed volumes from `index` on, a pool's width ahead.
  void ReadAhead(std::int64_t index);
  // Asks the disk for the first bytes of the volumes from `index` on that
  // the check will read first.
  void HintFirstReads(std::int64_t index);

  // As many volumes as the check first reads at once, and of each enough to
  // keep a disk busy for the milliseconds the restore takes to get ready.
  static constexpr std::int64_t kHintedVolumes = 3;
  static constexpr std::int64_t kHintedBytes = 8 * 1024 * 1024;

  TJobContext& ctx_;
  TVolumeSetName set_;
  TMethod method_;
  TFoundList list_;
  THasher hasher_;
  // Volumes read before the list was found, with their checksums (none
  // for a volume that was not hashed).
  std::vector<TChecksumEntry> earlier_;
  bool allChecked_ = true;
  // Whether the volume being read is hashed: always once the list is known,
  // before that only on removable media, where the list comes last.
  bool hashing_ = true;
  std::optional<bool> removable_;
  // Where volumes are checked before they are copied: the pool reading
  // ahead, which volume is which of its digests, and the highest queued.
  std::string destination_;
  std::optional<bool> checksFirst_;  // decided at the first volume once the list is known
  std::optional<TVolumeHashing> ahead_;
  std::map<std::int64_t, std::size_t> queued_;
  std::int64_t queuedTo_ = 0;
  bool checkedFirst_ = false;  // the volume being read matched before it moved
};

}  // namespace corvelle::engine
