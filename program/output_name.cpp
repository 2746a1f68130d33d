/*
 * Turns the output a user gives into the path a split writes to. Completion hinges on an empty
 * file-name part, so CompleteOutputPath adds the separator to a directory's name before it calls
 * CompleteOutputName.
 */
#include "program/output_name.h"

#include <filesystem>

#include "platform/paths.h"

namespace corvelle::program {

std::string CompleteOutputName(std::string_view input, std::string_view output) {
  if (!platform::FileNamePart(output).empty()) return std::string(output);
  return std::string(output) + platform::StemOf(platform::FileNamePart(input)) + ".vol";
}

std::string AbsolutePath(std::string_view path) {
  if (path.empty()) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // A path that cannot be made absolute goes back as it was given.
  return error ? std::string(path) : absolute.string();
}

std::string CompleteOutputPath(std::string_view source, std::string_view output,
                               bool outputIsDirectory) {
  if (!platform::EndsWithSeparator(output) && !outputIsDirectory) return std::string(output);
  // With "dir/report.doc" and an existing directory "out", "out/" is passed on and
  // "out/report.vol" comes back.
  return CompleteOutputName(source, platform::WithTrailingSeparator(output));
}

std::string OutputDirectoryOf(std::string_view output) {
  const std::string directory = platform::DirectoryPart(output);
  return directory.empty() ? "." : directory;
}

}  // namespace corvelle::program
