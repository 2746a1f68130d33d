#include "inspect/header_reader.h"

#include "engine/errors.h"
#include "engine/volume_format.h"
#include "inspect/stat_texts.h"

namespace corvelle::inspect {

TStatInfo ReadStatRecord(platform::File& volume) {
  const engine::TRecordRead read = engine::ReadVolumeRecord(volume);
  if (read.status == engine::TRecordStatus::ReadFailed)
    throw EVolumeUnreadable("Cannot read the volume file");
  if (read.status != engine::TRecordStatus::Ok)
    throw ENotSplitFile("Specified file is not a split file");

  const engine::TVolumeRecord& record = read.record;
  TStatInfo info;
  if (record.Field(1) == "s") {
    info.splitType = kSingleFileType;
  } else if (record.Field(1) == "m") {
    info.splitType = kMultiFileType;
  } else {
    throw ENotSplitFile("The specified file is not a valid Corvelle archive");
  }
  info.volumeCount = record.Field(3);
  const auto size = engine::LeadingNumber(record.Field(4));
  const auto number = engine::LeadingNumber(record.Field(5));
  // Digits past 64 bits are no size or number any split wrote.
  if (!size || !number) throw ENotSplitFile("Specified file is not a split file");
  info.size = *size;
  info.volumeNumber = *number;
  info.fileName = record.Field(6);
  return info;
}

TStatInfo ReadStatInfo(const std::string& path, platform::FileSystem& fs,
                       const std::locale& locale) {
  TStatInfo info;
  {
    const auto volume = fs.OpenRead(path);
    if (!volume) throw EVolumeUnreadable("Cannot open file \"" + path + "\" for reading");
    try {
      info = ReadStatRecord(*volume);
    } catch (const EVolumeUnreadable&) {
      throw EVolumeUnreadable("Cannot read file \"" + path + "\"");
    }
  }
  if (const auto written = fs.LastWriteTime(path)) info.timeStamp = TimeStampText(*written, locale);
  return info;
}

}  // namespace corvelle::inspect
