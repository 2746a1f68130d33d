/*
 * Checks a split's input and output paths before work starts, throwing an exception typed by the
 * kind of problem. TestSplitPaths comes first: it returns the completed output name that the later
 * output checks take. VolumesCoverInput throws nothing for a match but answers whether a volume
 * name of this output already leads to the input file itself.
 */
#include "program/command_input.h"

#include <filesystem>

#include "engine/errors.h"
#include "engine/volume_format.h"
#include "platform/output_places.h"
#include "platform/paths.h"
#include "platform/stream_files.h"
#include "platform/translation.h"
#include "program/output_name.h"

namespace corvelle::program {
namespace {

// The message in the user's language, with the quoted path in place of "%s".
std::string Naming(const char* message, const std::string& path) {
  // Translated before the path goes in, because the catalog knows the message only with its "%s".
  std::string text = platform::Translate(message);
  if (const auto at = text.find("%s"); at != std::string::npos)
    text.replace(at, 2, "'" + path + "'");
  return text;
}

}  // namespace

void TestInputGiven(const std::string& input) {
  if (input.empty()) throw ENoInputSpecified("Error - No input file specified");
}

void TestOutputGiven(const std::string& output) {
  if (output.empty()) throw ENoOutputSpecified("Error - No output path specified");
}

void TestOutputDirectory(platform::FileSystem& fs, const std::string& directory) {
  if (!fs.DirectoryExists(directory))
    throw ENoMedia("Error - Specified output path not available: " + directory);
}

std::string TestSplitPaths(platform::FileSystem& fs, const std::string& input,
                           const std::string& output) {
  // Input before output: when both are missing, the input is the one reported.
  TestInputGiven(input);
  // Only a file can be split: a pipe or a device (standard input among them)
  // has no size to plan the volumes from.
  std::error_code error;
  if (!fs.FileExists(input) || !std::filesystem::is_regular_file(input, error))
    throw ENoMedia("Error - Specified input file is not available: " + input);
  TestOutputGiven(output);
  return CompleteOutputName(input, output);
}

void TestOutputForFiles(const std::string& given, const std::string& completedOutput) {
  if (given == platform::kStandardStream)
    throw ENotForFiles(platform::Translate(
        "a split writes volume files: '-' (standard output) cannot be its output"));
  if (platform::IsSpecialFile(completedOutput))
    throw ENotForFiles(
        Naming("%s is not a file or a directory: a split writes volume files", given));
  const std::string directory = platform::DirectoryPart(completedOutput);
  std::error_code error;
  // Resolves links and ".." in the part that exists, so a link leading into /dev is caught too. On
  // failure the result is empty and only the filesystem type decides.
  const std::string real = std::filesystem::weakly_canonical(directory, error).string();
  const auto under = [&](std::string_view top) {
    // The added "/" keeps "/devel" from counting as under "/dev".
    return real == top || real.starts_with(std::string(top) + "/");
  };
  if (platform::IsSystemFilesystem(platform::FilesystemTypeOf(directory)) || under("/dev") ||
      under("/proc") || under("/sys"))
    throw ENotForFiles(
        Naming("cannot write volumes into %s: it holds the system's devices or state, not files",
               directory));
}

void TestSplitDirectory(platform::FileSystem& fs, const std::string& completedOutput) {
  TestOutputDirectory(fs, platform::DirectoryPart(completedOutput));
}

bool VolumesCoverInput(platform::FileSystem& fs, const std::string& input,
                       const std::string& output, const std::string& methodText) {
  const auto source = fs.Identity(input);
  if (!source) return false;
  const engine::TMethod method = engine::MethodFor(methodText);
  // Volume names differ only in the number: the text around it is fixed.
  const std::string first = platform::FileNamePart(engine::VolumeFileName(output, 1, method));
  const std::string second = platform::FileNamePart(engine::VolumeFileName(output, 2, method));
  // The first differing character is where the number stands, so the two names must differ. Names
  // such as "x1.v" and "x2.v" would give head "x" and tail ".v", and "x12.v" then holds the number
  // "12".
  std::size_t prefix = 0;
  while (prefix < first.size() && first[prefix] == second[prefix]) ++prefix;
  const std::string head = first.substr(0, prefix);
  const std::string tail = first.substr(prefix + 1);

  std::error_code error;
  const std::string directory = platform::DirectoryPart(output);
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::path path = it->path();
    const std::string name = path.filename().string();
    // The length test comes first: it leaves at least one character for the number, stops head and
    // tail from overlapping, and keeps the subtraction below from wrapping round.
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
      continue;
    const std::string number = name.substr(head.size(), name.size() - head.size() - tail.size());
    const auto volume = engine::ParseRecordNumber(number);
    if (!volume || *volume < 1) continue;
    // Compared by file identity, not by name, so a hard or symbolic link to the input is found as
    // well. An entry that has vanished has no identity and cannot match, as `source` is known to
    // hold one.
    if (fs.Identity(path.string()) == source) return true;
  }
  // Also the answer when the directory cannot be read, since an error ends the loop.
  return false;
}

}  // namespace corvelle::program
