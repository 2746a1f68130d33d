/*
 * Turns a status code into the text shown for it, and an exception into its code. Both rest on
 * TStatusCode, whose values are the indexes of the text table, so the two must keep the same
 * order.
 */
#include "program/status_codes.h"

#include <array>

#include "engine/errors.h"
#include "platform/translation.h"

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
  // Codes 0 to 16 have a text; 17 and above take the general one.
  return platform::Translate(code < kTexts.size() ? kTexts[code] : "Unknow error occurred.");
}

// The result 0 is also a valid index of the text table, so test for it before calling StatusText.
unsigned StatusCodeFor(const std::exception& error) {
  if (dynamic_cast<const ENoInputSpecified*>(&error)) return kStatusNoInput;
  if (dynamic_cast<const ENoMedia*>(&error)) return kStatusNoMedia;
  if (dynamic_cast<const ENoFile*>(&error)) return kStatusNoFile;
  if (dynamic_cast<const ENoOutputSpecified*>(&error)) return kStatusNoOutput;
  if (dynamic_cast<const ENotSplitFile*>(&error)) return kStatusNotSplitArchive;
  return 0;
}

}  // namespace corvelle::program
