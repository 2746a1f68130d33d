/*
 * Maps a job's result code to the text of its error box and passes that text through the
 * translation on each call, so callers get the wording ready to show.
 */
#include "program/result_texts.h"

#include "engine/job.h"
#include "platform/translation.h"

namespace corvelle::program {
namespace {

const char* UntranslatedResultBoxText(std::int32_t resultCode) {
  // The texts are shown as they stand, spelling and line breaks included.
  switch (resultCode) {
    case engine::kResultSplitExists:
      return "A file with the input name pattern already exists, and\n\rthe operating mode is "
             "secure. Split canceled.";
    case engine::kResultSplitFailed:
      return "An unhandled system error occured split canceled.";
    case engine::kResultRestoreExists:
      return "A file with the output name pattern already exists, and\n\rthe operating mode is "
             "secure. Restore canceled.";
    case engine::kResultRestoreFailed:
      return "An unhandled system error occured restore canceled.";
    default:
      // OutcomeWords tests for this null pointer to choose a status text instead; an empty string
      // would count as a box and add a blank closing line.
      return nullptr;
  }
}

}  // namespace

const char* ResultBoxText(std::int32_t resultCode) {
  return platform::Translate(UntranslatedResultBoxText(resultCode));
}

}  // namespace corvelle::program
