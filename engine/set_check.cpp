#include "engine/set_check.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/errors.h"
#include "engine/recovery/recovery_format.h"
#include "engine/volume_hashing.h"
#include "engine/volume_set.h"
#include "platform/output_places.h"
#include "platform/paths.h"

namespace corvelle::engine {
namespace {

// Thrown out of a wait when the check is asked to stop.
struct TCheckStopped {};

// What makes volumes one set: every record of it says the same of these.
struct TSetIdentity {
  TMethod method = TMethod::SingleFile;
  std::string sourceName;
  std::int64_t sourceSize = 0;
  std::int64_t age = -1;
  std::optional<std::int64_t> count;
};

struct TReadVolume {
  TSetIdentity identity;
  TRecordFields fields;
  std::int64_t number = 0;
  std::int64_t dataLength = 0;
};

enum class TReadOutcome { Ok, Unreadable, NoRecord };

// Reads and checks a volume's record as strictly as a restore does.
TReadOutcome ReadVolume(platform::FileSystem& fs, const std::string& path, TReadVolume& out) {
  std::unique_ptr<platform::File> file = fs.OpenRead(path);
  if (!file) return TReadOutcome::Unreadable;
  const TRecordRead read = ReadVolumeRecord(*file);
  if (read.status == TRecordStatus::ReadFailed) return TReadOutcome::Unreadable;
  if (read.status != TRecordStatus::Ok) return TReadOutcome::NoRecord;
  const TParsedRecord parsed = ParseRecordFields(read.record);
  if (!parsed) return TReadOutcome::NoRecord;
  const TRecordFields& fields = parsed.fields;
  out.identity = TSetIdentity{fields.method, fields.sourceName, fields.sourceSize, fields.age,
                              fields.volumeCount};
  out.fields = fields;
  out.number = fields.volume;
  out.dataLength = read.record.DataLength();
  return TReadOutcome::Ok;
}

// Why a volume cannot stand at `number` of the set; "" when it can.
std::string ForeignReason(const TReadVolume& volume, const TSetIdentity& set, std::int64_t number) {
  if (volume.identity.method != set.method) return "another split method";
  if (volume.identity.sourceName != set.sourceName) return "another source name";
  if (volume.identity.sourceSize != set.sourceSize) return "another source size";
  if (volume.identity.age != set.age) return "another age";
  if (volume.identity.count != set.count) return "another volume count";
  if (volume.number != number) return "its record says volume " + std::to_string(volume.number);
  return "";
}

// The numbers of the files in the set's folder named like its volumes.
std::set<std::int64_t> NumbersInFolder(const TVolumeSetName& set) {
  std::set<std::int64_t> numbers;
  std::string directory = platform::DirectoryPrefix(set.stem);
  if (directory.empty()) directory = ".";
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error))
    if (const auto number = VolumeNumberOfName(set, it->path().filename().string()))
      numbers.insert(*number);
  return numbers;
}

std::string NameOf(const TVolumeSetName& set, std::int64_t number) {
  return platform::FileNamePart(set.PathOf(number));
}

// Adds numbers to the missing ones, joining a range that ends just before.
void AddMissing(std::vector<TMissingRange>& missing, TMissingRange range) {
  if (!missing.empty() && missing.back().last && *missing.back().last + 1 == range.first)
    missing.back().last = range.last;
  else
    missing.push_back(range);
}

std::string MissingText(const TVolumeSetName& set, const TMissingRange& range,
                        const TSetCheck& check) {
  const std::string first = NameOf(set, range.first);
  if (!range.last)
    return first + " and later: not found (the volumes found hold " +
           std::to_string(check.dataTotal) + " of the " + std::to_string(check.sourceSize) +
           " bytes)";
  if (*range.last == range.first)
    return first + ": not found (volume " + std::to_string(range.first) + ")";
  return first + " to " + NameOf(set, *range.last) + ": not found (volumes " +
         std::to_string(range.first) + " to " + std::to_string(*range.last) + ")";
}

// Phase 1: the set the picked volume names, and what its records say
// (volume 1's when it is readable, else the picked volume's). nullopt, with
// the status set, when the picked file is no volume.
std::optional<TVolumeSetName> NameTheSet(platform::FileSystem& fs, const std::string& pickedPath,
                                         TSetCheck& check, TSetIdentity& identity) {
  if (!fs.FileExists(pickedPath)) {
    check.status = TSetCheckStatus::NoSuchVolume;
    return std::nullopt;
  }
  TReadVolume picked;
  switch (ReadVolume(fs, pickedPath, picked)) {
    case TReadOutcome::Ok:
      break;
    case TReadOutcome::Unreadable:
      check.status = TSetCheckStatus::Unreadable;
      return std::nullopt;
    case TReadOutcome::NoRecord:
      check.status = TSetCheckStatus::NotSplitFile;
      return std::nullopt;
  }
  TVolumeSetName set;
  try {
    set = LocateVolumeSet(fs, pickedPath);
  } catch (const ENotSplitFile&) {
    check.status = TSetCheckStatus::NotSplitFile;
    return std::nullopt;
  } catch (const EUnHandled&) {
    check.status = TSetCheckStatus::Unreadable;
    return std::nullopt;
  }
  // A restore measures every volume against volume 1.
  identity = picked.identity;
  if (TReadVolume first;
      ReadVolume(fs, set.PathOf(1), first) == TReadOutcome::Ok && first.number == 1)
    identity = first.identity;
  check.method = identity.method;
  check.sourceName = identity.sourceName;
  check.sourceSize = identity.sourceSize;
  check.age = identity.age;
  check.plannedCount = identity.count;
  return set;
}

