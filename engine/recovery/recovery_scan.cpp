/*
 * Finds the recovery record that belongs to a picked volume and grades the set's data and recovery
 * volumes against it. ScanRecovery works out which output paths the volume could come from, probes
 * the recovery volume names under each, and lets ChooseRecord settle on one record, from which
 * names, lengths and checksums follow. Grading has two stages: files, records and sizes first,
 * then, if hashing is asked for, the contents of the volumes still Good, which can only turn Good
 * into Damaged. The counts and Rebuildable read those states, so their answers are as strong as
 * the stages that ran.
 */
#include "engine/recovery/recovery_scan.h"

#include <algorithm>
#include <memory>

#include "platform/paths.h"

namespace corvelle::engine {
namespace {

// When no recovery volume says how many there are, names up to this are tried.
constexpr std::int64_t kProbeWithoutCount = 64;

// The dot is looked for in the file name alone, so one in a directory name does not count. Output
// d/a.zip gives stem d/a and extension .zip; under SingleFile the stem becomes d/a_#. Without a
// dot the extension is empty.
TVolumeSetName SetNameOf(const std::string& outputPath, TMethod method) {
  const std::string directory = platform::DirectoryPrefix(outputPath);
  const std::string name = platform::FileNamePart(outputPath);
  TVolumeSetName set;
  const auto dot = name.rfind('.');
  set.extension = dot == std::string::npos ? "" : name.substr(dot);
  set.stem = directory + name.substr(0, dot == std::string::npos ? name.size() : dot) +
             (method == TMethod::SingleFile ? "_#" : "");
  return set;
}

// The set's name from a data volume's path whose record cannot be read: its
// trailing digits are the number.
std::optional<TVolumeSetName> SetNameFromForm(const std::string& path) {
  const std::string directory = platform::DirectoryPrefix(path);
  const std::string name = platform::FileNamePart(path);
  const auto dot = name.rfind('.');
  std::string stem = name.substr(0, dot == std::string::npos ? name.size() : dot);
  const std::size_t digits = stem.find_last_not_of("0123456789");
  // No trailing digit means no number, hence no set name. An empty stem ends here too: npos equals
  // size() - 1 after the wrap. For set_12 the last non-digit is at 3, not 5, so the stem is cut to
  // set_; a stem of digits alone gives npos and is cut to nothing.
  if (digits == stem.size() - 1) return std::nullopt;
  stem.resize(digits == std::string::npos ? 0 : digits + 1);
  TVolumeSetName set;
  set.stem = directory + stem;
  set.extension = dot == std::string::npos ? "" : name.substr(dot);
  return set;
}

// Empty `fields` stand for a volume that is absent, unreadable or without a valid record.
// MatchesData then has nothing to compare and lets the recovery record pass.
struct TDataView {
  std::optional<TRecordFields> fields;
};

// What a data volume's record says, when it can be read.
TDataView ReadDataView(platform::FileSystem& fs, const std::string& path) {
  TDataView view;
  if (!fs.FileExists(path)) return view;
  const std::unique_ptr<platform::File> file = fs.OpenRead(path);
  if (!file) return view;
  const TRecordRead read = ReadVolumeRecord(*file);
  if (read.status != TRecordStatus::Ok) return view;
  if (const TParsedRecord parsed = ParseRecordFields(read.record)) view.fields = parsed.fields;
  return view;
}

// A filter, not proof: two splits of one source with the same method, size and age both pass.
// ChooseRecord tells those apart.
bool MatchesData(const TRecoveryRecord& record, const TDataView& view) {
  if (!view.fields) return true;
  return view.fields->method == record.method && view.fields->sourceName == record.sourceName &&
         view.fields->sourceSize == record.sourceSize && view.fields->age == record.age;
}

// Grades one data volume without reading its data; a Good from here means that file, record and
// length fit, and the contents are left to the hashing in ScanRecovery. `volume` counts from 1 and
// must not exceed the record's data volumes, since it indexes `record.data`.
TShardStatus DataStatus(platform::FileSystem& fs, const TRecoveryRecord& record,
                        const std::string& path, std::int64_t volume) {
  TShardStatus status{path, TShardState::Missing, {}};
  const auto damaged = [&](std::string reason) {
    status.state = TShardState::Damaged;
    status.reason = std::move(reason);
    return status;
  };
  if (!fs.FileExists(path)) {
    // Something that is no regular file holds the name, so it is kept apart from Missing, where
    // the name is free.
    if (fs.EntryIdentity(path)) {
      status.state = TShardState::Foreign;
      status.reason = "not a regular file";
    }
    return status;
  }
  const std::unique_ptr<platform::File> file = fs.OpenRead(path);
  if (!file) return damaged("cannot be read");
  const TRecordRead read = ReadVolumeRecord(*file);
  if (read.status != TRecordStatus::Ok) return damaged("no valid volume record ends it");
  const TParsedRecord parsed = ParseRecordFields(read.record);
  if (!parsed) return damaged("no valid volume record ends it");
  // Only name and size make a volume Foreign. One of the same source that differs elsewhere, in
  // its age for instance, falls through to the record comparison below and is Damaged.
  if (parsed.fields.sourceName != record.sourceName ||
      parsed.fields.sourceSize != record.sourceSize) {
    status.state = TShardState::Foreign;
    status.reason = "a volume of " + parsed.fields.sourceName + " (" +
                    std::to_string(parsed.fields.sourceSize) + " bytes), not of this set";
    return status;
  }
  // The whole record text is compared with the one expected for this number, so a volume of the
  // set that was renamed to another number is caught as well.
  if (read.record.text != record.DataRecordOf(volume))
    return damaged("its record is not that of volume " + std::to_string(volume) + " of this set");
  const std::int64_t want = record.data[volume - 1].dataLength;
  if (read.record.DataLength() != want)
    return damaged("holds " + std::to_string(read.record.DataLength()) + " bytes of data, not " +
                   std::to_string(want));
  status.state = TShardState::Good;
  return status;
}

// The set's record among those found. Recovery volumes of two splits of one
// name, size and age can stand side by side; the record whose checksum a
// data volume in place gives is the set's, else the one most volumes carry.
std::optional<TRecoveryRecord> ChooseRecord(platform::FileSystem& fs,
                                            const std::vector<TRecoveryRead>& reads,
                                            const TDataView& view, const std::string& output) {
  // Holds pointers into `reads`, which must outlive the list and stay unchanged; the winner is
  // copied out on return. The number beside each pointer is how many recovery volumes carry the
  // same set's record.
  std::vector<std::pair<const TRecoveryRecord*, int>> candidates;
  for (std::size_t j = 0; j < reads.size(); ++j) {
    const TRecoveryRead& read = reads[j];
    // A record counts only under its own number: recovery volume 3 found under the name of volume
    // 2 gives no vote.
    if (read.status != TRecoveryReadStatus::Ok ||
        read.record.index != static_cast<std::int64_t>(j + 1) || !MatchesData(read.record, view))
      continue;
    const auto same = std::find_if(candidates.begin(), candidates.end(),
                                   [&](const auto& c) { return c.first->SameSet(read.record); });
    if (same != candidates.end())
      ++same->second;
    else
      candidates.emplace_back(&read.record, 1);
  }
  if (candidates.empty()) return std::nullopt;
  if (candidates.size() > 1) {
    // Votes are not consulted here: a candidate with one vote wins over one with five if its
    // checksum fits the data in place. For each candidate just the first Good data volume is
    // hashed, which keeps the cost to one volume; if it does not fit, the next candidate is tried.
    for (const auto& [record, votes] : candidates) {
      const TVolumeSetName set = SetNameOf(output, record->method);
      for (std::int64_t v = 1; v <= record->layout.dataVolumes; ++v) {
        if (DataStatus(fs, *record, set.PathOf(v), v).state != TShardState::Good) continue;
        const TShardSource part{set.PathOf(v), record->data[v - 1].dataLength};
        if (HashShards(fs, {&part, 1}, {})[0] == record->data[v - 1].hex) {
          TRecoveryRecord chosen = *record;
          return chosen;
        }
        break;
      }
    }
  }
  // On equal votes max_element keeps the first, so the record met under the lowest recovery number
  // wins: votes 2, 3, 3 choose the second candidate.
  return *std::max_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
          })->first;
}

}  // namespace

