#pragma once
// Programs the desktop starts for us.
#include <string>

namespace corvelle::platform {

// A web browser is registered: the classes hive has the key
// "http\shell\open\command", or (unless `askDesktop` is false) the desktop
// has a handler for http URLs.
bool BrowserRegistered(bool askDesktop = true);

// Hands an existing local file to the desktop's handler for its type
// (xdg-open). False when the file does not exist, when the opener cannot be
// started, or when it ends with an error within a short wait (no program for
// the type). An opener still running after the wait has started a program
// and counts as success; it is reaped in the background.
bool OpenWithDesktop(const std::string& path);

}  // namespace corvelle::platform
