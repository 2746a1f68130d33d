#pragma once
// Desktop entries and the user's default applications, as freedesktop
// desktops keep them: entries in applications/ under the data directories,
// defaults in the [Default Applications] group of the user's mimeapps.list.
// Only the user's own configuration is ever written.
#include <string>

namespace corvelle::platform {

// True when applications/<desktopId> is in $XDG_DATA_HOME or one of
// $XDG_DATA_DIRS: a desktop can start the program through it.
bool DesktopEntryInstalled(const std::string& desktopId);

// $XDG_CONFIG_HOME/mimeapps.list.
std::string UserMimeAppsList();

// True when the user's mimeapps.list names desktopId first for the type.
bool IsUserDefaultApplication(const std::string& mimeType, const std::string& desktopId);

// Puts desktopId first in the type's default list of the user's
// mimeapps.list, keeping the other entries after it and every other line of
// the file; creates the configuration folder when missing. A list that
// already starts with it is not written. Throws EProfileError
// "Unable to write to <path>".
void MakeUserDefaultApplication(const std::string& mimeType, const std::string& desktopId);

}  // namespace corvelle::platform
