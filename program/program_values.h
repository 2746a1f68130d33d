#pragma once
// Program-wide values set while the main window is created.
#include <string>
#include <vector>

namespace corvelle::program {

inline constexpr char kProductName[] = "Corvelle";
inline constexpr char kProductVersion[] = "3.4";
// Product name, one blank, version: the main window's caption and the title
// of the application's error box; the dialogs use it in their captions.
inline constexpr char kProgramTitle[] = "Corvelle 3.4";
// A bare file name; the Help menu builds its own full path.
inline constexpr char kHelpFileName[] = "Corvelle.hlp";

// Source paths collected by the last click in the file list while the
// multi-file method is chosen.
std::vector<std::string>& SelectedFiles();
// A web browser is available for the Internet menu items.
bool& BrowserFound();
// The program is the registered handler for volume files.
bool& DefVolHandler();

}  // namespace corvelle::program