// A file at volume `number`'s name, and why a restore would refuse it there
// ("" when it would not), after `dataBefore` bytes of the volumes before it;
// `inOrder` false when a volume before it is missing or foreign, so that its
// place in the source is not known.
TSeenVolume Examine(platform::FileSystem& fs, const TVolumeSetName& set,
                    const TSetIdentity& identity, std::int64_t number, std::int64_t dataBefore,
                    bool inOrder) {
  TSeenVolume seen;
  seen.number = number;
  seen.fileName = NameOf(set, number);
  TReadVolume volume;
  switch (ReadVolume(fs, set.PathOf(number), volume)) {
    case TReadOutcome::Ok:
      seen.dataLength = volume.dataLength;
      seen.reason = ForeignReason(volume, identity, number);
      if (seen.reason.empty() && dataBefore + volume.dataLength > identity.sourceSize)
        seen.reason = "its data passes the end of the source";
      // As the restore tests it (BelongsAt), after the data of the volumes before.
      if (seen.reason.empty())
        seen.reason =
            PlanMismatch(volume.fields, volume.dataLength,
                         inOrder ? std::optional<std::int64_t>(dataBefore) : std::nullopt);
      break;
    case TReadOutcome::Unreadable:
      seen.reason = platform::SpecialFileKind(set.PathOf(number));
      seen.reason = seen.reason.empty() ? "cannot be read" : seen.reason + ", not a volume file";
      break;
    case TReadOutcome::NoRecord:
      seen.reason = "holds no valid volume record";
      break;
  }
  return seen;
}

// Phase 2: every file named like a volume of the set, in number order, as a
// restore would meet it: in place, foreign, or past the end; and the numbers
// missing within the set's span. Returns the last volume in place.
std::optional<std::int64_t> SortVolumesFound(platform::FileSystem& fs, const TVolumeSetName& set,
                                             const TSetIdentity& identity,
                                             const std::stop_token& stop, TSetCheck& check) {
  std::set<std::int64_t> numbers = NumbersInFolder(set);
  numbers.insert(1);
  bool gap = false;  // a volume in the set's span is missing or foreign
  std::int64_t previous = 0;
  std::optional<std::int64_t> lastInPlace;
  const auto inSpan = [&](std::int64_t number) {
    return number == 1 || gap || check.dataTotal < check.sourceSize;
  };
  const auto missing = [&](TMissingRange range) {
    AddMissing(check.missing, range);
    gap = true;
  };
  for (const std::int64_t number : numbers) {
    if (stop.stop_requested()) {
      check.stopped = true;
      return lastInPlace;
    }
    if (number > previous + 1 && inSpan(previous + 1)) missing({previous + 1, number - 1});
    previous = number;
    if (!fs.FileExists(set.PathOf(number))) {
      if (inSpan(number)) missing({number, number});
      continue;
    }
    const bool within = inSpan(number);
    TSeenVolume seen = Examine(fs, set, identity, number, check.dataTotal, !gap);
    if (!seen.reason.empty()) {
      seen.state = TSeenState::Foreign;
      if (within) {
        check.problems.push_back(seen.fileName + ": not a volume of this set (" + seen.reason +
                                 ")");
        gap = true;
      } else {
        check.notices.push_back(seen.fileName + ": not a volume of this set (" + seen.reason +
                                "); a restore does not read it");
      }
    } else if (within) {
      seen.state = TSeenState::Present;
      check.dataTotal += seen.dataLength;
      lastInPlace = number;
    } else {
      seen.state = TSeenState::Extra;
      check.notices.push_back(seen.fileName +
                              ": a volume past the end of the set; a restore does not read it");
    }
    check.volumes.push_back(std::move(seen));
  }
  // Where the data falls short after the last volume, later ones are missing.
  // (The planned count is no guide: a disk that fills early adds volumes.)
  if (!gap && check.dataTotal < check.sourceSize)
    check.missing.push_back({previous + 1, std::nullopt});
  check.lengthsAddUp = !gap && check.dataTotal == check.sourceSize;
  return lastInPlace;
}

// Phase 3: the missing volumes, first among the problems.
void SayWhatIsMissing(const TVolumeSetName& set, TSetCheck& check) {
  std::vector<std::string> texts;
  for (const TMissingRange& range : check.missing) texts.push_back(MissingText(set, range, check));
  check.problems.insert(check.problems.begin(), texts.begin(), texts.end());
}

