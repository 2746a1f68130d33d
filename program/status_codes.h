#pragma once
// The status codes, their texts, and the exception classes they stand for.
#include <exception>
#include <string>

namespace corvelle::program {

// The status codes a command shows for what stopped it, and for a job's
// start and end: the main window in its status bar, the terminal program on
// stderr.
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
  kStatusStopped = 16,  // the user stopped the running job
};

// The text of a code; a code without a text of its own has a general one.
std::string StatusText(unsigned code);

// The status code that a command's handler shows for one of the program's
// exception classes (engine/errors.h) that stopped it; 0 for any other
// error, which goes to the application's error box.
unsigned StatusCodeFor(const std::exception& error);

}  // namespace corvelle::program
