#include "cli/split_restore_command.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include "cli/destination_directory.h"
#include "cli/error_line.h"
#include "cli/exit_status.h"
#include "cli/input_check.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "cli/size_text.h"
#include "cli/stream_split.h"
#include "cli/terminal_user.h"
#include "engine/errors.h"
#include "engine/queue_hand_over.h"
#include "engine/split_thread.h"
#include "engine/volume_format.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stream_files.h"
#include "platform/translation.h"
#include "program/command_input.h"
#include "program/job_outcome.h"
#include "program/output_name.h"
#include "program/stopped_split.h"

namespace corvelle::cli {

namespace {

// The method a volume's record names: "s" single-file, "m" multi-file;
// nullopt for a volume that cannot be read as one, which the job reports.
std::optional<engine::TMethod> RecordedMethod(platform::FileSystem& fs, const std::string& path) {
  if (!fs.FileExists(path)) return std::nullopt;
  const std::unique_ptr<platform::File> volume = fs.OpenRead(path);
  if (!volume) return std::nullopt;
  const engine::TRecordRead read = engine::ReadVolumeRecord(*volume);
  if (read.status != engine::TRecordStatus::Ok) return std::nullopt;
  const engine::TParsedRecord parsed = engine::ParseRecordFields(read.record);
  if (!parsed) return std::nullopt;
  return parsed.fields.method;
}

// The input tests' failures, which name what is wrong, end the command as
// bad input (exit status 2, no hint to read the usage). The window's text
// names the path it tested; the terminal quotes it and adds the system's
// reason.
void AsBadInput(const std::function<void()>& tests) {
  try {
    tests();
  } catch (const ENoInputSpecified& e) {
    throw EBadInput(e.what());
  } catch (const ENoOutputSpecified& e) {
    throw EBadInput(e.what());
  } catch (const ENotForFiles& e) {
    throw EBadInput(e.what());
  } catch (const ENoMedia& e) {
    const std::string text = e.what();
    const auto colon = text.find(": ");
    if (colon == std::string::npos) throw EBadInput(text);
    const std::string path = text.substr(colon + 2);
    const bool wantDirectory = text.find("output path") != std::string::npos;
    throw EBadInput(
        WithReason(text.substr(0, colon) + ": " + Quoted(path), PathError(path, wantDirectory)));
  }
}
}  // namespace

int RunSplitCommand(TJobOptions options) {
  const std::string givenOutput = options.output;
  if (platform::IsStreamPath(options.input)) {
    AsBadInput(
        [&] { program::TestOutputForFiles(givenOutput, program::AbsolutePath(options.output)); });
    return RunJobFromTerminal(StreamSplitJob(options), options);
  }
  options.input = program::AbsolutePath(options.input);
  options.output = program::AbsolutePath(options.output);

  // The main window's tests, in its order.
  platform::FileSystem& fs = platform::SystemFileSystem();
  std::string output;
  AsBadInput([&] {
    output =
        program::TestSplitPaths(fs, options.input,
                                program::CompleteOutputPath(options.input, options.output,
                                                            fs.DirectoryExists(options.output)));
    program::TestOutputForFiles(givenOutput, output);
    program::TestSplitDirectory(fs, output);
  });
  const std::string directory = program::OutputDirectoryOf(output);

  engine::TSplitJob job;
  job.Operation = engine::kSplitRequested;
  job.InputPath = options.input;
  job.OutputPath = output;
  job.DestDirectory = platform::WithTrailingSeparator(directory);
  job.MethodText = engine::MethodTextOf(options.method.value_or(engine::TMethod::SingleFile));
  job.SizeText = engine::SizeTextOf(options.size);
  job.CustomBlocks = options.customBlocks;
  if (options.volumeBytes)
    job.CustomBlocks =
        engine::CustomBlocksForVolumeBytes(*options.volumeBytes,
                                           options.method.value_or(engine::TMethod::SingleFile),
                                           fs.FileSize(options.input))
            .value_or(options.customBlocks);
  job.SecureMode = options.secureMode;
  job.Checksum = options.checksum;
  if (options.recordName) job.SourceName = *options.recordName;
  if (options.resume) {
    if (!program::ResumableInPlace(fs, output))
      throw EBadInput("--resume checks the volumes where they are, and " + Quoted(directory) +
                      " is on removable media: give --resume-at N, the first volume to write");
    job.ResumeAt = engine::kResumeFind;
  } else if (options.resumeAt) {
    // A single-file volume ends where its size does, and the next begins on a
    // new disk; a multi-file set goes on filling each disk as far as it takes.
    if (options.method == engine::TMethod::MultiFile)
      throw EBadInput(
          "--resume-at needs the single method: multi-file volumes fill each disk as far as it "
          "takes, so where volume N begins does not follow from the source");
    job.ResumeAt = *options.resumeAt;
  }
  job.Recovery = options.recovery;
  return RunJobFromTerminal(job, options);
}

int RunRestoreCommand(TJobOptions options) {
  const bool toStream = options.output == platform::kStandardStream;
  if (toStream && options.keepTime)
    throw EUsage("--keep-time needs a DESTDIR: standard output has no last-write time");
  options.input = program::AbsolutePath(options.input);
  if (!toStream) options.output = program::AbsolutePath(options.output);

  // A missing volume is left to the job, which asks for its disk.
  platform::FileSystem& fs = platform::SystemFileSystem();
  AsBadInput([&] {
    program::TestInputGiven(options.input);
    if (fs.DirectoryExists(options.input))
      throw EBadInput(WithReason("cannot restore from " + Quoted(options.input), EISDIR));
    program::TestOutputGiven(options.output);
  });

  engine::TSplitJob job;
  job.Operation = engine::kRestoreRequested;
  job.InputPath = options.input;
  // The single-file restore writes to DestDirectory, the multi-file restore
  // to the directory part of OutputPath: both name DESTDIR.
  job.DestDirectory = platform::WithTrailingSeparator(options.output);
  job.OutputPath = job.DestDirectory;
  // The volume says which restore it needs; --method, when given, must agree.
  const std::optional<engine::TMethod> recorded = RecordedMethod(fs, options.input);
  if (recorded && options.method && *recorded != *options.method)
    throw EBadInput(Quoted(platform::FileNamePart(options.input)) + " is a " +
                    (*recorded == engine::TMethod::SingleFile ? "single-file" : "multi-file") +
                    " volume: restore it with --method " + MethodWord(*recorded) +
                    ", or without --method");
  job.MethodText =
      engine::MethodTextOf(recorded.value_or(options.method.value_or(engine::TMethod::SingleFile)));
  job.SecureMode = options.secureMode;
  job.KeepTime = options.keepTime;
  if (toStream) {
    job.ToStream = true;
    job.DestDirectory.clear();
    job.OutputPath = platform::kStandardStream;
    return RunJobFromTerminal(job, options);
  }
  // Made once the arguments are known to be good; taken back, as far as it
  // stays empty, when the restore does not complete.
  TDestinationDirectory destination(options.output);
  AsBadInput([&] { program::TestOutputDirectory(fs, options.output); });
  const int status = RunJobFromTerminal(job, options);
  if (status == kExitCompleted) destination.Keep();
  return status;
}

namespace {

// True when standard output is a pipe whose reading end was closed.
bool StandardOutputReaderGone() {
  struct pollfd out {
    STDOUT_FILENO, 0, 0
  };
  return ::poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
}

[[noreturn]] void EndAsBrokenPipe() {
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
  std::_Exit(128 + SIGPIPE);
}

std::string QuotedFailure(std::string_view failure) {
  // "path: reason": the reason holds no "/", so the path ends at the first
  // ": " after its last "/".
  const auto slash = failure.rfind('/');
  const auto colon = failure.find(": ", slash == std::string_view::npos ? 0 : slash);
  if (colon == std::string_view::npos) return std::string(failure);
  return Quoted(failure.substr(0, colon)) + std::string(failure.substr(colon));
}

std::string FailureLine(std::string_view boxText, std::string_view failure) {
  if (failure.empty()) return std::string(boxText);
  std::string line = OneLine(boxText);
  if (line.ends_with('.')) line.pop_back();
  return line + ": " + QuotedFailure(failure);
}

}  // namespace

int RunJobFromTerminal(const engine::TSplitJob& job, const TJobOptions& options) {
  engine::TJobShared shared;
  TTerminalUser user(std::cin, std::cerr,
                     {.interactive = isatty(STDIN_FILENO) == 1,
                      .progress = !options.quiet && isatty(STDERR_FILENO) == 1,
                      .yes = options.yes,
                      .blocksKept = &shared.BlocksKept});
  engine::TQueueHandOver handOver;  // this thread serves the worker's calls
  shared.Running = true;
  shared.JobState = job.Operation;

  std::optional<engine::TJobOutcome> outcome;
  TInterruptGuard interrupt(shared);
  interrupt.StartShielded([&] {
    engine::TSplitThread::Start(job, shared, user, handOver,
                                [&](const engine::TJobOutcome& ended) { outcome = ended; });
  });
  handOver.ServeUntil([&] { return outcome.has_value(); });
  user.EndProgress();

  const program::TOutcomeWords words = program::OutcomeWords(job, *outcome, Quoted);
  // Standard output carries a restore's data and nothing else.
  std::ostream& closing = job.ToStream ? std::cerr : std::cout;
  if (words.exitStatus == program::kExitCompleted) {
    if (!options.quiet)
      for (const std::string& line : words.closingWords) closing << TerminalText(line) << '\n';
    return words.exitStatus;
  }
  // A reader that left early ends a writer as a pipe ends any: quietly.
  if (job.ToStream && StandardOutputReaderGone()) EndAsBrokenPipe();
  // The file and the system's reason, as split and cat name them, end the
  // line that tells the failure; a failure the job told itself gets no
  // second, vaguer line, only that reason.
  std::vector<std::string> lines = words.closingWords;
  const std::string failure =
      words.exitStatus == program::kExitFailed ? outcome->FailureText : std::string();
  if (!failure.empty()) {
    if (lines.empty())
      lines.push_back(QuotedFailure(failure));
    else
      lines.front() = FailureLine(lines.front(), failure);
  }
  if (job.ToStream && shared.BlocksKept > 0)
    lines.push_back("the output on standard output is incomplete: the restore did not end");
  // Secure mode met the volumes of this split's own earlier, stopped run.
  if (outcome->ResultCode == engine::kResultSplitExists)
    if (const auto next = program::StoppedSplitAt(platform::SystemFileSystem(), job)) {
      std::string hint = platform::Translate(
          "the destination holds a stopped split of this source, up to volume %s: --resume "
          "continues it");
      if (const auto at = hint.find("%s"); at != std::string::npos)
        hint.replace(at, 2, std::to_string(*next - 1));
      lines.push_back(hint);
    }
  for (const std::string& line : lines) WriteError(line);
  return words.exitStatus;
}

}  // namespace corvelle::cli
