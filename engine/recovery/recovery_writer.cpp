/*
 * Builds a set's recovery volumes: parity first, then a trailer holding the checksums of all data
 * and parity parts. The set's record comes either from the caller or from the data volumes read
 * back, and LayOutRecovery completes it. The volumes grow under temporary names or in the caller's
 * folder; beside the set, they take their final names only when all are complete. The last two
 * functions find recovery volumes already present under an output name and clear them or report
 * one in the way.
 */
#include "engine/recovery/recovery_writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <future>
#include <memory>

#include "engine/volume_format.h"
#include "engine/volume_set.h"
#include "platform/paths.h"

namespace corvelle::engine {
namespace {

// Kept in the directory of the final name, so that the closing move stays within one directory.
std::string TemporaryFor(const std::string& path) {
  return platform::DirectoryPrefix(path) + "." + platform::FileNamePart(path) + ".corvelle-part";
}

// Removes the temporaries that did not take their names.
struct TTemporaries {
  // Entry j - 1 of both lists belongs to recovery volume j. Clearing a path hands its file over,
  // and the destructor then leaves it alone; on an early return the rest are closed and removed.
  platform::FileSystem& fs;
  std::vector<std::string> paths;
  std::vector<std::unique_ptr<platform::File>> files;
  ~TTemporaries() {
    for (auto& file : files)
      if (file) file->Close();
    for (const std::string& path : paths)
      if (!path.empty()) fs.Remove(path);
  }
};

}  // namespace

// Expects `record.data` to hold the length of each data volume already. The shard length becomes
// the longest of them, so that the parity covers every byte: 100, 100 and 40 give 100.
bool LayOutRecovery(TRecoveryRecord& record, const TRecoveryWrite& request, std::string& failure) {
  const auto layout =
      RecoveryLayoutFor(request.dataVolumes, request.amount.CountFor(request.dataVolumes));
  if (!layout || static_cast<std::int64_t>(record.data.size()) != request.dataVolumes) {
    failure = request.outputPath + ": a set of " + std::to_string(request.dataVolumes) +
              " volumes cannot have " + RecoveryAmountText(request.amount) + " recovery volumes";
    return false;
  }
  record.method = request.method;
  record.layout = *layout;
  record.shardLength = 0;
  for (const TRecoveredVolume& volume : record.data)
    record.shardLength = std::max(record.shardLength, volume.dataLength);
  return true;
}

std::optional<TRecoveryRecord> RecoveryRecordFromVolumes(platform::FileSystem& fs,
                                                         const TRecoveryWrite& request,
                                                         std::vector<std::string>& dataPaths,
                                                         std::string& failure) {
  TRecoveryRecord record;
  for (std::int64_t v = 1; v <= request.dataVolumes; ++v) {
    const std::string path = VolumeFileName(request.outputPath, v, request.method);
    const std::unique_ptr<platform::File> file = fs.OpenRead(path);
    const TRecordRead read = file ? ReadVolumeRecord(*file) : TRecordRead{};
    const TParsedRecord parsed =
        read.status == TRecordStatus::Ok ? ParseRecordFields(read.record) : TParsedRecord{};
    if (read.status != TRecordStatus::Ok || !parsed) {
      failure = path + ": cannot be read back";
      return std::nullopt;
    }
    const TRecordFields& fields = parsed.fields;
    // What holds for the whole set is taken from the first volume alone; the later ones add only
    // their data length and path.
    if (v == 1) {
      record.sourceName = fields.sourceName;
      record.sourceSize = fields.sourceSize;
      record.age = static_cast<std::int32_t>(fields.age);
      record.countField =
          ParseRecordNumber(read.record.Field(request.method == TMethod::SingleFile ? 3 : 2))
              .value_or(0);
      record.volumeData = read.record.DataLength();
    }
    // The checksum stays empty until WriteRecoveryVolumes has hashed the part.
    record.data.push_back({read.record.DataLength(), {}});
    dataPaths.push_back(path);
  }
  if (!LayOutRecovery(record, request, failure)) return std::nullopt;
  return record;
}

TRecoveryWritten WriteRecoveryVolumes(platform::FileSystem& fs, const TRecoveryWrite& request,
                                      const TPassControl& control) {
  TRecoveryWritten result;
  std::vector<std::string> dataPaths;
  std::optional<TRecoveryRecord> record =
      RecoveryRecordFromVolumes(fs, request, dataPaths, result.failure);
  if (!record) return result;
  std::vector<TShardSource> dataParts;
  // Each part runs from offset 0 for the length of the volume's data, so nothing past the data
  // enters the parity.
  for (std::int64_t v = 1; v <= request.dataVolumes; ++v)
    dataParts.push_back({dataPaths[v - 1], record->data[v - 1].dataLength});
  return WriteRecoveryVolumes(fs, request, std::move(*record), dataParts, control);
}

TRecoveryWritten WriteRecoveryVolumes(platform::FileSystem& fs, const TRecoveryWrite& request,
                                      TRecoveryRecord record,
                                      std::span<const TShardSource> dataParts,
                                      const TPassControl& control) {
  TRecoveryWritten result;
  if (!LayOutRecovery(record, request, result.failure)) return result;
  const TRecoveryLayout& layout = record.layout;
  const std::int64_t count = layout.RecoveryVolumes();
  // With no folder given, the volumes are made next to their final names and moved at the end;
  // otherwise they stay in the folder and the caller takes them from there.
  const bool beside = request.folder.empty();

  TTemporaries temporaries{fs, {}, {}};
  for (std::int64_t j = 1; j <= count; ++j) {
    const std::string path = RecoveryVolumeName(request.outputPath, j);
    const std::string temporary =
        beside ? TemporaryFor(path)
               : platform::WithTrailingSeparator(request.folder) + platform::FileNamePart(path);
    // Every file is created before any parity is computed, so a folder that cannot be written to
    // fails at once.
    platform::CreatedFile created = fs.CreateOutput(temporary, platform::CreateMode::Replace, {});
    if (created.status != platform::CreateStatus::Created) {
      result.failure = path + ": " + platform::SystemErrorText(created.error);
      return result;
    }
    temporaries.paths.push_back(temporary);
    temporaries.files.push_back(std::move(created.file));
    result.paths.push_back(beside ? path : temporary);
  }

  // The data parts' checksums are taken while the parity is computed: both
  // read the same bytes, which the split has just left in the page cache.
  TPassControl quiet = control;
  // Hashing reports no bytes, as the caller's bar is sized for the parity pass alone.
  quiet.progress = [](std::int64_t) {};
  // The threads are shared out: of 8, hashing and encoding get 4 each; of 3, hashing gets 1 and
  // encoding 2. With a single thread the hashing is deferred and runs on the caller's thread when
  // its result is asked for.
  quiet.threads = std::max(1, control.threads / 2);
  std::future<std::vector<std::string>> dataHex =
      std::async(control.threads > 1 ? std::launch::async : std::launch::deferred,
                 [&] { return HashShards(fs, dataParts, quiet); });
  TPassControl encoding = control;
  encoding.threads = std::max(1, control.threads - quiet.threads);

  // The parity, group by group.
  for (std::int64_t g = 0; g < layout.groups; ++g) {
    std::vector<TShardSource> sources;
    for (std::int64_t v = g + 1; v <= layout.dataVolumes; v += layout.groups)
      sources.push_back(dataParts[v - 1]);
    std::vector<TShardTarget> targets;
    for (std::int64_t j = g + 1; j <= count; j += layout.groups)
      targets.push_back({temporaries.files[j - 1].get(), record.shardLength});
    // Made anew for each group, since groups can differ in size, as with 3 and 2 data volumes
    // above.
    const TErasureCode code(static_cast<int>(sources.size()), static_cast<int>(targets.size()));
    if (!RunShardPass(fs, code.Encoder(), sources, targets, record.shardLength, encoding,
                      result.failure)) {
      // The hashing task refers to locals of this function, so it has to end before they go.
      dataHex.wait();
      return result;
    }
  }

  // The checksums every record carries: of each data part and each parity.
  std::vector<TShardSource> parts(dataParts.begin(), dataParts.end());
  for (const std::string& temporary : temporaries.paths)
    parts.push_back({temporary, record.shardLength});
  quiet.threads = control.threads;
  std::vector<std::string> hex = dataHex.get();
  const std::vector<std::string> parityHex =
      HashShards(fs, std::span(parts).subspan(dataParts.size()), quiet);
  // Data checksums come first and parity after them, the same order as `parts`, so one index
  // serves both lists.
  hex.insert(hex.end(), parityHex.begin(), parityHex.end());
  // Asked before the search for empty checksums: a stop leaves them empty too, and would be
  // reported as a file that cannot be read back.
  if (control.stopRequested()) {
    result.failure = "stopped";
    return result;
  }
  for (std::size_t i = 0; i < hex.size(); ++i) {
    if (hex[i].empty()) {
      result.failure = parts[i].path + ": cannot be read back";
      return result;
    }
    if (i < record.data.size())
      record.data[i].hex = hex[i];
    else
      record.parityHex.push_back(hex[i]);
  }

  for (std::int64_t j = 1; j <= count; ++j) {
    record.index = j;
    platform::File& file = *temporaries.files[j - 1];
    // The trailer goes right behind the parity. It carries every checksum and the volume's own
    // index, so it can be written only now and differs from file to file. Close is tested as well,
    // because a write error may show up only there.
    if (!WriteAt(file, record.shardLength, ComposeRecoveryTrailer(record)) || !file.Close()) {
      result.failure = result.paths[j - 1] + ": cannot be written; the disk may be full";
      return result;
    }
  }
  if (!beside) {
    // Clearing the paths keeps the destructor from deleting the files that `result.paths` names.
    for (std::string& path : temporaries.paths) path.clear();  // the caller's now
    result.ok = true;
    return result;
  }
  // In secure mode a file already bearing the name makes the move fail with EEXIST, which `exists`
  // passes on so that the caller can tell it from other errors.
  const platform::CreateMode mode =
      request.secureMode ? platform::CreateMode::Exclusive : platform::CreateMode::Replace;
  for (std::int64_t j = 1; j <= count; ++j) {
    const int error = fs.MoveIntoPlace(temporaries.paths[j - 1], result.paths[j - 1], mode);
    if (error != 0) {
      result.exists = error == EEXIST;
      result.failure = result.paths[j - 1] + ": " + platform::SystemErrorText(error);
      // Those already in place go too: a split leaves a whole set or none of it.
      for (std::int64_t done = 1; done < j; ++done) fs.Remove(result.paths[done - 1]);
      return result;
    }
    // The file now has its final name, and its temporary path must no longer be removed at the
    // end.
    temporaries.paths[j - 1].clear();
  }
  result.ok = true;
  return result;
}

std::vector<std::int64_t> RecoveryNumbersIn(platform::FileSystem& fs,
                                            const std::string& outputPath) {
  std::vector<std::int64_t> numbers;
  const std::string directory = platform::DirectoryPrefix(outputPath);
  // Listing costs a fraction of a lookup a name: past as many names as
  // the lookups would cost, they are cheaper.
  const auto names = fs.EntryNames(directory.empty() ? "." : directory,
                                   static_cast<std::size_t>(5 * kMaxRecoveryVolumes));
  if (!names) {
    // Without a listing every possible number is returned, so a number in the result does not
    // prove that its file exists; callers must look it up.
    for (std::int64_t j = 1; j <= kMaxRecoveryVolumes; ++j) numbers.push_back(j);
    return numbers;
  }
  // RecoveryVolumeName's form, from two of its names: they differ in the number alone.
  const std::string name = platform::FileNamePart(outputPath);
  const std::string one = RecoveryVolumeName(name, 1);
  const std::string two = RecoveryVolumeName(name, 2);
  // The first differing character is the number's place. Were the names "x1y" and "x2y", `at`
  // would be 1, `head` "x" and `tail` "y".
  const auto at = static_cast<std::size_t>(
      std::mismatch(one.begin(), one.end(), two.begin()).first - one.begin());
  const std::string_view head = std::string_view(one).substr(0, at);
  const std::string_view tail = std::string_view(one).substr(at + 1);
  // Letter case is ignored, so that a name differing only in case is found as well.
  const auto sameText = [](std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
      return std::tolower(x) == std::tolower(y);
    });
  };
  for (const std::string_view entry : *names) {
    // The length test leaves at least one character for the number, and keeps head and tail from
    // overlapping in a short name.
    if (entry.size() <= head.size() + tail.size() ||
        !sameText(entry.substr(0, head.size()), head) ||
        !sameText(entry.substr(entry.size() - tail.size()), tail))
      continue;
    const auto j =
        ParseRecordNumber(entry.substr(head.size(), entry.size() - head.size() - tail.size()));
    if (j && *j >= 1 && *j <= kMaxRecoveryVolumes) numbers.push_back(*j);
  }
  // Entries differing only in letter case can yield the same number twice; sorting brings them
  // together for unique and puts the result in ascending order.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// Returns the first volume in the way when writing without leave to replace, otherwise an empty
// string. With `replace` the volumes found are removed; with neither flag nothing is touched.
std::string ClearOlderRecoveryVolumes(platform::FileSystem& fs, const std::string& outputPath,
                                      bool writing, bool replace,
                                      const std::optional<platform::FileIdentity>& source) {
  // Every number: a set whose first recovery volumes were lost keeps later ones.
  for (const std::int64_t j : RecoveryNumbersIn(fs, outputPath)) {
    const std::string path = RecoveryVolumeName(outputPath, j);
    if (!fs.EntryIdentity(path)) continue;
    // The file being split may itself bear such a name; it is neither removed nor reported as in
    // the way.
    if (source && fs.Identity(path) == source) continue;
    if (writing && !replace) return path;
    if (replace) fs.Remove(path);
  }
  return "";
}

}  // namespace corvelle::engine
