/*
 * Looks up installed desktop entries and edits the user's list of default programs for a MIME
 * type. Both the query and the change read the list through the same splitter, and its first entry
 * is the default. A change rebuilds the whole list in memory and stores it with a single write.
 */
#include "platform/desktop_defaults.h"

#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/profile.h"
#include "platform/user_dirs.h"

namespace corvelle::platform {
namespace {

constexpr char kDefaultsGroup[] = "Default Applications";

// Empty pieces are dropped, so "a.desktop;;b.desktop;" gives two ids and a trailing semicolon adds
// none.
std::vector<std::string> DesktopIds(const std::string& list) {
  std::vector<std::string> ids;
  std::istringstream in(list);
  for (std::string id; std::getline(in, id, ';');)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

// A missing value becomes an empty list, which callers treat as no default chosen.
std::vector<std::string> UserDefaults(const std::string& mimeType) {
  return DesktopIds(ProfileFile(UserMimeAppsList()).Read(kDefaultsGroup, mimeType).value_or(""));
}

}  // namespace

bool DesktopEntryInstalled(const std::string& desktopId) {
  std::vector<std::string> dirs{UserDataHome()};
  for (const std::string& dir : SystemDataDirs()) dirs.push_back(dir);
  // With an error code, a directory that cannot be examined counts as a miss instead of throwing.
  std::error_code error;
  for (const std::string& dir : dirs)
    if (std::filesystem::is_regular_file(std::filesystem::path(dir) / "applications" / desktopId,
                                         error))
      return true;
  return false;
}

std::string UserMimeAppsList() { return UserConfigHome() + "/mimeapps.list"; }

bool IsUserDefaultApplication(const std::string& mimeType, const std::string& desktopId) {
  const std::vector<std::string> ids = UserDefaults(mimeType);
  return !ids.empty() && ids.front() == desktopId;
}

void MakeUserDefaultApplication(const std::string& mimeType, const std::string& desktopId) {
  const std::vector<std::string> old = UserDefaults(mimeType);
  if (!old.empty() && old.front() == desktopId) return;
  std::string list = desktopId + ";";
  // Skipping desktopId here moves it rather than duplicating it: making b the default turns "a;b;"
  // into "b;a;".
  for (const std::string& id : old)
    if (id != desktopId) list += id + ";";
  std::error_code error;
  std::filesystem::create_directories(UserConfigHome(), error);  // the write reports a failure
  ProfileFile(UserMimeAppsList()).WriteString(kDefaultsGroup, mimeType, list);
}

}  // namespace corvelle::platform
