/*
 * Turns the record of a volume into the values shown to the user. An ordinary volume record is
 * tried first and a recovery record only when that is not found, so both kinds end in the same
 * TStatInfo. ReadStatInfo wraps this with opening the file, naming the path in read errors and
 * adding the time stamp.
 */
#include "inspect/header_reader.h"

#include "engine/errors.h"
#include "engine/recovery/recovery_format.h"
#include "engine/volume_format.h"
#include "inspect/stat_texts.h"

namespace corvelle::inspect {

TStatInfo ReadStatRecord(platform::File& volume) {
  const engine::TRecordRead read = engine::ReadVolumeRecord(volume);
  // A read error ends the attempt here; going on to the recovery format could report an unreadable
  // file as not split.
  if (read.status == engine::TRecordStatus::ReadFailed)
    throw EVolumeUnreadable("Cannot read the volume file");
  if (read.status != engine::TRecordStatus::Ok) {
    const engine::TRecoveryRead recovery = engine::ReadRecoveryRecord(volume);
    if (recovery.status == engine::TRecoveryReadStatus::ReadFailed)
      throw EVolumeUnreadable("Cannot read the volume file");
    if (recovery.status != engine::TRecoveryReadStatus::Ok)
      throw ENotSplitFile("Specified file is not a split file");
    const engine::TRecoveryRecord& record = recovery.record;
    TStatInfo info;
    info.fileName = record.sourceName;
    info.size = record.sourceSize;
    info.splitType =
        std::string(kRecoveryTypePrefix) +
        (record.method == engine::TMethod::SingleFile ? kSingleFileType : kMultiFileType) + " set";
    // The third of four recovery volumes shows index 3 with a count of "4"; the count is text
    // because ordinary records supply theirs as text.
    info.volumeNumber = record.index;
    info.volumeCount = std::to_string(record.layout.RecoveryVolumes());
    return info;
  }

  const engine::TParsedRecord parsed =
      engine::ParseRecordFields(read.record, engine::TFieldReading::Shown);
  // Tested before the general failure below, which would otherwise swallow it and lose its
  // separate message.
  if (parsed.fault == engine::TRecordFault::Type)
    throw ENotSplitFile("The specified file is not a valid Corvelle archive");
  if (!parsed) throw ENotSplitFile("Specified file is not a split file");
  const engine::TRecordFields& fields = parsed.fields;
  TStatInfo info;
  info.splitType = fields.method == engine::TMethod::SingleFile ? kSingleFileType : kMultiFileType;
  info.volumeCount = fields.countText;
  info.size = fields.sourceSize;
  info.volumeNumber = fields.volume;
  info.fileName = fields.sourceName;
  return info;
}

TStatInfo ReadStatInfo(const std::string& path, platform::FileSystem& fs,
                       const std::locale& locale) {
  TStatInfo info;
  {
    // The inner block ends the volume's lifetime before the write time is asked for.
    const auto volume = fs.OpenRead(path);
    if (!volume) throw EVolumeUnreadable("Cannot open file \"" + path + "\" for reading");
    try {
      info = ReadStatRecord(*volume);
    } catch (const EVolumeUnreadable&) {
      // ReadStatRecord knows no path, so its message is replaced by one that names the file;
      // ENotSplitFile passes through unchanged.
      throw EVolumeUnreadable("Cannot read file \"" + path + "\"");
    }
  }
  // A file whose time cannot be had is still reported, just without a stamp.
  if (const auto written = fs.LastWriteTime(path)) info.timeStamp = TimeStampText(*written, locale);
  return info;
}

}  // namespace corvelle::inspect
