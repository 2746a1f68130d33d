#pragma once
// The texts of the status codes (engine/errors.h) that the main window shows
// in its status bar and the terminal program prints.
#include <string>

#include "engine/errors.h"

namespace corvelle::program {

// The text of a code; a code without a text of its own has a general one.
std::string StatusText(unsigned code);

}  // namespace corvelle::program
