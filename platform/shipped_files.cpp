#include "platform/shipped_files.h"

#include <filesystem>
#include <system_error>

#include "platform/process.h"

namespace corvelle::platform {

std::string ShippedFilePathFrom(const std::string& executableDirectory, std::string_view name) {
  namespace fs = std::filesystem;
  const fs::path beside = fs::path(executableDirectory) / name;
  // lexically_normal turns /usr/bin/../share into /usr/share, the form a user
  // recognises in a message or an editor's title.
  const fs::path installed =
      (fs::path(executableDirectory) / ".." / "share" / "corvelle" / name).lexically_normal();
  std::error_code error;
  if (fs::exists(beside, error)) return beside.string();
  if (fs::exists(installed, error)) return installed.string();
  return beside.string();
}

std::string ShippedFilePath(std::string_view name) {
  return ShippedFilePathFrom(ExecutableDirectory(), name);
}

}  // namespace corvelle::platform
