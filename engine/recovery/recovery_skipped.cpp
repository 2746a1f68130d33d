/*
 * Lets a restore from removable disks go on without some volumes and fills the gaps afterwards
 * from recovery volumes. During the restore, Skip notes a volume left out, PlaceOf says where the
 * next one goes, guessing if it must, and Placed records where it went. At the end Rebuild copies
 * recovery volumes from the disks to a scratch folder, checks the recorded places against the
 * recovery record, and computes the lost parts straight into the restored file. The file counts as
 * restored only when all its data parts match their checksums.
 */
#include "engine/recovery/recovery_skipped.h"

#include <algorithm>
#include <memory>

#include "engine/recovery/recovery_codec.h"
#include "engine/recovery/recovery_split.h"
#include "engine/recovery/recovery_stripes.h"
#include "engine/volume_format.h"
#include "platform/paths.h"

namespace corvelle::engine {
namespace {

std::string Plural(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Compares with a data volume's record, which is all there is to go by at first. Once a recovery
// record is held, Take also asks SameSet, which keeps volumes of two splits from being mixed.
bool OfTheSet(const TRecoveryRecord& record, const TRecordFields& first) {
  return record.method == first.method && record.sourceName == first.sourceName &&
         record.sourceSize == first.sourceSize && record.age == first.age;
}

// Copies `file` whole to `to`; false when it cannot.
bool CopyWhole(platform::FileSystem& fs, platform::File& file, const std::string& to) {
  platform::CreatedFile created = fs.CreateOutput(to, platform::CreateMode::Replace, {});
  if (created.status != platform::CreateStatus::Created) return false;
  std::vector<char> buffer(1024 * 1024);
  const std::int64_t size = file.Size();
  // Goes in pieces of at most 1 MiB, so 2.5 MiB takes three. A short read or write ends the copy
  // as failed.
  for (std::int64_t done = 0; done < size;) {
    const std::int64_t n = std::min<std::int64_t>(size - done, buffer.size());
    if (file.ReadAt(buffer.data(), n, done) != n || created.file->Write(buffer.data(), n) != n)
      return false;
    done += n;
  }
  // A failed close is a failed copy, though all writes went through.
  return created.file->Close();
}

}  // namespace

// Skipping is allowed just for removable input restored to a file: Rebuild has to read the output
// back and write into its middle, which a stream does not offer.
TSkippedVolumes::TSkippedVolumes(TJobContext& ctx, TVolumeSetName set)
    : ctx_(ctx), set_(std::move(set)) {
  allowed_ = !ctx.Job().ToStream && ctx.Fs().IsRemovable(ctx.Job().InputPath);
}

// `skipped_` keeps the whole history for Rebuild, while `pending_` counts the volumes skipped
// since the last one placed.
void TSkippedVolumes::Skip(std::int64_t volume) {
  skipped_.push_back(volume);
  ++pending_;
}

TPlace TSkippedVolumes::PlaceOf(std::int64_t restored, std::int64_t dataLength,
                                std::optional<std::int64_t> dataOffset) const {
  // A multi-file record says where its data belong; otherwise every volume
  // skipped is taken to have held as much as a full one. The recovery
  // record tells at the end whether that held.
  if (dataOffset && *dataOffset >= restored && (pending_ > 0 || guessed_))
    return {*dataOffset, false};
  // With nothing skipped just before, the volume follows directly, but a guess made earlier still
  // shifts it, so the mark is carried on.
  if (pending_ == 0) return {restored, guessed_};
  // Example: 3000 bytes restored, 2 volumes pending, largest so far 1000, this one 400, gives
  // position 5000. The volume's own length takes part in the maximum because `largest_` is 0 until
  // a first volume has been placed.
  return {restored + pending_ * std::max(largest_, dataLength), true};
}

// Must follow PlaceOf for the same volume: it clears `pending_`, on which that result depends. The
// place is kept so that Rebuild can compare it with the record.
void TSkippedVolumes::Placed(std::int64_t volume, const TPlace& place, std::int64_t dataLength) {
  pending_ = 0;
  guessed_ = place.guessed;
  largest_ = std::max(largest_, dataLength);
  placed_[volume] = {place.position, dataLength};
}

// Tells whether the skipped volumes could cover the rest of the source: at 8500 restored, 2
// pending of 1000 each reach 10500, enough for a size of 10000. Before any data has been placed
// there is no length to reckon with, and the answer is false.
bool TSkippedVolumes::ReachEnd(std::int64_t restored, std::int64_t sourceSize) const {
  return pending_ > 0 && largest_ > 0 && restored + pending_ * largest_ >= sourceSize;
}

bool TSkippedVolumes::TellMisplaced() {
  return Fail(
      "A skipped volume held less data than a full one, so the volumes after it "
      "were not placed where the set has them.\n\rRestore the set with that disk, or "
      "from a copy of its disks on a fixed disk.");
}

// Tells the user and sets the result code. It returns false so that callers can pass the failure
// on in one statement.
bool TSkippedVolumes::Fail(const std::string& text) {
  ctx_.AskUser(text + "\n\rTerminating restore.", TAskKind::Error);
  ctx_.SetResultCode(kResultRestoreFailed);
  return false;
}

// Balances losses against copies group by group; a surplus in one group does not cover another.
// With 2 groups and volumes 1, 3 and 4 skipped, group 0 needs two and group 1 one: recovery
// volumes 1 and 2 are not enough, 1, 2 and 3 are.
bool TSkippedVolumes::Enough() const {
  if (!record_) return false;
  const TRecoveryLayout& layout = record_->layout;
  std::vector<std::int64_t> need(static_cast<std::size_t>(layout.groups), 0);
  for (const std::int64_t v : skipped_)
    if (v <= layout.dataVolumes) ++need[layout.GroupOfData(v)];
  for (const auto& [j, path] : copies_) --need[layout.GroupOfRecovery(j)];
  return std::all_of(need.begin(), need.end(), [](std::int64_t n) { return n <= 0; });
}

// Tries to take recovery volume j from the disk now in the drive. `problem` is filled for Bad
// alone; Failed has already been told to the user, so the caller just ends.
TSkippedVolumes::TTake TSkippedVolumes::Take(std::int64_t j, const TRecordFields& first,
                                             std::string& problem) {
  platform::FileSystem& fs = ctx_.Fs();
  const std::string path = RecoveryVolumeName(OutputPathOf(set_), j);
  if (!fs.FileExists(path)) return TTake::Missing;
  const std::unique_ptr<platform::File> file = fs.OpenRead(path);
  const TRecoveryRead read = file ? ReadRecoveryRecord(*file) : TRecoveryRead{};
  const TRecoveryRecord& found = read.record;
  if (read.status != TRecoveryReadStatus::Ok || found.index != j || !OfTheSet(found, first) ||
      (record_ && !record_->SameSet(found))) {
    problem = " is damaged or of another set";
    return TTake::Bad;
  }
  // The volume is copied because its disk may have to make room for the next one, and the rebuild
  // needs several at once.
  const std::string copy = folder_.PathOf(platform::FileNamePart(path));
  if (!CopyWhole(fs, *file, copy)) {
    Fail("The recovery volume " + path + " cannot be copied to " + folder_.Path() + ".");
    return TTake::Failed;
  }
  const TShardSource parity{copy, found.shardLength};
  // The copy is hashed, not the original, so an error made in copying is found as well.
  if (HashShards(fs, {&parity, 1}, PassControlFor(ctx_))[0] !=
      found.parityHex[static_cast<std::size_t>(j - 1)]) {
    problem = " fails its checksum";
    fs.Remove(copy);
    return TTake::Bad;
  }
  copies_[j] = copy;
  // Set last, so a volume that fails its checksum does not supply the record that later ones are
  // measured by.
  if (!record_) record_ = found;
  return TTake::Taken;
}

// `j` moves on when a volume is taken or skipped. After an Ok the same number is tried again, with
// whatever disk is then in the drive.
bool TSkippedVolumes::ReadRecoveryDisks(const TRecordFields& first) {
  for (std::int64_t j = 1; j <= kMaxRecoveryVolumes;) {
    ctx_.StopPoint();
    if (record_ && (Enough() || j > record_->layout.RecoveryVolumes())) break;
    // The look-ahead below may have taken this one already.
    if (copies_.count(j) != 0) {
      ++j;
      continue;
    }
    const std::string path = RecoveryVolumeName(OutputPathOf(set_), j);
    std::string problem;
    const TTake took = Take(j, first, problem);
    if (took == TTake::Failed) return false;
    if (took == TTake::Taken) {
      ++j;
      continue;
    }
    // Until a record of the set is read, a later recovery volume on the disk
    // gives it: then this one may be skipped.
    if (!record_) {
      // Problems of these volumes are not shown, since the user was asked for j and not for them.
      // What is found is kept as a copy and not just used for its record.
      for (std::int64_t k = j + 1; k <= j + kMaxShardsPerGroup && !record_; ++k) {
        std::string ignored;
        if (Take(k, first, ignored) == TTake::Failed) return false;
      }
      // Goes round again with the record known: the copies may already be enough, and if not, j
      // can be offered for skipping.
      if (record_) continue;
    }
    // Known to be one of the set's, a recovery volume may be gone without too.
    const bool skippable = record_.has_value();
    std::string text = skippable ? kRecoveryDiskOrSkipQuestion : kRecoveryDiskQuestion;
    if (!problem.empty())
      text += "\n\rThe recovery volume " + platform::FileNamePart(path) + problem + ".";
    const TAnswer answer = ctx_.AskUser(
        AskingFor(text, path), skippable ? TAskKind::SkippableDisk : TAskKind::Confirmation);
    if (answer == TAnswer::Skip) {
      ++j;
      continue;
    }
    if (answer != TAnswer::Ok) return false;
  }
  const auto skipped = static_cast<std::int64_t>(skipped_.size());
  if (!record_)
    return Fail(Plural(skipped, "volume was", "volumes were") +
                " skipped, and no recovery volume of the set was found.");
  if (!Enough())
    return Fail(
        Plural(skipped, "volume", "volumes") + " skipped, " +
        Plural(static_cast<std::int64_t>(copies_.size()), "recovery volume", "recovery volumes") +
        " found: too few to rebuild the set.");
  return true;
}

// The steps depend on their order: without the recovery record the places cannot be checked, and
// with a volume in the wrong place the parity would be combined with the wrong bytes.
bool TSkippedVolumes::Rebuild(TRestoreOutput& output, const TRecordFields& first) {
  if (!folder_.Make(ScratchBase(), "recovery"))
    return Fail("A scratch folder cannot be made in " + ScratchBase() + ".");
  if (!ReadRecoveryDisks(first)) return false;
  platform::FileSystem& fs = ctx_.Fs();
  const TRecoveryRecord& record = *record_;
  const TRecoveryLayout& layout = record.layout;

  // Every volume read must stand where the set has it, every other one skipped.
  std::vector<bool> lost(static_cast<std::size_t>(layout.dataVolumes + 1), false);
  // Indexed by volume number, with slot 0 unused.
  for (const std::int64_t v : skipped_)
    if (v <= layout.dataVolumes) lost[v] = true;
  // This is where guesses are settled. If a skipped volume was taken for 1000 bytes but held 400,
  // the next one stands 600 too far on and the restore ends here.
  for (std::int64_t v = 1; v <= layout.dataVolumes; ++v) {
    if (lost[v]) continue;
    const auto at = placed_.find(v);
    if (at == placed_.end() || at->second.position != record.DataOffsetOf(v) ||
        at->second.length != record.data[v - 1].dataLength)
      return TellMisplaced();
  }
  for (const auto& [v, at] : placed_)
    if (v > layout.dataVolumes) return Fail("The set has no volume #" + std::to_string(v) + ".");

  // Comes before the file is opened for reading, so that the parts of volumes skipped at the end
  // lie within the range dealt with below.
  output.SkipTo(record.sourceSize);
  platform::File* written = output.Written();
  const std::unique_ptr<platform::File> reader = output.OpenForReading();
  if (!written || !reader) return Fail("The restored file cannot be read back.");
  const auto partOf = [&](std::int64_t v) {
    return TShardSource{"", record.data[v - 1].dataLength, record.DataOffsetOf(v), reader.get()};
  };

  ctx_.SetProgressMax(record.shardLength * layout.dataVolumes / kBlockSize);
  const TPassControl control = PassControlWithProgress(ctx_);
  std::string failure;
  for (std::int64_t g = 0; g < layout.groups; ++g) {
    // Rows 0 to k - 1 are the group's data volumes, the rows from k on its recovery volumes.
    const auto k = layout.DataInGroup(g);
    std::vector<int> present, wanted;
    std::vector<TShardSource> byRow(static_cast<std::size_t>(k + layout.perGroup));
    std::vector<TShardTarget> targets;
    // A group takes every G-th volume: with 2 groups and 5 data volumes, g = 1 goes through 2 and
    // 4.
    for (std::int64_t v = g + 1; v <= layout.dataVolumes; v += layout.groups) {
      const auto row = static_cast<int>(layout.RowOfData(v));
      byRow[row] = partOf(v);
      if (!lost[v]) {
        present.push_back(row);
        continue;
      }
      wanted.push_back(row);
      targets.push_back({written, record.data[v - 1].dataLength, record.DataOffsetOf(v)});
    }
    // Nothing was lost in this group, so its data stay untouched.
    if (wanted.empty()) continue;
    for (const auto& [j, copy] : copies_) {
      if (layout.GroupOfRecovery(j) != g) continue;
      const auto row = static_cast<int>(k + layout.RowOfRecovery(j));
      byRow[row] = {copy, record.shardLength};
      present.push_back(row);
    }
    const TErasureCode code(static_cast<int>(k), static_cast<int>(layout.perGroup));
    const auto rebuilder = code.Rebuilder(present, wanted);
    if (!rebuilder) return Fail("The skipped volumes cannot be rebuilt.");
    std::vector<TShardSource> sources;
    // Sources are lined up in the order the rebuilder names its rows, not in the order of
    // `present`; another order would pair coefficients with the wrong volumes.
    for (const int row : rebuilder->Sources()) sources.push_back(byRow[row]);
    // The transform's targets come in the order asked for.
    if (!RunShardPass(fs, *rebuilder, sources, targets, record.shardLength, control, failure)) {
      // Comes first so that a stop asked for by the user is not reported as a failed rebuild.
      ctx_.StopPoint();
      return Fail("The skipped volumes cannot be rebuilt: " + failure + ".");
    }
  }

  // Read and rebuilt alike, every data part must be the one the split wrote.
  std::vector<TShardSource> parts;
  for (std::int64_t v = 1; v <= layout.dataVolumes; ++v) parts.push_back(partOf(v));
  const std::vector<std::string> hex = HashShards(fs, parts, PassControlFor(ctx_));
  // Hashes cut short by a stop would look like mismatches in the comparison below.
  ctx_.StopPoint();
  std::vector<std::string> names;
  for (std::int64_t v = 1; v <= layout.dataVolumes; ++v) {
    const std::string name = platform::FileNamePart(set_.PathOf(v));
    if (hex[v - 1] != record.data[v - 1].hex)
      return Fail(lost[v] ? "The rebuilt volume " + name +
                                " fails its checksum in the recovery "
                                "record."
                          : "The volume " + name + " does not match the recovery record.");
    if (lost[v]) names.push_back(name);
  }
  // Reached once all parts have matched, so the report names no volume whose rebuild failed.
  ctx_.SetRecoveryReport(names, {});
  return true;
}

}  // namespace corvelle::engine
