#pragma once
// Which settings file the program reads and writes. The one shipped with the
// programs (platform/shipped_files.h) is a read-only default; the program
// uses the user's own copy, $XDG_CONFIG_HOME/corvelle/Corvelle.dat, made from
// the shipped one the first time it is needed. Later changes to the shipped
// file do not reach an existing copy.
#include <string>

namespace corvelle::program {

// The user's copy: $XDG_CONFIG_HOME/corvelle/Corvelle.dat (~/.config/...).
std::string UserSettingsFilePath();

// The shipped default: platform::ShippedFilePath("Corvelle.dat").
std::string ShippedSettingsFilePath();

// Makes `user` from `shipped` when `user` does not exist yet (the folder
// created as needed, the copy written whole or not at all) and returns the
// file to read the settings from: `user` when it exists, else `shipped`, so
// that an unwritable configuration folder loses no setting. Nothing is
// reported here; a later write to `user` fails with "Unable to write to ...".
std::string PrepareUserSettingsFile(const std::string& user = UserSettingsFilePath(),
                                    const std::string& shipped = ShippedSettingsFilePath());

}  // namespace corvelle::program
