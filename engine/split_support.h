#pragma once
// Pieces the two split methods share.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/job_context.h"
#include "engine/run_copier.h"
#include "engine/volume_format.h"
#include "platform/files.h"

namespace corvelle::engine {

struct TSplitSource {
  std::int64_t size = 0;
  std::int32_t age = -1;
};

// Takes the source's age and size from its directory entry. A source that
// cannot be read sets result 1010. nullopt when the split cannot go on.
[[nodiscard]] std::optional<TSplitSource> PrepareSplitSource(TJobContext& ctx);

// The size text must name one of the four presets; tells the user and sets
// result 1010 when it does not.
[[nodiscard]] bool CheckSizePreset(TJobContext& ctx, std::optional<TSizePreset> preset);

// A volume must have room for more than one block; tells the user and sets
// result 1010 when it has not.
[[nodiscard]] bool CheckVolumeSize(TJobContext& ctx, std::int64_t volumeSize, TSizePreset preset,
                                   std::int64_t capacity);

// The largest number a volume of a set of `size` bytes can carry, however
// early its disks fill: every volume holds a block at the least, and a last
// one may hold the record alone.
std::int64_t LargestVolumeNumber(std::int64_t size);

// The source name as the records will carry it. A name that must be changed
// to fit is shown to the user, who may stop (nullopt, result unchanged).
[[nodiscard]] std::optional<std::string> RecordableSourceName(TJobContext& ctx, std::size_t budget);

// How opening a volume went.
enum class [[nodiscard]] TVolumeOpen{
    Opened,
    NoDisk,   // the disk is full or gone: ask for another and try the same number
    Refused,  // told to the user, result 1010: the split ends
};

// Writes one volume: data blocks, then the record. A volume that is not
// finished (a failure on the way) is removed when the writer goes away, so
// that every volume left on a disk carries its record.
class TGrowingVolume;

class TVolumeWriter {
 public:
  TVolumeWriter(platform::FileSystem& fs, std::string path, std::string record);
  ~TVolumeWriter();
  TVolumeWriter(const TVolumeWriter&) = delete;
  TVolumeWriter& operator=(const TVolumeWriter&) = delete;

  // Creates the volume file, locked while it is written: in secure mode only
  // under a name that nothing has (throws ENoOverwrite otherwise), in
  // overwrite mode over a file or a link of that name, never through the
  // link. A volume that would be the source, one another job is writing, or
  // one the system refuses for a reason other than a full or missing disk is
  // told to the user with result 1010.
  TVolumeOpen Open(TJobContext& ctx, const std::optional<platform::FileIdentity>& source);
  // Appends bytes already read (a stream's): true when all were stored. Bytes
  // of a partly stored block do not count as data and are cut off by Finish.
  bool Append(const char* data, std::int64_t count);
  // After a failed Append or AppendRun: true when the disk is full (the block goes to the
  // next disk); otherwise the failure is told to the user, with result 1010.
  [[nodiscard]] bool DiskFull(TJobContext& ctx);
  // True when the last write failed at the filesystem's largest file (EFBIG).
  bool AtLargestFile() const;
  // Appends `count` bytes of `source` from `sourceOffset`, sharing its
  // extents where `shared` (TRunCopier::Shares). Of a run the disk took only
  // in part, the whole blocks it holds count as data, and the rest is cut off
  // by Finish, as for a single block.
  TRunResult AppendRun(TRunCopier& copier, platform::File& source, std::int64_t sourceOffset,
                       std::int64_t count, bool shared);
  std::int64_t DataLength() const { return dataLength_; }
  const std::string& Path() const { return path_; }
  const std::string& Record() const { return record_; }
  // The source every data byte came from in one stretch through AppendRun,
  // from RunSourceOffset on, and its stamp before the first run; nullptr when
  // the data came otherwise.
  platform::File* RunSource() const { return runSource_; }
  std::int64_t RunSourceOffset() const { return runSourceOffset_; }
  const std::optional<platform::FileStamp>& RunSourceStamp() const { return runSourceStamp_; }
  // The system's error number of the open volume's last failed call.
  int LastError() const { return file_ ? file_->LastError() : 0; }
  // The file Open created.
  const std::optional<platform::FileIdentity>& Identity() const { return identity_; }
  // Tells `growing` what the volume stores as it is written, and how it ends.
  void Follow(std::shared_ptr<TGrowingVolume> growing) { growing_ = std::move(growing); }
  // After a Finish that kept the volume: the volume opened again for
  // reading; nullptr when it cannot be, or when its name no longer leads to
  // the file this writer wrote.
  std::unique_ptr<platform::File> OpenForReading();
  // The volume's lock, kept after the volume is closed.
  std::unique_ptr<platform::LockHold> HoldLock() { return file_ ? file_->HoldLock() : nullptr; }
  // Ends the volume with its record. While the record does not fit, the data
  // is cut back block by block (DataLength shrinks accordingly). Returns false,
  // and removes the file, when not even the record fits, or when the volume
  // holds no data (from the start or once cut back) and `keepWithoutData` is
  // false.
  bool Finish(bool keepWithoutData = true);

