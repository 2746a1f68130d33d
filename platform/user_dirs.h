#pragma once
// The user's directories as the freedesktop base directory rules give them.
// A value that is not an absolute path is ignored, as the rules require.
#include <string>
#include <vector>

namespace corvelle::platform {

// $HOME, else the account's home from the password database.
std::string HomeDirectory();

// $XDG_CONFIG_HOME, else $HOME/.config.
std::string UserConfigHome();

// $XDG_DATA_HOME, else $HOME/.local/share.
std::string UserDataHome();

// The absolute entries of $XDG_DATA_DIRS, else /usr/local/share and /usr/share.
std::vector<std::string> SystemDataDirs();

}  // namespace corvelle::platform