// Foreign counts as lost along with Missing and Damaged, since the place of the set's own volume
// is taken.
std::int64_t TRecoveryScan::DataLost() const {
  std::int64_t lost = 0;
  for (const TShardStatus& s : data) lost += s.state != TShardState::Good;
  return lost;
}

std::int64_t TRecoveryScan::RecoveryGood() const {
  std::int64_t good = 0;
  for (const TShardStatus& s : recovery) good += s.state == TShardState::Good;
  return good;
}

std::int64_t TRecoveryScan::RecoveryNeeded() const { return DataLost(); }

// Good volumes are counted by group because a recovery volume helps its own group alone. With 2
// groups and 5 data volumes, group 0 holds volumes 1, 3 and 5; if 3 and 5 are lost it needs two
// good recovery volumes of group 0, and spare ones of group 1 change nothing.
bool TRecoveryScan::Rebuildable() const {
  const TRecoveryLayout& layout = record.layout;
  std::vector<std::int64_t> good(static_cast<std::size_t>(layout.groups), 0);
  for (std::int64_t v = 1; v <= layout.dataVolumes; ++v)
    good[layout.GroupOfData(v)] += data[v - 1].state == TShardState::Good;
  for (std::int64_t j = 1; j <= layout.RecoveryVolumes(); ++j)
    good[layout.GroupOfRecovery(j)] += recovery[j - 1].state == TShardState::Good;
  for (std::int64_t g = 0; g < layout.groups; ++g)
    if (good[g] < layout.DataInGroup(g)) return false;
  return true;
}