 private:
  bool WriteRecord();
  void Discard();

  platform::FileSystem& fs_;
  std::string path_;
  std::string record_;
  std::unique_ptr<platform::File> file_;
  std::int64_t dataLength_ = 0;
  std::optional<platform::FileIdentity> identity_;  // of the file Open created
  platform::File* runSource_ = nullptr;
  std::int64_t runSourceOffset_ = 0;
  std::optional<platform::FileStamp> runSourceStamp_;
  bool otherData_ = false;  // bytes through Append, or no one stretch of one source
  std::shared_ptr<TGrowingVolume> growing_;
  std::int64_t told_ = 0;  // the most growing_ was told
  void Tell();
};

// True for the errors a disk change can mend: no room, no quota left, or the
// medium (or the directory on it) gone.
bool IsDiskError(int error);

// The source as it was when the split opened it. A set is cut from one
// version of the file: when its size, last-write time or inode change time
// moved, the split is told "changed while it was being split" (result 1010)
// and CheckUnchanged returns false.
class TSourceWatch {
 public:
  TSourceWatch(platform::File& source, std::string path)
      : source_(source), path_(std::move(path)), start_(source.Stamp()) {}
  [[nodiscard]] bool CheckUnchanged(TJobContext& ctx);

 private:
  platform::File& source_;
  std::string path_;
  std::optional<platform::FileStamp> start_;
};

class TSplitChecksums;

// Asks the confirmation that lets the user exchange the destination disk,
// after the checksums of its volumes are taken and what the job put on it is
// written out: whatever the device, the disk may leave once the user
// answers. When the write fails the user is told, the result is 1010 and the
// answer is Cancel.
[[nodiscard]] TAnswer AskForAnotherDisk(TJobContext& ctx, TSplitChecksums& checksums,
                                        const char* question);

// At the end of a split, however it ended: on removable media, writes out
// what the job put on the destination. A failure is told and fails a job that
// had not failed already (result 1010).
void FlushRemovableDestination(TJobContext& ctx);

// How a volume's block loop ended.
// FileLimit: a write failed because the volume would pass the largest file
// of the destination's filesystem; the disk itself may have room left.
enum class TVolumeEnding { Full, WriteFailed, SourceEnd, FileLimit };

// Where a split stands: the number of the next volume and the source offset
// of its data.
struct TSplitCursor {
  std::int64_t volume = 1;
  std::int64_t position = 0;
};

// Where a split goes once a volume has ended.
enum class [[nodiscard]] TVolumeEnd{
    Stop,      // the split ends here: told, result set
    SameDisk,  // the next volume goes to the same disk
    NextDisk,  // blocks meant for this volume move on: ask for another disk
};

// Ends the volume `writer` holds once its block loop stopped, the same way for
// both methods: a failed write at the filesystem's largest file ends the file,
// not the disk (the next volume goes to the same disk); a full disk is
// confirmed; a source that changed meanwhile closes nothing. Then the volume
// is closed with its record, counted, handed to the checksums when kept, and
// `at` moves past it. A volume whose write failed, or whose record needed room
// the disk did not have, sends what it could not take to the next disk.
TVolumeEnd EndVolume(TJobContext& ctx, TVolumeWriter& writer, TVolumeEnding ending,
                     TSourceWatch& watch, TSplitChecksums& checksums, TSplitCursor& at);

}  // namespace corvelle::engine
