#pragma once
// The program's exception classes. Each carries only a message; the handlers
// that catch them turn the class into a status code (program/status_codes.h)
// or a result code (engine/job.h).
#include "platform/exception.h"

namespace corvelle {

struct ENoMedia : Exception {
  using Exception::Exception;
};
struct ENoFile : Exception {
  using Exception::Exception;
};
struct ENoOutputSpecified : Exception {
  using Exception::Exception;
};
struct ENoInputSpecified : Exception {
  using Exception::Exception;
};
struct ENoOverwrite : Exception {
  using Exception::Exception;
};
struct ENotSplitFile : Exception {
  using Exception::Exception;
};
// An output that cannot take volume files: standard output, a device.
struct ENotForFiles : Exception {
  using Exception::Exception;
};
struct EUnHandled : Exception {
  using Exception::Exception;
};

}  // namespace corvelle
