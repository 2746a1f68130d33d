/*
 * Recreates chosen volumes of a set from the shards a scan found good. RebuildVolumes opens every
 * target first, computes the contents group by group, appends each volume's record, closes the
 * files and then hashes them again by path. TTargetFiles makes the result all or nothing: any
 * early return deletes every target created so far. Entry t of the targets, the open files, the
 * parts and the hashes belongs to the same volume throughout, so these lists must keep one order.
 */
#include "engine/recovery/recovery_rebuild.h"

#include <memory>

#include "platform/paths.h"

namespace corvelle::engine {
namespace {

// Removes the targets unless the rebuild completed.
struct TTargetFiles {
  platform::FileSystem& fs;
  std::vector<std::string> paths;
  std::vector<std::unique_ptr<platform::File>> files;
  bool keep = false;
  // Files are closed before removal because some systems refuse to delete an open file. A path is
  // listed only once its file was created, so a failed creation removes nothing at that path.
  ~TTargetFiles() {
    for (auto& file : files)
      if (file) file->Close();
    if (!keep)
      for (const std::string& path : paths) fs.Remove(path);
  }
};

}  // namespace

TRebuildResult RebuildVolumes(platform::FileSystem& fs, const TRecoveryScan& scan,
                              const std::vector<TRebuildTarget>& targets,
                              const TPassControl& control) {
  TRebuildResult result;
  const TRecoveryRecord& record = scan.record;
  const TRecoveryLayout& layout = record.layout;
  if (!scan.Rebuildable()) {
    result.failure = RecoveryCountText(scan) + ": too few to rebuild the set";
    return result;
  }
  TTargetFiles files{fs, {}, {}};
  for (const TRebuildTarget& target : targets) {
    platform::CreatedFile created = fs.CreateOutput(target.path, platform::CreateMode::Replace, {});
    if (created.status != platform::CreateStatus::Created) {
      result.failure = target.path + ": " + platform::SystemErrorText(created.error);
      return result;
    }
    files.paths.push_back(target.path);
    files.files.push_back(std::move(created.file));
  }

  for (std::int64_t g = 0; g < layout.groups; ++g) {
    const auto k = layout.DataInGroup(g);
    std::vector<int> present;
    // Indexed by shard number as TErasureCode counts them: data rows from 0, parity from k. With
    // 300 data volumes in 2 groups of 3 recovery volumes, group 1 has volumes 2, 4 to 300 in rows
    // 0 to 149 and recovery volumes 2, 4, 6 in rows 150 to 152.
    std::vector<TShardSource> byRow(static_cast<std::size_t>(k + layout.perGroup));
    for (std::int64_t v = g + 1; v <= layout.dataVolumes; v += layout.groups) {
      const auto row = layout.RowOfData(v);
      // Each data source keeps its own length, which may be shorter than the shard. Bad volumes
      // get an entry too, but stay out of `present`, so the rebuilder never selects them.
      byRow[row] = {scan.data[v - 1].path, record.data[v - 1].dataLength};
      if (scan.data[v - 1].state == TShardState::Good) present.push_back(static_cast<int>(row));
    }
    for (std::int64_t j = g + 1; j <= layout.RecoveryVolumes(); j += layout.groups) {
      const auto row = k + layout.RowOfRecovery(j);
      byRow[row] = {scan.recovery[j - 1].path, record.shardLength};
      if (scan.recovery[j - 1].state == TShardState::Good) present.push_back(static_cast<int>(row));
    }
    std::vector<int> wanted;
    std::vector<TShardTarget> outputs;
    for (std::size_t t = 0; t < targets.size(); ++t) {
      const TRebuildTarget& target = targets[t];
      const bool here = target.recovery ? layout.GroupOfRecovery(target.number) == g
                                        : layout.GroupOfData(target.number) == g;
      if (!here) continue;
      // `wanted` and `outputs` grow together, so the transform's nth target is written to the nth
      // output.
      wanted.push_back(static_cast<int>(target.recovery ? k + layout.RowOfRecovery(target.number)
                                                        : layout.RowOfData(target.number)));
      outputs.push_back({files.files[t].get(), target.recovery
                                                   ? record.shardLength
                                                   : record.data[target.number - 1].dataLength});
    }
    if (wanted.empty()) continue;
    const TErasureCode code(static_cast<int>(k), static_cast<int>(layout.perGroup));
    const auto rebuilder = code.Rebuilder(present, wanted);
    if (!rebuilder) {
      result.failure = RecoveryCountText(scan) + ": too few to rebuild the set";
      return result;
    }
    std::vector<TShardSource> sources;
    // The rebuilder sorts its sources and uses just k of them, so they are looked up by row, not
    // taken in the order of `present`.
    for (const int row : rebuilder->Sources()) sources.push_back(byRow[row]);
    if (!RunShardPass(fs, *rebuilder, sources, outputs, record.shardLength, control,
                      result.failure))
      return result;
  }

  // Each rebuilt volume ends with its record, and its bytes must give the
  // recorded checksum before anything counts it as rebuilt.
  std::vector<TShardSource> parts;
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const TRebuildTarget& target = targets[t];
    std::string trailer;
    std::int64_t length = 0;
    if (target.recovery) {
      // Recovery volumes of one set differ in their record only by index, so a copy with the new
      // number is enough.
      TRecoveryRecord own = record;
      own.index = target.number;
      trailer = ComposeRecoveryTrailer(own);
      length = record.shardLength;
    } else {
      trailer = record.DataRecordOf(target.number).value_or("");
      length = record.data[target.number - 1].dataLength;
    }
    // Closing here lets a late write error surface and finishes the file before it is read back by
    // path below.
    if (trailer.empty() || !WriteAt(*files.files[t], length, trailer) || !files.files[t]->Close()) {
      result.failure = target.path + ": cannot be written; the disk may be full";
      return result;
    }
    parts.push_back({target.path, length});
  }
  // The lengths leave out the trailer, since the recorded checksums cover just the data or parity
  // bytes.
  const std::vector<std::string> hex = HashShards(fs, parts, control);
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const TRebuildTarget& target = targets[t];
    const std::string& want =
        target.recovery ? record.parityHex[target.number - 1] : record.data[target.number - 1].hex;
    // One mismatch fails the whole rebuild, and the targets that did match are removed with it.
    if (hex[t] != want) {
      result.failure =
          platform::FileNamePart(target.recovery ? scan.recovery[target.number - 1].path
                                                 : scan.data[target.number - 1].path) +
          ": the rebuilt volume fails its checksum in the recovery record";
      return result;
    }
  }
  // Reached only after every target has matched; from here the destructor leaves the files in
  // place.
  files.keep = true;
  result.ok = true;
  return result;
}

}  // namespace corvelle::engine
