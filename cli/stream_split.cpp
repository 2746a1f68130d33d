/*
 * Builds the job for a split whose source can be read only once and whose length is unknown until
 * it ends. It settles the output path first, then refuses with EBadInput whatever would need a
 * second reading or a known length, and fills the record last. The stream itself is not opened
 * here; RunSplitCommand hands the finished job to RunJobFromTerminal.
 */
#include "cli/stream_split.h"

#include <ctime>

#include "cli/error_line.h"
#include "cli/size_text.h"
#include "engine/volume_format.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stream_files.h"
#include "program/output_name.h"

namespace corvelle::cli {

engine::TSplitJob StreamSplitJob(const TJobOptions& options) {
  platform::FileSystem& fs = platform::SystemFileSystem();
  const engine::TMethod method = options.method.value_or(engine::TMethod::SingleFile);
  // The mark for standard input has to reach InputPath unchanged, as it is no path to complete.
  const std::string input = options.input == platform::kStandardStream
                                ? options.input
                                : program::AbsolutePath(options.input);
  const std::string given = program::AbsolutePath(options.output);
  if (given.empty()) throw EBadInput("no OUTPUT given for the volumes");

  // A directory gets the volumes of the name the records carry.
  const bool toDirectory = platform::EndsWithSeparator(given) || fs.DirectoryExists(given);
  if (toDirectory && !options.recordName)
    throw EBadInput(Quoted(options.output) +
                    " is a directory: a split from a stream needs the volumes' file name in "
                    "OUTPUT, or --name");
  // The recorded name stands in for the source path, which gives a stream's volumes no name.
  const std::string output =
      toDirectory ? program::CompleteOutputPath(*options.recordName, given, true) : given;
  const std::string directory = program::OutputDirectoryOf(output);
  if (!fs.DirectoryExists(directory))
    throw EBadInput(WithReason("cannot write volumes to " + Quoted(directory), ENOENT));

  if (fs.IsRemovable(directory))
    throw EBadInput("a split from a stream needs a fixed destination: " + Quoted(directory) +
                    " is on removable media, and a stream cannot be read again for another "
                    "disk");
  // The multi method passes with the automatic size, which its usage text gives as a fixed byte
  // count.
  if (options.size == engine::TSizePreset::Automatic && method == engine::TMethod::SingleFile)
    throw EBadInput(
        "a split from a stream needs --size: the automatic size follows the destination disk, "
        "and a stream cannot be read again for another disk");
  if (options.resume || options.resumeAt)
    throw EBadInput("a split from a stream cannot be resumed: its bytes cannot be read again");

  engine::TSplitJob job;
  job.Operation = engine::kSplitRequested;
  job.InputPath = input;
  job.OutputPath = output;
  job.DestDirectory = platform::WithTrailingSeparator(directory);
  job.MethodText = engine::MethodTextOf(method);
  job.SizeText = engine::SizeTextOf(options.size);
  job.CustomBlocks = options.customBlocks;
  // The size is not known before the end: the volumes leave room for a last,
  // shorter block in any case, so that none passes the size.
  if (options.volumeBytes) {
    const std::int64_t block = engine::kBlockSize;
    // Stands in for the unknown source length: the whole blocks that fit beside a record, plus a
    // block less one byte. With 8192-byte blocks and 100000 bytes left after the record, whole is
    // 12 and the length passed is 98304 + 8191 = 106495.
    const std::int64_t whole = (*options.volumeBytes - engine::kMaxRecordLength) / block;
    job.CustomBlocks =
        CustomBlocksForVolumeBytes(*options.volumeBytes, method, whole * block + block - 1)
            .value_or(options.customBlocks);
  }
  job.SecureMode = options.secureMode;
  job.Checksum = options.checksum;
  job.Recovery = options.recovery;
  job.SourceName = options.recordName.value_or(platform::StemOf(platform::FileNamePart(output)));
  job.FromStream = true;
  // Read while the job is built, so the age is the split's start, not its end.
  job.StreamAge = platform::DosDateTime(std::time(nullptr));
  return job;
}

}  // namespace corvelle::cli
