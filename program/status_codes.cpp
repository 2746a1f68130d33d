#include "program/status_codes.h"

#include <array>

namespace corvelle::program {

std::string StatusText(unsigned code) {
  // The texts are shown as they stand, spelling included.
  static const std::array<const char*, 17> kTexts = {
      "Thrandor is hyper cool...",
      "No input file path specified",
      "No media or device available",
      "Specified file doesn't exist",
      "No web browser detected",
      "Already spliting or restoring",
      "Spliting...",
      "Restoring...",
      "Running thread",
      "Interrupted by an error",
      "Finished sucessfuly",
      "Nothing to cancel",
      "No output file path specified",
      "Specified output file exists and overwrite not allowed",
      "Selected file is not a split archive",
      "Nothing selected",
      "Stopped before the job completed",
  };
  return code < kTexts.size() ? kTexts[code] : "Unknow error occurred.";
}

}  // namespace corvelle::program
