#pragma once
// The program's exception classes. Each carries only a message; the handlers
// that catch them turn the class into a status or result code.
#include "platform/exception.h"

namespace corvelle {

#define CORVELLE_EXCEPTION(Name)  \
  class Name : public Exception { \
   public:                        \
    using Exception::Exception;   \
  }

CORVELLE_EXCEPTION(ENoMedia);
CORVELLE_EXCEPTION(ENoFile);
CORVELLE_EXCEPTION(ENoOutputSpecified);
CORVELLE_EXCEPTION(ENoInputSpecified);
CORVELLE_EXCEPTION(ENoOverwrite);
CORVELLE_EXCEPTION(ENotSplitFile);
CORVELLE_EXCEPTION(EUnHandled);

#undef CORVELLE_EXCEPTION

// The status codes a command shows for what stopped it: the main window in
// its status bar, the terminal program on stderr. Texts: program/status_codes.h.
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

}  // namespace corvelle