// Output paths are tried in order and the first that yields a record decides; later ones are not
// looked at. A stop during hashing gives nullopt too, so a caller must check for the stop before
// it takes nullopt as "no recovery volumes", as Prepare does.
std::optional<TRecoveryScan> ScanRecovery(platform::FileSystem& fs, const std::string& pickedPath,
                                          const TScanOptions& options) {
  // The output path the set was split to, and what its data volumes say.
  std::vector<std::string> outputs;
  TDataView view;
  // A path with the form of a recovery volume name gives the output path by itself, even when no
  // data volume can be found. It goes first in the list.
  if (const auto name = ParseRecoveryVolumeName(pickedPath)) outputs.push_back(name->outputPath);
  std::optional<TVolumeSetName> located;
  try {
    located = LocateVolumeSet(fs, pickedPath);
  } catch (const std::exception&) {
    // The volume's own record did not lead to the set, so the name is the last resort.
    located = SetNameFromForm(pickedPath);
  }
  if (located) {
    outputs.push_back(OutputPathOf(*located));
    // Volume 1 is asked first, then the picked file, so a lost first volume does not leave the
    // filter without fields to compare.
    view = ReadDataView(fs, located->PathOf(1));
    if (!view.fields) view = ReadDataView(fs, pickedPath);
  }

  for (const std::string& output : outputs) {
    TRecoveryScan scan;
    scan.outputPath = output;
    std::vector<TRecoveryRead> reads;
    // The limit only grows. A matching record that tells of 100 recovery volumes raises it to 100,
    // one that tells of 5 leaves it at 64, and names past the count are still probed so that
    // strays can be listed as ignored.
    std::int64_t limit = kProbeWithoutCount;
    for (std::int64_t j = 1; j <= limit; ++j) {
      const std::string path = RecoveryVolumeName(output, j);
      TRecoveryRead read;
      read.status = TRecoveryReadStatus::NotRecovery;
      if (fs.FileExists(path)) {
        if (const std::unique_ptr<platform::File> file = fs.OpenRead(path))
          read = ReadRecoveryRecord(*file);
        else
          read.status = TRecoveryReadStatus::ReadFailed;
      }
      if (read.status == TRecoveryReadStatus::Ok && read.record.index == j &&
          MatchesData(read.record, view))
        limit = std::max(limit, read.record.layout.RecoveryVolumes());
      // One entry is kept for each number tried, absent files included, so that recovery volume j
      // stays at j - 1.
      reads.push_back(std::move(read));
    }
    const std::optional<TRecoveryRecord> chosen = ChooseRecord(fs, reads, view, output);
    if (!chosen) continue;
    scan.record = *chosen;
    // The chosen record came from whichever volume carried it; a fixed index makes the result
    // independent of that one.
    scan.record.index = 1;
    scan.set = SetNameOf(output, chosen->method);
    const TRecoveryLayout& layout = chosen->layout;

    // The chosen record passed the same tests that raise the limit, so `reads` reaches at least
    // its recovery count. `scan.recovery` therefore ends with exactly one entry for each recovery
    // volume of the layout, which Rebuildable relies on.
    for (std::int64_t j = 1; j <= static_cast<std::int64_t>(reads.size()); ++j) {
      const std::string path = RecoveryVolumeName(output, j);
      const TRecoveryRead& read = reads[j - 1];
      const bool ours = read.status == TRecoveryReadStatus::Ok && read.record.SameSet(*chosen) &&
                        read.record.index == j;
      if (j > layout.RecoveryVolumes()) {
        if (fs.FileExists(path))
          scan.ignored.push_back(platform::FileNamePart(path) +
                                 ": not a recovery volume of this set");
        continue;
      }
      TShardStatus status{path, TShardState::Good, {}};
      if (!fs.FileExists(path)) {
        status.state = fs.EntryIdentity(path) ? TShardState::Foreign : TShardState::Missing;
      } else if (!ours) {
        status.state = TShardState::Damaged;
        if (read.status == TRecoveryReadStatus::Ok) {
          status.reason = "a recovery volume of another split of " + read.record.sourceName;
          // Another split of the same source leaves a Damaged volume, one of a different source a
          // Foreign one, by the same name and size test as for data volumes.
          status.state = read.record.sourceName == chosen->sourceName &&
                                 read.record.sourceSize == chosen->sourceSize
                             ? TShardState::Damaged
                             : TShardState::Foreign;
          scan.ignored.push_back(platform::FileNamePart(path) + ": " + status.reason + ", ignored");
        } else if (read.status == TRecoveryReadStatus::Damaged) {
          status.reason = read.problem;
        } else if (read.status == TRecoveryReadStatus::ReadFailed) {
          status.reason = "cannot be read";
        } else {
          status.reason = "no recovery record ends it";
        }
      }
      scan.recovery.push_back(status);
    }

    for (std::int64_t v = 1; v <= layout.dataVolumes; ++v)
      scan.data.push_back(DataStatus(fs, *chosen, scan.set.PathOf(v), v));

    if (options.hash) {
      // Each part with the checksum its record gives it.
      std::vector<TShardSource> parts;
      // Points into `scan.data`, `scan.recovery` and `chosen`, in step with `parts`. None of the
      // three may grow until the hashes have been compared.
      std::vector<std::pair<TShardStatus*, const std::string*>> of;
      for (std::int64_t v = 1; v <= layout.dataVolumes; ++v)
        if (scan.data[v - 1].state == TShardState::Good) {
          parts.push_back({scan.data[v - 1].path, chosen->data[v - 1].dataLength});
          of.emplace_back(&scan.data[v - 1], &chosen->data[v - 1].hex);
        }
      // Parts before this count are data, the rest parity; it picks the wording of the reason
      // below.
      const std::size_t dataParts = parts.size();
      for (std::int64_t j = 1; j <= layout.RecoveryVolumes(); ++j)
        if (scan.recovery[j - 1].state == TShardState::Good) {
          parts.push_back({scan.recovery[j - 1].path, chosen->shardLength});
          of.emplace_back(&scan.recovery[j - 1], &chosen->parityHex[j - 1]);
        }
      std::int64_t total = 0;
      for (const TShardSource& part : parts) total += part.length;
      options.onHashing(total);
      const std::vector<std::string> hex = HashShards(fs, parts, options.control);
      // After a stop the hashes may be incomplete, and comparing them would mark sound volumes as
      // Damaged.
      if (options.control.stopRequested()) return std::nullopt;
      for (std::size_t i = 0; i < parts.size(); ++i) {
        if (hex[i] == *of[i].second) continue;
        of[i].first->state = TShardState::Damaged;
        // An empty hash is how HashShards tells of a part it could not read.
        of[i].first->reason = hex[i].empty() ? "cannot be read"
                              : i < dataParts
                                  ? "its data fail their checksum in the recovery record"
                                  : "its parity fails its checksum";
      }
      scan.dataHashed = true;
    }
    return scan;
  }
  return std::nullopt;
}

std::string RecoveryCountText(const TRecoveryScan& scan) {
  const std::int64_t lost = scan.DataLost();
  const std::int64_t found = scan.RecoveryGood();
  return std::to_string(lost) + (lost == 1 ? " volume" : " volumes") + " missing or damaged, " +
         std::to_string(found) + (found == 1 ? " recovery volume" : " recovery volumes") + " found";
}

// The first promise must hold for the worst case, where all losses fall in one group. With 3
// groups and 2 recovery volumes in each, any 2 losses are survived, and as many as 6 when no group
// loses more than 2.
std::string SurvivalText(const TRecoveryLayout& layout) {
  const std::int64_t total = layout.dataVolumes + layout.RecoveryVolumes();
  std::string text = "The set survives the loss or damage of any " +
                     std::to_string(layout.perGroup) + " of its " + std::to_string(total) +
                     " volumes";
  if (layout.groups == 1) return text + ".";
  return text + ", and of up to " + std::to_string(layout.perGroup) + " in each of its " +
         std::to_string(layout.groups) +
         " groups (data volumes g, g+G, g+2G... and recovery volumes g, g+G... for G = " +
         std::to_string(layout.groups) + ").";
}

}  // namespace corvelle::engine
