#pragma once
// Programs the desktop starts for us.

namespace corvelle::platform {

// A web browser is registered: the classes hive has the key
// "http\shell\open\command", or the desktop has a handler for http URLs.
// CORVELLE_NO_DESKTOP_BROWSER=1 leaves the desktop out (for tests).
bool BrowserRegistered();

}  // namespace corvelle::platform
