#include "engine/volume_set.h"

#include "engine/errors.h"
#include "platform/paths.h"

namespace corvelle::engine {

TVolumeRecord ReadRecordOrThrow(platform::File& volume) {
  TRecordRead read = ReadVolumeRecord(volume);
  if (read.status == TRecordStatus::ReadFailed) throw EUnHandled(kUnhandledMessage);
  if (read.status != TRecordStatus::Ok) throw ENotSplitFile(kNotSplitFileMessage);
  return std::move(read.record);
}

TRestoreFields RestoreFieldsOf(const TVolumeRecord& record) {
  const auto size = ParseRecordNumber(record.Field(4));
  const auto volume = ParseRecordNumber(record.Field(5));
  const std::string& name = record.Field(6);
  if (!size || *size < 0 || !volume || *volume < 1 || !platform::IsPlainFileName(name) ||
      record.DataLength() > *size)
    throw ENotSplitFile(kNotSplitFileMessage);
  return TRestoreFields{*size, *volume, name, record.Field(7)};
}

bool BelongsAt(const TRestoreFields& fields, std::int64_t dataLength, std::int64_t index,
               const std::optional<TRestoreFields>& first, std::int64_t restored) {
  return fields.volume == index &&
         (!first || (fields.sourceSize == first->sourceSize &&
                     fields.sourceName == first->sourceName && fields.age == first->age)) &&
         dataLength <= fields.sourceSize - restored;
}

bool TVolumeSetName::HasVolumeForm(platform::FileSystem& fs, const std::string& path) const {
  const std::string base = platform::FileNamePart(stem);
  const std::string name = platform::FileNamePart(path);
  if (name.size() <= base.size() + extension.size() || !name.starts_with(base) ||
      !name.ends_with(extension))
    return false;
  const std::string_view number =
      std::string_view(name).substr(base.size(), name.size() - base.size() - extension.size());
  if (number.find_first_not_of("0123456789") != std::string_view::npos) return false;
  // The same directory, however its path is written.
  const auto directoryOf = [](const std::string& p) {
    const std::string dir = platform::DirectoryPrefix(p);
    return dir.empty() ? std::string(".") : dir;
  };
  const std::string ours = directoryOf(stem);
  const std::string theirs = directoryOf(path);
  if (ours == theirs) return true;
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
    const TRestoreFields fields = RestoreFieldsOf(ReadRecordOrThrow(*file));
    number = std::to_string(fields.volume);
  }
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
