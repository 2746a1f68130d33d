/*
 * Keeps program-wide values in function-local statics and hands them out by reference, so callers
 * share them.
 */
#include "program/program_values.h"

namespace corvelle::program {

std::vector<std::string>& SelectedFiles() {
  static std::vector<std::string> files;
  return files;
}

bool& BrowserFound() {
  static bool found = false;
  return found;
}

bool& DefVolHandler() {
  // Starts true because IsFileHandler only clears it.
  static bool handler = true;
  return handler;
}

}  // namespace corvelle::program
