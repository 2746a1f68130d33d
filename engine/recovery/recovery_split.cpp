/*
 * Brings the recovery volumes into a split, with two checks for before it begins and one step for
 * after its last data volume. WriteSplitRecovery chooses the route: on a fixed disk the volumes
 * are computed beside the set, while for removable media WriteOnRemovable makes them in a scratch
 * folder and PutOnDisk copies each one out, asking for disks as needed. Worker threads see a stop
 * request as a plain bool, so the job's StopPoint is called again after a pass to end the job on
 * the calling thread. A false return means the user was told and the result code set.
 */
#include "engine/recovery/recovery_split.h"

#include <atomic>
#include <cerrno>
#include <memory>

#include "engine/errors.h"
#include "engine/recovery/recovery_writer.h"
#include "engine/recovery/scratch_folder.h"
#include "engine/split_checksums.h"
#include "engine/split_support.h"
#include "engine/volume_set.h"
#include "platform/paths.h"

namespace corvelle::engine {

// StopPoint reports a stop by throwing, and an exception that left a pass's worker thread would
// end the process; here it becomes true instead. The control keeps a reference to `ctx` and must
// not outlive it.
TPassControl PassControlFor(TJobContext& ctx) {
  TPassControl control;
  control.threads = PassThreadsFor(ctx.Fs());
  control.stopRequested = [&ctx] {
    try {
      ctx.StopPoint();
      return false;
    } catch (const TJobStopped&) {
      return true;
    }
  };
  return control;
}

TPassControl PassControlWithProgress(TJobContext& ctx) {
  TPassControl control = PassControlFor(ctx);
  // Bytes from any thread; a step for every whole block passed.
  auto bytes = std::make_shared<std::atomic<std::int64_t>>(0);
  // fetch_add gives each call its own range of the running total, so the steps add up the same in
  // whatever order threads report. With blocks of 1000 bytes, two counts of 600 give 0 steps, then
  // 1200/1000 - 600/1000 = 1. The counter sits behind a shared pointer so that copies of the
  // control go on counting together.
  control.progress = [&ctx, bytes](std::int64_t count) {
    const std::int64_t before = bytes->fetch_add(count, std::memory_order_relaxed);
    ctx.StepProgress((before + count) / kBlockSize - before / kBlockSize);
  };
  return control;
}

namespace {

// A name already taken leaves by exception and sets no result code here; other failures set the
// code and return false for the caller to pass on.
bool Fail(TJobContext& ctx, const TRecoveryWritten& written) {
  ctx.SetFailure(written.failure);
  if (written.exists) throw ENoOverwrite(kSplitExistsMessage);
  ctx.SetResultCode(kResultSplitFailed);
  return false;
}

void TellCanceled(TJobContext& ctx, const std::string& text) {
  ctx.AskUser(text + "\n\rSplit canceled.", TAskKind::Error);
  ctx.SetResultCode(kResultSplitFailed);
}

// NoRoom makes PutOnDisk ask for another disk; Ended means that the split is over and PutOnDisk
// returns false.
enum class TPut { Written, NoRoom, Ended };

// Writes `input`, a finished recovery volume, to `to` on the disk in the
// drive. A volume that does not fit leaves nothing there: it goes, whole, to
// the next disk.
TPut PutOnce(TJobContext& ctx, const TSplitRecoverySet& set, platform::File& input,
             std::int64_t size, const std::string& to) {
  platform::FileSystem& fs = ctx.Fs();
  const std::optional<platform::FileIdentity> source =
      set.source ? set.source->Identity() : std::nullopt;
  TVolumeWriter writer(fs, to, "");
  const TVolumeOpen opened = writer.Open(ctx, source);
  if (opened == TVolumeOpen::Refused) return TPut::Ended;
  if (opened == TVolumeOpen::NoDisk) return TPut::NoRoom;
  std::vector<char> buffer(1024 * 1024);
  for (std::int64_t done = 0; done < size;) {
    ctx.StopPoint();
    const std::int64_t n = std::min<std::int64_t>(size - done, buffer.size());
    if (input.ReadAt(buffer.data(), n, done) != n) {
      TellCanceled(ctx, "The recovery volume " + to + " cannot be read back.");
      return TPut::Ended;
    }
    // DiskFull decides whether the split goes on: true leads to a request for another disk, false
    // ends it.
    if (!writer.Append(buffer.data(), n)) return writer.DiskFull(ctx) ? TPut::NoRoom : TPut::Ended;
    done += n;
    ctx.StepProgress(n / kBlockSize);
  }
  return writer.Finish(true) ? TPut::Written : TPut::NoRoom;
}

// Puts the recovery volume made at `from` on a disk, asking for another disk
// while the one in the drive has no room for it. False when the split ends
// (told, result set).
bool PutOnDisk(TJobContext& ctx, const TSplitRecoverySet& set, const std::string& from,
               const std::string& to) {
  platform::FileSystem& fs = ctx.Fs();
  const std::unique_ptr<platform::File> input = fs.OpenRead(from);
  // A size of -1 stands for a file that did not open, so one test covers both failures.
  const std::int64_t size = input ? input->Size() : -1;
  if (size < 0) {
    TellCanceled(ctx, "The recovery volume " + to + " cannot be read back.");
    return false;
  }
  for (;;) {
    ctx.StopPoint();
    // A disk whose whole capacity is below the volume's size ends the split, since freeing space
    // on it could not help. A negative capacity counts as unknown and skips this test.
    const std::int64_t capacity = fs.DriveCapacity(to);
    if (capacity >= 0 && capacity < size) {
      TellCanceled(ctx, "The recovery volume " + to + " needs " + std::to_string(size) +
                            " bytes; the disk in the drive holds " + std::to_string(capacity) +
                            ".");
      return false;
    }
    // Free space is looked at first to spare a copy bound to fail. The copy may still run out of
    // room, and then control falls through to the request for a disk, after which the new disk is
    // measured afresh.
    if (fs.DriveFreeBytes(to) >= size) {
      const TPut put = PutOnce(ctx, set, *input, size, to);
      if (put == TPut::Written) return true;
      if (put == TPut::Ended) return false;
    }
    if (!set.anotherDisk()) return false;
  }
}

bool WriteOnRemovable(TJobContext& ctx, TSplitChecksums& checksums, const TSplitRecoverySet& set,
                      TRecoveryWrite request) {
  TRecoveryRecord record;
  record.sourceName = set.sourceName;
  record.sourceSize = set.sourceSize;
  record.age = set.age;
  record.countField = set.countField;
  record.volumeData = set.dataLengths.empty() ? 0 : set.dataLengths.front();
  std::vector<TShardSource> dataParts;
  // Each data part starts where the one before it ended: lengths 100, 100 and 40 give offsets 0,
  // 100 and 200 in the source.
  std::int64_t offset = 0;
  for (const std::int64_t length : set.dataLengths) {
    record.data.push_back({length, {}});
    dataParts.push_back({ctx.Job().InputPath, length, offset, set.source});
    offset += length;
  }
  TRecoveryWritten failed;
  // Laid out here because the number of recovery volumes and the shard length are needed for the
  // progress bar before the pass starts.
  if (!LayOutRecovery(record, request, failed.failure)) return Fail(ctx, failed);
  TScratchFolder folder;
  if (!folder.Make(ScratchBase(), "recovery")) {
    failed.failure = ScratchBase() + ": " + platform::SystemErrorText(errno);
    return Fail(ctx, failed);
  }
  request.folder = folder.Path();
  const std::int64_t count = record.layout.RecoveryVolumes();
  // One bar for the pass: the parity from every data part, then each
  // recovery volume onto its disk.
  ctx.SetProgressMax((record.shardLength * (static_cast<std::int64_t>(dataParts.size()) + count)) /
                     kBlockSize);
  const TRecoveryWritten written =
      WriteRecoveryVolumes(ctx.Fs(), request, record, dataParts, PassControlWithProgress(ctx));
  // Must come before the test of `written.ok`: a stopped pass also returns not ok, and would
  // otherwise be told as a failure.
  ctx.StopPoint();
  if (!written.ok) return Fail(ctx, written);
  // The parity was computed from the source, not from the disks already written, so a source
  // changed since then would give parity that does not match them. Asked after the pass, to cover
  // its reads, and before any recovery volume goes to a disk.
  if (!set.sourceUnchanged()) return false;
  for (std::int64_t j = 1; j <= count; ++j) {
    const std::string path = RecoveryVolumeName(request.outputPath, j);
    if (!PutOnDisk(ctx, set, written.paths[j - 1], path)) return false;
    checksums.FileWritten(path);
  }
  return true;
}

}  // namespace

// Compares file identities rather than names, so a source reached by another path is still
// recognised. A number with no file behind it has no identity and cannot equal `source`, which is
// known to be set here.
bool RecoveryVolumesSpareSource(TJobContext& ctx,
                                const std::optional<platform::FileIdentity>& source) {
  const TSplitJob& job = ctx.Job();
  if (job.Recovery.None() || !source) return true;
  for (const std::int64_t j : RecoveryNumbersIn(ctx.Fs(), job.OutputPath)) {
    const std::string path = RecoveryVolumeName(job.OutputPath, j);
    if (ctx.Fs().Identity(path) != source) continue;
    TellCanceled(ctx, "The recovery volume " + path + " would overwrite the file being split.");
    return false;
  }
  return true;
}

bool RecoveryVolumesFit(TJobContext& ctx, const TSetPlan& plan) {
  const TSplitJob& job = ctx.Job();
  if (job.Recovery.None() || !ctx.Fs().IsRemovable(job.OutputPath)) return true;
  const std::int64_t capacity = ctx.Fs().DriveCapacity(job.OutputPath);
  const std::int64_t full = PlannedData(plan, 0);
  if (capacity < 0 || full <= 0) return true;
  // The record as it will be, but for the checksums' values.
  TRecoveryRecord record;
  record.sourceName = plan.name;
  record.sourceSize = plan.sourceSize;
  record.age = plan.age;
  record.countField = plan.count;
  record.volumeData = full;
  // Rounds up: 250 bytes in volumes of 100 give (250 + 99) / 100 = 3. An empty source still counts
  // as one volume.
  const std::int64_t volumes = std::max<std::int64_t>(1, (plan.sourceSize + full - 1) / full);
  // Only the length of the trailer matters, so 32 zeros stand in for each 128-bit checksum in hex,
  // and each volume is taken as full.
  record.data.assign(static_cast<std::size_t>(std::min(volumes, kMaxRecoveryDataVolumes)),
                     {full, std::string(32, '0')});
  TRecoveryWrite request{
      job.OutputPath, plan.method,    static_cast<std::int64_t>(record.data.size()),
      job.Recovery,   job.SecureMode, {}};
  std::string failure;
  if (!LayOutRecovery(record, request, failure))
    return true;  // told at the end, as on a fixed disk
  // Possible only now, as the layout tells how many parity checksums the record carries.
  record.parityHex.assign(static_cast<std::size_t>(record.layout.RecoveryVolumes()),
                          std::string(32, '0'));
  const auto size = full + static_cast<std::int64_t>(ComposeRecoveryTrailer(record).size());
  if (size <= capacity) return true;
  TellCanceled(ctx, "A recovery volume of this set needs " + std::to_string(size) +
                        " bytes; a disk in this drive holds " + std::to_string(capacity) +
                        ".\n\rSplit it without recovery volumes, or onto larger disks.");
  return false;
}

bool WriteSplitRecovery(TJobContext& ctx, TSplitChecksums& checksums,
                        const TSplitRecoverySet& set) {
  const TSplitJob& job = ctx.Job();
  if (job.Recovery.None()) return true;
  const auto dataVolumes = static_cast<std::int64_t>(set.dataLengths.size());
  TRecoveryWrite request{job.OutputPath, set.method, dataVolumes, job.Recovery, job.SecureMode, {}};
  if (ctx.Fs().IsRemovable(job.OutputPath))
    return WriteOnRemovable(ctx, checksums, set, std::move(request));
  // Shorter volumes are worked through as if zero-filled to the longest, so the bar counts them at
  // that length: 100, 100 and 40 make 300, not 240.
  std::int64_t shards = 0;
  for (const std::int64_t length : set.dataLengths) shards = std::max(shards, length);
  ctx.SetProgressMax(shards * dataVolumes / kBlockSize);
  const TRecoveryWritten written =
      WriteRecoveryVolumes(ctx.Fs(), request, PassControlWithProgress(ctx));
  ctx.StopPoint();
  if (!written.ok) return Fail(ctx, written);
  for (const std::string& path : written.paths) checksums.FileWritten(path);
  return true;
}

}  // namespace corvelle::engine
