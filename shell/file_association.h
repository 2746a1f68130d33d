#pragma once
// The ".vol" file-type association, kept in the HKEY_CLASSES_ROOT hive: the
// extension's key names the file type "Corvelle_File", whose open command is
// this program's path followed by " %1".
#include <string>
#include <string_view>

namespace corvelle::shell {

// The extension the program registers, without its dot.
inline constexpr std::string_view kVolumeExtension = "vol";

inline constexpr std::string_view kFileTypeName = "Corvelle_File";
inline constexpr std::string_view kFileTypeDescription = "Corvelle File";
inline constexpr std::string_view kOpenCommandKey = "Corvelle_File\\shell\\open\\command";

// The running executable's full path, one blank and "%1", unquoted.
std::string OpenCommand();

// Clears defVolHandler when "." + extension is not associated with this
// program's open command; never sets it. Registry errors pass to the caller.
void IsFileHandler(const std::string& extension, bool& defVolHandler);

// Creates the keys that are missing and writes each default value that
// differs; values that already match are left untouched, nothing is deleted.
void MakeDefHandler(const std::string& extension);

}  // namespace corvelle::shell
