#pragma once
// The ".vol" file-type association, kept in the HKEY_CLASSES_ROOT hive: the
// extension's key names the file type "Corvelle_File", whose open command is
// this program's path followed by " %1". Where the program's desktop entry is
// installed, the association also makes it the user's freedesktop default
// for the volumes' MIME type (in the user's own mimeapps.list).
#include <string>
#include <string_view>

namespace corvelle::program {

// The extension the program registers, without its dot.
inline constexpr std::string_view kVolumeExtension = "vol";

inline constexpr std::string_view kFileTypeName = "Corvelle_File";
inline constexpr std::string_view kFileTypeDescription = "Corvelle File";
inline constexpr std::string_view kOpenCommandKey = "Corvelle_File\\shell\\open\\command";

// The volumes' MIME type, as dist/desktop/corvelle-mime.xml defines it, and
// the desktop entry that opens them.
inline constexpr char kVolumeMimeType[] = "application/x-corvelle-volume";
inline constexpr char kDesktopEntryId[] = "corvelle.desktop";

// The running executable's full path, one blank and "%1", unquoted.
std::string OpenCommand();

// Clears defVolHandler when "." + extension is not associated with this
// program's open command, or, for "vol" with the desktop entry installed,
// when the user's default for the MIME type is another program; never sets
// it. Registry errors pass to the caller.
void IsFileHandler(const std::string& extension, bool& defVolHandler);

// Creates the keys that are missing and writes each default value that
// differs; values that already match are left untouched, nothing is deleted.
// For "vol" with the desktop entry installed, then makes the program the
// user's default for the MIME type (EProfileError "Unable to write to ..."
// when mimeapps.list cannot be written).
void MakeDefHandler(const std::string& extension);

}  // namespace corvelle::program
