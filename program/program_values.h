#pragma once
// Program-wide values set while the main window is created.
#include <string>
#include <vector>

namespace corvelle::program {

// Source paths collected by the last click in the file list while the
// multi-file method is chosen.
std::vector<std::string>& SelectedFiles();
// A web browser is available for the Internet menu items.
bool& BrowserFound();
// The program is the registered handler for volume files.
bool& DefVolHandler();

}  // namespace corvelle::program
