#pragma once
// The status codes that ShowErr shows in the main window's status bar.
#include <string>

namespace corvelle::program {

enum TStatusCode : unsigned {
  kStatusNoInput = 1,
  kStatusNoMedia = 2,
  kStatusNoFile = 3,
  kStatusNoBrowser = 4,
  kStatusAlreadyRunning = 5,
  kStatusSplitting = 6,
  kStatusRestoring = 7,
  kStatusRunningThread = 8,
  kStatusInterrupted = 9,
  kStatusFinished = 10,
  kStatusNothingToCancel = 11,
  kStatusNoOutput = 12,
  kStatusOutputExists = 13,
  kStatusNotSplitArchive = 14,
  kStatusNothingSelected = 15,
};

// The text of a code; a code without a text of its own has a general one.
std::string StatusText(unsigned code);

}  // namespace corvelle::program
