#pragma once
// The ".vol" file-type association, kept in the HKEY_CLASSES_ROOT hive: the
// extension's key names the file type "Corvelle_File", whose open command is
// this program's path followed by " %1". The start-up check and repair work
// on that store alone. The desktop's default for the volumes' MIME type (the
// user's mimeapps.list) is the user's: it changes only when the user asks for
// it (MakeDesktopDefault), never because the program started.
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
// program's open command; never sets it. Registry errors pass to the caller.
void IsFileHandler(const std::string& extension, bool& defVolHandler);

// Creates the keys that are missing and writes each default value that
// differs; values that already match are left untouched, nothing is deleted.
void MakeDefHandler(const std::string& extension);

// Where the program's desktop entry is installed, puts it first among the
// user's defaults for the volumes' MIME type, keeping the others after it;
// false (nothing written) without the entry. EProfileError "Unable to write
// to ..." when mimeapps.list cannot be written.
bool MakeDesktopDefault();

}  // namespace corvelle::program
