#pragma once
// The desktop's handlers for documents and web pages.
#include "program/launcher.h"

namespace corvelle::shell {

// A web page's launch is not examined; a document's is, so that the user can
// be told where to open it by hand.
program::TLauncher& DesktopLauncher();

}  // namespace corvelle::shell