// Phase 4: the checksum list, and every byte of every volume it names or
// that is in place; a list that names other files is not this set's list.
void CheckAgainstList(platform::FileSystem& fs, const TVolumeSetName& set,
                      std::optional<std::int64_t> lastInPlace, const TSetCheckOptions& options,
                      TSetCheck& check) {
  const TFoundList list = FindChecksumList(fs, set, check.method);
  check.listStatus = list.status;
  if (list.status != TListStatus::Absent) {
    check.listName = list.FileName();
    check.listKind = list.list.kind;
    if (list.status != TListStatus::Ok) {
      check.problems.push_back(list.problem);
      check.listKind = TChecksumKind::None;
    }
  }
  const bool hashing = list.status == TListStatus::Ok;
  if (!hashing && !options.readData) return;
  bool allHashed = true;
  bool allRead = true;
  // Volumes are read on a pool of threads, a few ahead of the one whose
  // result is taken, and their problems are told in the volumes' order.
  TVolumeHashing pool(hashing ? list.list.kind : TChecksumKind::None);
  const std::size_t ahead = 2 * TVolumeHashing::DefaultThreads();
  struct TPending {
    TSeenVolume* seen;
    const TChecksumEntry* entry;
    bool inPlace;
    std::optional<std::size_t> index;  // none: told as unlisted without reading
  };
  std::deque<TPending> pending;
  std::size_t reading = 0;
  const auto queued = [&](const TSeenVolume& seen) {
    const TChecksumEntry* entry = hashing ? list.list.Find(seen.fileName) : nullptr;
    return entry || (seen.state == TSeenState::Present && !hashing);
  };
  const std::size_t total =
      static_cast<std::size_t>(std::count_if(check.volumes.begin(), check.volumes.end(), queued));
  std::size_t read = 0;
  const auto whileWaiting = [&] {
    if (options.stop.stop_requested()) throw TCheckStopped{};
  };
  const auto takeFirst = [&] {
    const TPending next = pending.front();
    pending.pop_front();
    TSeenVolume& seen = *next.seen;
    if (!next.index) {
      seen.hash = THashState::Unlisted;
      check.problems.push_back(ChecksumUnlistedMessage(seen.fileName, check.listName));
      allHashed = false;
      return;
    }
    --reading;
    whileWaiting();  // also when the volume has been read already
    const THashed& hashed = pool.WaitFor(*next.index, whileWaiting);
    if (options.onVolumeRead) options.onVolumeRead(++read, total);
    if (!hashed.read) {
      seen.hash = THashState::Unreadable;
      check.problems.push_back(seen.fileName + ": cannot be read to its end");
      if (next.inPlace) allHashed = allRead = false;
      return;
    }
    if (!next.entry) return;
    seen.hash = hashed.hex == next.entry->hex ? THashState::Match : THashState::Mismatch;
    if (seen.hash == THashState::Mismatch)
      check.problems.push_back(ChecksumMismatchMessage(seen.fileName, check.listName));
  };
  try {
    for (TSeenVolume& seen : check.volumes) {
      const TChecksumEntry* entry = hashing ? list.list.Find(seen.fileName) : nullptr;
      const bool inPlace = seen.state == TSeenState::Present;
      if (!inPlace && !entry) continue;
      if (hashing && !entry) {
        pending.push_back({&seen, nullptr, inPlace, std::nullopt});
        continue;
      }
      while (reading >= ahead) takeFirst();
      whileWaiting();
      pending.push_back({&seen, entry, inPlace, pool.Add(fs.OpenRead(set.PathOf(seen.number)))});
      ++reading;
    }
    while (!pending.empty()) takeFirst();
  } catch (const TCheckStopped&) {
    // What is still queued is dropped with the pool.
    check.stopped = true;
    return;
  }
  check.hashesChecked = hashing && allHashed;
  check.dataRead = allRead;
  if (!hashing) return;
  const std::optional<std::int64_t> last =
      check.lengthsAddUp ? lastInPlace : std::optional<std::int64_t>{};
  for (std::string& problem : ListEntriesNotInSet(fs, list.list, check.listName, set, last))
    check.problems.push_back(std::move(problem));
}

}  // namespace

TSetCheck CheckVolumeSet(platform::FileSystem& fs, const std::string& pickedPath,
                         const TSetCheckOptions& options) {
  TSetCheck check;
  TSetIdentity identity;
  const std::optional<TVolumeSetName> set = NameTheSet(fs, pickedPath, check, identity);
  if (!set) return check;
  const std::optional<std::int64_t> lastInPlace =
      SortVolumesFound(fs, *set, identity, options.stop, check);
  if (check.stopped) return check;
  SayWhatIsMissing(*set, check);
  CheckAgainstList(fs, *set, lastInPlace, options, check);
  return check;
}

}  // namespace corvelle::engine
