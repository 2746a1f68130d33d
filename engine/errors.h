#pragma once
// The program's exception classes. Each carries only a message; the handlers
// that catch them turn the class into a status code (program/status_codes.h)
// or a result code (engine/job.h).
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

}  // namespace corvelle
