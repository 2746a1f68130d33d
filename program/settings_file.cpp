#include "program/settings_file.h"

#include <filesystem>
#include <system_error>

#include "platform/file_replace.h"
#include "platform/shipped_files.h"
#include "platform/user_dirs.h"
#include "program/settings_store.h"

namespace corvelle::program {

std::string UserSettingsFilePath() {
  return platform::UserConfigHome() + "/corvelle/" + kSettingsFileName;
}

std::string ShippedSettingsFilePath() { return platform::ShippedFilePath(kSettingsFileName); }

std::string PrepareUserSettingsFile(const std::string& user, const std::string& shipped) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::exists(user, error)) return user;
  if (error) return shipped;
  const auto contents = platform::ReadWholeFile(shipped, error);
  // No shipped file: nothing to copy, and the user's file reads as empty
  // until a write makes it.
  if (!contents) return error ? shipped : user;
  fs::create_directories(fs::path(user).parent_path(), error);
  if (error) return shipped;
  // Under the file's lock, so a second instance starting at the same moment
  // neither tears the copy nor replaces one already made.
  const platform::FileLock lock(user);
  if (lock.Error()) return shipped;
  if (fs::exists(user, error)) return user;
  if (platform::ReplaceFileContents(user, *contents)) return shipped;
  return user;
}

}  // namespace corvelle::program
