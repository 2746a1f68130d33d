/*
 * Works out what the volumes of a set have in common from one picked path, and judges whether a
 * volume's record fits a given place in that set. LocateVolumeSet supplies the stem and extension
 * that the two name tests compare against. BelongsAt checks a record against volume 1's and
 * against the bytes restored so far, and leaves the size and offset arithmetic to PlanMismatch.
 * Nothing is kept between calls, so the caller carries the running byte count and the first
 * record.
 */
#include "engine/volume_set.h"

#include "engine/errors.h"
#include "platform/paths.h"

namespace corvelle::engine {

namespace {

// The fields of an open volume's record, read strictly; throws ENotSplitFile,
// or EUnHandled when the volume cannot be read.
TRecordFields ReadFieldsOrThrow(platform::File& volume) {
  // A failed read is told apart first, so that a disk error is not reported as a file of the wrong
  // kind.
  const TRecordRead read = ReadVolumeRecord(volume);
  if (read.status == TRecordStatus::ReadFailed) throw EUnHandled(kUnhandledMessage);
  if (read.status != TRecordStatus::Ok) throw ENotSplitFile(kNotSplitFileMessage);
  const TParsedRecord parsed = ParseRecordFields(read.record);
  if (!parsed) throw ENotSplitFile(kNotSplitFileMessage);
  return parsed.fields;
}

}  // namespace

// With a source of 10000 bytes and a count of 3, the limit is 9999 / 2 = 4999: a volume size of
// 5000 would have needed only two volumes. The count must be at least 2, or the division would be
// by zero.
std::string PlanMismatch(const TRecordFields& fields, std::int64_t dataLength,
                         std::optional<std::int64_t> before) {
  if (fields.dataOffset && before && *fields.dataOffset != *before)
    return "its data belongs at byte " + std::to_string(*fields.dataOffset) +
           " of the source, not at " + std::to_string(*before);
  // A single-file volume's data stays below the volume size VS, and C, the
  // planned count, is S / VS rounded up, so (C - 1) * VS < S: a volume with
  // more data than that was cut at a larger size than its record plans.
  if (fields.volumeCount && *fields.volumeCount >= 2 && dataLength > 0 &&
      dataLength > (fields.sourceSize - 1) / (*fields.volumeCount - 1))
    return "it holds more data than a volume of a set of " + std::to_string(*fields.volumeCount) +
           " volumes can";
  return {};
}

bool BelongsAt(const TRecordFields& fields, std::int64_t dataLength, std::int64_t index,
               const std::optional<TRecordFields>& first, std::int64_t restored) {
  // While volume 1 itself is read there is no first record to compare with, so only the number,
  // the remaining length and the plan are tested.
  return fields.volume == index &&
         (!first ||
          (fields.sourceSize == first->sourceSize && fields.sourceName == first->sourceName &&
           fields.age == first->age && fields.volumeCount == first->volumeCount)) &&
         dataLength <= fields.sourceSize - restored &&
         PlanMismatch(fields, dataLength, restored).empty();
}

std::optional<std::int64_t> VolumeNumberOfName(const TVolumeSetName& set, const std::string& name) {
  const std::string prefix = platform::FileNamePart(set.stem);
  // The name must be strictly longer than both parts together: they then cannot overlap, and at
  // least one character is left for digits.front().
  if (name.size() <= prefix.size() + set.extension.size() || !name.starts_with(prefix) ||
      !name.ends_with(set.extension))
    return std::nullopt;
  const std::string digits =
      name.substr(prefix.size(), name.size() - prefix.size() - set.extension.size());
  const std::optional<std::int64_t> number = ParseRecordNumber(digits);
  if (!number || *number < 1 || digits.front() == '-') return std::nullopt;
  return number;
}

bool TVolumeSetName::HasVolumeForm(platform::FileSystem& fs, const std::string& path) const {
  const std::string base = platform::FileNamePart(stem);
  const std::string name = platform::FileNamePart(path);
  if (name.size() <= base.size() + extension.size() || !name.starts_with(base) ||
      !name.ends_with(extension))
    return false;
  const std::string_view number =
      std::string_view(name).substr(base.size(), name.size() - base.size() - extension.size());
  // Only the characters are tested, not the value, so a number such as "007" has the form too.
  if (number.find_first_not_of("0123456789") != std::string_view::npos) return false;
  // The same directory, however its path is written.
  const auto directoryOf = [](const std::string& p) {
    const std::string dir = platform::DirectoryPrefix(p);
    // A bare file name has no directory part; "." gives Identity a path to look up.
    return dir.empty() ? std::string(".") : dir;
  };
  const std::string ours = directoryOf(stem);
  const std::string theirs = directoryOf(path);
  if (ours == theirs) return true;
  // Differently written paths match only by identity; a directory without one counts as a
  // different directory.
  const auto id = fs.Identity(ours);
  return id && id == fs.Identity(theirs);
}

TVolumeSetName LocateVolumeSet(platform::FileSystem& fs, const std::string& pickedPath) {
  const std::string directory = platform::DirectoryPrefix(pickedPath);
  const std::string name = platform::FileNamePart(pickedPath);
  TVolumeSetName set;
  set.extension = platform::ExtensionOf(name);
  std::string base = platform::StemOf(name);

  std::string number;
  if (fs.FileExists(pickedPath)) {
    auto file = fs.OpenRead(pickedPath);
    if (!file) throw EUnHandled(kUnhandledMessage);
    number = std::to_string(ReadFieldsOrThrow(*file).volume);
  }
  // The record's number decides where the stem ends: for "data12" holding volume 2 the stem is
  // "data1", while a missing "data12" gives "data". A renamed file whose name does not end in its
  // record's number falls back to the trailing digits as well. Emptiness needs its own test
  // because every string ends with "".
  if (number.empty() || !base.ends_with(number)) {
    number.clear();
    for (auto it = base.rbegin(); it != base.rend() && *it >= '0' && *it <= '9'; ++it)
      number.insert(number.begin(), *it);
  }
  base.resize(base.size() - number.size());
  set.stem = directory + base;
  return set;
}

}  // namespace corvelle::engine
